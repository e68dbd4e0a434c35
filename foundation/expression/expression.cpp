/*
 * Implements the nodes of a parsed expression tree: each computes its value from its children, and
 * most write themselves back as text. Evaluation runs down the tree and returns values that may
 * still be unresolved symbols; what a symbol, type, call or memory access means is asked of the
 * parser object the nodes hold. A node decides whether it needs the symbol itself, as an
 * assignment target does, or its value. Names can be bound to numbers before evaluation, and a
 * node can be cloned where it supports that. Failures leave as ParserException.
 */
#include "foundation/expression/expression.h"

#include "foundation/expression/basetype.h"
#include "foundation/expression/expressionparser.h"
#include "foundation/expression/expressionsymbol.h"
#include "foundation/parserexception.h"

#include <bit>

namespace {

// Being marked noreturn, it can end a function or a switch branch that would otherwise need a
// return value.
[[noreturn]] void raise(const char *message)
{
    throw ParserException(QString::fromLatin1(message));
}

// The symbol of a value as evaluated (before any resolving); a value of any
// other kind, or a hook's null symbol, raises message.
ExpressionSymbol *requireSymbol(const ExpressionValue &value, const char *message)
{
    if (value.kind() != ExpressionValue::Symbol || !value.symbol())
        raise(message);
    return value.symbol();
}

QString hexText(quint64 value)
{
    return QStringLiteral("0x") + formatUnsigned(value, 16);
}

} // namespace

// ---------------------------------------------------------------- Expression

Expression::~Expression() = default;

// The answer tells whether this very node took the value. Nodes with children pass the binding
// down and still answer false, so false from a tree does not mean that the name was absent.
bool Expression::bind(const QByteArray &, quint32)
{
    return false;
}

// The default for nodes that do not define their own copy. One such node deep in a tree makes
// cloning the whole tree raise.
std::unique_ptr<Expression> Expression::clone() const
{
    raise("cannot duplicate expression");
}

// Null children are skipped. Children of depth 1 and 3 give 4, and with no child at all the depth
// is 1.
void Expression::setDepthAbove(std::initializer_list<const Expression *> children)
{
    int deepest = 0;
    for (const Expression *child : children) {
        if (child)
            deepest = std::max(deepest, child->depth());
    }
    m_depth = deepest + 1;
}

// ----------------------------------------------------------------- constants

ExpressionValue ConstantExpression::evaluate() const
{
    return m_value;
}

// Constants are written in hexadecimal whatever their source form, so 16 becomes "0x10".
QString ConstantExpression::toText() const
{
    return hexText(m_value.toUnsigned());
}

std::unique_ptr<Expression> ConstantExpression::clone() const
{
    return std::make_unique<ConstantExpression>(m_parser, m_value);
}

// --------------------------------------------------------------- identifiers

ExpressionValue IdentifierExpression::evaluate() const
{
    // A binding takes precedence over the parser's symbols and yields a 4-byte unsigned value.
    // Zero means unbound, and such a name is looked up anew at each evaluation.
    if (m_binding != 0)
        return ExpressionValue::fromUnsigned(m_binding, 4);
    ExpressionSymbol *symbol = m_parser->lookupSymbol(m_name);
    if (!symbol)
        throw ParserException(m_name + QStringLiteral(" symbol not found"));
    return ExpressionValue::fromSymbol(symbol);
}

QString IdentifierExpression::toText() const
{
    return m_binding != 0 ? hexText(m_binding) : m_name;
}

// Only an exact, case-sensitive match is taken. From then on a non-zero value also replaces the
// name in toText.
bool IdentifierExpression::bind(const QByteArray &name, quint32 value)
{
    if (m_name != QString::fromLatin1(name))
        return false;
    m_binding = value;
    return true;
}

std::unique_ptr<Expression> IdentifierExpression::clone() const
{
    return std::make_unique<IdentifierExpression>(m_parser, m_name);
}

ExpressionValue ScopedIdentifierExpression::evaluate() const
{
    // The parts go to the parser as one list, so that it can search for the name within its
    // scopes; they are joined with "::" only for text and messages.
    ExpressionSymbol *symbol = m_parser->lookupScopedSymbol(m_names);
    if (!symbol)
        throw ParserException(m_names.join(QStringLiteral("::")) + QStringLiteral(" symbol not found"));
    return ExpressionValue::fromSymbol(symbol);
}

