/*
 * Exercises Q3ListBox through real widgets: ownership and order of items, row geometry, painting,
 * selection, signals, mouse and keyboard. Rows are mostly SizedItem objects with fixed pixel
 * heights, so positions, scroll offsets and visible counts can be worked out by hand for a
 * viewport 100 pixels high. Tests on the shared fixture get a fresh, shown box each; the
 * table-driven ones build their own box from a row of parameters. Input is sent as synthetic Qt
 * events, and signal spies record what the box reports, so a spy has to exist before the action it
 * watches.
 */
#include "gui/qt3/q3listbox.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A row of a chosen height that records what the box asked of it, as the
// program's own item classes (match rows, title rows, font rows) do.
class SizedItem : public Q3ListBoxItem
{
public:
    // The base constructor receives the box before m_height is set, and virtual calls made during
    // it do not reach this class. The row's height and text are therefore only available once this
    // constructor has finished.
    SizedItem(Q3ListBox *box, const QString &text, int rowHeight, int rowWidth = 50)
        : Q3ListBoxItem(box)
        , m_height(rowHeight)
        , m_width(rowWidth)
    {
        setText(text);
    }
    SizedItem(const QString &text, int rowHeight)
        : m_height(rowHeight)
    {
        setText(text);
    }
    int height(const Q3ListBox *) const override
    {
        // Counted so that a test can tell whether the box measured this row again; the counter is
        // mutable because height() is const.
        ++heightCalls;
        return m_height;
    }
    int width(const Q3ListBox *) const override { return m_width; }
    void setRowHeight(int rowHeight) { m_height = rowHeight; }

    mutable int heightCalls = 0;
    int paints = 0;
    QColor penWhenPainted;
    QRect clipWhenPainted;

protected:
    void paint(QPainter *painter) override
    {
        ++paints;
        // Read before anything is drawn, so it is the pen the box handed over and shows whether
        // the row was given the highlighted text colour.
        penWhenPainted = painter->pen().color();
        // Fills only the item's own width. The pixels to the right keep whatever the box painted
        // there, which the highlight test samples.
        painter->fillRect(0, 0, m_width, m_height, Qt::green);
        painter->drawText(2, m_height - 2, text());
    }

private:
    int m_height;
    int m_width = 50;
};

// A box whose viewport is exactly the given size.
class ListBoxTest : public ::testing::Test
{
protected:
    // With no frame and both scroll bars off, the whole 200 by 100 pixels belong to the viewport,
    // which is what the numbers in the tests rely on.
    void SetUp() override
    {
        box.setFrameStyle(QFrame::NoFrame);
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box.resize(200, 100);
        // A hidden box has not laid its viewport out yet.
        box.show();
    }
    // Rows 0..n-1 of the given heights.
    QList<SizedItem *> fill(std::initializer_list<int> heights)
    {
        QList<SizedItem *> items;
        int i = 0;
        for (int h : heights)
            items.append(new SizedItem(&box, QString("row %1").arg(i++), h));
        return items;
    }
    // The rectangle follows the current layout and scroll position, so the point has to be taken
    // after the last change to either.
    QPoint centreOf(int index) { return box.itemRect(box.item(index)).center(); }

    Q3ListBox box;
};

} // namespace

