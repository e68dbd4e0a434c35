// The class of every function object: the Function constructor, which compiles functions from texts, and Function.prototype's methods.
#pragma once

#include "script/escontext.h"

class ESNativeFunction : public ESClass
{
public:
    ESNativeFunction();
    ~ESNativeFunction() override;

    void install(ESContext *cx);

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
};
