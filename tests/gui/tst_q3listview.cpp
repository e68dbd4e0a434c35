// The list view layer: cells painted at the header's sections with per-item
// heights, hover signals under synthetic mouse moves, sorting through
// compare, the header's resize signal, contents coordinates, rename, the
// item iterator and the row index under inserts, removals and folding.
#include "common/dialogfit.h"
#include "gui/qt3/q3header.h"
#include "gui/qt3/q3listview.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One record per paintCell call, in the order the view made the calls, so a test can compare them
// with the header's geometry index by index. The item pointer is only borrowed: it must not be
// followed once that item is deleted.
struct PaintCall
{
    const Q3ListViewItem *item;
    int column;
    QPoint origin; // painter origin in viewport coordinates
    int width;
    int height;
};

// An item with a fixed height of its own that fills each cell with a colour
// per column and records where it was asked to paint.
class RecordingItem : public Q3ListViewItem
{
public:
    // A top-level row gives text to three columns, so "row0" also shows "row0-1" and "row0-2". A
    // null after puts the row first, which is why the tests pass the previous item along to keep
    // creation order. A null calls turns recording off.
    RecordingItem(Q3ListView *view, Q3ListViewItem *after, const QString &text, int ownHeight,
        std::vector<PaintCall> *calls)
        : Q3ListViewItem(view, after, text, text + "-1", text + "-2")
        , m_ownHeight(ownHeight)
        , m_calls(calls)
    { }
    // A child row fills column 0 only; the tests look its siblings up by that text.
    RecordingItem(Q3ListViewItem *parent, Q3ListViewItem *after, const QString &text, int ownHeight,
        std::vector<PaintCall> *calls)
        : Q3ListViewItem(parent, after, text)
        , m_ownHeight(ownHeight)
        , m_calls(calls)
    { }

    // Columns wrap round after three, so column 3 has the colour of column 0. The column must not
    // be negative, as the remainder is used as an array index.
    static QColor cellColor(int column)
    {
        static const QColor colors[] = { QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200) };
        return colors[column % 3];
    }

    // Replaces the height the base class would choose, so row positions are sums of the given
    // heights and do not depend on the machine's font.
    void setup() override { setHeight(m_ownHeight); }
    // Leaves the base class's painting out, so no text or selection is drawn over the colour and a
    // single pixel is enough to tell which column covers it.
    void paintCell(QPainter *painter, const QPalette &, int column, int width, int) override
    {
        if (m_calls) {
            // The view moves the painter to the cell before calling, so mapping the local zero
            // point gives the cell's place in the viewport. It can be negative: a row scrolled
            // five pixels past the top edge gives y = -5.
            const QPoint origin = painter->transform().map(QPoint(0, 0));
            m_calls->push_back({ this, column, origin, width, height() });
        }
        painter->fillRect(0, 0, width, height(), cellColor(column));
    }

private:
    int m_ownHeight;
    std::vector<PaintCall> *m_calls;
};

// Orders by the number in column 0.
class NumberItem : public Q3ListViewItem
{
public:
    NumberItem(Q3ListView *view, int number)
        : Q3ListViewItem(view, QString::number(number))
    { }
    // Ignores the direction argument and answers for ascending order; the view turns the result
    // round itself when sorting descending. Comparing numbers matters: as text, "10" and "100"
    // would come before "2". Text that is no number counts as 0, and the two comparisons cannot
    // overflow as a subtraction could.
    int compare(Q3ListViewItem *other, int column, bool) const override
    {
        const int a = text(column).toInt();
        const int b = other->text(column).toInt();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
};

// Records what the contents-coordinate handlers are given.
class ContentsView : public Q3ListView
{
public:
    using Q3ListView::Q3ListView;
    QPoint lastPress;
    int presses = 0;

protected:
    // Notes the position first, then hands the event on to the base class, so the press still goes
    // through the view's own handling and the test can check the pressed signal and the current
    // item as well.
    void contentsMousePressEvent(QMouseEvent *event) override
    {
        lastPress = event->position().toPoint();
        ++presses;
        Q3ListView::contentsMousePressEvent(event);
    }
};

// Sends the event straight to the widget instead of queueing it, so its handlers have run and
// their signals are counted when this returns. Positions are relative to the widget, which for the
// list view's rows has to be the viewport.
void q3listviewSendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos,
    Qt::MouseButton button = Qt::NoButton, Qt::KeyboardModifiers modifiers = {})
{
    // Qt's buttons() holds the buttons down after the event: a press or double click includes its
    // own button, a release no longer does, and a move here is a plain hover with nothing held.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
        ? Qt::MouseButtons()
        : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
        QPointF(widget->mapToGlobal(pos)), button, buttons, modifiers);
    // sendEvent does not take ownership, so the event can live on the stack.
    QApplication::sendEvent(widget, &event);
}

// Follows sibling links only, so children of open items do not appear. An empty view gives an
// empty list.
QStringList topLevelTexts(Q3ListView &view)
{
    QStringList texts;
    for (Q3ListViewItem *item = view.firstChild(); item; item = item->nextSibling())
        texts << item->text(0);
    return texts;
}

// Gives each test three columns of 100, 80 and 60 pixels, so the sections start at 0, 100 and 180.
// Tests that record painting hand the address of calls to their items.
class Q3ListViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.addColumn("Name", 100);
        view.addColumn("Value", 80);
        view.addColumn("Type", 60);
        // Without sorting, rows keep the order in which they were inserted; the tests on positions
        // depend on that.
        view.setSorting(-1);
        view.resize(300, 200);
    }

    Q3ListView view;
    // Members go in reverse order, so this is destroyed before the view and its items. Nothing an
    // item does while being deleted may touch it.
    std::vector<PaintCall> calls;
};

} // namespace

