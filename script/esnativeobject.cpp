/*
 * Sets up Object and the methods that other objects can inherit from Object.prototype, and runs
 * them when they are called. install walks a table that pairs each method's names with an id, and
 * callBuiltin switches on that id to choose the work. Most of the work is handed to the context;
 * what is decided here is how to treat a missing this object and a null or undefined argument.
 * Results go out through argv[0], over the first argument.
 */
#include "script/esnativeobject.h"

namespace {

enum ObjectBuiltin {
    ObjectConstructor = 0,
    ObjectToString = 2,
    ObjectToLocaleString = 3,
    ObjectValueOf = 4,
    ObjectHasOwnProperty = 5,
    ObjectIsPrototypeOf = 6,
    ObjectPropertyIsEnumerable = 7,
};

} // namespace

ESNativeObject::ESNativeObject() : ESClass("Object") {}

ESNativeObject::~ESNativeObject() = default;

void ESNativeObject::install(ESContext *cx)
{
    ESObject *prototype = cx->objectPrototype();
    ESBuiltinMethod method;
    cx->defineBuiltinConstructor(*makeBuiltinMethod(&method, "Object", "Object", 1, 1,
                                                    ObjectConstructor),
                                 prototype, this);
    // A new method needs an id in ObjectBuiltin, a row here and a case in callBuiltin; an id
    // without a case ends in the "bad signature" error.
    static const struct
    {
        const char *name;
        const char *displayName;
        int argumentCount;
        int id;
    } methods[] = {
        {"toString", "Object.prototype.toString", 0, ObjectToString},
        {"toLocaleString", "Object.prototype.toLocaleString", 0, ObjectToLocaleString},
        {"valueOf", "Object.prototype.valueOf", 0, ObjectValueOf},
        {"hasOwnProperty", "Object.prototype.hasOwnProperty", 1, ObjectHasOwnProperty},
        {"isPrototypeOf", "Object.prototype.isPrototypeOf", 1, ObjectIsPrototypeOf},
        {"propertyIsEnumerable", "Object.prototype.propertyIsEnumerable", 1,
         ObjectPropertyIsEnumerable},
    };
    for (const auto &m : methods) {
        makeBuiltinMethod(&method, m.name, m.displayName, m.argumentCount, 0, m.id);
        cx->defineBuiltinMethod(prototype, method, cx->functionPrototype(), this);
    }
}

void ESNativeObject::callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject,
                                 int argc, ESValue *argv)
{
    // Copied before any case writes its result over argv[0].
    const ESValue argument = ESContext::argumentAt(argc, argv, 0);
    switch (function->builtinId) {
    case ObjectConstructor:
        // Null and undefined have no object form to convert to, so they take the same path as new
        // Object. Other values go through toObject.
        if (argument.isUndefined() || argument.isNull())
            argv[0] = ESValue::fromObject(cx->constructObject(argc, argv));
        else
            argv[0] = ESValue::fromObject(cx->toObject(argument));
        return;
    case ObjectToString:
    case ObjectToLocaleString: {
        // A call without a this object (a native calling with null) reads as the global object.
        const ESClass *cls = thisObject ? thisObject->cls : cx->globalObject()->cls;
        // An object without a class reads as "[object Object]".
        const QString text = QStringLiteral("[object ") + QLatin1StringView(cls ? cls->name() : "Object")
            + QLatin1Char(']');
        argv[0] = ESValue::fromAtom(internName(text));
        return;
    }
    case ObjectValueOf:
        // On a wrapper this gives the primitive inside it.
        argv[0] = thisObject ? cx->unwrapPrimitive(ESValue::fromObject(thisObject)) : ESValue();
        return;
    case ObjectHasOwnProperty:
        // thisObject is tested first: without one the answer is false and the argument isn't
        // converted to a name at all.
        argv[0] = ESContext::booleanValue(
            thisObject && cx->hasOwnProperty(thisObject, cx->toPropertyName(argument)));
        return;
    case ObjectIsPrototypeOf:
        argv[0] = ESContext::booleanValue(thisObject && cx->hasPrototype(thisObject, argument));
        return;
    case ObjectPropertyIsEnumerable:
        argv[0] = ESContext::booleanValue(
            thisObject && cx->isEnumerable(thisObject, cx->toPropertyName(argument)));
        return;
    default:
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));
    }
}

ESObject *ESNativeObject::constructBuiltin(ESContext *cx, ESObject *function, int argc,
                                           const ESValue *argv)
{
    // The methods of the prototype share this class, so a construct call can arrive with one of
    // their ids; only the constructor's id is accepted.
    if (function->builtinId != ObjectConstructor)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
    return cx->constructObject(argc, argv);
}
