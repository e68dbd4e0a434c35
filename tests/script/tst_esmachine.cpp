// The bytecode machine run end to end through ESContext::evaluate: operators,
// conversions at the instruction level, calls, closures, arguments, with,
// for-in, and the behaviour chosen where the instruction set left cases open.
#include "machinetesthost.h"

#include "script/esatom.h"
#include "script/escode.h"
#include "script/esexception.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below: a script and the text its result must convert to. The rows hold
// pointers to string literals, which live as long as the program, so copying a row is cheap and
// leaves nothing to free.
struct EsmachineScriptCase
{
    // Becomes the last part of the gtest test name, so it must be unique within the table and made
    // of letters, digits and underscores; gtest refuses anything else when it registers the tests.
    const char *name;
    // Decoded as UTF-8 up to the terminating zero. An escape meant for the script needs a doubled
    // backslash here.
    const char *script;
    // The comparison is between texts, so the number 3 and the text '3' look the same here; rows
    // that care about the type use typeof. A script that throws is expected as "throw: " followed
    // by the message.
    const char *expected;
};

// gtest finds this through the namespace of the struct and uses it to print a parameter. Without
// it a failure would show the raw bytes of the three pointers.
std::ostream &operator<<(std::ostream &out, const EsmachineScriptCase &c)
{
    return out << c.name;
}

// Keeps no state of its own: the host is built in the test body, once for each row.
class MachineCases : public ::testing::TestWithParam<EsmachineScriptCase>
{
};

// A host for each row matters because some rows change built-in objects:
// ForInHiddenByANearerBuiltin adds two names to Object.prototype, and those would turn up in the
// for-in rows if one host served them all.
TEST_P(MachineCases, Evaluates)
{
    MachineTestHost host;
    // The script is streamed into the failure message, since the test name alone does not show
    // what was run.
    EXPECT_EQ(host.run(QString::fromUtf8(GetParam().script)), QString::fromUtf8(GetParam().expected))
        << GetParam().script;
}

