// A grouping row of other lists (the symbols window's groups): its picture
// follows its open state.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QPixmap>

class FolderListViewItem : public ZorvanListViewItem
{
public:
    FolderListViewItem(Q3ListView *view, Q3ListViewItem *after);
    void setOpen(bool open) override;
    void setIcons(const QPixmap &open, const QPixmap &closed);

    // The top-level row with that text, else a new last one: a plain row
    // with the picture when one is given, else a folder row.
    static ZorvanListViewItem *findOrCreate(Q3ListView *view, const QString &text,
                                            const QPixmap *pixmap = nullptr);

private:
    QPixmap m_openIcon;
    QPixmap m_closedIcon;
};
