/*
 * Checks the expression parser from text to result, mostly through tables that feed parameterised
 * tests. SimpleExpressionParser serves for constant arithmetic, error messages, the static entry
 * points with their ok flag, and the printing, binding and cloning of trees. StubParser derives
 * from it and overrides the hooks for symbols, pointers, members, calls and types, logging most
 * requests so that tests can compare both the result and the order in which the hooks were asked.
 * Casts and sizeof also leave the parsed type in the stub, which is how the type tests get to see
 * it.
 */
#include "foundation/expression/basetype.h"
#include "foundation/expression/expression.h"
#include "foundation/expression/expressionsymbol.h"
#include "foundation/expression/simpleexpressionparser.h"
#include "foundation/parserexception.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using V = ExpressionValue;

// One row of the evaluation table. A row describes either a value, with its kind, text and size,
// or an exception, in which case the value field holds the message and kind and size are not
// looked at.
struct EvalCase
{
    const char *name;
    const char *input;
    V::Kind kind;
    const char *value; // toText in radix 10; or the exception text
    int size;
    bool raises = false;
};

// Builds a row that must evaluate without an exception; kind and size are checked together with
// the text, so a 7 of the wrong kind still fails.
EvalCase ok(const char *name, const char *input, V::Kind kind, const char *value, int size)
{
    return EvalCase { name, input, kind, value, size, false };
}

// Builds a row that must raise a ParserException with exactly this message. V::None and 0 only
// fill the fields that the test skips for such rows.
EvalCase fails(const char *name, const char *input, const char *message)
{
    return EvalCase { name, input, V::None, message, 0, true };
}

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so a
// failure shows the row's name instead of a dump of the struct's bytes. It has to stay in the same
// namespace as EvalCase; the other case structs have an overload of their own for the same reason.
void PrintTo(const EvalCase &c, std::ostream *os)
{
    *os << c.name;
}

class SimpleEvaluation : public ::testing::TestWithParam<EvalCase> {};

// Each row is checked in both directions: a value where an exception was expected fails at the
// first assertion in the try block, and an exception where a value was expected fails at the first
// one in the handler. Only ParserException is caught, so an exception of another type also fails
// the row.
TEST_P(SimpleEvaluation, GivesValueOrMessage)
{
    const EvalCase &c = GetParam();
    // A fresh parser for each row keeps the rows independent of each other; reuse after a failure
    // has a test of its own further down.
    SimpleExpressionParser parser;
    try {
        const V v = parser.parseAndEvaluate(QString::fromUtf8(c.input));
        ASSERT_FALSE(c.raises) << "expected exception " << c.value << ", got " << v.toText().toStdString();
        EXPECT_EQ(v.kind(), c.kind);
        EXPECT_EQ(v.toText(), QString::fromUtf8(c.value));
        EXPECT_EQ(v.size(), c.size);
    } catch (const ParserException &e) {
        ASSERT_TRUE(c.raises) << "unexpected exception " << e.message().toStdString();
        EXPECT_EQ(e.message(), QString::fromUtf8(c.value));
    }
}

