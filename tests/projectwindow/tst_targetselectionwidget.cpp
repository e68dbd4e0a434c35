/*
 * Exercises a target chooser in which a search field filters a list box holding both group titles
 * and selectable names. The table cases set a search text, call refreshMatches() and compare the
 * flattened rows and the current index; the other tests send keys, clicks or direct slot calls and
 * watch the signals that come out. Titles take up indices like any other row, so every row number
 * here counts them. Names appear in the list with a leading blank, while choice() and the signals
 * give them without it.
 */
#include "common/dialogkeys.h"
#include "gui/zorvandialog.h"
#include "gui/lists/adornedlistviewitem.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanlineedit.h"
#include "projectwindow/targetselectionwidget.h"
#include "settings/propertyclass.h"
#include "settings/simplepropertyvalue.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The rows as shown, titles in brackets.
QStringList rows(const TargetSelectionWidget &widget)
{
    QStringList texts;
    const ZorvanListBox *list = widget.listBox();
    for (int i = 0; i < list->count(); ++i)
        texts << (TargetSelectionWidget::isTitle(list->item(i))
                          ? QLatin1Char('[') + list->text(i) + QLatin1Char(']')
                          : list->text(i));
    return texts;
}

// The lists names and groups run in parallel: in the first case names[3], "STM32L4", belongs to
// groups[3], "ST Low". An empty group, or no group list at all, puts the name in front of the
// first title.
struct ListingCase
{
    const char *name;
    QStringList names;
    QStringList groups;
    const char *search;
    // The name to make current. A row equal to it wins over an earlier row that merely contains
    // it, and if neither exists the first row that is not a title is taken.
    const char *preferred;
    QStringList rows;
    int current;
};

class TargetListing : public ::testing::TestWithParam<ListingCase>
{
};

TEST_P(TargetListing, GroupsAndSortsTheMatches)
{
    const ListingCase &c = GetParam();
    TargetSelectionWidget widget(true, false, false, false, c.names, c.groups);
    {
        // A text change refreshes the list by itself. Blocking the field's signals leaves the
        // explicit call below, which also carries the preferred name, as the one refresh that acts
        // on this search text.
        const QSignalBlocker quiet(widget.lineEdit());
        widget.lineEdit()->setText(QString::fromUtf8(c.search));
    }
    widget.refreshMatches(QString::fromUtf8(c.preferred));
    EXPECT_EQ(rows(widget), c.rows);
    EXPECT_EQ(widget.listBox()->currentItem(), c.current);
}

// In the first case "stm32" drops nRF52 and LPC17, ST Low sorts before ST Main, and the current
// row is 1 because row 0 is a title. Capitals sort before small letters, hence B, a, b. Groups
// differing only in case share one title, so Arm and ARM both end up under [Arm]. With "MCU7"
// preferred, row 1 contains the text but row 3 equals it, so 3 is expected; "mcu9" shows that the
// looser comparison ignores case.
INSTANTIATE_TEST_SUITE_P(
    Searches, TargetListing,
    ::testing::Values(
        ListingCase{"SearchOverTwoGroups",
                    { "STM32F4", "nRF52", "STM32F1", "STM32L4", "LPC17" },
                    { "ST Main", "Nordic", "ST Main", "ST Low", "NXP" },
                    "stm32",
                    "",
                    { "[ST Low]", " STM32L4", "[ST Main]", " STM32F1", " STM32F4" },
                    1},
        ListingCase{"NoGroupsNoTitles",
                    { "b", "a" },
                    {},
                    "",
                    "",
                    { " a", " b" },
                    0},
        ListingCase{"UngroupedComeFirst",
                    { "x", "y", "z" },
                    { "G", "", "" },
                    "",
                    "",
                    { " y", " z", "[G]", " x" },
                    0},
        ListingCase{"NamesSortCaseSensitively",
                    { "b", "B", "a" },
                    {},
                    "",
                    "",
                    { " B", " a", " b" },
                    0},
        ListingCase{"GroupsMeetInLowerCase",
                    { "x", "y" },
                    { "Arm", "ARM" },
                    "",
                    "",
                    { "[Arm]", " x", " y" },
                    1},
        ListingCase{"ExactRowBeatsAnEarlierLongerRow",
                    { "MCU7-EVAL", "MCU7" },
                    { "Boards", "Chips" },
                    "",
                    "MCU7",
                    { "[Boards]", " MCU7-EVAL", "[Chips]", " MCU7" },
                    3},
        ListingCase{"ContainingRowInAnyCase",
                    { "MCU7-EVAL", "MCU9" },
                    { "Boards", "Chips" },
                    "",
                    "mcu9",
                    { "[Boards]", " MCU7-EVAL", "[Chips]", " MCU9" },
                    3},
        ListingCase{"UnknownPreferredFallsBack",
                    { "MCU7-EVAL", "MCU9" },
                    { "Boards", "Chips" },
                    "",
                    "none",
                    { "[Boards]", " MCU7-EVAL", "[Chips]", " MCU9" },
                    1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TargetSelectionWidget, NoMatchIsShownInTheSearchField)
{
    TargetSelectionWidget widget(true, true, false, false, { "a", "b" }, {});
    EXPECT_EQ(widget.lineEdit()->statusText(), QStringLiteral("Working"));
    // The signals are not blocked here, so the text change alone has to empty the list and replace
    // the status.
    widget.lineEdit()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(widget.listBox()->count(), 0);
    EXPECT_EQ(widget.lineEdit()->statusText(), QStringLiteral("No match"));
    // The widget is never shown, so isVisible() would be false in both states; isHidden() tells
    // whether the list itself was hidden.
    EXPECT_TRUE(widget.listBox()->isHidden());
    widget.lineEdit()->setText(QStringLiteral("a"));
    EXPECT_EQ(widget.lineEdit()->statusText(), QString());
    EXPECT_FALSE(widget.listBox()->isHidden());
}

// Gives each test a fresh chooser with six rows, where the names sit at 1, 2, 4 and 5.
class TargetKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fills the list and puts the current row on 1, the first name, which the key tests take
        // as their start.
        widget.refreshMatches(QString());
        widget.show();
        widget.lineEdit()->setFocus();
    }
    // Titles: row 0 "[G1]" and row 3 "[G2]".
    TargetSelectionWidget widget{ true, false, false, false,
                                  { "a1", "a2", "b1", "b2" }, { "G1", "G1", "G2", "G2" } };
    ZorvanListBox *list() { return widget.listBox(); }
};