// Follows the order of rows through each kind of insertion and removal. After the five insertions
// it reads front, alpha, beta, gamma, delta.
TEST_F(ListBoxTest, ItemsAreOwnedIndexedAndLinked)
{
    auto *first = new Q3ListBoxText(&box, "alpha");
    auto *third = new Q3ListBoxText(&box, "gamma");
    // The third argument is the item to insert after, so beta lands between alpha and gamma
    // although gamma was added earlier.
    auto *second = new Q3ListBoxText(&box, "beta", first);
    box.insertItem("delta");
    box.insertItem(new Q3ListBoxText("front"), 0);
    ASSERT_EQ(box.count(), 5);
    EXPECT_EQ(box.text(0), "front");
    EXPECT_EQ(box.index(first), 1);
    EXPECT_EQ(box.index(second), 2);
    EXPECT_EQ(box.index(third), 3);
    EXPECT_EQ(box.text(4), "delta");
    EXPECT_EQ(second->next(), third);
    EXPECT_EQ(second->prev(), first);
    EXPECT_EQ(box.item(4)->next(), nullptr);
    EXPECT_EQ(second->listBox(), &box);

    // Deleting an item takes it out; taking one hands it back.
    delete second;
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(box.index(third), 2);
    // The unique_ptr may own the item only because takeItem removes it from the box without
    // deleting it. What remains is alpha, gamma, delta, so x and y inserted at 1 push gamma to row
    // 3, and removing row 1 leaves four of the five rows.
    std::unique_ptr<Q3ListBoxItem> taken(box.item(0));
    box.takeItem(taken.get());
    EXPECT_EQ(taken->listBox(), nullptr);
    EXPECT_EQ(box.count(), 3);
    box.insertStringList({ "x", "y" }, 1);
    EXPECT_EQ(box.text(1), "x");
    EXPECT_EQ(box.text(2), "y");
    EXPECT_EQ(box.text(3), "gamma");
    box.removeItem(1);
    EXPECT_EQ(box.count(), 4);
    box.clear();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentItem(), -1);
    EXPECT_EQ(box.topItem(), -1);
}

TEST_F(ListBoxTest, PixmapItemsShowTheirPictureAndAreAtLeastItsHeight)
{
    QPixmap picture(40, 30);
    picture.fill(Qt::red);
    box.insertItem(picture, "picture");
    auto *item = box.item(0);
    ASSERT_NE(item->pixmap(), nullptr);
    EXPECT_EQ(item->pixmap()->size(), QSize(40, 30));
    // A lower bound only, since the height of the text depends on the font and may exceed the 30
    // pixels of the picture.
    EXPECT_GE(box.itemHeight(0), 30);
    // Strictly greater than picture plus text, so the item must also leave some space around or
    // between them.
    EXPECT_GT(item->width(&box), 40 + box.fontMetrics().horizontalAdvance("picture"));
    EXPECT_EQ(box.pixmap(0), item->pixmap());
}

// One list of row heights with the expected top row and visible count. With top at -1 the box is
// not scrolled, and an expectedTop of -1 means that the list has no rows.
struct VisibleCase
{
    const char *name;
    std::vector<int> heights;
    int top; // row made the top one, -1 none
    int expectedTop;
    int visible;
};

class VisibleRows : public ::testing::TestWithParam<VisibleCase>
{
};

TEST_P(VisibleRows, CountsRowsAtLeastPartlyShown)
{
    const VisibleCase &row = GetParam();
    Q3ListBox box;
    box.setFrameStyle(QFrame::NoFrame);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.resize(200, 100);
    box.show();
    int i = 0;
    for (int h : row.heights)
        new SizedItem(&box, QString::number(i++), h);
    if (row.top >= 0)
        box.setTopItem(row.top);
    EXPECT_EQ(box.topItem(), row.expectedTop);
    EXPECT_EQ(box.numItemsVisible(), row.visible);
}

// A row counts if any part lies within the 100 pixels. Four rows of 30 are visible because the
// fourth starts at 90, but with rows of 25 the fifth starts at 100 and is out. From row 1 of the
// mixed heights, 60 + 10 + 10 + 10 + 10 fills the box with five rows. In the last case the empty
// rows 0 and 1 share their position with row 2, which is reported as the top; the count of 3 spans
// rows 2 to 4, with the empty row 3 between them.
INSTANTIATE_TEST_SUITE_P(Table, VisibleRows,
    ::testing::Values(VisibleCase { "empty", {}, -1, -1, 0 },
        VisibleCase { "fewer_rows_than_room", { 20, 20, 20 }, -1, 0, 3 },
        VisibleCase { "exact_fit", { 25, 25, 25, 25, 25 }, -1, 0, 4 },
        VisibleCase { "last_partly_shown", { 30, 30, 30, 30, 30 }, -1, 0, 4 },
        VisibleCase { "mixed_heights", { 10, 60, 10, 10, 10, 10, 40 }, -1, 0, 5 },
        VisibleCase { "scrolled_to_a_tall_row", { 10, 60, 10, 10, 10, 10, 40 }, 1, 1, 5 },
        VisibleCase { "scrolled_near_the_end", { 50, 50, 50, 50, 50, 50 }, 3, 3, 2 },
        VisibleCase { "one_row_taller_than_the_box", { 500, 10 }, -1, 0, 1 },
        VisibleCase { "zero_height_rows_are_skipped", { 0, 0, 50, 0, 50, 50 }, 2, 2, 3 }),
    [](const auto &info) { return std::string(info.param.name); });