// Joins count copies of part; a count of zero or less gives an empty string.
std::string repeated(const std::string &part, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

// EvalCase holds bare character pointers, so inputs built at run time are kept in these
// namespace-scope strings, which outlive the table; the c_str() of a temporary would dangle. The
// constants come in pairs around the nesting limit: 150 parentheses must be refused while 60 must
// pass.
const std::string kDeepParentheses = repeated("(", 150) + "1" + repeated(")", 150);
const std::string kShallowParentheses = repeated("(", 60) + "1" + repeated(")", 60);
const std::string kLongSum = "1" + repeated(" + 1", 5000);
// One plus 800 further ones, hence the expected 801. It shows that a fairly long flat sum still
// fits the nesting limit, which the sum of 5000 additions above exceeds.
const std::string kModerateSum = "1" + repeated("+1", 800);
// Prefix operators nest without any parentheses, so they need the limit as well; 100000 of them
// would make a deep recursion if they were not counted.
const std::string kManyNegations = repeated("-", 100000) + "1";
// Here the nesting grows on the left, through postfix subscripts. The refusal has to come before
// the name is looked up, since otherwise the message would be about the unknown symbol a.
const std::string kDeepIndex = "a" + repeated("[1]", 5000);

// Kind and size pin down the result type as well as the number: integer arithmetic gives Signed of
// size 8, comparisons give Boolean of size 0. The wrapping rows follow from 64-bit arithmetic:
// 18446744073709551615 has all 64 bits set and so counts as -1, and adding 2 gives 1. A shift
// count of 65 acts as 1, and a count of -1 acts as 63, which leaves just the sign bit,
// -9223372036854775808. Refused rows compare the full message, so a reworded exception text has to
// be changed here too.
INSTANTIATE_TEST_SUITE_P(
        Table, SimpleEvaluation,
        ::testing::Values(
                // precedence and grouping
                ok("multiply_before_add", "1 + 2 * 3", V::Signed, "7", 8),
                ok("parentheses", "(1 + 2) * 3", V::Signed, "9", 8),
                ok("left_grouping", "10 - 2 - 3", V::Signed, "5", 8),
                ok("shift", "2 << 3", V::Signed, "16", 8),
                ok("relational_before_equality", "1 < 2 == 1 < 2", V::Boolean, "true", 0),
                ok("bitand_before_bitor", "1 | 2 & 3", V::Signed, "3", 8),
                ok("logical_or_lowest", "0 && 1 || 1", V::Signed, "1", 8),
                ok("unary_plus", "+5", V::Signed, "5", 8),
                // integer literals are signed of size 8, whatever their radix or suffix
                ok("radixes", "0x10 + 0b11 + 010", V::Signed, "27", 8),
                ok("suffix", "10UL", V::Signed, "10", 8),
                ok("wraps_around", "18446744073709551615 + 2", V::Signed, "1", 8),
                ok("division_truncates", "7 / 2", V::Signed, "3", 8),
                ok("division_toward_zero", "-7 / 2", V::Signed, "-3", 8),
                ok("remainder_sign", "-7 % 2", V::Signed, "-1", 8),
                ok("double_division", "7.0 / 2", V::Floating, "3.5", 8),
                ok("divide_by_half", "7 / 0.5", V::Floating, "14", 8),
                ok("int_plus_double", "1 + 2.5", V::Floating, "3.5", 8),
                ok("double_plus_int", "2.5 + 1", V::Floating, "3.5", 8),
                ok("int_less_than_double", "1 < 1.5", V::Boolean, "false", 0),
                // shifts take the count modulo 64
                ok("shift_left", "1 << 3", V::Signed, "8", 8),
                ok("shift_right_arithmetic", "-8 >> 1", V::Signed, "-4", 8),
                ok("shift_by_64", "1 << 64", V::Signed, "1", 8),
                ok("shift_by_65", "1 << 65", V::Signed, "2", 8),
                ok("shift_negative_count", "1 << -1", V::Signed, "-9223372036854775808", 8),
                ok("shift_count_suffix", "1 << 2u", V::Signed, "4", 8),
                // unary operators
                ok("not_zero", "!0", V::Boolean, "true", 0),
                ok("not_two", "!2", V::Boolean, "false", 0),
                ok("not_zero_double", "!0.0", V::Boolean, "true", 0),
                ok("negate_boolean", "-(1 == 1)", V::Signed, "-1", 0),
                ok("bit_not", "~0", V::Signed, "-1", 8),
                ok("negate_double", "-2.5", V::Floating, "-2.5", 8),
                // booleans, texts
                ok("boolean_plus", "(1 == 1) + (1 == 0)", V::Boolean, "true", 0),
                ok("boolean_minus", "(1 == 1) - (1 == 1)", V::Boolean, "false", 0),
                ok("string", "\"abc\"", V::Text, "abc", 0),
                ok("strings_equal", "\"abc\" == \"abc\"", V::Boolean, "true", 0),
                ok("strings_ordered", "\"abb\" < \"abc\"", V::Boolean, "true", 0),
                // the most negative value: no trap
                ok("min_divided_by_minus_one", "0x8000000000000000 / -1", V::Signed, "-9223372036854775808", 8),
                ok("min_modulo_minus_one", "0x8000000000000000 % -1", V::Signed, "0", 8),
                ok("min_negated_divided", "-9223372036854775808 / -1", V::Signed, "-9223372036854775808", 8),
                ok("min_negated", "-0x8000000000000000", V::Signed, "-9223372036854775808", 8),
                ok("min_times_minus_one", "0x8000000000000000 * -1", V::Signed, "-9223372036854775808", 8),
                // the rest after an expression is not examined
                ok("trailing_tokens", "1 2", V::Signed, "1", 8),
                ok("empty", "", V::None, "", 2),
                ok("shallow_nesting", kShallowParentheses.c_str(), V::Signed, "1", 8),
                ok("moderate_sum", kModerateSum.c_str(), V::Signed, "801", 8),
                // unsupported operators and other refusals
                fails("conditional", "1 ? 2 : 3", "unrecognised token: ? 2 : 3"),
                fails("comma", "1 , 2", "operator not supported"),
                fails("comma_after_identifier", "1 , x", "operator not supported"),
                fails("arithmetic_shift", "1 >>> 2", "operator not supported"),
                fails("arithmetic_shift_assign", "1 >>>= 2", "operator not supported"),
                fails("missing_operand", "1 +", "unexpected token TOKEN_EOL"),
                fails("white_space_only", "   ", "unexpected token TOKEN_EOL"),
                fails("unclosed_parenthesis", "(1", "')' expected"),
                fails("unclosed_subscript", "a[1", "expected ']'"),
                fails("stray_closing", ")", "unexpected token TOKEN_RPAREN"),
                fails("compound_assign_constant", "3 += 1", "bad expression type"),
                fails("compound_assign_register", "@r0 += 1", "cannot duplicate expression"),
                fails("compound_assign_computed_index", "a[i + 1] += 1", "cannot duplicate expression"),
                fails("compound_assign_member", "a.b += 1", "a symbol not found"),
                fails("increment_register", "++@r0", "cannot duplicate expression"),
                fails("assign_constant", "1 = 2", "bad expression type"),
                fails("divide_by_zero", "7 / 0", "divide by zero"),
                fails("modulo_by_zero", "7 % 0", "divide by zero"),
                fails("modulo_by_zero_expression", "7 % (3 - 3)", "divide by zero"),
                fails("double_divided_by_zero", "7.0 / 0", "divide by zero"),
                fails("divided_by_double_zero", "7 / 0.0", "divide by zero"),
                fails("min_modulo_zero", "0x8000000000000000 % 0", "divide by zero"),
                fails("text_plus", "\"a\" + 1", "unsupported binary numeric operation"),
                fails("divided_by_text", "1 / \"a\"", "unsupported binary numeric operation"),
                fails("compare_doubles", "1.5 == 1.5", "unsupported comparison operation"),
                fails("shift_double", "1.5 << 1", "can only shift numeric values"),
                fails("shift_by_double", "1 << 1.5", "integer shift value expected"),
                fails("bit_not_double", "~1.5", "unsupported unary num operation"),
                fails("negate_string", "-\"abc\"", "unsupported unary num operation"),
                fails("no_short_circuit", "0 && x", "x symbol not found"),
                fails("address_of_constant", "&1", "cannot take address of a constant"),
                fails("index_constant", "1[0]", "bad expression type"),
                fails("dereference_constant", "*1", "bad expression type"),
                fails("slice_constant", "1[0:2]", "bad expression type"),
                fails("sizeof_constant", "sizeof 1", "cannot determine sizeof of a constant"),
                fails("call_constant", "1(2)", "cannot determine sizeof of a constant"),
                // every identifier asks the hooks, which the simple parser refuses
                fails("identifier", "x", "x symbol not found"),
                fails("scoped_identifier", "a::b", "a::b symbol not found"),
                fails("global_scope", "::a", "a symbol not found"),
                fails("register", "@r0", "r0unknown register"),
                fails("sizeof_type", "sizeof(int)", "sizeof(typename) not implemented"),
                fails("cast", "(int)1", "cannot cast"),
                fails("call", "f(1)", "f symbol not found"),
                fails("addressof_line", "addressof(\"main.c\", 12)", "addressof not implemented"),
                fails("addressof_without_string", "addressof(12)", "string expected"),
                fails("addressof_without_comma", "addressof(\"a\" 12)", "',' expected"),
                fails("addressof_hex_line", "addressof(\"a\", 0x12)", "int expected"),
                fails("addressof_unclosed", "addressof(\"a\", 12", "')' expected"),
                fails("addressof_without_parenthesis", "addressof \"a\"", "'(' expected"),
                fails("member_without_name", "(1).2", "identifier expected"),
                fails("scope_without_name", ":: 1", "identifier expected"),
                // nesting limits: an error, never a stack overflow
                fails("deep_parentheses", kDeepParentheses.c_str(), "expression nested too deeply"),
                fails("long_sum", kLongSum.c_str(), "expression nested too deeply"),
                fails("many_negations", kManyNegations.c_str(), "expression nested too deeply"),
                fails("deep_subscripts", kDeepIndex.c_str(), "expression nested too deeply")),
        [](const auto &info) { return std::string(info.param.name); });

// The parser reads one token beyond the expression before it stops, and the reported offset
// includes that token. For "1 2" the value is 1 but consumed is 3, so a caller cannot take the
// offset as the exact end of the expression. In "1 + 2  " the look-ahead runs over the two
// trailing blanks to the end, which gives 7.
TEST(ExpressionParser, ConsumedIsBehindLookAheadToken)
{
    SimpleExpressionParser parser;
    int consumed = -1;
    parser.parseAndEvaluate(QStringLiteral("1 2"), &consumed);
    EXPECT_EQ(consumed, 3);
    parser.parseAndEvaluate(QStringLiteral("1 + 2  "), &consumed);
    EXPECT_EQ(consumed, 7);
}

// The first call is abandoned by an exception deep inside nested parentheses. A nesting count left
// standing from it would make the harmless "(((2)))" fail, so this guards the reset of state
// between parses.
TEST(ExpressionParser, ParserIsUsableAfterFailure)
{
    SimpleExpressionParser parser;
    EXPECT_THROW(parser.parseAndEvaluate(QString::fromStdString(kDeepParentheses)), ParserException);
    EXPECT_EQ(parser.parseAndEvaluate(QStringLiteral("(((2)))")).toSigned(), 2);
}

// Compares addresses, so instance() has to hand out one shared object and not a new parser on each
// call; the second check shows that this object evaluates like a local one.
TEST(ExpressionParser, SharedInstance)
{
    EXPECT_EQ(&SimpleExpressionParser::instance(), &SimpleExpressionParser::instance());
    EXPECT_EQ(SimpleExpressionParser::instance().parseAndEvaluate(QStringLiteral("6 * 7")).toSigned(), 42);
}

// -------------------------------------------------------------- entry points

enum class Entry { Integer, Signed, Boolean };

// One row for the static evaluate functions, which return plain numbers. The three result types
// are folded into one unsigned field so that a single table can serve them all.
struct EntryCase
{
    const char *name;
    Entry entry;
    const char *input;
    quint64 result; // the integer entry's result, the signed one's as bits, 0/1
    bool ok;
};

void PrintTo(const EntryCase &c, std::ostream *os)
{
    *os << c.name;
}

class EntryPoints : public ::testing::TestWithParam<EntryCase> {};

// The entry points report failure through the flag and not by an exception. There is no try block
// here, so an exception that escaped from them would fail the row.
TEST_P(EntryPoints, ResultAndOkFlag)
{
    const EntryCase &c = GetParam();
    SimpleExpressionParser parser;
    const QString text = QString::fromUtf8(c.input);
    // Starting from the opposite of the expected flag means that a function which forgets to set
    // it fails both the success rows and the failure rows.
    bool ok = !c.ok; // must be overwritten
    quint64 result = 0;
    switch (c.entry) {
    case Entry::Integer:
        result = ExpressionParser::evaluateIntegerExpression(parser, text, &ok);
        break;
    case Entry::Signed:
        // The cast keeps the bits of a negative result: -16 becomes 2^64 - 16, the same conversion
        // as in the table's quint64(-16).
        result = quint64(ExpressionParser::evaluateSignedExpression(parser, text, &ok));
        break;
    case Entry::Boolean:
        result = ExpressionParser::evaluateBooleanExpression(parser, text, &ok) ? 1 : 0;
        break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ok, c.ok);
}

// The same input can differ by entry point: "1.5" gives its IEEE 754 bit pattern
// 0x3ff8000000000000 as an integer but is truncated to 1 as a signed value. Kinds are not
// converted into each other freely: a comparison is refused as an integer and the number 1 is
// refused as a boolean. Failing rows expect 0 with a cleared flag, which is why "2 < 1" needs the
// flag to be told apart from an error.
INSTANTIATE_TEST_SUITE_P(
        Table, EntryPoints,
        ::testing::Values(
                EntryCase{"integer_of_double_is_bit_pattern", Entry::Integer, "1.5", 0x3ff8000000000000ull, true},
                EntryCase{"integer_of_negative", Entry::Integer, "-1", ~quint64(0), true},
                EntryCase{"integer_of_boolean", Entry::Integer, "1 == 1", 0, false},
                EntryCase{"integer_of_text", Entry::Integer, "\"7\"", 0, false},
                EntryCase{"integer_of_empty", Entry::Integer, "", 0, false},
                EntryCase{"integer_of_unknown", Entry::Integer, "x + 1", 0, false},
                EntryCase{"integer_of_divide_by_zero", Entry::Integer, "1 / 0", 0, false},
                EntryCase{"signed_of_double_truncates", Entry::Signed, "1.5", 1, true},
                EntryCase{"signed_of_negative", Entry::Signed, "-0x10", quint64(-16), true},
                EntryCase{"signed_of_unknown", Entry::Signed, "y", 0, false},
                EntryCase{"boolean_of_number", Entry::Boolean, "1", 0, false},
                EntryCase{"boolean_of_comparison", Entry::Boolean, "1 == 1", 1, true},
                EntryCase{"boolean_false", Entry::Boolean, "2 < 1", 0, true},
                EntryCase{"boolean_of_unknown", Entry::Boolean, "z == 1", 0, false},
                EntryCase{"boolean_of_syntax_error", Entry::Boolean, "1 ==", 0, false}),
        [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------- tree and printing

struct PrintCase
{
    const char *name;
    const char *input;
    // The complete printed form of the tree, compared character by character, including the
    // parentheses that show how the operands were grouped.
    const char *text;
};

void PrintTo(const PrintCase &c, std::ostream *os)
{
    *os << c.name;
}

class TreeText : public ::testing::TestWithParam<PrintCase> {};

// Only parses and prints. Nothing is evaluated, so inputs may name symbols that the simple parser
// would refuse to look up.
TEST_P(TreeText, PrintsBack)
{
    const PrintCase &c = GetParam();
    SimpleExpressionParser parser;
    const auto tree = parser.parse(QString::fromUtf8(c.input));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->toText(), QString::fromUtf8(c.text));
}

// The printed text shows what the parser builds, which is not always what was typed. Integers
// print in hexadecimal, "*p" becomes element zero of p, and "->" becomes a dot. Compound
// assignments and increments turn into an assignment that contains the target twice, so "a.b += 1"
// prints as (a.b=(a.b+0x1)). Call arguments print without a separator: "0x10x2" is 0x1 followed by
// 0x2, and "f(1+2)" gives the same text because 1 and +2 are read as two arguments.
INSTANTIATE_TEST_SUITE_P(
        Table, TreeText,
        ::testing::Values(
                PrintCase{"parenthesised_sum", "(1 + 2) * x", "((0x1+0x2)*x)"},
                PrintCase{"member_and_index", "a.b[3]", "a.b[0x3]"},
                PrintCase{"arrow_is_dot", "p->q", "p.q"},
                PrintCase{"cast", "(int)x", "((int)x)"},
                PrintCase{"negate", "-x", "NegateExpression(x)"},
                PrintCase{"not_and_complement", "!~x", "LogicalNotExpression(BitNotExpression(x))"},
                PrintCase{"address", "&x", "(&x)"},
                PrintCase{"dereference", "*p", "p[0x0]"},
                PrintCase{"register", "@r0", "Identifier(r0)"},
                PrintCase{"scoped", "a::b::c", "a::b::c"},
                PrintCase{"pointer_to_member", "a.*b", "a.*b"},
                PrintCase{"call_arguments_run_together", "f(1, 2)", "f(0x10x2)"},
                PrintCase{"call_arguments_are_unary", "f(1+2)", "f(0x10x2)"},
                PrintCase{"sizeof_expression", "sizeof x + 1", "sizeof (x+0x1)"},
                PrintCase{"sizeof_type", "sizeof(unsigned)", "sizeof(unsigned int)"},
                PrintCase{"slice", "a[1:2]", "a[0x1:0x2]"},
                PrintCase{"addressof_line", "addressof(\"m.c\", 12)", "addressof(\"m.c\", 12)"},
                PrintCase{"compound_assign", "a.b += 1", "(a.b=(a.b+0x1))"},
                PrintCase{"index_compound_assign", "a[2] -= 1", "(a[0x2]=(a[0x2]-0x1))"},
                PrintCase{"postfix_increment", "x++", "(x=(x+0x1))"},
                PrintCase{"prefix_decrement", "--x", "(x=(x-0x1))"},
                PrintCase{"assignments_group_left", "a = b = c", "((a=b)=c)"},
                PrintCase{"string_constant", "\"s\"", "0x0"},
                PrintCase{"float_constant_bits", "1.5", "0x3ff8000000000000"}),
        [](const auto &info) { return std::string(info.param.name); });

// Binding replaces an identifier by a number, which then evaluates as an Unsigned of size 4 and
// prints in hexadecimal, 0x100 for 256.
TEST(ExpressionTree, BindAndClone)
{
    SimpleExpressionParser parser;
    const auto tree = parser.parse(QStringLiteral("x"));
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->bind("x", 0x100));
    const V v = tree->evaluate();
    EXPECT_EQ(v.kind(), V::Unsigned);
    EXPECT_EQ(v.toUnsigned(), 256u);
    EXPECT_EQ(v.size(), 4);
    EXPECT_EQ(tree->toText(), QStringLiteral("0x100"));
    // The copy prints the name again, so a binding is not carried over by clone(); whoever needs
    // it in the copy has to bind once more.
    const auto copy = tree->clone();
    EXPECT_EQ(copy->toText(), QStringLiteral("x"));

    const auto sum = parser.parse(QStringLiteral("x * 2 + (int)x + -x"));
    // The result is false although all three occurrences of x, including those under the cast and
    // the negation, are replaced, as the next check shows. The return value therefore does not
    // tell whether something was bound inside a larger tree.
    EXPECT_FALSE(sum->bind("x", 3));
    EXPECT_EQ(sum->toText(), QStringLiteral("(((0x3*0x2)+((int)0x3))+NegateExpression(0x3))"));
    EXPECT_FALSE(sum->bind("y", 3));
}

// The simple parser refuses to look up i, so this evaluates only because the binding takes the
// place of the lookup: 10 * 4 + 1 = 41.
TEST(ExpressionTree, BoundIdentifiersEvaluate)
{
    SimpleExpressionParser parser;
    const auto tree = parser.parse(QStringLiteral("i * 4 + 1"));
    tree->bind("i", 10);
    EXPECT_EQ(tree->evaluate().toUnsigned(), 41u);
}

// A sum cannot be cloned. Compound assignment needs its target twice, once to read and once to
// write, so this refusal is also what rejects "a[i + 1] += 1" in the evaluation table with the
// same message.
TEST(ExpressionTree, CloneRefusedForComputedNodes)
{
    SimpleExpressionParser parser;
    const auto tree = parser.parse(QStringLiteral("1 + 2"));
    try {
        tree->clone();
        FAIL() << "no exception";
    } catch (const ParserException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("cannot duplicate expression"));
    }
}

