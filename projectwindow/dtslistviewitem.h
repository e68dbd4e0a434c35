// A property row of the device-tree dialog: its name and value, with the
// value as it was when the current in-place edit began, so the edit can
// keep the value's brackets or quotes.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

class DTSListViewItem : public ZorvanListViewItem
{
public:
    DTSListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, const QString &name,
                    const QString &value);

    QString oldValue() const { return m_oldValue; }
    // Remembers the column's text, then edits it in place.
    void startRename(int column) override;

private:
    QString m_oldValue;
};
