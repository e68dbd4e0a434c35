/*
 * Lets scripts make functions from text. A call of the Function constructor reaches
 * functionFromTexts, which joins the argument texts, compiles them and wraps the code in a
 * function object with its length and prototype properties. Using new takes the same way through
 * callFunction, so both forms give the same kind of object. install adds the constructor and
 * toString to the existing function prototype.
 */
#include "script/esnativefunction.h"

#include "script/escode.h"
#include "script/escompiler.h"

namespace {

enum FunctionBuiltin {
    FunctionConstructor = 0,
    FunctionToString = 1,
};

// Builds a function from the texts of its parameters and body; the arguments
// are padded to one, so no argument means the body "undefined".
ESObject *functionFromTexts(ESContext *cx, int argc, const ESValue *argv)
{
    QString parameters;
    QString body;
    if (argc <= 1) {
        body = cx->toString(ESContext::argumentAt(argc, argv, 0));
    } else {
        // All arguments but the last are parameter texts: "a", "b", "return a + b" gives the
        // parameter list "a,b" and the last text as the body.
        for (int i = 0; i < argc - 1; ++i) {
            if (i > 0)
                parameters += QLatin1Char(',');
            parameters += cx->toString(argv[i]);
        }
        body = cx->toString(argv[argc - 1]);
    }

    // The compiler and its tree go when it does. The code unit is the
    // function record's and is freed with it; it holds its body's templates.
    ESCode *code = nullptr;
    {
        ESCompiler compiler(cx);
        code = compiler.compileFunction(parameters, body);
    }

    ESObject *function = cx->newObject(cx->functionPrototype(), cx->functionClass());
    // The function closes over the scope chain in force while the constructor runs.
    function->call = cx->newFunction(code->parameterCount, code->localCount, code,
                                     cx->scopeChain());
    // Sharing the record with call makes the new function usable with new as well.
    function->construct = function->call;
    function->value = ESValue::fromAtom(internName(QLatin1StringView("anonymous")));
    // The length comes from the compiled code, not from argc, because one text such as "a,b" can
    // name several parameters.
    function->appendProperty(atomLength,
                             PropertyEntry::ReadOnly | PropertyEntry::DontEnum
                                 | PropertyEntry::DontDelete,
                             ESValue::fromNumber(code->parameterCount));
    // Every function gets a fresh prototype object, whose constructor property points back to the
    // function. Both links are DontEnum, which keeps them out of enumeration.
    ESObject *prototype = cx->constructObject(0, nullptr);
    function->appendProperty(atomPrototype, PropertyEntry::DontEnum, ESValue::fromObject(prototype));
    prototype->appendProperty(atomConstructor, PropertyEntry::DontEnum,
                              ESValue::fromObject(function));
    return function;
}

} // namespace

ESNativeFunction::ESNativeFunction() : ESClass("Function") {}

ESNativeFunction::~ESNativeFunction() = default;

void ESNativeFunction::install(ESContext *cx)
{
    // This object serves twice below: as the prototype belonging to the Function constructor, and
    // as the prototype of the toString function object itself.
    ESObject *prototype = cx->functionPrototype();
    // Read-only, so the 0 that completing the context stores later leaves it 1.
    if (PropertyEntry *length = prototype->findOwnProperty(atomLength))
        length->value = ESValue::fromNumber(1);
    else
        prototype->appendProperty(atomLength,
                                  PropertyEntry::ReadOnly | PropertyEntry::DontEnum
                                      | PropertyEntry::DontDelete,
                                  ESValue::fromNumber(1));
    ESBuiltinMethod method;
    cx->defineBuiltinConstructor(
        *makeBuiltinMethod(&method, "Function", "Function", 1, 1, FunctionConstructor), prototype,
        this);
    makeBuiltinMethod(&method, "toString", "Function.prototype.toString", 0, 0, FunctionToString);
    cx->defineBuiltinMethod(prototype, method, prototype, this);
}

void ESNativeFunction::callBuiltin(ESContext *cx, ESObject *function, ESObject *, int argc,
                                   ESValue *argv)
{
    switch (function->builtinId) {
    case FunctionConstructor:
        argv[0] = ESValue::fromObject(functionFromTexts(cx, argc, argv));
        return;
    // The text is fixed; neither the object it is called on nor its source is looked at.
    case FunctionToString:
        argv[0] = ESValue::fromAtom(internName(QLatin1StringView("<<function>>")));
        return;
    default:
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));
    }
}

ESObject *ESNativeFunction::constructBuiltin(ESContext *cx, ESObject *function, int argc,
                                             const ESValue *argv)
{
    if (function->builtinId != FunctionConstructor)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
    ESValue result;
    // callBuiltin would write its result into argv[0], but argv is const here, so the call goes
    // through the context and the result arrives in a separate value.
    cx->callFunction(function, nullptr, argc, argv, &result);
    return result.isObject() ? result.object : nullptr;
}
