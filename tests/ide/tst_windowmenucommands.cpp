/*
 * Runs the IDE window's commands for closing, sorting and listing editors on a real window, and
 * checks that the status bar's sections agree with their options and menu. The closing tests start
 * from one fixture of three open editors and compare the letters of those that survive. The status
 * bar tests read each section's visibility, text and place straight from the window. In every test
 * the settings exist before the window is made and outlive it, and options a test needs are added
 * in between.
 */
#include "scriptedcodeedit.h"
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanstatusbar.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QMenu>
#include <QPointer>
#include <QLayout>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// Three editors a, b and c in the edit group, b current.
struct ThreeEditors
{
    // Opening in the order a, b, c makes the list index the letter's offset. Focus then goes back
    // to b, so that there is a neighbour on both sides for the left and right commands to tell
    // apart.
    ThreeEditors()
    {
        window.show();
        for (const char *name : {"a.c", "b.c", "c.c"})
            editors.append(
                window.openTextFile(Path(window.writeFile(QLatin1String(name))), 0));
        window.focusWindow(editors.at(1));
    }
    // Which of a, b and c are still open, after the deferred deletions.
    QString open()
    {
        // No event loop runs between a command and this check, so editors given to deleteLater
        // would still exist. Delivering the deferred deletions for all objects destroys them here,
        // which clears their QPointers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QString names;
        // With b closed, indexes 0 and 2 are still set and the result is "ac"; with all closed it
        // is the empty string.
        for (int i = 0; i < editors.size(); ++i)
            if (editors.at(i))
                names += QLatin1Char(char('a' + i));
        return names;
    }

    // Members are destroyed in reverse order, so the settings must stay declared before the window
    // that is built on them.
    IdeTestSettings settings;
    TestIdeWindow window;
    QList<QPointer<CodeEdit>> editors;
};

struct CloseRow
{
    const char *name;
    void (IdeWindow::*command)();
    // The letters of the editors that must stay open, in opening order.
    const char *left;
};

class CloseCommands : public testing::TestWithParam<CloseRow>
{
};

} // namespace

TEST_P(CloseCommands, CloseTheirShareOfTheGroup)
{
    const CloseRow row = GetParam();
    ThreeEditors three;
    // The expected letters hold only when b is the current window at the moment the command runs.
    ASSERT_EQ(three.window.edit->currentWindow(), three.editors.at(1).data());
    (three.window.*row.command)();
    EXPECT_EQ(three.open(), row.left);
    // The flag is static and outlives this window; left set, it would carry over into the tests
    // that follow.
    EXPECT_FALSE(WindowGroupButton::deferDeletion);
}

INSTANTIATE_TEST_SUITE_P(
    WindowMenu, CloseCommands,
    testing::Values(CloseRow {"Left", &IdeWindow::closeAllLeft, "bc"},
                    CloseRow {"Right", &IdeWindow::closeAllRight, "ab"},
                    CloseRow {"Others", &IdeWindow::closeOtherWindows, "b"},
                    CloseRow {"Focused", &IdeWindow::windowCloseFocused, "ac"},
                    CloseRow {"All", &IdeWindow::windowCloseAllClicked, ""}),
    [](const testing::TestParamInfo<CloseRow> &info) { return info.param.name; });

TEST(WindowMenu, CloseUneditedKeepsChangedEditors)
{
    ThreeEditors three;
    // Only c is marked as changed, so both the current editor b and the background editor a must
    // go.
    three.editors.at(2)->core().setModified();
    three.window.closeAllUneditedWindows();
    EXPECT_EQ(three.open(), "c");
}

TEST(WindowMenu, SortOrdersTheButtonsByCaption)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    QList<QWidget *> opened;
    // The files are opened out of order, so the order of opening cannot pass for a sorted one.
    for (const char *name : {"c.c", "a.c", "b.c"})
        opened.append(window.openTextFile(Path(window.writeFile(QLatin1String(name))), 0));
    window.tabsSortAlphabetically();
    const QList<QWidget *> sorted = window.edit->editorsInButtonOrder();
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted.at(0)->windowTitle(), "a.c");
    EXPECT_EQ(sorted.at(2)->windowTitle(), "c.c");
}

TEST(WindowMenu, EditorMenuOffersTheCloseCommands)
{
    ThreeEditors three;
    const QList<QAction *> actions
        = three.window.groupWindowMenuActions(three.editors.at(1));
    QStringList names;
    // The list may hold null entries, which get a placeholder name instead of being dereferenced.
    for (QAction *action : actions)
        names << (action ? action->objectName() : QStringLiteral("-"));
    EXPECT_TRUE(names.contains("WindowCloseLeft"));
    EXPECT_TRUE(names.contains("WindowCloseFocused"));
    // The command is fired through its action, not by calling the window's method, so this also
    // covers the connection between them. With b current only a closes.
    emit three.window.windowCommand("WindowCloseLeft")->activated();
    EXPECT_EQ(three.open(), "bc");
}