// Some expectations differ from standard ECMAScript on purpose and must not be corrected towards
// it: 1 < NaN is undefined while 1 <= NaN is true, undefined == null is false, a > b runs b first,
// and an assignment runs its value before its target object. Side effects are recorded by
// appending to s, so "ba" reads as b before a. Negative zero is told from zero by dividing: 1 / r
// gives -Infinity or Infinity. In ModuloOfVariables, 1103 * 5 + 12345 is 17860, which is below
// 65536 and so is its own remainder.
const EsmachineScriptCase machineCases[] = {
    {"OnePlusTwo", "1+2", "3"},
    {"EmptyTextIsUndefined", "", "undefined"},
    {"CompletionIsLastStatement", "1; 2; 'x'", "x"},
    {"StringPlusNumber", "'1' + 2", "12"},
    // A text joined with a number reads as the number's own conversion.
    {"TextJoinsNumbers", "var s = 'k'; [s + 0, s + -0, s + -7, 7 + s, s + 123456789012345, s + -999999999999999, "
                         "s + 1e15, s + 0.5, s + -2.25, s + 1/0, s + 0/0, 1e21 + s, '' + 42, 42 + '', "
                         "'length' + 3, String(s + 3).length].join('|')",
     "k0|k0|k-7|7k|k123456789012345|k-999999999999999|k1000000000000000|k0.5|k-2.25|kInfinity|kNaN|1e+21k|42|42|length3|2"},
    {"NotFive", "!5", "false"},
    {"NotEmptyObject", "!{}", "false"},
    {"NotZero", "!0", "true"},
    {"NotEmptyText", "!''", "true"},
    {"LessThanNaNIsUndefined", "typeof (1 < 0/0)", "undefined"},
    {"LessEqualNaNIsTrue", "1 <= 0/0", "true"},
    {"JltWithNaNDoesNotLoop", "var n = 0; for (var i = 0; i < 0/0; i++) n++; n", "0"},
    {"NaNConditionIsFalse", "var n = 0; for (; 0/0;) n++; n", "0"},
    {"NotNaNIsTrue", "!(0/0)", "true"},
    {"NaNInIfIsFalse", "var r = 1; if (0/0) r = 2; r", "1"},
    {"UndefinedEqualsNullIsFalse", "undefined == null", "false"},
    {"OneEqualsTrue", "1 == true", "true"},
    {"TextOneEqualsOne", "'1' == 1", "true"},
    {"ValueOfEquality", "var o = {}; o.valueOf = function() { return 5; }; o == 5", "true"},
    {"CodeUnitOrderLower", "'b' < 'a'", "false"},
    {"CodeUnitOrderUpper", "'B' < 'a'", "true"},
    {"GreaterEvaluatesRightFirst", "var s = ''; function a() { s += 'a'; return 1; } function b() { s += 'b'; return 2; } a() > b(); s", "ba"},
    {"AssignEvaluatesValueFirst", "var s = ''; var o = {}; function obj() { s += 'o'; return o; } function val() { s += 'v'; return 1; } obj().x = val(); s", "vo"},
    {"CompoundAppend", "var o = {}, k = 'p'; o[k] = 'a'; o[k] += 'x'; o[k]", "ax"},
    {"CompoundSubtract", "var o = {}, k = 'p'; o[k] = 5; o[k] -= 1; o[k]", "4"},
    {"CompoundShift", "var o = {}, k = 'p'; o[k] = 3; o[k] <<= 1; o[k]", "6"},
    {"CompoundMember", "var o = {n: 2}; o.n *= 5; o.n", "10"},
    {"Bitwise", "(5 & 3) + ',' + (5 | 3) + ',' + (5 ^ 3) + ',' + ~5", "1,7,6,-6"},
    {"Shifts", "(1 << 31) + ',' + (-16 >> 2) + ',' + (-1 >>> 28)", "-2147483648,-4,15"},
    {"Modulo", "-7 % 3", "-1"},
    // Two numbers multiply and divide in the loop; anything else converts.
    {"ProductsAndQuotients", "var t = '6', o = {valueOf: function () { return 4; }}, x = 3, y = 0;"
                             "[t * 2, t / 4, o * o, x / y, -x / y, y / y, t * 'x', null * x, true / 2, x * o, "
                             "x * 0.5, x / -0.5].join('|')",
     "12|1.5|16|Infinity|-Infinity|NaN|NaN|0|0.5|12|1.5|-6"},
    // Whole numbers take an integer remainder; every other pair, fmod's.
    {"ModuloOfVariables", "var a = 1103 * 5 + 12345, b = 65536, z = 0; [a % b, 7 % 7, 0 % 5, 9007199254740991 % 2, "
                          "4 % z, 5.5 % 2, -4 % 2, 1 / (-4 % 2), -7 % 3, 4 % -3, 4 % 0.5, 9007199254740992 % 10, "
                          "1e300 % 7, 3 % (1/0), (1/0) % 3].join('|')",
     "17860|0|0|1|NaN|1.5|0|-Infinity|-1|1|0|2|1|3|NaN"},
    // A remainder keeps the sign of its left side, zero included: read through 1 / r.
    {"ModuloOfNegativeZero", "var n = -0, d = 7, g = -0; function local() { var v = -0; v %= 3; return 1 / v; } g %= 2;"
                             "[1 / (-0 % 1), 1 / (n % d), 1 / (n % 1e300), 1 / (0 % 1), 1 / (n % -3), local(), 1 / g, "
                             "1 / (-14 % 7), 1 / (14 % 7)].join('|')",
     "-Infinity|-Infinity|-Infinity|Infinity|-Infinity|-Infinity|-Infinity|-Infinity|Infinity"},
    {"Typeofs", "typeof 1 + typeof 'a' + typeof true + typeof null + typeof undefined + typeof {} + typeof print", "numberstringbooleanobjectundefinedobjectfunction"},
    {"Conditional", "1 ? 'y' : 'n'", "y"},
    {"LogicalOrKeepsValue", "0 || 'x'", "x"},
    {"LogicalAndKeepsValue", "0 && 'x'", "0"},
    {"VoidGivesUndefined", "void 0", "undefined"},
    {"ClosureLength", "function f(a, b, c) {} f.length", "3"},
    {"ClosurePrototypeConstructor", "function f() {} f.prototype.constructor == f", "true"},
    {"Constructor", "function P(x) { this.x = x; } var p = new P(4); p.x", "4"},
    {"ConstructorPrototype", "function P() {} P.prototype.k = 9; var p = new P; p.k", "9"},
    {"Recursion", "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } fib(15)", "610"},
    {"ClosureCounter", "function mk() { var c = 0; return function() { c++; return c; }; } var f = mk(); f(); f(); f()", "3"},
    {"ClosureSeesCurrentLocal", "function outer(p) { var v = 1; function get() { return p + v; } v = 10; return get(); } outer(5)", "15"},
    {"MissingArgumentsAreUndefined", "function f(a, b) { return typeof b; } f(1)", "undefined"},
    {"ArgumentsObject", "function f() { return arguments.length + ':' + arguments[0] + arguments[2]; } f('a', 'b', 'c')", "3:ac"},
    {"SurplusArgumentsByPosition", "function f(a) { return arguments[1]; } f(1, 'two')", "two"},
    {"UndeclaredReadIsUndefined", "typeof neverDeclared", "undefined"},
    {"AssignCreatesGlobal", "function f() { made = 3; } f(); made", "3"},
    {"WithReadsObject", "var o = {a: 7}; var r; with (o) { r = a + 1; } r", "8"},
    {"WithStatementCompletesUndefined", "with ({a: 1}) { a + 1 }", "undefined"},
    {"WithInFunction", "function f(o) { var k = 2; with (o) { return a * k; } } f({a: 21})", "42"},
    {"ForInArrayOrder", "var s = ''; var a = ['x', 'y', 'z']; for (var i in a) s += i + a[i]; s", "0x1y2z"},
    {"ForInSkipsDeleted", "var o = {a: 1, b: 2, c: 3}; delete o.b; var s = ''; for (var k in o) s += k; s", "ac"},
    {"ForInSkipsConstructor", "function P() {} var s = ''; for (var k in P.prototype) s += k; s + '.'", "."},
    {"ForInInheritedOnce", "function P() { this.a = 1; } P.prototype.a = 2; P.prototype.b = 3; var s = ''; for (var k in new P) s += k; s", "ab"},
    {"ForInFollowsInsertionOrder", "var early = {q2: 0}; var o = {}; o.q1 = 1; o.q2 = 2; var s = ''; for (var k in o) s += k; s", "q1q2"},
    {"ForInContinue", "var s = ''; for (var k in [1, 2, 3]) { if (k == 1) continue; s += k; } s", "02"},
    {"ForInMemberTarget", "var o = {}; var s = ''; for (o.k in {p: 1}) s += o.k; s", "p"},
    {"ForInManyNamesInheritedOnce", "function P() { for (var i = 0; i < 20; i++) this['a' + i] = i; }"
     " P.prototype.a3 = 0; P.prototype.a19 = 0; P.prototype.b = 0; var s = ''; for (var k in new P) s += k + ' '; s",
     "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 a10 a11 a12 a13 a14 a15 a16 a17 a18 a19 b "},
    {"ForInHiddenByANearerBuiltin", "Object.prototype.join = 1; Object.prototype.extra = 2; var s = '';"
     " for (var k in [5, 6]) s += k; s", "01extra"},
    {"DeleteGlobalVariable", "var g = 1; delete g", "false"},
    {"DeleteComputedProperty", "var o = {p: 1}; var k = 'p'; delete o[k]; typeof o.p", "undefined"},
    {"SwitchStrict", "var r = 'none'; switch (1) { case '1': r = 'text'; break; case 1: r = 'number'; } r", "number"},
    {"SwitchFallThrough", "var s = ''; switch (2) { case 1: s += 'a'; case 2: s += 'b'; case 3: s += 'c'; break; default: s += 'd'; } s", "bc"},
    {"SwitchDefault", "var s = ''; switch (9) { case 1: s += 'a'; default: s += 'd'; } s", "d"},
    {"DoContinueEvaluatesTest", "var i = 0, n = 0; do { i++; if (i < 5) continue; n++; } while (i < 10); n", "6"},
    {"LabelledBreak", "var n = 0; outer: for (var i = 0; i < 3; i++) { for (var j = 0; j < 3; j++) { if (j == 1) break outer; n++; } } n", "1"},
    {"LabelledContinue", "var n = 0; outer: for (var i = 0; i < 3; i++) { for (var j = 0; j < 3; j++) { if (j == 1) continue outer; n++; } } n", "3"},
    {"ArrayInitialiser", "var a = [1, 'b', 3]; a.length + a[1]", "3b"},
    {"ObjectInitialiser", "var o = {a: 1, 'b': 2, 3: 4}; o.a + o.b + o[3]", "7"},
    {"StatementsLeaveNothing", "function f() { return {x: 1}; } function F() {} for (var i = 0; i < 1000; i++) { f().x; typeof f(); new F(); [f()]; } 'ok'", "ok"},
    // Decisions on what the instruction set leaves open.
    {"PostIncrementMember", "var o = {n: 5}; var old = o.n++; old + ',' + o.n", "5,6"},
    {"PreIncrementMember", "var o = {n: 5}; var v = ++o.n; v + ',' + o.n", "6,6"},
    {"DecrementIndex", "var a = [1, 2]; a[1]--; --a[0]; a[0] + ',' + a[1]", "0,1"},
    {"IncrementMemberOfText", "var o = {n: '41'}; o.n++; o.n", "42"},
    {"IncrementDynamicVariable", "var o = {n: 1}; with (o) { n++; ++n; } o.n", "3"},
    {"CallParenthesisedFunction", "(function() { return 7; })()", "7"},
    {"CallParenthesisedWithArguments", "(function(a, b) { return a * b; })(6, 7)", "42"},
    {"CallCallResult", "function mk() { return function(x) { return x + 1; }; } mk()(41)", "42"},
    {"CallValueThisIsGlobal", "var v = 'g'; (function() { return this.v; })()", "g"},
    {"BreakLeavesWith", "var o = {a: 1}; var a = 'global'; var r; while (true) { with (o) { break; } } r = a; r", "global"},
    {"ContinueLeavesWith", "var o = {a: 1}; var a = 'global'; var n = 0; for (var i = 0; i < 3; i++) { with (o) { n += a; continue; } } n + a", "3global"},
    {"ReturnLeavesWithInFunction", "var a = 'global'; function f(o) { with (o) { return a; } } f({a: 'inner'}) + a", "innerglobal"},
    {"BreakFromNestedWith", "var a = 0; for (;;) { with ({a: 1}) { with ({a: 2}) { break; } } } a", "0"},
    {"ActivationAfterWithBreak", "function f() { var x = 'local'; for (;;) { with ({y: 1}) { break; } } return x; } f()", "local"},
    {"WithMethodThisIsTheObject", "var o = {v: 'o', m: function() { return this.v; }}; var r; with (o) { r = m(); } r", "o"},
    {"CapturedFunctionThisIsGlobal", "var v = 'g'; function outer() { function h() { return this.v; } return function() { return h(); }; } outer()()", "g"},
    {"NotAFunction", "var x = 1; x()", "throw: not a function object"},
    {"NewOfNonConstructor", "new 5", "throw: new must be given a constructor object"},
};

