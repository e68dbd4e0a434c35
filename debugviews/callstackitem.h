// One row of the call stack window: a call frame of the stopped target, with
// its source file and line when it has one. The row's run-time type is the
// frame's number, which is how the window tells the main window which frame
// to select.
#pragma once

#include "foundation/path.h"
#include "gui/lists/zorvanlistviewitem.h"

class CallStackItem : public ZorvanListViewItem
{
public:
    CallStackItem(Q3ListView *view, Q3ListViewItem *after, const Path &file, int line, int frame);

    int rtti() const override { return m_frame; }
    const Path &file() const { return m_file; }
    int line() const { return m_line; }
    int frame() const { return m_frame; }

private:
    Path m_file;
    int m_line;
    int m_frame;
};