// Each row starts where the one before ends, and its bottom edge is exclusive: the rows cover 0 to
// 9, 10 to 39 and 40 to 59, so y = 10 already hits row 1 and y = 60 hits nothing.
TEST_F(ListBoxTest, RowsStackByTheirOwnHeightsAndHitTestingFollows)
{
    fill({ 10, 30, 20 });
    EXPECT_EQ(box.itemRect(box.item(0)).top(), 0);
    EXPECT_EQ(box.itemRect(box.item(1)).top(), 10);
    EXPECT_EQ(box.itemRect(box.item(1)).height(), 30);
    EXPECT_EQ(box.itemRect(box.item(2)).top(), 40);
    EXPECT_EQ(box.itemAt(QPoint(5, 9)), box.item(0));
    EXPECT_EQ(box.itemAt(QPoint(5, 10)), box.item(1));
    EXPECT_EQ(box.itemAt(QPoint(5, 59)), box.item(2));
    EXPECT_EQ(box.itemAt(QPoint(5, 60)), nullptr);
    EXPECT_EQ(box.itemHeight(1), 30);

    // An item that changes its height is measured again on request.
    static_cast<SizedItem *>(box.item(0))->setRowHeight(50);
    box.triggerUpdate(true);
    // The new tops are 0, 50 and 80, and the last row ends exactly at 100, so all three still fit.
    EXPECT_EQ(box.itemRect(box.item(2)).top(), 80);
    EXPECT_EQ(box.numItemsVisible(), 3);
}

// The common height follows the tallest row, also when one is added later. At 30 each the three
// rows take 90 pixels; at 40 the third starts at 80 and is partly shown, while the fourth would
// start at 120.
TEST_F(ListBoxTest, WithoutVariableHeightEveryRowIsAsHighAsTheHighest)
{
    fill({ 10, 30, 20 });
    box.setVariableHeight(false);
    EXPECT_EQ(box.itemHeight(0), 30);
    EXPECT_EQ(box.itemRect(box.item(2)).top(), 60);
    EXPECT_EQ(box.numItemsVisible(), 3);
    new SizedItem(&box, "tall", 40);
    EXPECT_EQ(box.itemHeight(0), 40);
    EXPECT_EQ(box.numItemsVisible(), 3);
}

TEST_F(ListBoxTest, AppendingMeasuresOnlyTheNewRows)
{
    QList<SizedItem *> items = fill({ 10, 10, 10 });
    // The count depends on the row heights, so asking for it here makes sure the first three rows
    // are measured before their counters are reset.
    EXPECT_EQ(box.numItemsVisible(), 3);
    for (SizedItem *item : items)
        item->heightCalls = 0;
    new SizedItem(&box, "more", 10);
    EXPECT_EQ(box.numItemsVisible(), 4);
    for (SizedItem *item : items)
        EXPECT_EQ(item->heightCalls, 0);
}

