/*
 * Keeps the items of a list view as a tree of doubly linked siblings below a hidden root item held
 * by the view. A constructor given a parent links the new item at once and then reports it to the
 * view; later changes tell the view from which row its index must be laid out again. Sorting and
 * the making of pending children wait until firstChild() or lastChild() asks for the children, so
 * code that reads m_firstChild or m_next directly sees them as they stand. The iterator at the end
 * walks the whole tree, parents before children.
 */
#include "gui/qt3/q3listviewitem.h"

#include "gui/qt3/q3listview.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

// The root never passes through init(), so it is not reported to the view and has no row of its
// own. It starts open because its children are the top-level rows.
Q3ListViewItem::Q3ListViewItem(Q3ListView *view, Root)
    : m_view(view)
    , m_open(true)
    , m_isRoot(true)
{ }

Q3ListViewItem::Q3ListViewItem(Q3ListView *parent)
{
    // With no sibling to follow, the item goes in front of the others: creating A, B and C this
    // way gives C, B, A until a sort reorders them.
    init(parent ? parent->m_root.get() : nullptr, nullptr);
}

Q3ListViewItem::Q3ListViewItem(Q3ListViewItem *parent)
{
    init(parent, nullptr);
}

Q3ListViewItem::Q3ListViewItem(Q3ListView *parent, Q3ListViewItem *after)
{
    init(parent ? parent->m_root.get() : nullptr, after);
}

Q3ListViewItem::Q3ListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after)
{
    init(parent, after);
}

Q3ListViewItem::Q3ListViewItem(Q3ListView *parent, const QString &l1, const QString &l2,
    const QString &l3, const QString &l4, const QString &l5, const QString &l6, const QString &l7,
    const QString &l8)
{
    // The texts go in before the item is linked, so they are already there when the view hears of
    // it.
    setTexts(l1, l2, l3, l4, l5, l6, l7, l8);
    init(parent ? parent->m_root.get() : nullptr, nullptr);
}

Q3ListViewItem::Q3ListViewItem(Q3ListViewItem *parent, const QString &l1, const QString &l2,
    const QString &l3, const QString &l4, const QString &l5, const QString &l6, const QString &l7,
    const QString &l8)
{
    setTexts(l1, l2, l3, l4, l5, l6, l7, l8);
    init(parent, nullptr);
}

Q3ListViewItem::Q3ListViewItem(Q3ListView *parent, Q3ListViewItem *after, const QString &l1,
    const QString &l2, const QString &l3, const QString &l4, const QString &l5, const QString &l6,
    const QString &l7, const QString &l8)
{
    setTexts(l1, l2, l3, l4, l5, l6, l7, l8);
    init(parent ? parent->m_root.get() : nullptr, after);
}

Q3ListViewItem::Q3ListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, const QString &l1,
    const QString &l2, const QString &l3, const QString &l4, const QString &l5, const QString &l6,
    const QString &l7, const QString &l8)
{
    setTexts(l1, l2, l3, l4, l5, l6, l7, l8);
    init(parent, after);
}

void Q3ListViewItem::setTexts(const QString &l1, const QString &l2, const QString &l3,
    const QString &l4, const QString &l5, const QString &l6, const QString &l7, const QString &l8)
{
    // Only up to the last given label, so that short rows stay small.
    const QString *labels[] = { &l1, &l2, &l3, &l4, &l5, &l6, &l7, &l8 };
    // Only trailing null labels are dropped. Given "a", null, "c" and five nulls, count ends at 3
    // and the null in the middle is kept, so "c" stays in column 2. An empty but non-null label
    // counts as given.
    int count = 8;
    while (count > 0 && labels[count - 1]->isNull())
        --count;
    m_texts.reserve(count);
    for (int i = 0; i < count; ++i)
        m_texts.push_back(*labels[i]);
}

