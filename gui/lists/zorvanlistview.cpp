/*
 * Adds to the base list view kept column widths, a message for an empty list, hover tracking and
 * in-place renaming. A viewport resize drives the widths: stored ones are applied once, the other
 * columns are refitted, and wrapped rows are measured again; the destructor writes the widths
 * back. A mouse press is tried as a rename, check box, hyperlink row, heading fold and link, in
 * that order, and what none of them consumes reaches the base class. Press, release, double-click
 * and timer share m_renamePressItem, which, like m_hoveredItem, is a plain pointer that clear()
 * drops before the items go.
 */
#include "gui/lists/zorvanlistview.h"

#include "gui/lists/adornedlistviewitem.h"
#include "gui/lists/fixedwidthfont.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/qt3/q3header.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace {

// Both are invalid until the first view is built; until then the getters answer the same two
// colours that the constructor sets.
QColor s_evenRowColor;
QColor s_oddRowColor;

// Both ends count as progress, so 0 and 1 still show the bar; the default of -1 means none.
bool progressShown(double progress)
{
    return progress >= 0 && progress <= 1;
}

} // namespace

ZorvanListView::ZorvanListView(
    QWidget *parent, const char *name, Qt::WindowFlags flags, int listFlags)
    : QTx::ListView(parent, name, flags)
{
    s_evenRowColor = QColor(255, 255, 255);
    s_oddRowColor = QColor(240, 240, 240);
    header()->setFixedHeight(fontMetrics().lineSpacing() + 8);

    // Without the flag or a name m_headerOption stays null, which turns restoring and saving into
    // no-ops.
    if ((listFlags & KeepColumnWidths) && name && *name) {
        // The enclosing dialog names the option, so one list keeps its widths
        // per dialog it appears in.
        QWidget *w = parent;
        // Stops at the nearest QDialog, or at the topmost ancestor when there is none. A list
        // "files" in a dialog named "OpenDialog" gets the key
        // "Environment/OpenDialog/Headers/files".
        while (w && !w->inherits("QDialog") && w->parentWidget())
            w = w->parentWidget();
        const QString dialogName = w ? w->objectName() : QString();
        m_settingsKey = QStringLiteral("Environment/%1/Headers/%2")
                            .arg(dialogName, QString::fromLatin1(name));
        m_headerClass = std::make_unique<PropertyClass>(m_settingsKey, QString(), QString(),
            QString(), QString(), QString(), PropertyClass::Text);
        // The option is built on a plain pointer to the class object. m_headerClass is declared
        // before m_headerOption, so the option is destroyed first; keep the members in that order.
        m_headerOption = std::make_unique<EnvironmentPropertyValue>(m_headerClass.get(), 1);
    }

    setFrameStyle((listFlags & BoxFrame) ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    if (listFlags & BoxFrame)
        setLineWidth(1);
    setItemMargin(0);
    // The last column takes the room a wide window leaves.
    setResizeMode(LastColumn);
    // A stop of its dialog's Tab chain, as Qt's item views are.
    setFocusPolicy(Qt::StrongFocus);
    header()->setMovingEnabled(false);

    connect(this, &Q3ListView::onItem, this, &ZorvanListView::hyperlinkOnItem);
    connect(this, &Q3ListView::onViewport, this, &ZorvanListView::hyperlinkOnViewport);
    connect(header(), &Q3Header::sizeChange, this, &ZorvanListView::headerSizeChange);
    // Presses land on the header's viewport; both are watched as the header.
    header()->installEventFilter(this);
    header()->viewport()->installEventFilter(this);
}

ZorvanListView::~ZorvanListView()
{
    // The header and the option both still exist here; they go only after this body has run.
    saveColumnWidths();
    // The items go while this class is still whole: their destructors reach
    // back into it.
    clear();
}

QColor ZorvanListView::evenRowColor()
{
    return s_evenRowColor.isValid() ? s_evenRowColor : QColor(255, 255, 255);
}

QColor ZorvanListView::oddRowColor()
{
    return s_oddRowColor.isValid() ? s_oddRowColor : QColor(240, 240, 240);
}

// Null for a null or empty view, and also when the last top-level row is of another class.
ZorvanListViewItem *ZorvanListView::lastChild(Q3ListView *view)
{
    return view ? dynamic_cast<ZorvanListViewItem *>(view->lastTopLevelItem()) : nullptr;
}

// ---- column widths ----

void ZorvanListView::restoreColumnWidths()
{
    // Returning before the flag is set lets a later resize try again, once the columns exist.
    if (!m_headerOption || m_widthsRestored || header()->count() == 0)
        return;
    m_widthsRestored = true;
    // The flag is already set, so an empty option also ends the attempts, and widths changed later
    // are not overwritten by stored ones.
    const QString stored = m_headerOption->value();
    if (stored.isEmpty())
        return;
    const QStringList parts = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Either side may be shorter: "120,80" in a list of three columns sets the first two and
    // leaves the third, while surplus numbers are ignored.
    const int count = std::min(int(parts.size()), header()->count());
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        const int width = parts[i].trimmed().toInt(&ok);
        // A damaged option keeps the present width instead of collapsing the column.
        if (ok && width >= 0 && width <= 100000) {
            header()->resizeSection(i, width);
            // The person's width: items no longer widen it.
            setColumnWidthMode(i, Manual);
        }
    }
}

