// The receiver of DebuggerInterface::readMemoryEntries: first the range, then
// one call per element that could be read (unreadable elements are skipped).
#pragma once

#include <QtGlobal>

class MemoryDump
{
public:
    virtual ~MemoryDump() = default;

    // The elements that follow lie from start on; count is how many were asked.
    virtual void begin(quint32 start, int count) = 0;
    // The element at position (0 = the one at start), zero-extended.
    virtual void addEntry(int position, quint64 value) = 0;
};
