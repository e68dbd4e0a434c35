// The list of the memory-usage window: a left click opens or closes a
// segment row, and the context menu of a segment with sections shows or
// hides them.
#pragma once

#include "gui/lists/zorvanlistview.h"

class Q3ListViewItem;
class ZorvanPopupMenu;

class MemoryUsageListView : public ZorvanListView
{
    Q_OBJECT
public:
    explicit MemoryUsageListView(QWidget *parent = nullptr, const char *name = "memory-usage-list");

    // The context menu of a row; null when it would be empty. The caller
    // owns it.
    ZorvanPopupMenu *createRowMenu(Q3ListViewItem *row);

public slots:
    void mouseButtonPressed(int button, Q3ListViewItem *row, const QPoint &position, int column);
    void contextMenuRequested(Q3ListViewItem *row, const QPoint &position, int column);
};