// Rows 500 to 504 fill the viewport, so painting should cost a handful of rows and not a thousand.
TEST_F(ListBoxTest, PaintingVisitsOnlyTheRowsOnScreen)
{
    QList<SizedItem *> items;
    for (int i = 0; i < 1000; ++i)
        items.append(new SizedItem(&box, QString::number(i), 20));
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box.setTopItem(500);
    QPixmap shot(box.viewport()->size());
    box.viewport()->render(&shot);
    int painted = 0;
    for (SizedItem *item : items)
        painted += item->paints > 0 ? 1 : 0;
    EXPECT_GT(items[500]->paints, 0);
    EXPECT_EQ(items[499]->paints, 0);
    // Counts rows painted at least once, not paint calls. With five visible rows the limit is 2 *
    // (5 + 1) = 12, which tolerates a few extra rows but not a pass over the whole list.
    EXPECT_LE(painted, 2 * (box.numItemsVisible() + 1));
}

// Both rows are selected, but row 1 asks for custom highlighting, so the box must leave its
// background alone. The samples at y = 10 and y = 30 fall in rows 0 and 1.
TEST_F(ListBoxTest, SelectedRowsArePaintedInTheHighlightUnlessTheyPaintTheirOwn)
{
    QList<SizedItem *> items = fill({ 20, 20 });
    items[1]->setCustomHighlighting(true);
    box.setSelectionMode(Q3ListBox::Multi);
    box.setSelected(0, true);
    box.setSelected(1, true);
    QPixmap shot(box.viewport()->size());
    box.viewport()->render(&shot);
    const QImage image = shot.toImage();
    // Right of the item's own 50 pixels: the box's highlight, or nothing.
    EXPECT_EQ(image.pixelColor(150, 10), box.palette().color(QPalette::Highlight));
    EXPECT_NE(image.pixelColor(150, 30), box.palette().color(QPalette::Highlight));
    EXPECT_EQ(items[0]->penWhenPainted, box.palette().color(QPalette::HighlightedText));
}

// Without a mode being set, the box holds one selection that follows the current item in both
// directions: making a row current selects it, and selecting a row makes it current.
TEST_F(ListBoxTest, SettingTheCurrentItemSelectsItAndTellsOnce)
{
    fill({ 20, 20, 20 });
    QSignalSpy highlightedIndex(&box, qOverload<int>(&Q3ListBox::highlighted));
    QSignalSpy highlightedText(&box, qOverload<const QString &>(&Q3ListBox::highlighted));
    QSignalSpy currentChanged(&box, &Q3ListBox::currentChanged);
    QSignalSpy selectionChanged(&box, qOverload<>(&Q3ListBox::selectionChanged));
    QSignalSpy selectionChangedItem(&box, qOverload<Q3ListBoxItem *>(&Q3ListBox::selectionChanged));
    EXPECT_EQ(box.currentItem(), -1);
    box.setCurrentItem(1);
    EXPECT_EQ(box.currentItem(), 1);
    EXPECT_TRUE(box.item(1)->isCurrent());
    EXPECT_EQ(box.currentText(), "row 1");
    EXPECT_TRUE(box.isSelected(1));
    EXPECT_EQ(box.selectedItem(), box.item(1));
    ASSERT_EQ(highlightedIndex.count(), 1);
    EXPECT_EQ(highlightedIndex.at(0).at(0).toInt(), 1);
    EXPECT_EQ(highlightedText.at(0).at(0).toString(), "row 1");
    ASSERT_EQ(currentChanged.count(), 1);
    EXPECT_EQ(currentChanged.at(0).at(0).value<Q3ListBoxItem *>(), box.item(1));
    EXPECT_EQ(selectionChanged.count(), 1);
    EXPECT_EQ(selectionChangedItem.count(), 1);

    // The same item again says nothing; another moves the selection along.
    box.setCurrentItem(1);
    EXPECT_EQ(highlightedIndex.count(), 1);
    box.setSelected(2, true);
    EXPECT_EQ(box.currentItem(), 2);
    EXPECT_FALSE(box.isSelected(1));
    EXPECT_EQ(highlightedIndex.count(), 2);
    // Moving the selection from row 1 to row 2 counts as one change, not as a deselection followed
    // by a selection.
    EXPECT_EQ(selectionChanged.count(), 2);

    // Removing the current item leaves none current.
    box.removeItem(2);
    EXPECT_EQ(box.currentItem(), -1);
    EXPECT_EQ(box.selectedItem(), nullptr);
}

