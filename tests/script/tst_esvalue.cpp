// Values, atoms and the conversions between value kinds.
#include "script/escontext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Every test gets a context of its own: SetUp runs before each test body, and the unique_ptr
// deletes the context when the fixture is destroyed. Objects and strings made in one test must not
// be kept for another.
class ScriptContextTest : public ::testing::Test
{
protected:
    void SetUp() override { m_context.reset(initializeContext(nullptr)); }
    ESContext &context() { return *m_context; }
    // Makes the atom kind of text, while newString on the context makes a plain string value.
    // Tests use both because the conversions have to give the same answer for either kind.
    ESValue text(const QString &s) { return ESValue::fromAtom(internName(s)); }

    std::unique_ptr<ESContext> m_context;
};

TEST(ESValueTest, IsASixteenByteRecord)
{
    EXPECT_EQ(sizeof(ESValue), 16u);
    EXPECT_TRUE(ESValue().isUndefined());
}

TEST(ESAtomTest, ElementNamesAreTheAtomsOfTheirTexts)
{
    // An element name is the ordinary atom of the number's decimal text, so a[7] and a["7"] lead
    // to the same pointer. The larger index 5000 has to obey the same rule as the small ones.
    EXPECT_EQ(elementName(1023)->text, QStringLiteral("1023"));
    EXPECT_EQ(elementName(7), internName(QStringLiteral("7")));
    EXPECT_EQ(atomAt(elementName(7)->index), elementName(7));
    EXPECT_EQ(elementName(5000), internName(QStringLiteral("5000")));
    EXPECT_EQ(elementName(0)->elementIndex, 0);
    EXPECT_EQ(elementName(5000)->elementIndex, 5000);
    // Only the exact decimal form of an index counts: "007" is not how 7 is written, so it gets
    // -1. The largest 32-bit signed value, 2147483647, is not taken as an element index either.
    EXPECT_EQ(internName(QStringLiteral("007"))->elementIndex, -1);
    EXPECT_EQ(internName(QStringLiteral("2147483647"))->elementIndex, -1);
}

TEST(ESAtomTest, InterningIsByText)
{
    ESAtom *a = internName(QStringLiteral("someName"));
    // The text is joined at run time from two pieces, so the equal pointers show that atoms are
    // matched by content and not by the string buffer.
    EXPECT_EQ(a, internName(QString::fromLatin1("some") + QStringLiteral("Name")));
    EXPECT_EQ(atomAt(a->index), a);
    EXPECT_NE(a, internName(QStringLiteral("somename")));
    EXPECT_EQ(internName(QStringLiteral("length")), atomLength);
    // Atom indexes start below atomCount(), and atomAt() maps an index back to the same atom, so
    // the index can stand in for the pointer.
    EXPECT_LT(a->index, atomCount());
}

// --- ToNumber ---------------------------------------------------------------------

struct NumberCase
{
    const char *name;
    QString text;
    double expected; // NaN expected when isnan
};

// Joining the context fixture with the parameter interface gives each row of the table a fresh
// context.
class ToNumberTest : public ScriptContextTest, public ::testing::WithParamInterface<NumberCase>
{
};

TEST_P(ToNumberTest, ConvertsText)
{
    const NumberCase &c = GetParam();
    // The same text is converted once as a made string and once as an atom, so that a change to
    // one path cannot drift away from the other.
    const double result = context().toNumber(context().newString(c.text));
    const double atomResult = context().toNumber(text(c.text));
    // NaN compares unequal even to itself, so an expected NaN needs isnan instead of EXPECT_EQ.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(result)) << result;
        EXPECT_TRUE(std::isnan(atomResult));
    } else {
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(atomResult, c.expected);
    }
}

const double nan = std::nan("");

