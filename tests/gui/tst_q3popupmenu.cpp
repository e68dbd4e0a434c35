/*
 * Checks a menu that addresses its items by integer id, through inserting, looking up, changing,
 * triggering and running it modally. The tests build their own menu, act on it by id or through
 * the QAction behind an item, and compare the ids that come back from calls, signal spies or exec.
 * The two exec tests queue their key presses on a zero timer beforehand, because exec does not
 * return until the menu closes. An id of -1 stands for no item, so generated ids are expected
 * below it.
 */
#include "gui/qt3/q3popupmenu.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Receives the ids of chosen items as the history and option menus do.
class Chooser : public QObject
{
public:
    void choose(int id) { chosen.append(id); }
    // Takes no id, so that connecting an item to a slot without arguments is covered beside
    // choose(int).
    void plain() { ++plainCalls; }
    QList<int> chosen;
    int plainCalls = 0;
};

// Chooses the item at the index with the keyboard once the menu shows, as
// a user would: the first Down makes the first item active.
void chooseByKeyboardWhenShown(QMenu *menu, int index)
{
    // A zero timer fires once an event loop runs, here the one inside exec, so this must be called
    // before exec. The menu is the context object, which drops the call if the menu is destroyed
    // first.
    QTimer::singleShot(0, menu, [menu, index] {
        // Index counts the items the keyboard can reach, from 0. For index 1 there are two Downs:
        // the first makes item 0 active, the second moves on to item 1.
        for (int i = 0; i <= index; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

} // namespace

TEST(Q3PopupMenu, InsertedItemsKeepGivenIdsAndGetNewOnesOtherwise)
{
    Q3PopupMenu menu(nullptr, "context-menu");
    EXPECT_EQ(menu.objectName(), "context-menu");
    EXPECT_EQ(menu.insertItem("Seven", 7), 7);
    const int first = menu.insertItem("First");
    const int second = menu.insertItem(QIcon(), "Second");
    // Generated ids stay below -1 so that they collide neither with the -1 for "not found" nor
    // with ids from 0 up that callers give.
    EXPECT_LT(first, -1);
    EXPECT_LT(second, -1);
    EXPECT_NE(first, second);
    // Generated ids are shared by all menus.
    Q3PopupMenu other;
    EXPECT_NE(other.insertItem("Elsewhere"), first);

    // The last argument is the position, so this goes in front and the order becomes Zero, Seven,
    // First, Second. The index checks below rely on that order.
    EXPECT_EQ(menu.insertItem("Zero", 0, 0), 0);
    EXPECT_EQ(menu.count(), 4);
    EXPECT_EQ(menu.idAt(0), 0);
    EXPECT_EQ(menu.idAt(1), 7);
    EXPECT_EQ(menu.idAt(3), second);
    // Four items have indexes 0 to 3, so 4 is the first index past the end.
    EXPECT_EQ(menu.idAt(4), -1);
    EXPECT_EQ(menu.indexOf(7), 1);
    EXPECT_EQ(menu.indexOf(12345), -1);
    EXPECT_EQ(menu.text(7), "Seven");
    EXPECT_EQ(menu.findActionForId(first)->text(), "First");
    EXPECT_EQ(menu.idForAction(menu.actions().at(2)), first);

    menu.changeItem(7, "Renamed");
    EXPECT_EQ(menu.text(7), "Renamed");
    menu.removeItem(7);
    EXPECT_EQ(menu.count(), 3);
    EXPECT_EQ(menu.indexOf(7), -1);
    EXPECT_EQ(menu.text(7), QString());
    // Zero, First and Second are left after id 7 went. Removing position 0 takes Zero away and
    // First moves up to it.
    menu.removeItemAt(0);
    EXPECT_EQ(menu.idAt(0), first);
}

TEST(Q3PopupMenu, ActionsAddedTheQt6WayGetIdsToo)
{
    Q3PopupMenu menu;
    QAction *action = menu.addAction("Added");
    const int id = menu.idForAction(action);
    EXPECT_LT(id, -1);
    EXPECT_EQ(menu.findActionForId(id), action);
    QSignalSpy activated(&menu, &Q3PopupMenu::activated);
    // The action was added without an id, yet triggering it must report the same id that
    // idForAction gave.
    action->trigger();
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), id);
    // Deleting the action removes the item and its id.
    delete action;
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(menu.findActionForId(id), nullptr);
}

TEST(Q3PopupMenu, EnablingCheckingAndShowingGoByIdAndLeaveOthersAlone)
{
    Q3PopupMenu menu;
    const int a = menu.insertItem("A", 1);
    const int b = menu.insertItem("B", 2);
    EXPECT_TRUE(menu.isItemEnabled(a));
    EXPECT_FALSE(menu.isItemChecked(a));
    // An item does not become checkable until setItemChecked is called on it, so plain items show
    // no check mark.
    EXPECT_FALSE(menu.findActionForId(a)->isCheckable());

    menu.setItemEnabled(a, false);
    EXPECT_FALSE(menu.isItemEnabled(a));
    EXPECT_TRUE(menu.isItemEnabled(b));
    menu.setItemChecked(b, true);
    EXPECT_TRUE(menu.isItemChecked(b));
    EXPECT_TRUE(menu.findActionForId(b)->isCheckable());
    EXPECT_FALSE(menu.isItemChecked(a));
    menu.setItemChecked(b, false);
    EXPECT_FALSE(menu.isItemChecked(b));
    menu.setItemVisible(b, false);
    EXPECT_FALSE(menu.isItemVisible(b));
    EXPECT_TRUE(menu.isItemVisible(a));

    // Unknown ids change nothing and read as off.
    menu.setItemEnabled(99, false);
    menu.setItemChecked(99, true);
    EXPECT_FALSE(menu.isItemEnabled(99));
    EXPECT_FALSE(menu.isItemChecked(99));

    menu.setAccel(QKeySequence("Ctrl+K"), a);
    EXPECT_EQ(menu.accel(a), QKeySequence("Ctrl+K"));
    EXPECT_EQ(menu.accel(b), QKeySequence());
}

TEST(Q3PopupMenu, TriggeringAnItemSendsItsIdToTheMenuAndToItsSlot)
{
    Q3PopupMenu menu;
    Chooser chooser;
    // The id comes last, after the key sequence. The slot that takes an int receives it: 3 here.
    const int history = menu.insertItem("Entry 3", &chooser, &Chooser::choose, QKeySequence(), 3);
    const int plain = menu.insertItem("Plain", &chooser, &Chooser::plain, QKeySequence("Ctrl+P"));
    EXPECT_EQ(history, 3);
    EXPECT_EQ(menu.accel(plain), QKeySequence("Ctrl+P"));
    QSignalSpy activated(&menu, &Q3PopupMenu::activated);
    QSignalSpy highlighted(&menu, &Q3PopupMenu::highlighted);

    menu.findActionForId(3)->trigger();
    menu.findActionForId(plain)->trigger();
    EXPECT_EQ(chooser.chosen, QList<int> { 3 });
    EXPECT_EQ(chooser.plainCalls, 1);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 3);
    EXPECT_EQ(activated.at(1).at(0).toInt(), plain);

    menu.findActionForId(plain)->hover();
    ASSERT_EQ(highlighted.count(), 1);
    EXPECT_EQ(highlighted.at(0).at(0).toInt(), plain);

    // A checkable item turns its mark over before the menu reports it.
    menu.setItemChecked(3, false);
    bool checkedWhenReported = false;
    QObject::connect(&menu, &Q3PopupMenu::activated, &menu,
        [&](int id) { checkedWhenReported = menu.isItemChecked(id); });
    menu.findActionForId(3)->trigger();
    EXPECT_TRUE(checkedWhenReported);
}

