// String natives through the C++ API and, once scripts run, as script text.
#include "esnativetestsupport.h"

using namespace esnativetest;

namespace {

// Each row gives a test name, the native's path, the receiver, the arguments and the expected
// outcome. The last three are written as script literals, so "'0'" is a string and "3" a number. A
// call that must throw has the error's text as its outcome.
class StringCalls : public testing::TestWithParam<CallCase>
{
};

TEST_P(StringCalls, GivesResult)
{
    expectCall(GetParam());
}


// Some rows fix behaviour that departs from standard ECMAScript: replace changes every match and
// takes $& as plain text, split ignores its limit and without a separator splits at the text
// undefined, trim collapses inner blanks, and match gives undefined. substring swaps reversed
// bounds, so (4, 1) reads 1..4 and gives 'bcd'. In lastIndexOf a start that converts to NaN means
// the end, but '0' converts to 0, so 'c' in 'abc' is missed. fromCharCode truncates and keeps 16
// bits: 66.9 becomes 66, and 65601 - 65536 = 65, hence 'ABA'.
INSTANTIATE_TEST_SUITE_P(
    Natives, StringCalls,
    testing::Values(
        CallCase{"charAtInside", "String.prototype.charAt", "'abc'", {"1"}, "'b'"},
        CallCase{"charAtEnd", "String.prototype.charAt", "'abc'", {"3"}, "''"},
        CallCase{"charAtNegative", "String.prototype.charAt", "'abc'", {"-1"}, "''"},
        CallCase{"charAtFraction", "String.prototype.charAt", "'abc'", {"1.7"}, "'b'"},
        CallCase{"charCodeAt", "String.prototype.charCodeAt", "'abc'", {"0"}, "97"},
        CallCase{"charCodeAtNegative", "String.prototype.charCodeAt", "'abc'", {"-1"}, "NaN"},
        CallCase{"concat", "String.prototype.concat", "'a'", {"'b'", "1", "null"}, "'ab1null'"},
        CallCase{"indexOf", "String.prototype.indexOf", "'abcabc'", {"'c'"}, "2"},
        CallCase{"indexOfFrom", "String.prototype.indexOf", "'abcabc'", {"'c'", "3"}, "5"},
        CallCase{"indexOfNegativeFrom", "String.prototype.indexOf", "'abc'", {"'a'", "-5"}, "0"},
        CallCase{"indexOfHugeFrom", "String.prototype.indexOf", "'abc'", {"'a'", "1e300"}, "-1"},
        CallCase{"indexOfCase", "String.prototype.indexOf", "'abc'", {"'B'"}, "-1"},
        CallCase{"lastIndexOf", "String.prototype.lastIndexOf", "'abcabc'", {"'a'"}, "3"},
        CallCase{"lastIndexOfBefore", "String.prototype.lastIndexOf", "'abcabc'", {"'a'", "2"}, "0"},
        CallCase{"lastIndexOfNegative", "String.prototype.lastIndexOf", "'abc'", {"'b'", "-3"}, "-1"},
        CallCase{"lastIndexOfNaNFromTheEnd", "String.prototype.lastIndexOf", "'abc'", {"'c'", "NaN"}, "2"},
        CallCase{"lastIndexOfTextFromTheEnd", "String.prototype.lastIndexOf", "'abc'", {"'c'", "'x'"}, "2"},
        CallCase{"lastIndexOfUndefinedFromTheEnd", "String.prototype.lastIndexOf", "'abcabc'", {"'c'", "undefined"}, "5"},
        CallCase{"lastIndexOfZero", "String.prototype.lastIndexOf", "'abc'", {"'c'", "'0'"}, "-1"},
        CallCase{"localeCompareEqual", "String.prototype.localeCompare", "'a'", {"'a'"}, "0"},
        CallCase{"matchDoesNothing", "String.prototype.match", "'abc'", {"'b'"}, "undefined"},
        CallCase{"replaceEvery", "String.prototype.replace", "'a-b-a'", {"'a'", "'x'"}, "'x-b-x'"},
        CallCase{"replaceDollarPlain", "String.prototype.replace", "'ab'", {"'a'", "'$&$1'"}, "'$&$1b'"},
        CallCase{"search", "String.prototype.search", "'abc'", {"'c'"}, "2"},
        CallCase{"searchMissing", "String.prototype.search", "'abc'", {"'x'"}, "-1"},
        CallCase{"sliceNegative", "String.prototype.slice", "'abcdef'", {"-2"}, "'ef'"},
        CallCase{"sliceReversed", "String.prototype.slice", "'abc'", {"2", "1"}, "''"},
        CallCase{"sliceInfinity", "String.prototype.slice", "'abc'", {"-Infinity", "Infinity"}, "'abc'"},
        CallCase{"sliceMiddle", "String.prototype.slice", "'abcdef'", {"1", "-1"}, "'bcde'"},
        CallCase{"split", "String.prototype.split", "'a,b,,c'", {"','"}, "['a','b','','c']"},
        CallCase{"splitLimitUnused", "String.prototype.split", "'abc'", {"','", "0"}, "['abc']"},
        CallCase{"splitUndefined", "String.prototype.split", "'aundefinedb'", {}, "['a','b']"},
        CallCase{"splitEmptySeparator", "String.prototype.split", "'ab'", {"''"}, "['a','b']"},
        CallCase{"splitEmptyBoth", "String.prototype.split", "''", {"''"}, "[]"},
        CallCase{"substringSwapped", "String.prototype.substring", "'abcdef'", {"4", "1"}, "'bcd'"},
        CallCase{"substringClamped", "String.prototype.substring", "'abc'", {"-4", "99"}, "'abc'"},
        CallCase{"toLowerCase", "String.prototype.toLowerCase", "'AbC'", {}, "'abc'"},
        CallCase{"toUpperCase", "String.prototype.toUpperCase", "'AbC'", {}, "'ABC'"},
        CallCase{"toLocaleUpperCase", "String.prototype.toLocaleUpperCase", "'x'", {}, "'X'"},
        CallCase{"trimCollapsesInside", "String.prototype.trim", "'  a   b  '", {}, "'a b'"},
        CallCase{"trimTabs", "String.prototype.trim", "'\t a\t\nb '", {}, "'a b'"},
        CallCase{"fromCharCode", "String.fromCharCode", "", {"65", "66.9", "65601"}, "'ABA'"},
        CallCase{"fromCharCodeNone", "String.fromCharCode", "", {}, "''"},
        CallCase{"constructorCall", "String", "", {"12"}, "'12'"},
        CallCase{"constructorUndefined", "String", "", {}, "'undefined'"},
        CallCase{"toStringWrapper", "String.prototype.toString", "'abc'", {}, "'abc'"},
        CallCase{"toStringOnNumber", "String.prototype.toString", "5", {},
                 "TypeError: String.prototype.toString called on non-String object"},
        CallCase{"valueOfOnObject", "String.prototype.valueOf", "[1]", {},
                 "TypeError: String.prototype.valueOf called on non-String object"},
        CallCase{"methodOnNumber", "String.prototype.charAt", "123", {"1"}, "'2'"},
        CallCase{"methodOnArray", "String.prototype.indexOf", "[1,2]", {"','"}, "1"}),
    callCaseName);

TEST(StringNatives, LengthIsTheTextAndCannotBeWritten)
{
    NativeContext c;
    // getProperty and putProperty work on object records, so the primitive text is wrapped first.
    ESObject *s = c.cx()->toObject(c.text(u"abc"_qs));
    EXPECT_EQ(c.describe(c.cx()->getProperty(s, atomLength)), u"3"_qs);
    // The write must be dropped silently: it raises nothing, and the second read still finds 3.
    c.cx()->putProperty(s, atomLength, ESValue::fromNumber(5));
    EXPECT_EQ(c.describe(c.cx()->getProperty(s, atomLength)), u"3"_qs);
}

// A missing argument counts as undefined and is turned into text, so the wrapper holds the nine
// letters "undefined" and not an empty string. The constructorUndefined row expects the same of a
// plain call.
TEST(StringNatives, NewStringWithoutArgumentWrapsUndefined)
{
    NativeContext c;
    ESObject *s = c.construct(u"String"_qs, {});
    EXPECT_TRUE(c.cx()->isStringObject(ESValue::fromObject(s)));
    EXPECT_EQ(c.cx()->toString(s->value), u"undefined"_qs);
}

TEST(StringNatives, ReplaceThatWouldExplodeRaisesRangeError)
{
    NativeContext c;
    // Text and replacement are both 8193 letters, and every letter matches, so the full result
    // would need 8193 * 8193 = 67125249 characters. The inputs stay small; only the product is too
    // long.
    const QString big((1 << 13) + 1, u'a');
    const std::vector<ESValue> args = {c.text(u"a"_qs), c.text(big)};
    try {
        c.callValues(u"String.prototype.replace"_qs, c.text(big), args);
        // Reached only when the call returns normally, which fails the test. An exception of
        // another type passes the handler below and is reported by GoogleTest as a failure too.
        FAIL() << "no error";
    } catch (const ESException &e) {
        EXPECT_EQ(c.thrown(e), u"RangeError: text too long"_qs);
    }
}

// Runs natives from source text, so property lookup, the receiver and argument passing come from
// compiled script instead of being handed over by the test.
class StringScripts : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(StringScripts, PrintsResult)
{
    // Each row has a context of its own, since rows assign globals such as s and o.
    NativeContext c;
    EXPECT_EQ(c.script(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// The expected text is the value of the last expression, with strings in quotes and numbers bare.
// In concatLoop i % 10 is always one digit, so 100 rounds give a length of 100. foreignToString
// borrows the native for a plain object, which must be refused because the receiver is no String
// wrapper.
INSTANTIATE_TEST_SUITE_P(
    Natives, StringScripts,
    testing::Values(
        ScriptCase{"length", "'abc'.length", "3"},
        ScriptCase{"lengthNotWritable", "s = new String('abc'); s.length = 5; s.length", "3"},
        ScriptCase{"charAt", "'abc'.charAt(3)", "''"},
        ScriptCase{"replace", "'a-b-a'.replace('a', 'x')", "'x-b-x'"},
        ScriptCase{"splitCount", "'a,b,,c'.split(',').length", "4"},
        ScriptCase{"trim", "'  a   b  '.trim()", "'a b'"},
        ScriptCase{"fromCharCode", "String.fromCharCode(65, 66.9, 65601)", "'ABA'"},
        ScriptCase{"stringNoArgument", "String() + new String()", "'undefinedundefined'"},
        ScriptCase{"foreignToString", "o = {f: String.prototype.toString}; o.f()",
                   "TypeError: String.prototype.toString called on non-String object"},
        ScriptCase{"concatLoop",
                   "s = ''; for (i = 0; i < 100; i++) s = s.concat(i % 10); s.length", "100"}),
    scriptCaseName);

} // namespace
