// A bit field shown as a number in the format the user picks.
#pragma once

#include "debugviews/bitfieldlistviewitembase.h"
#include "debugviews/radix.h"

class NumericBitFieldListViewItem : public BitFieldListViewItemBase, public Radix
{
public:
    NumericBitFieldListViewItem(Q3ListViewItem *registerRow, int offset, int width, const QString &name,
                                int access);

    QString valueText() const override;
    void setRadix(int code) override;
    int rtti() const override;
};
