/*
 * Reads a C-like expression from text and builds the node tree that evaluates it. Binary operators
 * are read by precedence level, from the lowest up to the unary reader, which takes literals,
 * names, casts and prefix operators and then passes its result through a loop for calls, indexes
 * and member access. The readers share one lexer: each starts on its own first token and leaves
 * the first token it does not use as the current one. isTypeName() and isTemplateName() decide how
 * a name is read, and so whether a parenthesis opens a cast. Errors travel as ParserException,
 * which the static evaluation functions turn into a false ok flag.
 */
#include "foundation/expression/expressionparser.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "foundation/expression/basetype.h"
#include "foundation/expression/expression.h"
#include "foundation/expression/lexer.h"
#include "foundation/parserexception.h"

namespace {

// Being noreturn, this can end a branch that has no value to give, as the default case in
// combine() does.
[[noreturn]] void expressionparserRaise(const char *message)
{
    throw ParserException(QString::fromLatin1(message));
}

// Two limits end here with the same message: MaxNesting for the recursion of the readers and
// MaxTreeDepth for the depth of what they build.
[[noreturn]] void raiseTooDeep()
{
    expressionparserRaise("expression nested too deeply");
}

// The lowest binary precedence: a whole expression, commas included.
constexpr int kFullExpression = -4;
// Unary expressions sit above the highest binary precedence.
constexpr int kUnaryLevel = 9;

} // namespace

// Counts how deeply the reader has recursed into nested unary expressions.
class ExpressionParser::NestingGuard
{
public:
    explicit NestingGuard(ExpressionParser &parser) : m_parser(parser)
    {
        if (++m_parser.m_nesting > MaxNesting) {
            // The destructor does not run for an object whose constructor throws, so the count has
            // to be taken back by hand before raising.
            --m_parser.m_nesting;
            raiseTooDeep();
        }
    }
    // Runs on normal return and while an exception unwinds, so the count matches the active
    // parseUnary() calls.
    ~NestingGuard() { --m_parser.m_nesting; }
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

private:
    ExpressionParser &m_parser;
};

ExpressionParser::ExpressionParser(std::unique_ptr<Lexer> lexer) : m_lexer(std::move(lexer)) {}

ExpressionParser::~ExpressionParser() = default;

std::unique_ptr<Expression> ExpressionParser::parse(const QString &text, int *consumed)
{
    // Cleared first, so that empty text and a parse that raises both leave 0 behind.
    if (consumed)
        *consumed = 0;
    // Empty text is no error: it gives a null tree, which callers have to check for.
    if (text.isEmpty())
        return nullptr;
    m_nesting = 0;
    // Must come before the first reader, which looks at the current token straight away.
    m_lexer->setText(text);
    std::unique_ptr<Expression> tree = parseExpression(kFullExpression);
    // Text left over does not raise. Reading "1 2" returns the tree for 1, and a caller that wants
    // the whole text used has to judge by this position.
    if (consumed)
        *consumed = m_lexer->position();
    return tree;
}

ExpressionValue ExpressionParser::parseAndEvaluate(const QString &text, int *consumed)
{
    const std::unique_ptr<Expression> tree = parse(text, consumed);
    // Only empty text leads here, and it yields a default value instead of an exception.
    if (!tree)
        return ExpressionValue();
    // The tree lives for this one evaluation. A caller that wants to bind names or evaluate
    // repeatedly has to use parse() and keep the result.
    return tree->evaluate();
}

// The value of a text that must come out as a number; nothing when it is
// not one or does not parse (the entry points report that through ok).
static std::optional<ExpressionValue> numericValue(ExpressionParser &parser, const QString &text)
{
    // Covers evaluation as well as reading, so a ParserException raised by a node is handled like
    // a syntax error. Exceptions of other types pass through.
    try {
        ExpressionValue value = parser.parseAndEvaluate(text);
        switch (value.kind()) {
        case ExpressionValue::Signed:
        case ExpressionValue::Unsigned:
        case ExpressionValue::Floating:
            return value;
        // A Boolean value lands here too, so truth values do not count as numbers;
        // evaluateBooleanExpression() is the entry point for those.
        default:
            return std::nullopt;
        }
    } catch (const ParserException &) {
        return std::nullopt;
    }
}

// Accepts signed and floating results as well and converts them. A failure returns 0, which is
// also a valid result, so ok is the one way to tell them apart; it may be null if the caller does
// not care.
quint64 ExpressionParser::evaluateIntegerExpression(ExpressionParser &parser, const QString &text,
                                                    bool *ok)
{
    const std::optional<ExpressionValue> value = numericValue(parser, text);
    if (ok)
        *ok = value.has_value();
    return value ? value->toUnsigned() : 0;
}