// Without a parent the item stays alone, with no links, until insertItem() takes it.
void Q3ListViewItem::init(Q3ListViewItem *parent, Q3ListViewItem *after)
{
    if (!parent)
        return;
    m_view = parent->m_view;
    parent->linkAfter(this, after);
    // This runs inside the base constructor, so virtual calls made on the item from here reach
    // this class's versions and not a subclass's overrides.
    if (m_view)
        m_view->itemInserted(this);
}

Q3ListViewItem::~Q3ListViewItem()
{
    if (m_isRoot) {
        deleteChildren();
        return;
    }
    // The view is told while the item is still linked and its children still exist, because it has
    // to drop its pointers to the item and to those below it. During a clear this step is skipped
    // for each item.
    if (m_view && !m_view->m_clearing)
        m_view->itemRemoving(this, true);
    deleteChildren();
    if (m_parent)
        m_parent->unlink(this);
}

void Q3ListViewItem::deleteChildren()
{
    // Leaves first, without recursion: a tree read from a file may be
    // hundreds of thousands of levels deep, more than the stack holds. A
    // leaf's destructor has no children to delete, and takes itself out of
    // its parent as it goes.
    Q3ListViewItem *item = this;
    for (;;) {
        // Reads m_firstChild and not firstChild(), which would make the pending children only to
        // delete them.
        while (item->m_firstChild)
            item = item->m_firstChild;
        if (item == this)
            return;
        // Must be read before the delete: the leaf's destructor clears its links and its memory is
        // gone afterwards. That destructor also moves the parent's m_firstChild on to the next
        // sibling, which is how the loop gets ahead.
        Q3ListViewItem *parent = item->m_parent;
        std::unique_ptr<Q3ListViewItem> leaf(item);
        leaf.reset();
        item = parent;
    }
}

// The child must not be linked anywhere when this is called. A sibling that belongs to another
// parent is treated like none at all, and the child goes first.
void Q3ListViewItem::linkAfter(Q3ListViewItem *child, Q3ListViewItem *after)
{
    child->m_parent = this;
    child->setLevel(m_level + 1);
    if (!after || after->m_parent != this) {
        child->m_prev = nullptr;
        child->m_next = m_firstChild;
        if (m_firstChild)
            m_firstChild->m_prev = child;
        m_firstChild = child;
        if (!m_lastChild)
            m_lastChild = child;
    } else {
        child->m_prev = after;
        child->m_next = after->m_next;
        if (after->m_next)
            after->m_next->m_prev = child;
        else
            m_lastChild = child;
        after->m_next = child;
    }
    ++m_childCount;
}

// Leaves the child with null links and no parent, which insertItem() requires before it takes an
// item again. The child's level is not touched; takeItem() resets it, and linkAfter() sets it on a
// move.
void Q3ListViewItem::unlink(Q3ListViewItem *child)
{
    if (child->m_prev)
        child->m_prev->m_next = child->m_next;
    else
        m_firstChild = child->m_next;
    if (child->m_next)
        child->m_next->m_prev = child->m_prev;
    else
        m_lastChild = child->m_prev;
    child->m_prev = child->m_next = nullptr;
    child->m_parent = nullptr;
    --m_childCount;
}

void Q3ListViewItem::setLevel(int level)
{
    // Iterative over the subtree, as deep as it is: a linked item without
    // children, the usual case, costs one step.
    if (m_level == level)
        return;
    // Levels below an item are relative to it, so an unchanged level means that the subtree is
    // already right.
    m_level = level;
    Q3ListViewItem *item = m_firstChild;
    while (item) {
        // The walk reaches a parent before its children, so the parent's level is already the new
        // one here.
        item->m_level = item->m_parent->m_level + 1;
        if (item->m_firstChild) {
            item = item->m_firstChild;
            continue;
        }
        // Climbs from the last child of a branch to the nearest item with a next sibling. Stopping
        // at this item matters: its own next sibling lies outside the subtree and must keep its
        // level.
        while (item != this && !item->m_next)
            item = item->m_parent;
        item = item == this ? nullptr : item->m_next;
    }
}

