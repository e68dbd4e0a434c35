#include "debugviews/enumeratedbitfieldlistviewitem.h"

#include "debugviews/radix.h"

EnumeratedBitFieldListViewItem::EnumeratedBitFieldListViewItem(
    Q3ListViewItem *registerRow, int offset, int width, const QString &name, int access,
    const QList<BitFieldEnumerator> &enumerators, int offset2, int width2)
    : BitFieldListViewItemBase(registerRow, name), m_enumerators(enumerators)
{
    isField = true;
    position = quint32(offset);
    this->width = width;
    position2 = offset2;
    this->width2 = width2;
    this->access = access;
    setRenameEnabled(1, true);
}

int EnumeratedBitFieldListViewItem::rtti() const
{
    return 0x4102;
}

QString EnumeratedBitFieldListViewItem::valueText() const
{
    for (const BitFieldEnumerator &enumerator : m_enumerators)
        if (enumerator.value == value)
            return enumerator.name;
    return formatValue(value, valueBits(), Radix::Hexadecimal);
}

bool EnumeratedBitFieldListViewItem::parseText(const QString &text, quint64 &result) const
{
    for (const BitFieldEnumerator &enumerator : m_enumerators)
        if (enumerator.name.compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
            result = enumerator.value;
            return true;
        }
    return parseValue(text, result);
}