// Being current and being selected are separate states. Row 0 accepts the first but refuses the
// second, both when it becomes current and when selectAll runs over it.
TEST_F(ListBoxTest, UnselectableRowsCanBeCurrentButNeverSelected)
{
    QList<SizedItem *> items = fill({ 20, 20 });
    items[0]->setSelectable(false);
    box.setCurrentItem(0);
    EXPECT_EQ(box.currentItem(), 0);
    EXPECT_FALSE(box.isSelected(0));
    box.setSelectionMode(Q3ListBox::Multi);
    box.selectAll(true);
    EXPECT_FALSE(box.isSelected(0));
    EXPECT_TRUE(box.isSelected(1));
}

// One sequence of clicks in a given mode. The modifiers apply to the last click only, and selected
// lists rows in ascending order because the test collects them that way. The list of clicks must
// not be empty, since its last entry is the expected current row.
struct ModeCase
{
    const char *name;
    Q3ListBox::SelectionMode mode;
    std::vector<int> clicks; // rows clicked in order
    Qt::KeyboardModifiers lastModifiers;
    std::vector<int> selected;
};

class SelectionModes : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(SelectionModes, ClicksSelectAsTheModeSays)
{
    const ModeCase &row = GetParam();
    Q3ListBox box;
    // Six rows of 20 take 120 pixels, so every row that may be clicked is on screen without
    // scrolling.
    box.resize(200, 200);
    box.setSelectionMode(row.mode);
    for (int i = 0; i < 6; ++i)
        new SizedItem(&box, QString::number(i), 20);
    box.show();
    for (size_t i = 0; i < row.clicks.size(); ++i) {
        const Qt::KeyboardModifiers modifiers
            = i + 1 == row.clicks.size() ? row.lastModifiers : Qt::NoModifier;
        QTest::mouseClick(box.viewport(), Qt::LeftButton, modifiers,
            box.itemRect(box.item(row.clicks[i])).center());
    }
    std::vector<int> selected;
    for (int i = 0; i < box.count(); ++i)
        if (box.isSelected(i))
            selected.push_back(i);
    EXPECT_EQ(selected, row.selected);
    EXPECT_EQ(box.currentItem(), row.clicks.back());
}

// In Multi mode the clicks 1, 3, 1 switch row 1 on and off again and leave only 3. In Extended
// mode a plain click replaces the selection, Control adds to it, and Shift selects from the
// earlier click at 1 through 4. With NoSelection nothing is selected, yet row 2 still becomes
// current.
INSTANTIATE_TEST_SUITE_P(Table, SelectionModes,
    ::testing::Values(ModeCase { "single_keeps_the_last", Q3ListBox::Single, { 1, 3 }, {}, { 3 } },
        ModeCase { "multi_toggles", Q3ListBox::Multi, { 1, 3, 1 }, {}, { 3 } },
        ModeCase { "extended_plain_replaces", Q3ListBox::Extended, { 1, 3 }, {}, { 3 } },
        ModeCase {
            "extended_control_adds", Q3ListBox::Extended, { 1, 3 }, Qt::ControlModifier, { 1, 3 } },
        ModeCase { "extended_shift_ranges", Q3ListBox::Extended, { 1, 4 }, Qt::ShiftModifier,
            { 1, 2, 3, 4 } },
        ModeCase { "no_selection", Q3ListBox::NoSelection, { 2 }, {}, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListBoxTest, MouseSignalsNameTheItemUnderThePointer)
{
    fill({ 20, 20, 20 });
    QSignalSpy pressed(&box, &Q3ListBox::pressed);
    QSignalSpy clicked(&box, qOverload<Q3ListBoxItem *>(&Q3ListBox::clicked));
    QSignalSpy doubleClicked(&box, &Q3ListBox::doubleClicked);
    QSignalSpy selectedIndex(&box, qOverload<int>(&Q3ListBox::selected));
    QSignalSpy selectedText(&box, qOverload<const QString &>(&Q3ListBox::selected));

    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, centreOf(1));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<Q3ListBoxItem *>(), box.item(1));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<Q3ListBoxItem *>(), box.item(1));
    EXPECT_EQ(box.currentItem(), 1);
    // A single click reports pressed and clicked but does not choose the item; selected arrives
    // with the double click below.
    EXPECT_EQ(selectedIndex.count(), 0);

    // Below the last row: a click on no item.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(10, 90));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).value<Q3ListBoxItem *>(), nullptr);
    EXPECT_EQ(box.currentItem(), 1);

    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, centreOf(2));
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.at(0).at(0).value<Q3ListBoxItem *>(), box.item(2));
    ASSERT_EQ(selectedIndex.count(), 1);
    EXPECT_EQ(selectedIndex.at(0).at(0).toInt(), 2);
    EXPECT_EQ(selectedText.at(0).at(0).toString(), "row 2");
}