// The status bar's sections follow their options at once.
TEST(StatusBarSections, OptionSwitchedOffHidesItsSectionAndClearsItsCheck)
{
    IdeTestSettings settings;
    settings.addOption(&EnvironmentSettings::timeStatusShown, QStringLiteral("Show Time"),
                       PropertyClass::Boolean, QStringLiteral("Yes"));
    TestIdeWindow window;
    window.show();
    StatusBarSections *sections = window.statusBarSections();
    // isVisible is true only if the parents are shown too, which is why the window is shown first.
    ASSERT_TRUE(sections->section(StatusBarSections::Time)->isVisible());
    EXPECT_EQ(sections->text(StatusBarSections::Time).size(), 5); // hh:mm
    environmentSettings->timeStatusShown->setValue(false);
    EXPECT_FALSE(sections->section(StatusBarSections::Time)->isVisible());
    QMenu *menu = window.statusBarMenu();
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items.at(5)->text(), "Time");
    EXPECT_FALSE(items.at(5)->isChecked());
    // Another entry keeps its check, so switching one option off has not cleared the whole menu.
    EXPECT_TRUE(items.at(0)->isChecked());
    EXPECT_EQ(items.at(7)->text(), "Copy Message");
}

TEST(StatusBarSections, MenuEntryWritesItsOption)
{
    IdeTestSettings settings;
    settings.addOption(&EnvironmentSettings::caretPositionStatusShown,
                       QStringLiteral("Show Caret Position"), PropertyClass::Boolean,
                       QStringLiteral("Yes"));
    TestIdeWindow window;
    window.show();
    // Entry 3 belongs to the caret position. The option starts at Yes, so the first trigger turns
    // it off and the second, below, turns it on again.
    window.statusBarMenu()->actions().at(3)->trigger();
    EXPECT_FALSE(optionFlag(environmentSettings->caretPositionStatusShown, true));
    EXPECT_FALSE(
        window.statusBarSections()->section(StatusBarSections::CaretPosition)->isVisible());
    window.statusBarMenu()->actions().at(3)->trigger();
    EXPECT_TRUE(
        window.statusBarSections()->section(StatusBarSections::CaretPosition)->isVisible());
}

// The shown sections sit side by side at the bar's right end, in their
// order, and the bar's message ends before the first of them.
TEST(StatusBarSections, ShownSectionsSitInOrderAtTheRightOfTheBar)
{
    IdeTestSettings settings;
    settings.addOption(&EnvironmentSettings::targetDeviceStatusShown,
                       QStringLiteral("Show Target Device"), PropertyClass::Boolean,
                       QStringLiteral("No"));
    TestIdeWindow window;
    window.resize(1000, 600);
    window.show();
    // The section gets a text although its option is off; having something to show must not make
    // it visible.
    window.statusBarSections()->setTargetDevice(QStringLiteral("Device"));
    window.statusBarSections()->setReadOnlyText(QStringLiteral("R+W"));
    QStatusBar *bar = window.statusBar();
    bar->showMessage(QStringLiteral("Ready"));
    // Layouts are normally recalculated when events are processed. Activating this one places the
    // sections now, before their positions are read.
    bar->layout()->activate();
    StatusBarSections *sections = window.statusBarSections();
    EXPECT_FALSE(sections->section(StatusBarSections::TargetDevice)->isVisible());
    // Negative until a visible section has been met, so the first one is not compared with a
    // neighbour.
    int previousRight = -1;
    for (int i = 0; i < StatusBarSections::sectionCount; ++i) {
        QWidget *section = sections->section(StatusBarSections::Section(i));
        // Hidden sections leave previousRight alone, so the spacing is measured between visible
        // neighbours.
        if (!section->isVisible())
            continue;
        const QRect inBar(section->mapTo(bar, QPoint()), section->size());
        EXPECT_GT(inBar.width(), 0) << i;
        EXPECT_TRUE(bar->rect().contains(inBar)) << i;
        // QRect::right() is the last pixel inside the rectangle, one less than left plus width. A
        // section at 100 with width 50 ends at 149; six pixels of spacing, 150 to 155, put the
        // next at 156, which is 149 + 7.
        if (previousRight >= 0)
            EXPECT_EQ(inBar.left(), previousRight + 7) << i; // the bar's spacing of 6
        previousRight = inBar.right();
    }
    EXPECT_GT(previousRight, bar->width() - 40);
    EXPECT_LT(bar->fontMetrics().horizontalAdvance(bar->currentMessage()),
              sections->section(StatusBarSections::BuildStatus)->mapTo(bar, QPoint()).x());
}

TEST(StatusBarSections, BuildCountsFillTheirCells)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    // Three different numbers, so that a swapped pair would show in the text. The window is never
    // shown, as the text can be read without it.
    window.setBuildErrorCounts(2, 5, 1);
    EXPECT_EQ(window.statusBarSections()->text(StatusBarSections::BuildStatus), " 2 | 5 | 1 ");
}