int Q3ListViewItem::rtti() const
{
    return 0;
}

QString Q3ListViewItem::text(int column) const
{
    if (column < 0 || column >= int(m_texts.size()))
        return QString();
    return m_texts[column];
}

void Q3ListViewItem::setText(int column, const QString &text)
{
    // The upper limit keeps a stray column number from growing the vector without bound.
    if (column < 0 || column > 255)
        return;
    if (column >= int(m_texts.size())) {
        if (text.isEmpty())
            return;
        // Columns skipped over get null texts: setting column 3 of an item with one text leaves
        // four, of which 1 and 2 are null.
        m_texts.resize(column + 1);
    }
    if (m_texts[column] == text)
        return;
    m_texts[column] = text;
    // A new text in the sort column can change the item's place among its siblings, so the order
    // is reported for the parent, not for the item.
    if (m_view && m_view->sortColumn() == column && m_parent)
        m_view->childOrderChanged(m_parent);
    widthChanged(column);
    repaint();
}

const QPixmap *Q3ListViewItem::pixmap(int column) const
{
    // An unset column and a null pixmap both give a null pointer, so callers need one test. The
    // pointer leads into m_pixmaps and does not outlast a setPixmap() that makes the vector grow.
    if (column < 0 || column >= int(m_pixmaps.size()) || m_pixmaps[column].isNull())
        return nullptr;
    return &m_pixmaps[column];
}

void Q3ListViewItem::setPixmap(int column, const QPixmap &pixmap)
{
    if (column < 0 || column > 255)
        return;
    if (column >= int(m_pixmaps.size())) {
        if (pixmap.isNull())
            return;
        m_pixmaps.resize(column + 1);
    }
    // A null pixmap has height 0, so the first pixmap of a column and the removal of one both
    // count as a change of height.
    const int oldHeight = m_pixmaps[column].height();
    m_pixmaps[column] = pixmap;
    if (pixmap.height() != oldHeight)
        invalidateHeight();
    widthChanged(column);
    repaint();
}

QString Q3ListViewItem::key(int column, bool) const
{
    return text(column);
}

// The direction is only handed on to key(). The result must be in ascending terms either way,
// since sortNow() turns the order round itself.
int Q3ListViewItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    return key(column, ascending).localeAwareCompare(other->key(column, ascending));
}

void Q3ListViewItem::sortNow(int column, bool ascending)
{
    if (m_childCount < 2)
        return;
    std::vector<Q3ListViewItem *> children;
    children.reserve(m_childCount);
    // Walks the raw links: firstChild() would find the sort still due and call back into this
    // method.
    for (Q3ListViewItem *c = m_firstChild; c; c = c->m_next)
        children.push_back(c);
    // compare() answers in ascending terms; a descending sort is the
    // ascending order turned round, as list views have always done it.
    std::stable_sort(children.begin(), children.end(),
        [column, ascending](
            Q3ListViewItem *a, Q3ListViewItem *b) { return a->compare(b, column, ascending) < 0; });
    // Turning the list round also turns equal items round: 2a, 1, 2b sorts to 1, 2a, 2b and ends
    // as 2b, 2a, 1.
    if (!ascending)
        std::reverse(children.begin(), children.end());
    Q3ListViewItem *prev = nullptr;
    for (Q3ListViewItem *c : children) {
        c->m_prev = prev;
        if (prev)
            prev->m_next = c;
        prev = c;
    }
    // At least two children are sorted here, so prev is not null.
    prev->m_next = nullptr;
    m_firstChild = children.front();
    m_lastChild = children.back();
}