// Reports depend on what lies under the pointer, not on each movement. The rows end at 40, so the
// five moves give row 0 twice, row 1 once and empty space twice, which makes two item reports and
// one viewport report.
TEST_F(ListBoxTest, HoveringReportsEachNewItemAndTheEmptyViewportOnce)
{
    fill({ 20, 20 });
    QSignalSpy onItem(&box, &Q3ListBox::onItem);
    QSignalSpy onViewport(&box, &Q3ListBox::onViewport);
    QTest::mouseMove(box.viewport(), QPoint(10, 5));
    QTest::mouseMove(box.viewport(), QPoint(12, 8));
    QTest::mouseMove(box.viewport(), QPoint(10, 25));
    QTest::mouseMove(box.viewport(), QPoint(10, 70));
    QTest::mouseMove(box.viewport(), QPoint(10, 80));
    ASSERT_EQ(onItem.count(), 2);
    EXPECT_EQ(onItem.at(0).at(0).value<Q3ListBoxItem *>(), box.item(0));
    EXPECT_EQ(onItem.at(1).at(0).value<Q3ListBoxItem *>(), box.item(1));
    EXPECT_EQ(onViewport.count(), 1);
    // Hovering neither selects nor moves the current item.
    EXPECT_EQ(box.currentItem(), -1);
}

// Clearing the list from a pressed handler removes the clicked row before the button is released.
// The box must not carry its item pointer across that signal, so the release still emits clicked,
// but with a null item.
TEST_F(ListBoxTest, AReceiverMayEmptyTheListWhileAClickIsHandled)
{
    fill({ 20, 20 });
    QObject::connect(&box, &Q3ListBox::pressed, &box, [this](Q3ListBoxItem *) { box.clear(); });
    QSignalSpy clicked(&box, qOverload<Q3ListBoxItem *>(&Q3ListBox::clicked));
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentItem(), -1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<Q3ListBoxItem *>(), nullptr);
}

// One key press from a given current row; a start of -1 sends the key with no row current.
struct KeyCase
{
    const char *name;
    int start; // current before the key, -1 none
    Qt::Key key;
    int expected;
};

class KeyboardNavigation : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyboardNavigation, KeysMoveTheCurrentItemWithinTheList)
{
    const KeyCase &row = GetParam();
    Q3ListBox box;
    box.setFrameStyle(QFrame::NoFrame);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.resize(200, 100); // four rows of 25
    box.show();
    for (int i = 0; i < 10; ++i)
        new SizedItem(&box, QString::number(i), 25);
    if (row.start >= 0)
        box.setCurrentItem(row.start);
    QTest::keyClick(&box, row.key);
    EXPECT_EQ(box.currentItem(), row.expected);
    // Moving must also scroll: ten rows take 250 pixels, so after End row 9 is visible only if the
    // box followed it.
    EXPECT_TRUE(box.itemVisible(row.expected));
    EXPECT_TRUE(box.isSelected(row.expected));
}

