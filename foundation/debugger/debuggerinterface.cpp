#include "foundation/debugger/debuggerinterface.h"

#include <atomic>

namespace {

std::atomic<quint64> lastSessionId { 0 };

} // namespace

DebuggerInterface::DebuggerInterface() : m_sessionId(++lastSessionId) {}

DebuggerInterface::~DebuggerInterface() = default;

QStringList DebuggerInterface::addressSpaces()
{
    return {};
}
