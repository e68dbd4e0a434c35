// The collector: objects, function records and texts that nothing reaches go
// back to the pool, and nothing that a script or the host can still reach
// does. The cases collect between any two instructions where collecting is
// allowed, so an object freed too early shows as a wrong result (a freed
// record is emptied at once and soon given out again).
#include "machinetesthost.h"

#include "script/esatom.h"
#include "script/escode.h"
#include "script/esexception.h"

#include "common/heapbytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

struct CollectorScriptCase
{
    const char *name;
    const char *script;
    const char *expected;
};

std::ostream &operator<<(std::ostream &out, const CollectorScriptCase &c)
{
    return out << c.name;
}

// Makes garbage: objects with texts, arrays and closures nothing keeps.
const char churn[] =
    "function churn() {\n"
    "  for (var i = 0; i < 40; i++) {\n"
    "    var t = {n: i, s: 'x' + i, a: [i, {}]};\n"
    "    var f = function () { return t; };\n"
    "  }\n"
    "}\n";

class CollectorCases : public ::testing::TestWithParam<CollectorScriptCase>
{
};

TEST_P(CollectorCases, KeepsWhatIsReachable)
{
    MachineTestHost host;
    host.context()->setCollectionInterval(0);
    const quint64 before = host.context()->collectionCount();
    EXPECT_EQ(host.run(QString::fromLatin1(churn) + QString::fromUtf8(GetParam().script)),
              QString::fromUtf8(GetParam().expected))
        << GetParam().script;
    EXPECT_GT(host.context()->collectionCount(), before);
}

const CollectorScriptCase collectorCases[] = {
    {"ObjectKeptByAClosure",
     "function make() { var o = {v: 7}; return function () { return o.v; }; }\n"
     "var f = make(); churn(); f()",
     "7"},
    {"ClosureStateAcrossCalls",
     "function counter() { var n = 0; return function () { n++; return n; }; }\n"
     "var c = counter(); c(); churn(); c(); churn(); c()",
     "3"},
    {"ClosuresMadeInALoop",
     "var fs = [];\n"
     "for (var i = 0; i < 10; i++) fs.push((function (j) { return function () { return {v: j}; }; })(i));\n"
     "churn(); var s = 0; for (var i = 0; i < 10; i++) s += fs[i]().v; s",
     "45"},
    {"ObjectKeptByAnArrayElement",
     "var a = []; a.push({v: 1}); a.push({v: 2}); a[5] = {v: 4}; churn(); a[0].v + a[1].v + a[5].v",
     "7"},
    {"ObjectKeptByANestedArray", "var a = [[{v: 5}]]; churn(); a[0][0].v", "5"},
    {"ObjectKeptByANamedArrayEntry", "var a = [1]; a.extra = {v: 3}; churn(); a.extra.v", "3"},
    {"ForInOverAVariable",
     "var o = {a: {}, b: {}, c: {}}; var s = ''; for (var k in o) { churn(); s += k; } s", "abc"},
    {"ForInOverATemporary",
     "var s = ''; for (var k in {x: {}, y: [1]}) { churn(); s += k; } s", "xy"},
    {"ForInInsideAFunction",
     "function names() { var s = ''; for (var k in {p: 1, q: 2, r: 3}) { churn(); s += k; } return s; }\n"
     "names()",
     "pqr"},
    {"ThisOfARunningMethod",
     "var r = ({v: 4, m: function () { churn(); return this.v; }}).m(); r", "4"},
    {"CallerThisAcrossANestedCall",
     "function g() { churn(); return 1; }\n"
     "({v: 1, m: function () { var x = g(); return this.v + x; }}).m()",
     "2"},
    {"FunctionDroppedWhileItRuns",
     "var f = function () { f = null; churn(); return 9; }; f()", "9"},
    {"FunctionReplacedWhileItRuns",
     "var o = {m: function () { o.m = null; churn(); var t = {v: 2}; churn(); return t.v; }}; o.m()",
     "2"},
    {"ObjectReachedOnlyThroughAPrototype",
     "function P() {} P.prototype.q = {v: 6}; var x = new P(); P = null; churn(); x.q.v", "6"},
    {"ConstructorBodyCollectsNothingItUses",
     "function C(v) { this.v = {w: v}; churn(); this.u = {w: v + 1}; }\n"
     "var c = new C(3); churn(); c.v.w + c.u.w",
     "7"},
    {"WithObject", "var r; with ({w: 8}) { churn(); r = w; } r", "8"},
    {"ArgumentsObject",
     "function f() { var a = arguments; churn(); return a[0].v + a[1].v; } f({v: 2}, {v: 3})", "5"},
    {"ArgumentsOnTheStack",
     "function f(a, b) { churn(); return a.v * b.v; } f({v: 2}, {v: 5})", "10"},
    {"DeletedEntryStillHeldElsewhere",
     "var o = {a: {v: 1}}; var k = o.a; delete o.a; churn(); k.v", "1"},
    {"LargeTable",
     "var o = {}; for (var i = 0; i < 40; i++) o['k' + i] = {v: i};\n"
     "churn(); var s = 0; for (var i = 0; i < 40; i++) s += o['k' + i].v; s",
     "780"},
    {"TextsInAnObject",
     "var o = {}; for (var i = 0; i < 20; i++) o['k' + i] = 'v' + i; churn(); o.k3 + o.k19", "v3v19"},
    {"StringWrapperAsThis",
     "String.prototype.twice = function () { churn(); return this + this; }; 'ab'.twice()", "abab"},
    {"ComparatorThatMakesGarbage",
     "var a = [{v: 3}, {v: 1}, {v: 2}];\n"
     "a.sort(function (x, y) { churn(); return x.v - y.v; }); '' + a[0].v + a[1].v + a[2].v",
     "123"},
    {"ValueOfThatMakesGarbage",
     "var o = {k: {v: 5}, valueOf: function () { churn(); return this.k.v; }}; churn(); o * 2", "10"},
    {"NestedEvaluation",
     "var o = eval('var t = {v: 3}; churn(); t'); churn(); o.v", "3"},
    {"FunctionConstructor",
     "var F = new Function('a', 'churn(); return a.v'); churn(); F({v: 12})", "12"},
    {"ErrorRaisedAfterGarbage",
     "function f() { churn(); var o = {}; churn(); return o.missing.x; } f()",
     "throw: can't convert undefined to an object"},
    {"DeepRecursion",
     "function d(n) { var o = {v: n}; if (n > 0) { churn(); return d(n - 1) + o.v; } return o.v; } d(30)",
     "465"},
};

