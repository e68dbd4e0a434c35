// The class of script arrays: keeps "length" in step with the elements (ordinary properties named by their indexes) and implements the Array constructor and Array.prototype's methods.
#pragma once

#include "script/escontext.h"

class ESNativeArray : public ESClass
{
public:
    ESNativeArray();
    ~ESNativeArray() override;

    void install(ESContext *cx);

    void getProperty(ESValue *result, ESContext *cx, ESObject *object, ESAtom *name) override;
    void putProperty(ESContext *cx, ESObject *object, ESAtom *name, const ESValue &value) override;

    // The index an atom names (its canonical decimal text, 0 to 2147483646), or -1.
    static qint64 indexOfName(const ESAtom *name);

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
};
