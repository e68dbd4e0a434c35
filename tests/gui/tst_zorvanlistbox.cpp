/*
 * Tests list boxes and the widgets around them: paging and sizing, title rows, a sort order that
 * ignores case, box layouts, and the undo list inside a popup menu. Paging tests size the box from
 * its measured row height, so a page is ten rows whatever the font. Undo tests send mouse events
 * straight to the list's viewport and follow them to the selected rows, the label and the closing
 * of the menu.
 */
#include "gui/fontscale.h"
#include "gui/lists/listboxtitle.h"
#include "gui/lists/qmylistbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/qt3/q3hbox.h"
#include "gui/qtxpopupmenu.h"
#include "gui/qtxsinglewidgetaction.h"
#include "gui/qundowidget.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A box whose rows are 20 pixels high, showing the given number of rows.
void fillBox(Q3ListBox &box, int entries, int rowsShown)
{
    // With one height for the rows, row 0 can stand for the rest below. The list needs at least
    // one entry for that.
    box.setVariableHeight(false);
    for (int i = 0; i < entries; ++i)
        box.insertItem(QStringLiteral("entry %1").arg(i));
    const int rowHeight = box.itemHeight(0);
    // The part of the height that rows cannot use; adding it back gives the viewport exactly
    // rowsShown rows.
    const int frame = box.height() - box.viewport()->height();
    box.resize(200, rowsShown * rowHeight + frame);
    box.show();
}

void zorvanlistboxSendMouse(QWidget *viewport, QEvent::Type type, const QPoint &pos,
               Qt::MouseButton zorvanlistboxButton = Qt::NoButton)
{
    // buttons() describes the state after the event, so it is empty on release although button()
    // still names the one let go. A move sent without a button counts as hovering.
    QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), zorvanlistboxButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(zorvanlistboxButton),
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

struct PageCase
{
    const char *name;
    int entries;
    int current;
    bool down;
    int expectedCurrent;
};

class ListBoxPaging : public ::testing::TestWithParam<PageCase>
{
};

} // namespace

// With ten rows shown a page is ten rows, clamped at the ends: 3 becomes 13 and 25 becomes 15,
// while 4 going up stops at 0 and 3 in a list of five stops at 4.
TEST_P(ListBoxPaging, MovesOnePageStayingInsideTheList)
{
    const PageCase &c = GetParam();
    ZorvanListBox box;
    fillBox(box, c.entries, 10);
    box.setCurrentItem(c.current);
    if (c.down)
        listBoxPageDown(&box);
    else
        listBoxPageUp(&box);
    EXPECT_EQ(box.currentItem(), c.expectedCurrent);
}