// Const because plain readers such as firstChild() trigger it. Marking the parent as sorted
// afterwards lets the next reader pass without sorting again.
void Q3ListViewItem::enforceSortOrder() const
{
    if (!m_view || m_view->m_clearing || !m_view->sortPending(this))
        return;
    auto *self = const_cast<Q3ListViewItem *>(this);
    self->sortNow(m_view->sortColumn(), m_view->sortAscending());
    m_view->markSorted(self);
}

void Q3ListViewItem::sortChildItems(int column, bool ascending)
{
    if (column < 0)
        return;
    sortNow(column, ascending);
    if (m_view) {
        // Only an order that matches the view's own sorting may settle the sort the view has due.
        // After a sort by another column the parent is left unmarked.
        if (column == m_view->sortColumn() && ascending == m_view->sortAscending())
            m_view->markSorted(this);
        if (m_isRoot)
            m_view->invalidateFrom(0);
        else if (m_open)
            m_view->itemChangedFrom(this, false);
    }
}

void Q3ListViewItem::setup()
{
    if (!m_view)
        return;
    int h = m_view->fontMetrics().height();
    for (const QPixmap &pm : m_pixmaps)
        h = std::max(h, pm.height());
    // The tallest of font and pixmaps decides, with the margin above and below: a font of 15, a
    // pixmap of 22 and a margin of 1 give 24.
    setHeight(h + 2 * m_view->itemMargin());
}

void Q3ListViewItem::invalidateHeight()
{
    m_configured = false;
    if (m_view)
        m_view->itemChangedFrom(this, true);
}

void Q3ListViewItem::setHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    // The item's own row keeps its top when its height changes; only the rows after it move.
    if (m_view)
        m_view->itemChangedFrom(this, false);
}

void Q3ListViewItem::widthChanged(int column) const
{
    if (m_view && m_configured)
        m_view->itemWidthChanged(this, column);
}

// Adds up the same parts that paintCell() lays out. A text of 40, a margin of 1 and a pixmap of 16
// give 40 + 2 + 17 = 59. A subclass that paints a cell differently has to override both, or the
// widths will not fit.
int Q3ListViewItem::width(const QFontMetrics &metrics, const Q3ListView *view, int column) const
{
    const int margin = view ? view->itemMargin() : 1;
    int w = metrics.horizontalAdvance(text(column)) + 2 * margin;
    if (const QPixmap *pm = pixmap(column))
        w += pm->width() + margin;
    return w;
}

int Q3ListViewItem::widthBound(const Q3ListView *, int) const
{
    return -1;
}

void Q3ListViewItem::paintCell(
    QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    const Q3ListView *view = listView();
    const int margin = view ? view->itemMargin() : 1;
    const bool showSelected = m_selected && (column == 0 || (view && view->allColumnsShowFocus()));
    // Fills the cell before the return for an empty text, so empty cells get their background or
    // highlight too.
    painter->fillRect(0, 0, width, m_height,
        showSelected ? palette.brush(QPalette::Highlight) : palette.brush(QPalette::Base));
    int x = margin;
    if (const QPixmap *pm = pixmap(column)) {
        painter->drawPixmap(x, (m_height - pm->height()) / 2, *pm);
        x += pm->width() + margin;
    }
    const QString t = text(column);
    if (t.isEmpty())
        return;
    QColor pen = palette.color(showSelected ? QPalette::HighlightedText : QPalette::Text);
    // Comes after the selection's choice of colour, so a disabled row has the disabled text colour
    // even when highlighted.
    if (!m_enabled || (view && !view->isEnabled()))
        pen = palette.color(QPalette::Disabled, QPalette::Text);
    painter->setPen(pen);
    // In a cell of width 59 with a 16 wide pixmap and a margin of 1, x is 18 here and 40 remain,
    // just what width() counted for the text.
    const int available = width - x - margin;
    const QString shown = painter->fontMetrics().elidedText(t, Qt::ElideRight, available);
    painter->drawText(QRect(x, 0, available, m_height), alignment | Qt::AlignVCenter, shown);
}

