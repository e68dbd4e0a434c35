// One symbol of an executable as the debug information describes it; the
// symbols and call graph windows show it as a row, which owns it.
#pragma once

#include <QString>

class SymbolInfo
{
public:
    enum Kind : int {
        SourceFile = 4096,
        Variable = 4097,
        Section = 4098,
        Label = 4099,
        Equate = 4100,
        Function = 4101,
    };

    virtual ~SymbolInfo() = default;

    virtual quint32 address() const = 0;
    // 0 when the symbol has no size.
    virtual quint32 size() const = 0;
    virtual int line() const = 0;
    virtual int kind() const = 0;
    // Non-zero for a file-scope symbol.
    virtual int isLocal() const = 0;
    virtual QString valueText() const = 0;
    virtual QString sizeText() const = 0;
    virtual QString addressText() const = 0;
    virtual QString rangeText() const = 0;
    // Empty when unknown.
    virtual QString sourceFile() const = 0;
    virtual QString name() const = 0;
    virtual QString typeText() const = 0;
    // Empty when none.
    virtual QString section() const = 0;
    // -1 when unknown.
    virtual qint32 frameSize() const = 0;
    virtual QString frameSizeText() const = 0;
    virtual bool isCode() const = 0;
    virtual bool isConst() const = 0;
    virtual bool isData() const = 0;
};