QString ScopedIdentifierExpression::toText() const
{
    return m_names.join(QStringLiteral("::"));
}

std::unique_ptr<Expression> ScopedIdentifierExpression::clone() const
{
    return std::make_unique<ScopedIdentifierExpression>(m_parser, m_names);
}

ExpressionValue RegisterExpression::evaluate() const
{
    ExpressionSymbol *symbol = m_parser->lookupRegister(m_name);
    if (!symbol)
        throw ParserException(m_name + QStringLiteral("unknown register"));
    return ExpressionValue::fromSymbol(symbol);
}

QString RegisterExpression::toText() const
{
    return QStringLiteral("Identifier(") + m_name + QLatin1Char(')');
}

// ------------------------------------------------------------- unary nodes

UnaryExpression::UnaryExpression(ExpressionParser *parser, std::unique_ptr<Expression> operand)
    : Expression(parser), m_operand(std::move(operand))
{
    // Reads the member, not the parameter, which is already empty after the move. The same holds
    // for the constructors below.
    setDepthAbove({ m_operand.get() });
}

UnaryExpression::~UnaryExpression() = default;

QString UnaryExpression::toText() const
{
    return QLatin1Char('(') + m_operand->toText() + QLatin1Char(')');
}

bool UnaryExpression::bind(const QByteArray &name, quint32 value)
{
    m_operand->bind(name, value);
    return false;
}

// Evaluating may give a symbol, so it is resolved before the callers switch on the kind; they
// would otherwise reject a plain variable.
ExpressionValue UnaryExpression::resolvedOperand() const
{
    ExpressionValue value = m_operand->evaluate();
    value.resolve();
    return value;
}

QString UnaryExpression::textWithName(const char *className) const
{
    return QLatin1String(className) + QLatin1Char('(') + m_operand->toText() + QLatin1Char(')');
}

ExpressionValue LogicalNotExpression::evaluate() const
{
    const ExpressionValue value = resolvedOperand();
    switch (value.kind()) {
    case ExpressionValue::Boolean:
        // A boolean is judged by its first byte alone, not by the whole payload.
        return ExpressionValue::fromBool(value.firstByte() == 0);
    case ExpressionValue::Signed:
    case ExpressionValue::Unsigned:
        return ExpressionValue::fromBool(value.payload() == 0);
    case ExpressionValue::Floating:
        // Compared as a number and not by its bits, because negative zero has its sign bit set and
        // must still count as zero.
        return ExpressionValue::fromBool(value.toDouble() == 0.0);
    default:
        raise("unsupported unary num operation");
    }
}

// The 64-bit payload is inverted and passed on with the operand's size, so ~0 on a signed value
// gives -1. Booleans and floating values have no such operation here and raise.
ExpressionValue BitNotExpression::evaluate() const
{
    const ExpressionValue value = resolvedOperand();
    switch (value.kind()) {
    case ExpressionValue::Signed:
        return ExpressionValue::fromSigned(qint64(~value.payload()), value.size());
    case ExpressionValue::Unsigned:
        return ExpressionValue::fromUnsigned(~value.payload(), value.size());
    default:
        raise("unsupported unary num operation");
    }
}

ExpressionValue NegateExpression::evaluate() const
{
    const ExpressionValue value = resolvedOperand();
    switch (value.kind()) {
    case ExpressionValue::Boolean:
        // A boolean becomes a signed number of the same size: true gives -1 and false 0.
        return ExpressionValue::fromSigned(-qint64(value.firstByte()), value.size());
    case ExpressionValue::Signed:
        // Negated as unsigned: the most negative value stays itself instead
        // of overflowing.
        return ExpressionValue::fromSigned(qint64(0 - value.payload()), value.size());
    case ExpressionValue::Unsigned:
        // Unsigned negation wraps around: 1 becomes a payload with all 64 bits set.
        return ExpressionValue::fromUnsigned(0 - value.payload(), value.size());
    case ExpressionValue::Floating:
        // Flips the sign bit of the stored double, which also turns 0.0 into -0.0; subtracting
        // from zero would not. The payload is a double even when the value's size is smaller.
        return ExpressionValue::fromDouble(
                std::bit_cast<double>(value.payload() ^ (quint64(1) << 63)), value.size());
    default:
        raise("unsupported unary num operation");
    }
}

