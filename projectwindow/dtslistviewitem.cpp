/*
 * Lets column 1 be renamed in place and records a column's text just before each edit starts, so
 * callers can compare later.
 */
#include "projectwindow/dtslistviewitem.h"

DTSListViewItem::DTSListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                                 const QString &name, const QString &value)
    : ZorvanListViewItem(parent, after, name, value)
    , m_oldValue(value)
{
    setRenameEnabled(1, true);
}

void DTSListViewItem::startRename(int column)
{
    m_oldValue = text(column);
    ZorvanListViewItem::startRename(column);
}
