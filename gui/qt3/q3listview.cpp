/*
 * Shows a tree of items in columns under a header by flattening the shown part of the tree into
 * m_rows, an array that painting, hit-testing and keyboard movement index. A change to an item
 * lays nothing out by itself: it lowers m_validRows and clears m_layoutComplete, and
 * ensureLayout() later rebuilds from the first row that no longer holds. Children an item has not
 * made yet stand in the array as runs of equally high rows, and itemOfRow() makes them when one of
 * their rows is asked for. Mouse and context-menu events reach their handlers through
 * viewportEvent(), shifted into contents coordinates. Code that reads m_rows or an item's m_row
 * needs ensureLayout() before it, or rowValid() as its guard.
 */
#include "gui/qt3/q3listview.h"

#include "gui/lists/shapedtextcache.h"
#include "gui/qt3/q3header.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>

namespace {

// True when candidate is item itself or lies somewhere below it. A null candidate gives false, but
// item must not be null, since its depth is read first.
bool isAtOrBelow(const Q3ListViewItem *candidate, const Q3ListViewItem *item)
{
    // No ancestor above item's depth can be item: the climb stops there, so
    // that removing the items of a deep branch one by one stays linear.
    const int depth = item->depth();
    for (const Q3ListViewItem *p = candidate; p && p->depth() >= depth; p = p->parent()) {
        if (p == item)
            return true;
    }
    return false;
}

} // namespace

Q3ListView::Q3ListView(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QAbstractScrollArea(parent)
    , m_root(new Q3ListViewItem(this, Q3ListViewItem::Root {}))
    , m_header(new Q3Header(this))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (flags)
        setWindowFlags(flags);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a pressed button arrive only with tracking on; updateHover() needs them to
    // send onItem and onViewport.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    // Qt no longer erases the viewport before a paint event, so viewportPaintEvent() has to fill
    // the whole exposed area itself, also when there are no rows.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_header, &Q3Header::geometryNeedsUpdate, this, &Q3ListView::updateGeometries);
    // This can run in the middle of ensureLayout(), when widenForItem() resizes a section.
    // m_totalHeight is then still the old height; ensureLayout() calls updateGeometries() again at
    // its end if the height came out different.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
    connect(m_header, &QHeaderView::sectionClicked, this, &Q3ListView::headerClicked);
    updateGeometries();
}

Q3ListView::~Q3ListView()
{
    // The items are destroyed here in the body, with m_clearing up, rather than along with the
    // members: the view's other members are still alive while item destructors run.
    m_clearing = true;
    m_root.reset();
}

// ---- columns ----

int Q3ListView::addColumn(const QString &label, int width)
{
    // A negative width asks for one that fits the label: a label 50 pixels wide with an item
    // margin of 1 gives 50 + 2 + 12 = 64. The sign also picks the mode below: a column with a
    // given width is Manual, the other is Maximum and grows with its items.
    const int w
        = width >= 0 ? width : fontMetrics().horizontalAdvance(label) + 2 * m_itemMargin + 12;
    const int column = m_header->addLabel(label, w);
    // These three vectors run parallel to the header's logical sections, and widenForItem()
    // indexes both with the same number. A column added or removed has to change the header and
    // all three together, as here and in removeColumn().
    m_widthModes.push_back(width >= 0 ? Manual : Maximum);
    m_contentWidths.push_back(w);
    m_alignments.push_back(Qt::AlignLeft);
    // setResizeMode() reaches only the sections that exist when it is called, so a later column is
    // given its stretching here.
    if (m_resizeMode == AllColumns)
        m_header->setSectionResizeMode(column, QHeaderView::Stretch);
    updateGeometries();
    viewport()->update();
    return column;
}

void Q3ListView::removeColumn(int column)
{
    if (column < 0 || column >= columns())
        return;
    m_header->removeLabel(column);
    m_widthModes.erase(m_widthModes.begin() + column);
    m_contentWidths.erase(m_contentWidths.begin() + column);
    m_alignments.erase(m_alignments.begin() + column);
    updateGeometries();
    viewport()->update();
}

void Q3ListView::setColumnText(int column, const QString &label)
{
    m_header->setLabel(column, label);
}

QString Q3ListView::columnText(int column) const
{
    return m_header->label(column);
}

void Q3ListView::setColumnWidth(int column, int width)
{
    // A negative width becomes 0. Nothing is updated here, because a changed size makes the header
    // send sectionResized, whose handler from the constructor adjusts the scroll range and
    // repaints.
    if (column >= 0 && column < columns())
        m_header->resizeSection(column, std::max(width, 0));
}

int Q3ListView::columnWidth(int column) const
{
    return m_header->sectionSize(column);
}

void Q3ListView::setColumnWidthMode(int column, WidthMode mode)
{
    // Only stored: the column keeps its present width, and the new mode counts the next time
    // widenForItem() or widenForPending() looks at the column.
    if (column >= 0 && column < columns())
        m_widthModes[column] = mode;
}

Q3ListView::WidthMode Q3ListView::columnWidthMode(int column) const
{
    return column >= 0 && column < columns() ? m_widthModes[column] : Manual;
}

int Q3ListView::columnContentWidth(int column) const
{
    // The widest need noted so far, starting from the width addColumn() settled on; the widening
    // methods only raise it. It can exceed the section's size where a cap held the column back,
    // and it is a quarter of INT_MAX when a cell at the cap was left unmeasured.
    return column >= 0 && column < columns() ? m_contentWidths[column] : 0;
}

void Q3ListView::setColumnAlignment(int column, int alignment)
{
    if (column >= 0 && column < columns()) {
        m_alignments[column] = alignment;
        viewport()->update();
    }
}

int Q3ListView::columnAlignment(int column) const
{
    return column >= 0 && column < columns() ? m_alignments[column] : int(Qt::AlignLeft);
}

int Q3ListView::columns() const
{
    return m_header->count();
}

void Q3ListView::setResizeMode(ResizeMode mode)
{
    m_resizeMode = mode;
    // Both the last-section flag and each section's mode are written whatever the new mode is, so
    // that leaving a mode undoes it: going from AllColumns to LastColumn puts the sections back to
    // Interactive before the last one stretches.
    m_header->setStretchLastSection(mode == LastColumn);
    for (int i = 0; i < columns(); ++i)
        m_header->setSectionResizeMode(
            i, mode == AllColumns ? QHeaderView::Stretch : QHeaderView::Interactive);
    updateGeometries();
}

// ---- items ----

Q3ListViewItem *Q3ListView::firstChild() const
{
    return m_root->firstChild();
}

Q3ListViewItem *Q3ListView::lastItem() const
{
    // The last row may lie deep inside an open branch, unlike lastTopLevelItem(), which is the
    // root's last child. If that row is a child not made yet, itemOfRow() makes it.
    ensureLayout();
    return m_rows.empty() ? nullptr : itemOfRow(int(m_rows.size()) - 1);
}

Q3ListViewItem *Q3ListView::lastTopLevelItem() const
{
    return m_root->lastChild();
}

int Q3ListView::childCount() const
{
    return m_root->childCount();
}

void Q3ListView::insertItem(Q3ListViewItem *item)
{
    m_root->insertItem(item);
}

void Q3ListView::takeItem(Q3ListViewItem *item)
{
    if (item)
        m_root->takeItem(item);
}

void Q3ListView::clear()
{
    // An open rename is cancelled first because cancelRename() runs on the item, which must still
    // exist for that.
    finishRename(false);
    m_clearing = true;
    m_root->deleteChildren();
    m_clearing = false;
    // The rows and these five pointers would point at deleted items from here on, so they are
    // dropped before anything can lay out or paint. No selectionChanged or currentChanged is sent
    // for it.
    m_rows.release();
    m_validRows = 0;
    m_currentItem = m_selectedItem = m_anchorItem = m_pressedItem = m_hoverItem = nullptr;
    invalidateFrom(0);
}

// ---- appearance ----