INSTANTIATE_TEST_SUITE_P(Table, ListBoxPaging,
    ::testing::Values(PageCase { "DownShortListStopsAtLast", 5, 3, true, 4 },
                      PageCase { "DownLongListMovesAPage", 50, 3, true, 13 },
                      PageCase { "UpStopsAtFirst", 50, 4, false, 0 },
                      PageCase { "UpLongListMovesAPage", 50, 25, false, 15 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZorvanListBox, PageDownInALongListMovesTheTopRowByAPage)
{
    ZorvanListBox box;
    fillBox(box, 50, 10);
    box.setCurrentItem(3);
    listBoxPageDown(&box);
    // The view moves by the same ten rows as the current item, which goes from 3 to 13. Paging up
    // must undo both.
    EXPECT_EQ(box.topItem(), 10);
    listBoxPageUp(&box);
    EXPECT_EQ(box.topItem(), 0);
    EXPECT_EQ(box.currentItem(), 3);
}

TEST(ZorvanListBox, FitToContentsTakesTheWiderOfParentAndItems)
{
    QWidget parent;
    parent.resize(300, 200);
    ZorvanListBox box(&parent);
    EXPECT_NE(box.minimumSizeHint(), QSize(1, 1));
    box.setFitToContents(true);
    EXPECT_EQ(box.minimumSizeHint(), QSize(1, 1));
    box.insertItem("short");
    parent.show();
    // "short" needs less than the parent's 300 pixels, so the parent decides the width.
    EXPECT_EQ(box.minimumWidth(), 300);

    ZorvanListBox popup;
    popup.setFitToContents(true);
    popup.insertItem(QString(80, u'w'));
    popup.resize(50, 300);
    popup.show();
    // Without a parent the widest item decides, plus 20 pixels, although the box had been resized
    // to just 50.
    EXPECT_EQ(popup.minimumWidth(), popup.maxItemWidth() + 20);
}

TEST(ListBoxTitle, IsWiderThanItsTextAndPaintsTheHeaderBand)
{
    Q3ListBox box;
    // Items made with a box as parent join it in order and belong to it, so the title is row 0 and
    // nothing is deleted here.
    auto *title = new ListBoxTitle(&box, "Recent");
    auto *plain = new Q3ListBoxText(&box, "Recent");
    EXPECT_EQ(title->width(&box), plain->width(&box) + 20);
    box.resize(200, 100);
    box.show();
    const QImage image = box.viewport()->grab().toImage();
    // The band is a gradient, not the box's base colour.
    const QColor band = image.pixelColor(3, title->height(&box) / 2);
    EXPECT_NE(band, box.palette().color(QPalette::Base));
    // Below it, the plain row's base colour past the end of its text (which
    // starts at x 3, where a glyph with no left bearing has ink).
    const int pastText = plain->width(&box) + 2;
    // Makes sure the sampled column lies inside the view; otherwise the colour below would say
    // nothing about the row.
    ASSERT_LT(pastText, box.visibleWidth());
    const QColor below = image.pixelColor(pastText, title->height(&box) + plain->height(&box) / 2);
    EXPECT_EQ(below, box.palette().color(QPalette::Base));
}

TEST(ListBoxTitleQt4, IsBoldCentredAndNeitherSelectableNorEnabled)
{
    QListWidget list;
    auto *title = new ListBoxTitleQt4(&list, "Fonts");
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(title->text(), "Fonts");
    // Without flags the row can be neither selected nor enabled, so it serves as a heading and not
    // as a choice.
    EXPECT_EQ(title->flags(), Qt::NoItemFlags);
    EXPECT_EQ(title->textAlignment(), int(Qt::AlignCenter));
    EXPECT_TRUE(title->font().bold());
}

TEST(LessByLowerCase, OrdersByTheFirstTextIgnoringCase)
{
    QList<QPair<QString, QString>> entries { { "beta", "1" }, { "Alpha", "2" }, { "alpha2", "3" },
                                             { "Gamma", "4" } };
    // The four names differ even in lower case, so there is one possible result although std::sort
    // is not stable.
    std::sort(entries.begin(), entries.end(), lessByLowerCase);
    QStringList order;
    for (const auto &entry : entries)
        order << entry.first;
    EXPECT_EQ(order, QStringList({ "Alpha", "alpha2", "beta", "Gamma" }));
    // Names that differ in case alone must not count as less; std::sort requires a strict
    // ordering.
    EXPECT_FALSE(lessByLowerCase({ "ABC", "" }, { "abc", "" }));
}

TEST(Q3Box, LaysChildrenOutInTheOrderTheyWereMade)
{
    Q3VBox column;
    column.setMargin(4);
    column.setSpacing(2);
    auto *first = new QLabel("first", &column);
    auto *second = new QPushButton("second", &column);
    // Takes one place in the column and sets its own two labels side by side, so the column's
    // layout counts three entries.
    auto *row = new Q3HBox(&column);
    auto *left = new QLabel("left", row);
    auto *right = new QLabel("right", row);
    auto *menu = new QMenu(&column); // a window: not laid out
    column.resize(300, 200);
    column.show();
    EXPECT_EQ(column.boxLayout()->count(), 3);
    EXPECT_EQ(first->y(), 4);
    EXPECT_LT(first->y(), second->y());
    EXPECT_LT(second->y(), row->y());
    EXPECT_EQ(left->y(), right->y());
    EXPECT_LT(left->x(), right->x());
    EXPECT_EQ(column.boxLayout()->indexOf(menu), -1);
    EXPECT_EQ(first->x(), 4);
}

class UndoListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = new QUndoWidget(nullptr, "Undo");
        for (int i = 0; i < 6; ++i)
            widget->list()->insertItem(QStringLiteral("Typing %1").arg(i));
        QTx::insertWidgetItem(&menu, widget, -1);
        menu.popup(QPoint(0, 0));
        // Row positions are taken from the shown list. A fatal failure in SetUp also keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }

    // In viewport coordinates, as the mouse helper expects.
    QPoint rowCentre(int row) const
    {
        return widget->list()->itemRect(widget->list()->item(row)).center();
    }

    QTx::PopupMenu menu;
    QUndoWidget *widget = nullptr;
};

TEST_F(UndoListTest, StartsWithOneActionAndCountsTheHoveredSteps)
{
    QWidget *viewport = widget->list()->viewport();
    EXPECT_EQ(widget->label()->text(), "Undo 1 Action");
    // The width follows the font, so the test scales 170 in the same way instead of expecting
    // fixed pixels.
    EXPECT_EQ(widget->list()->width(), scaledToFont(170, widget->list()));

    // Rows count from 0 and steps from 1: hovering row 2 means three steps, with rows 0 to 2
    // selected.
    zorvanlistboxSendMouse(viewport, QEvent::MouseMove, rowCentre(2));
    EXPECT_EQ(widget->label()->text(), "Undo 3 Actions");
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(widget->list()->isSelected(row), row <= 2) << row;

    // Moving back up must shrink the selection as well as the count.
    zorvanlistboxSendMouse(viewport, QEvent::MouseMove, rowCentre(0));
    EXPECT_EQ(widget->label()->text(), "Undo 1 Action");
    EXPECT_TRUE(widget->list()->isSelected(0));
    EXPECT_FALSE(widget->list()->isSelected(1));
}

TEST_F(UndoListTest, ReleasingOnAnEntryChoosesItAndClosesTheMenu)
{
    QWidget *viewport = widget->list()->viewport();
    // The signal has overloads, so the one that carries the row number must be named.
    QSignalSpy chosen(widget->list(), qOverload<int>(&Q3ListBox::selected));
    ASSERT_TRUE(menu.isVisible());
    zorvanlistboxSendMouse(viewport, QEvent::MouseMove, rowCentre(2));
    zorvanlistboxSendMouse(viewport, QEvent::MouseButtonPress, rowCentre(2), Qt::LeftButton);
    // The full sequence of hover, press and release must emit the signal once, with row 2, and
    // leave the menu hidden.
    zorvanlistboxSendMouse(viewport, QEvent::MouseButtonRelease, rowCentre(2), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(menu.isVisible());
}

TEST(UndoList, TheRedoVerbNamesTheLabel)
{
    QUndoWidget widget(nullptr, "Redo");
    EXPECT_EQ(widget.label()->text(), "Redo 1 Action");
    // Sets the count directly, with no entries and no mouse. The verb stays and the noun turns
    // plural.
    widget.setStepCount(4);
    EXPECT_EQ(widget.label()->text(), "Redo 4 Actions");
}