INSTANTIATE_TEST_SUITE_P(Collector, CollectorCases, ::testing::ValuesIn(collectorCases),
                         [](const ::testing::TestParamInfo<CollectorScriptCase> &info) {
                             return std::string(info.param.name);
                         });

// A native that keeps its argument between calls, as a host binding that
// registers a callback would.
class KeepClass : public ESClass
{
public:
    KeepClass() : ESClass("keep") {}
    enum { Keep, Kept };

    void callBuiltin(ESContext *context, ESObject *function, ESObject *, int argumentCount,
                     ESValue *arguments) override
    {
        if (function->builtinId == Keep) {
            m_kept = std::make_unique<ESRoot>(context, ESContext::argumentAt(argumentCount, arguments, 0));
            arguments[0] = ESValue();
        } else {
            arguments[0] = m_kept ? m_kept->value() : ESValue();
        }
    }

    std::unique_ptr<ESRoot> m_kept;
};

TEST(Collector, HostRootKeepsAnObjectMadeDuringTheEvaluation)
{
    KeepClass keep;
    MachineTestHost host;
    ESContext *context = host.context();
    for (int id : {KeepClass::Keep, KeepClass::Kept}) {
        ESBuiltinMethod method;
        makeBuiltinMethod(&method, id == KeepClass::Keep ? "keep" : "kept",
                          id == KeepClass::Keep ? "keep" : "kept", id == KeepClass::Keep ? 1 : 0, 0, id);
        context->defineBuiltinMethod(context->globalObject(), method, context->functionPrototype(), &keep);
    }
    context->setCollectionInterval(0);
    EXPECT_EQ(host.run(QString::fromLatin1(churn)
                       + QStringLiteral("keep({v: 21, inner: {w: 'x' + 1}}); churn(); kept().v + kept().inner.w")),
              QStringLiteral("21x1"));
    EXPECT_GT(context->collectionCount(), 0u);
    keep.m_kept.reset();
}

