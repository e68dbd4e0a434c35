// The tree of register groups, registers and their bit fields: column 0
// names, column 1 values, edited in place. The create operations make the
// rows, so a view can make rows of its own kind; the functions below build
// a register's rows from the engine's description and read values.
#pragma once

#include "foundation/debugger/registerdescriptor.h"
#include "gui/lists/zorvanlistview.h"

class BitFieldListViewItem;
class BitFieldListViewItemBase;
class Q3ListViewItem;

class BitFieldListView : public ZorvanListView
{
    Q_OBJECT
public:
    explicit BitFieldListView(QWidget *parent = nullptr, const char *name = nullptr);

    virtual BitFieldListViewItem *createRegisterRow(Q3ListViewItem *parent, quint32 address, int size,
                                                    const QString &name, int access);
    virtual BitFieldListViewItemBase *createEnumeratedBitFieldRow(
        BitFieldListViewItem *registerRow, int offset, int width, const QString &name, int access,
        const QList<BitFieldEnumerator> &enumerators, int offset2, int width2);
    virtual BitFieldListViewItemBase *createBitFieldRow(BitFieldListViewItem *registerRow, int offset,
                                                        int width, const QString &name, int access);

signals:
    void pinToggled(BitFieldListViewItem *item);

public slots:
    // Writes an edited value and reads the register again; text that is
    // not a value puts the shown value back.
    virtual void onItemRenamed(Q3ListViewItem *item, int column, const QString &text);
    void itemPressed(Q3ListViewItem *item, const QPoint &point, int column);
};

// The register's row with a row per bit field.
BitFieldListViewItem *buildRegisterRow(BitFieldListView *view, Q3ListViewItem *groupRow,
                                       const RegisterDescriptor &descriptor);
// The field's value within a register value: the first part, with the
// second part placed above it.
quint32 bitFieldValue(quint64 registerValue, int offset, int width, int offset2, int width2);
// Reads the register and sets its fields; write-only registers and those
// without access are read only when forced. A failed read changes nothing.
void readRegister(BitFieldListViewItem *row, bool force);
void readGroup(Q3ListViewItem *groupRow);
void readAll(Q3ListView *view);