AddressofExpression::AddressofExpression(ExpressionParser *parser, std::unique_ptr<Expression> operand)
    : Expression(parser), m_operand(std::move(operand))
{
    setDepthAbove({ m_operand.get() });
}

AddressofExpression::~AddressofExpression() = default;

ExpressionValue AddressofExpression::evaluate() const
{
    // The operand is deliberately left unresolved, since a resolved value no longer says where it
    // is stored.
    return m_parser->addressOf(
            requireSymbol(m_operand->evaluate(), "cannot take address of a constant"));
}

QString AddressofExpression::toText() const
{
    return QStringLiteral("(&") + m_operand->toText() + QLatin1Char(')');
}

bool AddressofExpression::bind(const QByteArray &name, quint32 value)
{
    m_operand->bind(name, value);
    return false;
}

// ------------------------------------------------------------ binary nodes

BinaryExpression::BinaryExpression(ExpressionParser *parser, std::unique_ptr<Expression> left,
                                   std::unique_ptr<Expression> right)
    : Expression(parser), m_left(std::move(left)), m_right(std::move(right))
{
    setDepthAbove({ m_left.get(), m_right.get() });
}

BinaryExpression::~BinaryExpression() = default;

QString BinaryExpression::toText() const
{
    return QLatin1Char('(') + m_left->toText() + QLatin1String(operatorText()) + m_right->toText()
            + QLatin1Char(')');
}

// Both sides get the binding even if the first one matches, because a name may occur more than
// once, as in "a+a".
bool BinaryExpression::bind(const QByteArray &name, quint32 value)
{
    m_left->bind(name, value);
    m_right->bind(name, value);
    return false;
}

// Both sides are always evaluated, the right first: "&&" and "||" do not
// short-circuit.
#define ZORVAN_VALUE_OPERATOR_EVALUATE(ClassName, op)                                              \
    ExpressionValue ClassName::evaluate() const                                                    \
    {                                                                                              \
        ExpressionValue right = m_right->evaluate();                                               \
        const ExpressionValue left = m_left->evaluate();                                           \
        return left op std::move(right);                                                           \
    }

// Each line defines evaluate for one class. The operands are passed on as evaluated, with no
// resolve here, and the operators of ExpressionValue decide what the kinds mean together. Since
// both sides run, "0 && (a = 1)" still carries out the assignment. Plus and the shifts are written
// out below because they need more than one operator.
ZORVAN_VALUE_OPERATOR_EVALUATE(MultiplyExpression, *)
ZORVAN_VALUE_OPERATOR_EVALUATE(DivideExpression, /)
ZORVAN_VALUE_OPERATOR_EVALUATE(ModExpression, %)
ZORVAN_VALUE_OPERATOR_EVALUATE(MinusExpression, -)
ZORVAN_VALUE_OPERATOR_EVALUATE(LtExpression, <)
ZORVAN_VALUE_OPERATOR_EVALUATE(LeExpression, <=)
ZORVAN_VALUE_OPERATOR_EVALUATE(GtExpression, >)
ZORVAN_VALUE_OPERATOR_EVALUATE(GeExpression, >=)
ZORVAN_VALUE_OPERATOR_EVALUATE(EqExpression, ==)
ZORVAN_VALUE_OPERATOR_EVALUATE(NeExpression, !=)
ZORVAN_VALUE_OPERATOR_EVALUATE(BitAndExpression, &)
ZORVAN_VALUE_OPERATOR_EVALUATE(BitXorExpression, ^)
ZORVAN_VALUE_OPERATOR_EVALUATE(BitOrExpression, |)
ZORVAN_VALUE_OPERATOR_EVALUATE(LogicalAndExpression, &&)
ZORVAN_VALUE_OPERATOR_EVALUATE(LogicalOrExpression, ||)

#undef ZORVAN_VALUE_OPERATOR_EVALUATE

