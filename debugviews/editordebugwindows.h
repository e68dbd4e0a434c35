// The debugger windows as the code editor reaches them: breakpoint states
// and changes go to the breakpoint window, watches to the watch window, the
// quick watch runs its dialog, memory goes to the memory window, symbols are
// looked up in the source browser and uses found by the references window.
// The breakpoint window, the source browser and the references window
// install the one object when they are made, and the IDE window when it is;
// a command whose window the host did not make makes it.
#pragma once

#include "editor/debugwindowinterface.h"

class EditorDebugWindows : public DebugWindowInterface
{
public:
    // Installs the process-wide object once.
    static void installOnce();

    int breakpointState(const Path &file, int line, bool *tracepoint) override;
    void setBreakpoint(const Path &file, int line, int state) override;
    void setExpressionBreakpoint(const Path &file, int line, const QString &expression) override;
    void editBreakpoint(const Path &file, int line) override;
    void addWatch(const Path &file, int line, const QString &expression, bool showWindow) override;
    void removeWatch(const Path &file, int line, const QString &expression) override;
    void quickWatch(const Path &file, int line, const QString &expression) override;
    void locateMemory(const QString &address, const QString &size) override;
    int sourceIndexState() override;
    bool sourceBrowserLocation(const QString &uniqueName, const QString &spelling,
                               const QString &prefix, Bookmark *place) override;
    void showSourceBrowser() override;
    void findReferences(const QString &uniqueName, const QString &name) override;
};
