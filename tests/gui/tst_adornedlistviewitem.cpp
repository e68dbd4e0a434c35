/*
 * Drives list view rows that carry live widgets: a row with a line edit, a drop-down button and a
 * popup list, then hyperlink rows whose columns are chosen by kind, and a title row holding tool
 * buttons. The fixture shows a real view, has the row create its editors and opens the list, so an
 * AdornedRowTest body starts with the popup already open. Mouse and key events are then sent
 * straight to chosen widgets, and the results are read from row->listBox(), the chosen text and
 * two counters. The last two tests build their own views.
 */
#include "gui/images/imagecatalogue.h"
#include "gui/lists/adornedlistviewitem.h"
#include "gui/lists/hyperlinklistviewitem.h"
#include "gui/lists/titleitemwithbuttons.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"

#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A property-like row: a drop-down button that opens a list of choices.
class ChoiceRow : public AdornedListViewItem
{
public:
    ChoiceRow(Q3ListView *view, int *valuesSet)
        : AdornedListViewItem(view, nullptr), m_valuesSet(valuesSet)
    {
        setText(0, "Optimization");
        setText(1, "Level 2");
    }
    void showAdornments() override
    {
        createLineEdit();
        createDropDownButton();
        layoutAdornments();
    }
    void editProperty() override
    {
        // Counts the openings, so a test can tell a second one from the single opening made by
        // SetUp().
        ++opened;
        openListBox({ "None", "Level 1", "Level 2", "Level 3" }, 2);
    }
    void setValue() override
    {
        // The counter belongs to the fixture, not to the row, and may be null.
        if (m_valuesSet)
            ++*m_valuesSet;
        // The choice is taken from the popup itself, so it is found only while listBox() still
        // exists; without a list, chosen becomes a null string.
        chosen = listBox() ? listBox()->currentText() : QString();
    }
    int opened = 0;
    QString chosen;

private:
    int *m_valuesSet;
};

// Takes a global point and maps it into the receiving widget, so a point outside that widget gives
// local coordinates outside its rectangle. button is the one that changed and buttons is what is
// held afterwards: a drag passes NoButton with LeftButton, a release passes LeftButton with
// NoButton.
void sendMouse(QWidget *to, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(to->mapFromGlobal(global)), QPointF(global), button, buttons,
                      Qt::NoModifier);
    // sendEvent() delivers before it returns, so the effect can be checked on the next line and
    // the event can live on the stack.
    QCoreApplication::sendEvent(to, &event);
}

class AdornedRowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.addColumn("Property", 150);
        view.addColumn("Value", 150);
        view.resize(400, 300);
        row = new ChoiceRow(&view, &valuesSet);
        view.show();
        // A fatal failure in SetUp() keeps the test body from running, so the bodies can use the
        // button and the list without checking them first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.updateAdornments(row);
        ASSERT_NE(row->editButton(), nullptr);
        row->editProperty();
        ASSERT_NE(row->listBox(), nullptr);
    }

    // Needs an open list and a valid index, 0 to 3 for ChoiceRow. Item rectangles are relative to
    // the viewport, so the centre is mapped through it and not through the box.
    QPoint entryGlobal(int index) const
    {
        ZorvanListBox *box = row->listBox();
        return box->viewport()->mapToGlobal(box->itemRect(box->item(index)).center());
    }

    ZorvanListView view;
    ChoiceRow *row = nullptr;
    int valuesSet = 0;
};

} // namespace

TEST_F(AdornedRowTest, EditorsCoverTheValueColumnWithTheButtonAtItsEnd)
{
    ASSERT_NE(row->lineEdit(), nullptr);
    EXPECT_EQ(row->lineEdit()->objectName(), "edit-lineedit:flat");
    EXPECT_EQ(row->editButton()->objectName(), "edit-toolbutton:flat");
    // A first section of 150 pixels puts the edit at x 152.
    EXPECT_EQ(row->lineEdit()->x(), view.header()->sectionSize(0) + 2);
    // The raised button overlaps the edit's last two pixels.
    EXPECT_EQ(row->lineEdit()->geometry().right() - 1, row->editButton()->x());
    EXPECT_EQ(row->listBox()->width(), view.header()->sectionSize(1) + 1);
}

