/*
 * Looks an address up in a range table and marks the resulting listing line, rejecting a line
 * outside the text before anything is changed.
 */
#include "debugviews/disassemblycodeedit2.h"

#include "editor/codeeditcore.h"

DisassemblyCodeEdit2::DisassemblyCodeEdit2(QWidget *parent) : CodeEdit(parent)
{
    setReadOnlyMode(CodeEditCore::Locked, true);
}

DisassemblyCodeEdit2::~DisassemblyCodeEdit2() = default;

bool DisassemblyCodeEdit2::locateAddress(quint32 address)
{
    quint32 line = 0;
    if (!m_table.find(address, line) || line == 0 || line > quint32(numberOfLines()))
        return false;
    // The execution line counts from 0, gotoLine from 1.
    setExecutionLine(int(line) - 1);
    gotoLine(int(line), -1);
    setCaret({ caret().line, 0 });
    return true;
}