// Follows the same rules as the unsigned version and differs only in the conversion.
qint64 ExpressionParser::evaluateSignedExpression(ExpressionParser &parser, const QString &text,
                                                  bool *ok)
{
    const std::optional<ExpressionValue> value = numericValue(parser, text);
    if (ok)
        *ok = value.has_value();
    return value ? value->toSigned() : 0;
}

bool ExpressionParser::evaluateBooleanExpression(ExpressionParser &parser, const QString &text,
                                                 bool *ok)
{
    // Set in advance so that both ways to fail, a wrong kind and an exception, can simply return.
    if (ok)
        *ok = false;
    try {
        const ExpressionValue value = parser.parseAndEvaluate(text);
        // A number is not taken as a truth value: an expression whose result is the signed value 1
        // returns false with ok left false.
        if (value.kind() != ExpressionValue::Boolean)
            return false;
        if (ok)
            *ok = true;
        return value.firstByte() != 0;
    } catch (const ParserException &) {
        return false; // reported to the caller through ok
    }
}

// Checks the current token without moving past it, because callers often still need its text. They
// call next() themselves.
void ExpressionParser::expect(int kind, const char *message)
{
    if (m_lexer->currentKind() != kind)
        expressionparserRaise(message);
}

// Guards trees that grow without recursion. In 1+1+1 the operator loop adds a level per operator
// while the nesting count stays low: the first sum has depth 2 and the second 3. Checking each
// node as it is built stops the growth one level past the limit, so destroying the rejected tree
// stays bounded too. The node must not be null.
std::unique_ptr<Expression> ExpressionParser::checked(std::unique_ptr<Expression> node)
{
    if (node->depth() > MaxTreeDepth)
        raiseTooDeep();
    return node;
}

// ------------------------------------------------------ binary expressions

std::unique_ptr<Expression> ExpressionParser::parseOperand(int level)
{
    // Starting from level -4, an operand passes through the parseExpression() calls for levels -4
    // to 9, fourteen in all, before parseUnary() runs. One step of unary nesting can therefore
    // cost many stack frames, which matters when MaxNesting is changed.
    return level >= kUnaryLevel ? parseUnary() : parseExpression(level + 1);
}

std::unique_ptr<Expression> ExpressionParser::parseExpression(int level)
{
    std::unique_ptr<Expression> left = parseOperand(level);
    // Every operator groups from the left, the assignments too.
    while (m_lexer->currentPrecedence() == level) {
        // Saved before next() replaces the current token, since combine() needs it after the right
        // operand has been read.
        const int kind = m_lexer->currentKind();
        m_lexer->next();
        // Reading the right side one level higher leaves an operator of equal precedence to this
        // loop. For 8 - 3 - 2 the first round builds 8 - 3 and the second subtracts 2 from it,
        // giving 3 and not 7.
        std::unique_ptr<Expression> right = parseOperand(level);
        left = combine(kind, std::move(left), std::move(right));
    }
    return left;
}

namespace {

// Gives the construction of every node class the same signature. A constructor has no address to
// take, so combine() stores a pointer to an instance of this template instead.
template<class Node>
std::unique_ptr<Expression> makeBinary(ExpressionParser *parser, std::unique_ptr<Expression> left,
                                       std::unique_ptr<Expression> right)
{
    return std::make_unique<Node>(parser, std::move(left), std::move(right));
}

} // namespace