ExpressionValue PlusExpression::evaluate() const
{
    ExpressionValue right = m_right->evaluate();
    ExpressionValue left = m_left->evaluate();
    // Tested before the left side is resolved, since the parser needs the symbol to know the
    // element size. For a pointer p, "p + 2" becomes offsetPointer(p, 2); in "2 + p" the left side
    // is no symbol, so the plain sum is used.
    if (left.kind() == ExpressionValue::Symbol && left.symbol()) {
        // Pointer arithmetic belongs to the debugger: a pointer or array plus
        // an integer is an offset that only it can scale.
        right.resolve();
        // A boolean or floating right side is no offset, and it goes on to the plain sum as well.
        if (right.kind() == ExpressionValue::Signed || right.kind() == ExpressionValue::Unsigned) {
            ExpressionSymbol *symbol = left.symbol();
            if (m_parser->isPointer(symbol) || m_parser->isArray(symbol))
                return m_parser->offsetPointer(symbol, right.toSigned());
        }
    }
    left.resolve();
    return left + std::move(right);
}

namespace {

// Shared by both shift nodes. The count is evaluated before the shifted value, in keeping with the
// other binary nodes, and both are then resolved so that variables can be used.
ExpressionValue shift(const Expression &leftNode, const Expression &countNode, bool toLeft)
{
    ExpressionValue count = countNode.evaluate();
    ExpressionValue left = leftNode.evaluate();
    count.resolve();
    left.resolve();
    // The count must be signed even when the shifted value is unsigned; an unsigned or boolean
    // count raises.
    if (count.kind() != ExpressionValue::Signed)
        raise("integer shift value expected");
    switch (left.kind()) {
    case ExpressionValue::Signed: {
        // C++ leaves shifts of a 64-bit value by 64 or more undefined, so the count is reduced to
        // 0..63: 65 shifts by 1, and -1 by 63.
        const int n = int(count.toSigned() & 63);
        const quint64 payload = left.payload();
        // The left shift works on the unsigned payload to avoid signed overflow. The right shift
        // works on the signed form so that the sign is kept: -8 >> 1 gives -4. The unsigned case
        // below fills with zeros instead.
        const quint64 result = toLeft ? payload << n : quint64(qint64(payload) >> n);
        return ExpressionValue::fromSigned(qint64(result), left.size());
    }
    case ExpressionValue::Unsigned: {
        const int n = int(count.toUnsigned() & 63);
        const quint64 payload = left.payload();
        return ExpressionValue::fromUnsigned(toLeft ? payload << n : payload >> n, left.size());
    }
    default:
        raise("can only shift numeric values");
    }
}

} // namespace

ExpressionValue LshiftExpression::evaluate() const
{
    return shift(*m_left, *m_right, true);
}

ExpressionValue RshiftExpression::evaluate() const
{
    return shift(*m_left, *m_right, false);
}

ExpressionValue AssignExpression::evaluate() const
{
    // The target is evaluated first, unlike the operands of the arithmetic nodes, and stays a
    // symbol because that is what gets written to. If it is not one, the right side is never
    // evaluated.
    ExpressionSymbol *target = requireSymbol(m_left->evaluate(), "bad expression type");
    ExpressionValue value = m_right->evaluate();
    // A symbol on the right is read first, so that "a = b" stores the value of b and not a
    // reference to it.
    if (value.kind() == ExpressionValue::Symbol && value.symbol())
        value = m_parser->valueOf(value.symbol());
    return m_parser->assignValue(target, value);
}

// The array or pointer stays a symbol, while an index that is a symbol is replaced by its value.
// The index is passed on signed, so a negative one reaches the parser, and no bounds are checked
// here.
ExpressionValue LeftSquareBracketExpression::evaluate() const
{
    ExpressionSymbol *symbol = requireSymbol(m_left->evaluate(), "bad expression type");
    ExpressionValue index = m_right->evaluate();
    if (index.kind() == ExpressionValue::Symbol && index.symbol())
        index = m_parser->valueOf(index.symbol());
    if (index.kind() == ExpressionValue::None)
        raise("bad index type");
    return m_parser->element(symbol, index.toSigned());
}

QString LeftSquareBracketExpression::toText() const
{
    return m_left->toText() + QLatin1Char('[') + m_right->toText() + QLatin1Char(']');
}

