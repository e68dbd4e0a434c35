#include "foundation/expression/simpleexpressionparser.h"

#include "foundation/expression/cstylelexer.h"
#include "foundation/parserexception.h"

namespace {

[[noreturn]] void raise(const QString &message)
{
    throw ParserException(message);
}

[[noreturn]] void raise(const char *message)
{
    throw ParserException(QString::fromLatin1(message));
}

} // namespace

SimpleExpressionParser::SimpleExpressionParser() : ExpressionParser(std::make_unique<CStyleLexer>()) {}

SimpleExpressionParser &SimpleExpressionParser::instance()
{
    // Never destroyed: users may still evaluate while other process-wide
    // objects are torn down at exit.
    static SimpleExpressionParser *const shared = new SimpleExpressionParser;
    return *shared;
}

ExpressionSymbol *SimpleExpressionParser::lookupScopedSymbol(const QStringList &names)
{
    raise(names.join(QStringLiteral("::")) + QStringLiteral(" symbol not found"));
}

ExpressionSymbol *SimpleExpressionParser::lookupSymbol(const QString &name)
{
    raise(name + QStringLiteral(" symbol not found"));
}

ExpressionSymbol *SimpleExpressionParser::lookupRegister(const QString &name)
{
    raise(name + QStringLiteral("unknown register"));
}

bool SimpleExpressionParser::isTypeName(const QString &)
{
    return false;
}

bool SimpleExpressionParser::isTemplateName(const QString &)
{
    return false;
}

ExpressionValue SimpleExpressionParser::castValue(const BaseType &, const ExpressionValue &)
{
    raise("cannot cast");
}

bool SimpleExpressionParser::isPointer(ExpressionSymbol *)
{
    return false;
}

bool SimpleExpressionParser::isArray(ExpressionSymbol *)
{
    return false;
}

ExpressionValue SimpleExpressionParser::scopedMember(ExpressionSymbol *, const QStringList &)
{
    raise("cannot dereference");
}

ExpressionValue SimpleExpressionParser::member(ExpressionSymbol *, const QString &)
{
    raise("cannot dereference");
}

ExpressionValue SimpleExpressionParser::element(ExpressionSymbol *, qint64)
{
    raise("cannot dereference");
}

ExpressionValue SimpleExpressionParser::pointerToMember(ExpressionSymbol *, ExpressionSymbol *)
{
    raise("cannot dereference");
}

ExpressionValue SimpleExpressionParser::offsetPointer(ExpressionSymbol *, qint64)
{
    raise("addressof not implemented");
}

ExpressionValue SimpleExpressionParser::addressOf(ExpressionSymbol *)
{
    raise("addressof not implemented");
}

ExpressionValue SimpleExpressionParser::sizeOfType(const BaseType &)
{
    raise("sizeof(typename) not implemented");
}

ExpressionValue SimpleExpressionParser::sizeOfSymbol(ExpressionSymbol *)
{
    raise("sizeof expression not implemented");
}

ExpressionValue SimpleExpressionParser::addressOfLine(const QString &, int)
{
    raise("addressof not implemented");
}

ExpressionValue SimpleExpressionParser::assignValue(ExpressionSymbol *, const ExpressionValue &)
{
    raise("this symbol not found");
}

ExpressionValue SimpleExpressionParser::valueOf(ExpressionSymbol *)
{
    raise("this symbol not found");
}

ExpressionValue SimpleExpressionParser::callFunction(ExpressionSymbol *, const QList<ExpressionValue> &)
{
    raise("function calling not implemented");
}

ExpressionValue SimpleExpressionParser::sliceArray(ExpressionSymbol *, quint64, quint32)
{
    raise("cannot array slice");
}
