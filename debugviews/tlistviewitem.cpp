/*
 * Keeps the preceding row as a plain pointer, valid only while that row lives; next() asks the
 * list and gives null at the end.
 */
#include "debugviews/tlistviewitem.h"

TListViewItem::TListViewItem(Q3ListView *parent, TListViewItem *previous, int kind, quint32 address,
                             const QStringList &texts)
    : ZorvanListViewItem(parent, previous), m_kind(kind), m_address(address), m_previous(previous)
{
    for (int column = 0; column < texts.size(); ++column)
        setText(column, texts.at(column));
}

TListViewItem *TListViewItem::next() const
{
    return dynamic_cast<TListViewItem *>(nextSibling());
}
