// The expression parser without a debugger: literals, arithmetic, comparisons,
// logic, shifts and parentheses evaluate; every hook refuses with its message.
#pragma once

#include "foundation/expression/expressionparser.h"

// Holds no data of its own beyond what the base class keeps. Because each hook is marked override,
// a signature changed in the base class fails to compile here instead of silently leaving a hook
// unconnected.
class SimpleExpressionParser : public ExpressionParser
{
public:
    // Public, so a caller can have a parser of its own beside the shared one.
    SimpleExpressionParser();

    // The process-wide instance, made on first use.
    static SimpleExpressionParser &instance();

    // Does not return null for an unknown name: it throws, as do the next two lookups.
    ExpressionSymbol *lookupScopedSymbol(const QStringList &names) override;
    ExpressionSymbol *lookupSymbol(const QString &name) override;
    ExpressionSymbol *lookupRegister(const QString &name) override;
    bool isTypeName(const QString &name) override;
    bool isTemplateName(const QString &name) override;
    ExpressionValue castValue(const BaseType &type, const ExpressionValue &value) override;
    // Like isArray, false for every symbol, null included.
    bool isPointer(ExpressionSymbol *symbol) override;
    bool isArray(ExpressionSymbol *symbol) override;
    ExpressionValue scopedMember(ExpressionSymbol *symbol, const QStringList &names) override;
    ExpressionValue member(ExpressionSymbol *symbol, const QString &name) override;
    // The index is signed, so a negative one reaches the hook unchanged.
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
    // The stop is only 32 bits wide while start has 64, so an end above 4294967295 does not fit.
    ExpressionValue sliceArray(ExpressionSymbol *symbol, quint64 start, quint32 stop) override;
};
