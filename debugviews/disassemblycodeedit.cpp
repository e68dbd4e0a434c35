/*
 * Shows the debugger's listing and keeps caret and execution marker on the right instructions
 * while the listing moves. Commands first change the debugger's state and then call reposition,
 * which reloads the text and turns addresses into lines; while the view is hidden it only records
 * that this is due, and showEvent catches up. The debugger and gotoLine count lines from 1, the
 * caret and the base editor's execution line from 0, so conversions occur throughout.
 */
#include "debugviews/disassemblycodeedit.h"

#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "editor/codeeditcore.h"
#include "foundation/debugger/debuggerinterface.h"
#include "mainwindow/zorvanwindow.h"

namespace {

// The transaction the execution marker moves in.
constexpr int ExecutionLineTransaction = 0xa10;

} // namespace

DisassemblyCodeEdit::DisassemblyCodeEdit(QWidget *parent) : CodeEdit(parent)
{
    setObjectName(QStringLiteral("DisassemblyCodeEdit"));
    setReadOnlyMode(CodeEditCore::Locked, true);
}

DisassemblyCodeEdit::~DisassemblyCodeEdit() = default;

void DisassemblyCodeEdit::setLocation(quint32 address, bool isExecution)
{
    DebuggerInterface *engine = debugger();
    if (!engine)
        return;
    // The debugger has to move its listing first, because reposition asks it for the lines of the
    // addresses stored below.
    engine->setDisassemblyAddress(address);
    m_locatedAddress = address;
    m_executionAddress = address;
    m_hasExecutionAddress = isExecution;
    reposition();
}

void DisassemblyCodeEdit::clearExecution()
{
    // Cleared before the marker is removed, so that a later reposition passes -1 instead of
    // looking up the old address.
    m_hasExecutionAddress = false;
    setExecutionLine(0);
}

void DisassemblyCodeEdit::reloadText()
{
    DebuggerInterface *engine = debugger();
    if (!engine)
        return;
    const QStringList lines = engine->disassemblyLines();
    const QStringList shown = getAllLines();
    bool differs = lines.size() != shown.size();
    for (qsizetype i = lines.size() - 1; !differs && i >= 0; --i)
        differs = lines.at(i) != shown.at(i);
    // Replacing the text only on a difference is what preserves the caret and selection; a
    // differing line count alone is enough to replace it.
    if (differs)
        setText(lines);
    m_reloadPending = false;
}

void DisassemblyCodeEdit::reposition()
{
    // Set before the early returns, so a hidden view or a missing debugger leaves the reload due;
    // reloadText clears it.
    m_reloadPending = true;
    if (!isVisible())
        return;
    DebuggerInterface *engine = debugger();
    if (!engine)
        return;
    reloadText();
    setExecutionLine(m_hasExecutionAddress ? engine->lineOfDisassemblyAddress(m_executionAddress)
                                           : -1);
    // Comes after the marker because setExecutionLine may move the caret too; the located address
    // decides the final position.
    gotoLine(engine->lineOfDisassemblyAddress(m_locatedAddress), -1);
    setCaret({ caret().line, 0 });
    setLeftColumn(0);
}

void DisassemblyCodeEdit::setExecutionLine(int line)
{
    const int index = std::max(line - 1, -1);
    if (index == executionLine())
        return;
    core().beginTransaction(ExecutionLineTransaction, 0);
    // The editor repaints the old and the new line (nothing while hidden).
    CodeEdit::setExecutionLine(index);
    if (index >= 0) {
        gotoLine(line, -1);
        setCaret({ caret().line, 0 });
    }
    core().endTransaction(0);
}

void DisassemblyCodeEdit::shiftDisassembly(bool up)
{
    DebuggerInterface *engine = debugger();
    if (!engine)
        return;
    // Read before the window moves, since afterwards the same line number may belong to another
    // instruction.
    const quint32 caretAddress = engine->addressOfDisassemblyLine(caret().line + 1);
    engine->moveDisassemblyWindow(up);
    reposition();
    if (caretAddress == DebuggerInterface::NoAddress)
        return;
    const int line = engine->lineOfDisassemblyAddress(caretAddress);
    // Undoes the caret move made by reposition, if the instruction is still in the listing. A
    // caret on a line without an address stays where reposition put it.
    if (line != -1)
        gotoLine(line, -1);
}

qint64 DisassemblyCodeEdit::lineAddress(int line)
{
    DebuggerInterface *engine = debugger();
    if (!engine)
        return -1;
    const quint32 address = engine->addressOfDisassemblyLine(line + 1);
    return address == DebuggerInterface::NoAddress ? -1 : qint64(address);
}

int DisassemblyCodeEdit::breakpointState(int line)
{
    BreakpointWindow *window = breakpointWindow();
    const qint64 address = lineAddress(line);
    if (!window || address < 0)
        return -1;
    // Breakpoints are found by their expression text, so the address must be spelled as unpadded
    // lowercase hex: 4096 gives "0x1000".
    const BreakpointListItem *item
            = window->findByExpression(QStringLiteral("0x") + QString::number(address, 16));
    return item ? int(item->state) : -1;
}

void DisassemblyCodeEdit::scrollUp()
{
    CodeEdit::scrollUp();
}

void DisassemblyCodeEdit::lineUp()
{
    // At the top the listing moves first, so the caret can go on up.
    prevLine();
    CodeEdit::lineUp();
}

void DisassemblyCodeEdit::pageUp()
{
    prevLine();
    CodeEdit::pageUp();
}

void DisassemblyCodeEdit::scrollDown()
{
    CodeEdit::scrollDown();
}

void DisassemblyCodeEdit::lineDown()
{
    CodeEdit::lineDown();
    // Checked after the move, because the test depends on the new top line.
    nextLine();
}

void DisassemblyCodeEdit::pageDown()
{
    CodeEdit::pageDown();
    nextPage();
}

void DisassemblyCodeEdit::scrollWindow(int lines)
{
    CodeEdit::scrollWindow(lines);
}

void DisassemblyCodeEdit::nextLine()
{
    // With 100 lines and 20 visible, the listing moves on once the top line reaches 79.
    if (topLine() >= numberOfLines() - visibleLines() - 1)
        shiftDisassembly(false);
}

void DisassemblyCodeEdit::nextPage()
{
    if (numberOfLines() - visibleLines() - 1 < topLine() + visibleLines())
        shiftDisassembly(false);
}

void DisassemblyCodeEdit::prevLine()
{
    if (topLine() == 0 && caret().line == 0)
        shiftDisassembly(true);
}

void DisassemblyCodeEdit::changeMode(int index)
{
    DebuggerInterface *engine = debugger();
    if (!engine)
        return;
    const QStringList modes = engine->disassemblyModes();
    if (index < 0 || index >= modes.size())
        return;
    engine->setDisassemblyMode(modes.at(index));
    reposition();
}

void DisassemblyCodeEdit::refreshDisassembly()
{
    DebuggerInterface *engine = debugger();
    if (!engine)
        return;
    engine->refreshDisassembly();
    reposition();
}

void DisassemblyCodeEdit::settingChanged(const QString &key)
{
    CodeEdit::settingChanged(key);
}

void DisassemblyCodeEdit::showEvent(QShowEvent *event)
{
    CodeEdit::showEvent(event);
    // Qt marks a widget visible before delivering this event, so reposition now passes its
    // visibility check.
    if (m_reloadPending)
        reposition();
}
