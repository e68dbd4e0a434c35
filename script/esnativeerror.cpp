/*
 * Sets up one kind of script error per class object and creates its instances. install makes the
 * prototype and constructor of the kind, and afterwards calling the constructor and using it with
 * new both end in newError, which links the instance to the prototype kept by install.
 */
#include "script/esnativeerror.h"

ESNativeError::ESNativeError() : ESNativeError("Error") {}

// Every kind reports the class name "Error": Object.prototype.toString and
// the hosts see all error objects alike.
ESNativeError::ESNativeError(const char *kindName) : ESClass("Error"), m_kindName(kindName) {}

ESNativeError::~ESNativeError() = default;

void ESNativeError::install(ESContext *cx)
{
    // Compares the text of the name. The base kind hangs below Object.prototype, the others below
    // Error's prototype, which must therefore exist already.
    const bool isBase = qstrcmp(m_kindName, "Error") == 0;
    ESObject *parent = isBase ? cx->objectPrototype() : cx->errorPrototype(ESNativeKind::Error);
    m_prototype = cx->newObject(parent, this);
    cx->putProperty(m_prototype, internName(QLatin1StringView("name")),
                    ESValue::fromAtom(internName(QLatin1StringView(m_kindName))));
    // Only the base prototype gets the empty message; the other kinds find it through their
    // prototype chain.
    if (isBase)
        cx->putProperty(m_prototype, internName(QLatin1StringView("message")),
                        ESValue::fromAtom(internName(QString())));
    ESBuiltinMethod method;
    makeBuiltinMethod(&method, m_kindName, "Error", 1, 1, 0);
    m_constructor = cx->defineBuiltinConstructor(method, m_prototype, this);
    installed(cx);
}

void ESNativeError::installed(ESContext *) {}

ESObject *ESNativeError::newError(ESContext *cx, int argc, const ESValue *argv)
{
    // Whatever the kind, instances share the Error class; the kind shows in
    // the prototype chain only.
    auto *errorClass = static_cast<ESNativeError *>(cx->errorClass());
    // Before install has run there is no prototype for this kind, so Error's own is used.
    ESObject *error = cx->newObject(m_prototype ? m_prototype : errorClass->m_prototype, errorClass);
    const ESValue message = ESContext::argumentAt(argc, argv, 0);
    // Without a message no property is added, and a lookup finds the inherited empty one. A given
    // message is passed on as it is, not turned into a string.
    if (!message.isUndefined())
        cx->putProperty(error, internName(QLatin1StringView("message")), message);
    return error;
}

void ESNativeError::callBuiltin(ESContext *cx, ESObject *function, ESObject *, int argc,
                                ESValue *argv)
{
    if (function->builtinId != 0)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));
    // argv[0] is both the first argument and the place of the result, so newError reads it before
    // the assignment.
    argv[0] = ESValue::fromObject(newError(cx, argc, argv));
}

ESObject *ESNativeError::constructBuiltin(ESContext *cx, ESObject *function, int argc,
                                          const ESValue *argv)
{
    if (function->builtinId != 0)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
    return newError(cx, argc, argv);
}
