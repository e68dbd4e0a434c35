/*
 * Shows a register's bit field as a number: the constructor records its place and access, and
 * valueText formats the value in the current radix.
 */
#include "debugviews/numericbitfieldlistviewitem.h"

NumericBitFieldListViewItem::NumericBitFieldListViewItem(Q3ListViewItem *registerRow, int offset, int width,
                                                         const QString &name, int access)
    : BitFieldListViewItemBase(registerRow, name)
{
    isField = true;
    position = quint32(offset);
    this->width = width;
    this->access = access;
    setRenameEnabled(1, true);
}

int NumericBitFieldListViewItem::rtti() const
{
    return 0x4103;
}

QString NumericBitFieldListViewItem::valueText() const
{
    return formatValue(value, valueBits(), m_radix);
}

void NumericBitFieldListViewItem::setRadix(int code)
{
    // The new format has to be set before showValue refreshes the row.
    Radix::setRadix(code);
    showValue();
}
