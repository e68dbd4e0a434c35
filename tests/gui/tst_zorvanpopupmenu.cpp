#include "gui/actionlists.h"
#include "gui/menuitemtip.h"
#include "gui/menutitle.h"
#include "gui/zorvanpopupmenu.h"
#include "settings/guitexttable.h"

#include <QAction>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QChar Mark(0x21E5);

void sendKey(QWidget *widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(type, key, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

class BadgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        build = menu.addAction("&Build");
        ActionLists::setBadged(build, "&Build", "F7");
        plain = menu.addAction("&Open");
        ActionLists::setBadged(plain, "&Open", QString());
        output = menu.addAction("Output");
        ActionLists::setWindowAction(output, "Output", &outputWindow);
        menu.popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }
    void TearDown() override
    {
        menu.hide();
        ASSERT_FALSE(ZorvanPopupMenu::badgesShown());
    }

    ZorvanPopupMenu menu;
    QWidget outputWindow;
    QAction *build = nullptr;
    QAction *plain = nullptr;
    QAction *output = nullptr;
};

} // namespace

TEST_F(BadgeTest, CtrlShowsBadgesAndWindowStatesReleaseRestores)
{
    sendKey(&menu, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(ZorvanPopupMenu::badgesShown());
    EXPECT_EQ(build->text(), QString("&Build") + Mark + "F7");
    EXPECT_EQ(plain->text(), "&Open");
    EXPECT_EQ(output->text(), QString("Output") + Mark + "---");

    sendKey(&menu, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_FALSE(ZorvanPopupMenu::badgesShown());
    EXPECT_EQ(build->text(), "&Build");
    EXPECT_EQ(output->text(), "Output");

    outputWindow.show();
    sendKey(&menu, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(output->text(), QString("Output") + Mark + "+++");
    sendKey(&menu, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
}

TEST_F(BadgeTest, TurningOffCutsAtTheFirstMarkWhateverTheStoredTextHolds)
{
    ActionLists::setBadged(build, QString("&Build") + Mark + "Ctrl+B", "F7");
    ZorvanPopupMenu::showBadges(true);
    EXPECT_EQ(build->text(), QString("&Build") + Mark + "Ctrl+B" + Mark + "F7");
    ZorvanPopupMenu::showBadges(false);
    EXPECT_EQ(build->text(), "&Build");
}

TEST_F(BadgeTest, AMenuClosedWithCtrlHeldTakesTheBadgesAway)
{
    sendKey(&menu, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_EQ(build->text(), QString("&Build") + Mark + "F7");
    menu.hide();
    EXPECT_FALSE(ZorvanPopupMenu::badgesShown());
    EXPECT_EQ(build->text(), "&Build");
}

TEST(ActionLists, ADestroyedActionLeavesItsList)
{
    auto action = std::make_unique<QAction>("Step");
    ActionLists::setBadged(action.get(), "Step", "F10");
    ActionLists::setBadged(action.get(), "Step", "F11");
    const auto countOf = [](const QAction *a) {
        int count = 0;
        for (const BadgedActionEntry &entry : ActionLists::badgedActions())
            count += entry.action == a;
        return count;
    };
    EXPECT_EQ(countOf(action.get()), 1);
    const QAction *gone = action.get();
    action.reset();
    EXPECT_EQ(countOf(gone), 0);
    for (const BadgedActionEntry &entry : ActionLists::badgedActions())
        EXPECT_FALSE(entry.action.isNull());
}

TEST(ZorvanPopupMenu, TitleComesFromTheTextTableKeyBeforeTheColon)
{
    GuiTextTable table;
    table.install();
    table.setEntries({ { "find.caption", "Find" }, { "blank.caption", "" } });
    EXPECT_EQ(ZorvanPopupMenu(nullptr, "find:flat").windowTitle(), "Find");
    EXPECT_EQ(ZorvanPopupMenu(nullptr, "find").windowTitle(), "Find");
    EXPECT_EQ(ZorvanPopupMenu(nullptr, "blank").windowTitle(), "");
    EXPECT_EQ(ZorvanPopupMenu(nullptr, "missing").windowTitle(), "");
    EXPECT_EQ(ZorvanPopupMenu().windowTitle(), "");
    EXPECT_NE(ZorvanPopupMenu().itemTip(), nullptr);
}

TEST(ZorvanPopupMenu, RemoveAccelsEmptiesItsOwnShortcutsAndHidesSharedOnes)
{
    ZorvanPopupMenu menu;
    const int copy = menu.insertItem("&Copy");
    menu.setAccel(QKeySequence("Ctrl+C"), copy);
    const int paste = menu.insertItem("&Paste");
    menu.setAccel(QKeySequence("Ctrl+V"), paste);
    // A command of the window shown in the menu keeps its key.
    QWidget window;
    QAction shared("&Replace", &window);
    shared.setShortcut(QKeySequence("Ctrl+R"));
    menu.addAction(&shared);
    ZorvanPopupMenu::removeAccels(&menu);
    EXPECT_TRUE(menu.accel(copy).isEmpty());
    EXPECT_TRUE(menu.accel(paste).isEmpty());
    EXPECT_EQ(shared.shortcut(), QKeySequence("Ctrl+R"));
    EXPECT_FALSE(shared.isShortcutVisibleInContextMenu());
}

TEST(ZorvanPopupMenu, WithoutKeepingAcceleratorsEveryShowingRemovesThem)
{
    ZorvanPopupMenu menu;
    const int copy = menu.insertItem("&Copy");
    menu.setAccel(QKeySequence("Ctrl+C"), copy);
    menu.popup(QPoint(0, 0));
    menu.hide();
    EXPECT_EQ(menu.accel(copy), QKeySequence("Ctrl+C"));
    menu.setKeepAccelerators(false);
    menu.popup(QPoint(0, 0));
    menu.hide();
    EXPECT_TRUE(menu.accel(copy).isEmpty());
}

TEST(ZorvanPopupMenu, KeyboardSkipsTitleRows)
{
    ZorvanPopupMenu menu;
    QAction *first = menu.addAction("First");
    addMenuTitle(&menu, "Group");
    QAction *second = menu.addAction("Second");
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(first);
    sendKey(&menu, QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(menu.activeAction(), second);
    menu.hide();
}

namespace {

struct TipCase
{
    const char *name;
    const char *text;
    const char *tip;
    bool shown;
};

class MenuItemTips : public ::testing::TestWithParam<TipCase>
{
};

} // namespace

TEST_P(MenuItemTips, ShowOnlyWhatSaysMoreThanTheItem)
{
    const TipCase &c = GetParam();
    ZorvanPopupMenu menu;
    const int id = menu.insertItem(QString::fromUtf8(c.text));
    menu.setItemToolTip(id, QString::fromUtf8(c.tip));
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QToolTip::hideText();
    const QPoint at = menu.actionGeometry(menu.findActionForId(id)).center();
    QHelpEvent request(QEvent::ToolTip, at, menu.mapToGlobal(at));
    QCoreApplication::sendEvent(&menu, &request);
    EXPECT_EQ(QToolTip::isVisible(), c.shown);
    if (c.shown)
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.tip));
    QToolTip::hideText();
    menu.hide();
}

INSTANTIATE_TEST_SUITE_P(Table, MenuItemTips,
    ::testing::Values(TipCase { "DotsOnly", "Open...", "Open", false },
                      TipCase { "MnemonicOnly", "&Open", "Open", false },
                      TipCase { "BlanksAround", " Open ", "Open", false },
                      TipCase { "DoubledAmpersand", "Find && Replace", "Find & Replace", false },
                      TipCase { "LongerTip", "Open...", "Open a file from disk", true },
                      TipCase { "NoTipSet", "Open...", "", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MenuItemTip, PlainTextDropsDotsMnemonicsAndBlanks)
{
    EXPECT_EQ(MenuItemTip::plainItemText(" Save &As... "), "Save As");
    EXPECT_EQ(MenuItemTip::plainItemText("A && B"), "A & B");
    EXPECT_EQ(MenuItemTip::plainItemText("Trailing&"), "Trailing");
}
