/*
 * A scrolling list that owns its rows, each of which measures and paints itself. Insertions end in
 * attach and single removals in detach, which keep every item's back pointer and index in step
 * with m_items. Changes to the rows or the font call invalidateLayout, which only marks
 * measurements stale; layout() measures again when a position is next asked for, and painting, hit
 * testing and scrolling read it through rowTop. Key and mouse handlers turn input into selection
 * and current item changes, which emit the signals. Receivers may remove items, so several
 * handlers compare m_removals around a signal.
 */
#include "gui/qt3/q3listbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace {

// The font an item measures itself with; items outside a box use the
// application's.
QFont boxFont(const Q3ListBox *listBox)
{
    return listBox ? listBox->font() : QApplication::font();
}

} // namespace

// ---- Q3ListBoxItem ----

Q3ListBoxItem::Q3ListBoxItem(Q3ListBox *listBox)
{
    // The derived part of the item is not constructed yet, so attach must not call its height,
    // width or paint; the row is measured later, when layout() runs.
    if (listBox)
        listBox->attach(this, listBox->count());
}

Q3ListBoxItem::Q3ListBoxItem(Q3ListBox *listBox, Q3ListBoxItem *after)
{
    // A null predecessor makes the item the first row, and so does one from another box, for which
    // index gives -1.
    if (listBox)
        listBox->attach(this, after ? listBox->index(after) + 1 : 0);
}

// An item deleted while in a box takes itself out first. When the box destroys its items it clears
// m_listBox beforehand, so nothing is detached here.
Q3ListBoxItem::~Q3ListBoxItem()
{
    if (m_listBox)
        m_listBox->detach(this);
}

int Q3ListBoxItem::height(const Q3ListBox *) const
{
    return 0;
}

int Q3ListBoxItem::width(const Q3ListBox *) const
{
    return 0;
}

bool Q3ListBoxItem::isCurrent() const
{
    return m_listBox && m_listBox->m_current == this;
}

void Q3ListBoxItem::setSelectable(bool selectable)
{
    m_selectable = selectable;
    // Inside a box the mark is dropped through setSelected, so that the row is repainted and
    // selectionChanged goes out.
    if (!selectable && m_selected && m_listBox)
        m_listBox->setSelected(this, false);
    else if (!selectable)
        m_selected = false;
}

Q3ListBoxItem *Q3ListBoxItem::next() const
{
    return m_listBox ? m_listBox->item(m_index + 1) : nullptr;
}

Q3ListBoxItem *Q3ListBoxItem::prev() const
{
    return m_listBox ? m_listBox->item(m_index - 1) : nullptr;
}

// ---- Q3ListBoxText ----

Q3ListBoxText::Q3ListBoxText(const QString &text)
    : Q3ListBoxItem(nullptr)
{
    setText(text);
}

Q3ListBoxText::Q3ListBoxText(Q3ListBox *listBox, const QString &text)
    : Q3ListBoxItem(listBox)
{
    setText(text);
}

Q3ListBoxText::Q3ListBoxText(Q3ListBox *listBox, const QString &text, Q3ListBoxItem *after)
    : Q3ListBoxItem(listBox, after)
{
    setText(text);
}

int Q3ListBoxText::height(const Q3ListBox *listBox) const
{
    return QFontMetrics(boxFont(listBox)).lineSpacing() + 2;
}

int Q3ListBoxText::width(const Q3ListBox *listBox) const
{
    return QFontMetrics(boxFont(listBox)).horizontalAdvance(text()) + 6;
}

