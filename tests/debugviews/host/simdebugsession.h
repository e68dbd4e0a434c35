// Drives a debug session on the test host window: the debug state goes
// 4 (no session) -> 3 (stopped at the fixture's first stop) -> 2 (running)
// -> 3 (the next stop) ... -> 4, with the main window's signals in the order
// the IDE emits them, and the target moving to each stop (PC, frames,
// registers, memory).
#pragma once

class DebugHostWindow;
class SimDebugger;

class SimDebugSession
{
public:
    SimDebugSession(DebugHostWindow &window, SimDebugger &debugger);
    // Ends a session still running.
    ~SimDebugSession();

    // startingDebugger, onConnect, state 3 at the first stop, invalidate.
    void start();
    // State 2 and startingExecution; the engine cannot be asked meanwhile.
    void run();
    // The next stop: the target moves there, state 3, invalidate. False
    // when the fixture has no further stop (the target keeps running).
    bool stopAtNext();
    // run() then stopAtNext().
    bool step();
    // State 4, stoppingDebugger, onDisconnect; the engine is gone.
    void stop();

    int stopIndex() const { return m_stop; }
    bool isActive() const { return m_active; }

private:
    DebugHostWindow &m_window;
    SimDebugger &m_debugger;
    int m_stop = -1;
    bool m_active = false;
};
