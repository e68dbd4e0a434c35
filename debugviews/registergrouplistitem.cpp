/*
 * Builds a register group's title row, opened at creation, with its name in column 0.
 */
#include "debugviews/registergrouplistitem.h"

RegisterGroupListItem::RegisterGroupListItem(Q3ListView *view, const QString &group)
    : TitleItemWithButtons(view)
{
    setText(0, group);
    setOpen(true);
}

int RegisterGroupListItem::rtti() const
{
    return 0x4100;
}