// The host keeps what it holds in an ESRoot across evaluations, and the last
// completion until the next evaluation ends.
TEST(Collector, HostRootsAndTheLastCompletionStay)
{
    MachineTestHost host;
    ESContext *context = host.context();
    context->setCollectionInterval(0);
    // Made by the host outside any evaluation and reachable from nothing else.
    ESObject *made = context->newObject(context->objectPrototype(), context->objectClass());
    const ESRoot madeRoot(context, ESValue::fromObject(made));
    context->putProperty(made, internName(QStringLiteral("v")), ESValue::fromNumber(5));
    const ESRoot text(context, context->newString(QStringLiteral("kept text")));
    // The completion of an earlier evaluation, no longer reachable by name.
    const ESCompletion earlier = host.evaluate(QString::fromLatin1(churn) + QStringLiteral("var e = {w: 6}; e"));
    ASSERT_TRUE(earlier.value.isObject());
    const ESRoot earlierRoot(context, earlier.value);
    const ESCompletion last = host.evaluate(QStringLiteral("e = null; churn(); churn(); ({w: [7, 'x' + 8]})"));
    ASSERT_TRUE(last.value.isObject());
    EXPECT_GT(context->collectionCount(), 0u);
    EXPECT_EQ(context->getProperty(made, internName(QStringLiteral("v"))).number, 5.0);
    EXPECT_EQ(context->getProperty(earlier.value.object, internName(QStringLiteral("w"))).number, 6.0);
    EXPECT_EQ(context->toString(text.value()), QStringLiteral("kept text"));
    // Read after the evaluation that made it, as the console does.
    const ESValue w = context->getProperty(last.value.object, internName(QStringLiteral("w")));
    ASSERT_TRUE(w.isObject());
    EXPECT_EQ(context->toString(w), QStringLiteral("7,x8"));
}

// Nothing roots what the host made or got and let go: the next evaluation's
// collection takes it.
TEST(Collector, WhatTheHostLetGoIsCollected)
{
    MachineTestHost host;
    ESContext *context = host.context();
    const size_t start = context->objectCount();
    for (int i = 0; i < 2000; ++i)
        context->newObject(context->objectPrototype(), context->objectClass());
    EXPECT_EQ(host.run(QStringLiteral("var big = []; for (var i = 0; i < 2000; i++) big.push({i: i}); big.length")),
              QStringLiteral("2000"));
    EXPECT_LT(context->objectCount(), start + 2100);
    EXPECT_EQ(host.run(QStringLiteral("big = null; ({})")), QStringLiteral("[object Object]"));
    EXPECT_LT(context->objectCount(), start + 100);
}

struct ConsoleCase
{
    const char *name;
    // Run 1,000 times, with @ replaced by the line's number: each line
    // makes a structure and drops the one the line before made.
    const char *line;
    bool throws = false;
};

std::ostream &operator<<(std::ostream &out, const ConsoleCase &c)
{
    return out << c.name;
}

class CollectorConsole : public ::testing::TestWithParam<ConsoleCase>
{
};