void ZorvanListView::saveColumnWidths()
{
    if (!m_headerOption)
        return;
    QStringList widths;
    // The last column is left out, as its width comes from the room left over: widths of 120, 80
    // and 300 are stored as "120,80". A single column stores an empty text, which restoring takes
    // as nothing kept.
    for (int i = 0; i < header()->count() - 1; ++i)
        widths << QString::number(header()->sectionSize(i));
    m_headerOption->setValue(widths.join(QLatin1Char(',')));
}

void ZorvanListView::viewportResizeEvent(QResizeEvent *event)
{
    QTx::ListView::viewportResizeEvent(event);
    // Restoring comes before fitting because it makes its columns Manual, and fitColumnsToRoom()
    // passes those over.
    restoreColumnWidths();
    fitColumnsToRoom();
    // The count spares lists without wrapped rows a walk over all their items at every resize.
    if (m_wordWrapItems > 0) {
        for (Q3ListViewItemIterator it(this); *it; ++it) {
            auto *item = dynamic_cast<ZorvanListViewItem *>(*it);
            if (item && item->wordWrap())
                item->invalidateHeight();
        }
    }
    // The header is adjusted here only when the viewport changes size outside resizeEvent(), which
    // sets the flag around the base class's handling.
    if (!m_insideResize)
        header()->adjustHeaderSize();
    // The message is centred in the viewport, so a new size moves it and the whole area has to be
    // painted again.
    if (!anyTopLevelItemVisible() && !m_emptyMessage.isEmpty())
        viewport()->update();
}

void ZorvanListView::resizeEvent(QResizeEvent *event)
{
    m_insideResize = true;
    QTx::ListView::resizeEvent(event);
    m_insideResize = false;
}

// With an average character width of 7 the floor is 420. A viewport of 1000 whose other columns
// take 300 gives a cap of 700; one of 600 leaves only 300, so the cap stays at 420.
int ZorvanListView::columnWidthCap(int column) const
{
    // A column fits its cells in the room the other columns leave it: a long
    // message shows whole in a wide window, and is cut only where it would
    // push another column out of sight, never to fewer than 60 characters.
    const int count = columns();
    const bool stretching = resizeMode() == LastColumn;
    int others = 0;
    for (int c = 0; c < count; ++c) {
        if (c == column)
            continue;
        // The stretched last column is as wide as the room left; its cells
        // and the width it was added with say what it needs.
        others += stretching && c == count - 1 ? columnContentWidth(c) : columnWidth(c);
    }
    const qint64 room = qint64(viewport()->width()) - others;
    // A width of -1 marks the cache as unfilled, so the first call measures whatever the font.
    if (m_capCharWidth < 0 || font() != m_capFont) {
        m_capFont = font();
        m_capCharWidth = fontMetrics().averageCharWidth();
    }
    return int(std::max<qint64>(qint64(m_capCharWidth) * 60, room));
}

