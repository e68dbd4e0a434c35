// The base of the outline window's rows: a list row that knows the 0-based
// line of what it stands for and the text that names it to the editor.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

class OutlineListViewItem : public ZorvanListViewItem
{
public:
    OutlineListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, int line);
    OutlineListViewItem(Q3ListView *parent, Q3ListViewItem *after, int line);

    // 0-based; the window goes to line + 1.
    int line = -1;

    // What identifies the row to the editor when the window goes there.
    virtual QString contents() const { return text(0); }
};