// A page is the four rows that fit into 100 pixels: from row 1 down gives 5, from 7 up gives 3.
// Steps past either end stop there, so 8 + 4 ends on 9 and 2 - 4 on 0. With no current row, Down
// starts at row 0.
INSTANTIATE_TEST_SUITE_P(Table, KeyboardNavigation,
    ::testing::Values(KeyCase { "down", 3, Qt::Key_Down, 4 },
        KeyCase { "down_at_the_end", 9, Qt::Key_Down, 9 }, KeyCase { "up", 3, Qt::Key_Up, 2 },
        KeyCase { "up_at_the_start", 0, Qt::Key_Up, 0 },
        KeyCase { "down_without_current", -1, Qt::Key_Down, 0 },
        KeyCase { "home", 6, Qt::Key_Home, 0 }, KeyCase { "end", 2, Qt::Key_End, 9 },
        KeyCase { "page_down", 1, Qt::Key_PageDown, 5 },
        KeyCase { "page_down_clamped", 8, Qt::Key_PageDown, 9 },
        KeyCase { "page_up", 7, Qt::Key_PageUp, 3 },
        KeyCase { "page_up_clamped", 2, Qt::Key_PageUp, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListBoxTest, ReturnReportsTheCurrentItemAndOtherKeysGoToTheParent)
{
    fill({ 20, 20, 20 });
    QSignalSpy returnPressed(&box, &Q3ListBox::returnPressed);
    QSignalSpy selectedItem(&box, qOverload<Q3ListBoxItem *>(&Q3ListBox::selected));
    QTest::keyClick(&box, Qt::Key_Return);
    // With no current item there is nothing to report, so Return stays silent; Enter is handled
    // the same way as Return once row 2 is current.
    EXPECT_EQ(returnPressed.count(), 0);
    box.setCurrentItem(2);
    QTest::keyClick(&box, Qt::Key_Enter);
    ASSERT_EQ(returnPressed.count(), 1);
    EXPECT_EQ(returnPressed.at(0).at(0).value<Q3ListBoxItem *>(), box.item(2));
    ASSERT_EQ(selectedItem.count(), 1);

    // Built by hand so that its accepted flag can be read after delivery. Qt passes a key event on
    // to the parent widget only if the receiver leaves it ignored.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&box, &letter);
    EXPECT_FALSE(letter.isAccepted());
}

// The box scrolls just far enough to show the whole current row, not so far that it becomes the
// top one.
TEST_F(ListBoxTest, MovingDownScrollsTheCurrentRowIntoView)
{
    fill({ 40, 40, 40, 40, 40 });
    box.setCurrentItem(0);
    EXPECT_EQ(box.topItem(), 0);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    // Row 2 ends at 120: the box scrolls to 20 and row 0 is still partly shown.
    EXPECT_EQ(box.verticalScrollBar()->value(), 20);
    EXPECT_TRUE(box.itemVisible(2));
    QTest::keyClick(&box, Qt::Key_End);
    // Row 4 ends at 200, so the box scrolls to 100. Row 2 covers 80 to 120 and is therefore still
    // the top row, partly shown.
    EXPECT_EQ(box.topItem(), 2);
    QTest::keyClick(&box, Qt::Key_Home);
    EXPECT_EQ(box.topItem(), 0);
    EXPECT_EQ(box.verticalScrollBar()->value(), 0);
}

TEST_F(ListBoxTest, ItemsMadeWithoutABoxJoinOneLater)
{
    auto *loose = new SizedItem("loose", 15);
    EXPECT_EQ(loose->listBox(), nullptr);
    EXPECT_EQ(loose->next(), nullptr);
    box.insertItem(loose);
    EXPECT_EQ(loose->listBox(), &box);
    EXPECT_EQ(box.itemHeight(0), 15);
    Q3ListBox other;
    // Inserting into a second box without taking the item out first moves it, so an item is never
    // listed in both.
    other.insertItem(loose);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(other.count(), 1);
}