// Chooses a maker by token kind first and builds afterwards, so the depth checks and the rewriting
// of compound assignments are written once. It owns both operands, and they are destroyed if it
// raises.
std::unique_ptr<Expression> ExpressionParser::combine(int kind, std::unique_ptr<Expression> left,
                                                      std::unique_ptr<Expression> right)
{
    using Maker = std::unique_ptr<Expression> (*)(ExpressionParser *, std::unique_ptr<Expression>,
                                                  std::unique_ptr<Expression>);
    Maker maker = nullptr;
    bool compound = false;
    switch (kind) {
    case TOKEN_STAR:
        maker = &makeBinary<MultiplyExpression>;
        break;
    case TOKEN_SLASH:
        maker = &makeBinary<DivideExpression>;
        break;
    case TOKEN_MOD:
        maker = &makeBinary<ModExpression>;
        break;
    case TOKEN_PLUS:
        maker = &makeBinary<PlusExpression>;
        break;
    case TOKEN_MINUS:
        maker = &makeBinary<MinusExpression>;
        break;
    case TOKEN_LSHIFT:
        maker = &makeBinary<LshiftExpression>;
        break;
    case TOKEN_RSHIFT:
        maker = &makeBinary<RshiftExpression>;
        break;
    case TOKEN_LT:
        maker = &makeBinary<LtExpression>;
        break;
    case TOKEN_LE:
        maker = &makeBinary<LeExpression>;
        break;
    case TOKEN_GT:
        maker = &makeBinary<GtExpression>;
        break;
    case TOKEN_GE:
        maker = &makeBinary<GeExpression>;
        break;
    case TOKEN_EQ:
        maker = &makeBinary<EqExpression>;
        break;
    case TOKEN_NE:
        maker = &makeBinary<NeExpression>;
        break;
    case TOKEN_BITAND:
        maker = &makeBinary<BitAndExpression>;
        break;
    case TOKEN_BITXOR:
        maker = &makeBinary<BitXorExpression>;
        break;
    case TOKEN_BITOR:
        maker = &makeBinary<BitOrExpression>;
        break;
    case TOKEN_LOGAND:
        maker = &makeBinary<LogicalAndExpression>;
        break;
    case TOKEN_LOGOR:
        maker = &makeBinary<LogicalOrExpression>;
        break;
    case TOKEN_ASSIGN:
        maker = &makeBinary<AssignExpression>;
        break;
    // From here on a compound token selects the maker of its plain operator, and the flag adds the
    // assignment around it below.
    case TOKEN_PLUS_ASSIGN:
        maker = &makeBinary<PlusExpression>;
        compound = true;
        break;
    case TOKEN_MINUS_ASSIGN:
        maker = &makeBinary<MinusExpression>;
        compound = true;
        break;
    case TOKEN_STAR_ASSIGN:
        maker = &makeBinary<MultiplyExpression>;
        compound = true;
        break;
    case TOKEN_DIV_ASSIGN:
        maker = &makeBinary<DivideExpression>;
        compound = true;
        break;
    case TOKEN_MOD_ASSIGN:
        maker = &makeBinary<ModExpression>;
        compound = true;
        break;
    case TOKEN_RSHIFT_ASSIGN:
        maker = &makeBinary<RshiftExpression>;
        compound = true;
        break;
    case TOKEN_LSHIFT_ASSIGN:
        maker = &makeBinary<LshiftExpression>;
        compound = true;
        break;
    case TOKEN_BITAND_ASSIGN:
        maker = &makeBinary<BitAndExpression>;
        compound = true;
        break;
    case TOKEN_BITXOR_ASSIGN:
        maker = &makeBinary<BitXorExpression>;
        compound = true;
        break;
    case TOKEN_BITOR_ASSIGN:
        maker = &makeBinary<BitOrExpression>;
        compound = true;
        break;
    default:
        // ">>>", "?", ">>>=" and ","
        expressionparserRaise("operator not supported");
    }
    if (!compound)
        return checked(maker(this, std::move(left), std::move(right)));
    // a op= b is a = a op b, with a read twice.
    std::unique_ptr<Expression> target = left->clone();
    // The clone has to exist by now, because this moves left into the new node. For plain names a
    // and b, a += b gives a sum of depth 2 under an assignment of depth 3, so each of the two
    // nodes is checked.
    std::unique_ptr<Expression> value = checked(maker(this, std::move(left), std::move(right)));
    return checked(std::make_unique<AssignExpression>(this, std::move(target), std::move(value)));
}

// ------------------------------------------------------- unary expressions

