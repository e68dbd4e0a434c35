#include "gui/lists/adornedlistviewitem.h"

AdornedListViewItem::AdornedListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after)
    : ZorvanListViewItem(parent, after)
{ }

AdornedListViewItem::AdornedListViewItem(Q3ListView *parent, Q3ListViewItem *after)
    : ZorvanListViewItem(parent, after)
{ }

void AdornedListViewItem::showAdornments() { }

void AdornedListViewItem::hideAdornments() { }
