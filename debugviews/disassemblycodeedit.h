// The disassembly window's view: a read-only code editor whose lines are the
// debugger's listing. The debugger keeps the listing and its address window;
// the view keeps the address it is positioned at and the execution address,
// marks the execution line, and moves the debugger's window when the caret
// goes past the top or bottom of the listing.
#pragma once

#include "editor/codeedit.h"

class DisassemblyCodeEdit : public CodeEdit
{
    Q_OBJECT
public:
    explicit DisassemblyCodeEdit(QWidget *parent = nullptr);
    ~DisassemblyCodeEdit() override;

    quint32 locatedAddress() const { return m_locatedAddress; }
    quint32 executionAddress() const { return m_executionAddress; }
    bool hasExecutionAddress() const { return m_hasExecutionAddress; }
    bool reloadPending() const { return m_reloadPending; }

    // Shows the address; with isExecution it also carries the execution
    // marker, else the marker goes.
    void setLocation(quint32 address, bool isExecution);
    // The session ended: the marker goes, and showing the view again does
    // not bring it back.
    void clearExecution();
    // Takes the debugger's listing when a line differs; an unchanged listing
    // leaves caret, selection and scrolling alone.
    void reloadText();
    // After a change of the listing: reloads (or, while hidden, notes that a
    // reload is due) and places the marker and the caret.
    void reposition();
    // line is 1-based; 0 or less removes the marker. The same line again
    // repaints nothing.
    void setExecutionLine(int line);
    // Moves the debugger's window; the caret stays on its instruction.
    void shiftDisassembly(bool up);

    // The address of a 0-based listing line; -1 for a label or none.
    qint64 lineAddress(int line) override;
    // The state of the address breakpoint on the line; -1 for none.
    int breakpointState(int line) override;

public slots:
    void scrollUp() override;
    void lineUp() override;
    void pageUp() override;
    void scrollDown() override;
    void lineDown() override;
    void pageDown() override;
    void scrollWindow(int lines) override;
    void nextLine();
    void nextPage();
    void prevLine();
    void changeMode(int index);
    void refreshDisassembly();
    void settingChanged(const QString &key = QString()) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    quint32 m_locatedAddress = 0;
    quint32 m_executionAddress = 0;
    bool m_hasExecutionAddress = false;
    bool m_reloadPending = false;
};
