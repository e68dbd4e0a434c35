// A thread row of the threads window: its thread number and the registers
// the script handed over for it, an icon from its state column and an order
// that keeps the script's row order and reads marked columns as numbers.
// The display state the script sets (colour column, markers, numeric
// columns, table names) is shared by every threads window.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

struct ThreadsDisplayState
{
    quint32 sortByNumberMask = 0;
    int colorColumn = 2;
    QString firstMarker = QStringLiteral("runnable");
    QString secondMarker = QStringLiteral("executing");
    QString thirdMarker = QStringLiteral("wait");
    QStringList tableNames;
    // Not reset by a reload: the user's choice lives as long as the program.
    QSet<QString> shownTables;

    // Back to the defaults; the shown tables stay.
    void reset();
};

ThreadsDisplayState &threadsDisplayState();

class ThreadsWindowListViewItem : public ZorvanListViewItem
{
public:
    ThreadsWindowListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after);
    ThreadsWindowListViewItem(Q3ListView *parent, Q3ListViewItem *after);
    ~ThreadsWindowListViewItem() override;

    const QPixmap *pixmap(int column) const override;
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;

    int threadNumber = 0;
    std::optional<QList<quint64>> registers;
    int sequenceNumber = 0;
};