// The current row goes 1, 2, 4 on the first two presses, passing the title at 3, then 5, where a
// further Down changes nothing. Two presses of Up lead back over the same title to 2.
TEST_F(TargetKeys, DownStepsOverTitlesAndStopsAtTheEnd)
{
    EXPECT_EQ(list()->currentItem(), 1);
    QTest::keyClick(&widget, Qt::Key_Down);
    QTest::keyClick(&widget, Qt::Key_Down);
    EXPECT_EQ(list()->currentItem(), 4);
    QTest::keyClick(&widget, Qt::Key_Down);
    QTest::keyClick(&widget, Qt::Key_Down);
    EXPECT_EQ(list()->currentItem(), 5);
    QTest::keyClick(&widget, Qt::Key_Up);
    QTest::keyClick(&widget, Qt::Key_Up);
    EXPECT_EQ(list()->currentItem(), 2);
}

TEST_F(TargetKeys, TabWrapsToTheFirstRowEvenATitle)
{
    // Starting on the last row makes a single Tab wrap. Unlike the arrows, Tab does not skip
    // titles, so it lands on 0, and Backtab wraps from there back to 5.
    list()->setCurrentItem(5);
    QTest::keyClick(widget.lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(list()->currentItem(), 0);
    QTest::keyClick(widget.lineEdit(), Qt::Key_Backtab);
    EXPECT_EQ(list()->currentItem(), 5);
}

// In a dialog the chooser's field gives Tab to the next control, as any
// field does; the chooser of its own (above) steps through its rows with it.
TEST(TargetSelectionInADialog, TabGoesOnToTheNextControl)
{
    ZorvanDialog dialog;
    auto *widget = new TargetSelectionWidget(true, false, false, false, { "a1", "a2" },
                                             { "G1", "G1" }, dialog.mainFrame());
    dialog.mainLayout()->addWidget(widget);
    // The buttons give the dialog further controls that Tab can move to.
    dialog.createButtons(int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton,
                         int(ZorvanDialog::Cancel) | ZorvanDialog::EscapeButton);
    widget->refreshMatches(QString());
    // A fatal failure inside the helper only returns from the helper; the macro ends this test as
    // well, since focus checks mean little in a window that is not active.
    ASSERT_NO_FATAL_FAILURE(dialogkeys::showActive(&dialog));
    widget->lineEdit()->setFocus();
    // Remembered because a Tab taken by the chooser would show up as a changed row.
    const int current = widget->listBox()->currentItem();
    dialogkeys::press(&dialog, Qt::Key_Tab);
    EXPECT_NE(dialogkeys::focus(), widget->lineEdit());
    EXPECT_EQ(widget->listBox()->currentItem(), current);
}

TEST_F(TargetKeys, ClicksOnTitlesAndSingleClicksAreSilent)
{
    // Both signals write to one list, so the final comparison checks their order as well as their
    // number.
    QStringList emitted;
    QObject::connect(&widget, &TargetSelectionWidget::selected,
                     [&](const QString &name) { emitted << "selected " + name; });
    QObject::connect(&widget, &TargetSelectionWidget::doubleClicked,
                     [&](const QString &name) { emitted << "doubleClicked " + name; });
    widget.itemClicked(list()->item(0));
    EXPECT_EQ(widget.choice(), QString());
    // A single click on a name changes choice() but emits nothing; a click on a title leaves the
    // choice empty.
    widget.itemClicked(list()->item(2));
    EXPECT_EQ(widget.choice(), QStringLiteral("a2"));
    EXPECT_TRUE(emitted.isEmpty());
    widget.itemDoubleClicked(list()->item(3));
    EXPECT_TRUE(emitted.isEmpty());
    // Row 4 is b1. One double click emits selected first and doubleClicked second, whereas the
    // title at row 3 emitted neither.
    widget.itemDoubleClicked(list()->item(4));
    EXPECT_EQ(emitted, QStringList({ "selected b1", "doubleClicked b1" }));
}

TEST_F(TargetKeys, EscapeLeavesAChooserInsideADialogOpen)
{
    // This chooser was made without the popup flag, so Escape in its field must leave it on
    // screen.
    QTest::keyClick(widget.lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(widget.isVisible());
}

TEST(TargetSelectionWidget, AHoverPopupEmitsOnAClickAndCloses)
{
    // The popup lives on the stack and is queried after it closes, so closing may hide it but must
    // not delete it.
    TargetSelectionWidget popup(true, true, true, false, { "a", "b" }, {}, nullptr, nullptr,
                                Qt::Popup);
    popup.refreshMatches(QString());
    popup.show();
    QSignalSpy chosen(&popup, &TargetSelectionWidget::selected);
    // Without groups there are no titles, so row 1 is directly the second name, "b".
    popup.matchActivated(1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("b"));
    EXPECT_FALSE(popup.isVisible());
}

TEST(TargetSelectionWidget, APlainListReportsReturnWithTheName)
{
    TargetSelectionWidget widget(false, false, false, true, { "a" }, { "G" });
    widget.refreshMatches(QString());
    // The name returnPressed covers both this signal and the function taking a list item called
    // below; qOverload picks the one that carries the text.
    QSignalSpy returned(&widget, qOverload<const QString &>(&TargetSelectionWidget::returnPressed));
    // Row 0 is the title [G] and must stay silent, so the two calls together give one signal, for
    // "a".
    widget.returnPressed(widget.listBox()->item(0));
    widget.returnPressed(widget.listBox()->item(1));
    ASSERT_EQ(returned.count(), 1);
    EXPECT_EQ(returned.at(0).at(0).toString(), QStringLiteral("a"));
    EXPECT_FALSE(widget.listBox()->isHidden());
}

// Replaces setValue() with a counter that does not call the base class, so the test can see that a
// choice reached the row.
class TargetRow : public AdornedListViewItem
{
public:
    using AdornedListViewItem::AdornedListViewItem;
    void setValue() override { ++valuesSet; }
    int valuesSet = 0;
};

TEST(TargetSelectionWidget, AnAdornedRowOpensItGroupedByTheDescriptions)
{
    ZorvanListView view;
    view.addColumn("Property", 120);
    view.addColumn("Value", 160);
    auto *row = new TargetRow(&view, nullptr);
    view.show();
    PropertyClass cls("Target", "", "", "", "", "", PropertyClass::Enumeration);
    // The text before ~~ becomes the row and the text after it the group, so "nRF52840~~Nordic" is
    // listed under [Nordic].
    cls.setEnumerates({ "STM32F407VG~~ST", "nRF52840~~Nordic" });
    SimplePropertyValue value(&cls, "");
    row->openTargetSelector(&value, "STM32F407VG");
    auto *selector = qobject_cast<TargetSelectionWidget *>(row->targetSelector());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(rows(*selector), QStringList({ "[Nordic]", " nRF52840", "[ST]", " STM32F407VG" }));
    // The name handed to openTargetSelector() is preselected: row 3, behind two titles and one
    // other name.
    EXPECT_EQ(selector->listBox()->currentItem(), 3);
    selector->matchActivated(3);
    EXPECT_EQ(row->valuesSet, 1);
    // After this the row no longer gives out a selector, so the local pointer is not used again.
    row->closeTargetSelector();
    EXPECT_EQ(row->targetSelector(), nullptr);
}

} // namespace