void ZorvanListView::fitColumnsToRoom()
{
    // The room changed: a column that cuts its cells shows more of them in
    // more room, and gives back room that is no longer there.
    const int count = columns();
    for (int c = 0; c < count; ++c) {
        // Only columns that still follow their contents are refitted: a Manual width is the
        // user's, and the stretched last column takes its size from the room.
        if (columnWidthMode(c) != Maximum || (resizeMode() == LastColumn && c == count - 1))
            continue;
        const int content = columnContentWidth(c);
        // The cap is read afresh for each column and sees the widths already changed to its left,
        // so earlier columns get the spare room first.
        const int cap = columnWidthCap(c);
        const int width = columnWidth(c);
        // With content of 500 and a cap of 400, a column of 300 grows to 400 and one of 450
        // shrinks to 400. A column whose content fits both its width and the cap is left alone.
        if (content > width && width < cap)
            setColumnWidth(c, std::min(content, cap));
        else if (content > cap && width > cap)
            setColumnWidth(c, cap);
    }
}

// ---- header ----

bool ZorvanListView::eventFilter(QObject *watched, QEvent *event)
{
    // The flag only records that a button is down on the header; the event goes on to the base
    // class, so the header still handles it.
    if (watched == header() || watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
    }
    return QTx::ListView::eventFilter(watched, event);
}

void ZorvanListView::headerSizeChange(int section, int oldSize, int newSize)
{
    // Sizes set by code while no button is down on the header pass through here without effect. A
    // drag makes the column Manual, which stops items and refitting from changing the width
    // chosen.
    if (m_headerPressed) {
        setColumnWidthMode(section, Manual);
        emit userHeaderSizeChange(section, oldSize, newSize);
    }
}

// ---- display options, fonts, sorting ----

void ZorvanListView::setListOptions(quint32 options)
{
    if (options == m_listOptions)
        return;
    m_listOptions = options;
    viewport()->update();
}

QFont ZorvanListView::cellFont(int column, bool bold, bool underline, bool fixed) const
{
    // Past the first column bold and underline are ignored unless the fixed font is asked for.
    if (column > 0 && !fixed)
        return font();
    QFont f = fixed ? fixedWidthFont() : font();
    // The weight is set both ways, so a view whose own font is bold still gives a normal one when
    // bold is false.
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setUnderline(underline);
    return f;
}

void ZorvanListView::setSorting(int column, bool ascending)
{
    // Stored ahead of the base call, so that code run by that call already finds the new order
    // here.
    m_sortColumn = column;
    m_sortAscending = ascending;
    QTx::ListView::setSorting(column, ascending);
}

void ZorvanListView::clear()
{
    // Dropped before the items are deleted. A rename timer still running then finds null and
    // starts nothing.
    m_hoveredItem = nullptr;
    m_renamePressItem = nullptr;
    QTx::ListView::clear();
}

// ---- empty-view message ----

void ZorvanListView::setEmptyMessage(
    const QString &text, ZorvanLinearGradient::Fill fill, double progress)
{
    // Callers may repeat the same message freely; only a change costs a paint.
    if (text == m_emptyMessage && fill == m_messageFill && progress == m_messageProgress)
        return;
    m_emptyMessage = text;
    m_messageFill = fill;
    m_messageProgress = progress;
    // repaint() paints at once, so a bar advances even while the caller keeps the event loop
    // waiting; update() waits for the loop.
    if (progressShown(progress))
        viewport()->repaint();
    else
        viewport()->update();
}