// Blanks around a number are ignored, but text with no number in it gives NaN, even when it is
// empty, where standard ECMAScript gives 0. Hexadecimal text must fit in 32 bits: 0xFFFFFFFF gives
// 4294967295, while 0x1FFFFFFFF needs 33 bits and gives NaN. Trailing characters, as in "12px",
// spoil the whole conversion.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ToNumberTest,
    ::testing::Values(NumberCase{"Empty", "", nan}, NumberCase{"Blanks", "   ", nan},
                      NumberCase{"Padded", " 12 ", 12}, NumberCase{"Tabbed", "\t12\n", 12},
                      NumberCase{"HexLower", "0x1F", 31}, NumberCase{"HexUpper", "0X10", 16},
                      NumberCase{"HexTooWide", "0x1FFFFFFFF", nan},
                      NumberCase{"HexMaximum", "0xFFFFFFFF", 4294967295.0},
                      NumberCase{"HexEmpty", "0x", nan}, NumberCase{"HexGarbage", "0x1G", nan},
                      NumberCase{"Exponent", "1e3", 1000}, NumberCase{"Fraction", "3.25", 3.25},
                      NumberCase{"Negative", "-7", -7}, NumberCase{"Trailing", "12px", nan},
                      NumberCase{"Word", "abc", nan}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptContextTest, ToNumberOfOtherKinds)
{
    EXPECT_TRUE(std::isnan(context().toNumber(ESValue())));
    EXPECT_EQ(context().toNumber(ESValue::null()), 0.0);
    EXPECT_EQ(context().toNumber(ESValue::fromBoolean(true)), 1.0);
    ESValue v = text(QStringLiteral("42"));
    // The pointer overload converts in place: v goes in as an atom and comes out as a number, so
    // its old text is no longer there.
    context().toNumber(&v);
    EXPECT_TRUE(v.isNumber());
    EXPECT_EQ(v.number, 42.0);
}

TEST_F(ScriptContextTest, ToBoolean)
{
    EXPECT_FALSE(context().toBoolean(ESValue::fromNumber(nan)));
    EXPECT_FALSE(context().toBoolean(ESValue::fromNumber(0.0)));
    EXPECT_FALSE(context().toBoolean(ESValue::fromNumber(-0.0)));
    EXPECT_FALSE(context().toBoolean(text(QString())));
    // Text is true whenever it is not empty; it isn't converted to a number first, so "0" is true
    // although the number 0 is false.
    EXPECT_TRUE(context().toBoolean(text(QStringLiteral("0"))));
    EXPECT_FALSE(context().toBoolean(ESValue::null()));
    EXPECT_TRUE(context().toBoolean(ESValue::fromObject(context().globalObject())));
}

// --- ToString --------------------------------------------------------------------

struct StringCase
{
    const char *name;
    double number;
    int radix;
    QString expected;
};

class ToStringTest : public ScriptContextTest, public ::testing::WithParamInterface<StringCase>
{
};

TEST_P(ToStringTest, FormatsNumber)
{
    const StringCase &c = GetParam();
    EXPECT_EQ(context().toString(ESValue::fromNumber(c.number), c.radix), c.expected);
}

