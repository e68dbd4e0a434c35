// The class of Number wrappers: the Number constructor, its constants and the methods of Number.prototype.
#pragma once

#include "script/escontext.h"

class ESNativeNumber : public ESClass
{
public:
    ESNativeNumber();
    ~ESNativeNumber() override;

    void install(ESContext *cx);

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
};