// ValuesIn copies the rows, and the lambda names each test after its row, giving for example
// Machine/MachineCases.Evaluates/OnePlusTwo. That name can be passed to --gtest_filter to run one
// row alone.
INSTANTIATE_TEST_SUITE_P(Machine, MachineCases, ::testing::ValuesIn(machineCases),
                         [](const ::testing::TestParamInfo<EsmachineScriptCase> &info) { return std::string(info.param.name); });

// The table compares texts and would accept '3' as well; this checks the kind of the completion
// and the type of its value directly.
TEST(Machine, OnePlusTwoIsTheNumberThree)
{
    MachineTestHost host;
    const ESCompletion completion = host.evaluate(QStringLiteral("1+2"));
    EXPECT_EQ(completion.type, ESCompletion::Normal);
    // Stops the test here when the value is not a number, because the number field read next has a
    // meaning just for that type.
    ASSERT_TRUE(completion.value.isNumber());
    EXPECT_EQ(completion.value.number, 3.0);
}

// Pins the output format: the arguments of one call are joined by one space and each call ends its
// own line, so print('a', 1) gives "a 1" and print(2 + 3) gives "5".
TEST(Machine, PrintHostFunction)
{
    MachineTestHost host;
    host.evaluate(QStringLiteral("print('a', 1); print(2 + 3)"));
    EXPECT_EQ(host.output(), QStringLiteral("a 1\n5\n"));
}

