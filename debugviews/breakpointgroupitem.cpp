/*
 * Gives the group rows of the breakpoint window their order, icon and lifetime link to the window,
 * which may hold a pointer to a group as its active or default one.
 */
#include "breakpointgroupitem.h"

#include "debugviews/breakpointwindow.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"

BreakpointGroupItem::BreakpointGroupItem(BreakpointWindow *window, const QString &name)
    : ZorvanListViewItem(window->listView(), ZorvanListView::lastChild(window->listView()), name),
      m_window(window)
{
    setOpen(true);
}

BreakpointGroupItem::~BreakpointGroupItem()
{
    // Lets the window forget its active and default pointers to this group before they dangle.
    m_window->groupDeleted(this);
}

int BreakpointGroupItem::rtti() const
{
    return RTTI;
}

int BreakpointGroupItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    if (other->rtti() == RTTI) {
        const auto *group = static_cast<const BreakpointGroupItem *>(other);
        // The answer ignores the column and the direction; two groups of the same kind fall
        // through to the base class's comparison.
        if (isExceptionGroup != group->isExceptionGroup)
            return isExceptionGroup ? 1 : -1;
    }
    return ZorvanListViewItem::compare(other, column, ascending);
}

const QPixmap *BreakpointGroupItem::pixmap(int column) const
{
    const QPixmap *own = ZorvanListViewItem::pixmap(column);
    if (own && !own->isNull())
        return own;
    return column == 0 ? breakpointGroupPixmap() : nullptr;
}
