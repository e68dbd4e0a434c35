// Number, Boolean and Math natives through the C++ API and as script text.
#include "esnativetestsupport.h"

#include <cstring>

using namespace esnativetest;

namespace {

class NumberCalls : public testing::TestWithParam<CallCase>
{
};

TEST_P(NumberCalls, GivesResult)
{
    expectCall(GetParam());
}

// 1.005 is stored as a double slightly below that value, so toFixed(2) gives 1.00, and the exact
// tie 2.5 gives 2. Math.round cannot be floor(x + 0.5): 0.49999999999999994 + 0.5 rounds up to 1,
// and for 4503599627370497, which is 2^52 + 1, the sum rounds to 4503599627370498. Ties go
// upwards, so -2.5 gives -2 and -0.5 gives -0. max and min start from -Infinity and Infinity,
// which is what remains without arguments; a NaN argument wins, and -0 counts as less than 0.
INSTANTIATE_TEST_SUITE_P(
    Natives, NumberCalls,
    testing::Values(
        CallCase{"numberOfText", "Number", "", {"' 12 '"}, "12"},
        CallCase{"numberOfNothing", "Number", "", {}, "NaN"},
        CallCase{"valueOf", "Number.prototype.valueOf", "5", {}, "5"},
        CallCase{"valueOfOnText", "Number.prototype.valueOf", "'5'", {},
                 "TypeError: Number.prototype.valueOf called on non-Number object"},
        CallCase{"toStringHex", "Number.prototype.toString", "255", {"16"}, "'ff'"},
        CallCase{"toStringZeroRadix", "Number.prototype.toString", "255", {"0"}, "'255'"},
        CallCase{"toStringDefault", "Number.prototype.toString", "255", {}, "'255'"},
        CallCase{"toStringOnBoolean", "Number.prototype.toString", "true", {},
                 "TypeError: Number.prototype.toString called on non-Number object"},
        CallCase{"toFixedBelow", "Number.prototype.toFixed", "1.005", {"2"}, "'1.00'"},
        CallCase{"toFixedRounds", "Number.prototype.toFixed", "1234.5678", {"2"}, "'1234.57'"},
        CallCase{"toFixedDefault", "Number.prototype.toFixed", "2.5", {}, "'2'"},
        CallCase{"toFixedTooMany", "Number.prototype.toFixed", "5", {"21"},
                 "RangeError: fraction digits should 0 through 20"},
        CallCase{"toFixedNegative", "Number.prototype.toFixed", "5", {"-1"},
                 "RangeError: fraction digits should 0 through 20"},
        CallCase{"toFixedBig", "Number.prototype.toFixed", "1e21", {"0"},
                 "'1000000000000000000000'"},
        CallCase{"booleanEmpty", "Boolean", "", {"''"}, "false"},
        CallCase{"booleanZeroText", "Boolean", "", {"'0'"}, "true"},
        CallCase{"booleanToString", "Boolean.prototype.toString", "false", {}, "'false'"},
        CallCase{"booleanValueOf", "Boolean.prototype.valueOf", "true", {}, "true"},
        CallCase{"booleanToStringOnNumber", "Boolean.prototype.toString", "1", {},
                 "TypeError: Boolean.prototype.toString called on non-Boolean object"},
        CallCase{"booleanValueOfMessage", "Boolean.prototype.valueOf", "1", {},
                 "TypeError: Boolean.prototype.toString called on non-Boolean object"},
        CallCase{"maxNone", "Math.max", "", {}, "-Infinity"},
        CallCase{"minNone", "Math.min", "", {}, "Infinity"},
        CallCase{"maxNaN", "Math.max", "", {"1", "NaN", "3"}, "NaN"},
        CallCase{"maxZeros", "Math.max", "", {"-0", "0"}, "0"},
        CallCase{"minZeros", "Math.min", "", {"0", "-0"}, "-0"},
        CallCase{"maxText", "Math.max", "", {"'7'", "2"}, "7"},
        CallCase{"roundMinusHalf", "Math.round", "", {"-0.5"}, "-0"},
        CallCase{"roundHalf", "Math.round", "", {"2.5"}, "3"},
        CallCase{"roundMinusTwoHalf", "Math.round", "", {"-2.5"}, "-2"},
        CallCase{"roundMinusZero", "Math.round", "", {"-0"}, "-0"},
        CallCase{"roundJustBelowHalf", "Math.round", "", {"0.49999999999999994"}, "0"},
        CallCase{"roundOddPastTwoTo52", "Math.round", "", {"4503599627370497"}, "4503599627370497"},
        CallCase{"roundNegativeOddPastTwoTo52", "Math.round", "", {"-4503599627370497"}, "-4503599627370497"},
        CallCase{"roundJustAboveMinusHalf", "Math.round", "", {"-0.5000000000000001"}, "-1"},
        CallCase{"roundInfinity", "Math.round", "", {"-Infinity"}, "-Infinity"},
        CallCase{"absMinusZero", "Math.abs", "", {"-0"}, "0"},
        CallCase{"absNaN", "Math.abs", "", {"NaN"}, "NaN"},
        CallCase{"sqrtNegative", "Math.sqrt", "", {"-4"}, "NaN"},
        CallCase{"pow", "Math.pow", "", {"2", "10"}, "1024"},
        CallCase{"atan2", "Math.atan2", "", {"0", "-1"}, "3.14159"},
        CallCase{"floor", "Math.floor", "", {"-1.5"}, "-2"},
        CallCase{"ceil", "Math.ceil", "", {"1.2"}, "2"}),
    callCaseName);

TEST(NumberNatives, ToFixedOfAHugeNumberKeepsAllDigits)
{
    NativeContext c;
    const QString text = c.cx()->toString(
        c.call(u"Number.prototype.toFixed"_qs, u"1e300"_qs, {u"20"_qs}));
    // 1e300 has 301 digits before the point; the point and 20 fraction digits add 21, which makes
    // 322 characters.
    EXPECT_EQ(text.size(), 301 + 21);
    // Only the leading digits are compared, because the double nearest to 1e300 is not an exact
    // power of ten and its later digits are not all zeros.
    EXPECT_TRUE(text.startsWith(u"10000000000000000"_qs));
    EXPECT_TRUE(text.endsWith(u".00000000000000000000"_qs));
}

TEST(NumberNatives, ConstantsAreExact)
{
    NativeContext c;
    // Copies the bytes of the double into an integer, as reading them through a cast pointer would
    // break the aliasing rules of C++.
    auto bits = [](double d) {
        quint64 b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    EXPECT_EQ(bits(c.path(u"Number.MAX_VALUE"_qs).number), 0x7FEFFFFFFFFFFFFFull);
    // The bit pattern 1 is the smallest positive subnormal double, not the smallest normal one
    // that DBL_MIN holds.
    EXPECT_EQ(bits(c.path(u"Number.MIN_VALUE"_qs).number), 0x0000000000000001ull);
    EXPECT_TRUE(std::isnan(c.path(u"Number.NaN"_qs).number));
    EXPECT_EQ(c.path(u"Number.NEGATIVE_INFINITY"_qs).number, -INFINITY);
    EXPECT_EQ(c.path(u"Math.PI"_qs).number, 3.141592653589793);
    // LOG2E is the reciprocal of the natural logarithm of 2. The comparison is exact, so the
    // constant must match this quotient to the last bit.
    EXPECT_EQ(c.path(u"Math.LOG2E"_qs).number, 1.0 / std::log(2.0));
    // Constants are read-only.
    ESObject *math = c.path(u"Math"_qs).object;
    // The write is dropped without an exception, and the value read afterwards is unchanged.
    c.cx()->putProperty(math, internName(u"PI"_qs), ESValue::fromNumber(3));
    EXPECT_EQ(c.path(u"Math.PI"_qs).number, 3.141592653589793);
    EXPECT_FALSE(c.cx()->isEnumerable(c.cx()->globalObject(), internName(u"Math"_qs)));
}

TEST(NumberNatives, WrappersFromNew)
{
    NativeContext c;
    ESObject *n = c.construct(u"Number"_qs, {c.text(u"5"_qs)});
    // isNumber accepts the wrapper object as well as a plain number, and the text '5' has been
    // converted before it was stored.
    EXPECT_TRUE(c.cx()->isNumber(ESValue::fromObject(n)));
    EXPECT_EQ(n->value.number, 5);
    ESObject *b = c.construct(u"Boolean"_qs, {ESValue::fromBoolean(false)});
    EXPECT_TRUE(c.cx()->isBoolean(ESValue::fromObject(b)));
    // An object converts to true whatever it wraps, so even the wrapper of false counts as true.
    EXPECT_TRUE(c.cx()->toBoolean(ESValue::fromObject(b)));
    EXPECT_EQ(c.describe(c.cx()->getProperty(c.cx()->booleanPrototype(), atomLength)), u"1"_qs);
}

TEST(NumberNatives, RandomIsFifteenBitsAndRepeatsPerProcess)
{
    NativeContext c;
    for (int i = 0; i < 2000; ++i) {
        const double r = c.call(u"Math.random"_qs, QString(), {}).number;
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        // Each result must be a multiple of 1/32768, from 0 up to 32767/32768. Scaling by a power
        // of two is exact in a double, so a result with finer steps leaves a fraction and fails
        // the next line.
        const double scaled = r * 32768.0;
        ASSERT_EQ(scaled, std::floor(scaled));
    }
}

TEST(NumberNatives, ToStringWithOddRadixesNeverLoops)
{
    NativeContext c;
    // Radix 1 is the critical one, since dividing 255 by 1 never brings it to zero in a digit
    // loop. The others lie outside 2 to 36 or are no number. The test asks only that a string
    // comes back and does not fix its text.
    for (const char *radix : {"1", "37", "-5", "2147483647", "NaN"}) {
        const ESValue r = c.call(u"Number.prototype.toString"_qs, u"255"_qs, {QString::fromUtf8(radix)});
        EXPECT_TRUE(r.isString()) << radix;
    }
}

class NumberScripts : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(NumberScripts, PrintsResult)
{
    NativeContext c;
    EXPECT_EQ(c.script(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// The numbers stand in parentheses so that the dot after them is read as property access and not
// as a decimal point. In newBooleanIsTrue the condition is an object, so the first branch gives 1
// although it wraps false.
INSTANTIATE_TEST_SUITE_P(
    Natives, NumberScripts,
    testing::Values(
        ScriptCase{"newNumberValueOf", "n = new Number(5); n.valueOf()", "5"},
        ScriptCase{"toStringRadix", "(255).toString(16)", "'ff'"},
        ScriptCase{"toFixed", "(1234.5678).toFixed(2)", "'1234.57'"},
        ScriptCase{"toFixedRange", "(5).toFixed(21)", "RangeError: fraction digits should 0 through 20"},
        ScriptCase{"newBooleanIsTrue", "new Boolean(false) ? 1 : 2", "1"},
        ScriptCase{"roundNegative", "Math.round(-2.5)", "-2"},
        ScriptCase{"maxEmpty", "Math.max()", "-Infinity"},
        ScriptCase{"randomBelowOne", "r = Math.random(); r >= 0 && r < 1", "true"}),
    scriptCaseName);

} // namespace