std::unique_ptr<Expression> ExpressionParser::parseUnary()
{
    // Parentheses, indexes, call arguments, casts and array sizes in types all come back through
    // this function, so counting here is enough to bound the recursion of the expression readers.
    const NestingGuard guard(*this);
    Lexer &lexer = *m_lexer;
    std::unique_ptr<Expression> result;
    switch (lexer.currentKind()) {
    case TOKEN_INTEGER:
    case TOKEN_HEXINTEGER:
    case TOKEN_BININTEGER:
        // The literal is converted before next(), because currentText() belongs to the current
        // token. The same order holds for the other cases that read a token's text.
        result = std::make_unique<IntegerConstantExpression>(
                this, qint64(parseCInteger(lexer.currentText().toLatin1())));
        lexer.next();
        break;
    case TOKEN_FLOAT:
        result = std::make_unique<FloatConstantExpression>(
                this, parseCDouble(lexer.currentText().toLatin1()));
        lexer.next();
        break;
    case TOKEN_STRING: {
        const QString &text = lexer.currentText();
        // Drops the first and last character, the quotes: from the four characters of "ab", two
        // are taken starting at index 1. Escape sequences are not translated in this step.
        result = std::make_unique<StringConstantExpression>(this, text.mid(1, text.size() - 2));
        lexer.next();
        break;
    }
    case TOKEN_IDENT:
        // sizeof and addressof come from the lexer as ordinary identifiers, so they have to be
        // recognized before parseIdentifier() would turn them into names. Neither can be used as a
        // variable name at this place.
        if (lexer.currentText() == QLatin1String("sizeof")) {
            lexer.next();
            if (lexer.currentKind() == TOKEN_LPAREN) {
                lexer.next();
                // A null result means that no type was read here, and the content is then read as
                // an expression.
                if (std::unique_ptr<BaseType> type = parseType())
                    result = std::make_unique<SizeofExpression>(this, std::move(type));
                else
                    result = checked(std::make_unique<SizeofExpression>(
                            this, parseExpression(kFullExpression)));
                expect(TOKEN_RPAREN, "')' expected");
                lexer.next();
            } else {
                // Without parentheses sizeof takes the whole rest.
                result = checked(
                        std::make_unique<SizeofExpression>(this, parseExpression(kFullExpression)));
            }
        } else if (lexer.currentText() == QLatin1String("addressof")) {
            lexer.next();
            expect(TOKEN_LPAREN, "'(' expected");
            lexer.next();
            expect(TOKEN_STRING, "string expected");
            // Kept as a copy because three more tokens are read before the node can be built.
            const QString quoted = lexer.currentText();
            lexer.next();
            expect(TOKEN_COMMA, "',' expected");
            lexer.next();
            // Accepts this one integer kind, so a line number in hexadecimal or binary notation
            // raises.
            expect(TOKEN_INTEGER, "int expected");
            const int line = int(parseCInteger(lexer.currentText().toLatin1()));
            lexer.next();
            expect(TOKEN_RPAREN, "')' expected");
            lexer.next();
            result = std::make_unique<AddressofLineExpression>(
                    this, quoted.mid(1, quoted.size() - 2), line);
        } else {
            result = parseIdentifier();
        }
        break;
    case TOKEN_REGISTER:
        // Skips the leading "@", which the node does not store.
        result = std::make_unique<RegisterExpression>(this, lexer.currentText().mid(1));
        lexer.next();
        break;
    case TOKEN_COLONCOLON: {
        lexer.next();
        expect(TOKEN_IDENT, "identifier expected");
        const QString first = lexer.currentText();
        lexer.next();
        // The result is a scoped node even when no further "::" follows, which keeps ::a distinct
        // from plain a.
        result = parseScopedIdentifier(first);
        break;
    }
    case TOKEN_LPAREN: {
        lexer.next();
        std::unique_ptr<BaseType> type;
        // A type can start only with a word, so (1 + 2) goes straight to the expression branch.
        // struct and register have readers of their own and are tested before parseType(), which
        // does not handle them.
        if (lexer.currentKind() == TOKEN_IDENT) {
            if (lexer.currentText() == QLatin1String("struct"))
                type = parseStructType();
            else if (lexer.currentText() == QLatin1String("register"))
                type = parseRegisterType();
            else
                type = parseType();
        }
        if (type) {
            type = parseTypeSuffixes(std::move(type));
            expect(TOKEN_RPAREN, "')' expected");
            lexer.next();
            // The operand is unary but includes its postfixes, so (T)p->x casts the member and not
            // p.
            std::unique_ptr<Expression> operand = parseUnary();
            result = checked(
                    std::make_unique<CastExpression>(this, std::move(type), std::move(operand)));
        } else {
            // Parentheses leave no node behind; the grouping survives in the shape of the tree.
            result = parseExpression(kFullExpression);
            expect(TOKEN_RPAREN, "')' expected");
            lexer.next();
        }
        break;
    }
    case TOKEN_INCREMENT:
    case TOKEN_DECREMENT: {
        const bool increment = lexer.currentKind() == TOKEN_INCREMENT;
        lexer.next();
        std::unique_ptr<Expression> operand = parseUnary();
        // Copied before the original moves into the sum or difference. ++n becomes n = n + 1, and
        // because the operand was read with its postfixes, ++a[i] changes the element.
        std::unique_ptr<Expression> target = operand->clone();
        auto one = std::make_unique<IntegerConstantExpression>(this, 1);
        std::unique_ptr<Expression> value = increment
                ? checked(std::make_unique<PlusExpression>(this, std::move(operand), std::move(one)))
                : checked(std::make_unique<MinusExpression>(this, std::move(operand), std::move(one)));
        result = checked(std::make_unique<AssignExpression>(this, std::move(target), std::move(value)));
        break;
    }
    case TOKEN_BITNOT:
        lexer.next();
        result = checked(std::make_unique<BitNotExpression>(this, parseUnary()));
        break;
    case TOKEN_LOGNOT:
        lexer.next();
        result = checked(std::make_unique<LogicalNotExpression>(this, parseUnary()));
        break;
    case TOKEN_MINUS:
        lexer.next();
        result = checked(std::make_unique<NegateExpression>(this, parseUnary()));
        break;
    case TOKEN_PLUS:
        lexer.next();
        result = parseUnary();
        break;
    case TOKEN_STAR: {
        // *x is x[0]
        lexer.next();
        std::unique_ptr<Expression> operand = parseUnary();
        // Built as a plain ConstantExpression because IntegerConstantExpression would make the
        // index signed.
        auto zero = std::make_unique<ConstantExpression>(this, ExpressionValue::fromUnsigned(0, 2));
        result = checked(std::make_unique<LeftSquareBracketExpression>(this, std::move(operand),
                                                                       std::move(zero)));
        break;
    }
    case TOKEN_BITAND:
        lexer.next();
        // The operand has already taken its postfixes, so &a.b is the address of the member.
        result = checked(std::make_unique<AddressofExpression>(this, parseUnary()));
        break;
    default:
        // A missing operand ends up here as well: after "1 +" the end of the text is no token that
        // starts one.
        throw ParserException(QStringLiteral("unexpected token ")
                              + QString::fromLatin1(lexer.tokenName()));
    }
    // For prefix operators the inner parseUnary() call has already taken the postfixes, so -a[0]
    // negates the element. This call matters for literals, names and parenthesized expressions.
    return parsePostfix(std::move(result));
}

