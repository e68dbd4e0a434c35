/*
 * Answers an expression parser's questions about symbols, types and memory when there is no
 * program behind the expression. The constructor hands the base class a lexer, and the overrides
 * below are the hooks that fill in the rest. Lookups and operations on symbols or types end in a
 * ParserException raised through the two helpers, while the four yes/no questions return false.
 * Since both symbol lookups and the register lookup throw, no ExpressionSymbol ever originates
 * here.
 */
#include "foundation/expression/simpleexpressionparser.h"

#include "foundation/expression/cstylelexer.h"
#include "foundation/parserexception.h"

namespace {

// Being noreturn, it lets hooks with a return type end in this call without a dummy return value.
[[noreturn]] void simpleexpressionparserRaise(const QString &message)
{
    throw ParserException(message);
}

// A plain literal picks this overload, as it needs no conversion to QString. The bytes are read as
// Latin-1, so keep the messages to ASCII.
[[noreturn]] void simpleexpressionparserRaise(const char *message)
{
    throw ParserException(QString::fromLatin1(message));
}

} // namespace

// The lexer is passed as a unique_ptr, so its ownership leaves this constructor and each parser
// gets a lexer of its own.
SimpleExpressionParser::SimpleExpressionParser() : ExpressionParser(std::make_unique<CStyleLexer>()) {}

// The static is initialised once even when several threads make the first call together. Callers
// get a reference to the shared object and must not delete it.
SimpleExpressionParser &SimpleExpressionParser::instance()
{
    // Never destroyed: users may still evaluate while other process-wide
    // objects are torn down at exit.
    static SimpleExpressionParser *const shared = new SimpleExpressionParser;
    return *shared;
}

ExpressionSymbol *SimpleExpressionParser::lookupScopedSymbol(const QStringList &names)
{
    // The parts are joined again for the message: "a" and "b" give "a::b symbol not found".
    simpleexpressionparserRaise(names.join(QStringLiteral("::")) + QStringLiteral(" symbol not found"));
}

ExpressionSymbol *SimpleExpressionParser::lookupSymbol(const QString &name)
{
    simpleexpressionparserRaise(name + QStringLiteral(" symbol not found"));
}

ExpressionSymbol *SimpleExpressionParser::lookupRegister(const QString &name)
{
    simpleexpressionparserRaise(name + QStringLiteral("unknown register"));
}

bool SimpleExpressionParser::isTypeName(const QString &)
{
    // Answers instead of throwing, so asking about a name does not by itself end the evaluation.
    return false;
}

bool SimpleExpressionParser::isTemplateName(const QString &)
{
    return false;
}

ExpressionValue SimpleExpressionParser::castValue(const BaseType &, const ExpressionValue &)
{
    simpleexpressionparserRaise("cannot cast");
}

bool SimpleExpressionParser::isPointer(ExpressionSymbol *)
{
    // The symbol is not looked at, so even a null one gets this answer.
    return false;
}

bool SimpleExpressionParser::isArray(ExpressionSymbol *)
{
    return false;
}

ExpressionValue SimpleExpressionParser::scopedMember(ExpressionSymbol *, const QStringList &)
{
    simpleexpressionparserRaise("cannot dereference");
}

ExpressionValue SimpleExpressionParser::member(ExpressionSymbol *, const QString &)
{
    simpleexpressionparserRaise("cannot dereference");
}

ExpressionValue SimpleExpressionParser::element(ExpressionSymbol *, qint64)
{
    simpleexpressionparserRaise("cannot dereference");
}

ExpressionValue SimpleExpressionParser::pointerToMember(ExpressionSymbol *, ExpressionSymbol *)
{
    simpleexpressionparserRaise("cannot dereference");
}

ExpressionValue SimpleExpressionParser::offsetPointer(ExpressionSymbol *, qint64)
{
    simpleexpressionparserRaise("addressof not implemented");
}

ExpressionValue SimpleExpressionParser::addressOf(ExpressionSymbol *)
{
    simpleexpressionparserRaise("addressof not implemented");
}

ExpressionValue SimpleExpressionParser::sizeOfType(const BaseType &)
{
    simpleexpressionparserRaise("sizeof(typename) not implemented");
}

ExpressionValue SimpleExpressionParser::sizeOfSymbol(ExpressionSymbol *)
{
    simpleexpressionparserRaise("sizeof expression not implemented");
}

ExpressionValue SimpleExpressionParser::addressOfLine(const QString &, int)
{
    simpleexpressionparserRaise("addressof not implemented");
}

ExpressionValue SimpleExpressionParser::assignValue(ExpressionSymbol *, const ExpressionValue &)
{
    simpleexpressionparserRaise("this symbol not found");
}

ExpressionValue SimpleExpressionParser::valueOf(ExpressionSymbol *)
{
    simpleexpressionparserRaise("this symbol not found");
}

ExpressionValue SimpleExpressionParser::callFunction(ExpressionSymbol *, const QList<ExpressionValue> &)
{
    simpleexpressionparserRaise("function calling not implemented");
}

ExpressionValue SimpleExpressionParser::sliceArray(ExpressionSymbol *, quint64, quint32)
{
    simpleexpressionparserRaise("cannot array slice");
}
