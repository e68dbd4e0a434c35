/*
 * Makes a list row that carries a file, line and frame.
 */
#include "callstackitem.h"

CallStackItem::CallStackItem(Q3ListView *view, Q3ListViewItem *after, const Path &file, int line,
                             int frame)
    : ZorvanListViewItem(view, after), m_file(file), m_line(line), m_frame(frame)
{
}