// Follows three rows of different heights through one paint and checks each recorded cell twice:
// its geometry against the header and its colour against the grabbed image.
TEST_F(Q3ListViewTest, ItemsPaintTheirCellsAtTheSectionsWithTheirOwnHeights)
{
    Q3ListViewItem *last = nullptr;
    const int heights[] = { 18, 30, 24 };
    for (int i = 0; i < 3; ++i)
        last = new RecordingItem(&view, last, QString("row%1").arg(i), heights[i], &calls);
    // Column 1 grows from 80 to 90, so column 2 moves from 180 to 190. The painted cells must use
    // the header's present sections, not the widths given when the columns were added.
    view.header()->resizeSection(1, 90);
    view.show();
    const QImage image = view.viewport()->grab().toImage();

    // Three rows by three columns; an exact count also shows that no cell was painted twice. It is
    // an ASSERT because the loop below indexes calls.
    ASSERT_EQ(calls.size(), 9u);
    int y = 0;
    int call = 0;
    for (Q3ListViewItem *item = view.firstChild(); item; item = item->nextSibling()) {
        EXPECT_EQ(view.itemPos(item), y);
        for (int column = 0; column < 3; ++column, ++call) {
            const PaintCall &c = calls[call];
            EXPECT_EQ(c.item, item);
            EXPECT_EQ(c.column, column);
            EXPECT_EQ(c.origin, QPoint(view.header()->sectionPos(column), y));
            EXPECT_EQ(c.width, view.header()->sectionSize(column));
            EXPECT_EQ(c.height, item->height());
            // The cell's colour fills it, from its first to its last pixel.
            const QPoint inside(c.origin.x() + c.width / 2, y + item->height() - 1);
            EXPECT_EQ(image.pixelColor(inside), RecordingItem::cellColor(column));
        }
        // The running sum gives the row tops 0, 18 and 48, and ends at the full height of 72.
        y += item->height();
    }
    EXPECT_EQ(view.contentsHeight(), 18 + 30 + 24);
    EXPECT_EQ(view.header()->sectionPos(2), 190);
}

// Has 20000 rows of three cells, so painting them all would record 60000 calls. The bounds tie the
// count to the viewport's height instead of the number of items.
TEST_F(Q3ListViewTest, PaintingCostsOnlyTheVisibleRows)
{
    Q3ListViewItem *last = nullptr;
    for (int i = 0; i < 20000; ++i)
        last = new RecordingItem(&view, last, QString::number(i), 20, &calls);
    view.show();
    view.viewport()->grab();
    // The division drops a partly visible row, so one is added, and the checks leave one row of
    // slack either way. With a visible height of 180 this gives 10 rows, and between 27 and 33
    // calls pass.
    const int visibleRows = view.visibleHeight() / 20 + 1;
    EXPECT_LE(int(calls.size()), 3 * (visibleRows + 1));
    EXPECT_GE(int(calls.size()), 3 * (visibleRows - 1));

    calls.clear();
    // Scrolls to 300005, five pixels into row 15000. That row is cut at the top but still has to
    // be painted, so it comes first with its origin at -5.
    view.setContentsPos(0, 15000 * 20 + 5);
    view.viewport()->grab();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().item->text(0), "15000");
    EXPECT_EQ(calls.front().origin.y(), -5);
    EXPECT_LE(int(calls.size()), 3 * (visibleRows + 1));
}

// Uses a different height for each row, so a position that is off tells which row was left out or
// counted twice. The steps build on each other: each expected position follows from the tree the
// earlier ones left.
TEST_F(Q3ListViewTest, RowsFollowInsertsRemovalsAndFolding)
{
    auto *a = new RecordingItem(&view, nullptr, "a", 10, nullptr);
    auto *b = new RecordingItem(&view, a, "b", 20, nullptr);
    auto *c = new RecordingItem(&view, b, "c", 30, nullptr);
    auto *b1 = new RecordingItem(b, nullptr, "b1", 5, nullptr);
    new RecordingItem(b, b1, "b2", 7, nullptr);
    // The heights of a and b give 10 + 20 = 30. The children of b exist but take no room while b
    // is closed.
    EXPECT_EQ(view.itemPos(c), 30);
    EXPECT_EQ(view.visibleRowCount(), 3);

    QSignalSpy expanded(&view, &Q3ListView::expanded);
    view.setOpen(b, true);
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_EQ(view.visibleRowCount(), 5);
    EXPECT_EQ(view.itemPos(b1), 30);
    // Opening b inserts rows of 5 and 7 pixels above c, so it moves from 30 to 42. Deleting b1
    // then takes 5 away again and leaves 37.
    EXPECT_EQ(view.itemPos(c), 42);
    EXPECT_EQ(b1->itemBelow()->text(0), "b2");
    EXPECT_EQ(c->itemAbove()->text(0), "b2");

    delete b1;
    EXPECT_EQ(b->childCount(), 1);
    EXPECT_EQ(view.itemPos(c), 37);

    auto *a1 = new RecordingItem(a, nullptr, "a1", 100, nullptr);
    EXPECT_EQ(view.itemPos(c), 37); // under a closed item
    a->setOpen(true);
    EXPECT_EQ(view.itemPos(a1), 10);
    // Now a1 adds its 100 pixels: 10 for a, 100 for a1, 20 for b and 7 for b2 make 137. Deleting b
    // with b2 leaves c at 110.
    EXPECT_EQ(view.itemPos(c), 137);

    delete b; // with its remaining child
    EXPECT_EQ(view.itemPos(c), 110);
    EXPECT_EQ(view.childCount(), 2);
    c->setVisible(false);
    EXPECT_EQ(view.visibleRowCount(), 2);
    // The two calls differ once c is hidden: lastItem gives the last item that has a row, here the
    // child a1, while lastTopLevelItem goes by the tree and still gives c.
    EXPECT_EQ(view.lastItem(), a1);
    EXPECT_EQ(view.lastTopLevelItem(), c);
}

// Created in the order b, a, c: a has no item to follow and goes before b, while c is placed
// directly after b.
TEST_F(Q3ListViewTest, ItemAfterPlacesANewItemAndWithoutOneItGoesFirst)
{
    auto *b = new Q3ListViewItem(&view, "b");
    new Q3ListViewItem(&view, "a");
    new Q3ListViewItem(&view, b, "c");
    EXPECT_EQ(topLevelTexts(view), QStringList({ "a", "b", "c" }));
}

// Rows of 20 pixels put y = 5 and 12 on item 0, 25 on item 1, 45 on item 2, and anything from 60
// down on the empty viewport. Signals are expected on a change of target, not on each move.
TEST_F(Q3ListViewTest, HoverSignalsFollowSyntheticMouseMoves)
{
    Q3ListViewItem *last = nullptr;
    for (int i = 0; i < 3; ++i)
        last = new RecordingItem(&view, last, QString::number(i), 20, nullptr);
    view.show();
    QSignalSpy onItem(&view, &Q3ListView::onItem);
    QSignalSpy onViewport(&view, &Q3ListView::onViewport);
    QWidget *viewport = view.viewport();

    q3listviewSendMouse(viewport, QEvent::MouseMove, QPoint(10, 5));
    ASSERT_EQ(onItem.count(), 1);
    EXPECT_EQ(onItem.at(0).at(0).value<Q3ListViewItem *>()->text(0), "0");
    q3listviewSendMouse(viewport, QEvent::MouseMove, QPoint(50, 12)); // same item: no signal
    EXPECT_EQ(onItem.count(), 1);
    q3listviewSendMouse(viewport, QEvent::MouseMove, QPoint(10, 45));
    ASSERT_EQ(onItem.count(), 2);
    EXPECT_EQ(onItem.at(1).at(0).value<Q3ListViewItem *>()->text(0), "2");
    q3listviewSendMouse(viewport, QEvent::MouseMove, QPoint(10, 150)); // below the last row
    EXPECT_EQ(onViewport.count(), 1);
    q3listviewSendMouse(viewport, QEvent::MouseMove, QPoint(10, 160));
    EXPECT_EQ(onViewport.count(), 1);
    // Coming back from the empty area has to report an item again, so leaving the rows must also
    // end the remembered hover.
    q3listviewSendMouse(viewport, QEvent::MouseMove, QPoint(10, 25));
    EXPECT_EQ(onItem.count(), 3);
}