// Wraps the operand once per postfix, so the last one becomes the root: a.b[1] is an index node
// above a member node. The loop goes on until a token fits no postfix and leaves that token for
// the operator loop.
std::unique_ptr<Expression> ExpressionParser::parsePostfix(std::unique_ptr<Expression> operand)
{
    Lexer &lexer = *m_lexer;
    for (;;) {
        switch (lexer.currentKind()) {
        case TOKEN_COLONCOLON: {
            lexer.next();
            // A "::" directly after a name is taken by parseIdentifier(), so this case serves
            // other operands, as in (a)::b.
            std::unique_ptr<Expression> member = parseIdentifier();
            operand = checked(std::make_unique<DotExpression>(this, std::move(operand), std::move(member)));
            break;
        }
        case TOKEN_LPAREN: {
            lexer.next();
            // Arguments are unary expressions with optional commas between.
            std::vector<std::unique_ptr<Expression>> arguments;
            while (lexer.currentKind() != TOKEN_RPAREN) {
                // Because an argument stops before a binary operator, f(a -1) passes two
                // arguments, a and -1, while f((a -1)) passes one. Text that ends before ")"
                // raises in this call, so the loop cannot run on.
                arguments.push_back(parseUnary());
                if (lexer.currentKind() == TOKEN_COMMA)
                    lexer.next();
            }
            lexer.next();
            operand = checked(
                    std::make_unique<CallExpression>(this, std::move(operand), std::move(arguments)));
            break;
        }
        case TOKEN_LBRACK: {
            lexer.next();
            // Needed even for a slice: a[:3] raises here, since ":" starts no operand.
            std::unique_ptr<Expression> index = parseExpression(kFullExpression);
            std::unique_ptr<Expression> stop;
            if (lexer.currentKind() == TOKEN_COLON) {
                lexer.next();
                stop = parseExpression(kFullExpression);
            }
            expect(TOKEN_RBRACK, "expected ']'");
            lexer.next();
            // Whether stop was filled decides between the two nodes, so a[1:3] becomes a slice and
            // a[1] a plain index.
            if (stop)
                operand = checked(std::make_unique<ArraySliceExpression>(
                        this, std::move(operand), std::move(index), std::move(stop)));
            else
                operand = checked(std::make_unique<LeftSquareBracketExpression>(
                        this, std::move(operand), std::move(index)));
            break;
        }
        case TOKEN_DOT:
        case TOKEN_POINTSAT: {
            // "->" and "." build the same nodes; the hooks know pointers.
            lexer.next();
            // The star arrives as a token of its own after "." or "->". What follows must be a
            // name, so p->*(x) raises.
            if (lexer.currentKind() == TOKEN_STAR) {
                lexer.next();
                std::unique_ptr<Expression> member = parseIdentifier();
                operand = checked(std::make_unique<PtrToMemberExpression>(this, std::move(operand),
                                                                          std::move(member)));
            } else {
                std::unique_ptr<Expression> member = parseIdentifier();
                operand = checked(
                        std::make_unique<DotExpression>(this, std::move(operand), std::move(member)));
            }
            break;
        }
        case TOKEN_INCREMENT:
        case TOKEN_DECREMENT: {
            // x++ yields the incremented value, as ++x does.
            const bool increment = lexer.currentKind() == TOKEN_INCREMENT;
            std::unique_ptr<Expression> target = operand->clone();
            auto one = std::make_unique<IntegerConstantExpression>(this, 1);
            std::unique_ptr<Expression> value = increment
                    ? checked(std::make_unique<PlusExpression>(this, std::move(operand), std::move(one)))
                    : checked(std::make_unique<MinusExpression>(this, std::move(operand), std::move(one)));
            operand = checked(
                    std::make_unique<AssignExpression>(this, std::move(target), std::move(value)));
            lexer.next();
            break;
        }
        default:
            return operand;
        }
    }
}