std::unique_ptr<Expression> LeftSquareBracketExpression::clone() const
{
    return std::make_unique<LeftSquareBracketExpression>(m_parser, m_left->clone(), m_right->clone());
}

// For a plain name, "a.b" asks for member "b" of a; for a scoped one, "a.B::x" passes the list B,
// x. Evaluating the right side instead would look the name up as a symbol of its own, outside the
// object.
ExpressionValue DotExpression::evaluate() const
{
    ExpressionSymbol *symbol = requireSymbol(m_left->evaluate(), "bad expression type");
    // The member is a name, not something to evaluate.
    if (const auto *identifier = dynamic_cast<const IdentifierExpression *>(m_right.get()))
        return m_parser->member(symbol, identifier->name());
    if (const auto *scoped = dynamic_cast<const ScopedIdentifierExpression *>(m_right.get()))
        return m_parser->scopedMember(symbol, scoped->names());
    // Any other kind of right side gives a default-constructed value and does not raise.
    return ExpressionValue();
}

QString DotExpression::toText() const
{
    return m_left->toText() + QLatin1Char('.') + m_right->toText();
}

std::unique_ptr<Expression> DotExpression::clone() const
{
    return std::make_unique<DotExpression>(m_parser, m_left->clone(), m_right->clone());
}

ExpressionValue PtrToMemberExpression::evaluate() const
{
    // Unlike the plain dot, the right side is evaluated here, as it must yield a symbol in its own
    // right. Both sides run before either is checked, so an unknown name on the right is reported
    // ahead of a wrong kind on the left.
    const ExpressionValue operand = m_left->evaluate();
    const ExpressionValue member = m_right->evaluate();
    ExpressionSymbol *symbol = requireSymbol(operand, "bad expression type");
    return m_parser->pointerToMember(symbol, requireSymbol(member, "bad expression type"));
}

QString PtrToMemberExpression::toText() const
{
    return m_left->toText() + QStringLiteral(".*") + m_right->toText();
}

std::unique_ptr<Expression> PtrToMemberExpression::clone() const
{
    return std::make_unique<PtrToMemberExpression>(m_parser, m_left->clone(), m_right->clone());
}

// ---------------------------------------------------------- the other nodes

CastExpression::CastExpression(ExpressionParser *parser, std::unique_ptr<BaseType> type,
                               std::unique_ptr<Expression> operand)
    : Expression(parser), m_type(std::move(type)), m_operand(std::move(operand))
{
    // Only the operand counts towards the depth; a size expression inside the type does not.
    setDepthAbove({ m_operand.get() });
}

CastExpression::~CastExpression() = default;

ExpressionValue CastExpression::evaluate() const
{
    // The operand is passed on unresolved, which leaves the parser free to treat a symbol and a
    // plain value differently.
    return m_parser->castValue(*m_type, m_operand->evaluate());
}

QString CastExpression::toText() const
{
    return QStringLiteral("((") + m_type->toText() + QLatin1Char(')') + m_operand->toText()
            + QLatin1Char(')');
}

// Type and operand are both copied, so the two trees share nothing but the parser and can be
// destroyed in either order.
std::unique_ptr<Expression> CastExpression::clone() const
{
    return std::make_unique<CastExpression>(m_parser, m_type->clone(), m_operand->clone());
}

bool CastExpression::bind(const QByteArray &name, quint32 value)
{
    m_operand->bind(name, value);
    return false;
}

CallExpression::CallExpression(ExpressionParser *parser, std::unique_ptr<Expression> callee,
                               std::vector<std::unique_ptr<Expression>> arguments)
    : Expression(parser), m_callee(std::move(callee)), m_arguments(std::move(arguments))
{
    // The number of arguments is not fixed, so the maximum is taken by hand. A callee of depth 1
    // with arguments of depth 1 and 2 gives 3. Neither the callee nor an argument may be null.
    int deepest = m_callee->depth();
    for (const auto &argument : m_arguments)
        deepest = std::max(deepest, argument->depth());
    setDepth(deepest + 1);
}

CallExpression::~CallExpression() = default;

