// A breakpoint as the debug engine holds it. The engine owns it; the
// breakpoint window hands it back through DebuggerInterface::deleteBreakpoint.
#pragma once

#include <QString>

class DebuggerBreakpoint
{
public:
    virtual ~DebuggerBreakpoint() = default;

    virtual bool isSet() = 0;
    // Why the engine could not set it; empty when it is set.
    virtual QString errorMessage() = 0;
    virtual int firstNumber() = 0;
    virtual void description(QString &text) = 0;
    virtual QString addressText() = 0;
    virtual int secondNumber() = 0;
    virtual bool targetFlag() = 0;
    // Reads the engine's state again (hit counts, address).
    virtual void refresh() = 0;
};
