/*
 * Numbers each engine object as a session and supplies the fallback answers for engines with one
 * address space and no source positions for frames.
 */
#include "foundation/debugger/debuggerinterface.h"

#include <atomic>

namespace {

// Atomic, so engines constructed on different threads still get distinct numbers.
std::atomic<quint64> lastSessionId { 0 };

} // namespace

DebuggerInterface::DebuggerInterface() : m_sessionId(++lastSessionId) {}

DebuggerInterface::~DebuggerInterface() = default;

QStringList DebuggerInterface::addressSpaces()
{
    return {};
}

void DebuggerInterface::locatePC(quint32) { }

bool DebuggerInterface::sourceLocation(void *, QString &debugFile, Path &source, int &line,
                                       quint32 &pc)
{
    debugFile.clear();
    source = Path();
    line = 0;
    pc = NoAddress;
    return false;
}
