/*
 * Drives the window and the engine through one session, keeping the debugging flag, the window's
 * fields and the debug state in step. Within a transition, the running flag and frame index are
 * written before the signals go out, so a slot that reads them sees the new values.
 */
#include "simdebugsession.h"

#include "debughostwindow.h"
#include "simdebugger.h"

SimDebugSession::SimDebugSession(DebugHostWindow &window, SimDebugger &debugger)
    : m_window(window), m_debugger(debugger)
{
    m_window.setDebugState(ZorvanWindow::Reset);
}

SimDebugSession::~SimDebugSession()
{
    if (m_active)
        stop();
}

void SimDebugSession::start()
{
    m_active = true;
    m_debugger.debugging = true;
    m_window.debugger = &m_debugger;
    m_window.targetRunning = false;
    m_window.frameIndex = 0;
    emit m_window.startingDebugger(nullptr, QStringLiteral("Debug"));
    emit m_window.onConnect();
    m_stop = 0;
    // The target must hold this stop's data before the displays are invalidated and read it.
    m_debugger.target().applyStop(m_stop);
    m_window.setDebugState(ZorvanWindow::TargetStopped);
    emit m_window.invalidateDisplayWindows();
}

void SimDebugSession::run()
{
    m_window.targetRunning = true;
    m_window.setDebugState(ZorvanWindow::TargetRunning);
    emit m_window.startingExecution();
}

bool SimDebugSession::stopAtNext()
{
    // With two stops and m_stop at 1, 1 + 1 reaches the size, so nothing changes and stopIndex()
    // stays 1.
    if (m_stop + 1 >= m_debugger.target().stops().size())
        return false;
    ++m_stop;
    m_debugger.target().applyStop(m_stop);
    m_window.targetRunning = false;
    m_window.frameIndex = 0;
    m_window.setDebugState(ZorvanWindow::TargetStopped);
    emit m_window.invalidateDisplayWindows();
    return true;
}

bool SimDebugSession::step()
{
    run();
    return stopAtNext();
}

void SimDebugSession::stop()
{
    m_active = false;
    m_debugger.debugging = false;
    m_window.targetRunning = false;
    m_window.setDebugState(ZorvanWindow::Reset);
    emit m_window.stoppingDebugger();
    emit m_window.onDisconnect();
    // Cleared last, so slots of the two signals above can still reach the engine.
    m_window.debugger = nullptr;
}
