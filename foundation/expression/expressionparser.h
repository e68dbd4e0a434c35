// Reads a C-style expression into a tree and evaluates it. The grammar is
// fixed here; every question that needs a program being debugged (names,
// registers, types, members, casts, addresses, sizes, calls, slices and
// assignment) is asked of the virtual hooks, which a debugger's parser
// overrides.
#pragma once

#include "foundation/expression/expressionvalue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class BaseType;
class Expression;
class ExpressionSymbol;
class Lexer;

class ExpressionParser
{
public:
    // Reading recurses once per nesting (parentheses, prefix operators,
    // casts, subscripts), and evaluating, printing and destroying a tree
    // recurse once per level of the tree. Expressions come from project and
    // package files, so both are bounded to keep any text from exhausting
    // the stack.
    static constexpr int MaxNesting = 100;
    static constexpr int MaxTreeDepth = 1000;

    explicit ExpressionParser(std::unique_ptr<Lexer> lexer);
    virtual ~ExpressionParser();
    ExpressionParser(const ExpressionParser &) = delete;
    ExpressionParser &operator=(const ExpressionParser &) = delete;

    // Parses and evaluates text. An empty text gives a value of kind none.
    // consumed, when given, receives the read position just behind the
    // look-ahead token; text after the expression is not examined.
    ExpressionValue parseAndEvaluate(const QString &text, int *consumed = nullptr);
    // Parses text into a tree without evaluating it; null for an empty text.
    std::unique_ptr<Expression> parse(const QString &text, int *consumed = nullptr);

    // The entry points of the XML preprocessor and the immediate window.
    // ok (when given) is set only for a result of the kind each wants; a
    // ParserException gives 0 or false with ok not set.
    static quint64 evaluateIntegerExpression(ExpressionParser &parser, const QString &text,
                                             bool *ok = nullptr);
    static qint64 evaluateSignedExpression(ExpressionParser &parser, const QString &text,
                                           bool *ok = nullptr);
    static bool evaluateBooleanExpression(ExpressionParser &parser, const QString &text,
                                          bool *ok = nullptr);

    Lexer &lexer() { return *m_lexer; }

    // The hooks. Symbols stay owned by the parser that returns them.
    virtual ExpressionSymbol *lookupScopedSymbol(const QStringList &names) = 0;
    virtual ExpressionSymbol *lookupSymbol(const QString &name) = 0;
    virtual ExpressionSymbol *lookupRegister(const QString &name) = 0;
    virtual bool isTypeName(const QString &name) = 0;
    virtual bool isTemplateName(const QString &name) = 0;
    virtual ExpressionValue castValue(const BaseType &type, const ExpressionValue &value) = 0;
    virtual bool isPointer(ExpressionSymbol *symbol) = 0;
    virtual bool isArray(ExpressionSymbol *symbol) = 0;
    virtual ExpressionValue scopedMember(ExpressionSymbol *symbol, const QStringList &names) = 0;
    virtual ExpressionValue member(ExpressionSymbol *symbol, const QString &name) = 0;
    virtual ExpressionValue element(ExpressionSymbol *symbol, qint64 index) = 0;
    virtual ExpressionValue pointerToMember(ExpressionSymbol *symbol, ExpressionSymbol *member) = 0;
    virtual ExpressionValue offsetPointer(ExpressionSymbol *symbol, qint64 offset) = 0;
    virtual ExpressionValue addressOf(ExpressionSymbol *symbol) = 0;
    virtual ExpressionValue sizeOfType(const BaseType &type) = 0;
    virtual ExpressionValue sizeOfSymbol(ExpressionSymbol *symbol) = 0;
    virtual ExpressionValue addressOfLine(const QString &file, int line) = 0;
    virtual ExpressionValue assignValue(ExpressionSymbol *target, const ExpressionValue &value) = 0;
    virtual ExpressionValue valueOf(ExpressionSymbol *symbol) = 0;
    virtual ExpressionValue callFunction(ExpressionSymbol *function,
                                         const QList<ExpressionValue> &arguments) = 0;
    virtual ExpressionValue sliceArray(ExpressionSymbol *symbol, quint64 start, quint32 stop) = 0;

    // The type reader, working on the lexer's current token. Each returns a
    // new description or null.
    std::unique_ptr<BaseType> parseType();
    std::unique_ptr<BaseType> parseTypeSuffixes(std::unique_ptr<BaseType> type);
    std::unique_ptr<BaseType> parseStructType();
    std::unique_ptr<BaseType> parseRegisterType();

private:
    class NestingGuard;

    std::unique_ptr<Expression> parseExpression(int level);
    std::unique_ptr<Expression> parseOperand(int level);
    std::unique_ptr<Expression> combine(int kind, std::unique_ptr<Expression> left,
                                        std::unique_ptr<Expression> right);
    std::unique_ptr<Expression> parseUnary();
    std::unique_ptr<Expression> parsePostfix(std::unique_ptr<Expression> operand);
    std::unique_ptr<Expression> parseIdentifier();
    std::unique_ptr<Expression> parseScopedIdentifier(const QString &first);
    QString parseTemplateName();
    void appendScopes(BaseType *type);
    void expect(int kind, const char *message);
    std::unique_ptr<Expression> checked(std::unique_ptr<Expression> node);

    std::unique_ptr<Lexer> m_lexer;
    int m_nesting = 0;
};