void Q3ListBoxText::paint(QPainter *painter)
{
    const int rowHeight = height(listBox());
    painter->drawText(
        QRect(3, 0, width(listBox()), rowHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- Q3ListBoxPixmap ----

Q3ListBoxPixmap::Q3ListBoxPixmap(const QPixmap &pixmap, const QString &text)
    : Q3ListBoxItem(nullptr)
    , m_pixmap(pixmap)
{
    setText(text);
}

Q3ListBoxPixmap::Q3ListBoxPixmap(Q3ListBox *listBox, const QPixmap &pixmap, const QString &text)
    : Q3ListBoxItem(listBox)
    , m_pixmap(pixmap)
{
    setText(text);
}

Q3ListBoxPixmap::Q3ListBoxPixmap(
    Q3ListBox *listBox, const QPixmap &pixmap, const QString &text, Q3ListBoxItem *after)
    : Q3ListBoxItem(listBox, after)
    , m_pixmap(pixmap)
{
    setText(text);
}

int Q3ListBoxPixmap::height(const Q3ListBox *listBox) const
{
    // With a line spacing of 15 and a picture 16 high, the text asks 17 and the picture 18: the
    // row is 18 and the picture sits at y 1.
    const int textHeight = text().isEmpty() ? 0 : QFontMetrics(boxFont(listBox)).lineSpacing() + 2;
    const int pictureHeight = int(m_pixmap.deviceIndependentSize().height()) + 2;
    return std::max(textHeight, pictureHeight);
}

int Q3ListBoxPixmap::width(const Q3ListBox *listBox) const
{
    const int pictureWidth = int(m_pixmap.deviceIndependentSize().width());
    if (text().isEmpty())
        return pictureWidth + 6;
    // Margin 3, picture, gap 5, text, margin 3: a picture 16 wide with 40 of text makes 67, and
    // paint starts the text at x 24.
    return pictureWidth + 5 + QFontMetrics(boxFont(listBox)).horizontalAdvance(text()) + 6;
}

void Q3ListBoxPixmap::paint(QPainter *painter)
{
    const int rowHeight = height(listBox());
    const int pictureWidth = int(m_pixmap.deviceIndependentSize().width());
    const int pictureHeight = int(m_pixmap.deviceIndependentSize().height());
    painter->drawPixmap(3, (rowHeight - pictureHeight) / 2, m_pixmap);
    if (!text().isEmpty()) {
        const int x = 3 + pictureWidth + 5;
        painter->drawText(
            QRect(x, 0, width(listBox()) - x, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

// ---- Q3ListBox ----

Q3ListBox::Q3ListBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QAbstractScrollArea(parent)
{
    if (flags)
        setWindowFlags(flags);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // onItem and onViewport follow the mouse without a button held.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(16);
}

Q3ListBox::~Q3ListBox()
{
    // The items go without the box laying itself out again.
    m_clearing = true;
    // Cutting the back pointers first keeps the item destructors from calling detach on a box that
    // is being destroyed.
    for (auto &item : m_items) {
        item->m_listBox = nullptr;
        item->m_index = -1;
    }
    m_items.clear();
}

// Takes ownership of the item; an index out of range appends. No other box may own it at this
// point, or two unique_ptrs would delete it.
void Q3ListBox::attach(Q3ListBoxItem *item, int index)
{
    if (index < 0 || index > count())
        index = count();
    item->m_listBox = this;
    item->m_index = index;
    m_items.insert(m_items.begin() + index, std::unique_ptr<Q3ListBoxItem>(item));
    // The rows behind moved by one, and next, prev, index and detach rely on m_index matching the
    // position.
    for (int i = index + 1; i < count(); ++i)
        m_items[size_t(i)]->m_index = i;
    if (item->m_selected && !item->m_selectable)
        item->m_selected = false;
    invalidateLayout(index);
}

// The pointers the box holds to the item are cleared and no signal is emitted: once the current
// item goes, m_current stays null until another is set.
void Q3ListBox::detach(Q3ListBoxItem *item)
{
    const int index = item->m_index;
    if (index < 0 || index >= count() || m_items[size_t(index)].get() != item)
        return;
    // The item is being deleted or handed back: the box lets go of it
    // without destroying it.
    (void)m_items[size_t(index)].release();
    m_items.erase(m_items.begin() + index);
    for (int i = index; i < count(); ++i)
        m_items[size_t(i)]->m_index = i;
    item->m_listBox = nullptr;
    item->m_index = -1;
    // Handlers remember this count before a signal; a different value afterwards tells them that
    // their item pointers may dangle.
    ++m_removals;
    if (m_current == item)
        m_current = nullptr;
    if (m_anchor == item)
        m_anchor = nullptr;
    if (m_pressedItem == item)
        m_pressedItem = nullptr;
    if (m_itemUnderMouse == item)
        m_itemUnderMouse = nullptr;
    if (!m_clearing)
        invalidateLayout(index);
}

// An item already in this box stays where it is. One from another box is detached there first, so
// that it has one owner.
void Q3ListBox::insertItem(const Q3ListBoxItem *item, int index)
{
    auto *own = const_cast<Q3ListBoxItem *>(item);
    if (!own || own->m_listBox == this)
        return;
    if (own->m_listBox)
        own->m_listBox->detach(own);
    attach(own, index);
}

void Q3ListBox::insertItem(const Q3ListBoxItem *item, const Q3ListBoxItem *after)
{
    insertItem(item, after && after->m_listBox == this ? after->m_index + 1 : 0);
}

void Q3ListBox::insertItem(const QString &text, int index)
{
    insertItem(new Q3ListBoxText(text), index);
}

void Q3ListBox::insertItem(const QPixmap &pixmap, const QString &text, int index)
{
    insertItem(new Q3ListBoxPixmap(pixmap, text), index);
}

void Q3ListBox::insertStringList(const QStringList &texts, int index)
{
    // The index is resolved before it is counted up. With three rows, -1 becomes 3 and the texts
    // go to 3, 4 and 5; left at -1, the second text would land at row 0.
    if (index < 0 || index > count())
        index = count();
    for (const QString &text : texts)
        insertItem(text, index++);
}

void Q3ListBox::removeItem(int index)
{
    if (Q3ListBoxItem *doomed = item(index)) {
        const bool wasSelected = doomed->m_selected;
        // Keeps the item alive through the signal and deletes it at the end of the block; detach
        // has released the slot and cleared m_listBox by then.
        std::unique_ptr<Q3ListBoxItem> owned(doomed);
        detach(doomed);
        if (wasSelected)
            emit selectionChanged();
    }
}

void Q3ListBox::takeItem(const Q3ListBoxItem *item)
{
    if (item && item->m_listBox == this)
        detach(const_cast<Q3ListBoxItem *>(item));
}

void Q3ListBox::clear()
{
    m_clearing = true;
    std::vector<std::unique_ptr<Q3ListBoxItem>> doomed;
    // The rows are moved out before they are destroyed, so code run by an item's destructor finds
    // the box empty.
    doomed.swap(m_items);
    for (auto &item : doomed) {
        item->m_listBox = nullptr;
        item->m_index = -1;
    }
    m_current = m_anchor = m_pressedItem = m_itemUnderMouse = nullptr;
    ++m_removals;
    doomed.clear();
    m_clearing = false;
    invalidateLayout(0);
}

Q3ListBoxItem *Q3ListBox::item(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)].get() : nullptr;
}

int Q3ListBox::index(const Q3ListBoxItem *item) const
{
    return item && item->m_listBox == this ? item->m_index : -1;
}

QString Q3ListBox::text(int index) const
{
    const Q3ListBoxItem *found = item(index);
    return found ? found->text() : QString();
}

const QPixmap *Q3ListBox::pixmap(int index) const
{
    const Q3ListBoxItem *found = item(index);
    return found ? found->pixmap() : nullptr;
}

QString Q3ListBox::currentText() const
{
    return m_current ? m_current->text() : QString();
}

// ---- Layout ----

void Q3ListBox::invalidateLayout(int fromRow)
{
    // Appending passes a row not measured yet, so the earlier measurements stay and just the new
    // rows are measured later. No item is measured here, which keeps many insertions cheap.
    fromRow = std::max(0, fromRow);
    if (!m_variableHeight && fromRow < m_laidOut) {
        // The uniform height may have come from a row that is gone or
        // changed; appending can only raise it.
        m_laidOut = 0;
        m_uniformHeight = 0;
    }
    m_laidOut = std::min(m_laidOut, fromRow);
    if (fromRow < m_widthsMeasured) {
        m_maxWidth = -1;
        m_widthsMeasured = 0;
    }
    scheduleScrollBarUpdate();
    viewport()->update();
}

void Q3ListBox::layout() const
{
    const int rows = count();
    // Both tests matter: when the last of five measured rows goes, m_laidOut drops to 4 and equals
    // the count, yet m_tops still holds six entries, and rowAtContentsY would search an edge that
    // is gone.
    if (m_laidOut == rows && (!m_variableHeight || int(m_tops.size()) == rows + 1))
        return;
    if (m_variableHeight) {
        // m_tops has one entry more than there are rows: heights 10, 20 and 15 give 0, 10, 30 and
        // 45. Cutting it to m_laidOut + 1 leaves the top of the first stale row at the back, and
        // the sum goes on from there.
        m_tops.resize(size_t(m_laidOut) + 1);
        int top = m_tops.back();
        for (int i = m_laidOut; i < rows; ++i) {
            top += std::max(0, m_items[size_t(i)]->height(this));
            m_tops.push_back(top);
        }
    } else {
        int highest = m_uniformHeight;
        for (int i = m_laidOut; i < rows; ++i)
            highest = std::max(highest, m_items[size_t(i)]->height(this));
        m_uniformHeight = highest;
        m_tops.assign(1, 0);
    }
    m_laidOut = rows;
}

// Accepts 0 to count(); count() itself gives the bottom of the last row, which rowHeight and
// contentsHeight rely on.
int Q3ListBox::rowTop(int row) const
{
    layout();
    return m_variableHeight ? m_tops[size_t(row)] : row * m_uniformHeight;
}

int Q3ListBox::rowHeight(int row) const
{
    return rowTop(row + 1) - rowTop(row);
}

int Q3ListBox::contentsHeight() const
{
    return rowTop(count());
}

int Q3ListBox::contentsY() const
{
    return verticalScrollBar()->value();
}

// The row whose extent holds the contents y; count() below the last row,
// -1 above the first.
int Q3ListBox::rowAtContentsY(int y) const
{
    layout();
    if (y < 0)
        return -1;
    if (!m_variableHeight)
        return m_uniformHeight > 0 ? std::min(count(), y / m_uniformHeight) : count();
    // Searches the bottom edges for the first one beyond y. With bottoms 10, 30 and 45, y 30 finds
    // 45 and gives row 2; y 45 finds none and gives 3, the count.
    const auto bottom = std::upper_bound(m_tops.begin() + 1, m_tops.end(), y);
    return int(bottom - (m_tops.begin() + 1));
}

int Q3ListBox::itemHeight(int index) const
{
    return index >= 0 && index < count() ? rowHeight(index) : 0;
}

int Q3ListBox::maxItemWidth() const
{
    if (m_maxWidth < 0) {
        m_maxWidth = 0;
        m_widthsMeasured = 0;
    }
    for (; m_widthsMeasured < count(); ++m_widthsMeasured)
        m_maxWidth = std::max(m_maxWidth, m_items[size_t(m_widthsMeasured)]->width(this));
    return m_maxWidth;
}

int Q3ListBox::visibleWidth() const
{
    return viewport()->width();
}

int Q3ListBox::visibleHeight() const
{
    return viewport()->height();
}

void Q3ListBox::triggerUpdate(bool doLayout)
{
    if (doLayout)
        invalidateLayout(0);
    else
        viewport()->update();
}

void Q3ListBox::scheduleScrollBarUpdate()
{
    // Many insertions in a row set the ranges once, on the next event loop
    // turn, unless something asks for a position before.
    if (m_scrollBarsPending)
        return;
    m_scrollBarsPending = true;
    // With the box as context, the call is dropped if the box is deleted meanwhile. The flag is
    // tested again because a paint or resize may have set the ranges already.
    QTimer::singleShot(0, this, [this] {
        if (m_scrollBarsPending)
            updateScrollBars();
    });
}

void Q3ListBox::updateScrollBars()
{
    m_scrollBarsPending = false;
    const int height = viewport()->height();
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, std::max(0, contentsHeight() - height));
    vertical->setPageStep(std::max(1, height));
    vertical->setSingleStep(std::max(1, count() > 0 ? itemHeight(0) : 16));
    QScrollBar *horizontal = horizontalScrollBar();
    // With the bar switched off its range is empty, and maxItemWidth, which may measure every row,
    // need not be asked.
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
        horizontal->setRange(0, 0);
    } else {
        const int width = viewport()->width();
        horizontal->setRange(0, std::max(0, maxItemWidth() - width));
        horizontal->setPageStep(std::max(1, width));
    }
}

void Q3ListBox::setVariableHeight(bool variable)
{
    if (m_variableHeight == variable)
        return;
    m_variableHeight = variable;
    m_tops.assign(1, 0);
    invalidateLayout(0);
}

int Q3ListBox::topItem() const
{
    if (count() == 0)
        return -1;
    return std::clamp(rowAtContentsY(contentsY()), 0, count() - 1);
}

void Q3ListBox::setTopItem(int index)
{
    if (index < 0 || index >= count())
        return;
    // A scroll bar limits its value to its range, which may still be the old one after insertions,
    // so the range is brought up to date first.
    updateScrollBars();
    verticalScrollBar()->setValue(rowTop(index));
}

void Q3ListBox::setBottomItem(int index)
{
    if (index < 0 || index >= count())
        return;
    updateScrollBars();
    verticalScrollBar()->setValue(rowTop(index + 1) - visibleHeight());
}

int Q3ListBox::numItemsVisible() const
{
    if (count() == 0)
        return 0;
    const int top = contentsY();
    const int bottom = top + visibleHeight();
    int rows = 0;
    // Rows cut off by an edge count too: with rows 20 high, a viewport of 50 scrolled to 10 shows
    // rows 0 to 2 and gives 3.
    for (int row = std::max(0, rowAtContentsY(top)); row < count() && rowTop(row) < bottom; ++row)
        ++rows;
    return rows;
}

bool Q3ListBox::itemVisible(int index) const
{
    if (index < 0 || index >= count())
        return false;
    const int top = contentsY();
    return rowTop(index + 1) > top && rowTop(index) < top + visibleHeight();
}

bool Q3ListBox::itemVisible(const Q3ListBoxItem *item) const
{
    return itemVisible(index(item));
}

void Q3ListBox::ensureCurrentVisible()
{
    const int row = currentItem();
    if (row < 0)
        return;
    updateScrollBars();
    const int top = rowTop(row);
    const int bottom = rowTop(row + 1);
    const int y = contentsY();
    // Scrolls no further than needed. In a viewport 100 high at 0, a row from 190 to 210 scrolls
    // to 110; one from 150 to 300 cannot fit, and the smaller value, 150, shows its top.
    if (top < y)
        verticalScrollBar()->setValue(top);
    else if (bottom > y + visibleHeight())
        verticalScrollBar()->setValue(std::min(top, bottom - visibleHeight()));
}

Q3ListBoxItem *Q3ListBox::itemAt(const QPoint &viewportPos) const
{
    if (!viewport()->rect().contains(viewportPos))
        return nullptr;
    const int row = rowAtContentsY(viewportPos.y() + contentsY());
    return row >= 0 && row < count() ? m_items[size_t(row)].get() : nullptr;
}

QRect Q3ListBox::itemRect(const Q3ListBoxItem *item) const
{
    const int row = index(item);
    if (row < 0)
        return QRect();
    // Covers the scrolled width as well: with a viewport of 200, a scroll of 50 and a widest item
    // of 300, it starts at x -50 and is 300 wide.
    return QRect(-horizontalScrollBar()->value(), rowTop(row) - contentsY(),
        std::max(visibleWidth() + horizontalScrollBar()->value(), maxItemWidth()), rowHeight(row));
}

void Q3ListBox::updateItem(const Q3ListBoxItem *item)
{
    if (!item || item->m_listBox != this)
        return;
    const int top = rowTop(item->m_index) - contentsY();
    viewport()->update(0, top, visibleWidth(), rowHeight(item->m_index));
}

QSize Q3ListBox::sizeHint() const
{
    const int frame = 2 * frameWidth();
    // At most ten rows set the height, as rowTop(rows) is the bottom of the last one counted; an
    // empty box asks for ten text lines.
    const int rows = std::min(count(), 10);
    const int height = rows > 0 ? rowTop(rows) : 10 * QFontMetrics(font()).lineSpacing();
    return QSize(std::max(maxItemWidth(), 100) + frame, height + frame);
}

QSize Q3ListBox::minimumSizeHint() const
{
    return QAbstractScrollArea::minimumSizeHint();
}

// ---- Current item and selection ----

void Q3ListBox::setCurrentItem(int index)
{
    if (Q3ListBoxItem *found = item(index))
        setCurrentItem(found);
}

void Q3ListBox::setCurrentItem(Q3ListBoxItem *item)
{
    if (!item || item->m_listBox != this || item == m_current)
        return;
    Q3ListBoxItem *previous = m_current;
    // Set before setSelected is called below: that function calls back here for an item that is
    // not current, and this order ends the exchange.
    m_current = item;
    updateItem(previous);
    updateItem(item);
    // In Single mode the selection follows the current item, and selectionChanged goes out before
    // highlighted. An item that is not selectable becomes current while the former selection
    // stays.
    if (m_selectionMode == Single && item->m_selectable)
        setSelected(item, true);
    const int row = item->m_index;
    emit highlighted(row);
    emit highlighted(item);
    if (!item->text().isNull())
        emit highlighted(item->text());
    emit currentChanged(item);
}

void Q3ListBox::setSelectionMode(SelectionMode mode)
{
    if (m_selectionMode == mode)
        return;
    m_selectionMode = mode;
    clearSelection();
}

bool Q3ListBox::isSelected(int index) const
{
    const Q3ListBoxItem *found = item(index);
    return found && found->m_selected;
}

bool Q3ListBox::isSelected(const Q3ListBoxItem *item) const
{
    return item && item->m_listBox == this && item->m_selected;
}

// Changes one item's mark without telling anyone; returns whether it changed.
bool Q3ListBox::setSelectedQuietly(Q3ListBoxItem *item, bool select)
{
    // Selecting can be refused but deselecting is not, so marks can still be cleared after
    // setSelectionMode has switched to NoSelection.
    if (select && (!item->m_selectable || m_selectionMode == NoSelection))
        return false;
    if (item->m_selected == select)
        return false;
    item->m_selected = select;
    updateItem(item);
    return true;
}

void Q3ListBox::setSelected(int index, bool select)
{
    if (Q3ListBoxItem *found = item(index))
        setSelected(found, select);
}

void Q3ListBox::setSelected(Q3ListBoxItem *item, bool select)
{
    if (!item || item->m_listBox != this)
        return;
    bool changed = false;
    if (select && m_selectionMode == Single) {
        for (auto &other : m_items)
            if (other.get() != item && other->m_selected)
                changed |= setSelectedQuietly(other.get(), false);
    }
    changed |= setSelectedQuietly(item, select);
    if (!changed)
        return;
    // setCurrentItem calls back here with the mark already set, so the inner call finds no change
    // and returns before emitting anything.
    if (select && m_selectionMode == Single && item != m_current)
        setCurrentItem(item);
    emit selectionChanged();
    if (m_selectionMode == Single && select)
        emit selectionChanged(item);
}

Q3ListBoxItem *Q3ListBox::selectedItem() const
{
    if (m_selectionMode != Single)
        return nullptr;
    // The scan below is for a selected item that is not the current one, as when the current item
    // cannot be selected.
    if (m_current && m_current->m_selected)
        return m_current;
    for (const auto &item : m_items)
        if (item->m_selected)
            return item.get();
    return nullptr;
}

void Q3ListBox::selectAll(bool select)
{
    if (select && m_selectionMode == Single)
        return;
    bool changed = false;
    for (auto &item : m_items)
        changed |= setSelectedQuietly(item.get(), select);
    if (changed)
        emit selectionChanged();
}

void Q3ListBox::clearSelection()
{
    selectAll(false);
}

// Selects the rows between the two (both included), deselecting the rest
// when asked; one selectionChanged for the whole change.
void Q3ListBox::selectRange(int from, int to, bool clearOthers)
{
    if (from > to)
        std::swap(from, to);
    bool changed = false;
    // Rows that are not selectable stay unmarked inside the range, and the current item is left to
    // the callers.
    for (int row = 0; row < count(); ++row) {
        const bool inside = row >= from && row <= to;
        if (inside)
            changed |= setSelectedQuietly(m_items[size_t(row)].get(), true);
        else if (clearOthers)
            changed |= setSelectedQuietly(m_items[size_t(row)].get(), false);
    }
    if (changed)
        emit selectionChanged();
}

void Q3ListBox::emitSelected(Q3ListBoxItem *item)
{
    emit selected(item->m_index);
    emit selected(item);
    if (!item->text().isNull())
        emit selected(item->text());
}

// ---- Painting ----

void Q3ListBox::paintEvent(QPaintEvent *event)
{
    if (m_scrollBarsPending)
        updateScrollBars();
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int y = contentsY();
    const int x = horizontalScrollBar()->value();
    // The painter is shifted left by x for each row, so the highlight must be x wider than the
    // viewport to reach its right edge.
    const int width = visibleWidth() + x;
    const bool focused = hasFocus();
    const QPalette &pal = palette();
    // Starts at the first row inside the exposed area and stops below it, so long lists paint just
    // the rows needed.
    for (int row = std::max(0, rowAtContentsY(y + area.top())); row < count(); ++row) {
        const int top = rowTop(row) - y;
        if (top > area.bottom())
            break;
        const int height = rowHeight(row);
        if (height <= 0)
            continue;
        Q3ListBoxItem *item = m_items[size_t(row)].get();
        // Each item paints as if its row began at 0, 0; save and restore keep a font or pen it
        // sets from reaching the next row.
        painter.save();
        painter.translate(-x, top);
        painter.setFont(font());
        if (item->m_selected && !item->m_customHighlighting)
            painter.fillRect(0, 0, width, height, pal.brush(QPalette::Highlight));
        painter.setPen(pal.color(item->m_selected ? QPalette::HighlightedText : QPalette::Text));
        item->paint(&painter);
        painter.restore();
        if (focused && item == m_current) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            // The shift has been undone by restore, so the focus frame is in viewport coordinates
            // and spans the visible width even when scrolled sideways.
            option.rect = QRect(0, top, visibleWidth(), height);
            option.backgroundColor
                = pal.color(item->m_selected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
}

void Q3ListBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void Q3ListBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        invalidateLayout(0);
    QAbstractScrollArea::changeEvent(event);
}

void Q3ListBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

// ---- Keyboard ----

void Q3ListBox::moveCurrentByKey(int row, Qt::KeyboardModifiers modifiers)
{
    // Needs at least one row, which keyPressEvent checks first. A step past either end stays on
    // the end row.
    row = std::clamp(row, 0, count() - 1);
    Q3ListBoxItem *target = m_items[size_t(row)].get();
    // Shift marks the rows from the anchor to the target, keeping other marks if Ctrl is held too;
    // no modifier marks the target alone and anchors there; Ctrl alone moves just the current
    // item. With the anchor at 2, Shift and Down from 4 mark 2 to 5.
    if (m_selectionMode == Extended) {
        if (modifiers & Qt::ShiftModifier) {
            if (!m_anchor)
                m_anchor = m_current ? m_current : target;
            selectRange(m_anchor->m_index, row, !(modifiers & Qt::ControlModifier));
        } else if (!(modifiers & Qt::ControlModifier)) {
            m_anchor = target;
            selectRange(row, row, true);
        }
    }
    setCurrentItem(target);
    ensureCurrentVisible();
}

void Q3ListBox::keyPressEvent(QKeyEvent *event)
{
    if (count() == 0) {
        event->ignore();
        return;
    }
    const int current = currentItem();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrentByKey(current < 0 ? 0 : current - 1, modifiers);
        break;
    case Qt::Key_Down:
        moveCurrentByKey(current < 0 ? 0 : current + 1, modifiers);
        break;
    case Qt::Key_Home:
        moveCurrentByKey(0, modifiers);
        break;
    case Qt::Key_End:
        moveCurrentByKey(count() - 1, modifiers);
        break;
    case Qt::Key_PageUp:
        // Without a current row paging starts from row 0. The step is at least one row, and
        // moveCurrentByKey limits any overshoot.
        moveCurrentByKey(std::max(0, current) - std::max(1, numItemsVisible()), modifiers);
        break;
    case Qt::Key_PageDown:
        moveCurrentByKey(std::max(0, current) + std::max(1, numItemsVisible()), modifiers);
        break;
    case Qt::Key_Space:
        if (m_current && (m_selectionMode == Multi || m_selectionMode == Extended)) {
            setSelected(m_current, !m_current->m_selected);
            break;
        }
        event->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current) {
            // Read first: a receiver may close the box's window.
            const bool takes = m_takesReturn;
            Q3ListBoxItem *chosen = m_current;
            const quint64 removals = m_removals;
            // Tested before m_removals is read, since a receiver may have deleted the box along
            // with its counter.
            QPointer<Q3ListBox> alive(this);
            emit returnPressed(chosen);
            // A receiver may have emptied the list; the item may be gone.
            if (alive && removals == m_removals)
                emitSelected(chosen);
            if (takes)
                break;
        }
        event->ignore();
        return;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

// ---- Mouse ----

void Q3ListBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    Q3ListBoxItem *item = itemAt(pos);
    m_pressed = true;
    m_pressedItem = item;
    // Receivers may take items out of the list; an item is used after a
    // signal only when nothing was removed meanwhile.
    const quint64 removals = m_removals;
    emit pressed(item);
    if (!item || removals != m_removals)
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (m_selectionMode) {
    case Multi:
        setSelected(item, !item->m_selected);
        break;
    case Extended:
        // Shift leaves the anchor in place, so another Shift press pivots on the same row; the
        // other two branches move it. Without an anchor, Shift falls through to them.
        if ((modifiers & Qt::ShiftModifier) && m_anchor) {
            selectRange(m_anchor->m_index, item->m_index, !(modifiers & Qt::ControlModifier));
        } else if (modifiers & Qt::ControlModifier) {
            m_anchor = item;
            setSelected(item, !item->m_selected);
        } else {
            m_anchor = item;
            selectRange(item->m_index, item->m_index, true);
        }
        break;
    // Nothing to mark here: in Single mode setCurrentItem below selects the item as it becomes
    // current.
    case Single:
    case NoSelection:
        break;
    }
    if (removals == m_removals)
        setCurrentItem(item);
}

void Q3ListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a press seen by the box emits no clicked. The item reported is the one
    // under the release, which may differ from the one pressed.
    if (!m_pressed)
        return;
    m_pressed = false;
    m_pressedItem = nullptr;
    const QPoint pos = event->position().toPoint();
    Q3ListBoxItem *item = itemAt(pos);
    emit clicked(item);
    emit clicked(item, pos);
}

void Q3ListBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    Q3ListBoxItem *item = itemAt(pos);
    const quint64 removals = m_removals;
    // The second test lets onViewport go out when the mouse starts over empty space;
    // m_mouseOnViewport then keeps it from repeating until an item has been under the mouse.
    if (item != m_itemUnderMouse || (!item && !m_mouseOnViewport)) {
        m_itemUnderMouse = item;
        m_mouseOnViewport = !item;
        if (item)
            emit onItem(item);
        else
            emit onViewport();
    }
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) || !item || removals != m_removals)
        return;
    // Dragging with the button down moves the current item along.
    if (m_selectionMode == Extended && m_anchor)
        selectRange(m_anchor->m_index, item->m_index, !(event->modifiers() & Qt::ControlModifier));
    // Multi mode is left out, so there a drag changes neither the marks nor the current item.
    if (m_selectionMode != Multi)
        setCurrentItem(item);
}

void Q3ListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends a double click in place of the second press, so the press handling runs here; it
    // also sets m_pressed, which lets the following release emit clicked.
    mousePressEvent(event);
    Q3ListBoxItem *item = itemAt(event->position().toPoint());
    const quint64 removals = m_removals;
    emit doubleClicked(item);
    if (item && removals == m_removals)
        emitSelected(item);
}
