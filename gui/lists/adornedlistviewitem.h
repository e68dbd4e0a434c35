// A row that edits its value in place with editors laid over it while it is
// the active row. So far only the part the list view drives: showing and
// dropping the editors; the editors themselves come with the property rows.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QObject>

class AdornedListViewItem : public QObject, public ZorvanListViewItem
{
    Q_OBJECT
public:
    AdornedListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after);
    AdornedListViewItem(Q3ListView *parent, Q3ListViewItem *after);

    // Derived rows create their editors here.
    virtual void showAdornments();
    virtual void hideAdornments();
};
