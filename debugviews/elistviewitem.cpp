#include "debugviews/elistviewitem.h"

EListViewItem::EListViewItem(Q3ListView *parent, Q3ListViewItem *after, quint32 address, quint64 count,
                             const QString &text)
    : ZorvanListViewItem(parent, after, QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0')),
                         QString::number(count), text),
      m_address(address),
      m_count(count)
{
}
