/*
 * Raises a flag while the base class handles a double click, and setOpen consults it to refuse
 * items that do not allow opening that way.
 */
#include "gui/lists/qtxlistview.h"

#include "gui/lists/qtxlistviewitem.h"

namespace QTx {

ListView::ListView(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : Q3ListView(parent, name, flags)
{ }

void ListView::setOpen(Q3ListViewItem *item, bool open)
{
    if (m_inDoubleClick) {
        // An item of another class, or null, counts as not allowing it.
        auto *own = dynamic_cast<ListViewItem *>(item);
        if (!own || !own->opensOnDoubleClick())
            return;
    }
    Q3ListView::setOpen(item, open);
}

void ListView::contentsMouseDoubleClickEvent(QMouseEvent *event)
{
    m_inDoubleClick = true;
    Q3ListView::contentsMouseDoubleClickEvent(event);
    m_inDoubleClick = false;
}

} // namespace QTx
