// Where a debugger evaluation resolves its names: the call frame, source file
// and line. Callers build one on the stack for a single call of the debugger.
#pragma once

#include "foundation/path.h"

#include <QString>

struct EvaluationContext
{
    // Every view passes an empty scope.
    QString scope;
    // The engine's own call-frame handle; null evaluates without a frame.
    void *frame = nullptr;
    // The debug information's name of the source file; empty for none.
    Path file;
    // 1-based source line; 0 for none.
    int line = 0;
    // Set by the debugger views; clear for page scripts.
    bool flag = true;
};