TEST(Q3PopupMenu, SeparatorsAreItemsWithIdsThatAreNeverHighlighted)
{
    Q3PopupMenu menu;
    menu.insertItem("Above", 1);
    const int separator = menu.insertSeparator();
    menu.insertItem("Below", 2);
    // Position 0 puts this separator first and gives separator, Above, separator, Below. The
    // earlier separator thereby moves from index 1 to 2.
    const int inserted = menu.insertSeparator(0);
    EXPECT_EQ(menu.count(), 4);
    EXPECT_LT(separator, -1);
    EXPECT_EQ(menu.idAt(0), inserted);
    EXPECT_TRUE(menu.findActionForId(separator)->isSeparator());
    EXPECT_EQ(menu.indexOf(separator), 2);
    QSignalSpy highlighted(&menu, &Q3PopupMenu::highlighted);
    // Hovering the action directly bypasses the mouse and keyboard handling, so the silence must
    // come from the menu's own check for separators.
    menu.findActionForId(separator)->hover();
    EXPECT_EQ(highlighted.count(), 0);
}

TEST(Q3PopupMenu, SubmenuItemsReportToTheirOwnMenu)
{
    Q3PopupMenu menu;
    auto *submenu = new Q3PopupMenu(&menu);
    const int open = menu.insertItem("History", submenu, 40);
    const int entry = submenu->insertItem("Entry", 41);
    EXPECT_EQ(open, 40);
    EXPECT_EQ(menu.findPopup(40), submenu);
    // Lookups do not descend into submenus: 41 belongs to the submenu, so the parent finds neither
    // a popup nor an index for it.
    EXPECT_EQ(menu.findPopup(41), nullptr);
    EXPECT_EQ(menu.indexOf(41), -1);

    QSignalSpy parentActivated(&menu, &Q3PopupMenu::activated);
    QSignalSpy subActivated(submenu, &Q3PopupMenu::activated);
    // The spies are separate so that a signal passed on to the parent would show up as a count
    // above 0 there.
    submenu->findActionForId(entry)->trigger();
    ASSERT_EQ(subActivated.count(), 1);
    EXPECT_EQ(subActivated.at(0).at(0).toInt(), 41);
    EXPECT_EQ(parentActivated.count(), 0);
}

