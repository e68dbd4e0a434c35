// A register row: its bit fields are its children. It reads the register
// from the target (a processor register by evaluating "@" and its name, a
// memory-mapped one from its address) and writes an edited value back.
#pragma once

#include "debugviews/bitfieldlistviewitembase.h"
#include "debugviews/radix.h"

class BitFieldListViewItem : public BitFieldListViewItemBase, public Radix
{
public:
    BitFieldListViewItem(Q3ListViewItem *parent, quint32 address, int size, const QString &name,
                         int access);

    // The register's value; false (and value untouched) when the target
    // cannot give it.
    virtual bool readValue(quint32 address, int size, quint64 &value);
    // Writes the register; failures throw as the engine's do.
    virtual void writeValue(quint64 value);

    QString valueText() const override;
    void setRadix(int code) override;
    int rtti() const override;
};