TEST_F(AdornedRowTest, PressingTheButtonWhileTheListIsOpenClosesItWithoutReopening)
{
    ZorvanListBox *box = row->listBox();
    // Both presses use this one global point, as a single physical click over the button would.
    const QPoint onButton = row->editButton()->mapToGlobal(row->editButton()->rect().center());
    // The press goes to the popup although the pointer is over the button, because an open popup
    // receives the mouse first.
    sendMouse(box, QEvent::MouseButtonPress, onButton, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(row->listBox(), nullptr);
    // The same press reaches the button afterwards; it must not open the list again.
    sendMouse(row->editButton(), QEvent::MouseButtonPress, onButton, Qt::LeftButton,
              Qt::LeftButton);
    // The one opening is SetUp()'s own; a reopened list would make it 2.
    EXPECT_EQ(row->opened, 1);
    EXPECT_EQ(row->listBox(), nullptr);
}

TEST_F(AdornedRowTest, PressDragAndReleasePicksTheEntryUnderThePointer)
{
    ZorvanListBox *box = row->listBox();
    QWidget *viewport = box->viewport();
    // Moves onto the first entry with no button held, then presses there and drags to the last
    // entry.
    sendMouse(viewport, QEvent::MouseMove, entryGlobal(0), Qt::NoButton, Qt::NoButton);
    sendMouse(viewport, QEvent::MouseButtonPress, entryGlobal(0), Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, entryGlobal(3), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, entryGlobal(3), Qt::LeftButton, Qt::NoButton);
    // Press and release touch two different entries, yet only one value may be stored, and it is
    // the one under the release.
    EXPECT_EQ(valuesSet, 1);
    EXPECT_EQ(row->chosen, "Level 3");
}

TEST_F(AdornedRowTest, AReleaseOutsideBeforeEnteringLeavesTheListOpen)
{
    ZorvanListBox *box = row->listBox();
    // 40 pixels beyond the bottom right corner in both directions, so the point is clear of the
    // popup.
    const QPoint outside = box->mapToGlobal(QPoint(box->width() + 40, box->height() + 40));
    sendMouse(box, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(row->listBox(), box);
    // Once the pointer has been inside, a release outside closes it.
    sendMouse(box->viewport(), QEvent::MouseMove, entryGlobal(1), Qt::NoButton, Qt::NoButton);
    sendMouse(box, QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(row->listBox(), nullptr);
}

TEST_F(AdornedRowTest, EscapeClosesTheList)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(row->listBox(), &escape);
    EXPECT_EQ(row->listBox(), nullptr);
}

TEST_F(AdornedRowTest, ARowDeletedWhileItsListIsOpenClosesTheListFirst)
{
    // QPointer turns null when the box is destroyed, which separates a list that is merely hidden
    // from one that is gone.
    QPointer<ZorvanListBox> box = row->listBox();
    // From here on row dangles. entryGlobal() reads it, so the point for the later move is mapped
    // by hand from the box.
    delete row;
    ASSERT_FALSE(box.isNull()); // deleted later
    EXPECT_FALSE(box->isVisible());
    // Events reaching the popup now must not go to the deleted row.
    sendMouse(box->viewport(), QEvent::MouseMove, box->viewport()->mapToGlobal(QPoint(5, 5)),
              Qt::NoButton, Qt::NoButton);
    // No event loop runs here, so the deferred deletion has to be asked for by its event type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

namespace {

class HistoryView : public ZorvanListView, public HyperlinkColumns
{
public:
    QList<int> kinds;
    QList<int> columnKinds() const override { return kinds; }
    QPair<int, int> iconSizes() const override { return { 0, 24 }; }
    QString recordText(const Bookmark &record, int kind) const override
    {
        // Puts the kind before the title, so a text made here can be told from a plain title: kind
        // 19 and "Notes" give "19:Notes".
        return QStringLiteral("%1:%2").arg(kind).arg(record.title());
    }
};

} // namespace

TEST(HyperlinkListViewItem, ColumnKindsChooseStarsPrioritiesAndTexts)
{
    HistoryView view;
    view.addColumn("Title");
    view.addColumn("Priority");
    view.addColumn("Rating");
    view.addColumn("Shown");
    Bookmark record("/home/user/notes.txt");
    record.setTitle("Notes");
    record.setRating(3);
    auto *item = new HyperlinkListViewItem(&view, nullptr, record);
    // kinds is still empty, so no column has a meaning yet and the item shows neither picture nor
    // text.
    EXPECT_EQ(item->pixmap(1), nullptr);
    EXPECT_TRUE(item->text(0).isEmpty());

    // Set after the item was made: the item has to consult the view's kinds when asked, not keep
    // those from its construction.
    view.kinds = { 0, HyperlinkColumns::PriorityKind, HyperlinkColumns::RatingKind,
                   HyperlinkColumns::DisplayTextKind };
    // The record was given a rating but no priority, so the priority column has no picture.
    EXPECT_EQ(item->pixmap(1), nullptr);
    EXPECT_EQ(item->pixmap(2), threeStarsPixmap());
    EXPECT_TRUE(item->text(1).isEmpty());
    EXPECT_TRUE(item->text(2).isEmpty());
    // Kind 0 gives the bare title, not the "0:Notes" that recordText() would make.
    EXPECT_EQ(item->text(0), "Notes");
    EXPECT_EQ(item->text(3), "19:Notes");
}

TEST(TitleItemWithButtons, ButtonsStandRightToLeftFromTheRowsEnd)
{
    ZorvanListView view;
    view.addColumn("Register", 200);
    view.addColumn("Value", 100);
    view.resize(400, 200);
    auto *title = new TitleItemWithButtons(&view);
    auto *first = new QToolButton;
    auto *second = new QToolButton;
    first->setFixedSize(20, 16);
    second->setFixedSize(20, 20);
    title->addButton(first);
    title->addButton(second);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Grabbing paints the viewport at once, before the button positions are read.
    view.viewport()->grab();
    // The last column stretches, so the row ends at the viewport's edge.
    const int rowEnd = view.header()->headerWidth();
    EXPECT_EQ(rowEnd, view.viewport()->width());
    // The first button is 20 wide and starts 26 before the end, leaving 6 pixels free. The second
    // starts at 49 and so ends at 29, which leaves a gap of 3 between them.
    EXPECT_EQ(first->x(), rowEnd - 26);
    EXPECT_EQ(second->x(), rowEnd - 49);
    const QRect row = view.itemRect(title);
    // The 20 equals the height of the taller second button, not the 16 of the one measured here.
    EXPECT_EQ(first->y(), row.bottom() - 20 - 2);
    EXPECT_TRUE(title->isOpen());
    EXPECT_FALSE(title->isSelectable());
    delete title;
}