// Looks for values left behind on the machine's stack. Each construct is repeated 100 times, so a
// leak of one slot per pass would move the top by 100.
TEST(Machine, StackIsBalancedAfterManyStatements)
{
    MachineTestHost host;
    // Taken after the host is set up, so whatever the set-up leaves on the stack counts in both
    // readings.
    const int before = host.context()->stackTop();
    // An increment, a compound assignment and a function assignment each yield a value that nobody
    // uses when they stand as statements; the machine has to drop it.
    host.evaluate(QStringLiteral("var o = {a: 1}; for (var i = 0; i < 100; i++) { o.a++; o.a += 1; f = function() {}; }"));
    // g declares two parameters and is called with one and then with three arguments, so the
    // clean-up after a call has to cope with missing arguments as well as surplus ones.
    host.evaluate(QStringLiteral("function g(a, b) { return a; } for (var i = 0; i < 100; i++) g(1); g(1, 2, 3)"));
    EXPECT_EQ(host.context()->stackTop(), before);
}

// Recursion without end must surface as a C++ ESFatalError that passes out of evaluate, not as an
// ordinary completion and not as an overflow of the native stack. The second script then checks
// that the unwinding left the context in a state where a new evaluation works.
TEST(Machine, UnboundedRecursionIsAFatalErrorNotACrash)
{
    MachineTestHost host;
    EXPECT_THROW(host.evaluate(QStringLiteral("function f() { f(); } f()")), ESFatalError);
    // The context is still usable afterwards.
    EXPECT_EQ(host.run(QStringLiteral("1+2")), QStringLiteral("3"));
}

