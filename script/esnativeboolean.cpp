/*
 * Implements script booleans: the Boolean constructor and the prototype's toString and valueOf.
 * install registers the three builtins, each with an id, and callBuiltin later picks the code to
 * run from the called function's id. A result goes back through argv[0]. A construct call makes
 * the primitive first and then wraps it in an object.
 */
#include "script/esnativeboolean.h"

namespace {

enum BooleanBuiltin {
    BooleanConstructor = 0,
    BooleanToString = 1,
    BooleanValueOf = 2,
};

} // namespace

ESNativeBoolean::ESNativeBoolean() : ESClass("Boolean") {}

ESNativeBoolean::~ESNativeBoolean() = default;

void ESNativeBoolean::install(ESContext *cx)
{
    ESObject *prototype = cx->booleanPrototype();
    prototype->value = ESValue::fromBoolean(false);
    // The flags keep scripts from changing, listing or deleting this length.
    prototype->appendProperty(atomLength,
                              PropertyEntry::ReadOnly | PropertyEntry::DontEnum
                                  | PropertyEntry::DontDelete,
                              ESValue::fromNumber(1));
    ESBuiltinMethod method;
    cx->defineBuiltinConstructor(
        *makeBuiltinMethod(&method, "Boolean", "Boolean", 1, 1, BooleanConstructor), prototype,
        this);
    // The one descriptor is refilled for each builtin, so each must be defined before the next
    // fill.
    makeBuiltinMethod(&method, "toString", "Boolean.prototype.toString", 0, 0, BooleanToString);
    cx->defineBuiltinMethod(prototype, method, cx->functionPrototype(), this);
    makeBuiltinMethod(&method, "valueOf", "Boolean.prototype.valueOf", 0, 0, BooleanValueOf);
    cx->defineBuiltinMethod(prototype, method, cx->functionPrototype(), this);
}

void ESNativeBoolean::callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject,
                                  int argc, ESValue *argv)
{
    switch (function->builtinId) {
    case BooleanConstructor:
        // The argument is read before argv[0] is overwritten with the result, so argv needs a slot
        // even when argc is 0.
        argv[0] = ESContext::booleanValue(cx->toBoolean(ESContext::argumentAt(argc, argv, 0)));
        return;
    case BooleanToString:
    case BooleanValueOf: {
        // valueOf reports with toString's words, as it always has.
        if (!thisObject || !cx->isBoolean(ESValue::fromObject(thisObject)))
            cx->raiseError(ESNativeKind::TypeError,
                           QStringLiteral("Boolean.prototype.toString called on non-Boolean object"));
        const bool flag = cx->toBoolean(thisObject->value);
        // For an object holding true, toString answers the text atom atomTrue, while valueOf hands
        // back the stored primitive itself.
        if (function->builtinId == BooleanToString)
            argv[0] = ESValue::fromAtom(flag ? atomTrue : atomFalse);
        else
            argv[0] = thisObject->value;
        return;
    }
    default:
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));
    }
}

ESObject *ESNativeBoolean::constructBuiltin(ESContext *cx, ESObject *function, int argc,
                                            const ESValue *argv)
{
    // Only id 0 may construct; toString, with id 1, raises the error.
    if (function->builtinId != BooleanConstructor)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
    ESValue result;
    cx->callFunction(function, nullptr, argc, argv, &result);
    // The call leaves a primitive in result, and new must yield an object.
    cx->wrapPrimitive(&result);
    return result.isObject() ? result.object : nullptr;
}