TEST_F(Q3ListViewTest, MouseHandlersSeeContentsCoordinates)
{
    ContentsView contents;
    contents.addColumn("Name", 100);
    contents.setSorting(-1);
    contents.resize(200, 120);
    Q3ListViewItem *last = nullptr;
    for (int i = 0; i < 100; ++i)
        last = new RecordingItem(&contents, last, QString::number(i), 20, nullptr);
    contents.show();
    // A hundred rows of 20 pixels make 2000 pixels of contents, so this position can be reached. A
    // press at viewport y = 7 then lies at contents y = 407, in row 407 / 20 = 20.
    contents.setContentsPos(0, 400);
    ASSERT_EQ(contents.contentsY(), 400);
    // The signal is overloaded, so the form with only the item has to be picked by its argument
    // type.
    QSignalSpy pressed(&contents, qOverload<Q3ListViewItem *>(&Q3ListView::pressed));
    q3listviewSendMouse(contents.viewport(), QEvent::MouseButtonPress, QPoint(30, 7), Qt::LeftButton);
    EXPECT_EQ(contents.presses, 1);
    EXPECT_EQ(contents.lastPress, QPoint(30, 407));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<Q3ListViewItem *>()->text(0), "20");
    EXPECT_EQ(contents.currentItem()->text(0), "20");
    EXPECT_EQ(contents.contentsToViewport(QPoint(30, 407)), QPoint(30, 7));
}

TEST_F(Q3ListViewTest, SortingAsksCompareAndHappensWhenTheRowsAreNeeded)
{
    // Each item is created without one to follow and so goes first; the unsorted order is 33, 2,
    // 100, 9, 10, which matches neither sorted order below.
    for (int n : { 10, 9, 100, 2, 33 })
        new NumberItem(&view, n);
    view.setSorting(0, true);
    EXPECT_EQ(topLevelTexts(view), QStringList({ "2", "9", "10", "33", "100" }));
    view.setSorting(0, false);
    EXPECT_EQ(topLevelTexts(view), QStringList({ "100", "33", "10", "9", "2" }));
    // Added while sorting is on, so it must end up between 100 and 33 and not at the front, where
    // an unsorted insert would go.
    new NumberItem(&view, 50);
    EXPECT_EQ(topLevelTexts(view), QStringList({ "100", "50", "33", "10", "9", "2" }));
    // Turning sorting off keeps the present order for new and old items.
    view.setSorting(-1);
    // With sorting off, the plain insert rule is back and 1 becomes the first row. The check on
    // 100 as second shows that the old items were not put back into their insertion order.
    new NumberItem(&view, 1);
    EXPECT_EQ(topLevelTexts(view).first(), "1");
    EXPECT_EQ(view.firstChild()->nextSibling()->text(0), "100");
}

TEST_F(Q3ListViewTest, HeaderClickSortsAndTogglesTheDirection)
{
    for (const char *t : { "b", "c", "a" })
        new Q3ListViewItem(&view, t);
    view.setSorting(0, true);
    view.show();
    // Emitting the header's signal takes the same way into the view as a click, without depending
    // on where the section lies. Column 0 is already the sort column, so the click turns ascending
    // into descending.
    emit view.header()->sectionClicked(0);
    EXPECT_FALSE(view.sortAscending());
    EXPECT_EQ(topLevelTexts(view), QStringList({ "c", "b", "a" }));
}

// The children are chained through last, so they start out as y, x, z. The view's own sorting
// stays off, and walking them afterwards must not undo the one explicit sort.
TEST_F(Q3ListViewTest, ExplicitChildSortWhileTheViewDoesNotSort)
{
    auto *parent = new Q3ListViewItem(&view, "p");
    Q3ListViewItem *last = nullptr;
    for (const char *t : { "y", "x", "z" })
        last = new Q3ListViewItem(parent, last, t);
    parent->sortChildItems(0, true);
    QStringList texts;
    for (Q3ListViewItem *c = parent->firstChild(); c; c = c->nextSibling())
        texts << c->text(0);
    EXPECT_EQ(texts, QStringList({ "x", "y", "z" }));
}

// The signal's arguments are the section, its old size and its new size: 1, 80, 130. The contents
// widen with it to 290.
TEST_F(Q3ListViewTest, HeaderReportsResizedSectionsWithOldAndNewSize)
{
    view.show();
    QSignalSpy sizeChange(view.header(), &Q3Header::sizeChange);
    view.setColumnWidth(1, 130);
    ASSERT_EQ(sizeChange.count(), 1);
    EXPECT_EQ(sizeChange.at(0).at(0).toInt(), 1);
    EXPECT_EQ(sizeChange.at(0).at(1).toInt(), 80);
    EXPECT_EQ(sizeChange.at(0).at(2).toInt(), 130);
    EXPECT_EQ(view.columnWidth(1), 130);
    EXPECT_EQ(view.contentsWidth(), 100 + 130 + 60);
}

// A column added without a width takes the Maximum mode. The text of 80 letters is far wider than
// the label, so only the item can account for the final width.
TEST_F(Q3ListViewTest, MaximumColumnsWidenToTheirWidestItem)
{
    const int column = view.addColumn("X");
    EXPECT_EQ(view.columnWidthMode(column), Q3ListView::Maximum);
    auto *item = new Q3ListViewItem(&view, "a");
    item->setText(column, QString(80, QLatin1Char('W')));
    view.show();
    // Grabbing makes the view lay out and paint now, so the width is settled before it is read.
    view.viewport()->grab();
    // A lower bound is enough, since a cell may add margins to the width of its text.
    EXPECT_GE(view.columnWidth(column),
        view.fontMetrics().horizontalAdvance(QString(80, QLatin1Char('W'))));
}