void Q3ListView::setTreeStepSize(int size)
{
    if (size == m_treeStepSize || size < 0)
        return;
    m_treeStepSize = size;
    viewport()->update();
}

void Q3ListView::setItemMargin(int margin)
{
    if (margin == m_itemMargin || margin < 0)
        return;
    m_itemMargin = margin;
    // An item's setup() runs again only when m_configured is off, and only when the layout walks
    // over its row. Clearing the flags and invalidating from row 0 therefore belong together;
    // either one alone would leave old heights in place.
    for (Q3ListViewItemIterator it(this); *it; ++it)
        (*it)->m_configured = false;
    invalidateFrom(0);
}

void Q3ListView::setRootIsDecorated(bool decorated)
{
    if (decorated == m_rootIsDecorated)
        return;
    m_rootIsDecorated = decorated;
    viewport()->update();
}

void Q3ListView::setAllColumnsShowFocus(bool all)
{
    m_allColumnsShowFocus = all;
    viewport()->update();
}

void Q3ListView::setShowSortIndicator(bool show)
{
    m_showSortIndicator = show;
    // m_showSortIndicator keeps the wish even while nothing is sorted and the arrow is hidden.
    // setSorting() calls this method with the stored wish to bring the arrow in line with a new
    // column or direction.
    m_header->setSortIndicatorShown(show && m_sortColumn >= 0);
    if (show && m_sortColumn >= 0)
        m_header->setSortIndicator(
            m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- sorting ----

void Q3ListView::setSorting(int column, bool ascending)
{
    // -1 stands for no sorting. Lower values are folded into it so that the comparison below
    // recognises an unchanged state.
    if (column < -1)
        column = -1;
    if (column == m_sortColumn && ascending == m_ascending)
        return;
    m_sortColumn = column;
    m_ascending = ascending;
    setShowSortIndicator(m_showSortIndicator);
    // Going to -1 invalidates nothing: the rows already laid out stay in their present order.
    if (column >= 0)
        sort();
}

void Q3ListView::sort()
{
    if (m_sortColumn < 0)
        return;
    // No list of children is sorted here. Raising the generation makes sortPending() true for each
    // parent whose own mark is different: with the view at 5 and a parent at 4, its children count
    // as unsorted until markSorted() sets the parent to 5. A new order can move any row, so the
    // layout starts again from the top.
    ++m_sortGeneration;
    invalidateFrom(0);
}

bool Q3ListView::sortPending(const Q3ListViewItem *parent) const
{
    return m_sortColumn >= 0 && parent->m_childSortGeneration != m_sortGeneration;
}

void Q3ListView::markSorted(Q3ListViewItem *parent) const
{
    parent->m_childSortGeneration = m_sortGeneration;
}

void Q3ListView::childOrderChanged(Q3ListViewItem *parent)
{
    // With its mark at 0 the parent is out of date for sortPending() once sort() has moved the
    // generation on. How much is laid out again depends on what is shown: everything for the root,
    // the rows after the parent's own when it is open, and none when it is closed, since its
    // children have no rows.
    parent->m_childSortGeneration = 0;
    if (parent->m_isRoot)
        invalidateFrom(0);
    else if (parent->m_open)
        itemChangedFrom(parent, false);
    else
        parent->repaint(); // it may just have gained its branch sign
}

void Q3ListView::headerClicked(int section)
{
    // With sorting off, a click on the header does not switch it on. Otherwise a click on the
    // sorted column turns the direction round, and one on another column starts ascending.
    if (m_sortColumn < 0)
        return;
    setSorting(section, section == m_sortColumn ? !m_ascending : true);
}

// ---- open, selection, current ----

void Q3ListView::setOpen(Q3ListViewItem *item, bool open)
{
    if (item && item->isOpen() != open)
        item->setOpen(open);
}

void Q3ListView::setSelectionMode(SelectionMode mode)
{
    if (mode == m_selectionMode)
        return;
    // Has to come before the mode changes: clearSelection() goes by the mode still in force,
    // looking at m_selectedItem alone in Single mode and walking the selected items in the others.
    clearSelection();
    m_selectionMode = mode;
}

void Q3ListView::setSelected(Q3ListViewItem *item, bool selected)
{
    if (!item || item->isSelected() == selected || m_selectionMode == NoSelection)
        return;
    // Only selecting is refused for an unselectable item; one that is selected already can still
    // be deselected. Calls that change nothing have returned above without a signal.
    if (selected && !item->isSelectable())
        return;
    item->setSelected(selected);
    emit selectionChanged();
    if (m_selectionMode == Single && selected)
        emit selectionChanged(item);
}

Q3ListViewItem *Q3ListView::selectedItem() const
{
    return m_selectionMode == Single ? m_selectedItem : nullptr;
}

void Q3ListView::clearSelection()
{
    // However many items lose their selection, selectionChanged is sent once at the end, and not
    // at all when nothing was selected.
    bool changed = false;
    if (m_selectionMode == Single) {
        if (m_selectedItem) {
            m_selectedItem->setSelected(false);
            changed = true;
        }
    } else {
        for (Q3ListViewItemIterator it(this, Q3ListViewItemIterator::Selected); *it; ++it) {
            (*it)->setSelected(false);
            changed = true;
        }
    }
    if (changed)
        emit selectionChanged();
}

void Q3ListView::selectAll(bool select)
{
    if (m_selectionMode != Multi && m_selectionMode != Extended)
        return;
    bool changed = false;
    for (Q3ListViewItemIterator it(this); *it; ++it) {
        // Deselecting takes in items that are not selectable; selecting skips them.
        if ((*it)->isSelected() != select && (!select || (*it)->isSelectable())) {
            (*it)->setSelected(select);
            changed = true;
        }
    }
    if (changed)
        emit selectionChanged();
}

void Q3ListView::setCurrentItem(Q3ListViewItem *item)
{
    // An item that belongs to another view, or to none, is refused, while null is accepted and
    // leaves the view without a current item.
    if (item == m_currentItem || (item && item->listView() != this))
        return;
    Q3ListViewItem *previous = m_currentItem;
    m_currentItem = item;
    if (previous)
        previous->repaint();
    if (item) {
        item->repaint();
        // In Single mode the selection follows the current item; in the other modes the callers
        // decide it. m_currentItem is already the new item when selectionChanged goes out, and
        // currentChanged follows after that.
        if (m_selectionMode == Single && item->isSelectable())
            setSelected(item, true);
    }
    emit currentChanged(item);
}

void Q3ListView::selectRange(Q3ListViewItem *from, Q3ListViewItem *to)
{
    // A row index of -1 means the item is not shown. With the start hidden and the end at row 7, a
    // becomes 7 too and just that row is selected. Nothing is deselected here: callers that want
    // the range alone clear the selection first.
    int a = visibleRowIndex(from);
    int b = visibleRowIndex(to);
    if (a < 0)
        a = b;
    if (a < 0)
        return;
    if (a > b)
        std::swap(a, b);
    bool changed = false;
    // The size is read again on each turn because itemOfRow() may make pending children and lay
    // the rows out anew, which can change how many there are.
    for (int i = a; i <= b && i < int(m_rows.size()); ++i) {
        Q3ListViewItem *item = itemOfRow(i);
        if (!item)
            continue;
        if (!item->isSelected() && item->isSelectable()) {
            item->setSelected(true);
            changed = true;
        }
    }
    if (changed)
        emit selectionChanged();
}

void Q3ListView::moveCurrent(Q3ListViewItem *item, Qt::KeyboardModifiers modifiers)
{
    if (!item)
        return;
    // Shift selects from the anchor and leaves the anchor alone: with it at row 2, moving to row 3
    // and then 4 selects 2 to 3, then 2 to 4, and going back up shrinks the range again. Control
    // moves the current item without touching the selection; a plain move selects the item and
    // makes it the anchor.
    if (m_selectionMode == Extended) {
        if (modifiers & Qt::ShiftModifier) {
            clearSelection();
            selectRange(m_anchorItem ? m_anchorItem : m_currentItem, item);
        } else if (!(modifiers & Qt::ControlModifier)) {
            clearSelection();
            setSelected(item, true);
            m_anchorItem = item;
        }
    }
    // The current item changes only after the selection, since the Shift case above falls back on
    // the old m_currentItem when there is no anchor.
    setCurrentItem(item);
    ensureItemVisible(item);
}

// ---- rename ----

void Q3ListView::startRename(Q3ListViewItem *item, int column)
{
    finishRename(false);
    if (!item || column < 0 || column >= columns())
        return;
    // Scrolling comes before itemRect(), which gives an invalid rectangle for a row outside the
    // viewport. After it, an invalid rectangle means that the item has no row in view, and no
    // editor is opened.
    ensureItemVisible(item);
    const QRect row = itemRect(item);
    if (!row.isValid())
        return;
    int x = m_header->sectionPosition(column) - contentsX();
    int w = m_header->sectionSize(column);
    // Only column 0 is indented. With an indent of 40 in a section 150 wide, the editor starts 40
    // pixels further right and is 110 wide, covering the text and leaving the branch sign free.
    if (column == 0) {
        const int indent = indentOf(item);
        x += indent;
        w -= indent;
    }
    m_renameItem = item;
    m_renameColumn = column;
    auto *box = new QLineEdit(viewport());
    box->setObjectName(QStringLiteral("qt_renamebox"));
    box->setFrame(false);
    box->setText(item->text(column));
    box->setGeometry(x, row.y(), std::max(w, 20), row.height());
    box->installEventFilter(this);
    box->show();
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    // Set last: until then eventFilter() takes no notice of the editor's events and finishRename()
    // returns early, so showing and focusing the editor cannot end the rename.
    m_renameBox = box;
}

void Q3ListView::finishRename(bool accept)
{
    Q3ListViewItem *item = m_renameItem;
    const int column = m_renameColumn;
    QLineEdit *box = m_renameBox;
    // With no rename under way this does nothing, so callers need not check first.
    if (!item || !box)
        return;
    // The item runs its handler with the editor still readable; clearing the
    // item first keeps the focus-out that hiding causes from finishing twice.
    m_renameItem = nullptr;
    if (accept)
        item->okRename(column);
    else
        item->cancelRename(column);
    box->removeEventFilter(this);
    // Nameless from now on, so that looking for the open editor by its name
    // does not find this one before it is gone.
    box->setObjectName(QString());
    box->hide();
    // finishRename() can be called from eventFilter() while one of the editor's own events is
    // being delivered. Deleting it at once would destroy the object in the middle of that, so it
    // is hidden now and deleted from the event loop.
    box->deleteLater();
    m_renameBox = nullptr;
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

// ---- layout ----

bool Q3ListView::rowValid(const Q3ListViewItem *item) const
{
    // m_row can be left over from an earlier layout, so it counts only if it lies before
    // m_validRows and the row there still names this item. With 10 valid rows, an item that
    // remembers row 12 has no valid row. A pending row names the owner of the children, not an
    // item of its own, hence the last test.
    if (item->m_row < 0 || item->m_row >= m_validRows)
        return false;
    const Row row = m_rows[size_t(item->m_row)];
    return row.item == item && row.pending < 0;
}

void Q3ListView::invalidateFrom(int row)
{
    // The count is only ever lowered here: after invalidateFrom(25), a call with 30 leaves it at
    // 25, so several changes before a layout add up to the earliest one. The rows themselves stay
    // in the array until ensureLayout() cuts them off.
    if (row < m_validRows)
        m_validRows = std::max(row, 0);
    m_layoutComplete = false;
    viewport()->update();
}

void Q3ListView::itemChangedFrom(const Q3ListViewItem *item, bool includingItem)
{
    // An item without a valid row needs nothing done. With includingItem false its own row is kept
    // and only what follows it is laid out again, as when just its children changed.
    if (item->m_isRoot)
        invalidateFrom(0);
    else if (rowValid(item))
        invalidateFrom(item->m_row + (includingItem ? 0 : 1));
}

void Q3ListView::itemInserted(Q3ListViewItem *item)
{
    Q3ListViewItem *parent = item->m_parent;
    // With sorting on, the place where the item was linked in says nothing about where it will be
    // shown, so the parent's whole order is put in question instead.
    if (m_sortColumn >= 0) {
        childOrderChanged(parent);
        return;
    }
    if (!parent->m_isRoot && !parent->m_open) {
        parent->repaint(); // it may just have gained its branch sign
        return;
    }
    // The new row comes after the previous sibling, or after the parent for a first child. An open
    // previous sibling has its branch's rows in between, and these are rebuilt too: with the
    // sibling at row 8 and three rows below it, the layout resumes at row 9 and the new item lands
    // in row 12.
    const Q3ListViewItem *anchor = item->m_prev ? item->m_prev : parent;
    if (anchor->m_isRoot)
        invalidateFrom(0);
    else if (rowValid(anchor))
        invalidateFrom(anchor->m_row + 1);
    // Otherwise the anchor is hidden or already in the part to be rebuilt.
}

void Q3ListView::itemRemoving(Q3ListViewItem *item, bool forget)
{
    // Has to run while the item is still linked to its parent. A child count of 1 then means that
    // the parent is about to lose its last child and its branch sign, and isAtOrBelow() can still
    // climb from the remembered items to this one.
    if (rowValid(item))
        invalidateFrom(item->m_row);
    else if (item->m_parent && !item->m_parent->m_isRoot && item->m_parent->childCount() == 1)
        item->m_parent->repaint();
    if (m_renameItem && isAtOrBelow(m_renameItem, item))
        finishRename(false);
    // With forget false the rows and an open rename have been dealt with, and the pointers below
    // stay as they are. Otherwise each is cleared not only for the item but also for anything
    // below it, which leaves the view together with it. No signal reports the loss.
    if (!forget)
        return;
    if (m_currentItem && isAtOrBelow(m_currentItem, item))
        m_currentItem = nullptr;
    if (m_selectedItem && isAtOrBelow(m_selectedItem, item))
        m_selectedItem = nullptr;
    if (m_anchorItem && isAtOrBelow(m_anchorItem, item))
        m_anchorItem = nullptr;
    if (m_pressedItem && isAtOrBelow(m_pressedItem, item))
        m_pressedItem = nullptr;
    if (m_hoverItem && isAtOrBelow(m_hoverItem, item))
        m_hoverItem = nullptr;
}

void Q3ListView::itemWidthChanged(const Q3ListViewItem *item, int)
{
    // The column passed in is not used: widenForItem() looks at each Maximum column anyway and
    // skips those that are wide enough.
    widenForItem(const_cast<Q3ListViewItem *>(item));
}

// Widens the Maximum columns to what this item needs and returns whether a section really grew,
// which tells ensureLayout() to set the item up a second time. Columns are not narrowed here.
bool Q3ListView::widenForItem(Q3ListViewItem *item) const
{
    bool widened = false;
    const int count = int(m_widthModes.size());
    // Wider than any room a window has: what a cell left unmeasured needs.
    constexpr int unmeasured = std::numeric_limits<int>::max() / 4;
    // The stretched last column takes the room the others leave; what its
    // cells need (up to its cap) is noted first, so that the others leave it
    // that room.
    const bool stretching = m_resizeMode == LastColumn && count > 0;
    for (int step = 0; step < count; ++step) {
        // With four columns and a stretched last one the order is 3, 0, 1, 2; otherwise it is
        // plain 0 to 3.
        const int column = stretching ? (step + count - 1) % count : step;
        if (m_widthModes[column] != Maximum)
            continue;
        const bool stretched = stretching && column == count - 1;
        int &content = m_contentWidths[size_t(column)];
        // A column as wide as the item can be, or at its cap, stays as it
        // is without measuring the item.
        const int size = m_header->sectionSize(column);
        const int indent = column == 0 ? indentOf(item) : 0;
        // An upper limit for the cell's width, which spares measuring its text; a negative one
        // means that no limit is known. In column 0 with an indent of 40, a limit of 150 makes
        // 190, and a section of 200 is left alone.
        const int bound = item->widthBound(this, column);
        if (bound >= 0 && bound + indent <= (stretched ? content : std::max(size, content)))
            continue;
        const int cap = columnWidthCap(column);
        // At its cap the section cannot grow, so the text is not measured. The column's need is
        // still noted, from the limit if there is one.
        if (stretched ? content >= cap : size >= cap) {
            if (!stretched)
                content = std::max(content, bound >= 0 ? bound + indent : unmeasured);
            continue;
        }
        int w = item->width(fontMetrics(), this, column) + indent;
        // The full need is recorded before the cap is applied, so that columnContentWidth() can
        // tell that the section is narrower than its content.
        content = std::max(content, w);
        w = std::min(w, cap);
        if (w > size) {
            m_header->resizeSection(column, w);
            widened = true;
        }
    }
    return widened;
}

void Q3ListView::widenForPending(const Q3ListViewItem *owner) const
{
    const int count = int(m_widthModes.size());
    const bool stretching = m_resizeMode == LastColumn && count > 0;
    for (int step = 0; step < count; ++step) {
        const int column = stretching ? (step + count - 1) % count : step;
        if (m_widthModes[column] != Maximum)
            continue;
        // The children do not exist yet and cannot be measured, so the owner's limit for their
        // widths is used as if it were the width itself; the column may end up wider than they
        // need. A negative limit leaves the column alone.
        const int bound = owner->pendingChildrenWidthBound(column);
        if (bound < 0)
            continue;
        const bool stretched = stretching && column == count - 1;
        int &content = m_contentWidths[size_t(column)];
        const int size = m_header->sectionSize(column);
        // The children sit one level below their owner, hence the extra 1. With a step of 20, an
        // owner at depth 0 and a decorated root, their indent is 20 * (0 + 1 + 1) = 40, so a limit
        // of 100 asks for 140.
        const int needed = bound
            + (column == 0 ? m_treeStepSize * (owner->depth() + 1 + (m_rootIsDecorated ? 1 : 0))
                           : 0);
        if (needed <= (stretched ? content : std::max(size, content)))
            continue;
        content = std::max(content, needed);
        const int w = std::min(needed, columnWidthCap(column));
        if (w > size)
            m_header->resizeSection(column, w);
    }
}

int Q3ListView::columnWidthCap(int) const
{
    return std::numeric_limits<int>::max();
}

int Q3ListView::indentOf(const Q3ListViewItem *item) const
{
    // With a step of 20, an item at depth 0 gets 0, or 20 when the root is decorated, and one at
    // depth 2 gets 40 or 60. At an indent of 0 no branch sign is painted and no press can hit one.
    return m_treeStepSize * (item->depth() + (m_rootIsDecorated ? 1 : 0));
}

// The children the layout walks: without sorting, an item's pending
// children stay unmade (they follow the made ones).
Q3ListViewItem *Q3ListView::layoutFirstChild(const Q3ListViewItem *item, bool sorting)
{
    return item->pendingChildCount() > 0 && !sorting ? item->m_firstChild : item->firstChild();
}

Q3ListView::LayoutStep Q3ListView::stepAfterSubtree(Q3ListViewItem *item)
{
    // Finds what comes after the item and everything below it: its next sibling, or else that of
    // the nearest ancestor that has one. Before climbing past a parent, the parent's pending
    // children have their turn, as they follow the made ones: after the last made child of A the
    // step is { A, 0 }. A step without an item ends the walk.
    for (Q3ListViewItem *it = item; it && !it->m_isRoot;) {
        if (it->m_next)
            return { it->m_next, -1 };
        Q3ListViewItem *parent = it->m_parent;
        if (!parent || parent->m_isRoot)
            return {};
        if (parent->pendingChildCount() > 0)
            return { parent, 0 };
        it = parent;
    }
    return {};
}

Q3ListView::LayoutStep Q3ListView::nextLayoutStep(const LayoutStep &step, bool sorting)
{
    Q3ListViewItem *item = step.item;
    // One row further in display order. In a run of pending children that is the next of them:
    // with three pending, { A, 1 } leads to { A, 2 }, and from there past A's branch. This lets
    // ensureLayout() pick up again in the middle of a run. The step may name an invisible item,
    // which the caller has to skip.
    if (step.pending >= 0) {
        if (step.pending + 1 < item->pendingChildCount())
            return { item, step.pending + 1 };
        return stepAfterSubtree(item);
    }
    if (item->isOpen()) {
        if (Q3ListViewItem *child = layoutFirstChild(item, sorting))
            return { child, -1 };
        if (item->pendingChildCount() > 0)
            return { item, 0 };
    }
    return stepAfterSubtree(item);
}

int Q3ListView::rowHeight(const Row &row) const
{
    // A pending child has no item to ask, so the owner keeps one height for all of them.
    return row.pending >= 0 ? row.item->m_pendingHeight : row.item->height();
}

bool Q3ListView::pendingRowValid(const Q3ListViewItem *item, int count) const
{
    // m_pendingRow is, like m_row, only a memory of an earlier layout. The run holds if it fits
    // before m_validRows and both its first and its last row still belong to the item.
    const int first = item->m_pendingRow;
    return first >= 0 && count > 0 && first + count <= m_validRows && m_rows[first].item == item
        && m_rows[first].pending == 0 && m_rows[first + count - 1].item == item;
}

Q3ListViewItem *Q3ListView::itemOfRow(int row) const
{
    // Asking for a row can make items, change the tree and lay the rows out again, although the
    // method is const. Row numbers and counts read before the call have to be checked again after
    // it. The result is null for a row out of range or one that is still pending after the last
    // attempt.
    ensureLayout();
    // Made items may be of another height than their rows were laid out
    // with: what lies at the row then is looked up again, a few times at most.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (row < 0 || row >= int(m_rows.size()))
            return nullptr;
        const Row &r = m_rows[row];
        if (r.pending < 0)
            return r.item;
        r.item->makePendingChildren();
        ensureLayout();
    }
    return row >= 0 && row < int(m_rows.size()) && m_rows[row].pending < 0 ? m_rows[row].item
                                                                            : nullptr;
}

void Q3ListView::ensureLayout() const
{
    if (m_layoutComplete)
        return;
    // Set before the work starts, so that calls to ensureLayout() made from setup() or from the
    // geometry update return at once instead of starting the walk again.
    m_layoutComplete = true;
    const bool sorting = m_sortColumn >= 0;
    int valid = std::min(m_validRows, int(m_rows.size()));
    LayoutStep next;
    int y;
    if (valid == 0) {
        next = { m_root->firstChild(), -1 };
        y = 0;
    } else {
        // The walk resumes right after the last row that still holds. With ten valid rows of 20
        // pixels, it goes on from row 9 with the next row placed at 200.
        const Row &last = m_rows[valid - 1];
        next = nextLayoutStep({ last.item, last.pending }, sorting);
        y = last.y + rowHeight(last);
    }
    // An invisible item is passed over together with its whole branch. A pending step names the
    // owner, whose visibility was settled when its own row was added, so it is not tested again.
    while (next.item && next.pending < 0 && !next.item->isVisible())
        next = stepAfterSubtree(next.item);
    m_rows.truncate(size_t(valid));
    // Rows beyond m_validRows are not trusted while setup() runs, so the
    // height changes it reports do not reset the rebuild.
    m_validRows = valid;
    while (next.item) {
        if (next.pending >= 0) {
            // The rest of the item's pending children at once, as one run.
            Q3ListViewItem *owner = next.item;
            // Noted only at the start of a run. When the walk resumes inside one, the rows before
            // it were kept and the start noted earlier still holds.
            if (next.pending == 0)
                owner->m_pendingRow = int(m_rows.size());
            widenForPending(owner);
            // With 500 pending children and a step at 120, the remaining 380 are added.
            const int count = owner->pendingChildCount() - next.pending;
            m_rows.pushPending(owner, y, next.pending, count, owner->m_pendingHeight);
            y += count * owner->m_pendingHeight;
            next = stepAfterSubtree(owner);
        } else {
            Q3ListViewItem *item = next.item;
            // An item already set up keeps its height, so rebuilding the rows after an insertion
            // costs no measuring for it.
            if (!item->m_configured) {
                item->setup();
                item->m_configured = true;
                // The row was measured in the narrower columns it has just
                // widened (a wrapped text's lines): it is measured again in
                // its own room. Rows before it fitted theirs already.
                if (widenForItem(item)) {
                    item->setup();
                    item->m_configured = true;
                }
            }
            item->m_row = int(m_rows.size());
            m_rows.push_back({ item, y });
            y += item->height();
            next = nextLayoutStep(next, sorting);
        }
        while (next.item && next.pending < 0 && !next.item->isVisible())
            next = stepAfterSubtree(next.item);
    }
    m_validRows = int(m_rows.size());
    // The scroll ranges depend on the total height, so they are touched only when it changed. The
    // cast is needed because layout happens on demand inside const methods.
    if (y != m_totalHeight) {
        m_totalHeight = y;
        const_cast<Q3ListView *>(this)->updateGeometries();
    }
}

Q3ListView::RowArray::~RowArray()
{
    std::free(m_data);
}

Q3ListView::RowArray::Entry &Q3ListView::RowArray::append()
{
    static_assert(std::is_trivially_copyable_v<Entry>, "entries move by realloc");
    // Grows by half: 8, 12, 18, 27 and so on. The result of realloc is kept apart until it is
    // known not to be null, because on failure the old block stays allocated and m_data must still
    // point to it. The entry returned is not filled in yet; both callers assign it whole.
    if (m_size == m_capacity) {
        const size_t capacity = std::max<size_t>(8, m_capacity + m_capacity / 2);
        void *data = std::realloc(m_data, capacity * sizeof(Entry));
        if (!data)
            throw std::bad_alloc();
        m_data = static_cast<Entry *>(data);
        m_capacity = capacity;
    }
    return m_data[m_size++];
}

void Q3ListView::RowArray::push_back(const Row &row)
{
    // A made row takes one entry, marked by pending -1. m_rows counts rows and m_size counts
    // entries, and firstRow records how many rows came before, so it rises from entry to entry, as
    // the binary search needs.
    append() = { row.item, row.y, -1, int(m_rows), 0 };
    ++m_rows;
}

void Q3ListView::RowArray::pushPending(
    Q3ListViewItem *item, int y, int first, int count, int height)
{
    if (count <= 0)
        return;
    if (m_size > 0) {
        const Entry &last = m_data[m_size - 1];
        const int lastCount = int(m_rows - size_t(last.firstRow));
        // A run that carries straight on from the last entry lengthens that entry, as when the
        // layout resumes inside a run. With five rows of 20 starting at child 0 and y 100, a run
        // starting at child 5 and y 200 fits: 0 + 5 = 5 and 100 + 5 * 20 = 200.
        if (last.item == item && last.pending >= 0 && last.height == height
            && last.pending + lastCount == first && last.y + lastCount * height == y) {
            m_rows += size_t(count);
            return;
        }
    }
    append() = { item, y, first, int(m_rows), height };
    m_rows += size_t(count);
}

size_t Q3ListView::RowArray::searchEntry(size_t row) const
{
    // Finds the first entry that starts after the row; the one before it holds the row. With
    // entries starting at rows 0, 1, 2 and 502, row 300 is in the third. There must be at least
    // one entry, or the index would wrap round.
    const Entry *it = std::upper_bound(m_data, m_data + m_size, row,
        [](size_t wanted, const Entry &entry) { return wanted < size_t(entry.firstRow); });
    return size_t(it - m_data) - 1;
}

void Q3ListView::RowArray::truncate(size_t count)
{
    if (count >= m_rows)
        return;
    if (count == 0) {
        m_size = 0;
    } else {
        const size_t entry = entryOf(count);
        // An entry stores no length: the last one runs up to m_rows, so lowering m_rows is enough
        // to shorten a run. If entries start at 0, 1 and 2 and the last is a run, cutting to 100
        // rows keeps all three, while cutting to 2 drops the third, as none of its rows remain.
        m_size = size_t(m_data[entry].firstRow) == count ? entry : entry + 1;
    }
    m_rows = count;
}

int Q3ListView::RowArray::rowAt(int y) const
{
    // Gives -1 above the first row or when there are none, and the last row for a y beyond the
    // end, so callers check the total height where that matters. In a run from row 5 at y 100 with
    // rows of 20, y 165 is 65 / 20 = 3 rows in, which is row 8.
    const Entry *it = std::upper_bound(m_data, m_data + m_size, y,
        [](int value, const Entry &entry) { return value < entry.y; });
    if (it == m_data)
        return -1;
    const Entry &entry = *(it - 1);
    const size_t end = it == m_data + m_size ? m_rows : size_t(it->firstRow);
    const int count = int(end - size_t(entry.firstRow));
    if (entry.pending < 0 || count == 1)
        return entry.firstRow;
    // The rows of a run of height 0 share one top: the last of them.
    const int offset = entry.height > 0 ? std::min((y - entry.y) / entry.height, count - 1)
                                        : count - 1;
    return entry.firstRow + offset;
}

void Q3ListView::RowArray::release()
{
    // Gives the memory back, which truncate(0) does not do.
    std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = m_rows = 0;
}

void Q3ListView::updateGeometries()
{
    int headerHeight = 0;
    if (!m_header->isHidden()) {
        headerHeight = std::clamp(
            m_header->labelsHeight(), m_header->minimumHeight(), m_header->maximumHeight());
    }
    // Setting margins makes the scroll area place its viewport again, and the resize that follows
    // ends up in this method once more. Comparing first lets that round come to an end.
    if (viewportMargins().top() != headerHeight)
        setViewportMargins(0, headerHeight, 0, 0);
    const QRect vg = viewport()->geometry();
    // The header lies in the margin kept free above the viewport and is exactly as wide as it.
    m_header->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);

    const int visibleH = viewport()->height();
    const int visibleW = viewport()->width();
    QScrollBar *v = verticalScrollBar();
    v->setSingleStep(std::max(fontMetrics().height(), 1));
    v->setPageStep(std::max(visibleH, 1));
    // Uses the height of the last finished layout and starts none. With 1000 pixels of rows and
    // 300 in view, the range is 0 to 700; when everything fits it is 0 to 0.
    v->setRange(0, std::max(0, m_totalHeight - visibleH));
    QScrollBar *h = horizontalScrollBar();
    h->setSingleStep(20);
    h->setPageStep(std::max(visibleW, 1));
    h->setRange(0, std::max(0, m_header->length() - visibleW));
    m_header->setOffset(h->value());
}

int Q3ListView::rowAt(int y) const
{
    return m_rows.rowAt(y);
}

int Q3ListView::columnAt(int x) const
{
    // x is in contents coordinates, while logicalIndexAt() expects a position on the visible
    // header and adds the offset itself, so the offset is taken off first.
    return m_header->logicalIndexAt(x - m_header->offset());
}

void Q3ListView::triggerUpdate()
{
    m_layoutComplete = false;
    viewport()->update();
}

// ---- geometry ----

Q3ListViewItem *Q3ListView::itemAt(const QPoint &viewportPos) const
{
    ensureLayout();
    const int y = viewportPos.y() + contentsY();
    // Below the last row there is no item, though rowAt() would answer with the last row for such
    // a y, so the height is tested before it is asked.
    if (viewportPos.y() < 0 || y < 0 || y >= m_totalHeight)
        return nullptr;
    const int row = rowAt(y);
    return row >= 0 ? itemOfRow(row) : nullptr;
}

QRect Q3ListView::itemRect(const Q3ListViewItem *item) const
{
    if (!item)
        return QRect(0, 0, -1, -1);
    ensureLayout();
    if (!rowValid(item))
        return QRect(0, 0, -1, -1);
    const int y = m_rows[item->m_row].y - contentsY();
    const int h = item->height();
    // The rectangle is invalid for a null item, for one without a row and for a row entirely above
    // or below the viewport; callers test isValid(). Scrolling sideways does not count.
    if (y + h <= 0 || y >= visibleHeight())
        return QRect(0, 0, -1, -1);
    // Reaches at least to the viewport's right edge: a header 200 wide in a viewport of 500 gives
    // a rectangle of 500.
    return QRect(-contentsX(), y, std::max(m_header->length(), visibleWidth() + contentsX()), h);
}

int Q3ListView::itemPos(const Q3ListViewItem *item) const
{
    ensureLayout();
    return item && rowValid(item) ? m_rows[item->m_row].y : -1;
}

int Q3ListView::visibleRowIndex(const Q3ListViewItem *item) const
{
    ensureLayout();
    return item && rowValid(item) ? item->m_row : -1;
}

int Q3ListView::visibleRowCount() const
{
    ensureLayout();
    return int(m_rows.size());
}

void Q3ListView::ensureItemVisible(const Q3ListViewItem *item)
{
    // -1 means that the item has no row, and then nothing is scrolled.
    const int y = itemPos(item);
    if (y < 0)
        return;
    const int h = item->height();
    int cy = contentsY();
    if (y < cy)
        cy = y;
    else if (y + h > cy + visibleHeight())
        cy = y + h - visibleHeight();

    // A deep item's text starts far to the right of its indent; showing only
    // its row would leave the user looking at an empty stretch of branches.
    // Its text start counts as shown once a step's width of it is in view.
    int cx = contentsX();
    const int vw = visibleWidth();
    const int indent = indentOf(item);
    const int textStart = m_header->sectionPosition(0) + indent;
    // The item's width only matters when its text starts too close to the
    // right edge for a whole step to show; measuring shapes its text.
    bool hidden = textStart < cx || textStart + 1 > cx + vw;
    // In a view 300 wide with a step of 20, text starting at 290 is within the last step. If it is
    // 8 wide it ends at 298 and counts as shown; if it is 50 wide, a step of it would reach 310
    // and the view scrolls.
    if (!hidden && textStart + std::min(m_treeStepSize, vw) > cx + vw) {
        const int glimpse = std::min({ m_treeStepSize, item->width(fontMetrics(), this, 0), vw });
        hidden = textStart + std::max(glimpse, 1) > cx + vw;
    }
    if (hidden) {
        // Keep the item's own branch mark in view too when there is room.
        const int mark = indent > 0 ? std::min(m_treeStepSize, vw / 2) : 0;
        // In that second case, with the item indented, the view moves to 290 - 20 = 270, so that
        // its branch sign stays at the left edge.
        cx = std::max(0, textStart - mark);
    }
    setContentsPos(cx, cy);
}

void Q3ListView::repaintItem(const Q3ListViewItem *item) const
{
    // No layout here: an item whose row is not known yet is either hidden
    // or inside the part that the next paint rebuilds and paints anyway.
    if (!item || !rowValid(item))
        return;
    const int y = m_rows[item->m_row].y - contentsY();
    if (y + item->height() <= 0 || y >= viewport()->height())
        return;
    viewport()->update(0, y, viewport()->width(), item->height());
}

int Q3ListView::contentsX() const
{
    return horizontalScrollBar()->value();
}

int Q3ListView::contentsY() const
{
    return verticalScrollBar()->value();
}

int Q3ListView::contentsWidth() const
{
    return m_header->length();
}

int Q3ListView::contentsHeight() const
{
    ensureLayout();
    return m_totalHeight;
}

int Q3ListView::visibleWidth() const
{
    return viewport()->width();
}

int Q3ListView::visibleHeight() const
{
    return viewport()->height();
}

void Q3ListView::setContentsPos(int x, int y)
{
    // The scroll bars clamp a value to their range, and the range comes from the layout; without
    // it a position in newly added rows would be cut short.
    ensureLayout();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void Q3ListView::ensureVisible(int x, int y, int xMargin, int yMargin)
{
    int cx = contentsX();
    int cy = contentsY();
    // Margins are kept on both sides of the point: with x 500, a margin of 50 and 300 pixels in
    // view from 0, the view moves to 550 - 300 = 250.
    if (x - xMargin < cx)
        cx = x - xMargin;
    else if (x + xMargin > cx + visibleWidth())
        cx = x + xMargin - visibleWidth();
    if (y - yMargin < cy)
        cy = y - yMargin;
    else if (y + yMargin > cy + visibleHeight())
        cy = y + yMargin - visibleHeight();
    setContentsPos(std::max(cx, 0), std::max(cy, 0));
}

QPoint Q3ListView::contentsToViewport(const QPoint &p) const
{
    return p - QPoint(contentsX(), contentsY());
}

QPoint Q3ListView::viewportToContents(const QPoint &p) const
{
    return p + QPoint(contentsX(), contentsY());
}

QSize Q3ListView::sizeHint() const
{
    // Room for nine rows of text and a bit, whatever the font: the 150
    // pixels that take at the reference font's rows of 16, at the height of
    // a row in this view's font (never less than those 150, as a smaller
    // font keeps the designed sizes); and for its first five rows whole, above
    // a horizontal scroll bar, where they are taller (two lines of text, a
    // large picture).
    const int row = fontMetrics().height() + 2 * itemMargin();
    // A row of 24 pixels gives 24 * 150 / 16 = 225; one of 14 would give 131 and gets 150.
    int rows = std::max(150, int(std::lround(row * 150.0 / 16)));
    int firstRows = 0;
    int counted = 0;
    for (const Q3ListViewItem *item = firstChild(); item && counted < 5;
         item = item->itemBelow(), ++counted)
        firstRows += item->height();
    // Five rows of 40 and a scroll bar of 16 need 216, which wins over a 150 worked out from the
    // font.
    if (counted > 0)
        rows = std::max(rows, firstRows + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const int frame = 2 * frameWidth();
    return QSize(std::max(m_header->length(), 100) + frame
            + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
        rows + frame + (m_header->isHidden() ? 0 : m_header->labelsHeight()));
}

QSize Q3ListView::minimumSizeHint() const
{
    return QAbstractScrollArea::minimumSizeHint();
}

// ---- painting ----

void Q3ListView::viewportPaintEvent(QPaintEvent *event)
{
    ensureLayout();
    const QRect area = event->rect();
    // The rows in sight that are children not made yet are made first.
    for (int row = std::max(rowAt(contentsY() + area.top()), 0);
         row < int(m_rows.size()) && m_rows[row].y <= contentsY() + area.bottom(); ++row) {
        // Done in a pass of its own before the painter is opened: making items can lay rows out
        // again, widen columns and move the scroll range, which must not happen while the rows are
        // being painted. Size and scroll position are read anew on each turn for the same reason.
        if (m_rows[row].pending >= 0)
            itemOfRow(row);
    }
    QPainter painter(viewport());
    const QPalette pal = palette();
    painter.fillRect(area, pal.brush(QPalette::Base));
    if (m_rows.empty())
        return;
    painter.setFont(font());

    const int cx = contentsX();
    const int cy = contentsY();
    int row = std::max(rowAt(cy + area.top()), 0);
    const int sections = m_header->count();
    const int bottom = cy + area.bottom();
    for (; row < int(m_rows.size()); ++row) {
        const Row r = m_rows[size_t(row)];
        if (r.y > bottom)
            break;
        if (r.pending >= 0)
            continue; // one that could not be made
        Q3ListViewItem *item = r.item;
        const int y = r.y - cy;
        const int h = item->height();
        if (h <= 0)
            continue;
        for (int visual = 0; visual < sections; ++visual) {
            const int column = m_header->logicalIndex(visual);
            if (m_header->isSectionHidden(column))
                continue;
            const int x = m_header->sectionPosition(column) - cx;
            const int w = m_header->sectionSize(column);
            if (w <= 0 || x + w <= area.left() || x > area.right())
                continue;
            int indent = 0;
            if (column == 0) {
                // Limited to the column's width, so that in a column narrower than the indent the
                // branch sign does not run into the next one.
                indent = std::min(indentOf(item), w);
                if (indent > 0) {
                    painter.save();
                    painter.setClipRect(QRect(x, y, indent, h));
                    painter.translate(x, y);
                    paintBranches(&painter, item, indent, h);
                    painter.restore();
                }
            }
            painter.save();
            // Each cell paints with its origin at its own top left and cannot draw outside its
            // clip. Saving and restoring also keeps a pen or font that one item sets from reaching
            // the next cell.
            painter.setClipRect(QRect(x + indent, y, w - indent, h));
            painter.translate(x + indent, y);
            item->paintCell(&painter, pal, column, w - indent, columnAlignment(column));
            painter.restore();
        }
        // Painted after the row's cells, so that they do not cover it. focusInEvent() and
        // focusOutEvent() repaint the viewport because this depends on the focus.
        if (item == m_currentItem && hasFocus()) {
            QRect focus;
            if (m_allColumnsShowFocus) {
                focus = QRect(-cx, y, m_header->length(), h);
            } else {
                const int indent = indentOf(item);
                focus = QRect(m_header->sectionPosition(0) - cx + indent, y,
                    m_header->sectionSize(0) - indent, h);
            }
            item->paintFocus(&painter, pal, focus);
        }
    }
}

void Q3ListView::paintBranches(
    QPainter *painter, const Q3ListViewItem *item, int indent, int height)
{
    if (!item->childCount() && !item->isExpandable())
        return;
    const int step = std::min(m_treeStepSize, indent);
    QStyleOption option;
    option.initFrom(this);
    // The sign fills the last step of the indent: with an indent of 60 and a step of 20 it lies
    // from 40 to 60. contentsMousePressEvent() tests the same strip, so the two have to change
    // together.
    option.rect = QRect(indent - step, 0, step, height);
    option.state = QStyle::State_Item | QStyle::State_Children;
    if (item->isOpen())
        option.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
}

void Q3ListView::viewportResizeEvent(QResizeEvent *)
{
    updateGeometries();
}

// ---- events ----

bool Q3ListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        viewportPaintEvent(static_cast<QPaintEvent *>(event));
        return true;
    case QEvent::Resize:
        viewportResizeEvent(static_cast<QResizeEvent *>(event));
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const std::unique_ptr<QMouseEvent> contents = toContents(mouse);
        if (event->type() == QEvent::MouseButtonPress)
            contentsMousePressEvent(contents.get());
        else if (event->type() == QEvent::MouseButtonRelease)
            contentsMouseReleaseEvent(contents.get());
        else if (event->type() == QEvent::MouseButtonDblClick)
            contentsMouseDoubleClickEvent(contents.get());
        else
            contentsMouseMoveEvent(contents.get());
        // The handlers accept or ignore their own copy, so the answer is carried back to the event
        // that Qt looks at.
        event->setAccepted(contents->isAccepted());
        return true;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        QContextMenuEvent contents(
            menu->reason(), viewportToContents(menu->pos()), menu->globalPos(), menu->modifiers());
        contentsContextMenuEvent(&contents);
        event->setAccepted(contents.isAccepted());
        return true;
    }
    // QDragEnterEvent derives from QDragMoveEvent, so one handler serves both. Drag and drop
    // events keep their viewport coordinates, unlike the mouse events above.
    case QEvent::DragEnter:
    case QEvent::DragMove:
        contentsDragMoveEvent(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::Drop:
        contentsDropEvent(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::Leave:
        // Forgetting both states makes the next move report its item or the empty viewport again,
        // even if it is the same as before.
        m_hoverItem = nullptr;
        m_hoverOnViewport = false;
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

std::unique_ptr<QMouseEvent> Q3ListView::toContents(QMouseEvent *event) const
{
    const QPointF offset(contentsX(), contentsY());
    // Only the local position is shifted: scrolled down by 200, a y of 30 becomes 230. Scene and
    // global positions stay as they came.
    return std::make_unique<QMouseEvent>(event->type(), event->position() + offset,
        event->scenePosition(), event->globalPosition(), event->button(), event->buttons(),
        event->modifiers());
}

void Q3ListView::contentsMousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    Q3ListViewItem *item = itemAt(contentsToViewport(pos));
    const int column = item ? columnAt(pos.x()) : -1;
    const QPoint global = event->globalPosition().toPoint();
    m_pressedItem = item;
    m_dragArmed = item && item->dragEnabled() && event->button() == Qt::LeftButton;
    m_dragStart = pos;
    // A press anywhere in the rows ends an open rename, keeping or dropping its text as
    // m_renameAction says.
    if (m_renameItem)
        finishRename(m_renameAction == Accept);

    if (item && item->isEnabled()) {
        // A press on the branch sign opens or closes and selects nothing.
        const int indent = indentOf(item);
        const int x = pos.x() - m_header->sectionPosition(0);
        // With an indent of 40 and a step of 20, a left press from 20 to 39 pixels into column 0
        // hits the sign. The return skips the pressed signals as well.
        if ((item->childCount() || item->isExpandable()) && indent > 0
            && x >= indent - m_treeStepSize && x < indent && event->button() == Qt::LeftButton) {
            setOpen(item, !item->isOpen());
            return;
        }
        const Qt::KeyboardModifiers mods = event->modifiers();
        switch (m_selectionMode) {
        case Single:
            setCurrentItem(item);
            break;
        case Multi:
            setCurrentItem(item);
            setSelected(item, !item->isSelected());
            break;
        case Extended:
            if (mods & Qt::ControlModifier) {
                setSelected(item, !item->isSelected());
                m_anchorItem = item;
            } else if (mods & Qt::ShiftModifier) {
                clearSelection();
                // A right press on an item that is already selected falls through all three
                // branches, so a menu can act on the whole selection; on an unselected item it
                // selects that one alone. The Shift case needs the old current item, so
                // setCurrentItem() comes last.
                selectRange(m_anchorItem ? m_anchorItem : m_currentItem, item);
            } else if (!(item->isSelected() && event->button() == Qt::RightButton)) {
                clearSelection();
                setSelected(item, true);
                m_anchorItem = item;
            }
            setCurrentItem(item);
            break;
        case NoSelection:
            setCurrentItem(item);
            break;
        }
    }
    // Sent after the selection has changed, so that receivers see the new state. A disabled item
    // is reported too, and so is the empty area, with a null item and column -1.
    emit pressed(item);
    emit pressed(item, global, column);
    emit mouseButtonPressed(int(event->button()), item, global, column);
    if (event->button() == Qt::RightButton)
        emit rightButtonPressed(item, global, column);
}

void Q3ListView::contentsMouseReleaseEvent(QMouseEvent *event)
{
    m_dragArmed = false;
    const QPoint pos = event->position().toPoint();
    Q3ListViewItem *item = itemAt(contentsToViewport(pos));
    const bool samePlace = item == m_pressedItem;
    m_pressedItem = nullptr;
    // A click needs press and release over the same item. Both over the empty area also match, as
    // null equals null, and send clicked with a null item.
    if (!samePlace)
        return;
    const int column = item ? columnAt(pos.x()) : -1;
    const QPoint global = event->globalPosition().toPoint();
    emit clicked(item);
    emit clicked(item, global, column);
    emit mouseButtonClicked(int(event->button()), item, global, column);
    if (event->button() == Qt::RightButton)
        emit rightButtonClicked(item, global, column);
}

void Q3ListView::contentsMouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    Q3ListViewItem *item = itemAt(contentsToViewport(pos));
    if (!item || !item->isEnabled() || event->button() != Qt::LeftButton)
        return;
    // A double click on an item that can open both toggles it and is reported; disabled items and
    // other buttons do neither.
    if (item->childCount() || item->isExpandable())
        setOpen(item, !item->isOpen());
    const int column = columnAt(pos.x());
    emit doubleClicked(item);
    emit doubleClicked(item, event->globalPosition().toPoint(), column);
}

void Q3ListView::contentsMouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A drag starts once the horizontal and vertical distance together reach the platform's limit:
    // with a limit of 10, moving from (10, 10) to (16, 14) gives 6 + 4 and is enough.
    if (m_dragArmed && (event->buttons() & Qt::LeftButton)
        && (pos - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
        // One drag per press: the release may never come to this view.
        m_dragArmed = false;
        m_pressedItem = nullptr;
        startDrag();
        return;
    }
    updateHover(contentsToViewport(pos));
}

QMimeData *Q3ListView::dragObject()
{
    // No data means no drag: startDrag() then returns without creating one.
    return nullptr;
}

void Q3ListView::startDrag()
{
    QMimeData *data = dragObject();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The drag owns the data, and Qt deletes the drag object itself. exec() comes back only when
    // the drag is over and events are handled meanwhile, so the caller has put its press state in
    // order beforehand.
    drag->exec(Qt::CopyAction);
}

void Q3ListView::updateHover(const QPoint &viewportPos)
{
    Q3ListViewItem *item = itemAt(viewportPos);
    if (item) {
        // Signals are sent only when the state changes: once on reaching another item, and once on
        // leaving the items, until an item is reached again.
        if (item != m_hoverItem) {
            m_hoverItem = item;
            m_hoverOnViewport = false;
            emit onItem(item);
        }
    } else if (!m_hoverOnViewport) {
        m_hoverItem = nullptr;
        m_hoverOnViewport = true;
        emit onViewport();
    }
}

void Q3ListView::contentsContextMenuEvent(QContextMenuEvent *event)
{
    Q3ListViewItem *item;
    QPoint global = event->globalPos();
    int column = -1;
    // From the keyboard the menu belongs to the current item rather than to the mouse position,
    // and opens 10 pixels into its row at half its height. If that row is out of view, the event's
    // own position is used.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        item = m_currentItem;
        const QRect r = itemRect(item);
        if (r.isValid())
            global = viewport()->mapToGlobal(QPoint(r.x() + 10, r.y() + r.height() / 2));
        column = item ? 0 : -1;
    } else {
        item = itemAt(contentsToViewport(event->pos()));
        column = item ? columnAt(event->pos().x()) : -1;
    }
    emit contextMenuRequested(item, global, column);
}

void Q3ListView::keyPressEvent(QKeyEvent *event)
{
    ensureLayout();
    if (m_rows.empty()) {
        event->ignore();
        return;
    }
    Q3ListViewItem *current = m_currentItem;
    // A current item inside a closed branch has no row and is treated as none. The row is then -1,
    // and both Up and Down lead to row 0.
    if (!current || visibleRowIndex(current) < 0)
        current = nullptr;
    const int row = current ? current->m_row : -1;
    const int last = int(m_rows.size()) - 1;
    const Qt::KeyboardModifiers mods = event->modifiers();
    auto pageRows = [this, row] {
        const int y = row >= 0 ? m_rows[row].y : 0;
        // A page is measured in pixels because rows differ in height. From row 10 at y 200, with
        // rows of 20 and 300 in view, rowAt(500) is 25, so Page Down moves 15 rows. At least one
        // row keeps the key moving when a single row fills the view.
        return std::max(rowAt(y + visibleHeight()) - row, 1);
    };
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(itemOfRow(std::max(row - 1, 0)), mods);
        break;
    case Qt::Key_Down:
        moveCurrent(itemOfRow(std::min(row + 1, last)), mods);
        break;
    case Qt::Key_PageUp:
        moveCurrent(itemOfRow(std::max(row - pageRows(), 0)), mods);
        break;
    case Qt::Key_PageDown:
        moveCurrent(itemOfRow(std::min(std::max(row, 0) + pageRows(), last)), mods);
        break;
    case Qt::Key_Home:
        // The first row is a made item, since the layout starts with the root's own children, so
        // itemOfRow() is not needed.
        moveCurrent(m_rows.front().item, mods);
        break;
    case Qt::Key_End:
        moveCurrent(itemOfRow(last), mods);
        break;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        // An open branch is closed first. Only the next press of Left goes to the parent; Minus
        // never moves away from a current item.
        if (!current)
            moveCurrent(m_rows.front().item, mods);
        else if (current->isOpen() && (current->childCount() || current->isExpandable()))
            setOpen(current, false);
        else if (current->parent() && event->key() == Qt::Key_Left)
            moveCurrent(current->parent(), mods);
        break;
    case Qt::Key_Right:
    case Qt::Key_Plus:
        if (!current) {
            moveCurrent(m_rows.front().item, mods);
        } else if (current->childCount() || current->isExpandable()) {
            // The first press opens the branch, and a further press of Right goes to its first
            // child. A pending row has no item whose parent could be compared, hence the separate
            // test; itemOfRow() then makes the child.
            if (!current->isOpen())
                setOpen(current, true);
            else if (event->key() == Qt::Key_Right && row < last
                && (m_rows[row + 1].pending >= 0 || m_rows[row + 1].item->parent() == current))
                moveCurrent(itemOfRow(row + 1), mods);
        }
        break;
    case Qt::Key_Space:
        // Space changes the selection only where several items can be selected, but spacePressed
        // is sent in each mode.
        if (current && (m_selectionMode == Multi || m_selectionMode == Extended))
            setSelected(current, !current->isSelected());
        if (current)
            emit spacePressed(current);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Read first: a receiver may close the dialog and the view with it.
        const bool takes = m_takesReturn;
        if (current)
            emit returnPressed(current);
        if (!takes) {
            // An ignored key goes on to the parent widget, so that a dialog's default button can
            // answer Return after the item has been reported.
            event->ignore();
            return;
        }
        break;
    }
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void Q3ListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometries();
}