// A cast is duplicated with its type, so that "(*(int *)a)++" can read and
// write through it.
TEST(ExpressionTree, CastsAreDuplicatedWithTheirTypes)
{
    SimpleExpressionParser parser;
    // The inputs cover a cast of a name, a pointer cast of a constant, and a dereferenced cast,
    // where the copy has to go through the subscript to reach the cast below it.
    for (const char *text : { "(int)x", "(unsigned char *)0x08000000", "*(int *)p" }) {
        const auto tree = parser.parse(QString::fromLatin1(text));
        const auto copy = tree->clone();
        ASSERT_TRUE(copy) << text;
        EXPECT_EQ(copy->toText(), tree->toText()) << text;
    }
}

// ------------------------------------------------- a debugger's hooks, stubbed

class StubSymbol : public ExpressionSymbol
{
public:
    // A symbol that is just a name and a stored value, so tests control what the parser reads from
    // it.
    StubSymbol(QString name, V value) : m_name(std::move(name)), m_value(std::move(value)) {}
    // The radix argument is ignored and the name returned, which lets StubParser use text(0) to
    // identify a symbol in its comparisons and log entries.
    QString text(int) const override { return m_name; }
    V value() override { return m_value; }
    void setFromText(const QString &text) override { m_value = V::fromText(m_value, text); }