// Returns an IdentifierExpression for a single name and a ScopedIdentifierExpression when "::"
// follows. Looking ahead for "::" here keeps a::b from being read as a member access by
// parsePostfix().
std::unique_ptr<Expression> ExpressionParser::parseIdentifier()
{
    expect(TOKEN_IDENT, "identifier expected");
    QString name = m_lexer->currentText();
    // The hook has to decide, because the "<" after a name could equally be a comparison.
    if (isTemplateName(name))
        name = parseTemplateName();
    else
        m_lexer->next();
    if (m_lexer->currentKind() == TOKEN_COLONCOLON)
        return parseScopedIdentifier(name);
    return std::make_unique<IdentifierExpression>(this, name);
}

// Expects first to be consumed already. With no "::" following, the list keeps that one name.
std::unique_ptr<Expression> ExpressionParser::parseScopedIdentifier(const QString &first)
{
    QStringList names { first };
    while (m_lexer->currentKind() == TOKEN_COLONCOLON) {
        m_lexer->next();
        expect(TOKEN_IDENT, "identifier expected");
        if (isTemplateName(m_lexer->currentText())) {
            // parseTemplateName() moves past the name by itself, so next() is called only in the
            // other branch.
            names.append(parseTemplateName());
        } else {
            names.append(m_lexer->currentText());
            m_lexer->next();
        }
    }
    return std::make_unique<ScopedIdentifierExpression>(this, names);
}

// Rebuilds the name from its tokens in one fixed spelling, so that spacing in the input does not
// affect later lookups. Both Vec<Vec<int>> and Vec< Vec<int> > come out as "Vec<Vec<int> >".
QString ExpressionParser::parseTemplateName()
{
    Lexer &lexer = *m_lexer;
    QString name = lexer.currentText();
    int nesting = 0;
    bool previousWasIdentifier = true;
    for (;;) {
        lexer.next();
        const int kind = lexer.currentKind();
        if (kind == TOKEN_LT) {
            name += QLatin1Char('<');
            ++nesting;
        } else if (kind == TOKEN_GT) {
            name += name.endsWith(QLatin1Char('>')) ? QStringLiteral(" >") : QStringLiteral(">");
            --nesting;
        } else if (kind == TOKEN_RSHIFT) {
            // The lexer delivers ">>" as one shift token, which here closes two argument lists at
            // once.
            name += QStringLiteral("> >");
            nesting -= 2;
        } else if (nesting == 0) {
            // The nesting is also zero before the first "<", so this test has to come after that
            // branch. A template name without arguments ends here unchanged.
            break;
        } else if (kind == TOKEN_INTEGER) {
            name += QString::number(qint64(parseCInteger(lexer.currentText().toLatin1())));
        } else if (kind == TOKEN_IDENT) {
            // Keeps the words of "unsigned int" apart; in other places the spelling has no space
            // before a word.
            if (previousWasIdentifier)
                name += QLatin1Char(' ');
            name += lexer.currentText();
        } else if (kind == TOKEN_COLONCOLON) {
            name += QStringLiteral("::");
        } else if (kind == TOKEN_STAR) {
            name += QLatin1Char('*');
        } else if (kind == TOKEN_BITAND) {
            name += QLatin1Char('&');
        } else if (kind == TOKEN_COMMA) {
            name += QStringLiteral(", ");
        } else {
            break;
        }
        previousWasIdentifier = kind == TOKEN_IDENT;
    }
    // The token after a template name never continues a binary expression.
    lexer.setCurrentPrecedence(Lexer::NoOperator);
    return name;
}

// ------------------------------------------------------------ type reader

void ExpressionParser::appendScopes(BaseType *type)
{
    // The type is checked before looking for "::", so a caller must pass a UserType even if no
    // scope follows.
    auto *user = dynamic_cast<UserType *>(type);
    if (!user)
        expressionparserRaise("UserType expected");
    while (m_lexer->currentKind() == TOKEN_COLONCOLON) {
        m_lexer->next();
        expect(TOKEN_IDENT, "identifier expected");
        user->appendScope(m_lexer->currentText());
        m_lexer->next();
    }
}