TEST(Q3PopupMenu, ExecReturnsTheChosenIdOrMinusOne)
{
    Q3PopupMenu menu;
    menu.insertItem("First", 10);
    menu.insertSeparator();
    menu.insertItem("Third", 30);
    QSignalSpy activated(&menu, &Q3PopupMenu::activated);

    chooseByKeyboardWhenShown(&menu, 1); // the separator is skipped
    EXPECT_EQ(menu.exec(QPoint(20, 20)), 30);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 30);

    // Escape closes the menu with nothing chosen, the case in which exec has no id to return.
    QTimer::singleShot(0, &menu, [&menu] { QTest::keyClick(&menu, Qt::Key_Escape); });
    EXPECT_EQ(menu.exec(QPoint(20, 20)), -1);
}

TEST(Q3PopupMenu, ExecReturnsAnIdChosenInASubmenu)
{
    Q3PopupMenu menu;
    auto *submenu = new Q3PopupMenu(&menu);
    menu.insertItem("More", submenu, 5);
    submenu->insertItem("Deep", 55);
    // Down makes "More" active and Right opens the submenu. The keys for the submenu wait for a
    // second zero timer, so they are sent in a later turn of the event loop, after the opening key
    // has been handled.
    QTimer::singleShot(0, &menu, [&menu, submenu] {
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Right);
        QTimer::singleShot(0, submenu, [submenu] {
            QTest::keyClick(submenu, Qt::Key_Down);
            QTest::keyClick(submenu, Qt::Key_Return);
        });
    });
    EXPECT_EQ(menu.exec(QPoint(20, 20)), 55);
}

TEST(Q3PopupMenu, PopupShowsWithoutWaiting)
{
    Q3PopupMenu menu;
    menu.insertItem("Only", 1);
    menu.popup(QPoint(30, 40));
    // No timer is needed here: popup returns at once, with the menu already visible.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}