    QString m_name;
    V m_value;
};

// Answers the hooks as a debugger would for a few names, records what the
// expression asked and falls back on the simple parser's refusals.
class StubParser : public SimpleExpressionParser
{
public:
    // Sets up four signed symbols of size 4 whose values recur in the expected results, such as 2
    // + a = 42 and x + 2 = 7. What the remarks call a pointer or a struct is not stored in the
    // symbol: isPointer() goes by the name alone, and member() accepts any symbol.
    StubParser()
    {
        add(QStringLiteral("a"), V::fromSigned(40, 4)); // a pointer
        add(QStringLiteral("i"), V::fromSigned(3, 4));
        add(QStringLiteral("s"), V::fromSigned(0, 4)); // a struct
        add(QStringLiteral("x"), V::fromSigned(5, 4));
    }

    // Returns the symbol of that name and creates it on first use. If the name is already present
    // the given value is dropped, so asking twice for s.b, as "s.b += 1" does, yields the same
    // object both times. The map keeps ownership; callers get a plain pointer that must not be
    // deleted.
    StubSymbol *add(const QString &name, V value)
    {
        // Symbols live as long as the parser: values handed out refer to them.
        auto &slot = m_symbols[name];
        if (!slot)
            slot = std::make_unique<StubSymbol>(name, std::move(value));
        return slot.get();
    }

