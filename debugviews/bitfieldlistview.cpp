/*
 * Builds the rows of registers and their fields from descriptors, fills them from the target and
 * writes edits back. Reading goes down the tree from readAll through readGroup to readRegister,
 * which reads a register once and cuts all its fields out of that one value. An edit goes the
 * other way: onItemRenamed checks the text, merges a field into its register's held value, writes
 * the whole register and reads it again. placeField and bitFieldValue are inverses and must keep
 * agreeing on how a field in two pieces is laid out.
 */
#include "debugviews/bitfieldlistview.h"

#include "debugviews/bitfieldlistviewitem.h"
#include "debugviews/enumeratedbitfieldlistviewitem.h"
#include "debugviews/numericbitfieldlistviewitem.h"
#include "debugviews/registergrouplistitem.h"
#include "gui/commandguard.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"

namespace {

// Gives a mask of the low bits: 3 gives 7. Shifting by 64 is undefined in C++, so 64 wraps to 0
// and is answered with all ones. A width of 0 therefore also gives all ones, which is why callers
// test width2 before they ask for the second piece's mask.
quint64 mask(int bits)
{
    bits %= 64;
    return bits == 0 ? ~quint64(0) : (quint64(1) << bits) - 1;
}

const QList<BitFieldEnumerator> &falseTrue()
{
    static const QList<BitFieldEnumerator> table { { QStringLiteral("False"), 0 }, { QStringLiteral("True"), 1 } };
    return table;
}

// The register value with the field's bits replaced by fieldValue.
quint64 placeField(quint64 registerValue, const BitFieldListViewItemBase &field, quint64 fieldValue)
{
    // The low bits of fieldValue go to the first piece and the bits above them to the second. With
    // 4 bits at 0 and 2 bits at 8, placing 0x25 into 0x0FF first gives 0x0F5, then puts the
    // remaining 2 at bit 8 for 0x2F5.
    const int low = field.width % 64;
    const quint64 lowMask = mask(low) << (field.position % 64);
    registerValue = (registerValue & ~lowMask) | ((fieldValue << (field.position % 64)) & lowMask);
    if (field.width2 != 0) {
        const quint64 highMask = mask(field.width2) << (field.position2 % 64);
        registerValue = (registerValue & ~highMask) | (((fieldValue >> low) << (field.position2 % 64)) & highMask);
    }
    return registerValue;
}

} // namespace

BitFieldListView::BitFieldListView(QWidget *parent, const char *name) : ZorvanListView(parent, name)
{
    addColumn(tr("Register"));
    addColumn(tr("Value"));
    // A negative column turns sorting off, so the rows stay in the order in which they were
    // inserted.
    setSorting(-1);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(true);
    connect(this, qOverload<Q3ListViewItem *, int, const QString &>(&Q3ListView::itemRenamed), this,
            &BitFieldListView::onItemRenamed);
    connect(this, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::pressed), this,
            &BitFieldListView::itemPressed);
}

BitFieldListViewItem *BitFieldListView::createRegisterRow(Q3ListViewItem *parent, quint32 address, int size,
                                                          const QString &name, int access)
{
    return new BitFieldListViewItem(parent, address, size, name, access);
}

BitFieldListViewItemBase *BitFieldListView::createEnumeratedBitFieldRow(
    BitFieldListViewItem *registerRow, int offset, int width, const QString &name, int access,
    const QList<BitFieldEnumerator> &enumerators, int offset2, int width2)
{
    return new EnumeratedBitFieldListViewItem(registerRow, offset, width, name, access, enumerators, offset2,
                                              width2);
}

BitFieldListViewItemBase *BitFieldListView::createBitFieldRow(BitFieldListViewItem *registerRow, int offset,
                                                              int width, const QString &name, int access)
{
    return new NumericBitFieldListViewItem(registerRow, offset, width, name, access);
}

void BitFieldListView::itemPressed(Q3ListViewItem *item, const QPoint &, int column)
{
    // Only a press on a register's value starts an edit here; field rows are not of this type and
    // fall through.
    if (dynamic_cast<BitFieldListViewItem *>(item) && column == 1)
        item->startRename(1);
}

