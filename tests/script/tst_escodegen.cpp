// The code generator seen through its listing: name classes, access
// instructions, jumps, the listing format, and the compile errors of the
// generator.
#include "machinetesthost.h"

#include "script/esatom.h"
#include "script/escode.h"
#include "script/escompiler.h"
#include "script/esexception.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Compiles the text in the host's context and lists the result without running it, so a script may
// name variables that have no value. The code unit is freed on return; the listing is a separate
// string. A compile error is not caught here and leaves as an exception.
QString topLevelListing(MachineTestHost &host, const QString &text)
{
    ESCompiler compiler(host.context());
    compiler.setSource(text);
    std::unique_ptr<ESCode> code(compiler.compile());
    return codeListing(host.context()->globalObject(), code.get());
}

TEST(CodeGenerator, ListingOfAWholeUnit)
{
    MachineTestHost host;
    const QString listing = topLevelListing(host, QStringLiteral("1+2"));
    // The listing opens with two line breaks and numbers each instruction by its byte offset. All
    // four here take one byte, so the offsets run 0 to 3, and RET ends the unit with the sum as
    // its result.
    EXPECT_EQ(listing, QStringLiteral("\n\n0000:  NUM_1\n0001:  NUM_2\n0002:  ADD\n0003:  RET"));
}

TEST(CodeGenerator, OperandFormats)
{
    MachineTestHost host;
    const QString listing = topLevelListing(host, QStringLiteral("x = 5.5; o = {}; o.p = 'q'; for (;;) { break; }"));
    EXPECT_TRUE(listing.contains(QStringLiteral("NUM\t5.5"))) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QRegularExpression(QStringLiteral("PUTG\tx \\[idx=\\d+\\]")))) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("STR\tq"))) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("PUTF\tp"))) << qPrintable(listing);
    // The loop has no condition, so its jumps are unconditional. A jump target is printed as four
    // hex digits, the same form as the offsets at the line starts.
    EXPECT_TRUE(listing.contains(QRegularExpression(QStringLiteral("J\t[0-9a-f]{4}")))) << qPrintable(listing);
}

TEST(CodeGenerator, TopLevelAssignmentWritesACompileTimeGlobalSlot)
{
    MachineTestHost host;
    ESObject *global = host.context()->globalObject();
    // A negative index means the name has no slot yet. Without this check a slot that existed
    // beforehand would pass for one made by the compiler.
    EXPECT_LT(global->propertyIndex(internName(QStringLiteral("freshGlobalX"))), 0);
    const QString listing = topLevelListing(host, QStringLiteral("freshGlobalX = 5;"));
    // Looked up again after compiling only. The assignment has not run, so a slot found now was
    // made during compilation.
    const int slot = global->propertyIndex(internName(QStringLiteral("freshGlobalX")));
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(listing.contains(QStringLiteral("PUTG\tfreshGlobalX [idx=%1]").arg(slot))) << qPrintable(listing);
}

TEST(CodeGenerator, ParametersAndLocalsAreSlots)
{
    MachineTestHost host;
    host.evaluate(QStringLiteral("function f(a) { var b; return a + b; }"));
    const QString listing = host.functionListing(QStringLiteral("f"));
    EXPECT_TRUE(listing.contains(QStringLiteral("GETA\ta"))) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("GETL\tb"))) << qPrintable(listing);
}

TEST(CodeGenerator, WithBodyNamesAreDynamicAndNeedActivation)
{
    MachineTestHost host;
    // Inside the with body a and b may be properties of o, so they are looked up by name at run
    // time. k and m stand outside it and still resolve to an argument and a local, but with other
    // instructions than the GETA and GETL of a function without with.
    host.evaluate(QStringLiteral("function f(o, k) { var m = 1; with (o) { b = a; } return k + m; }"));
    const QString listing = host.functionListing(QStringLiteral("f"));
    EXPECT_TRUE(listing.contains(QStringLiteral("GETW\ta"))) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("GETAM\tk"))) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("GETLM\tm"))) << qPrintable(listing);
}

