// The class of script arrays: keeps "length" in step with the elements (a
// store indexed by number, and for holes and sparse indexes ordinary
// properties named by their indexes) and implements the Array constructor
// and Array.prototype's methods.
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
    // Stores element index (0 to 2147483646) of an array and keeps "length"
    // in step; name is the index's atom when the caller has it (else it is
    // made only if the table needs it).
    static void putElement(ESContext *cx, ESObject *object, qint64 index, const ESValue &value,
                           ESAtom *name = nullptr);
    // Sets "length"; a smaller one removes the elements from it on.
    static void setLength(ESContext *cx, ESObject *object, const ESValue &value);

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;
};