void Q3ListViewItem::paintFocus(QPainter *painter, const QPalette &palette, const QRect &rect)
{
    painter->save();
    QPen pen(palette.color(QPalette::Text));
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // An outline drawn with a thin pen reaches one pixel past the rectangle's width and height,
    // hence the smaller rectangle.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void Q3ListViewItem::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    if (!m_view)
        return;
    // The item's own row stays where it is and is only repainted; its children's rows appear or go
    // after it.
    m_view->itemChangedFrom(this, false);
    m_view->repaintItem(this);
    // The signals come last, when the new state is set, and nothing reads the item after them.
    if (open)
        emit m_view->expanded(this);
    else
        emit m_view->collapsed(this);
}

void Q3ListViewItem::setSelected(bool selected)
{
    // Only selecting is refused. Deselecting must still work for an item that is not selectable,
    // because setSelectable() clears the flag first and then calls this.
    if (selected && !m_selectable)
        return;
    if (selected == m_selected)
        return;
    m_selected = selected;
    // In Single mode the view's m_selectedItem and the items' flags change together, so selecting
    // one item deselects the one before. No selectionChanged is emitted from here.
    if (m_view && m_view->selectionMode() == Q3ListView::Single) {
        if (selected) {
            Q3ListViewItem *previous = m_view->m_selectedItem;
            m_view->m_selectedItem = this;
            if (previous && previous != this) {
                previous->m_selected = false;
                previous->repaint();
            }
        } else if (m_view->m_selectedItem == this) {
            m_view->m_selectedItem = nullptr;
        }
    }
    repaint();
}

void Q3ListViewItem::setSelectable(bool selectable)
{
    m_selectable = selectable;
    if (!selectable && m_selected)
        setSelected(false);
}

void Q3ListViewItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    repaint();
}

void Q3ListViewItem::setExpandable(bool expandable)
{
    if (expandable == m_expandable)
        return;
    m_expandable = expandable;
    repaint();
}

void Q3ListViewItem::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // Called while the item still counts as visible. The false keeps the view's pointers to it,
    // since a hidden item stays in the tree.
    if (m_view && !visible)
        m_view->itemRemoving(this, false);
    m_visible = visible;
    if (!m_view || !visible)
        return;
    // A shown item keeps its place among its siblings, so no new sort is
    // due (filters show and hide many rows of sorted lists): only the rows
    // from the nearest shown row above it on are laid out again.
    if (!m_parent->m_isRoot && !m_parent->m_open) {
        m_parent->repaint(); // it may just have gained its branch sign
        return;
    }
    // With siblings A, B (hidden) and C, showing C finds A as the anchor. Everything after A's own
    // row is laid out again, including A's open children, which lie between A and C.
    const Q3ListViewItem *anchor = m_prev;
    while (anchor && !anchor->m_visible)
        anchor = anchor->m_prev;
    if (!anchor)
        anchor = m_parent;
    if (anchor->m_isRoot)
        m_view->invalidateFrom(0);
    else if (m_view->rowValid(anchor))
        m_view->invalidateFrom(anchor->m_row + 1);
    // Otherwise the anchor is already in the part to be laid out again.
}

void Q3ListViewItem::setRenameEnabled(int column, bool enabled)
{
    // Each column is one bit of a 32-bit mask, so column 2 is the value 4, and columns from 32 on
    // cannot be enabled.
    if (column < 0 || column >= 32)
        return;
    if (enabled)
        m_renameColumns |= 1u << column;
    else
        m_renameColumns &= ~(1u << column);
}

bool Q3ListViewItem::renameEnabled(int column) const
{
    return column >= 0 && column < 32 && (m_renameColumns & (1u << column));
}

void Q3ListViewItem::startRename(int column)
{
    if (m_view && renameEnabled(column))
        m_view->startRename(this, column);
}

