// Opens a transaction of a code editor's core and closes it on every way out
// of the scope, exceptions included: a transaction left open would hold back
// every later close. The commands outside the core's own file use it.
#pragma once

#include "editor/codeeditcore.h"

class CodeEditGuard
{
public:
    CodeEditGuard(CodeEditCore &core, int openFlags, int kind, int closeFlags = 0)
        : m_core(core), m_closeFlags(closeFlags)
    {
        m_core.beginTransaction(openFlags, kind);
    }
    ~CodeEditGuard() { m_core.endTransaction(m_closeFlags); }
    CodeEditGuard(const CodeEditGuard &) = delete;
    CodeEditGuard &operator=(const CodeEditGuard &) = delete;

private:
    CodeEditCore &m_core;
    int m_closeFlags;
};