TEST(CodeGenerator, CapturedVariablesUseLookupAndActivation)
{
    MachineTestHost host;
    // inner is assigned without var and so becomes a global, which lets its listing be fetched by
    // name later.
    host.evaluate(QStringLiteral("function outer(p) { var v = 1; inner = function() { return v + p; }; return v; }"));
    const QString outerListing = host.functionListing(QStringLiteral("outer"));
    EXPECT_TRUE(outerListing.contains(QStringLiteral("GETLM\tv"))) << qPrintable(outerListing);
    // The inner function exists only once outer has run its assignment; the listing of outer
    // itself needs no call.
    host.evaluate(QStringLiteral("outer(2)"));
    const QString innerListing = host.functionListing(QStringLiteral("inner"));
    EXPECT_TRUE(innerListing.contains(QStringLiteral("GETW\tv"))) << qPrintable(innerListing);
    EXPECT_TRUE(innerListing.contains(QStringLiteral("GETW\tp"))) << qPrintable(innerListing);
}

TEST(CodeGenerator, ForLoopTestsWithJlt)
{
    MachineTestHost host;
    const QString listing = topLevelListing(host, QStringLiteral("for (i = 0; i < n; i++) {}"));
    EXPECT_TRUE(listing.contains(QStringLiteral("JLT\t"))) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("INCG\ti"))) << qPrintable(listing);
}

TEST(CodeGenerator, ExpressionWithoutEffectsEmitsNothing)
{
    MachineTestHost host;
    // The value of a + b is replaced by that of the next statement, so not even the reads of a and
    // b are emitted. Only the last value, 1, is left for RET.
    EXPECT_EQ(topLevelListing(host, QStringLiteral("a + b; 1")), QStringLiteral("\n\n0000:  NUM_1\n0001:  RET"));
}

TEST(CodeGenerator, MemberIncrementHasItsOwnInstruction)
{
    MachineTestHost host;
    const QString listing = topLevelListing(host, QStringLiteral("o.n++; ++o[k];"));
    EXPECT_TRUE(listing.contains(QStringLiteral("POSTINCP"))) << qPrintable(listing);
    EXPECT_TRUE(listing.contains(QStringLiteral("PREINCP"))) << qPrintable(listing);
}

TEST(CodeGenerator, CallOfAnyValueHasItsOwnInstruction)
{
    MachineTestHost host;
    // The callee is an expression with no name to look up, unlike a call such as f(), which is
    // listed as CALLG. The #2 is the number of arguments.
    const QString listing = topLevelListing(host, QStringLiteral("(function() {})(1, 2)"));
    EXPECT_TRUE(listing.contains(QStringLiteral("CALLV\t#2"))) << qPrintable(listing);
}

// A break that crosses with statements must take their objects off the scope chain before it
// jumps, or names after the loop would still be looked up in o and p. The normal ends of the
// bodies are emitted too, although the break means they are not reached.
TEST(CodeGenerator, JumpsOutOfWithUnwindTheScopeChain)
{
    MachineTestHost host;
    const QString listing = topLevelListing(host, QStringLiteral("while (1) { with (o) { with (p) { break; } } }"));
    // Two for the break, one after each body.
    EXPECT_EQ(listing.count(QStringLiteral("ENDWITH")), 4) << qPrintable(listing);
}

struct ErrorCase
{
    // Becomes part of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char *name;
    const char *script;
    // The bare error text; the test puts "throw: " in front, as the host's run reports an
    // exception.
    const char *message;
};

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
std::ostream &operator<<(std::ostream &out, const ErrorCase &c)
{
    return out << c.name;
}

class GeneratorErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(GeneratorErrors, RaiseSyntaxError)
{
    MachineTestHost host;
    EXPECT_EQ(host.run(QString::fromUtf8(GetParam().script)), QStringLiteral("throw: ") + QString::fromUtf8(GetParam().message));
    // Nothing of the failed text survives: the next text compiles and runs.
    EXPECT_EQ(host.run(QStringLiteral("function ok() { return 2; } ok() + 1")), QStringLiteral("3"));
}

// The last two cases differ in why the label fails: nowhere is not defined at all, while blk is
// found but marks a block, which continue cannot repeat.
const ErrorCase errorCases[] = {
    {"AssignToCall", "f() = 1", "not lsh?"},
    {"IncrementLiteral", "5++", "not lsh?"},
    {"ForInWithInitialiser", "for (var x = 1 in o) ;", "not lsh?"},
    {"BreakOutsideLoop", "break;", "'break' not in a 'for' or 'while' loop"},
    {"UnknownLabel", "while (1) { break nowhere; }", "can't find label nowhere"},
    {"ContinueToBlockLabel", "blk: { while (1) { continue blk; } }", "labeled 'continue' doesn't mark a loop"},
};

