// A folder row of a list: the closed or open folder picture by its state,
// and a keep-open flag for folders that must stay open.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

class SimpleFolderItem : public ZorvanListViewItem
{
public:
    SimpleFolderItem(Q3ListView *parent, Q3ListViewItem *after, const QString &label);
    SimpleFolderItem(Q3ListViewItem *parent, Q3ListViewItem *after, const QString &label);

    bool keepOpen() const { return m_keepOpen; }
    void setKeepOpen(bool keep);

    // No picture for columns above 0 or while kept open.
    const QPixmap *pixmap(int column) const override;
    // Opens whatever is asked while kept open.
    void setOpen(bool open) override;

private:
    bool m_keepOpen = false;
};
