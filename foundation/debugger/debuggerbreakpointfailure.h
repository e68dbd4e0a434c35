// Thrown by the debugger when a breakpoint cannot be set; the message says why.
#pragma once

#include "foundation/hexception.h"

class DebuggerBreakpointFailure : public HException
{
public:
    using HException::HException;
};