void BitFieldListView::onItemRenamed(Q3ListViewItem *item, int column, const QString &text)
{
    // Handles register rows and field rows alike: a register row is its own target, a field row
    // finds its register in its parent. Each way out after the column test sets the value column
    // again, so the typed text does not stay behind as if it were the value.
    auto *row = dynamic_cast<BitFieldListViewItemBase *>(item);
    if (!row || column != 1)
        return;
    quint64 typed = 0;
    const auto *enumerated = dynamic_cast<EnumeratedBitFieldListViewItem *>(row);
    const bool ok = enumerated ? enumerated->parseText(text, typed) : BitFieldListViewItemBase::parseValue(text, typed);
    auto *registerRow = dynamic_cast<BitFieldListViewItem *>(row);
    if (!registerRow)
        registerRow = dynamic_cast<BitFieldListViewItem *>(row->parent());
    if (!registerRow) {
        row->setText(1, row->hasValue ? row->valueText() : QString());
        return;
    }
    // Text that is no number, or a number wider than the register or field,
    // is told and writes nothing: cut to the bits it would be some other
    // number.
    const bool negative = text.trimmed().startsWith(QLatin1Char('-'));
    const int bits = row->valueBits();
    // A negative number is measured by its magnitude against the signed range, any other against
    // the unsigned one. In 8 bits -128 and 255 fit, -129 and 256 do not. The test for 64 bits
    // comes first and keeps the shift within the type.
    const bool fits = bits >= 64 || (negative ? quint64(0) - typed <= quint64(1) << (bits - 1) : typed <= ::mask(bits));
    if (!ok || !fits) {
        QString message;
        if (ok)
            message = tr("'%1' does not fit in %2 bits").arg(text.trimmed()).arg(bits);
        else if (enumerated)
            message = tr("'%1' is neither a number nor a name of this field").arg(text.trimmed());
        else
            message = tr("'%1' is not a number").arg(text.trimmed());
        row->setText(1, row->hasValue ? row->valueText() : QString());
        // The message is escaped so that a typed "<" or "&" is shown as it is and not taken for
        // markup.
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(), QString(), message.toHtmlEscaped(),
                                ZorvanDialog::Ok);
        return;
    }
    // The target is written by whole registers, so a field's new bits are merged with the other
    // bits of the value that the register row holds.
    const quint64 written = registerRow == row ? typed : placeField(registerRow->value, *row, typed);
    CommandGuard::run([&] { registerRow->writeValue(written); });
    // Shows what the register holds after the write, which need not be what was typed, and
    // refreshes the sibling fields too. Without force, a write-only register is not read back.
    readRegister(registerRow, false);
    // Needed when the read was skipped or failed: setValue has not run then, and the cell would
    // keep the typed text.
    row->setText(1, row->hasValue ? row->valueText() : QString());
}

BitFieldListViewItem *buildRegisterRow(BitFieldListView *view, Q3ListViewItem *groupRow,
                                       const RegisterDescriptor &descriptor)
{
    // The row is made first because the field rows become its children. noAddress is set further
    // down and must be in place before the first read or write, since it decides how the row
    // reaches the target.
    BitFieldListViewItem *row = view->createRegisterRow(groupRow, descriptor.address, int(descriptor.size),
                                                        descriptor.name, descriptor.access);
    row->description = descriptor.description;
    for (const BitFieldDescriptor &field : descriptor.bitFields) {
        BitFieldListViewItemBase *child = nullptr;
        // Named values win over the width, so a one-bit field with names of its own shows those
        // and not False and True. The one-bit case also requires that there is no second piece,
        // because two pieces make more than one bit.
        if (!field.enumerators.isEmpty())
            child = view->createEnumeratedBitFieldRow(row, field.offset, field.width, field.name,
                                                      descriptor.access, field.enumerators, field.offset2,
                                                      field.width2);
        else if (field.width == 1 && field.width2 == 0)
            child = view->createEnumeratedBitFieldRow(row, field.offset, 1, field.name, descriptor.access,
                                                      falseTrue(), 0, 0);
        else
            child = view->createBitFieldRow(row, field.offset, field.width, field.name, descriptor.access);
        // A numeric field in two pieces keeps its second piece, which the
        // create operation is not told.
        child->position2 = field.offset2;
        child->width2 = field.width2;
        if (!field.description.isEmpty())
            child->description = field.description;
        child->rowFlag = descriptor.rowFlag;
    }
    row->noAddress = descriptor.noAddress;
    row->rowFlag = descriptor.rowFlag;
    return row;
}

quint32 bitFieldValue(quint64 registerValue, int offset, int width, int offset2, int width2)
{
    // With 4 bits at 0 and 2 bits at 8, the register value 0x2F5 gives 5 from the first piece and
    // 2 from the second, which is shifted up by 4, so the field is 0x25.
    quint64 value = (registerValue >> (offset % 64)) & mask(width);
    if (width2 != 0)
        value |= ((registerValue >> (offset2 % 64)) & mask(width2)) << (width % 64);
    return quint32(value);
}

void readRegister(BitFieldListViewItem *row, bool force)
{
    if (!row)
        return;
    if (!force && (row->access == RegisterDescriptor::WriteOnly || row->access == RegisterDescriptor::NoAccess))
        return;
    quint64 value = 0;
    if (!row->readValue(row->position, row->width, value))
        return;
    // The fields are computed from the same read as the register, so all the rows show one moment
    // of the target.
    row->setValue(value);
    for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling()) {
        auto *field = dynamic_cast<BitFieldListViewItemBase *>(child);
        if (field && field->isField)
            field->setValue(bitFieldValue(value, int(field->position), field->width, field->position2,
                                          field->width2));
    }
}

void readGroup(Q3ListViewItem *groupRow)
{
    if (!groupRow)
        return;
    for (Q3ListViewItem *child = groupRow->firstChild(); child; child = child->nextSibling()) {
        // The walk stops at the first child that is no register row, so register rows placed after
        // such a child would not be read.
        auto *row = dynamic_cast<BitFieldListViewItem *>(child);
        if (!row)
            break;
        readRegister(row, false);
    }
}

void readAll(Q3ListView *view)
{
    for (Q3ListViewItem *top = view->firstChild(); top; top = top->nextSibling()) {
        if (!dynamic_cast<RegisterGroupListItem *>(top))
            break;
        readGroup(top);
    }
    // Leaves the view without a current row after the refresh.
    view->setCurrentItem(nullptr);
}
