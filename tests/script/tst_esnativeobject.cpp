// Object and Function natives.
#include "esnativetestsupport.h"

using namespace esnativetest;

namespace {

class ObjectCalls : public testing::TestWithParam<CallCase>
{
};

TEST_P(ObjectCalls, GivesResult)
{
    expectCall(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Natives, ObjectCalls,
    testing::Values(
        CallCase{"toStringArray", "Object.prototype.toString", "[1]", {}, "'[object Array]'"},
        CallCase{"toStringGlobal", "Object.prototype.toString", "", {}, "'[object global]'"},
        CallCase{"toStringNumber", "Object.prototype.toString", "5", {}, "'[object Number]'"},
        CallCase{"toStringFunction", "Object.prototype.toString", "Math.abs", {},
                 "'[object Math]'"},
        CallCase{"toStringError", "Object.prototype.toString", "TypeError.prototype", {},
                 "'[object Error]'"},
        CallCase{"toLocaleString", "Object.prototype.toLocaleString", "Math", {},
                 "'[object Math]'"},
        CallCase{"valueOfWrapper", "Object.prototype.valueOf", "5", {}, "5"},
        CallCase{"valueOfArray", "Object.prototype.valueOf", "[1]", {}, "[1]"},
        CallCase{"hasOwnPropertyOwn", "Object.prototype.hasOwnProperty", "Math", {"'PI'"}, "true"},
        CallCase{"hasOwnPropertyInherited", "Object.prototype.hasOwnProperty", "Math",
                 {"'toString'"}, "false"},
        CallCase{"hasOwnPropertyIndex", "Object.prototype.hasOwnProperty", "[7]", {"0"}, "true"},
        CallCase{"isPrototypeOf", "Object.prototype.isPrototypeOf", "Object.prototype", {"[1]"},
                 "true"},
        CallCase{"isPrototypeOfPrimitive", "Object.prototype.isPrototypeOf", "Object.prototype",
                 {"5"}, "false"},
        CallCase{"propertyIsEnumerableConstant", "Object.prototype.propertyIsEnumerable", "Math",
                 {"'PI'"}, "false"},
        CallCase{"propertyIsEnumerableElement", "Object.prototype.propertyIsEnumerable", "[1]",
                 {"0"}, "true"},
        CallCase{"objectOfNumber", "Object", "", {"5"}, "object Number"},
        CallCase{"objectOfNull", "Object", "", {"null"}, "object Object"},
        CallCase{"objectOfArray", "Object", "", {"[1,2]"}, "[1,2]"},
        CallCase{"functionToString", "Function.prototype.toString", "Math.abs", {},
                 "'<<function>>'"}),
    callCaseName);

TEST(ObjectNatives, IsPrototypeOfItselfIsFalse)
{
    NativeContext c;
    const ESValue o = c.literal(u"[]"_qs);
    // The search starts at the prototype of the argument, so an object is not found in its own
    // chain. The value is passed through callValues because parsing [] twice would give two
    // different arrays.
    EXPECT_EQ(c.describe(c.callValues(u"Object.prototype.isPrototypeOf"_qs, o, {o})), u"false"_qs);
}

TEST(ObjectNatives, ConstructorsAndPrototypesAreLinked)
{
    NativeContext c;
    ESContext *cx = c.cx();
    for (const char *name : {"Object", "Function", "Array", "String", "Number", "Boolean", "Date",
                             "Error", "TypeError"}) {
        const ESValue ctor = c.path(QString::fromUtf8(name));
        ASSERT_TRUE(ctor.isObject()) << name;
        // One native serves both new and a plain call, so a change to it affects both ways of
        // using the constructor.
        EXPECT_EQ(ctor.object->construct, ctor.object->call) << name;
        const ESValue proto = cx->getProperty(ctor.object, atomPrototype);
        ASSERT_TRUE(proto.isObject()) << name;
        // The links must form a circle: the prototype found through the constructor has to name
        // that same constructor object.
        EXPECT_EQ(cx->getProperty(proto.object, atomConstructor).object, ctor.object) << name;
    }
    EXPECT_EQ(c.describe(cx->getProperty(cx->functionPrototype(), atomLength)), u"1"_qs);
    EXPECT_EQ(c.describe(c.path(u"Array.length"_qs)), u"0"_qs);
    EXPECT_EQ(c.describe(c.path(u"String.prototype.charAt.length"_qs)), u"1"_qs);
}

class ObjectScripts : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(ObjectScripts, PrintsResult)
{
    NativeContext c;
    EXPECT_EQ(c.script(QString::fromUtf8(GetParam().source)), QString::fromUtf8(GetParam().expected));
}

// The last argument of Function is the body and the ones before it are parameters, so ('a', 'b',
// 'return a + b') has length 2. Parameter texts are joined before parsing: 'a,b' and 'c' make
// three parameters, and 1 + 2 + 3 gives 6, while 'a,' ends where another name is due and raises a
// SyntaxError. Without arguments the body is empty and the call gives undefined. In numberValueOf
// the method taken from Object.prototype still unwraps the Number to 5.
INSTANTIATE_TEST_SUITE_P(
    Natives, ObjectScripts,
    testing::Values(
        ScriptCase{"hasOwn", "({a: 1}).hasOwnProperty('a')", "true"},
        ScriptCase{"hasOwnInherited", "({a: 1}).hasOwnProperty('toString')", "false"},
        ScriptCase{"isPrototypeOf", "Object.prototype.isPrototypeOf({})", "true"},
        ScriptCase{"numberValueOf", 
                                    "n = new Number(5); n.v = Object.prototype.valueOf; n.v()",
                   "5"},
        ScriptCase{"newFunction", "f = new Function('a', 'b', 'return a + b'); f(2, 3)", "5"},
        ScriptCase{"newFunctionLength", "f = new Function('a', 'b', 'return a + b'); f.length",
                   "2"},
        ScriptCase{"functionCall", "Function('return 1')()", "1"},
        ScriptCase{"functionToString", "Function('return 1').toString()", "'<<function>>'"},
        ScriptCase{"functionNoArgument", "Function()()", "undefined"},
        ScriptCase{"badParameters", "Function('a,', '')",
                   "SyntaxError: expected an identifier found end of input"},
        ScriptCase{"joinedParameters", "Function('a,b', 'c', 'return a+b+c')(1, 2, 3)", "6"},
        // A body built from text names globals, as in ECMAScript, even inside with.
        ScriptCase{"bodyNamesGlobals",
                   "x = 1; o = {x: 7}; with (o) { f = Function('return x'); } f()", "1"},
        ScriptCase{"prototypeConstructor", "f = Function(''); f.prototype.constructor == f",
                   "true"}),
    scriptCaseName);

} // namespace
