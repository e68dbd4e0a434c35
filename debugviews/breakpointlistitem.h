// One breakpoint of the breakpoint window, or one exception the debugger can
// stop on: the whole record of what to stop at, how, and what each debug
// session made of it. The item keeps one engine handle per session it was
// set on, keyed by the session's id (an engine object's address can be
// reused by the next session, its id cannot).
#pragma once

#include "foundation/path.h"
#include "gui/lists/zorvanlistviewitem.h"

#include <QList>
#include <QString>

class BreakpointGroupItem;
class BreakpointWindow;
class DebuggerBreakpoint;

// 0: a code line without a breakpoint (the margin's answer only); 1: removed;
// 2: set; 3: disabled; 4: enabled but not accepted by the target.
using BreakpointState = int;

class BreakpointListItem : public ZorvanListViewItem
{
public:
    enum { RTTI = 0x4000 };
    enum State { CodeLine = 0, Removed = 1, Set = 2, Disabled = 3, NotAccepted = 4 };

    struct TargetEntry
    {
        quint64 session = 0;
        DebuggerBreakpoint *handle = nullptr;
    };

    // Appended to the group; the window is the group's.
    BreakpointListItem(BreakpointGroupItem *group, bool isBreakpoint);
    ~BreakpointListItem() override;

    int rtti() const override;
    // Column 0 names the breakpoint (updateText); the others are read from
    // the record as it stands: 1 its kind, 2 its ignore count, 3 its state.
    QString text(int column) const override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                   int alignment) override;

    BreakpointWindow *window() const { return m_window; }

    // Applies a state through the current debug session, if one is active;
    // the state reached may differ from the one asked for (4 when the
    // target did not accept it).
    void setState(BreakpointState newState);
    void updateText();
    // The line changed under an edit: a reason the engine gave for the old
    // line is asked again for the new one while debugging, and dropped
    // otherwise, so that the row never names a line the breakpoint left.
    void lineMoved();
    bool isTracepoint() const;
    // "Default" is the default trigger, stored as the empty text.
    void setTriggerType(const QString &type);
    // The handle of the current session, or null.
    DebuggerBreakpoint *entryForCurrentTarget() const;
    // Copies the record (not the handles, state or error) from another item.
    void copyRecordFrom(const BreakpointListItem &other);

    // The record. The window, its dialogs and the properties edit it as a
    // whole and then apply it, so it is kept as plain data; whoever changes
    // path or line calls updateText, which also renews the window's index.
    bool isBreakpoint;
    BreakpointState state = Set;
    int ignoreCount = 0;
    QList<TargetEntry> targetEntries;
    bool highlighted = false;
    QString errorText;
    Path path;
    int line = -1;
    bool hardware = false;
    bool reportedFlag = false;
    bool isFunction = false;
    QString expression;
    QString action;
    QString triggerType;
    QString hardwareResource;
    // Never reused: what an undone edit finds the item by.
    const quint64 serial;

private:
    void applyOnTarget(BreakpointState &result);
    void takeEntryForCurrentTarget(bool deleteOnTarget);
    void showState();

    BreakpointWindow *m_window;
};
