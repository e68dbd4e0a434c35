// The class of Boolean wrappers: the Boolean constructor and the methods of Boolean.prototype.
#pragma once

#include "script/escontext.h"

class ESNativeBoolean : public ESClass
{
public:
    ESNativeBoolean();
    ~ESNativeBoolean() override;

    void install(ESContext *cx);

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
};