void Q3ListViewItem::okRename(int column)
{
    if (!m_view || !m_view->m_renameBox)
        return;
    // The text is copied first, so the signals below do not depend on the box still being there.
    // The item already holds the new text when they are sent.
    const QString newText = m_view->m_renameBox->text();
    setText(column, newText);
    emit m_view->itemRenamed(this, column, newText);
    emit m_view->itemRenamed(this, column);
}

void Q3ListViewItem::cancelRename(int) { }

int Q3ListViewItem::depth() const
{
    // Level 1 gives depth 0. The level 0 of an item taken out would give -1 and is raised to 0.
    return std::max(m_level - 1, 0);
}

Q3ListViewItem *Q3ListViewItem::firstChild() const
{
    // Pending children are made before the order is enforced, so that they are sorted along with
    // the others.
    makePendingChildren();
    enforceSortOrder();
    return m_firstChild;
}

Q3ListViewItem *Q3ListViewItem::lastChild() const
{
    makePendingChildren();
    enforceSortOrder();
    return m_lastChild;
}

void Q3ListViewItem::addPendingChildren(int count, int rowHeight)
{
    if (count <= 0)
        return;
    // Counts add up, but the row height of the last call holds for all pending children. In an
    // open, unsorted item with 10 pending rows laid out from row 5, adding more keeps rows 5 to 14
    // and lays out again from row 15.
    const int before = m_pendingChildren;
    m_pendingChildren += count;
    m_pendingHeight = std::max(rowHeight, 0);
    if (!m_view || m_isRoot)
        return;
    // A sorted place can only be found by comparing made items, so the appending below does not
    // apply while a sort column is set.
    if (m_view->sortColumn() >= 0) {
        m_view->childOrderChanged(this);
        return;
    }
    if (!m_open) {
        if (m_childCount == 0 && before == 0)
            repaint(); // it has just gained its branch sign
        return;
    }
    // The rows after the last laid-out pending row (or after the last child)
    // are laid out again.
    if (before > 0 && m_view->pendingRowValid(this, before))
        m_view->invalidateFrom(m_pendingRow + before);
    else if (const Q3ListViewItem *anchor = m_lastChild ? m_lastChild : this;
             m_view->rowValid(anchor))
        m_view->invalidateFrom(anchor->m_row + 1);
    else if (m_view->rowValid(this))
        m_view->invalidateFrom(m_row + 1);
}

void Q3ListViewItem::makePendingChildren() const
{
    if (m_pendingChildren == 0)
        return;
    auto *self = const_cast<Q3ListViewItem *>(this);
    const int count = m_pendingChildren;
    // Cleared before any item is made, so that firstChild() or lastChild() called while they are
    // created does not start the creation again.
    self->m_pendingChildren = 0;
    self->m_pendingRow = -1;
    // The pending rows leave the view's index; the items made take their
    // places as they are linked.
    if (m_view && m_open && m_view->rowValid(this))
        m_view->itemChangedFrom(this, false);
    // An override creates the items with this one as parent. Each should follow the one before it,
    // as items made without a sibling to follow end up in reverse order.
    self->createPendingChildren(count);
}

void Q3ListViewItem::createPendingChildren(int) { }

int Q3ListViewItem::pendingChildrenWidthBound(int) const
{
    return -1;
}

Q3ListViewItem *Q3ListViewItem::parent() const
{
    // The root stays hidden from callers: a top-level item answers null.
    return (m_parent && !m_parent->m_isRoot) ? m_parent : nullptr;
}

Q3ListViewItem *Q3ListViewItem::itemAbove() const
{
    if (!m_view)
        return nullptr;
    const int row = m_view->visibleRowIndex(this);
    return row > 0 ? m_view->itemOfRow(row - 1) : nullptr;
}

