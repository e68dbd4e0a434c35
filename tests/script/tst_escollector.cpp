// The collector: objects, function records and texts that nothing reaches go
// back to the pool, and nothing that a script or the host can still reach
// does. The cases collect between any two instructions where collecting is
// allowed, so an object freed too early shows as a wrong result (a freed
// record is emptied at once and soon given out again).
#include "machinetesthost.h"

#include "script/esatom.h"
#include "script/esexception.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ScriptCase
{
    const char *name;
    const char *script;
    const char *expected;
};

std::ostream &operator<<(std::ostream &out, const ScriptCase &c)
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

class CollectorCases : public ::testing::TestWithParam<ScriptCase>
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

const ScriptCase collectorCases[] = {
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
                         [](const ::testing::TestParamInfo<ScriptCase> &info) {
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

TEST(Collector, ObjectsTheHostMadeOrGotEarlierStay)
{
    MachineTestHost host;
    ESContext *context = host.context();
    context->setCollectionInterval(0);
    // Made by the host outside any evaluation and reachable from nothing.
    ESObject *made = context->newObject(context->objectPrototype(), context->objectClass());
    context->putProperty(made, internName(QStringLiteral("v")), ESValue::fromNumber(5));
    // The completion of an earlier evaluation, no longer reachable by name.
    const ESCompletion earlier = host.evaluate(QString::fromLatin1(churn) + QStringLiteral("var e = {w: 6}; e"));
    ASSERT_TRUE(earlier.value.isObject());
    EXPECT_EQ(host.run(QStringLiteral("e = null; churn(); churn(); 0")), QStringLiteral("0"));
    EXPECT_GT(context->collectionCount(), 0u);
    EXPECT_EQ(context->getProperty(made, internName(QStringLiteral("v"))).number, 5.0);
    EXPECT_EQ(context->getProperty(earlier.value.object, internName(QStringLiteral("w"))).number, 6.0);
}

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

// Between evaluations the host may hold anything; a second evaluation that
// drops everything the first made keeps it, and frees its own garbage.
TEST(Collector, EveryEvaluationFreesItsOwnGarbage)
{
    MachineTestHost host;
    ESContext *context = host.context();
    const QString loop = QStringLiteral("for (var i = 0; i < 50000; i++) { var o = {a: i}; } 'done'");
    EXPECT_EQ(host.run(loop), QStringLiteral("done"));
    const size_t afterFirst = context->objectCount();
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(host.run(loop), QStringLiteral("done"));
    EXPECT_LT(context->objectCount(), afterFirst + 5 * 10000);
}

} // namespace
