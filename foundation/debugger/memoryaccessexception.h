// Thrown by the debugger for a read or write of memory the target refuses
// (secured or unmapped), so a view can show the message in place of values.
#pragma once

#include "foundation/hexception.h"

class MemoryAccessException : public HException
{
public:
    using HException::HException;
};