Q3ListViewItem *Q3ListViewItem::itemBelow() const
{
    if (!m_view)
        return nullptr;
    const int row = m_view->visibleRowIndex(this);
    // The test for row >= 0 is needed because an item not shown has index -1, and -1 + 1 would
    // name the top row.
    return row >= 0 && row + 1 < int(m_view->m_rows.size()) ? m_view->itemOfRow(row + 1)
                                                            : nullptr;
}

int Q3ListViewItem::itemPos() const
{
    return m_view ? m_view->itemPos(this) : -1;
}

void Q3ListViewItem::insertItem(Q3ListViewItem *item)
{
    // An item that still has a parent is refused; it must be taken out first.
    if (!item || item->m_parent || item == this)
        return;
    linkAfter(item, nullptr);
    if (m_view)
        m_view->itemInserted(item);
}

// The caller owns the item afterwards, since a parent deletes only what is linked below it.
void Q3ListViewItem::takeItem(Q3ListViewItem *item)
{
    if (!item || item->m_parent != this)
        return;
    if (m_view)
        m_view->itemRemoving(item, true);
    unlink(item);
    item->setLevel(0);
}

void Q3ListViewItem::moveItem(Q3ListViewItem *after)
{
    if (!after || after == this || !m_parent || !after->m_parent)
        return;
    Q3ListViewItem *newParent = after->m_parent;
    // Removal without forgetting, so the view's pointers to the item, such as the current one,
    // survive the move.
    if (m_view)
        m_view->itemRemoving(this, false);
    m_parent->unlink(this);
    newParent->linkAfter(this, after);
    if (m_view)
        m_view->itemInserted(this);
}

void Q3ListViewItem::repaint() const
{
    if (m_view)
        m_view->repaintItem(this);
}

Q3ListViewItemIterator::Q3ListViewItemIterator(Q3ListView *view, int flags)
    : m_current(view ? view->firstChild() : nullptr)
    , m_flags(flags)
{
    while (m_current && !matches(m_current))
        m_current = next(m_current);
}

// The walk starts at the item but does not end with its subtree; it goes on to the rows that
// follow, up to the end of the tree.
Q3ListViewItemIterator::Q3ListViewItemIterator(Q3ListViewItem *item, int flags)
    : m_current(item)
    , m_flags(flags)
{
    while (m_current && !matches(m_current))
        m_current = next(m_current);
}

Q3ListViewItemIterator &Q3ListViewItemIterator::operator++()
{
    // The step reads the current item's links, so move on before deleting that item.
    if (m_current) {
        do
            m_current = next(m_current);
        while (m_current && !matches(m_current));
    }
    return *this;
}

Q3ListViewItem *Q3ListViewItemIterator::next(Q3ListViewItem *item)
{
    // Goes through firstChild(), so the walk makes pending children and sorts as it descends, into
    // closed items too. For A with children a1 and a2, followed by B, the order is A, a1, a2, B.
    if (Q3ListViewItem *child = item->firstChild())
        return child;
    for (Q3ListViewItem *it = item; it && !it->m_isRoot; it = it->m_parent) {
        if (it->m_next)
            return it->m_next;
    }
    return nullptr;
}

// Every flag given must hold, so a pair of opposites such as Selected and Unselected matches
// nothing, and no flags match every item.
bool Q3ListViewItemIterator::matches(const Q3ListViewItem *item) const
{
    if ((m_flags & Visible) && !item->isVisible())
        return false;
    if ((m_flags & Invisible) && item->isVisible())
        return false;
    if ((m_flags & Selected) && !item->isSelected())
        return false;
    if ((m_flags & Unselected) && item->isSelected())
        return false;
    if ((m_flags & Selectable) && !item->isSelectable())
        return false;
    if ((m_flags & NotSelectable) && item->isSelectable())
        return false;
    return true;
}

bool Q3ListViewItem::acceptDrop(const QMimeData *) const
{
    // Decides by the item's flag alone; an override can look at the data.
    return m_dropEnabled;
}

void Q3ListViewItem::dropped(QDropEvent *) { }
