// The class of the Math object: its constants and functions (Math has no constructor).
#pragma once

#include "script/escontext.h"

class ESNativeMath : public ESClass
{
public:
    ESNativeMath();
    ~ESNativeMath() override;

    void install(ESContext *cx);

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
};