// A console session that runs many lines in one context holds what its
// globals reach now, not everything its earlier lines made.
TEST_P(CollectorConsole, EarlierLinesStructuresGo)
{
    MachineTestHost host;
    ESContext *context = host.context();
    ASSERT_EQ(host.run(QStringLiteral(
                  "function make(n) { var a = []; for (var i = 0; i < 300; i++)"
                  " a.push({i: i, s: 'item ' + i + ' of ' + n, f: function () { return n; }}); return a; }\n"
                  "var holder = {}; var list = []; var keep = make(-1); 0")),
              QStringLiteral("0"));
    const size_t start = context->objectCount();
    const size_t startTexts = context->stringCount();
    size_t peak = 0;
    size_t peakTexts = 0;
    for (int n = 0; n < 1000; ++n) {
        const ESCompletion completion
            = host.evaluate(QString::fromUtf8(GetParam().line).replace(QLatin1String("@"), QString::number(n)));
        ASSERT_EQ(completion.type == ESCompletion::Throw, GetParam().throws)
            << n << ' ' << qPrintable(context->toString(completion.value));
        peak = std::max(peak, context->objectCount());
        peakTexts = std::max(peakTexts, context->stringCount());
    }
    // One structure is about 900 records (object, closure, prototype of
    // each); a few may wait for the next collection.
    EXPECT_LT(peak, start + 10000) << GetParam().line;
    EXPECT_LT(peakTexts, startTexts + 5000) << GetParam().line;
    // What the globals still reach is whole.
    EXPECT_EQ(host.run(QStringLiteral("keep.length + ':' + keep[299].s + ':' + keep[5].f()")),
              QStringLiteral("300:item 299 of -1:-1"));
}

const ConsoleCase consoleCases[] = {
    {"GlobalVariableReplaced", "var big = make(@); big.length"},
    {"GlobalPropertyDeleted", "if (@ > 0) delete prev; this.prev = make(@); 0"},
    {"HolderPropertyReplaced", "holder.big = make(@); holder.big[0].s"},
    {"ArrayElementReplaced", "list[0] = make(@); list.length"},
    {"ClosureReplaced", "var get = (function (a) { return function () { return a; }; })(make(@)); get().length"},
    {"OnlyTheCompletion", "make(@)"},
    {"ErrorAfterMaking", "var big = make(@); big.length.x.y", true},
    {"ErrorInAFunction", "(function () { var local = make(@); return local.length.x.y; })()", true},
};

INSTANTIATE_TEST_SUITE_P(Collector, CollectorConsole, ::testing::ValuesIn(consoleCases),
                         [](const ::testing::TestParamInfo<ConsoleCase> &info) {
                             return std::string(info.param.name);
                         });

struct SurvivalCase
{
    const char *name;
    const char *setup;
    const char *check;
    const char *expected;
};

std::ostream &operator<<(std::ostream &out, const SurvivalCase &c)
{
    return out << c.name;
}

class CollectorSurvival : public ::testing::TestWithParam<SurvivalCase>
{
};

// What one evaluation leaves reachable from the global object, the
// prototypes or the set-up's objects is whole in a later one, after
// evaluations in between collected at every safe point.
TEST_P(CollectorSurvival, ReachableValuesOutliveTheirEvaluation)
{
    MachineTestHost host;
    ESContext *context = host.context();
    context->setCollectionInterval(0);
    const SurvivalCase &c = GetParam();
    const ESCompletion setup = host.evaluate(QString::fromLatin1(churn) + QString::fromUtf8(c.setup) + QStringLiteral("\n0"));
    ASSERT_NE(setup.type, ESCompletion::Throw) << c.setup;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.run(QStringLiteral("churn(); var tmp = {t: [1, 2, {}]}; 'x' + 1")), QStringLiteral("x1"));
    EXPECT_EQ(host.run(QStringLiteral("churn();\n") + QString::fromUtf8(c.check)), QString::fromUtf8(c.expected))
        << c.check;
}

