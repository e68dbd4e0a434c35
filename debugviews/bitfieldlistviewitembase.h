// What register rows and bit-field rows share: the name, where the value
// sits (a register's address and byte size, a field's bit offset and width,
// and a field's second part), the current value, the access, the
// description and the engine's flags. Setting a value shows it in the value
// column, red when it changed since the last read.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

class BitFieldListViewItemBase : public ZorvanListViewItem
{
public:
    BitFieldListViewItemBase(Q3ListViewItem *parent, const QString &name);
    BitFieldListViewItemBase(Q3ListView *parent, const QString &name);

    virtual void setValue(quint64 value);
    virtual QString name() const { return m_name; }
    // The value as the value column shows it.
    virtual QString valueText() const = 0;

    // Bits of a field, bytes of a register.
    int valueBits() const;
    // A value text in a radix code of Radix, for a value of bits bits.
    static QString formatValue(quint64 value, int bits, int radix);
    // A typed number: "0x" hexadecimal, "0b" binary, a leading 0 octal, else
    // decimal, an optional minus sign; false for anything else.
    static bool parseValue(const QString &text, quint64 &value);

    QString m_name;
    // A register's address or a field's lowest bit.
    quint32 position = 0;
    // A register's bytes or a field's bits.
    int width = 0;
    int position2 = 0;
    int width2 = 0;
    quint64 value = 0;
    bool hasValue = false;
    int access = 0;
    QString description;
    bool noAddress = false;
    bool rowFlag = false;
    bool isField = false;

protected:
    void showValue();
};
