/*
 * Gives the registers tree its own row type by overriding the base view's row hook; all arguments
 * pass through unchanged.
 */
#include "debugviews/registerswindowlistview.h"

#include "debugviews/registerswindowlistviewitem.h"

BitFieldListViewItem *RegistersWindowListView::createRegisterRow(Q3ListViewItem *parent, quint32 address,
                                                                 int size, const QString &name, int access)
{
    return new RegistersWindowListViewItem(parent, address, size, name, access);
}
