// A bit field with named values: shows the name of the value the field
// holds (or the number when none is named), and takes a name or a number
// when edited.
#pragma once

#include "debugviews/bitfieldlistviewitembase.h"
#include "foundation/debugger/registerdescriptor.h"

class EnumeratedBitFieldListViewItem : public BitFieldListViewItemBase
{
public:
    EnumeratedBitFieldListViewItem(Q3ListViewItem *registerRow, int offset, int width, const QString &name,
                                   int access, const QList<BitFieldEnumerator> &enumerators, int offset2,
                                   int width2);

    const QList<BitFieldEnumerator> &enumerators() const { return m_enumerators; }
    QString valueText() const override;
    // An enumerator's name (any case) or a number.
    bool parseText(const QString &text, quint64 &value) const;
    int rtti() const override;

private:
    QList<BitFieldEnumerator> m_enumerators;
};