// No item is opened, so only a and b have rows; the iterator must still reach a1x two levels down.
// It goes by the tree, not by the rows.
TEST_F(Q3ListViewTest, IteratorWalksDepthFirstThroughClosedItems)
{
    auto *a = new Q3ListViewItem(&view, "a");
    auto *b = new Q3ListViewItem(&view, a, "b");
    auto *a1 = new Q3ListViewItem(a, "a1");
    new Q3ListViewItem(a1, "a1x");
    new Q3ListViewItem(a, a1, "a2");
    new Q3ListViewItem(b, "b1");
    QStringList order;
    for (Q3ListViewItemIterator it(&view); *it; ++it)
        order << (*it)->text(0);
    EXPECT_EQ(order, QStringList({ "a", "a1", "a1x", "a2", "b", "b1" }));
    view.setSelected(b, true);
    // With the Selected flag the iterator starts at the first match, not at the first item.
    // Stepping past the only match ends at null, which is also what stops the loop above.
    Q3ListViewItemIterator selected(&view, Q3ListViewItemIterator::Selected);
    EXPECT_EQ(selected.current(), b);
    ++selected;
    EXPECT_EQ(selected.current(), nullptr);
}

// Rows are 20 pixels high, so y = 5, 25, 45, 65 and 85 press items 0 to 4. The modes run one after
// another on the same view.
TEST_F(Q3ListViewTest, SelectionModes)
{
    Q3ListViewItem *last = nullptr;
    std::vector<Q3ListViewItem *> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(last = new RecordingItem(&view, last, QString::number(i), 20, nullptr));
    view.show();
    QWidget *viewport = view.viewport();

    // Single: one item at a time.
    q3listviewSendMouse(viewport, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    q3listviewSendMouse(viewport, QEvent::MouseButtonPress, QPoint(5, 45), Qt::LeftButton);
    EXPECT_EQ(view.selectedItem(), items[2]);
    EXPECT_FALSE(items[0]->isSelected());

    // Extended: shift extends from the anchor.
    view.setSelectionMode(Q3ListView::Extended);
    // The plain press makes item 1 the anchor; the shift press on item 3 then selects 1, 2 and 3,
    // which gives the count of three.
    q3listviewSendMouse(viewport, QEvent::MouseButtonPress, QPoint(5, 25), Qt::LeftButton);
    q3listviewSendMouse(viewport, QEvent::MouseButtonPress, QPoint(5, 65), Qt::LeftButton, Qt::ShiftModifier);
    int selected = 0;
    for (Q3ListViewItemIterator it(&view, Q3ListViewItemIterator::Selected); *it; ++it)
        ++selected;
    EXPECT_EQ(selected, 3);
    EXPECT_TRUE(items[1]->isSelected() && items[3]->isSelected());

    // Multi: a press toggles.
    view.setSelectionMode(Q3ListView::Multi);
    // Item 4 is pressed twice and ends unselected, item 0 once and stays selected. The press on
    // item 0 in between shows that a toggle leaves the other items alone.
    q3listviewSendMouse(viewport, QEvent::MouseButtonPress, QPoint(5, 85), Qt::LeftButton);
    q3listviewSendMouse(viewport, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    q3listviewSendMouse(viewport, QEvent::MouseButtonPress, QPoint(5, 85), Qt::LeftButton);
    EXPECT_TRUE(items[0]->isSelected());
    EXPECT_FALSE(items[4]->isSelected());

    // Unselectable items stay unselected.
    items[3]->setSelectable(false);
    // Item 3 was in the shift range above, so this check also covers an item that had been
    // selected before it became unselectable.
    view.setSelected(items[3], true);
    EXPECT_FALSE(items[3]->isSelected());
}

// Sends the double click alone, with no press before it. The parent starts closed, so opening it
// brings the visible rows from one to two.
TEST_F(Q3ListViewTest, DoubleClickOpensAndReportsTheItem)
{
    auto *parent = new Q3ListViewItem(&view, "parent");
    new Q3ListViewItem(parent, "child");
    view.show();
    QSignalSpy doubleClicked(&view, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked));
    q3listviewSendMouse(view.viewport(), QEvent::MouseButtonDblClick, QPoint(30, 5), Qt::LeftButton);
    EXPECT_TRUE(parent->isOpen());
    EXPECT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(view.visibleRowCount(), 2);
}

// Runs three renames on one item: accepted, rejected and refused. The editor is found by its
// object name among the viewport's children, and its left edge has to lie at the start of column
// 1.
TEST_F(Q3ListViewTest, RenameInPlaceAcceptsWithReturnAndRejectsWithEscape)
{
    auto *item = new Q3ListViewItem(&view, "old", "value");
    item->setRenameEnabled(1, true);
    view.show();
    QSignalSpy renamed(
        &view, qOverload<Q3ListViewItem *, int, const QString &>(&Q3ListView::itemRenamed));
    item->startRename(1);
    auto *box = view.viewport()->findChild<QLineEdit *>("qt_renamebox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "value");
    EXPECT_EQ(box->geometry().left(), view.header()->sectionPos(1));
    box->setText("new");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(item->text(1), "new");
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(2).toString(), "new");
    EXPECT_FALSE(view.isRenaming());

    item->startRename(1);
    // Looked up afresh, because the pointer to the first rename's editor must not be used once
    // that rename has ended.
    box = view.viewport()->findChild<QLineEdit *>("qt_renamebox");
    ASSERT_NE(box, nullptr);
    box->setText("dropped");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(item->text(1), "new");
    // The count stays at one: a rejected rename must neither change the text nor send the signal.
    EXPECT_EQ(renamed.count(), 1);

    item->startRename(0); // not enabled for column 0
    EXPECT_FALSE(view.isRenaming());
}

// The child is current and selected but only its parent is deleted, so the view has to drop its
// pointers for items that go along with an ancestor too. Clearing the view afterwards checks that
// an already empty one is accepted.
TEST_F(Q3ListViewTest, DeletingTheCurrentItemForgetsIt)
{
    auto *parent = new Q3ListViewItem(&view, "parent");
    auto *child = new Q3ListViewItem(parent, "child");
    view.setCurrentItem(child);
    view.setSelected(child, true);
    delete parent;
    EXPECT_EQ(view.currentItem(), nullptr);
    EXPECT_EQ(view.selectedItem(), nullptr);
    EXPECT_EQ(view.childCount(), 0);
    view.clear();
    EXPECT_EQ(view.visibleRowCount(), 0);
}

// Right has two meanings: on the closed b it opens the branch and stays, on the open b it steps to
// the first child. Left on the childless b1 goes back to the parent.
TEST_F(Q3ListViewTest, KeyboardMovesTheCurrentItemAndOpensBranches)
{
    auto *a = new Q3ListViewItem(&view, "a");
    auto *b = new Q3ListViewItem(&view, a, "b");
    auto *b1 = new Q3ListViewItem(b, "b1");
    view.show();
    view.setCurrentItem(a);
    QSignalSpy returnPressed(&view, &Q3ListView::returnPressed);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentItem(), b);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_TRUE(b->isOpen());
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.currentItem(), b1);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(view.currentItem(), b);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(returnPressed.count(), 1);
}

