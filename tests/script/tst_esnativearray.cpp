// Array natives through the C++ API and, once scripts run, as script text.
#include "esnativetestsupport.h"

using namespace esnativetest;

namespace {

class ArrayCalls : public testing::TestWithParam<CallCase>
{
};

TEST_P(ArrayCalls, GivesResult)
{
    expectCall(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Natives, ArrayCalls,
    testing::Values(
        CallCase{"constructorLength", "Array", "", {"3"}, "[~,~,~]"},
        CallCase{"constructorFraction", "Array", "", {"2.5"},
                 "RangeError: bad length in array constructor"},
        CallCase{"constructorNegative", "Array", "", {"-1"},
                 "RangeError: bad length in array constructor"},
        CallCase{"constructorText", "Array", "", {"'3'"}, "['3']"},
        CallCase{"constructorElements", "Array", "", {"1", "2"}, "[1,2]"},
        CallCase{"constructorEmpty", "Array", "", {}, "[]"},
        CallCase{"joinSkipsNull", "Array.prototype.join", "[1,null,3]", {"'-'"}, "'1-3'"},
        CallCase{"joinLeadingNull", "Array.prototype.join", "[null,1]", {"'-'"}, "'-1'"},
        CallCase{"joinDefault", "Array.prototype.join", "[1,2]", {}, "'1,2'"},
        CallCase{"joinEmpty", "Array.prototype.join", "[]", {"'-'"}, "''"},
        CallCase{"toStringNull", "Array.prototype.toString", "[1,null,3]", {}, "'1,,3'"},
        CallCase{"toStringHole", "Array.prototype.toString", "[1,,3]", {}, "'1,undefined,3'"},
        CallCase{"toStringNotArray", "Array.prototype.toString", "'x'", {},
                 "TypeError: Array.prototype.toString requires an array"},
        CallCase{"toLocaleStringNotArray", "Array.prototype.toLocaleString", "5", {},
                 "TypeError: Array.prototype.toString requires an array"},
        CallCase{"concatSkipsHoles", "Array.prototype.concat", "[1,,3]", {"[4]"}, "[1,3,4]"},
        CallCase{"concatScalars", "Array.prototype.concat", "[1]", {"2", "'x'"}, "[1,2,'x']"},
        CallCase{"popEmpty", "Array.prototype.pop", "[]", {}, "undefined"},
        CallCase{"pop", "Array.prototype.pop", "[1,2,3]", {}, "3"},
        CallCase{"push", "Array.prototype.push", "[1]", {"2", "3"}, "3"},
        CallCase{"reverse", "Array.prototype.reverse", "[1,2,3]", {}, "[3,2,1]"},
        CallCase{"reverseHole", "Array.prototype.reverse", "[1,,3,4]", {}, "[4,3,~,1]"},
        CallCase{"shift", "Array.prototype.shift", "[1,2,3]", {}, "1"},
        CallCase{"shiftEmpty", "Array.prototype.shift", "[]", {}, "undefined"},
        CallCase{"sliceNegative", "Array.prototype.slice", "[1,2,3,4]", {"-2"}, "[3,4]"},
        CallCase{"sliceBoth", "Array.prototype.slice", "[1,2,3,4]", {"1", "-1"}, "[2,3]"},
        CallCase{"sliceHole", "Array.prototype.slice", "[1,,3]", {"0"}, "[1,~,3]"},
        CallCase{"sortNumbers", "Array.prototype.sort", "[3,1,2]", {}, "[1,2,3]"},
        CallCase{"sortTextOrder", "Array.prototype.sort", "[10,9,1]", {}, "[1,10,9]"},
        CallCase{"sortUndefinedLast", "Array.prototype.sort", "[2,undefined,1]", {}, "[1,2,undefined]"},
        CallCase{"sortNull", "Array.prototype.sort", "['o',null,'a']", {}, "['a',null,'o']"},
        CallCase{"sortTwo", "Array.prototype.sort", "['b','a']", {}, "['a','b']"},
        CallCase{"sortOne", "Array.prototype.sort", "['b']", {}, "['b']"},
        CallCase{"sortNotFunction", "Array.prototype.sort", "[2,1]", {"5"},
                 "Error: Array.prototype.sort argument is not a function"}),
    callCaseName);

TEST(ArrayNatives, LengthTruncatesAndIndexesExtend)
{
    NativeContext c;
    ESContext *cx = c.cx();
    ESValue a = c.literal(u"[1,2,3]"_qs);
    cx->putProperty(a.object, atomLength, ESValue::fromNumber(1));
    EXPECT_EQ(c.describe(a), u"[1]"_qs);
    EXPECT_FALSE(cx->hasOwnProperty(a.object, elementName(1)));
    EXPECT_FALSE(cx->hasOwnProperty(a.object, elementName(2)));
    cx->putProperty(a.object, elementName(5), ESValue::fromNumber(0));
    EXPECT_EQ(c.describe(cx->getProperty(a.object, atomLength)), u"6"_qs);
}

TEST(ArrayNatives, HugeLengthShrinksWithoutVisitingEveryIndex)
{
    NativeContext c;
    ESContext *cx = c.cx();
    ESValue a = c.literal(u"[1,2,3]"_qs);
    cx->putProperty(a.object, atomLength, ESValue::fromNumber(4294967295.0));
    cx->putProperty(a.object, elementName(2000000000u), ESValue::fromNumber(9));
    cx->putProperty(a.object, atomLength, ESValue::fromNumber(2));
    EXPECT_EQ(c.describe(a), u"[1,2]"_qs);
    EXPECT_FALSE(cx->hasOwnProperty(a.object, elementName(2000000000u)));
    // Above the largest index a name is an ordinary property.
    cx->putProperty(a.object, elementName(4000000000u), ESValue::fromNumber(9));
    EXPECT_EQ(c.describe(cx->getProperty(a.object, atomLength)), u"2"_qs);
}

TEST(ArrayNatives, WalkingAHugeSparseArrayIsARangeError)
{
    NativeContext c;
    ESValue a = c.call(u"Array"_qs, QString(), {u"4294967295"_qs});
    for (const char *method : {"Array.prototype.join", "Array.prototype.toString",
                               "Array.prototype.sort", "Array.prototype.reverse"}) {
        try {
            c.callValues(QString::fromUtf8(method), a, {});
            ADD_FAILURE() << method;
        } catch (const ESException &e) {
            EXPECT_EQ(c.thrown(e), u"RangeError: array too long for this method"_qs) << method;
        }
    }
}

TEST(ArrayNatives, PushOnPlainObjectLeavesLengthAlone)
{
    NativeContext c;
    ESContext *cx = c.cx();
    ESObject *o = cx->constructObject(0, nullptr);
    const ESValue r = c.callValues(u"Array.prototype.push"_qs, ESValue::fromObject(o),
                                   {ESValue::fromNumber(7), ESValue::fromNumber(8)});
    EXPECT_EQ(c.describe(r), u"2"_qs);
    EXPECT_EQ(c.describe(cx->getProperty(o, elementName(1))), u"8"_qs);
    EXPECT_FALSE(cx->hasOwnProperty(o, atomLength));
}

TEST(ArrayNatives, SortWithComparatorFunction)
{
    NativeContext c;
    // Math.min as a comparator is positive for any two positive numbers, so
    // no element ever comes before another: the sort is stable, and the
    // order stays.
    const ESValue a = c.literal(u"[1,2,3]"_qs);
    const ESValue r = c.callValues(u"Array.prototype.sort"_qs, a, {c.path(u"Math.min"_qs)});
    EXPECT_EQ(c.describe(r), u"[1,2,3]"_qs);
    const ESValue b = c.literal(u"[3,1,2]"_qs);
    const ESValue m = c.callValues(u"Array.prototype.sort"_qs, b, {c.path(u"Math.max"_qs)});
    EXPECT_EQ(c.describe(m), u"[3,1,2]"_qs);
}

TEST(ArrayNatives, DeletedLengthThenRecreatedKeepsElementsFindable)
{
    NativeContext c;
    ESContext *cx = c.cx();
    ESValue a = c.literal(u"[1,2,3]"_qs);
    EXPECT_TRUE(cx->deleteProperty(a.object, atomLength));
    cx->putProperty(a.object, elementName(0), ESValue::fromNumber(5));
    c.callValues(u"Array.prototype.push"_qs, a, {ESValue::fromNumber(6)});
    // One entry per name: the push overwrote element 1 instead of adding a twin.
    int ones = 0;
    for (const PropertyEntry &e : a.object->properties)
        ones += e.name == elementName(1);
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(c.describe(cx->getProperty(a.object, elementName(1))), u"6"_qs);
}

TEST(ArrayNatives, ManyPushesAndPopsKeepTheTableShort)
{
    NativeContext c;
    ESValue a = c.literal(u"[]"_qs);
    for (int i = 0; i < 20000; ++i)
        c.callValues(u"Array.prototype.push"_qs, a, {ESValue::fromNumber(i)});
    EXPECT_EQ(c.describe(c.cx()->getProperty(a.object, atomLength)), u"20000"_qs);
    EXPECT_EQ(c.describe(c.cx()->getProperty(a.object, elementName(19999))), u"19999"_qs);
    for (int i = 0; i < 20000; ++i)
        c.callValues(u"Array.prototype.pop"_qs, a, {});
    EXPECT_EQ(a.object->properties.size(), 1u);
}

// A comparator that fails leaves the array as it was.
TEST(ArraySort, FailingComparatorLeavesTheArray)
{
    NativeContext c;
    c.script(u"a = [3, 1, 2]; a.sort(function (x, y) { return missing.value; })"_qs);
    EXPECT_EQ(c.script(u"a.join()"_qs), u"'3,1,2'"_qs);
}

class ArrayScripts : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(ArrayScripts, PrintsResult)
{
    NativeContext c;
    EXPECT_EQ(c.script(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Natives, ArrayScripts,
    testing::Values(
        ScriptCase{"arrayLength", "Array(3).length", "3"},
        ScriptCase{"truncate", "a = [1, 2, 3]; a.length = 1; a", "[1]"},
        ScriptCase{"extend", "a = [1, 2, 3]; a[5] = 0; a.length", "6"},
        ScriptCase{"join", "[1, null, 3].join('-')", "'1-3'"},
        ScriptCase{"concat", "[1, , 3].concat([4])", "[1,3,4]"},
        ScriptCase{"sort", "[10, 9, 1].sort()", "[1,10,9]"},
        ScriptCase{"sortComparator", "[3, 1, 2].sort(function (a, b) { return b - a; })",
                   "[3,2,1]"},
        // Defined values, then undefined ones, then holes; undefined stays a value.
        ScriptCase{"sortHolesAndUndefined",
                   "a = []; a[0] = 3; a[1] = undefined; a[3] = 1; a.sort(); s = '';"
                   "for (k in a) s += k + '=' + a[k] + ' '; s + a.length",
                   "'0=1 1=3 2=undefined 4'"},
        ScriptCase{"sortIsStable",
                   "a = [{k: 1, v: 'a'}, {k: 0, v: 'b'}, {k: 1, v: 'c'}, {k: 0, v: 'd'}];"
                   "a.sort(function (x, y) { return x.k - y.k; });"
                   "s = ''; for (i = 0; i < 4; i++) s += a[i].v; s",
                   "'bdac'"},
        ScriptCase{"sortTextsByCodeUnits", "[10, 9, 1, 'a', 'B'].sort().join()", "'1,10,9,B,a'"},
        ScriptCase{"sortNaNIsNotBefore", "[3, 1, 2].sort(function () { return NaN; }).join()",
                   "'3,1,2'"},
        // One that contradicts itself still ends, with every element kept.
        ScriptCase{"sortInconsistentComparator",
                   "a = [5, 3, 8, 1, 9, 2, 7, 4, 6, 0, 11, 10];"
                   "a.sort(function () { return Math.random() - 0.5; });"
                   "a.sort(function (x, y) { return x - y; }).join()",
                   "'0,1,2,3,4,5,6,7,8,9,10,11'"},
        ScriptCase{"pushPlain", "o = {push: Array.prototype.push}; o.push(1, 2)", "2"},
        ScriptCase{"slice", "[1, 2, 3, 4].slice(1, -1)", "[2,3]"},
        ScriptCase{"pushLoop", "a = []; for (i = 0; i < 1000; i++) a.push(i); a[999] + a.length",
                   "1999"}),
    scriptCaseName);

} // namespace
