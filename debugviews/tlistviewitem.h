// A row of the trace window: one trace record, with its kind (1 for an
// executed instruction), its target address (NoAddress for none) and the
// row before it, so the window can step backwards without a search.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QStringList>

class TListViewItem : public ZorvanListViewItem
{
public:
    static constexpr int InstructionKind = 1;

    TListViewItem(Q3ListView *parent, TListViewItem *previous, int kind, quint32 address,
                  const QStringList &texts);

    int kind() const { return m_kind; }
    quint32 address() const { return m_address; }
    TListViewItem *previous() const { return m_previous; }
    TListViewItem *next() const;

private:
    int m_kind;
    quint32 m_address;
    TListViewItem *m_previous;
};