// Reads words until one completes a type, and returns null if there was neither a type nor a
// modifier. Pointers and array sizes are left to parseTypeSuffixes().
std::unique_ptr<BaseType> ExpressionParser::parseType()
{
    Lexer &lexer = *m_lexer;
    bool modifier = false;
    bool isUnsigned = false;
    bool longSeen = false;
    std::unique_ptr<BaseType> type;
    // Words that name a complete type on their own ("long" and "unsigned"
    // only modify what follows).
    static const struct {
        QLatin1StringView word;
        SimpleType::Kind kind;
    } simpleTypes[] = {
        {QLatin1StringView("double"), SimpleType::Double},
        {QLatin1StringView("float"), SimpleType::Float},
        {QLatin1StringView("int"), SimpleType::Int},
        {QLatin1StringView("short"), SimpleType::Short},
        {QLatin1StringView("char"), SimpleType::Char},
    };
    for (;;) {
        const QString word = lexer.currentText();
        const auto simple = std::find_if(std::begin(simpleTypes), std::end(simpleTypes),
                                         [&word](const auto &entry) { return word == entry.word; });
        if (simple != std::end(simpleTypes)) {
            // Takes the flag as it stands now, so "unsigned" counts only when it comes before this
            // word, as in unsigned char.
            type = std::make_unique<SimpleType>(simple->kind, isUnsigned);
            lexer.next();
        } else if (word == QLatin1String("long")) {
            // The first "long" is merely remembered, and the second completes the type: unsigned
            // long long gives an unsigned LongLong.
            if (longSeen) {
                type = std::make_unique<SimpleType>(SimpleType::LongLong, isUnsigned);
            } else {
                longSeen = true;
                modifier = true;
            }
            lexer.next();
        } else if (word == QLatin1String("unsigned")) {
            isUnsigned = true;
            modifier = true;
            lexer.next();
        } else if (word == QLatin1String("signed") || word == QLatin1String("const")
                   || word == QLatin1String("volatile")) {
            modifier = true;
            lexer.next();
        } else if (isTypeName(word)) {
            // Modifiers read before a user type are not passed on to it.
            type = std::make_unique<UserType>(word);
            lexer.next();
            appendScopes(type.get());
        } else if (isTemplateName(word)) {
            QString name = word;
            bool previousWasIdentifier = true;
            for (;;) {
                lexer.next();
                const int kind = lexer.currentKind();
                if (kind == TOKEN_LT) {
                    name += QLatin1Char('<');
                } else if (kind == TOKEN_GT) {
                    name += name.endsWith(QLatin1Char('>')) ? QStringLiteral(" >")
                                                            : QStringLiteral(">");
                } else if (kind == TOKEN_RSHIFT) {
                    name += QStringLiteral("> >");
                } else if (kind == TOKEN_COMMA) {
                    name += QStringLiteral(", ");
                } else if (kind == TOKEN_COLONCOLON) {
                    name += QStringLiteral("::");
                } else if (kind == TOKEN_STAR) {
                    name += QLatin1Char('*');
                } else if (kind == TOKEN_BITAND) {
                    name += QLatin1Char('&');
                } else if (kind == TOKEN_INTEGER) {
                    name += QString::number(qint64(parseCInteger(lexer.currentText().toLatin1())));
                } else if (kind == TOKEN_IDENT) {
                    if (previousWasIdentifier)
                        name += QLatin1Char(' ');
                    name += lexer.currentText();
                } else {
                    break; // no type from this name
                }
                previousWasIdentifier = kind == TOKEN_IDENT;
                // Asks after every token and takes the first spelling that is known. For Vec<int>
                // the tries are "Vec<", "Vec<int" and "Vec<int>". That is why this loop, unlike
                // parseTemplateName(), needs no nesting count.
                if (isTypeName(name)) {
                    type = std::make_unique<UserType>(name);
                    lexer.next();
                    appendScopes(type.get());
                    return type;
                }
            }
        } else {
            break; // not a type word: left as the current token
        }
        // After a modifier the loop goes on only if another word follows, so (unsigned)x stops at
        // the parenthesis.
        if (type || lexer.currentKind() != TOKEN_IDENT)
            break;
    }
    if (type)
        return type;
    // Modifiers alone also name a type: "unsigned" gives an unsigned Int, "long" gives Long and
    // "const" gives Int.
    if (modifier)
        return std::make_unique<SimpleType>(longSeen ? SimpleType::Long : SimpleType::Int, isUnsigned);
    return nullptr;
}