void Q3ListView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Laying out before the first paint settles column widths and scroll ranges before anything
    // appears.
    ensureLayout();
    updateGeometries();
}

ShapedTextCache &Q3ListView::shapedText() const
{
    if (!m_shapedText)
        m_shapedText = std::make_unique<ShapedTextCache>();
    return *m_shapedText;
}

void Q3ListView::changeEvent(QEvent *event)
{
    // Shaped text and measured heights both belong to the old font, so the cache is emptied and
    // each item is set up again. The header's height can change too, hence updateGeometries().
    if (event->type() == QEvent::FontChange) {
        if (m_shapedText)
            m_shapedText->clear();
        for (Q3ListViewItemIterator it(this); *it; ++it)
            (*it)->m_configured = false;
        invalidateFrom(0);
        updateGeometries();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

void Q3ListView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void Q3ListView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void Q3ListView::scrollContentsBy(int dx, int)
{
    // The header is a separate widget and has to follow sideways scrolling itself; a vertical
    // scroll leaves it alone.
    if (dx)
        m_header->setOffset(contentsX());
    viewport()->update();
}

bool Q3ListView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_renameBox && watched == m_renameBox) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Returning true keeps the key from the editor and from the dialog around it, so
                // Return does not press a default button and Escape does not close the dialog.
                finishRename(true);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                finishRename(false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            auto *focus = static_cast<QFocusEvent *>(event);
            // A popup (the editor's own context menu) does not end the edit.
            if (focus->reason() != Qt::PopupFocusReason)
                finishRename(m_renameAction == Accept);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void Q3ListView::contentsDragMoveEvent(QDragMoveEvent *event)
{
    // The viewport takes anything while drops are on: a drop no row wants
    // still reaches dropped().
    event->acceptProposedAction();
}

void Q3ListView::contentsDropEvent(QDropEvent *event)
{
    // The position is already in viewport coordinates, so it goes to itemAt() unconverted. Where
    // there is no item, or the item declines the data, the view's own dropped signal gets the
    // event.
    Q3ListViewItem *item = itemAt(event->position().toPoint());
    if (item && item->acceptDrop(event->mimeData())) {
        item->dropped(event);
        event->acceptProposedAction();
        return;
    }
    emit dropped(event);
}