// Here each level has three arguments and an addition still waiting for the call's result, so a
// level holds more than in the plain f() case. The depth limit has to hold for that shape too.
TEST(Machine, UnboundedRecursionThroughArgumentsIsAFatalError)
{
    MachineTestHost host;
    EXPECT_THROW(host.evaluate(QStringLiteral("function f(a, b, c) { return f(a, b, c) + 1; } f(1, 2, 3)")),
                 ESFatalError);
}

// A host whose poll answers false from a given poll on, as the threads window's
// context does after a million polls.
class EsmachineStoppingContext : public ESContext
{
public:
    // The limit is the number of the first poll to be refused: with a limit of 3 the answers are
    // true, true, false.
    explicit EsmachineStoppingContext(int limit) : m_limit(limit) {}
    // Counts before comparing, and goes on answering false after the limit. That matters when the
    // stop has to leave several nested calls, as each further poll gets the same answer.
    bool poll() override { return ++m_polls < m_limit; }
    // Lets a test prove that the loop really ran up to the limit and did not end for another
    // reason.
    int polls() const { return m_polls; }

private:
    int m_limit;
    int m_polls = 0;
};

// An empty loop has no calls and no statements in its body, so it can end just because the machine
// polls while jumping back.
TEST(Machine, PollStopsAnEndlessLoop)
{
    // Handed to the host and not deleted here. The plain pointer is kept to read the count, which
    // is done while the host is still alive.
    auto *context = new EsmachineStoppingContext(10000);
    MachineTestHost host(context);
    const ESCompletion completion = host.evaluate(QStringLiteral("for (;;) {}"));
    // Being stopped by the poll is reported as a normal completion, neither a throw nor a fatal
    // error.
    EXPECT_EQ(completion.type, ESCompletion::Normal);
    // At least, not exactly, the limit: the machine may poll again after the first refusal.
    EXPECT_GE(context->polls(), 10000);
}