namespace {

// A group whose children are made on demand, all of one height, named after
// the group and their place in it; counts the children it made.
class OnDemandGroup : public RecordingItem
{
public:
    // Passes a fixed row height of 20, the same as its children get, so positions inside a group
    // are plain multiples of 20.
    OnDemandGroup(Q3ListView *view, Q3ListViewItem *after, const QString &text,
                  std::vector<PaintCall> *calls)
        : RecordingItem(view, after, text, 20, calls)
        , m_calls(calls)
    { }
    // Announces children without creating them. The height given here must match the one
    // createPendingChildren uses; otherwise the rows below would move when the children are made.
    void add(int count) { addPendingChildren(count, 20); }
    // Runs on over several rounds and also numbers the children, so a second round after five
    // children starts with ".5" and no name comes twice.
    int made = 0;

protected:
    // Makes exactly the number asked for and appends them in order. With no child yet, last is
    // null and the first new one goes to the front. Elsewhere lastChild() itself makes pending
    // children, so calling it here relies on the base class not starting another round from inside
    // this one.
    void createPendingChildren(int count) override
    {
        Q3ListViewItem *last = lastChild();
        for (int i = 0; i < count; ++i, ++made)
            last = new RecordingItem(this, last, text(0) + "." + QString::number(made), 20,
                                     m_calls);
    }

private:
    // A copy of its own, since the base class keeps its pointer private; it is handed on to the
    // children.
    std::vector<PaintCall> *m_calls;
};

} // namespace

// Thousands of children on demand cost their count until they are needed:
// laid out from their height, made a group at a time when their rows come
// into sight or are hit, the rows below staying where they were laid out.
TEST_F(Q3ListViewTest, ChildrenOnDemandAreMadeOnlyWhenTheirRowsAreNeeded)
{
    std::vector<OnDemandGroup *> groups;
    Q3ListViewItem *last = nullptr;
    for (int g = 0; g < 3; ++g) {
        auto *group = new OnDemandGroup(&view, last, QString("g%1").arg(g), &calls);
        group->setOpen(true);
        group->add(600);
        group->add(400);
        groups.push_back(group);
        last = group;
    }
    EXPECT_EQ(groups[1]->childCount(), 1000);
    EXPECT_EQ(groups[1]->pendingChildCount(), 1000);
    // A group takes 1001 rows, itself and its 1000 children, or 20020 pixels, so the third starts
    // at 40040. None of the children exist yet: the position comes from count times height.
    EXPECT_EQ(view.itemPos(groups[2]), 2 * 20 * 1001);
    EXPECT_EQ(view.contentsHeight(), 3 * 20 * 1001);
    EXPECT_EQ(view.visibleRowCount(), 3 * 1001);

    view.show();
    view.viewport()->grab();
    // The viewport shows only the first few rows, yet the whole first group is made, because a
    // group is made in one go. The two groups out of sight stay unmade.
    EXPECT_EQ(groups[0]->made, 1000);
    EXPECT_EQ(groups[1]->made, 0);
    EXPECT_EQ(groups[2]->made, 0);

    // Into the middle of the last group: its rows are made and painted where
    // they were laid out.
    calls.clear();
    // The group's own row is row 0 of its stretch, so child 500 starts 501 rows further down. Five
    // more pixels cut that row at the top, hence the origin of -5 below.
    view.setContentsPos(0, view.itemPos(groups[2]) + 20 * 501 + 5);
    view.viewport()->grab();
    EXPECT_EQ(groups[1]->made, 0);
    EXPECT_EQ(groups[2]->made, 1000);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().item->text(0), "g2.500");
    EXPECT_EQ(calls.front().origin.y(), -5);
    // Making the children must not change the height, as they take the room that was laid out for
    // them.
    EXPECT_EQ(view.contentsHeight(), 3 * 20 * 1001);

    // A hit test on a row of the middle group makes it.
    view.setContentsPos(0, view.itemPos(groups[1]) + 20 * 11);
    // Row 11 counted from the group's own row is child 10. No paint is asked for since the scroll,
    // so it is the hit test that has to make the children.
    Q3ListViewItem *hit = view.itemAt(QPoint(5, 5));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->text(0), "g1.10");
    EXPECT_EQ(hit->parent(), groups[1]);
    EXPECT_EQ(groups[1]->made, 1000);
}

// Children on demand follow the ones made before them; walking the
// children (firstChild, lastChild, an iterator) makes them, and children
// added to a group already laid out move the rows below it.
TEST_F(Q3ListViewTest, WalkingChildrenOnDemandMakesThemAfterTheMadeOnes)
{
    auto *group = new OnDemandGroup(&view, nullptr, "g", nullptr);
    group->setOpen(true);
    auto *first = new RecordingItem(group, nullptr, "first", 20, nullptr);
    group->add(3);
    auto *after = new RecordingItem(&view, group, "after", 20, nullptr);
    // Five rows lie above: g, first and three pending children. Adding two more after this layout
    // must move the row to 140 without making any of them.
    EXPECT_EQ(view.itemPos(after), 20 * 5);
    group->add(2);
    EXPECT_EQ(view.itemPos(after), 20 * 7);
    EXPECT_EQ(group->made, 0);

    QStringList walked;
    for (Q3ListViewItemIterator it(&view); *it; ++it)
        walked << (*it)->text(0);
    EXPECT_EQ(walked, QStringList({ "g", "first", "g.0", "g.1", "g.2", "g.3", "g.4", "after" }));
    // One child made by hand and five on demand. The count is the same before and after the walk;
    // only the pending part drops to zero.
    EXPECT_EQ(group->childCount(), 6);
    EXPECT_EQ(group->pendingChildCount(), 0);
    EXPECT_EQ(group->firstChild(), first);
    EXPECT_EQ(view.itemPos(after), 20 * 7);

    // Closed, a group's children on demand take no rows and are not made.
    auto *closed = new OnDemandGroup(&view, after, "closed", nullptr);
    closed->add(50);
    // The open group has seven rows with its children, and "after" and "closed" add one each.
    // Opening the closed group adds its 50, giving 59, still without making them.
    EXPECT_EQ(view.visibleRowCount(), 9);
    closed->setOpen(true);
    EXPECT_EQ(view.visibleRowCount(), 59);
    EXPECT_EQ(closed->made, 0);
    EXPECT_EQ(closed->lastChild()->text(0), "closed.49");
    EXPECT_EQ(closed->made, 50);
}

