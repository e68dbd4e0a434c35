#include "script/esobject.h"

#include "script/escontext.h"

void ESObject::reset()
{
    prototype = nullptr;
    value = ESValue();
    call = nullptr;
    construct = nullptr;
    cls = nullptr;
    properties.clear();
    builtinId = -1;
}

ESClass::~ESClass() = default;

void ESClass::getProperty(ESValue *result, ESContext *, ESObject *object, ESAtom *name)
{
    for (ESObject *o = object; o; o = o->prototype) {
        if (const PropertyEntry *entry = o->findOwnProperty(name)) {
            *result = entry->value;
            return;
        }
    }
    *result = ESValue();
}

void ESClass::putProperty(ESContext *, ESObject *object, ESAtom *name, const ESValue &value)
{
    if (PropertyEntry *entry = object->findOwnProperty(name)) {
        // Writes to read-only properties are ignored without an error, as
        // scripts of this language expect.
        if (!(entry->flags & PropertyEntry::ReadOnly))
            entry->value = value;
        return;
    }
    object->appendProperty(name, 0, value);
}

bool ESClass::deleteProperty(ESContext *, ESObject *, ESAtom *)
{
    return false;
}

void ESClass::callBuiltin(ESContext *, ESObject *, ESObject *, int, ESValue *arguments)
{
    arguments[0] = ESValue();
}

ESObject *ESClass::constructBuiltin(ESContext *, ESObject *, int, const ESValue *)
{
    return nullptr;
}

ESObject *ESClass::installClass(ESContext *context)
{
    ESObject *object = context->newObject(context->objectPrototype(), context->objectClass());
    context->putProperty(context->globalObject(), internName(QString::fromLatin1(name())),
                         ESValue::fromObject(object));
    return object;
}

ESActivation::~ESActivation() = default;

ESBuiltinMethod *makeBuiltinMethod(ESBuiltinMethod *method, const char *name,
                                   const char *displayName, int argumentCount,
                                   int constructorFlag, int builtinId, const char *help)
{
    method->name = internName(QString::fromLatin1(name));
    method->displayName = internName(QString::fromLatin1(displayName));
    method->argumentCount = argumentCount;
    method->constructorFlag = constructorFlag;
    method->builtinId = builtinId;
    method->help = help;
    return method;
}
