// Array natives through the C++ API and, once scripts run, as script text.
#include "esnativetestsupport.h"

using namespace esnativetest;

namespace {

// Each row gives a test name, the path of the native, the literal used as its this value, the
// argument literals and the described result. In descriptions ~ stands for a hole and texts keep
// their quotes, so '3' and 3 differ.
class ArrayCalls : public testing::TestWithParam<CallCase>
{
};

// Failures are expected in the same field as results, written as the error's name and message, so
// one check serves both.
TEST_P(ArrayCalls, GivesResult)
{
    expectCall(GetParam());
}

// The expected value is what the call returns, not the array afterwards: push shows the new length
// 3. A join writes its separator before each non-null element past index 0, so [1,null,3] gives
// '1-3' but [null,1] gives '-1'. By contrast toString keeps an empty place for null and writes
// undefined for a hole. Without a comparator elements are sorted as texts, so 10 comes before 9.
// In slice a negative bound counts from the end: for four elements (1, -1) means 1 up to but not
// including 3, giving [2,3].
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

// Length and elements depend on each other in both directions: a smaller length removes elements,
// and a write past the end raises the length.
TEST(ArrayNatives, LengthTruncatesAndIndexesExtend)
{
    NativeContext c;
    ESContext *cx = c.cx();
    ESValue a = c.literal(u"[1,2,3]"_qs);
    cx->putProperty(a.object, atomLength, ESValue::fromNumber(1));
    EXPECT_EQ(c.describe(a), u"[1]"_qs);
    // Asks for own properties because a description that stops at the length would hide leftovers.
    // Elements 1 and 2 must really be gone, or they would come back when the array grows.
    EXPECT_FALSE(cx->hasOwnProperty(a.object, elementName(1)));
    EXPECT_FALSE(cx->hasOwnProperty(a.object, elementName(2)));
    // A write at index 5 makes the length 5 + 1 = 6, though indexes 1 to 4 stay empty.
    cx->putProperty(a.object, elementName(5), ESValue::fromNumber(0));
    EXPECT_EQ(c.describe(cx->getProperty(a.object, atomLength)), u"6"_qs);
}

// Shrinks an array from a length of 4294967295 to 2 while it holds just four elements. Stepping
// down through each index would take billions of steps, so the removal must go by the elements
// that exist. No time limit is checked here; a slow version would show as a test that seems to
// hang.
TEST(ArrayNatives, HugeLengthShrinksWithoutVisitingEveryIndex)
{
    NativeContext c;
    ESContext *cx = c.cx();
    ESValue a = c.literal(u"[1,2,3]"_qs);
    cx->putProperty(a.object, atomLength, ESValue::fromNumber(4294967295.0));
    // This index is below the current length, so the write adds an element without changing the
    // length.
    cx->putProperty(a.object, elementName(2000000000u), ESValue::fromNumber(9));
    // Has to drop both the near element at index 2 and the far one at 2000000000, which may be
    // kept in different places.
    cx->putProperty(a.object, atomLength, ESValue::fromNumber(2));
    EXPECT_EQ(c.describe(a), u"[1,2]"_qs);
    EXPECT_FALSE(cx->hasOwnProperty(a.object, elementName(2000000000u)));
    // Above the largest index a name is an ordinary property.
    cx->putProperty(a.object, elementName(4000000000u), ESValue::fromNumber(9));
    // The length stays 2, so the write at 4000000000 was not taken for an element. The
    // largestIndex row further down shows the edge: 2147483646 still raises the length and
    // 2147483647 does not.
    EXPECT_EQ(c.describe(cx->getProperty(a.object, atomLength)), u"2"_qs);
}

// These methods walk from index to index, so a huge length must be refused up front, even when the
// array holds no elements at all.
TEST(ArrayNatives, WalkingAHugeSparseArrayIsARangeError)
{
    NativeContext c;
    // A single whole number given to the constructor sets the length and creates no elements, so
    // this array is huge in length yet costs almost nothing.
    ESValue a = c.call(u"Array"_qs, QString(), {u"4294967295"_qs});
    // The method name is streamed into each message, as four methods share the checks below and a
    // failure would not say which one it came from.
    for (const char *method : {"Array.prototype.join", "Array.prototype.toString",
                               "Array.prototype.sort", "Array.prototype.reverse"}) {
        // Reaching ADD_FAILURE means the call returned without throwing. It is not fatal, so the
        // remaining methods are still tried.
        try {
            c.callValues(QString::fromUtf8(method), a, {});
            ADD_FAILURE() << method;
        } catch (const ESException &e) {
            // The whole text is compared, name and message, so a different RangeError does not
            // pass for this one.
            EXPECT_EQ(c.thrown(e), u"RangeError: array too long for this method"_qs) << method;
        }
    }
}

// On an object without a length, push starts at index 0 and returns the count it reached, but does
// not create a length property the object never had.
TEST(ArrayNatives, PushOnPlainObjectLeavesLengthAlone)
{
    NativeContext c;
    ESContext *cx = c.cx();
    ESObject *o = cx->constructObject(0, nullptr);
    // Two values land at indexes 0 and 1, hence the result 2 and the value 8 at index 1.
    const ESValue r = c.callValues(u"Array.prototype.push"_qs, ESValue::fromObject(o),
                                   {ESValue::fromNumber(7), ESValue::fromNumber(8)});
    EXPECT_EQ(c.describe(r), u"2"_qs);
    EXPECT_EQ(c.describe(cx->getProperty(o, elementName(1))), u"8"_qs);
    EXPECT_FALSE(cx->hasOwnProperty(o, atomLength));
}

// Passes native functions as comparators, so the sort has to call a function object that has no
// script body.
TEST(ArrayNatives, SortWithComparatorFunction)
{
    NativeContext c;
    // Math.min as a comparator is positive for any two positive numbers, so
    // no element ever comes before another: the sort is stable, and the
    // order stays.
    const ESValue a = c.literal(u"[1,2,3]"_qs);
    // This input is already in order, so on its own it cannot tell a comparator that was used from
    // one that was ignored.
    const ESValue r = c.callValues(u"Array.prototype.sort"_qs, a, {c.path(u"Math.min"_qs)});
    EXPECT_EQ(c.describe(r), u"[1,2,3]"_qs);
    const ESValue b = c.literal(u"[3,1,2]"_qs);
    // The input [3,1,2] settles that: a sort by text would give [1,2,3]. Math.max is positive for
    // each pair here, for example 3 for 3 and 1, so nothing moves and the order stays [3,1,2].
    const ESValue m = c.callValues(u"Array.prototype.sort"_qs, b, {c.path(u"Math.max"_qs)});
    EXPECT_EQ(c.describe(m), u"[3,1,2]"_qs);
}

// An array can lose its length property while its elements remain. The write to index 0 brings the
// length back as 1, so the push goes to index 1, where the old 2 still is. It has to replace that
// element; adding a second one would leave two values under the same index.
TEST(ArrayNatives, DeletedLengthThenRecreatedKeepsElementsFindable)
{
    NativeContext c;
    ESContext *cx = c.cx();
    ESValue a = c.literal(u"[1,2,3]"_qs);
    // Deleting length succeeds here, unlike in standard ECMAScript, where the property is
    // permanent.
    EXPECT_TRUE(cx->deleteProperty(a.object, atomLength));
    cx->putProperty(a.object, elementName(0), ESValue::fromNumber(5));
    c.callValues(u"Array.prototype.push"_qs, a, {ESValue::fromNumber(6)});
    // One element 1: the push overwrote it instead of adding a twin.
    int ones = a.object->ownElement(1) ? 1 : 0;
    // An element can sit in the store or in the property table, so both are counted. One in each
    // place would make 2.
    for (const PropertyEntry &e : a.object->properties)
        ones += e.name == elementName(1);
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(c.describe(cx->getProperty(a.object, elementName(1))), u"6"_qs);
}

// Pushes 20000 values and pops them all again. Popped elements must not leave entries behind in
// the property table, where they would pile up and slow each later lookup.
TEST(ArrayNatives, ManyPushesAndPopsKeepTheTableShort)
{
    NativeContext c;
    ESValue a = c.literal(u"[]"_qs);
    for (int i = 0; i < 20000; ++i)
        c.callValues(u"Array.prototype.push"_qs, a, {ESValue::fromNumber(i)});
    EXPECT_EQ(c.describe(c.cx()->getProperty(a.object, atomLength)), u"20000"_qs);
    // The last push wrote i = 19999 at index 19999, so a wrong value would show that pushes had
    // drifted from their index.
    EXPECT_EQ(c.describe(c.cx()->getProperty(a.object, elementName(19999))), u"19999"_qs);
    for (int i = 0; i < 20000; ++i)
        c.callValues(u"Array.prototype.pop"_qs, a, {});
    // What remains is the entry for length.
    EXPECT_EQ(a.object->properties.size(), 1u);
}

// A comparator that fails leaves the array as it was.
TEST(ArraySort, FailingComparatorLeavesTheArray)
{
    // One context serves both scripts, so the global a from the first can be inspected by the
    // second.
    NativeContext c;
    // The name missing is never declared and reads as undefined, so taking .value from it throws
    // inside the comparator. The result of this call is not looked at; the state of the array is
    // what matters.
    c.script(u"a = [3, 1, 2]; a.sort(function (x, y) { return missing.value; })"_qs);
    // The original order shows that the sort does not write partial results into the array while
    // the comparator can still fail.
    EXPECT_EQ(c.script(u"a.join()"_qs), u"'3,1,2'"_qs);
}

// Rows are a name, a script and the described value of its last statement, so these cases go
// through the compiler and the machine as well as the natives.
class ArrayScripts : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(ArrayScripts, PrintsResult)
{
    NativeContext c;
    // The result is described like a literal: a text comes out in quotes and a number bare, which
    // keeps '1-3' and 1999 apart in type as well as value.
    EXPECT_EQ(c.script(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// The long text rows list e in the expected order, sort a shuffled copy and print each result's
// position in e, so success reads as rising digits; 'ab' occurs twice in one row, hence 33. In
// sortHolesAndUndefined the values 3, undefined, a hole and 1 end as 1, 3, undefined and the hole
// at index 3, with the length still 4. The inconsistent comparator gives an unknown order, so a
// second sort with a proper one checks that each number from 0 to 11 survived exactly once.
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
        // A prefix first; units above the Latin ones, surrogates included, by
        // value; texts alike in their first four units, and zero units.
        ScriptCase{"sortTextsAlikeAtFirst",
                   "e = ['ab\\u0000d', 'abc', 'abc\\u0000', 'abcd', 'abcda', 'abcdb', 'abcdz', 'abcdz\\u0000'];"
                   "a = [e[6], e[3], e[5], e[2], e[7], e[1], e[0], e[4]].sort(); s = '';"
                   "for (i = 0; i < a.length; i++) for (j = 0; j < e.length; j++) if (a[i] == e[j]) s += j; s",
                   "'01234567'"},
        // A prefix first; units above the Latin ones, surrogates included, by value.
        ScriptCase{"sortTextsPrefixesAndHighUnits",
                   "e = ['', 'Z', 'a', 'ab', 'a\\ud800', 'a\\uffff', 'b', '\\u00e9'];"
                   "a = [e[6], e[4], e[0], e[7], e[3], e[5], e[1], e[2], e[3]].sort(); s = '';"
                   "for (i = 0; i < a.length; i++) for (j = 0; j < e.length; j++) if (a[i] == e[j]) s += j; s",
                   "'012334567'"},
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

// The element store must not change what a script sees: every row gives the
// result the table-only arrays gave.
class ArraySemantics : public testing::TestWithParam<ScriptCase>
{
};

// Rows look at what a script can observe, mainly the order of for-in, the length and holes, and
// say nothing of where an element is kept. The ArrayStore tests below check that part.
TEST_P(ArraySemantics, MatchesTableArrays)
{
    // A context for each row keeps changes to built-ins apart: holeSeesPrototype sets
    // Array.prototype[1], which would fill holes in other rows.
    NativeContext c;
    EXPECT_EQ(c.script(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// for-in follows the order in which properties were created, not the index, so deleting index 1
// and writing it again moves it behind 2. In sortUndefinedAndHoles the indexes are created as 5,
// 2, 0, 3. Sorting fills 0 to 3 with 1, 3, 'b', undefined, removes 5 and creates 1 last, giving 2,
// 0, 3, 1. In sortInconsistentKeepsElements, two full cycles of i * 37 % 101 would sum to 10100; i
// stops at 199, so the 27 and 64 of the next two are absent, leaving 10009.
INSTANTIATE_TEST_SUITE_P(
    Store, ArraySemantics,
    testing::Values(
        ScriptCase{"holeSkippedByForIn",
                   "a = [1, 2, 3]; delete a[1]; s = ''; for (k in a) s += k; "
                   "s + ' ' + a.length + ' ' + (a[1] == undefined)",
                   "'02 3 true'"},
        ScriptCase{"holeRefilledComesLast",
                   "a = [1, 2, 3]; delete a[1]; a[1] = 9; s = ''; "
                   "for (k in a) s += k + a[k] + ' '; s",
                   "'01 23 19 '"},
        ScriptCase{"holeAtEndThenPush",
                   "a = [1, 2, 3]; delete a[2]; a.push(4); s = ''; for (k in a) s += k; "
                   "s + ' ' + a.length",
                   "'013 4'"},
        ScriptCase{"holeSeesPrototype",
                   "Array.prototype[1] = 'p'; a = [1, 2, 3]; delete a[1]; a[1] + a.length",
                   "'p3'"},
        ScriptCase{"lengthSmaller",
                   "a = [1, 2, 3, 4, 5]; a.length = 2; a.push(7); s = ''; for (k in a) s += k; "
                   "a.join() + ' ' + s",
                   "'1,2,7 012'"},
        ScriptCase{"lengthSmallerLong",
                   "a = []; for (i = 0; i < 100; i++) a[i] = i; a.length = 3; "
                   "a[50] + ' ' + a.join() + ' ' + a.length",
                   "'undefined 0,1,2 3'"},
        ScriptCase{"lengthZeroThenWrite",
                   "a = [1, 2, 3]; a.length = 0; a[0] = 'z'; "
                   "a.length + a[0] + (a[1] == undefined)",
                   "'1ztrue'"},
        ScriptCase{"lengthLarger",
                   "a = [1, 2]; a.length = 5; a.push(3); s = ''; for (k in a) s += k; "
                   "s + ' ' + a.length + ' ' + a[5]",
                   "'015 6 3'"},
        ScriptCase{"lengthLargerFillGap",
                   "a = []; a.length = 3; a[1] = 'x'; a[0] = 'y'; s = ''; "
                   "for (k in a) s += k + a[k]; s + a.length",
                   "'1x0y3'"},
        ScriptCase{"lengthDeletedThenWrite",
                   "a = [1, 2, 3]; delete a.length; a[0] = 5; a.push(6); "
                   "a.length + ' ' + a[0] + a[1] + a[2]",
                   "'2 563'"},
        ScriptCase{"nonIndexKeys",
                   "a = [1, 2]; a.x = 'p'; a['01'] = 'q'; a[-1] = 'r'; a[1.5] = 's'; a.push(3); "
                   "s = ''; for (k in a) s += k + ':' + a[k] + ' '; s + a.length",
                   "'0:1 1:2 x:p 01:q -1:r 1.5:s 2:3 3'"},
        ScriptCase{"indexAsText",
                   "a = [1]; a['1'] = 5; a['2'] = 6; a.length + ' ' + a[1] + a[2]",
                   "'3 56'"},
        ScriptCase{"largestIndex",
                   "a = []; a[2147483646] = 1; a[2147483647] = 2; a[4294967295] = 3; a.length",
                   "2147483647"},
        ScriptCase{"forInNamesBeforeElements",
                   "a = []; a.n = 1; a.push('a', 'b'); s = ''; for (k in a) s += k; s",
                   "'n01'"},
        ScriptCase{"forInNamesBetweenElements",
                   "a = [1, 2, 3]; a.x = 0; a.push(4); s = ''; for (k in a) s += k; s",
                   "'012x3'"},
        ScriptCase{"forInOutOfOrderWrites",
                   "a = []; a[2] = 'c'; a.n = 1; a[0] = 'a'; a[1] = 'b'; s = ''; "
                   "for (k in a) s += k; s",
                   "'2n01'"},
        ScriptCase{"forInPopPushAfterName",
                   "a = [1, 2, 3]; a.x = 0; a.pop(); a.pop(); a.push(8); s = ''; "
                   "for (k in a) s += k; s",
                   "'0x1'"},
        ScriptCase{"forInShiftedArray",
                   "a = [1, 2, 3, 4]; a.shift(); a.y = 1; a.push(5); s = ''; "
                   "for (k in a) s += k; s",
                   "'012y3'"},
        ScriptCase{"sparseDoublingIndexes",
                   "a = []; n = 0; for (i = 1; i <= 16777216; i *= 2) { a[i] = i; n++; } s = 0; "
                   "for (k in a) s++; "
                   "a.length + ' ' + n + ' ' + s + ' ' + a[1024] + ' ' + (a[3] == undefined)",
                   "'16777217 25 25 1024 true'"},
        ScriptCase{"sparseThenDense",
                   "a = []; a[10] = 'x'; for (i = 0; i < 10; i++) a[i] = i; s = ''; "
                   "for (k in a) s += k + ','; s + a.length",
                   "'10,0,1,2,3,4,5,6,7,8,9,11'"},
        ScriptCase{"appendByLength",
                   "a = []; for (i = 0; i < 5000; i++) a[a.length] = i * 2; a[4999] + a.length",
                   "14998"},
        ScriptCase{"reverseWithHoles",
                   "a = [1, 2, 3, 4]; delete a[1]; a.reverse(); s = ''; "
                   "for (k in a) s += k + '=' + a[k] + ' '; s",
                   "'0=4 3=1 1=3 '"},
        ScriptCase{"sliceOfHoles",
                   "a = [1, 2, 3]; delete a[1]; b = a.slice(0); s = ''; for (k in b) s += k; "
                   "s + b.length",
                   "'023'"},
        ScriptCase{"concatAfterTruncate",
                   "a = [1, 2, 3]; a.length = 1; a.concat([4, 5]).join()",
                   "'1,4,5'"},
        ScriptCase{"spliceLikeShift",
                   "a = ['a', 'b', 'c']; a.shift() + a.shift() + a.length + a[0]",
                   "'ab1c'"},
        ScriptCase{"sortUndefinedAndHoles",
                   "a = []; a[5] = 1; a[2] = undefined; a[0] = 3; a[3] = 'b'; a.sort(); s = ''; "
                   "for (k in a) s += k + '=' + a[k] + ' '; s + a.length",
                   "'2=b 0=1 3=undefined 1=3 6'"},
        ScriptCase{"sortHolesWithComparator",
                   "a = [5, 1, 4]; a[6] = 2; delete a[1]; a.sort(function (x, y) { return x - y; "
                   "}); s = ''; for (k in a) s += k + '=' + a[k] + ' '; s + a.length",
                   "'0=2 2=5 1=4 7'"},
        ScriptCase{"sortInconsistentKeepsElements",
                   "a = []; for (i = 0; i < 200; i++) a[i] = (i * 37) % 101; "
                   "a.sort(function (x, y) { return 1; }); a.sort(function (x, y) { return -1; "
                   "}); t = 0; for (i = 0; i < a.length; i++) t += a[i]; t + ' ' + a.length",
                   "'10009 200'"},
        ScriptCase{"sortComparatorThrows",
                   "a = [3, 1, 2]; a.sort(function (x, y) { return x.nothing.here; })",
                   "TypeError: can't convert undefined to an object"},
        ScriptCase{"sortUndefinedOnly",
                   "a = [undefined, undefined]; a[3] = undefined; a.sort(); s = ''; "
                   "for (k in a) s += k; s + a.length",
                   "'0124'"},
        ScriptCase{"sortNumbersAsTexts",
                   "[5, 25, 100, 1].sort().join()",
                   "'1,100,25,5'"}),
    scriptCaseName);

// Looks at the object's own fields to check the placement a script cannot see: elements added
// without gaps go to the store, and the property table does not grow with them.
TEST(ArrayStore, ElementsWrittenInOrderLiveInTheStore)
{
    NativeContext c;
    ESValue a = c.literal(u"[1, 2]"_qs);
    // Adds the third element through the native, so literals and push are both shown to append to
    // the same store.
    c.callValues(u"Array.prototype.push"_qs, a, {ESValue::fromNumber(3)});
    // Fatal on a mismatch, because the next line reads elements[2] and would run past the end of a
    // shorter store.
    ASSERT_EQ(a.object->elements.size(), 3u);
    EXPECT_EQ(a.object->elements[2].number, 3.0);
    // The table holds "length" alone.
    ASSERT_EQ(a.object->properties.size(), 1u);
    // One entry alone would not prove which property it is, so its name is checked too.
    EXPECT_EQ(a.object->properties[0].name, atomLength);
}

// Writes at 1, 2, 4 and so on up to 1073741824. If the store had to reach the largest index it
// would need over a billion slots, so such elements must go to the property table, at a cost that
// follows the number of writes.
TEST(ArrayStore, SparseWritesGrowNothingWithTheIndex)
{
    NativeContext c;
    c.script(u"a = []; for (i = 1; i <= 1073741824; i *= 2) a[i] = i"_qs);
    // Fetches the global the script created, so that its fields can be read from C++.
    const ESValue a = c.cx()->getProperty(c.cx()->globalObject(), internName(u"a"_qs));
    // Fatal when the script failed to leave an array in a, since the checks below use its object
    // pointer.
    ASSERT_TRUE(a.isObject());
    // Index 1 is appended after the store's end at 0 was skipped: nothing
    // past the store's end is stored in it.
    EXPECT_LE(a.object->elements.capacity(), 2u);
    // Doubling from 1 to 1073741824 makes 31 writes, and the entry for length brings the table to
    // 32.
    EXPECT_EQ(a.object->properties.size(), 32u);
    // Taken after the first script, when its names and indexes have already been used, so any
    // growth comes from the second pass alone.
    const int atoms = atomCount();
    // Each index written here already exists from the first pass, so this overwrites values and
    // must not add atoms.
    c.script(u"for (i = 2048; i <= 1073741824; i *= 2) a[i] = -i"_qs);
    EXPECT_EQ(atomCount(), atoms);
    // The last element is now -1073741824 and the length is still 1073741825, so the sum is 1.
    // Another sum would mean that the overwrite missed the existing element or changed the length.
    EXPECT_EQ(c.script(u"a[1073741824] + a.length"_qs), u"1"_qs);
}

} // namespace
