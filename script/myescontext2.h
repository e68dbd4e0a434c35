// The script console's context: it keeps the GUI responsive while a line
// runs, processing pending events on every eleventh poll, and stops the
// running script once its running flag is cleared (from such an event).
#pragma once

#include "script/escontext.h"

class MyESContext2 : public ESContext
{
public:
    bool poll() override;

    bool isRunning() const { return m_running; }
    void setRunning(bool running) { m_running = running; }
    int pollCount() const { return m_pollCount; }

private:
    int m_pollCount = 0;
    bool m_running = false;
};