// Results arriving over many layouts, a few rows each into groups laid out
// already, as a search fills its list: every row stays where its group's
// count puts it, the last one too, and a cleared list is laid out anew.
TEST_F(Q3ListViewTest, RowsAddedOverManyLayoutsStayWhereTheirGroupsPutThem)
{
    std::vector<OnDemandGroup *> groups;
    Q3ListViewItem *last = nullptr;
    for (int round = 0; round < 400; ++round) {
        // A new group joins every 40 rounds, ten in all. Since the rows go to the groups in turn,
        // most arrivals land above groups that are already laid out and have to push them down.
        if (round % 40 == 0) {
            auto *group = new OnDemandGroup(&view, last, QString("g%1").arg(groups.size()), nullptr);
            group->setOpen(true);
            groups.push_back(group);
            last = group;
        }
        groups[size_t(round) % groups.size()]->add(7);
        // A layout between every arrival.
        ASSERT_EQ(view.visibleRowCount(), int(groups.size()) + 7 * (round + 1));
    }
    int y = 0;
    for (OnDemandGroup *group : groups) {
        EXPECT_EQ(view.itemPos(group), y);
        // Counting only pending children is right as long as no child has been made, so this loop
        // has to run before anything asks for an item.
        y += 20 * (1 + group->pendingChildCount());
    }
    EXPECT_EQ(view.contentsHeight(), y);
    // Worked out before lastItem() is called: that call makes the last group's children, after
    // which its pending count no longer tells the last number.
    const QString lastText = groups.back()->text(0) + "."
        + QString::number(groups.back()->pendingChildCount() - 1);
    ASSERT_NE(view.lastItem(), nullptr);
    EXPECT_EQ(view.lastItem()->text(0), lastText);

    // The items are deleted here, so the pointers in groups must not be used from this point on.
    // The new group has to start at the top again, with 4 rows and 80 pixels.
    view.clear();
    EXPECT_EQ(view.visibleRowCount(), 0);
    EXPECT_EQ(view.lastItem(), nullptr);
    auto *again = new OnDemandGroup(&view, nullptr, "again", nullptr);
    again->setOpen(true);
    again->add(3);
    EXPECT_EQ(view.visibleRowCount(), 4);
    EXPECT_EQ(view.lastItem()->text(0), "again.2");
    EXPECT_EQ(view.contentsHeight(), 80);
}

// A group's children not made yet are laid out as one stretch: one that
// grows after the rows below it were laid out moves them on, a hidden group
// between two stretches takes no row, and a point anywhere in a stretch
// hits the row the count puts there, made then.
TEST_F(Q3ListViewTest, RowsOfChildrenOnDemandAreHitWhereTheirCountPutsThem)
{
    auto *first = new OnDemandGroup(&view, nullptr, "a", nullptr);
    first->setOpen(true);
    first->add(500);
    auto *hidden = new OnDemandGroup(&view, first, "h", nullptr);
    hidden->setOpen(true);
    hidden->add(10);
    hidden->setVisible(false);
    auto *second = new OnDemandGroup(&view, hidden, "b", nullptr);
    second->setOpen(true);
    second->add(300);
    // Group a has 501 rows and b has 301, together 802. The hidden group is open and has ten
    // children pending, but neither it nor they count.
    EXPECT_EQ(view.visibleRowCount(), 802);
    EXPECT_EQ(view.itemPos(second), 20 * 501);
    first->add(250);
    EXPECT_EQ(view.visibleRowCount(), 1052);
    EXPECT_EQ(view.itemPos(second), 20 * 751);
    EXPECT_EQ(view.contentsHeight(), 20 * 1052);
    view.show();
    // Three pixels into row 600. Row 0 is the group itself, so this is child 599, and its position
    // is the top of the row, 12000, not the point that was hit.
    view.setContentsPos(0, 20 * 600 + 3);
    Q3ListViewItem *hit = view.itemAt(QPoint(5, 0));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->text(0), "a.599");
    EXPECT_EQ(view.itemPos(hit), 20 * 600);
    EXPECT_EQ(second->made, 0);
    // Aims at the last pixel of the 250th row below b, at offset 19 of 20, so a rounding error in
    // the division would give b.250 instead of b.249.
    view.setContentsPos(0, view.itemPos(second) + 20 * 250 + 19);
    hit = view.itemAt(QPoint(5, 0));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->text(0), "b.249");
    EXPECT_EQ(hit->itemBelow()->text(0), "b.250");
    EXPECT_EQ(view.lastItem()->text(0), "b.299");
    EXPECT_EQ(hidden->made, 0);
}

// Stepping with the keys onto a row not made yet makes it current.
TEST_F(Q3ListViewTest, KeysStepOntoChildrenOnDemand)
{
    // The children are announced while the group is closed. The first Right only opens it and must
    // leave them unmade; the second needs a real item to make current and so creates them.
    auto *group = new OnDemandGroup(&view, nullptr, "g", nullptr);
    group->add(30);
    view.show();
    view.setCurrentItem(group);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_TRUE(group->isOpen());
    EXPECT_EQ(group->made, 0);
    QTest::keyClick(&view, Qt::Key_Right);
    ASSERT_NE(view.currentItem(), nullptr);
    EXPECT_EQ(view.currentItem()->text(0), "g.0");
    QTest::keyClick(&view, Qt::Key_End);
    ASSERT_NE(view.currentItem(), nullptr);
    EXPECT_EQ(view.currentItem()->text(0), "g.29");
    EXPECT_EQ(view.currentItem()->itemAbove()->text(0), "g.28");
}

