/*
 * Answers a folder row's picture from its open state, and lets a keep-open flag override both the
 * picture and any request to close.
 */
#include "gui/lists/simplefolderitem.h"

#include "gui/images/imagecatalogue.h"

SimpleFolderItem::SimpleFolderItem(Q3ListView *parent, Q3ListViewItem *after, const QString &label)
    : ZorvanListViewItem(parent, after, label)
{
}

SimpleFolderItem::SimpleFolderItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                                   const QString &label)
    : ZorvanListViewItem(parent, after, label)
{
}

void SimpleFolderItem::setKeepOpen(bool keep)
{
    m_keepOpen = keep;
    // Clearing the flag leaves the row open until a later setOpen(false) closes it.
    if (keep)
        setOpen(true);
}

const QPixmap *SimpleFolderItem::pixmap(int column) const
{
    if (column > 0 || m_keepOpen)
        return nullptr;
    return isOpen() ? openFolderPixmap() : folderPixmap();
}

void SimpleFolderItem::setOpen(bool open)
{
    ZorvanListViewItem::setOpen(m_keepOpen || open);
}
