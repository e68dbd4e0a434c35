/*
 * Picks the icon and the sort order of a thread row from one display state that the whole program
 * shares. Both pixmap() and compare() read that state at each call, so a changed marker, colour
 * column or number mask also acts on rows made earlier.
 */
#include "threadswindowlistviewitem.h"

#include "gui/images/imagecatalogue.h"

void ThreadsDisplayState::reset()
{
    // Copied first because the assignment below replaces every member, this set included.
    const QSet<QString> shown = shownTables;
    *this = ThreadsDisplayState();
    shownTables = shown;
}

ThreadsDisplayState &threadsDisplayState()
{
    static ThreadsDisplayState state;
    return state;
}

ThreadsWindowListViewItem::ThreadsWindowListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after)
    : ZorvanListViewItem(parent, after)
{
}

ThreadsWindowListViewItem::ThreadsWindowListViewItem(Q3ListView *parent, Q3ListViewItem *after)
    : ZorvanListViewItem(parent, after)
{
}

ThreadsWindowListViewItem::~ThreadsWindowListViewItem() = default;

const QPixmap *ThreadsWindowListViewItem::pixmap(int column) const
{
    if (column != 0)
        return nullptr;
    const ThreadsDisplayState &state = threadsDisplayState();
    const QString stateText = text(state.colorColumn);
    // The first match wins: a text holding both the first and second markers gets yellow.
    if (stateText.contains(state.firstMarker))
        return yellowStatePixmap();
    if (stateText.contains(state.secondMarker))
        return greenStatePixmap();
    if (stateText.contains(state.thirdMarker))
        return redStatePixmap();
    return greyStatePixmap();
}

int ThreadsWindowListViewItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    const auto *thread = dynamic_cast<const ThreadsWindowListViewItem *>(other);
    if (column == 0) {
        if (!thread)
            return -1;
        return sequenceNumber < thread->sequenceNumber ? -1
                                                       : (sequenceNumber > thread->sequenceNumber ? 1 : 0);
    }
    // The bound keeps the shift inside the 32-bit mask. A mask of 4 marks column 2, where 9 then
    // sorts before 10.
    if (column >= 0 && column < 32 && (threadsDisplayState().sortByNumberMask & (1u << column))) {
        // Text that is not a number reads as 0.
        const qulonglong mine = text(column).toULongLong();
        const qulonglong theirs = other->text(column).toULongLong();
        return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
    }
    return ZorvanListViewItem::compare(other, column, ascending);
}