// Asks whether rows are hidden, not whether they are scrolled into sight, so a list with all its
// rows hidden, by a filter for instance, counts as empty.
bool ZorvanListView::anyTopLevelItemVisible() const
{
    for (Q3ListViewItem *item = firstChild(); item; item = item->nextSibling()) {
        if (item->isVisible())
            return true;
    }
    return false;
}

void ZorvanListView::viewportPaintEvent(QPaintEvent *event)
{
    QTx::ListView::viewportPaintEvent(event);
    if (anyTopLevelItemVisible() || m_emptyMessage.isEmpty())
        return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    if (progressShown(m_messageProgress)) {
        // The text is painted twice with the same area and margins, so the two passes coincide:
        // first with no progress, then with the progress given.
        const ZorvanLinearGradient back(33);
        back.paintText(&painter, m_emptyMessage, font(), area, Qt::AlignCenter, 15, 10, 8, -1, 0);
        const ZorvanLinearGradient done(35);
        done.paintText(&painter, m_emptyMessage, font(), area, Qt::AlignCenter, 15, 10, 8,
            m_messageProgress, 0);
    } else {
        ZorvanLinearGradient message;
        message.setGradient(m_messageFill);
        message.paintText(
            &painter, m_emptyMessage, font(), area, Qt::AlignCenter, 15, 10, 8, -1, 0);
    }
}

// ---- hovered item ----

void ZorvanListView::hyperlinkOnItem(Q3ListViewItem *item)
{
    ZorvanListViewItem *previous = m_hoveredItem;
    // Null for a row of another class, so such a row is never the hovered one. The new row is
    // stored before the repaints, as hoveredItem() is what painting can ask.
    m_hoveredItem = dynamic_cast<ZorvanListViewItem *>(item);
    if (m_hoveredItem)
        m_hoveredItem->repaint();
    if (previous && previous != m_hoveredItem)
        previous->repaint();
}

void ZorvanListView::hyperlinkOnViewport()
{
    ZorvanListViewItem *previous = m_hoveredItem;
    m_hoveredItem = nullptr;
    if (previous)
        previous->repaint();
    viewport()->unsetCursor();
}

void ZorvanListView::leaveEvent(QEvent *event)
{
    // The pointer has left the view, so the row it was last over must not stay marked as hovered.
    ZorvanListViewItem *previous = m_hoveredItem;
    m_hoveredItem = nullptr;
    if (previous)
        previous->repaint();
    QTx::ListView::leaveEvent(event);
}

// ---- slots ----

void ZorvanListView::expandAll()
{
    for (Q3ListViewItemIterator it(this); *it; ++it)
        setOpen(*it, true);
}

void ZorvanListView::collapseAll()
{
    // Nested rows are visited too, so reopening a parent later shows its children closed.
    for (Q3ListViewItemIterator it(this); *it; ++it)
        setOpen(*it, false);
}

void ZorvanListView::updateAdornments(Q3ListViewItem *item)
{
    // Hiding on every row first leaves at most the given row adorned; a null item just hides them
    // all.
    for (Q3ListViewItemIterator it(this); *it; ++it) {
        if (auto *adorned = dynamic_cast<AdornedListViewItem *>(*it))
            adorned->hideAdornments();
    }
    if (auto *adorned = dynamic_cast<AdornedListViewItem *>(item))
        adorned->showAdornments();
}

// ---- input ----

void ZorvanListView::keyPressEvent(QKeyEvent *event)
{
    if (m_renameTriggers && event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        Q3ListViewItem *item = currentItem();
        // F2 points at no column, so -1 is passed and the first editable cell is taken. When there
        // is none, the key goes on to the base class.
        const int column = item && item->isEnabled() ? renameColumn(item, -1) : -1;
        if (column >= 0) {
            item->startRename(column);
            event->accept();
            return;
        }
    }
    QTx::ListView::keyPressEvent(event);
}

