// The class of the global object: the constants NaN, Infinity and undefined and the global functions, and the directories that load() searches.
#pragma once

#include "script/escontext.h"

class ESNativeGlobal : public ESClass
{
public:
    ESNativeGlobal();
    ~ESNativeGlobal() override;

    void install(ESContext *cx);

    // Appends a directory that load() searches after the working directory; duplicates are kept.
    void addLoadPath(const QString &directory);
    const QStringList &loadPaths() const { return m_loadPaths; }

    void callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject, int argc,
                     ESValue *argv) override;
    ESObject *constructBuiltin(ESContext *cx, ESObject *function, int argc,
                               const ESValue *argv) override;

private:
    QStringList m_loadPaths;
    int m_evaluationDepth = 0;
};