// Whole numbers within the 64-bit range print in full and obey the radix; other finite values
// print with six significant digits in base ten, so 1234567.5 becomes 1.23457e+06 and 1.5 ignores
// radix 16. 1e21 lies beyond 2^63 and takes the second form. A radix of 99 falls back to ten.
// Int64BinaryMax is 2^63 - 1024, the largest double below 2^63: 53 ones followed by ten zeros.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ToStringTest,
    ::testing::Values(StringCase{"Tenth", 0.1, 10, "0.1"}, StringCase{"NegativeZero", -0.0, 10, "0"},
                      StringCase{"Small", 1e-7, 10, "1e-07"},
                      StringCase{"LargeFraction", 1234567.5, 10, "1.23457e+06"},
                      StringCase{"Half", 0.5, 10, "0.5"}, StringCase{"Third", 1.0 / 3, 10, "0.333333"},
                      StringCase{"Integer", 123456789, 10, "123456789"},
                      StringCase{"NegativeInteger", -42, 10, "-42"},
                      StringCase{"Hex", 255, 16, "ff"}, StringCase{"NegativeHex", -255, 16, "-ff"},
                      StringCase{"Binary", 10, 2, "1010"}, StringCase{"Base36", 35, 36, "z"},
                      StringCase{"FractionIgnoresRadix", 1.5, 16, "1.5"},
                      StringCase{"NotANumber", nan, 10, "NaN"},
                      StringCase{"Infinity", HUGE_VAL, 10, "Infinity"},
                      StringCase{"MinusInfinity", -HUGE_VAL, 10, "-Infinity"},
                      StringCase{"Int64Edge", 9007199254740992.0, 10, "9007199254740992"},
                      StringCase{"BeyondInt64", 1e21, 10, "1e+21"},
                      StringCase{"BadRadixMeansTen", 255, 99, "255"},
                      StringCase{"Int64BinaryMax", 9223372036854774784.0, 2,
                                 "111111111111111111111111111111111111111111111111111110000000000"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptContextTest, ToStringOfOtherKinds)
{
    EXPECT_EQ(context().toString(ESValue()), QStringLiteral("undefined"));
    EXPECT_EQ(context().toString(ESValue::null()), QStringLiteral("null"));
    EXPECT_EQ(context().toString(ESValue::fromBoolean(false)), QStringLiteral("false"));
    EXPECT_EQ(context().toString(context().newString(QStringLiteral("x"))), QStringLiteral("x"));
    EXPECT_EQ(context().toString(ESValue::fromObject(context().globalObject())),
              QStringLiteral("[object global]"));
}

// --- Integer conversions ------------------------------------------------------------

struct IntegerCase
{
    const char *name;
    double number;
    qint32 int32;
    quint32 uint32;
    quint16 uint16;
};

class IntegerConversionTest : public ScriptContextTest,
                              public ::testing::WithParamInterface<IntegerCase>
{
};

TEST_P(IntegerConversionTest, Converts)
{
    const IntegerCase &c = GetParam();
    const ESValue v = ESValue::fromNumber(c.number);
    EXPECT_EQ(context().toInt32(v), c.int32);
    EXPECT_EQ(context().toUint32(v), c.uint32);
    EXPECT_EQ(context().toUint16(v), c.uint16);
}

// The fraction is dropped first, then the value wraps modulo 2^32 or 2^16: -1.9 becomes -1, which
// is 4294967295 unsigned, and 65537 leaves 1 in 16 bits. 1e20 leaves 1661992960, and its negative
// leaves 2^32 - 1661992960 = 2632974336. NaN and infinity give 0. The TwoTo31 row spells its
// minimum as -2147483647 - 1 because 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(
    Conversions, IntegerConversionTest,
    ::testing::Values(IntegerCase{"AllOnes", 4294967295.0, -1, 4294967295u, 65535},
                      IntegerCase{"MinusOne", -1, -1, 4294967295u, 65535},
                      IntegerCase{"NegativeFraction", -1.9, -1, 4294967295u, 65535},
                      IntegerCase{"Wrap16", 65537, 65537, 65537, 1},
                      IntegerCase{"TwoTo31", 2147483648.0, -2147483647 - 1, 2147483648u, 0},
                      IntegerCase{"TwoTo32PlusOne", 4294967297.0, 1, 1, 1},
                      IntegerCase{"Huge", 1e20, 1661992960, 1661992960u, 0},
                      IntegerCase{"NegativeHuge", -1e20, -1661992960, 2632974336u, 0},
                      IntegerCase{"NotANumber", nan, 0, 0, 0},
                      IntegerCase{"Infinity", HUGE_VAL, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScriptContextTest, ToInteger)
{
    EXPECT_EQ(context().toInteger(ESValue::fromNumber(nan)), 0.0);
    // Rounding is towards zero, so -2.7 gives -2 and not the floor, -3. Infinity passes through
    // here, whereas toInt32 turns it into 0.
    EXPECT_EQ(context().toInteger(ESValue::fromNumber(-2.7)), -2.0);
    EXPECT_TRUE(std::isinf(context().toInteger(ESValue::fromNumber(HUGE_VAL))));
}

// --- Objects and equality -------------------------------------------------------------

TEST_F(ScriptContextTest, ToObjectWrapsPrimitives)
{
    ESObject *n = context().toObject(ESValue::fromNumber(5));
    EXPECT_EQ(n->prototype, context().numberPrototype());
    EXPECT_EQ(n->cls, context().numberClass());
    EXPECT_EQ(n->value.number, 5.0);
    EXPECT_TRUE(context().isNumber(ESValue::fromObject(n)));

    // A text keeps its kind in the wrapper: a made text is not interned.
    const ESValue made = context().newString(QStringLiteral("abc"));
    ESObject *s = context().toObject(made);
    EXPECT_EQ(s->value.type, ESValueType::String);
    // The wrapper refers to the very same string as the primitive, not to a copy with equal text.
    EXPECT_EQ(s->value.string, made.string);
    EXPECT_EQ(context().unwrapPrimitive(ESValue::fromObject(s)).text(), QStringLiteral("abc"));
    ESObject *a = context().toObject(ESValue::fromAtom(internName(QStringLiteral("def"))));
    EXPECT_EQ(a->value.atom, internName(QStringLiteral("def")));

    ESValue b = ESValue::fromBoolean(true);
    context().toObject(&b);
    EXPECT_TRUE(context().isBoolean(b));

    ESValue w = context().newString(QStringLiteral("kept"));
    // Like toObject with a pointer, this replaces the value itself, so w.object may be read
    // afterwards. The wrapper still holds the String kind, not an atom.
    context().wrapPrimitive(&w);
    EXPECT_EQ(w.object->value.type, ESValueType::String);
}

// A number is a number whether primitive or wrapped; nothing else is.
TEST_F(ScriptContextTest, IsNumberHoldsForPrimitiveNumbersAndNumberObjects)
{
    EXPECT_TRUE(context().isNumber(ESValue::fromNumber(5)));
    EXPECT_TRUE(context().isNumber(ESValue::fromNumber(std::nan(""))));
    EXPECT_TRUE(context().isNumber(ESValue::fromObject(context().toObject(ESValue::fromNumber(-1.5)))));
    EXPECT_FALSE(context().isNumber(ESValue()));
    EXPECT_FALSE(context().isNumber(ESValue::fromBoolean(true)));
    // isNumber looks at the kind and converts nothing, so the text "5" and the Boolean true fail
    // although both could be converted to numbers.
    EXPECT_FALSE(context().isNumber(context().newString(QStringLiteral("5"))));
    EXPECT_FALSE(context().isNumber(ESValue::fromObject(context().toObject(ESValue::fromBoolean(false)))));
}

TEST_F(ScriptContextTest, ToObjectOfUndefinedThrows)
{
    // Undefined and null have no wrapper class, so the conversion leaves by a C++ exception;
    // callers cannot count on getting a pointer back.
    EXPECT_THROW(context().toObject(ESValue()), ESException);
    EXPECT_THROW(context().toObject(ESValue::null()), ESException);
}

TEST_F(ScriptContextTest, StrictEquality)
{
    ESContext &c = context();
    // NaN differs from itself while 0.0 and -0.0 are equal, so numbers must be compared as doubles
    // and not by their bits.
    EXPECT_FALSE(c.strictEquals(ESValue::fromNumber(nan), ESValue::fromNumber(nan)));
    EXPECT_TRUE(c.strictEquals(ESValue::fromNumber(0.0), ESValue::fromNumber(-0.0)));
    // A made string and an atom are different kinds of value but one script type, so they have to
    // be compared by text; comparing kinds or pointers would call them unequal.
    EXPECT_TRUE(c.strictEquals(c.newString(QStringLiteral("ab")), text(QStringLiteral("ab"))));
    EXPECT_FALSE(c.strictEquals(text(QStringLiteral("1")), ESValue::fromNumber(1)));
    EXPECT_TRUE(c.strictEquals(ESValue(), ESValue()));
    EXPECT_FALSE(c.strictEquals(ESValue(), ESValue::null()));
    EXPECT_TRUE(c.strictEquals(ESValue::fromBoolean(true), ESValue::fromBoolean(true)));
}

TEST_F(ScriptContextTest, PropertyNames)
{
    ESContext &c = context();
    // Number and text keys must end at the same atom, or o[5] and o["5"] would name two
    // properties. 1.5 is no index and goes by its text, "1.5".
    EXPECT_EQ(c.toPropertyName(ESValue::fromNumber(5)), c.toPropertyName(text(QStringLiteral("5"))));
    EXPECT_EQ(c.toPropertyName(ESValue::fromNumber(150)), internName(QStringLiteral("150")));
    EXPECT_EQ(c.toPropertyName(ESValue::fromNumber(1.5)), internName(QStringLiteral("1.5")));
    EXPECT_EQ(c.toPropertyName(ESValue::fromBoolean(true)), atomTrue);
}

TEST_F(ScriptContextTest, HasPrototypeSkipsTheObjectItself)
{
    ESContext &c = context();
    ESObject *o = c.newObject(c.objectPrototype(), c.objectClass());
    EXPECT_TRUE(c.hasPrototype(c.objectPrototype(), ESValue::fromObject(o)));
    // The search begins at the prototype of the value, so an object is not its own prototype. A
    // primitive value answers false and doesn't throw.
    EXPECT_FALSE(c.hasPrototype(o, ESValue::fromObject(o)));
    EXPECT_FALSE(c.hasPrototype(o, ESValue::fromNumber(1)));
}

TEST_F(ScriptContextTest, ArgumentAtPadsWithUndefined)
{
    const ESValue args[1] = {ESValue::fromNumber(3)};
    EXPECT_EQ(ESContext::argumentAt(1, args, 0).number, 3.0);
    // The index is checked against the count of 1, so args[1] is never read and a missing argument
    // comes back as undefined.
    EXPECT_TRUE(ESContext::argumentAt(1, args, 1).isUndefined());
}

} // namespace