const SurvivalCase survivalCases[] = {
    {"GlobalVariable", "var g = {v: {w: 'a' + 1}};", "g.v.w", "a1"},
    {"GlobalArray", "var a = []; for (var i = 0; i < 50; i++) a.push({i: i});", "a[49].i + a[0].i", "49"},
    {"GlobalFunctionsClosure", "function mk() { var s = {n: 4}; return function () { return s.n++; }; } var f = mk(); f();",
     "f() + f()", "11"},
    {"FunctionDeclaration", "function sq(x) { return x * x; }", "sq(9)", "81"},
    {"ConstructorAndPrototype", "function P(x) { this.x = x; } P.prototype.get = function () { return this.x; };"
     " var p = new P('q' + 2);", "p.get() + (new P(3)).get()", "q23"},
    {"OnlyThroughAPrototype", "function Q() {} Q.prototype.data = {d: 'deep'}; var q = new Q(); Q = null;",
     "q.data.d", "deep"},
    {"OnABuiltinPrototype", "Object.prototype.extra = {e: 12}; Array.prototype.sum = function () {"
     " var s = 0; for (var i = 0; i < this.length; i++) s += this[i]; return s; };",
     "({}).extra.e + [1, 2, 3].sum()", "18"},
    {"OnABuiltinConstructor", "Math.table = ['m' + 1, {v: 2}];", "Math.table[0] + Math.table[1].v", "m12"},
    {"OnTheGlobalObjectByThis", "this.held = {h: 'via this'};", "held.h", "via this"},
    {"ReplacedBuiltin", "Array.prototype.push2 = Array.prototype.push; Array.prototype.push = function (x) {"
     " this[this.length] = x * 2; return this.length; };", "var a = []; a.push(4); a.push2(1); a[0] + a[1]", "9"},
    {"OverwrittenErrorConstructors", "TypeError = 1; Error = 2; TypeError.prototype = null;",
     "null.x", "throw: can't convert null to an object"},
    {"TextInAGlobal", "var t = 'made ' + 'here' + 1;", "t", "made here1"},
    {"EvalDefinedFunction", "eval('function ev(x) { return {r: x + 1}; }');", "ev(1).r", "2"},
    {"FunctionConstructor", "var fc = new Function('a', 'return {a: a};');", "fc(5).a", "5"},
};

INSTANTIATE_TEST_SUITE_P(Collector, CollectorSurvival, ::testing::ValuesIn(survivalCases),
                         [](const ::testing::TestParamInfo<SurvivalCase> &info) {
                             return std::string(info.param.name);
                         });

struct GrowthCase
{
    const char *name;
    const char *script;
};

std::ostream &operator<<(std::ostream &out, const GrowthCase &c)
{
    return out << c.name;
}

class CollectorGrowth : public ::testing::TestWithParam<GrowthCase>
{
};

// A loop that drops what it makes holds a bounded number of records, however
// long it runs.
TEST_P(CollectorGrowth, DroppedValuesDoNotAccumulate)
{
    MachineTestHost host;
    ESContext *context = host.context();
    const size_t start = context->objectCount();
    const QString body = QString::fromUtf8(GetParam().script);
    EXPECT_EQ(host.run(QStringLiteral("for (var i = 0; i < 100000; i++) { %1 } 'done'").arg(body)),
              QStringLiteral("done"));
    EXPECT_GT(context->collectionCount(), 0u);
    EXPECT_LT(context->objectCount(), start + 20000) << qPrintable(body);
}

const GrowthCase growthCases[] = {
    {"PlainObjects", "var o = {a: i, b: 'x'};"},
    {"New", "function P(x) { this.x = x; } var p = new P(i);"},
    {"Closures", "var f = (function (j) { return function () { return j; }; })(i); f();"},
    {"Arrays", "var a = [i, i + 1, {}];"},
    {"StringMethods", "var s = 'abc' + i; s.charAt(1); s.indexOf('c');"},
    {"ForIn", "for (var k in {p: 1}) {}"},
    {"Arguments", "(function () { return arguments.length; })(i);"},
};

INSTANTIATE_TEST_SUITE_P(Collector, CollectorGrowth, ::testing::ValuesIn(growthCases),
                         [](const ::testing::TestParamInfo<GrowthCase> &info) {
                             return std::string(info.param.name);
                         });

// Calling a method on a made text wraps it without interning it, so distinct
// texts do not fill the process's atom table.
TEST(Collector, MethodsOnMadeTextsLeaveTheAtomTableAlone)
{
    MachineTestHost host;
    EXPECT_EQ(host.run(QStringLiteral("var n = 0; for (var i = 0; i < 100; i++) n += ('t' + i).toUpperCase().length; n")),
              QStringLiteral("290"));
    const int atoms = atomCount();
    EXPECT_EQ(host.run(QStringLiteral("var n = 0; for (var i = 0; i < 5000; i++) { var t = ('Item ' + i).toUpperCase();"
                                      " n += t.indexOf('M') + t.substring(2, 4).length; } n")),
              QStringLiteral("25000"));
    EXPECT_LT(atomCount(), atoms + 50);
}

