// The class of String wrappers and String.prototype: "length" comes from the wrapped text, and String's constructor and methods work on plain texts (the language has no regular expressions).
#pragma once

#include "script/escontext.h"

class ESNativeString : public ESClass
{
public:
    ESNativeString();
    ~ESNativeString() override;

    void install(ESContext *cx);

    void getProperty(ESValue *result, ESContext *cx, ESObject *object, ESAtom *name) override;
    void putProperty(ESContext *cx, ESObject *object, ESAtom *name, const ESValue &value) override;

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
};