INSTANTIATE_TEST_SUITE_P(CodeGenerator, GeneratorErrors, ::testing::ValuesIn(errorCases),
                         [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

TEST(CodeGenerator, CodeUnitBeyondSixteenBitsFailsClearly)
{
    MachineTestHost host;
    // About 30,000 statements of 4 bytes each: more than 65,535 bytes of code.
    QString text = QStringLiteral("var i = 0; while (i < 1) { ");
    // 30,000 times 4 bytes is 120,000, well past the limit. At 2 bytes a statement the body would
    // be 60,000 and fit, so a shorter increment instruction would need a higher count here.
    for (int n = 0; n < 30000; ++n)
        text += QStringLiteral("i++; ");
    text += QStringLiteral("}");
    const QString result = host.run(text);
    EXPECT_TRUE(result.startsWith(QStringLiteral("throw: compiler error: code unit too large"))) << qPrintable(result);
    EXPECT_EQ(host.run(QStringLiteral("1+2")), QStringLiteral("3"));
}

TEST(CodeGenerator, ListingOptionPrintsEveryUnit)
{
    MachineTestHost host;
    testing::internal::CaptureStdout();
    // The option is a global shared by all hosts in the process, so it is cleared again below to
    // keep later tests from printing listings.
    scriptDebugOptions |= ScriptDebugListing;
    host.evaluate(QStringLiteral("function f() { return 1; } f()"));
    scriptDebugOptions &= ~ScriptDebugListing;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("\n\n0000:  NUM_1\n0001:  RET"), std::string::npos) << printed;
    // The first search finds the unit of f, this one the call in the top-level unit. Searching for
    // parts leaves the order of the two units open.
    EXPECT_NE(printed.find("CALLG\tf [idx="), std::string::npos) << printed;
}

} // namespace

namespace {

// Builds a callable object from parameter and body texts, with one record serving both plain calls
// and construction. It closes over the context's scope chain at the time of the call. Nothing
// roots the returned object, so call it before another evaluation, whose collection may take it.
ESObject *functionFromTexts(ESContext *context, const QString &parameters, const QString &body)
{
    ESCompiler compiler(context);
    ESCode *code = compiler.compileFunction(parameters, body);
    ESObject *function = context->newObject(context->functionPrototype(), context->functionClass());
    ESFunction *record = context->newFunction(code->parameterCount, code->localCount, code, context->scopeChain());
    function->call = record;
    function->construct = record;
    return function;
}

TEST(CodeGenerator, CompileFunctionFromTexts)
{
    MachineTestHost host;
    ESContext *context = host.context();
    // With a = 3 and b = 4, c is 12, twice(12) is 24, and the two arguments bring the result to
    // 26. The nested function and the arguments object check that the body is compiled as a full
    // function body.
    ESObject *function = functionFromTexts(context, QStringLiteral("a, b"),
                                           QStringLiteral("var c = a * b; function twice(x) { return 2 * x; } return twice(c) + arguments.length;"));
    const ESValue arguments[] = {ESValue::fromNumber(3), ESValue::fromNumber(4)};
    ESValue result;
    context->callFunction(function, context->globalObject(), 2, arguments, &result);
    ASSERT_TRUE(result.isNumber());
    EXPECT_EQ(result.number, 26.0);
}

TEST(CodeGenerator, CompileFunctionRejectsBadParameters)
{
    MachineTestHost host;
    ESCompiler compiler(host.context());
    // The compiler is called directly rather than through the host's run, so the exception itself
    // arrives here and not its text.
    EXPECT_THROW(compiler.compileFunction(QStringLiteral("a, 5"), QStringLiteral("return a;")), ESException);
}

} // namespace

namespace {

TEST(CodeGenerator, CompileFunctionNeedsANameAfterAComma)
{
    MachineTestHost host;
    ESCompiler compiler(host.context());
    // The body is empty, so the error can come only from the parameter text.
    EXPECT_THROW(compiler.compileFunction(QStringLiteral("a,"), QString()), ESException);
}

TEST(CodeGenerator, CompileFunctionWithoutParametersInsideWith)
{
    MachineTestHost host;
    // The with statement has ended before the function is made, so the helper takes the scope
    // chain as that evaluation left it.
    host.evaluate(QStringLiteral("var o = {x: 7}; var f; with (o) { f = 1; }"));
    ESObject *function = functionFromTexts(host.context(), QString(), QStringLiteral("return 6 * 7;"));
    ESValue result;
    // With a count of 0 there are no arguments to read, so a null array is passed.
    host.context()->callFunction(function, host.context()->globalObject(), 0, nullptr, &result);
    ASSERT_TRUE(result.isNumber());
    EXPECT_EQ(result.number, 42.0);
}

} // namespace