// The item must be non-null and belong to a view, whose column count bounds the search.
int ZorvanListView::renameColumn(const Q3ListViewItem *item, int preferred)
{
    if (item->renameEnabled(preferred))
        return preferred;
    for (int column = 0; column < item->listView()->columns(); ++column)
        if (item->renameEnabled(column))
            return column;
    return -1;
}

void ZorvanListView::startDelayedRename()
{
    Q3ListViewItem *item = m_renamePressItem;
    // Emptied before the checks, so one click starts at most one edit.
    m_renamePressItem = nullptr;
    // The row may have gone or changed since the click: only the current
    // row, still selected, is edited.
    if (item && item == currentItem() && item->isSelected() && !isRenaming())
        item->startRename(m_renamePressColumn);
}

void ZorvanListView::contentsMouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the pair has armed the item and started the timer. Both are undone here,
    // or the delayed edit would follow the one started below; the second release then finds
    // nothing armed.
    if (m_renameTimer)
        m_renameTimer->stop();
    m_renamePressItem = nullptr;
    QTx::ListView::contentsMouseDoubleClickEvent(event);
    if (!m_renameTriggers || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = contentsToViewport(event->position().toPoint());
    Q3ListViewItem *item = itemAt(pos);
    const int column
        = item && item->isEnabled() ? renameColumn(item, header()->logicalIndexAt(pos.x())) : -1;
    if (column >= 0 && !isRenaming())
        item->startRename(column);
}

void ZorvanListView::contentsMouseMoveEvent(QMouseEvent *event)
{
    const QPoint contents = event->position().toPoint();
    const QPoint pos = contentsToViewport(contents);
    auto *item = dynamic_cast<ZorvanListViewItem *>(itemAt(pos));
    int index = -1;
    const int column = header()->logicalIndexAt(pos.x());
    // The hand shows over links and over the first column of hyperlink rows. The link index that
    // linkAt() fills in is not needed here.
    if (item
        && (item->linkAt(pos, index)
            || (item->renderStyle() == ZorvanListViewItem::HyperlinkRow && column == 0)))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QTx::ListView::contentsMouseMoveEvent(event);
}

