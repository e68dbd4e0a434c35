// The global functions and the error objects.
#include "esnativetestsupport.h"

#include "script/esnativeerror.h"
#include "script/esnativeglobal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace esnativetest;

namespace {

class GlobalCalls : public testing::TestWithParam<CallCase>
{
};

TEST_P(GlobalCalls, GivesResult)
{
    expectCall(GetParam());
}

// parseInt takes the first word and needs all of it to be a number: ' 42 abc' gives 42, '42px'
// gives NaN. A lower-case 0x selects base 16 and any other leading 0 base 8, so '010' is 8, while
// '08' and '0X1f' contain characters that are no octal digits and give NaN. The radixes 1 and 99
// and the value 99999999999, which does not fit in 32 bits, give NaN as well. eval returns an
// argument that is not text unchanged.
INSTANTIATE_TEST_SUITE_P(
    Natives, GlobalCalls,
    testing::Values(
        CallCase{"parseIntFirstWord", "parseInt", "", {"' 42 abc'"}, "42"},
        CallCase{"parseIntTrailing", "parseInt", "", {"'42px'"}, "NaN"},
        CallCase{"parseIntHex", "parseInt", "", {"'0x1f'"}, "31"},
        CallCase{"parseIntUpperHexIsOctal", "parseInt", "", {"'0X1f'"}, "NaN"},
        CallCase{"parseIntOctal", "parseInt", "", {"'010'"}, "8"},
        CallCase{"parseIntBadOctal", "parseInt", "", {"'08'"}, "NaN"},
        CallCase{"parseIntRadix", "parseInt", "", {"'ff'", "16"}, "255"},
        CallCase{"parseIntRadixTwo", "parseInt", "", {"'101'", "2"}, "5"},
        CallCase{"parseIntEmpty", "parseInt", "", {"''"}, "NaN"},
        CallCase{"parseIntNegative", "parseInt", "", {"'-12'"}, "-12"},
        CallCase{"parseIntOverflow", "parseInt", "", {"'99999999999'"}, "NaN"},
        CallCase{"parseIntRadixOne", "parseInt", "", {"'1'", "1"}, "NaN"},
        CallCase{"parseIntRadixHuge", "parseInt", "", {"'1'", "99"}, "NaN"},
        CallCase{"parseIntNumber", "parseInt", "", {"12"}, "12"},
        CallCase{"parseFloatWord", "parseFloat", "", {"'3.25 kg'"}, "3.25"},
        CallCase{"parseFloatTenth", "parseFloat", "", {"'0.1'"}, "0.1"},
        CallCase{"parseFloatBad", "parseFloat", "", {"'3.25kg'"}, "NaN"},
        CallCase{"parseFloatExponent", "parseFloat", "", {"'1e3'"}, "1000"},
        CallCase{"isNaNText", "isNaN", "", {"'abc'"}, "true"},
        CallCase{"isNaNNumber", "isNaN", "", {"'12'"}, "false"},
        CallCase{"isFiniteText", "isFinite", "", {"'12'"}, "true"},
        CallCase{"isFiniteInfinity", "isFinite", "", {"Infinity"}, "false"},
        CallCase{"isFiniteNaN", "isFinite", "", {"NaN"}, "false"},
        CallCase{"evalNumber", "eval", "", {"5"}, "5"},
        CallCase{"evalUndefined", "eval", "", {}, "undefined"}),
    callCaseName);

TEST(GlobalNatives, ConstantsAreOrdinaryProperties)
{
    NativeContext c;
    ESContext *cx = c.cx();
    EXPECT_EQ(c.describe(c.path(u"NaN"_qs)), u"NaN"_qs);
    EXPECT_EQ(c.describe(c.path(u"Infinity"_qs)), u"Infinity"_qs);
    // A lookup of a missing name could also look like undefined, so the test asks for the property
    // itself.
    EXPECT_TRUE(cx->hasOwnProperty(cx->globalObject(), internName(u"undefined"_qs)));
    // The write succeeds, unlike one to Math.PI: scripts can replace these global constants.
    cx->putProperty(cx->globalObject(), internName(u"NaN"_qs), ESValue::fromNumber(1));
    EXPECT_EQ(c.describe(c.path(u"NaN"_qs)), u"1"_qs);
    EXPECT_EQ(c.describe(c.path(u"parseInt.length"_qs)), u"2"_qs);
    EXPECT_EQ(c.describe(c.path(u"load.length"_qs)), u"1"_qs);
}

TEST(GlobalNatives, GlobalFunctionsCannotBeConstructed)
{
    NativeContext c;
    try {
        c.construct(u"eval"_qs, {});
        // FAIL returns from the test body, so a construct call that wrongly succeeds is reported
        // and does not reach the catch block.
        FAIL() << "no error";
    } catch (const ESException &e) {
        EXPECT_EQ(c.thrown(e), u"Error: bad signature in builtin construct"_qs);
    }
}

TEST(GlobalNatives, LoadOfAMissingFileIsFalse)
{
    NativeContext c;
    EXPECT_EQ(c.run(u"load"_qs, QString(), {u"'/nonexistent/zorvan-script.js'"_qs}), u"false"_qs);
}

TEST(GlobalNatives, LoadOfADirectoryIsNotAFile)
{
    NativeContext c;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString result = c.run(u"load"_qs, QString(), {QLatin1Char('\'') + dir.path() + QLatin1Char('\'')});
    // Two outcomes pass, false or an error text. A result of true would mean that the directory
    // had been run as a script.
    EXPECT_TRUE(result == u"false"_qs || result.startsWith(u"Error"_qs)) << qPrintable(result);
}

TEST(GlobalNatives, LoadPathsAreKeptInOrderWithDuplicates)
{
    NativeContext c;
    // The cast is unchecked and relies on the global class of the context being an ESNativeGlobal,
    // the type that holds the load paths.
    auto *global = static_cast<ESNativeGlobal *>(c.cx()->globalClass());
    global->addLoadPath(u"/a"_qs);
    global->addLoadPath(u"/b"_qs);
    global->addLoadPath(u"/a"_qs);
    EXPECT_EQ(global->loadPaths(), QStringList({u"/a"_qs, u"/b"_qs, u"/a"_qs}));
}


class ErrorKinds : public testing::TestWithParam<const char *>
{
};

TEST_P(ErrorKinds, ConstructAndCallMakeErrorsOfTheKind)
{
    NativeContext c;
    ESContext *cx = c.cx();
    const QString kind = QString::fromUtf8(GetParam());
    const ESValue ctor = c.path(kind);
    ASSERT_TRUE(ctor.isObject());
    EXPECT_EQ(c.describe(cx->getProperty(ctor.object, atomLength)), u"1"_qs);
    // The value stored in the constructor object is the text Error for all six kinds, not the name
    // of the kind.
    EXPECT_EQ(c.cx()->toString(ctor.object->value), u"Error"_qs);
    const ESValue prototype = cx->getProperty(ctor.object, atomPrototype);
    ESObject *errorPrototype = cx->errorPrototype(ESNativeKind::Error);
    // Error.prototype inherits from Object.prototype, and the prototypes of the other five kinds
    // inherit from Error.prototype. Comparing with errorPrototype for Error itself would ask
    // whether it is its own parent.
    if (kind != u"Error"_qs)
        EXPECT_EQ(prototype.object->prototype, errorPrototype);
    else
        EXPECT_EQ(prototype.object->prototype, cx->objectPrototype());

    ESObject *made = c.construct(kind, {c.text(u"x"_qs)});
    EXPECT_EQ(made->prototype, prototype.object);
    // All kinds share one class object, so an error's kind has to be told from its prototype chain
    // and not from cls.
    EXPECT_EQ(made->cls, cx->errorClass());
    EXPECT_TRUE(cx->hasPrototype(errorPrototype, ESValue::fromObject(made)));
    EXPECT_EQ(c.thrown(ESException(ESValue::fromObject(made))), kind + u": x"_qs);

    // A call without new makes an error object too. The message keeps its type: the number 5 is
    // described as 5, where a string would appear in quotes.
    const ESValue called = c.call(kind, QString(), {u"5"_qs});
    ASSERT_TRUE(called.isObject());
    EXPECT_EQ(c.describe(cx->getProperty(called.object, internName(u"message"_qs))), u"5"_qs);
    // Without an argument the new object gets no message of its own; the empty string read below
    // is inherited from the prototype.
    EXPECT_FALSE(cx->hasOwnProperty(c.construct(kind, {}), internName(u"message"_qs)));
    EXPECT_EQ(c.describe(cx->getProperty(c.construct(kind, {}), internName(u"message"_qs))),
              u"''"_qs);
}

INSTANTIATE_TEST_SUITE_P(Natives, ErrorKinds,
                         testing::Values("Error", "EvalError", "RangeError", "ReferenceError",
                                         "SyntaxError", "TypeError"));

TEST(ErrorNatives, RaiseErrorCarriesKindMessageFileAndLine)
{
    NativeContext c;
    ESContext *cx = c.cx();
    try {
        cx->raiseError(ESNativeKind::RangeError, u"out of range"_qs);
        FAIL() << "raiseError returned";
    } catch (const ESException &e) {
        EXPECT_EQ(c.thrown(e), u"RangeError: out of range"_qs);
        // No evaluation ran: no file name, no line.
        EXPECT_FALSE(cx->hasOwnProperty(e.value().object, internName(u"fileName"_qs)));
        EXPECT_FALSE(cx->hasOwnProperty(e.value().object, internName(u"lineNumber"_qs)));
    }
}

class GlobalScripts : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(GlobalScripts, PrintsResult)
{
    NativeContext c;
    EXPECT_EQ(c.script(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// eval swallows errors, both of syntax and at run time: it returns undefined and the calling
// script goes on, which is why y = 2 is still reached in evalGoesOn. The evaluated text keeps the
// caller's this, so this.v * 2 is 21 * 2 = 42. A String wrapper is evaluated like plain text.
INSTANTIATE_TEST_SUITE_P(
    Natives, GlobalScripts,
    testing::Values(
        ScriptCase{"evalText", "eval('1 + 2')", "3"},
        ScriptCase{"evalWrapper", "eval(new String('2 * 3'))", "6"},
        ScriptCase{"evalSwallows", "eval('null.x')", "undefined"},
        ScriptCase{"evalSyntaxError", "eval('1 +')", "undefined"},
        ScriptCase{"evalSeesThis", "o = {v: 21, f: function () { return eval('this.v * 2'); }}; o.f()",
                   "42"},
        ScriptCase{"evalGoesOn", "x = eval('null.x'); y = 2; y", "2"},
        ScriptCase{"typeError", "e = new TypeError('x'); e.name + ':' + e.message", "'TypeError:x'"},
        ScriptCase{"protoChain", 
                                 "Error.prototype.isPrototypeOf(TypeError.prototype)",
                   "true"},
        ScriptCase{"errorNumberMessage", "typeof Error(5).message", "'number'"},
        ScriptCase{"nanWritable", "NaN = 1; NaN", "1"},
        ScriptCase{"typeErrorIsError", "Error.prototype.isPrototypeOf(new TypeError())", "true"}),
    scriptCaseName);

TEST(GlobalScriptsFiles, LoadRunsFilesFromTheLoadPathsAndRethrows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed, and so flushed, when f goes out of scope, before a script loads it. A
    // failing ASSERT_TRUE leaves only this lambda and not the test.
    auto write = [&](const char *name, const char *text) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("good.js", "loaded = 7;");
    write("bad.js", "x = 1;\n\nnull.x;\n");
    write("self.js", "load('self.js');");
    NativeContext c;
    ESContext *cx = c.cx();
    // The first load path does not exist, so finding good.js shows that the search goes on to the
    // next path.
    static_cast<ESNativeGlobal *>(cx->globalClass())->addLoadPath(u"/nonexistent"_qs);
    static_cast<ESNativeGlobal *>(cx->globalClass())->addLoadPath(dir.path());
    // load gives true here, so && goes on to loaded, which the file has set in the same global
    // object.
    EXPECT_EQ(c.script(u"load('good.js') && loaded"_qs), u"7"_qs);
    EXPECT_EQ(c.script(u"load('missing.js')"_qs), u"false"_qs);

    // Evaluated directly because the test needs the error object and not its text. The outer
    // script has no file name, so the name found in the error can only come from the loaded file.
    const ESCompletion bad = cx->evaluate(QString(), u"load('bad.js')"_qs);
    ASSERT_EQ(bad.type, ESCompletion::Throw);
    ASSERT_TRUE(bad.value.isObject());
    EXPECT_EQ(cx->toString(cx->getProperty(bad.value.object, internName(u"fileName"_qs))),
              dir.path() + u"/bad.js"_qs);
    EXPECT_EQ(c.describe(cx->getProperty(bad.value.object, internName(u"lineNumber"_qs))), u"3"_qs);
    EXPECT_EQ(c.describe(cx->getProperty(bad.value.object, internName(u"name"_qs))),
              u"'TypeError'"_qs);

    // self.js loads itself without end, so a limit on nesting has to stop it. Unlike eval, load
    // lets the error through to the outermost script.
    EXPECT_EQ(c.script(u"load('self.js')"_qs), u"RangeError: eval or load nested too deeply"_qs);
}

TEST(GlobalScriptsFiles, ErrorsOfScriptsCarryFileAndLine)
{
    NativeContext c;
    const ESCompletion completion = c.cx()->evaluate(u"probe.js"_qs, u"x = 1;\nnull.y;\n"_qs);
    ASSERT_EQ(completion.type, ESCompletion::Throw);
    ESObject *error = completion.value.object;
    EXPECT_EQ(c.cx()->toString(c.cx()->getProperty(error, internName(u"fileName"_qs))), u"probe.js"_qs);
    EXPECT_EQ(c.describe(c.cx()->getProperty(error, internName(u"lineNumber"_qs))), u"2"_qs);
    EXPECT_EQ(c.describe(c.cx()->getProperty(error, internName(u"name"_qs))), u"'TypeError'"_qs);
}

} // namespace
