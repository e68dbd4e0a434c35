// The class of error objects: the Error constructor and its five kinds, whose
// objects the whole interpreter throws through ESContext::raiseError.
#pragma once

#include "script/escontext.h"

class ESNativeError : public ESClass
{
public:
    ESNativeError();
    ~ESNativeError() override;

    // Makes this kind's prototype and constructor. Error itself must be
    // installed before the other kinds, whose prototypes inherit from it.
    void install(ESContext *cx);

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
    // Called at the end of install; a hook for kinds that need more.
    virtual void installed(ESContext *cx);

    ESObject *prototypeObject() const { return m_prototype; }
    ESObject *constructorObject() const { return m_constructor; }
    // "Error", "RangeError", ...: the constructor's name and the prototype's "name".
    const char *kindName() const { return m_kindName; }

protected:
    explicit ESNativeError(const char *kindName);

private:
    ESObject *newError(ESContext *cx, int argc, const ESValue *argv);

    const char *m_kindName;
    ESObject *m_prototype = nullptr;
    ESObject *m_constructor = nullptr;
};

class ESNativeEvalError : public ESNativeError
{
public:
    ESNativeEvalError() : ESNativeError("EvalError") {}
};

class ESNativeRangeError : public ESNativeError
{
public:
    ESNativeRangeError() : ESNativeError("RangeError") {}
};

class ESNativeReferenceError : public ESNativeError
{
public:
    ESNativeReferenceError() : ESNativeError("ReferenceError") {}
};

class ESNativeSyntaxError : public ESNativeError
{
public:
    ESNativeSyntaxError() : ESNativeError("SyntaxError") {}
};

class ESNativeTypeError : public ESNativeError
{
public:
    ESNativeTypeError() : ESNativeError("TypeError") {}
};
