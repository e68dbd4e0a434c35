// What the debug information of a built executable tells the views: its
// memory segments and sections, its sizes by kind, its symbols and its call
// graph. The main window builds one for the active output file and the debug
// engine hands one out per loaded executable. The defaults describe a file
// with no information.
#pragma once

#include "foundation/path.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

class SectionInformation;
class SegmentInformation;
class SymbolInfo;

class OutputFileInfo
{
public:
    virtual ~OutputFileInfo();

    // Appends the file's memory segments; may append none.
    virtual void segments(std::vector<std::unique_ptr<SegmentInformation>> &out);
    // Appends the file's sections (second name: the segment's name).
    virtual void sections(std::vector<std::unique_ptr<SectionInformation>> &out);

    // Bytes of code, writable data and read-only data, as the project tree
    // shows them; -1 when unknown.
    virtual qint64 codeSize() const { return -1; }
    virtual qint64 dataSize() const { return -1; }
    virtual qint64 readOnlySize() const { return -1; }

    // Restarts the walk over the symbols.
    virtual void rewindSymbols() {}
    // The next symbol, null after the last; the caller owns it.
    virtual std::unique_ptr<SymbolInfo> nextSymbol();
    virtual Path filePath() const { return Path(); }
    virtual bool hasCallGraph() const { return false; }
    // The next root function of the call graph, null after the last.
    virtual std::unique_ptr<SymbolInfo> nextCallGraphRoot();
    // Appends the functions the function at address calls, each with the
    // engine's value for the call (its count or site).
    virtual void callees(quint32 address,
                         std::vector<std::pair<quint64, std::unique_ptr<SymbolInfo>>> &out);
    // Shown when there is no call information.
    virtual QString callGraphMessage() const { return QString(); }
};