// The callee is checked before any argument is evaluated, so nothing in the arguments takes effect
// when there is no function to call. Arguments then run from left to right and are passed as
// evaluated, symbols included.
ExpressionValue CallExpression::evaluate() const
{
    ExpressionSymbol *function =
            requireSymbol(m_callee->evaluate(), "cannot determine sizeof of a constant");
    QList<ExpressionValue> arguments;
    arguments.reserve(qsizetype(m_arguments.size()));
    for (const auto &argument : m_arguments)
        arguments.append(argument->evaluate());
    return m_parser->callFunction(function, arguments);
}

QString CallExpression::toText() const
{
    QString text = m_callee->toText() + QLatin1Char('(');
    for (const auto &argument : m_arguments)
        text += argument->toText();
    return text + QLatin1Char(')');
}

SizeofExpression::SizeofExpression(ExpressionParser *parser, std::unique_ptr<Expression> operand)
    : Expression(parser), m_operand(std::move(operand))
{
    setDepthAbove({ m_operand.get() });
}

// Leaves the operand null, which is how the methods below tell the type form from the expression
// form. The depth is not touched, as there is no child expression.
SizeofExpression::SizeofExpression(ExpressionParser *parser, std::unique_ptr<BaseType> type)
    : Expression(parser), m_type(std::move(type))
{
}

SizeofExpression::~SizeofExpression() = default;

ExpressionValue SizeofExpression::evaluate() const
{
    // Unlike in C, the operand really is evaluated, so an assignment inside it takes effect. The
    // result must be a symbol, because the size is asked of the symbol and not of a value.
    if (m_operand) {
        return m_parser->sizeOfSymbol(
                requireSymbol(m_operand->evaluate(), "cannot determine sizeof of a constant"));
    }
    return m_parser->sizeOfType(*m_type);
}

QString SizeofExpression::toText() const
{
    if (m_operand)
        return QStringLiteral("sizeof ") + m_operand->toText();
    return QStringLiteral("sizeof(") + m_type->toText() + QLatin1Char(')');
}

bool SizeofExpression::bind(const QByteArray &name, quint32 value)
{
    // The type form takes no binding: a name used inside the type is not reached.
    if (m_operand)
        m_operand->bind(name, value);
    return false;
}

ExpressionValue AddressofLineExpression::evaluate() const
{
    // File and line were fixed when the node was built; turning them into an address is left to
    // the parser at each evaluation.
    return m_parser->addressOfLine(m_file, m_line);
}

QString AddressofLineExpression::toText() const
{
    return QStringLiteral("addressof(\"") + m_file + QStringLiteral("\", ") + QString::number(m_line)
            + QLatin1Char(')');
}

ArraySliceExpression::ArraySliceExpression(ExpressionParser *parser, std::unique_ptr<Expression> array,
                                           std::unique_ptr<Expression> start,
                                           std::unique_ptr<Expression> stop)
    : Expression(parser), m_array(std::move(array)), m_start(std::move(start)), m_stop(std::move(stop))
{
    // All three parts count, so a deep bound raises the depth just as a deep array expression
    // does.
    setDepthAbove({ m_array.get(), m_start.get(), m_stop.get() });
}

ArraySliceExpression::~ArraySliceExpression() = default;

ExpressionValue ArraySliceExpression::evaluate() const
{
    // The three parts are evaluated in source order before any is checked, so an error inside a
    // bound comes ahead of a complaint about the array.
    const ExpressionValue array = m_array->evaluate();
    const ExpressionValue start = m_start->evaluate();
    const ExpressionValue stop = m_stop->evaluate();
    ExpressionSymbol *symbol = requireSymbol(array, "bad expression type");
    // The bounds are checked as evaluated, without resolving, so a variable used as a bound is
    // still a symbol here and raises. With signed constants, "a[2:5]" passes 2 and 5 on. The stop
    // is narrowed to 32 bits on the way, and whether it is included is up to the parser.
    if (start.kind() != ExpressionValue::Signed)
        raise("start should be an integer");
    if (stop.kind() != ExpressionValue::Signed)
        raise("stop should be an integer");
    return m_parser->sliceArray(symbol, start.toUnsigned(), quint32(stop.toUnsigned()));
}

QString ArraySliceExpression::toText() const
{
    return m_array->toText() + QLatin1Char('[') + m_start->toText() + QLatin1Char(':')
            + m_stop->toText() + QLatin1Char(']');
}
