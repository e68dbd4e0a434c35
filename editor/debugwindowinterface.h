// What the code editor asks of the debugger's windows: the breakpoint window
// (states of source lines, setting, editing), the watch and quick-watch
// windows and the memory window. The debugger views install one object;
// without one the editor's breakpoint and watch commands do nothing and
// every line answers "no breakpoint". Lines are 1-based.
#pragma once

#include "foundation/path.h"

#include <QString>

class DebugWindowInterface
{
public:
    virtual ~DebugWindowInterface();

    // The state of the breakpoint at the file and line (2 enabled, 3
    // disabled, 4 unsettled) and whether it is a tracepoint; 1 and false
    // when there is none.
    virtual int breakpointState(const Path &file, int line, bool *tracepoint) = 0;
    // Creates an enabled breakpoint for state 2, removes it for state 1,
    // otherwise sets its state.
    virtual void setBreakpoint(const Path &file, int line, int state) = 0;
    virtual void setExpressionBreakpoint(const Path &file, int line, const QString &expression) = 0;
    // The breakpoint's dialog, or the new-breakpoint dialog at the line.
    virtual void editBreakpoint(const Path &file, int line) = 0;
    // showWindow: also show the watch window.
    virtual void addWatch(const Path &file, int line, const QString &expression, bool showWindow) = 0;
    virtual void removeWatch(const Path &file, int line, const QString &expression) = 0;
    // Runs the quick-watch dialog modally, evaluating the expression at once
    // when it is not empty.
    virtual void quickWatch(const Path &file, int line, const QString &expression) = 0;
    // Shows the memory window at the address, with the size.
    virtual void locateMemory(const QString &address, const QString &size) = 0;

    static DebugWindowInterface *installed();
    // Null removes; not owned.
    static void install(DebugWindowInterface *windows);
};