void ZorvanListView::contentsMousePressEvent(QMouseEvent *event)
{
    const QPoint contents = event->position().toPoint();
    const QPoint pos = contentsToViewport(contents);
    // Each press disarms the one before, so only the latest click can lead to an edit.
    m_renamePressItem = nullptr;
    if (m_renameTriggers && event->button() == Qt::LeftButton
        && event->modifiers() == Qt::NoModifier) {
        Q3ListViewItem *pressed = itemAt(pos);
        // Tested before the base class sees the press, since that may make the row current and
        // selected; a click that merely selects a row must not edit it.
        if (pressed && pressed->isEnabled() && pressed == currentItem() && pressed->isSelected()
            && !isRenaming()) {
            const int column = renameColumn(pressed, header()->logicalIndexAt(pos.x()));
            if (column >= 0) {
                m_renamePressItem = pressed;
                m_renamePressColumn = column;
            }
        }
    }
    auto *item = dynamic_cast<ZorvanListViewItem *>(itemAt(pos));
    if (!item) {
        QTx::ListView::contentsMousePressEvent(event);
        return;
    }

    // 1. Check box: measured from the first cell's left edge, as painted.
    if (item->hasCheckBox() && item->isEnabled()) {
        // With the first cell at 20 and no margin, the box starts at contents x 25. A size of 13
        // accepts offsets 0 to 10 each way, so x from 25 to 35.
        const int cellLeft = header()->sectionPos(0) + itemIndent(item);
        const int x = contents.x() - (cellLeft + itemMargin() + 5);
        const int y = contents.y() - itemPos(item) - 2;
        const int b = item->checkBoxSize();
        // The press is not consumed: the row is used again below, so a slot must not delete it
        // during this signal.
        if (x >= 0 && x <= b - 3 && y >= 0 && y <= b - 3)
            emit checkboxClicked(item);
    }

    const int column = header()->logicalIndexAt(pos.x());
    // 2. Hyperlink row
    if (item->renderStyle() == ZorvanListViewItem::HyperlinkRow) {
        event->accept();
        // Other buttons end here, without selecting the row or reaching the base class.
        if (event->button() != Qt::LeftButton)
            return;
        if (column == 0) {
            setSelected(item, true);
            event->accept();
        }
        QTx::ListView::contentsMousePressEvent(event);
        return;
    }
    // 3. Headings fold on a press near the left edge.
    if (item->renderStyle() != ZorvanListViewItem::NormalRow && pos.x() < 18) {
        // The position is in viewport coordinates, so the fold zone is the leftmost 18 visible
        // pixels even when the list is scrolled sideways.
        event->accept();
        // An open cell editor is sent Escape. The event is posted, so it arrives after this press
        // has been handled and the heading has folded.
        if (auto *box = viewport()->findChild<QLineEdit *>(
                QStringLiteral("qt_renamebox"), Qt::FindDirectChildrenOnly)) {
            QApplication::postEvent(
                box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
        setOpen(item, !item->isOpen());
        return;
    }
    // 4. Links
    int index = -1;
    if (item->linkAt(pos, index)) {
        // Returns without the base call, so following a link does not select its row, and the row
        // is not touched again after the activation.
        item->activateLink(index);
        return;
    }
    QTx::ListView::contentsMousePressEvent(event);
}

void ZorvanListView::contentsMouseReleaseEvent(QMouseEvent *event)
{
    QTx::ListView::contentsMouseReleaseEvent(event);
    if (!m_renamePressItem)
        return;
    // Letting go over another row, or over none, calls the edit off.
    if (itemAt(contentsToViewport(event->position().toPoint())) != m_renamePressItem) {
        m_renamePressItem = nullptr;
        return;
    }
    // Started once no double-click can follow, as Qt's views do: a
    // double-click starts the edit itself.
    if (!m_renameTimer) {
        m_renameTimer = new QTimer(this);
        m_renameTimer->setSingleShot(true);
        connect(m_renameTimer, &QTimer::timeout, this, &ZorvanListView::startDelayedRename);
    }
    // Starting a timer that already runs begins the wait again, so it counts from the latest
    // release.
    m_renameTimer->start(QApplication::doubleClickInterval());
}

// ---- sizes and focus ----

QSize ZorvanListView::sizeHint() const
{
    QSize size = QTx::ListView::sizeHint();
    if (parentWidget() && parentWidget()->inherits("Q3PopupMenu")) {
        // Inside a popup menu the list asks for little height, and for the width of a scroll bar
        // on top of its own.
        size.setHeight(10);
        size.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    return size;
}

QSize ZorvanListView::minimumSizeHint() const
{
    return QSize(40, header()->isHidden() ? 15 : 40);
}

bool ZorvanListView::focusNextPrevChild(bool next)
{
    // Tab in a cell's editor (a child of the viewport, outside the chain)
    // leaves the cell as Tab in the list would: the edit ends, the focus
    // goes on from the list to the next control.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus != this && isAncestorOf(focus))
        setFocus(Qt::TabFocusReason);
    // The cells' own widgets are no stops of the chain: passed over.
    for (int i = 0; i < 100; ++i) {
        // Each step moves the focus once and repeats while it lands on a widget inside the list.
        // The limit of 100 ends the search when every step stays inside; false means the base
        // class found nowhere to go.
        if (!QTx::ListView::focusNextPrevChild(next))
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus == this || !isAncestorOf(focus))
            return true;
    }
    return true;
}
