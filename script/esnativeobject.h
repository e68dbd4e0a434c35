// The class of every plain object: the Object constructor and the methods of Object.prototype.
#pragma once

#include "script/escontext.h"

class ESNativeObject : public ESClass
{
public:
    ESNativeObject();
    ~ESNativeObject() override;

    void install(ESContext *cx);

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
};