// The endless loop sits two calls deep and the outer call appears twice in one expression, so the
// stop has to get out of spin, outer and the unfinished addition. What counts is that evaluate
// returns at all; its completion is not checked.
TEST(Machine, PollStopsAnEndlessLoopInsideCalls)
{
    auto *context = new EsmachineStoppingContext(10000);
    MachineTestHost host(context);
    host.evaluate(QStringLiteral("function spin() { while (true) {} } function outer() { spin(); return 1; } outer() + outer()"));
    EXPECT_GE(context->polls(), 10000);
}

// Builds the bytecode by hand and runs it through execute, without the compiler, so the exception
// reaches the test as a C++ ESException. Opcode 250 must stay unassigned for this to work; should
// it be given a meaning, the test needs another free number.
TEST(Machine, UnknownOpcodeRaisesTypeError)
{
    MachineTestHost host;
    ESCode code;
    code.appendByte(250, 1);
    EXPECT_THROW(host.context()->execute(&code), ESException);
}

// The atom table is shared by the whole process, as internName takes no context, so the fillers
// stay for the tests that run later. 70000 lies above 65535, the largest 16-bit index. The names
// used afterwards must not be interned anywhere earlier, or they would have a small index and
// prove nothing.
TEST(Machine, LongRunningConsoleBeyondSixteenBitAtoms)
{
    // A console that has interned more names than a 16-bit operand can
    // index still compiles new names correctly.
    for (int i = 0; atomCount() < 70000; ++i)
        internName(QStringLiteral("filler_atom_%1").arg(i));
    MachineTestHost host;
    // The name is written with a dot and read back through a text in brackets. Both ways must
    // arrive at the same atom, giving 3 + 1; an index cut to 16 bits would reach some other name.
    EXPECT_EQ(host.run(QStringLiteral("var o = {}; o.freshNameAfterFill = 3; o['freshNameAfterFill'] + 1")),
              QStringLiteral("4"));
    // A text literal goes through the compiler on its own here, not as a property name, and must
    // come back whole.
    EXPECT_EQ(host.run(QStringLiteral("'another fresh text after the fill'")),
              QStringLiteral("another fresh text after the fill"));
}

// Pads the global object with 70000 entries so that lateGlobal, created by the script, lands in a
// slot above 65535. It is written at the top level and read inside a function, so both kinds of
// code have to find it: 4 + 1 gives 5.
TEST(Machine, GlobalsBeyondSixteenBitSlotsAreReachedByName)
{
    MachineTestHost host;
    ESObject *global = host.context()->globalObject();
    for (int i = 0; i < 70000; ++i)
        global->appendProperty(nullptr, 0, ESValue());
    EXPECT_EQ(host.run(QStringLiteral("lateGlobal = 4; function g() { return lateGlobal + 1; } g()")),
              QStringLiteral("5"));
}

} // namespace