// Each evaluation's garbage goes, and so does what the evaluation before it
// made and this one dropped.
TEST(Collector, EveryEvaluationFreesItsOwnGarbage)
{
    MachineTestHost host;
    ESContext *context = host.context();
    const QString loop = QStringLiteral("for (var i = 0; i < 50000; i++) { var o = {a: i}; } 'done'");
    EXPECT_EQ(host.run(loop), QStringLiteral("done"));
    const size_t afterFirst = context->objectCount();
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(host.run(loop), QStringLiteral("done"));
    EXPECT_LT(context->objectCount(), afterFirst + 10000);
}

// A host about to exit may end its last evaluation without the collection:
// the evaluation's garbage stays, and the next evaluation with the
// collection back on frees it.
TEST(Collector, AnEvaluationMayEndWithoutItsCollection)
{
    MachineTestHost host;
    ESContext *context = host.context();
    const QString loop = QStringLiteral("for (var i = 0; i < 1000; i++) { var o = {a: 'x' + i}; } 'done'");
    const quint64 collections = context->collectionCount();
    const size_t objects = context->objectCount();
    const size_t texts = context->stringCount();
    context->setCollectsAfterEvaluation(false);
    EXPECT_EQ(host.run(loop), QStringLiteral("done"));
    EXPECT_EQ(context->collectionCount(), collections);
    EXPECT_GE(context->objectCount(), objects + 999);
    EXPECT_GE(context->stringCount(), texts + 1000);
    context->setCollectsAfterEvaluation(true);
    EXPECT_EQ(host.run(loop), QStringLiteral("done"));
    EXPECT_EQ(context->collectionCount(), collections + 1);
    EXPECT_LT(context->objectCount(), objects + 10);
    EXPECT_LT(context->stringCount(), texts + 10);
}