    // Unknown names go to the base class, which raises the "symbol not found" error that the table
    // expects for q.
    ExpressionSymbol *lookupSymbol(const QString &name) override
    {
        const auto it = m_symbols.find(name);
        if (it == m_symbols.end())
            return SimpleExpressionParser::lookupSymbol(name);
        return it->second.get();
    }
    // The names are compared literally, so they show the spelling in which the parser asks: a
    // struct comes with its keyword, and a nested template has a blank between the closing
    // brackets even when the input "vector<vector<int>>" had none.
    bool isTypeName(const QString &name) override
    {
        return name == QLatin1String("uint32_t") || name == QLatin1String("struct S")
                || name == QLatin1String("vector<int>")
                || name == QLatin1String("vector<vector<int> >");
    }
    bool isTemplateName(const QString &name) override { return name == QLatin1String("vector"); }
    // Only a counts as a pointer. This answer decides whether "a + 2" goes to offsetPointer() or
    // is computed from the symbol's value.
    bool isPointer(ExpressionSymbol *symbol) override { return symbol->text(0) == QLatin1String("a"); }
    // Scales the offset by 4 from a made-up base, so "a + 2" gives 0x1000 + 8 = 4104. That is far
    // from the plain sum 42 and shows which path was taken. The result is Unsigned, which the
    // shift row of the hook table relies on.
    V offsetPointer(ExpressionSymbol *symbol, qint64 offset) override
    {
        log << QStringLiteral("offsetPointer(%1,%2)").arg(symbol->text(0)).arg(offset);
        return V::fromUnsigned(0x1000 + 4 * offset, 8);
    }
    // Records the type and hands the value back unchanged, so a cast in these tests reveals how
    // its type was parsed but converts nothing. The type is stored as text because only a
    // reference is passed in.
    V castValue(const BaseType &type, const V &value) override
    {
        lastType = type.toText();
        lastTypeClass = className(type);
        return value;
    }
    // Answers 4 whatever the type is; the tests look at the recorded type and not at the size.
    V sizeOfType(const BaseType &type) override
    {
        lastType = type.toText();
        lastTypeClass = className(type);
        return V::fromUnsigned(4, 4);
    }
    // Makes a symbol named after the path, so that a further member or index step can build on it:
    // s, then s.b, then s.b[2]. A new member holds 7, which is why "s.b += 1" ends in 8.
    V member(ExpressionSymbol *symbol, const QString &name) override
    {
        log << QStringLiteral("member(%1,%2)").arg(symbol->text(0), name);
        return V::fromSymbol(add(symbol->text(0) + QLatin1Char('.') + name, V::fromSigned(7, 4)));
    }
    // Works like member() but gives the new symbol the value 100 + index. The index arrives as a
    // number, so the i in "a[i]" has been resolved to 3 by then.
    V element(ExpressionSymbol *symbol, qint64 index) override
    {
        log << QStringLiteral("element(%1,%2)").arg(symbol->text(0)).arg(index);
        return V::fromSymbol(add(QStringLiteral("%1[%2]").arg(symbol->text(0)).arg(index),
                                 V::fromSigned(100 + index, 4)));
    }
    V valueOf(ExpressionSymbol *symbol) override { return symbol->value(); }
    // Logs the assignment but does not change the symbol: after "x++" the log says assign(x,6) and
    // the result is 6, while x itself still holds 5. Tests that read a symbol after assigning to
    // it would need a stub that stores the value.
    V assignValue(ExpressionSymbol *target, const V &value) override
    {
        log << QStringLiteral("assign(%1,%2)").arg(target->text(0), value.toText());
        return value;
    }
    // A fixed address, 0x2000, which shows as 8192 in decimal in the expected result.
    V addressOf(ExpressionSymbol *symbol) override
    {
        log << QStringLiteral("addressOf(%1)").arg(symbol->text(0));
        return V::fromUnsigned(0x2000, 8);
    }
    // Logs the arguments by their text, which shows that symbols are passed on unresolved: i
    // appears by its name and not as 3. The texts are separated by blanks, so a text argument
    // containing a blank would look like two.
    V callFunction(ExpressionSymbol *function, const QList<V> &arguments) override
    {
        QStringList texts;
        for (const V &argument : arguments)
            texts << argument.toText();
        log << QStringLiteral("call(%1,%2)").arg(function->text(0), texts.join(QLatin1Char(' ')));
        return V::fromSigned(0, 4);
    }
    // Logs both bounds as they were written, 1 and 3 for "a[1:3]", with no adjustment of the stop,
    // and returns a default value whose text is empty.
    V sliceArray(ExpressionSymbol *symbol, quint64 start, quint32 stop) override
    {
        log << QStringLiteral("slice(%1,%2,%3)").arg(symbol->text(0)).arg(start).arg(stop);
        return V();
    }

