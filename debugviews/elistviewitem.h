// A row of the execution count window: a code address, how often the target
// ran it, and the engine's text for it.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

class EListViewItem : public ZorvanListViewItem
{
public:
    EListViewItem(Q3ListView *parent, Q3ListViewItem *after, quint32 address, quint64 count,
                  const QString &text);

    quint32 address() const { return m_address; }
    quint64 count() const { return m_count; }

private:
    quint32 m_address;
    quint64 m_count;
};
