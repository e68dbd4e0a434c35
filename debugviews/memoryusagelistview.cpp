/*
 * Opens and closes the rows of the memory-usage tree, by a left click or by a one-entry context
 * menu built anew for each request.
 */
#include "debugviews/memoryusagelistview.h"

#include "debugviews/meterlistviewitem.h"
#include "gui/zorvanpopupmenu.h"

#include <memory>

MemoryUsageListView::MemoryUsageListView(QWidget *parent, const char *name)
    : ZorvanListView(parent, name)
{
    connect(this, &Q3ListView::mouseButtonPressed, this, &MemoryUsageListView::mouseButtonPressed);
    connect(this, &Q3ListView::contextMenuRequested, this,
            &MemoryUsageListView::contextMenuRequested);
}

void MemoryUsageListView::mouseButtonPressed(int button, Q3ListViewItem *row, const QPoint &, int)
{
    if (button == Qt::LeftButton && row)
        row->setOpen(!row->isOpen());
}

ZorvanPopupMenu *MemoryUsageListView::createRowMenu(Q3ListViewItem *row)
{
    // The cast also fails for a null row, so a request below the last row gives no menu.
    if (!dynamic_cast<MeterListViewItem *>(row) || !row->firstChild())
        return nullptr;
    auto *menu = new ZorvanPopupMenu(this);
    const bool open = row->isOpen();
    menu->addAction(open ? tr("&Hide Memory Sections") : tr("&Show Memory Sections"), this,
                    [row, open] { row->setOpen(!open); });
    return menu;
}

void MemoryUsageListView::contextMenuRequested(Q3ListViewItem *row, const QPoint &position, int)
{
    // exec returns only when the menu has closed, so the owner here keeps it alive for that long
    // and then deletes it.
    std::unique_ptr<ZorvanPopupMenu> menu(createRowMenu(row));
    if (menu)
        menu->exec(position);
}