// Builds a staircase of 40 nested items in a view 160 pixels wide, so with 20 pixels per level the
// deep ones start far to the right. Each case scrolls to one item, then asks for another and looks
// at the horizontal position.
TEST(Q3ListViewScrolling, ShowingAnItemBringsItsTextStartIntoViewOnlyWhenItIsOffScreen)
{
    constexpr int levels = 40;
    Q3ListView view;
    view.addColumn("Name");
    view.setSorting(-1);
    view.setTreeStepSize(20);
    std::vector<Q3ListViewItem *> chain { new Q3ListViewItem(&view, "Level 0") };
    for (int level = 1; level < levels; ++level) {
        chain.push_back(new Q3ListViewItem(chain.back(), QStringLiteral("Level %1").arg(level)));
        // Each parent is opened as soon as it has its child, so the whole chain has rows.
        chain[level - 1]->setOpen(true);
    }
    view.resize(160, 200);
    view.show();
    view.viewport()->grab();
    const int width = view.visibleWidth();
    // Guards the premise: if the deepest item's text began inside the unscrolled view, the cases
    // would pass without any scrolling. The next check makes sure that there are contents to
    // scroll to.
    ASSERT_LT(width, view.itemIndent(chain.back())) << "the view must be narrower than the deepest indent";
    ASSERT_GT(view.contentsWidth(), view.itemIndent(chain.back()));

    // Tests only where the text begins, in contents coordinates. The left edge counts as shown and
    // the right edge does not, so a start at contentsX + width is off screen.
    const auto textStartShown = [&](const Q3ListViewItem *item) {
        const int start = view.itemIndent(item);
        return start >= view.contentsX() && start < view.contentsX() + width;
    };
    struct Case
    {
        const char *name;
        int startLevel; // item shown first, to set the scroll position
        int showLevel;
        bool staysStill;
    };
    const Case cases[] = {
        { "deepest from the left edge", 0, levels - 1, false },
        { "top from the deepest", levels - 1, 0, false },
        { "a shallow visible item", 0, 2, true },
        { "a visible neighbour of the deepest", levels - 1, levels - 2, true },
        { "a middle item from the left edge", 0, levels / 2, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the corner first, so a case does not depend on where the one before it ended.
        view.setContentsPos(0, 0);
        view.ensureItemVisible(chain[c.startLevel]);
        ASSERT_TRUE(textStartShown(chain[c.startLevel]));
        const int before = view.contentsX();
        view.ensureItemVisible(chain[c.showLevel]);
        EXPECT_TRUE(textStartShown(chain[c.showLevel]))
                << "indent " << view.itemIndent(chain[c.showLevel]) << ", contentsX " << view.contentsX();
        EXPECT_TRUE(view.itemRect(chain[c.showLevel]).isValid());
        // Only the horizontal position has to stay; the view may still scroll up or down to reach
        // the row.
        if (c.staysStill)
            EXPECT_EQ(view.contentsX(), before);
    }
}

namespace {

// Counts its deletions, so a test sees every item of a tree go.
class CountedDeepItem : public Q3ListViewItem
{
public:
    CountedDeepItem(Q3ListView *view, int *deleted) : Q3ListViewItem(view), m_deleted(deleted) { }
    CountedDeepItem(Q3ListViewItem *parent, int *deleted) : Q3ListViewItem(parent), m_deleted(deleted) { }
    // The tests delete through the view, a parent or a base pointer, so the count also shows that
    // this destructor is reached each way.
    ~CountedDeepItem() override { ++*m_deleted; }

private:
    int *m_deleted;
};

// Deep enough that one nested call per level would not fit an ordinary stack: even 100 bytes a
// call would take 20 MB.
constexpr int DeepTreeLevels = 200000;

// A chain of DeepTreeLevels items below one top item, with a second child
// at every thousandth level; returns the top item and the total count.
CountedDeepItem *buildDeepTree(Q3ListView *view, int *deleted, int *total)
{
    // Holds on to the newest item and hangs the next one below it. The chain has 200000 items and
    // levels 1000 to 199000 add 199 side items, so total becomes 200199. The caller must set
    // deleted to zero itself.
    auto *top = new CountedDeepItem(view, deleted);
    *total = 1;
    Q3ListViewItem *item = top;
    for (int level = 1; level < DeepTreeLevels; ++level) {
        if (level % 1000 == 0) {
            new CountedDeepItem(item, deleted);
            ++*total;
        }
        item = new CountedDeepItem(item, deleted);
        ++*total;
    }
    return top;
}

// The three ways a tree can go, each of which has to cope with the same depth.
enum class DeepTreeEnd { DeleteTheTopItem, ClearTheView, DeleteTheView };

class DeepTreeDeletion : public ::testing::TestWithParam<DeepTreeEnd>
{
};

TEST_P(DeepTreeDeletion, DeletesEveryItemWithoutOverflowingTheStack)
{
    auto view = std::make_unique<Q3ListView>();
    view->addColumn("Name", 100);
    int deleted = 0;
    int total = 0;
    // A sibling outside the deep tree and not part of total. It must survive the deletion of the
    // top item, and it accounts for the extra one in the other two cases.
    auto *other = new CountedDeepItem(view.get(), &deleted);
    other->setText(0, "other");
    CountedDeepItem *top = buildDeepTree(view.get(), &deleted, &total);
    // Makes the view hold a pointer into the tree, so deleting the top item must also reset the
    // current item.
    view->setCurrentItem(top);
    switch (GetParam()) {
    case DeepTreeEnd::DeleteTheTopItem:
        // Deletes through a base class pointer, which reaches the derived destructor because the
        // base one is virtual.
        std::unique_ptr<Q3ListViewItem>(top).reset();
        EXPECT_EQ(deleted, total);
        EXPECT_EQ(topLevelTexts(*view), QStringList { "other" });
        EXPECT_EQ(view->currentItem(), nullptr);
        break;
    case DeepTreeEnd::ClearTheView:
        view->clear();
        EXPECT_EQ(deleted, total + 1);
        EXPECT_EQ(view->firstChild(), nullptr);
        break;
    case DeepTreeEnd::DeleteTheView:
        // The view itself is gone after this, so the counter is all that can be checked.
        view.reset();
        EXPECT_EQ(deleted, total + 1);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Q3ListView, DeepTreeDeletion,
    ::testing::Values(DeepTreeEnd::DeleteTheTopItem, DeepTreeEnd::ClearTheView, DeepTreeEnd::DeleteTheView),
    [](const ::testing::TestParamInfo<DeepTreeEnd> &info) {
        switch (info.param) {
        case DeepTreeEnd::DeleteTheTopItem:
            return std::string("DeleteTheTopItem");
        case DeepTreeEnd::ClearTheView:
            return std::string("ClearTheView");
        case DeepTreeEnd::DeleteTheView:
            // Leaves the switch for the shared return below, so the function returns a name on
            // each path.
            break;
        }
        return std::string("DeleteTheView");
    });

} // namespace

// The header's height follows what it shows: after each change the header
// is as tall as its labels ask, and the list's rows start below it.
struct HeaderHeightCase
{
    const char *name;
    // A plain function pointer, so the lambdas given for it cannot capture anything; they get the
    // view as their argument.
    void (*change)(Q3ListView &view);
};

class HeaderHeight : public testing::TestWithParam<HeaderHeightCase>
{
};

// The events are processed once before measuring, so the first layout is done, and again after the
// change, so posted layout requests take effect before the heights are compared.
TEST_P(HeaderHeight, FollowsTheLabels)
{
    Q3ListView view;
    view.addColumn(QStringLiteral("Name"), 120);
    view.addColumn(QStringLiteral("Size"), 60);
    view.resize(300, 200);
    view.show();
    QCoreApplication::processEvents();
    const int before = view.header()->height();
    GetParam().change(view);
    QCoreApplication::processEvents();
    const int asked = view.header()->sizeHint().height();
    // Makes sure that the change really altered the height; otherwise the next two checks could
    // pass on a header that never reacted.
    EXPECT_NE(view.header()->height(), before);
    EXPECT_EQ(view.header()->height(), asked);
    // The viewport's top includes the frame, so that is taken off to get the room left for the
    // header.
    EXPECT_EQ(view.viewport()->geometry().top() - view.frameWidth(), asked);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HeaderHeight,
    testing::Values(
        HeaderHeightCase { "LabelOfTwoLines",
                           [](Q3ListView &view) { view.header()->setLabel(1, QStringLiteral("Size\nin bytes")); } },
        HeaderHeightCase { "ColumnOfThreeLinesAdded",
                           [](Q3ListView &view) { view.addColumn(QStringLiteral("A\nB\nC"), 40); } },
        HeaderHeightCase { "LargerFont",
                           [](Q3ListView &view) {
                               QFont font = view.header()->font();
                               // pixelSize() is -1 for a font set in points, so a fixed 40 is used
                               // then. A font of 13 pixels becomes 39.
                               font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() * 3 : 40);
                               view.header()->setFont(font);
                           } }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// Records the font metrics each header label is measured and painted with.
class HeaderFontRecorder : public QProxyStyle
{
public:
    // Notes the metrics of header sections only and passes each request on, so sizes come out as
    // they would without the recorder.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_HeaderSection)
            measured.push_back(option->fontMetrics);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    // Filters on CE_Header, so one entry stands for one whole header section painted.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_Header)
            painted.push_back(option->fontMetrics);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // The style functions are const, so the vectors they add to have to be mutable.
    mutable std::vector<QFontMetrics> measured;
    mutable std::vector<QFontMetrics> painted;
};

} // namespace

// A label is measured in the font it is painted with, sorted column or not:
// a font used only to measure would be looked up and loaded for nothing.
TEST(Q3Header, MeasuresItsLabelsInTheFontItPaintsThem)
{
    // Declared before the view so that it outlives it: setStyle does not take ownership of the
    // style.
    HeaderFontRecorder style;
    Q3ListView view;
    view.header()->setStyle(&style);
    view.addColumn(QStringLiteral("Name"), 120);
    view.addColumn(QStringLiteral("Size"), 60);
    // One column sorted and one not, so a font used only for the sorted label would show up as a
    // difference.
    view.setSorting(1);
    view.resize(300, 200);
    view.show();
    QCoreApplication::processEvents();
    // Forces a paint of the header, so painted is filled however the window system delivers its
    // events.
    view.header()->grab();
    ASSERT_FALSE(style.measured.empty());
    ASSERT_FALSE(style.painted.empty());
    // Both loops compare with the same painted entry, so measured and painted fonts must agree
    // within a column and between the columns.
    for (const QFontMetrics &metrics : style.measured)
        EXPECT_TRUE(metrics == style.painted.front());
    for (const QFontMetrics &metrics : style.painted)
        EXPECT_TRUE(metrics == style.painted.front());
    view.header()->setStyle(nullptr);
}

// Each label added is measured once, not every label again at each add,
// and the height the list lays out and asks for is still its tallest's.
TEST(Q3Header, MeasuresEachAddedLabelOnce)
{
    HeaderFontRecorder style;
    Q3ListView view;
    // Set before the first column is added, so no measuring is missed.
    view.header()->setStyle(&style);
    view.addColumn(QStringLiteral("Name"), 120);
    view.addColumn(QStringLiteral("A\nB\nC"), 40);
    view.addColumn(QStringLiteral("Size"), 60);
    view.addColumn(QStringLiteral("Date"));
    // Four columns, four measurements. Measuring all the labels again at each add would give 1 + 2
    // + 3 + 4 = 10. The count is read before the size hints below are asked for.
    EXPECT_EQ(style.measured.size(), 4u);
    const int tallest = view.header()->sizeHint().height();
    EXPECT_EQ(view.header()->labelsHeight(), tallest);
    // The hint with the header shown minus the hint with it hidden is the header's share, which
    // must equal the height of the three-line label.
    const int hint = view.sizeHint().height();
    view.header()->hide();
    EXPECT_EQ(hint - view.sizeHint().height(), tallest);
    view.header()->show();
    view.resize(300, 200);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.header()->height(), tallest);
    EXPECT_EQ(view.viewport()->geometry().top() - view.frameWidth(), tallest);
    view.header()->setStyle(nullptr);
}

// A list at its size hint shows nine whole rows of text and more, in the
// machine's font and in a large one: the hint is made from its rows, not
// from one font's pixels.
class Q3ListViewHint : public ::testing::TestWithParam<int>
{
};

TEST_P(Q3ListViewHint, ShowsNineRowsAtItsHint)
{
    // Comes before the widgets so that they are created with the font size under test.
    testsupport::ApplicationFontSize font(GetParam());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Without margins the window's hint comes from the list's hint alone.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new Q3ListView(&window);
    view->addColumn(QStringLiteral("Result"));
    Q3ListViewItem *last = nullptr;
    // Twelve rows are more than the nine asked for, so the view's height sets the limit and not
    // the number of items.
    for (int i = 0; i < 12; ++i)
        last = new Q3ListViewItem(view, last, QStringLiteral("main.c(%1): needle").arg(i + 1));
    layout->addWidget(view);
    window.resize(window.sizeHint());
    window.show();
    QCoreApplication::processEvents();
    int whole = 0;
    for (Q3ListViewItem *item = view->firstChild(); item; item = item->itemBelow()) {
        const QRect rect = view->itemRect(item);
        // Adds one for a row that is wholly inside. QRect's bottom() is the last pixel in the
        // rectangle, so a row ending exactly at the viewport's edge has height - 1 there and still
        // counts.
        whole += rect.isValid() && rect.top() >= 0 && rect.bottom() < view->viewport()->height();
    }
    EXPECT_GE(whole, 9) << "at a hint of " << view->sizeHint().height() << " pixels";
    EXPECT_GE(testsupport::wholeRowsShown(view), 9);
}

INSTANTIATE_TEST_SUITE_P(Fonts, Q3ListViewHint, ::testing::ValuesIn(testsupport::dialogFontSizes),
                         [](const auto &info) { return testsupport::fontRowName(info.param); });
