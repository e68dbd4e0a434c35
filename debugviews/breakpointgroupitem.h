// A named group of the breakpoint window: the user's groups, and one group
// per exception category of the debugger, which sorts after the user's.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

class BreakpointWindow;

class BreakpointGroupItem : public ZorvanListViewItem
{
public:
    enum { RTTI = 0x4001 };

    // A top-level group after the last one, opened.
    BreakpointGroupItem(BreakpointWindow *window, const QString &name);
    ~BreakpointGroupItem() override;

    int rtti() const override;
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;
    const QPixmap *pixmap(int column) const override;

    BreakpointWindow *window() const { return m_window; }
    bool isExceptionGroup = false;

private:
    BreakpointWindow *m_window;
};