    // Names the concrete class by trying a dynamic_cast for each known type class. A class that is
    // not listed gives an empty string, so a new type class needs a line here before the type
    // table can check for it.
    static QString className(const BaseType &type)
    {
        if (dynamic_cast<const SimpleType *>(&type))
            return QStringLiteral("SimpleType");
        if (dynamic_cast<const UserType *>(&type))
            return QStringLiteral("UserType");
        if (dynamic_cast<const PointerType *>(&type))
            return QStringLiteral("PointerType");
        if (dynamic_cast<const ArrayType *>(&type))
            return QStringLiteral("ArrayType");
        if (dynamic_cast<const StructType *>(&type))
            return QStringLiteral("StructType");
        if (dynamic_cast<const RegisterType *>(&type))
            return QStringLiteral("RegisterType");
        return QString();
    }

    // Requests in the order in which they were made. Only the hooks that write to it appear:
    // symbol lookups, pointer tests, value reads, casts and sizeof leave no entry, so an empty log
    // does not mean that no hook ran.
    QStringList log;
    // Overwritten by each cast or sizeof and empty until the first one, so an expression with
    // several types leaves only the one handled last.
    QString lastType;
    QString lastTypeClass;

private:
    // Holding the symbols by unique_ptr keeps their addresses fixed while member() and element()
    // add more during an evaluation.
    std::map<QString, std::unique_ptr<StubSymbol>> m_symbols;
};

