// What the code editor asks of the debugger's windows: the breakpoint window
// (states of source lines, setting, editing), the watch and quick-watch
// windows, the memory window, the source browser and the references window.
// The debugger views install one object; without one the editor's
// breakpoint and watch commands do nothing, every line answers "no
// breakpoint" and the source index is never complete. Lines are 1-based.
#pragma once

#include "foundation/path.h"

class Bookmark;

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

    // The source browser's index: 0 not made, 1 being made, 2 complete.
    virtual int sourceIndexState() { return 0; }
    // The place of the source browser's entry whose key is one of the two
    // texts, or failing that of the first whose name begins with prefix
    // (both compared case-sensitively); false when none matches.
    virtual bool sourceBrowserLocation(const QString &uniqueName, const QString &spelling,
                                       const QString &prefix, Bookmark *place);
    virtual void showSourceBrowser() { }
    // Starts the references window's search for the entity's uses.
    virtual void findReferences(const QString &uniqueName, const QString &name);

    static DebugWindowInterface *installed();
    // Null removes; not owned.
    static void install(DebugWindowInterface *windows);
};
