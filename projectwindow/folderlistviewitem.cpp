/*
 * Keeps the picture in column 0 in step with the row's open state, using the row's own icons where
 * they are set and the stock folder pictures where they are null. The static lookup lets callers
 * share one top-level row per text.
 */
#include "projectwindow/folderlistviewitem.h"

#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3listview.h"

FolderListViewItem::FolderListViewItem(Q3ListView *view, Q3ListViewItem *after)
    : ZorvanListViewItem(view, after)
{
    setPixmap(0, *folderPixmap());
}

void FolderListViewItem::setOpen(bool open)
{
    if (open == isOpen())
        return;
    ZorvanListViewItem::setOpen(open);
    if (open)
        setPixmap(0, m_openIcon.isNull() ? *openFolderPixmap() : m_openIcon);
    else
        setPixmap(0, m_closedIcon.isNull() ? *folderPixmap() : m_closedIcon);
}

void FolderListViewItem::setIcons(const QPixmap &open, const QPixmap &closed)
{
    m_openIcon = open;
    m_closedIcon = closed;
    // Applied at once, because setOpen() returns early when the state does not change and would
    // leave the old picture.
    setPixmap(0, isOpen() ? (open.isNull() ? *openFolderPixmap() : open)
                          : (closed.isNull() ? *folderPixmap() : closed));
}

ZorvanListViewItem *FolderListViewItem::findOrCreate(Q3ListView *view, const QString &text,
                                                     const QPixmap *pixmap)
{
    Q3ListViewItem *last = nullptr;
    for (Q3ListViewItem *item = view->firstChild(); item; item = item->nextSibling()) {
        // A match that is not a ZorvanListViewItem gives null, and no second row is made.
        if (item->text(0) == text)
            return dynamic_cast<ZorvanListViewItem *>(item);
        // Ends as the last top-level row, which the new row is placed after; it stays null for an
        // empty view.
        last = item;
    }
    ZorvanListViewItem *row = nullptr;
    if (pixmap) {
        row = new ZorvanListViewItem(view, last);
        row->setPixmap(0, *pixmap);
    } else {
        row = new FolderListViewItem(view, last);
    }
    row->setText(0, text);
    return row;
}