// One row for the hook tests. Result and log are separate so that a row can also state which hooks
// ran before an expression was refused.
struct HookCase
{
    const char *name;
    const char *input;
    const char *result; // the value's text, or the exception text
    const char *log; // the hooks asked, joined by "; "
};

void PrintTo(const HookCase &c, std::ostream *os)
{
    *os << c.name;
}

class DebuggerHooks : public ::testing::TestWithParam<HookCase> {};

// Value and exception text end up in the same variable, and the log is compared in either case. A
// refused expression must therefore still have asked the expected hooks, and no others, up to the
// point of failure.
TEST_P(DebuggerHooks, AskedWithOperands)
{
    const HookCase &c = GetParam();
    StubParser parser;
    QString result;
    try {
        result = parser.parseAndEvaluate(QString::fromUtf8(c.input)).toText();
    } catch (const ParserException &e) {
        result = e.message();
    }
    EXPECT_EQ(result, QString::fromUtf8(c.result));
    EXPECT_EQ(parser.log.join(QStringLiteral("; ")), QString::fromUtf8(c.log));
}

// Pointer arithmetic needs the pointer on the left and an integer on the right: "a + 2" asks
// offsetPointer(), while "2 + a" and "a + 0.5" use the value 40 and give 42 and 40.5. The compound
// assignment logs member(s,b) twice because its target is in the tree twice, once read and once
// written. In "1 << (a + 1)" the hook runs first and returns an Unsigned value, which the shift
// then refuses as a count. A slice bound has to be an integer already; the symbol i is not
// resolved for it, although an index is.
INSTANTIATE_TEST_SUITE_P(
        Table, DebuggerHooks,
        ::testing::Values(
                HookCase{"pointer_plus_integer", "a + 2", "4104", "offsetPointer(a,2)"},
                HookCase{"integer_plus_pointer_resolves", "2 + a", "42", ""},
                HookCase{"non_pointer_plus_resolves", "x + 2", "7", ""},
                HookCase{"pointer_plus_double_resolves", "a + 0.5", "40.5", ""},
                HookCase{"member_chain", "s.b[2].c", "s.b[2].c",
                         "member(s,b); element(s.b,2); member(s.b[2],c)"},
                HookCase{"index_symbol_is_read", "a[i]", "a[3]", "element(a,3)"},
                HookCase{"dereference_is_element_zero", "*a", "a[0]", "element(a,0)"},
                HookCase{"assign_reads_value", "x = i", "3", "assign(x,3)"},
                HookCase{"compound_assign_member", "s.b += 1", "8", "member(s,b); member(s,b); assign(s.b,8)"},
                HookCase{"increment", "x++", "6", "assign(x,6)"},
                HookCase{"address", "&x", "8192", "addressOf(x)"},
                HookCase{"call_arguments", "x(1, i, \"t\")", "0", "call(x,1 i t)"},
                HookCase{"slice", "a[1:3]", "", "slice(a,1,3)"},
                HookCase{"slice_stop_symbol", "a[1:i]", "stop should be an integer", ""},
                HookCase{"slice_start_double", "a[1.5:2]", "start should be an integer", ""},
                HookCase{"shift_by_unsigned", "1 << (a + 1)", "integer shift value expected",
                         "offsetPointer(a,1)"},
                HookCase{"unknown_name", "q + 1", "q symbol not found", ""}),
        [](const auto &info) { return std::string(info.param.name); });

// -------------------------------------------------------- type descriptions

struct TypeCase
{
    // Becomes part of the generated test name, so it has to be unique within the table and may
    // contain only letters, digits and underscores; the name fields of the other tables follow the
    // same rule.
    const char *name;
    const char *input;
    const char *typeClass; // empty when the input raises
    const char *text; // the type's text, or the exception text
};

void PrintTo(const TypeCase &c, std::ostream *os)
{
    *os << c.name;
}

class TypeDescriptions : public ::testing::TestWithParam<TypeCase> {};