// Wraps the type from left to right: char *[4] first becomes a pointer to char and then an array
// of four such pointers.
std::unique_ptr<BaseType> ExpressionParser::parseTypeSuffixes(std::unique_ptr<BaseType> type)
{
    Lexer &lexer = *m_lexer;
    // Each suffix nests the description one level deeper, and printing and
    // destroying it recurse as deep.
    int nesting = 0;
    for (;;) {
        switch (lexer.currentKind()) {
        case TOKEN_STAR:
            type = std::make_unique<PointerType>(std::move(type));
            lexer.next();
            break;
        case TOKEN_LBRACK: {
            lexer.next();
            // The size is stored as an expression in the ArrayType and is not evaluated here.
            std::unique_ptr<Expression> size = parseExpression(kFullExpression);
            expect(TOKEN_RBRACK, "']' expected");
            lexer.next();
            type = std::make_unique<ArrayType>(std::move(type), std::move(size));
            break;
        }
        case TOKEN_COLONCOLON:
            appendScopes(type.get());
            // Scopes extend the same UserType and add no level, so they skip the count below.
            // After a pointer or array suffix a "::" raises in appendScopes().
            continue;
        default:
            return type;
        }
        if (++nesting > MaxTreeDepth)
            raiseTooDeep();
    }
}

std::unique_ptr<BaseType> ExpressionParser::parseStructType()
{
    Lexer &lexer = *m_lexer;
    lexer.next(); // "struct"
    if (lexer.currentKind() == TOKEN_IDENT) {
        // The word "struct" is part of the name that isTypeName() is asked for, so "struct foo"
        // and "foo" are separate lookups.
        const QString name = QStringLiteral("struct ") + lexer.currentText();
        if (!isTypeName(name))
            expressionparserRaise("struct type not found");
        lexer.next();
        return std::make_unique<UserType>(name);
    }
    if (lexer.currentKind() != TOKEN_LCURLY)
        expressionparserRaise("'{' expected");
    lexer.next();
    std::vector<StructType::Member> members;
    while (lexer.currentKind() != TOKEN_RCURLY) {
        StructType::Member member;
        // Members take no pointer or array suffixes.
        member.type = parseType();
        // Anything other than "}" must start a type, so this check also keeps the loop from
        // standing still on a stray token.
        if (!member.type)
            expressionparserRaise("struct parse error");
        // The name is optional, which admits unnamed bit fields such as "int : 3;".
        if (lexer.currentKind() == TOKEN_IDENT) {
            member.name = lexer.currentText();
            lexer.next();
        }
        if (lexer.currentKind() == TOKEN_COLON) {
            lexer.next();
            expect(TOKEN_INTEGER, "integer must follow ':'");
            // For "int flags : 3;" the member gets the name flags and the width 3. Without a colon
            // the width keeps its default.
            member.bitWidth = int(parseCInteger(lexer.currentText().toLatin1()));
            lexer.next();
        }
        expect(TOKEN_SEMICOLON, "';' expected");
        lexer.next();
        members.push_back(std::move(member));
    }
    lexer.next();
    return std::make_unique<StructType>(std::move(members));
}

// Reads a size and then groups of name, bit offset and bit size up to a semicolon. "register 4 en
// 0 1 mode 1 3;" describes size 4 with en at bit 0, one bit wide, and mode at bit 1, three bits
// wide.
std::unique_ptr<BaseType> ExpressionParser::parseRegisterType()
{
    Lexer &lexer = *m_lexer;
    lexer.next(); // "register"
    expect(TOKEN_INTEGER, "size expected");
    const qint64 size = qint64(parseCInteger(lexer.currentText().toLatin1()));
    lexer.next();
    QList<RegisterType::Field> fields;
    // The semicolon is required even without fields, as in "register 4;". Text that ends early
    // raises "fieldname expected".
    while (lexer.currentKind() != TOKEN_SEMICOLON) {
        RegisterType::Field field;
        // A string name keeps its quotes.
        if (lexer.currentKind() != TOKEN_IDENT && lexer.currentKind() != TOKEN_STRING)
            expressionparserRaise("fieldname expected");
        field.name = lexer.currentText();
        lexer.next();
        expect(TOKEN_INTEGER, "bitoffset expected");
        field.bitOffset = int(parseCInteger(lexer.currentText().toLatin1()));
        lexer.next();
        expect(TOKEN_INTEGER, "bitsize expected");
        field.bitSize = int(parseCInteger(lexer.currentText().toLatin1()));
        lexer.next();
        fields.append(field);
    }
    lexer.next();
    return std::make_unique<RegisterType>(size, fields);
}
