// The simulated engine's expression parser: the hooks resolve names to the
// frame's locals and the globals, registers, fixture types, members,
// elements, addresses, sizes and assignments over the simulated target's
// memory. Symbols live until the next evaluation starts (reset).
#pragma once

#include "simtarget.h"

#include "foundation/expression/expressionparser.h"
#include "foundation/expression/expressionsymbol.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class SimExpressionParser;

// A place of the simulated program: memory at an address, a register, or a
// temporary value (a cast's or an address's result).
class SimSymbol : public ExpressionSymbol
{
public:
    enum Place { Memory, Register, Temporary };

    SimSymbol(SimExpressionParser *parser, const SimType *type, Place place)
        : m_parser(parser), type(type), place(place)
    {
    }

    QString text(int column) const override;
    ExpressionValue value() override;
    void setFromText(const QString &text) override;

    // The bytes of the value (a bit-field: of its whole unit).
    QByteArray bytes() const;
    // The value as the unsigned number of its bytes (pointers, integers).
    quint64 number() const;
    // The address text the builders are given; empty without an address.
    QString addressText() const;

    SimExpressionParser *m_parser;
    const SimType *type;
    Place place;
    quint32 address = 0;
    QString registerName;
    QByteArray temporary;
    int bitOffset = 0;
    int bitWidth = 0;
};

class SimExpressionParser : public ExpressionParser
{
public:
    explicit SimExpressionParser(SimTarget &target);

    // The frame whose locals names find first; -1 for globals only.
    void setFrame(int frame) { m_frame = frame; }
    // Drops the symbols of the previous evaluation.
    void reset() { m_symbols.clear(); }
    SimTarget &target() { return m_target; }

    SimSymbol *makeSymbol(const SimType *type, SimSymbol::Place place);
    SimSymbol *temporary(const SimType *type, quint64 bits);
    // The value of a place's bytes as its type reads.
    ExpressionValue decode(const SimSymbol &symbol);
    // The bits of value converted to the type.
    quint64 encode(const SimType *type, const ExpressionValue &value);
    // value stored in the place, converted to its type.
    void store(SimSymbol &symbol, const ExpressionValue &value);
    // The element index of an array or of what a pointer points to.
    SimSymbol *elementOf(SimSymbol *symbol, qint64 index);
    // What a pointer points to, or a structure itself.
    SimSymbol *dereferenced(SimSymbol *symbol);
    SimSymbol *memberOf(SimSymbol *structure, const SimType::Member &member);
    static SimSymbol *simSymbol(ExpressionSymbol *symbol);

    ExpressionSymbol *lookupScopedSymbol(const QStringList &names) override;
    ExpressionSymbol *lookupSymbol(const QString &name) override;
    ExpressionSymbol *lookupRegister(const QString &name) override;
    bool isTypeName(const QString &name) override;
    bool isTemplateName(const QString &name) override;
    ExpressionValue castValue(const BaseType &type, const ExpressionValue &value) override;
    bool isPointer(ExpressionSymbol *symbol) override;
    bool isArray(ExpressionSymbol *symbol) override;
    ExpressionValue scopedMember(ExpressionSymbol *symbol, const QStringList &names) override;
    ExpressionValue member(ExpressionSymbol *symbol, const QString &name) override;
    ExpressionValue element(ExpressionSymbol *symbol, qint64 index) override;
    ExpressionValue pointerToMember(ExpressionSymbol *symbol, ExpressionSymbol *member) override;
    ExpressionValue offsetPointer(ExpressionSymbol *symbol, qint64 offset) override;
    ExpressionValue addressOf(ExpressionSymbol *symbol) override;
    ExpressionValue sizeOfType(const BaseType &type) override;
    ExpressionValue sizeOfSymbol(ExpressionSymbol *symbol) override;
    ExpressionValue addressOfLine(const QString &file, int line) override;
    ExpressionValue assignValue(ExpressionSymbol *target, const ExpressionValue &value) override;
    ExpressionValue valueOf(ExpressionSymbol *symbol) override;
    ExpressionValue callFunction(ExpressionSymbol *function,
                                 const QList<ExpressionValue> &arguments) override;
    ExpressionValue sliceArray(ExpressionSymbol *symbol, quint64 start, quint32 stop) override;

private:
    const SimType *resolveType(const BaseType &type);

    SimTarget &m_target;
    int m_frame = 0;
    std::vector<std::unique_ptr<SimSymbol>> m_symbols;
};