// The type is not returned by the parser, so the test reads what castValue() or sizeOfType() left
// in the stub and ignores the value of the expression.
TEST_P(TypeDescriptions, ReadFromCastAndSizeof)
{
    const TypeCase &c = GetParam();
    StubParser parser;
    try {
        parser.parseAndEvaluate(QString::fromUtf8(c.input));
        // This also catches a row that should have been refused but was accepted: the row has an
        // empty class, while the stub holds the name of the type it was given.
        EXPECT_EQ(parser.lastTypeClass, QString::fromLatin1(c.typeClass));
        EXPECT_EQ(parser.lastType, QString::fromUtf8(c.text));
    } catch (const ParserException &e) {
        // An empty class marks the rows that expect an exception, so a row with a class name that
        // raises anyway fails here and shows the message.
        EXPECT_STREQ(c.typeClass, "") << e.message().toStdString();
        EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
    }
}

// The expected texts are the parser's own form of a type and can be shorter than the input.
// "unsigned" alone becomes unsigned int, const is dropped, and "long int" and "long double" come
// out as int and double. Array bounds print in hexadecimal, so [4] gives [0x4]. A struct prints
// only its members, and a register description loses the semicolon at its end. Numbers in a
// register description must be decimal, since 0x4 is refused as a size.
INSTANTIATE_TEST_SUITE_P(
        Table, TypeDescriptions,
        ::testing::Values(
                TypeCase{"unsigned_long", "(unsigned long)x", "SimpleType", "unsigned long"},
                TypeCase{"unsigned_alone", "(unsigned)x", "SimpleType", "unsigned int"},
                TypeCase{"long_alone", "(long)x", "SimpleType", "long"},
                TypeCase{"unsigned_long_long", "(unsigned long long)x", "SimpleType", "unsigned long long"},
                TypeCase{"const_char", "(const char)x", "SimpleType", "char"},
                TypeCase{"long_int", "(long int)x", "SimpleType", "int"},
                TypeCase{"long_double", "(long double)x", "SimpleType", "double"},
                TypeCase{"double", "(double)x", "SimpleType", "double"},
                TypeCase{"float", "(float)x", "SimpleType", "float"},
                TypeCase{"short_int_refused", "(short int)x", "", "')' expected"},
                TypeCase{"user_pointer", "(uint32_t*)x", "PointerType", "uint32_t*"},
                TypeCase{"user_array", "(uint32_t[4])x", "ArrayType", "uint32_t[0x4]"},
                TypeCase{"pointer_to_pointer", "(char**)x", "PointerType", "char**"},
                TypeCase{"user_scoped", "(uint32_t::inner)x", "UserType", "uint32_t::inner"},
                TypeCase{"scope_after_pointer", "(uint32_t*::inner)x", "", "UserType expected"},
                TypeCase{"scope_without_name", "(uint32_t::1)x", "", "identifier expected"},
                TypeCase{"unclosed_array", "(int[4)x", "", "']' expected"},
                TypeCase{"struct_name_pointer", "(struct S*)x", "PointerType", "struct S*"},
                TypeCase{"struct_unknown", "(struct T)x", "", "struct type not found"},
                TypeCase{"struct_members", "(struct { int a; char b : 3; })x", "StructType", "int a;char b:3;"},
                TypeCase{"struct_unnamed_member", "(struct { unsigned; })x", "StructType", "unsigned int ;"},
                TypeCase{"struct_member_pointer", "(struct { int *a; })x", "", "';' expected"},
                TypeCase{"struct_member_not_a_type", "(struct { q a; })x", "", "struct parse error"},
                TypeCase{"struct_bit_width_missing", "(struct { int a : b; })x", "", "integer must follow ':'"},
                TypeCase{"struct_without_brace", "(struct 1)x", "", "'{' expected"},
                TypeCase{"struct_unclosed", "(struct { int a;", "", "struct parse error"},
                TypeCase{"register_fields", "(register 4 EN 0 1 MODE 1 2;)x", "RegisterType", "4 EN 0 1 MODE 1 2"},
                TypeCase{"register_string_field", "(register 4 \"EN\" 0 1;)x", "RegisterType", "4 \"EN\" 0 1"},
                TypeCase{"register_hex_size", "(register 0x4 EN 0 1;)x", "", "size expected"},
                TypeCase{"register_missing_size", "(register 4 EN 0;)x", "", "bitsize expected"},
                TypeCase{"register_missing_offset", "(register 4 EN;)x", "", "bitoffset expected"},
                TypeCase{"register_bad_name", "(register 4 1 2 3;)x", "", "fieldname expected"},
                TypeCase{"register_unclosed", "(register 4 EN 0 1", "", "fieldname expected"},
                TypeCase{"template", "(vector<int>)x", "UserType", "vector<int>"},
                TypeCase{"nested_template", "(vector<vector<int>>)x", "UserType", "vector<vector<int> >"},
                TypeCase{"sizeof_user_type", "sizeof(uint32_t)", "UserType", "uint32_t"},
                TypeCase{"sizeof_simple_type", "sizeof(unsigned char)", "SimpleType", "unsigned char"}),
        [](const auto &info) { return std::string(info.param.name); });

// Pointer suffixes add depth without any brackets, so 100000 of them have to run into the same
// limit as nested expressions and give the same message.
TEST(TypeDescriptions, DeepPointerSuffixesAreRefused)
{
    StubParser parser;
    const QString text = QStringLiteral("(int") + QString(100000, QLatin1Char('*')) + QStringLiteral(")x");
    try {
        parser.parseAndEvaluate(text);
        FAIL() << "no exception";
    } catch (const ParserException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("expression nested too deeply"));
    }
}

} // namespace