// Texts that stayed reachable through several collections keep their
// contents, and go at the first collection after nothing reaches them; the
// ones never kept go at once. Three thousand texts fill several of the
// holders' blocks.
TEST(Collector, KeptTextsGoOnceDropped)
{
    MachineTestHost host;
    ESContext *context = host.context();
    const size_t texts = context->stringCount();
    ASSERT_EQ(host.run(QStringLiteral("var keep = []; for (var i = 0; i < 3000; i++) {"
                                      " keep.push('kept ' + i); var junk = 'junk ' + i; } keep.length")),
              QStringLiteral("3000"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.run(QStringLiteral("var z = {}; keep[0] + keep[1500] + keep[2999]")),
                  QStringLiteral("kept 0kept 1500kept 2999"));
    EXPECT_GE(context->stringCount(), texts + 3000);
    EXPECT_LT(context->stringCount(), texts + 3010);
    ASSERT_EQ(host.run(QStringLiteral("keep = null; var z = {}; 0")), QStringLiteral("0"));
    EXPECT_LT(context->stringCount(), texts + 10);
}

// A program that keeps many objects and then makes mostly texts: its
// collections are spaced by half the live heap, so the texts it makes do
// not mark the kept objects again every few megabytes, and the texts still
// go.
TEST(Collector, CollectionsAreSpacedByHalfTheLiveHeap)
{
    MachineTestHost host;
    ESContext *context = host.context();
    ASSERT_EQ(host.run(QStringLiteral("var kept = []; for (var i = 0; i < 200000; i++) kept.push({v: i});"
                                      " kept.length")),
              QStringLiteral("200000"));
    const quint64 before = context->collectionCount();
    const size_t texts = context->stringCount();
    // About 50 MB of texts that nothing keeps, against some 40 MB kept.
    ASSERT_EQ(host.run(QStringLiteral("var n = 0; for (var i = 0; i < 200000; i++) {"
                                      " var t = 'a line of some text, number ' + i + ', and more words';"
                                      " n += t.length; } n > 0 && kept.length == 200000")),
              QStringLiteral("true"));
    EXPECT_LE(context->collectionCount() - before, 3u);
    // And within them: the heap grows by half what is live between two
    // collections, not by all of it, so texts of more than that are
    // collected as they come.
    EXPECT_GE(context->collectionCount() - before, 1u);
    // The next evaluation that makes an object collects, and none of the
    // texts were kept.
    ASSERT_EQ(host.run(QStringLiteral("var z = {}; 0")), QStringLiteral("0"));
    EXPECT_LT(context->stringCount(), texts + 10);
}

// A text joined by + takes the room of its length: growing it as for
// appends to come (up to twice its length) would hold memory no script can
// use, since a script's texts are never appended to in place. Texts of 2,100
// characters, whose blocks a growth would round up to 8 KB.
TEST(Collector, JoinedTextsTakeTheRoomOfTheirLength)
{
    MachineTestHost host;
    ASSERT_EQ(host.run(QStringLiteral("var head = 'a line of some text, '; while (head.length < 1050) head = head + head;"
                                      " head = head.substring(0, 1050); var tail = head.toUpperCase(); head.length")),
              QStringLiteral("1050"));
    constexpr int Texts = 500;
    constexpr qint64 Length = 2100;
    const qint64 before = testsupport::heapBytesInUse();
    ASSERT_EQ(host.run(QStringLiteral("var kept = []; for (var i = 0; i < %1; ++i) kept[i] = head + tail;"
                                      " kept[%2].length")
                               .arg(Texts)
                               .arg(Texts - 1)),
              QString::number(Length));
    const qint64 perText = (testsupport::heapBytesInUse() - before) / Texts;
    // Two bytes a character, and a little for the text's record, its
    // header and the array's slot.
    EXPECT_LE(perText, 2 * Length + Length / 2);
    EXPECT_GE(perText, 2 * Length) << "the heap measure saw no text";
}

// A text's function templates go when no function made from it is left.
TEST(Collector, FunctionTemplatesGoWithTheirLastFunction)
{
    MachineTestHost host;
    host.context()->setCollectionInterval(0);
    const qint64 groups = ESCodeGroup::liveCount();
    // Three texts with functions, three groups.
    ASSERT_EQ(host.run(QString::fromLatin1(churn) + QStringLiteral("0")), QStringLiteral("0"));
    ASSERT_EQ(host.run(QStringLiteral("var outer = function (k) { return function () { return [k, 'in' + k]; }; }; 0")),
              QStringLiteral("0"));
    ASSERT_EQ(host.run(QStringLiteral("var gone = function () { return function () {}; }; 0")), QStringLiteral("0"));
    EXPECT_EQ(ESCodeGroup::liveCount(), groups + 3);
    // Only the inner function made from the second text is left: it keeps
    // that text's templates.
    EXPECT_EQ(host.run(QStringLiteral("var inner = outer(4); outer = null; gone = null; churn(); 0")),
              QStringLiteral("0"));
    EXPECT_EQ(ESCodeGroup::liveCount(), groups + 2);
    EXPECT_EQ(host.run(QStringLiteral("churn(); inner()")), QStringLiteral("4,in4"));
    EXPECT_EQ(host.run(QStringLiteral("inner = null; churn(); 0")), QStringLiteral("0"));
    EXPECT_EQ(ESCodeGroup::liveCount(), groups + 1);
    // The rest go with the context.
    host.context()->setCollectionInterval(-1);
}

// A console that defines a function on every line, between lines that fail
// to compile, keeps the templates of the lines whose functions are still
// reachable only.
TEST(Collector, RedefinedFunctionsDoNotKeepOldTexts)
{
    const qint64 groups = ESCodeGroup::liveCount();
    {
        MachineTestHost host;
        for (int n = 0; n < 300; ++n) {
            ASSERT_EQ(host.run(QStringLiteral("function step(x) { return function (y) { return x + y + %1; }; }"
                                              " var made = step(1); made(2)").arg(n)),
                      QString::number(n + 3));
            EXPECT_EQ(host.run(QStringLiteral("function broken() { return function () { ) }")).left(6),
                      QStringLiteral("throw:"));
        }
        EXPECT_GE(ESCodeGroup::liveCount(), groups + 1);
        EXPECT_LT(ESCodeGroup::liveCount(), groups + 10);
    }
    EXPECT_EQ(ESCodeGroup::liveCount(), groups);
}

} // namespace
