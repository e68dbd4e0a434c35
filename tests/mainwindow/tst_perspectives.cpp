/*
 * Checks how a main window places, shows and hides its tool windows, toolbars and HUDs when the
 * perspective changes. The tests give tool windows a layout text for named perspectives, switch by
 * setPerspective(), a button or the menu, and then read the live widgets as well as the stored
 * records. On the first switch the layout text decides where a window goes; later moves are
 * written to the records of the current perspective and come back with it, even after a restart.
 * Tool windows are created before the switch that is to place them.
 */
#include "layoutwidgets.h"

#include "foundation/hexception.h"

#include "gui/qt3/q3action.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/hud.h"
#include "mainwindow/perspectiverecords.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The button's text is the name of the perspective it selects. The window is its parent and so
// deletes it.
QToolButton *perspectiveButton(LayoutHost &window, const QString &name)
{
    auto *button = new QToolButton(&window);
    button->setText(name);
    window.addPerspectiveButton(button);
    return button;
}

// One layout text with what the first switch to Debug must make of it: the group, whether the
// window is shown and in front there, and the recorded state. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct DefaultLayoutRow
{
    const char *name;
    const char *layout;
    const char *group;
    bool shown;
    bool current;
    const char *state;
};

class FirstSwitch : public testing::TestWithParam<DefaultLayoutRow>
{
};

} // namespace

TEST_P(FirstSwitch, PlacesWindowsByTheirDefaultLayout)
{
    const DefaultLayoutRow row = GetParam();
    LayoutHost window;
    TestDockWindow *dock = window.tool(QStringLiteral("Watch"), { { "Debug", row.layout } });
    Q3Action toggle(&window, "viewWatch", true);
    // Turned on before the spy is attached, so this change is not counted. In the Bare row the
    // switch then has to turn the action off.
    toggle.setOn(true);
    dock->setToggleAction(&toggle);
    QSignalSpy toggled(&toggle, &Q3Action::toggled);

    window.setPerspective(QStringLiteral("Debug"));

    WindowGroup *group = window.windowGroupOf(dock);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->objectName(), row.group);
    EXPECT_EQ(group->shownWindows().contains(dock), row.shown);
    EXPECT_EQ(group->currentWindow() == dock, row.current);
    EnvironmentPropertyValue *state = perspectiveState(QStringLiteral("Debug"), dock);
    // The record's name is put together from the window's title and the perspective, here Watch
    // and Debug.
    EXPECT_EQ(state->propertyClass()->name(), "Environment/Watch/Perspectives/Debug/State");
    EXPECT_EQ(state->value(), row.state);
    EXPECT_EQ(toggle.isOn(), row.shown);
    // The action follows the window without emitting toggled, even in the Bare row, where it goes
    // from on to off.
    EXPECT_EQ(toggled.count(), 0);
}

// A caret shows the window in front and records Active, a star shows it and records Show, and a
// bare group name records Hide. The hidden window still belongs to its group. In the Star row
// Watch is also the current window, being the only one in the group.
INSTANTIATE_TEST_SUITE_P(Rows, FirstSwitch,
    testing::Values(DefaultLayoutRow { "Caret", "^LeftGroup", "LeftGroup", true, true, "Active" },
        DefaultLayoutRow { "Star", "*RightGroup", "RightGroup", true, true, "Show" },
        DefaultLayoutRow { "Bare", "LeftGroup", "LeftGroup", false, false, "Hide" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Perspectives, DefaultsReadTheLayoutText)
{
    LayoutHost window;
    TestDockWindow *dock = window.tool(QStringLiteral("Find"),
        { { "Debug", "^BottomGroup" }, { "Standard", "RightGroup" }, { "Welcome", "*LeftGroup" } });
    // The mark gives the number, 2 for a caret, 1 for a star and 0 for none, and the host name
    // comes back without it. A null window counts as 0.
    EXPECT_EQ(defaultPerspectiveState(dock, "Debug"), 2);
    EXPECT_EQ(defaultDockSiteHost(dock, "Debug"), "BottomGroup");
    EXPECT_EQ(defaultPerspectiveState(dock, "Standard"), 0);
    EXPECT_EQ(defaultDockSiteHost(dock, "Standard"), "RightGroup");
    EXPECT_EQ(defaultPerspectiveState(dock, "Welcome"), 1);
    EXPECT_EQ(defaultDockSiteHost(dock, "Welcome"), "LeftGroup");
    EXPECT_EQ(defaultPerspectiveState(nullptr, "Welcome"), 0);
}

TEST(Perspectives, SwitchingToTheCurrentOneChangesNothing)
{
    LayoutHost window;
    QToolButton *debug = perspectiveButton(window, QStringLiteral("Debug"));
    QToolButton *standard = perspectiveButton(window, QStringLiteral("Standard"));
    window.setPerspective(QStringLiteral("Debug"));
    ASSERT_TRUE(debug->isChecked());
    // Unchecked by hand as a marker: if the second call did the switch over again, it would check
    // the button once more.
    debug->setChecked(false);

    window.setPerspective(QStringLiteral("Debug"));
    EXPECT_FALSE(debug->isChecked());

    // While the display is disabled a switch is ignored altogether: neither the perspective nor
    // the button changes. It is not made up for later, so the click below has to ask for Standard
    // anew.
    window.setDisplayEnabled(false);
    window.setPerspective(QStringLiteral("Standard"));
    EXPECT_EQ(window.perspective(), "Debug");
    EXPECT_FALSE(standard->isChecked());
    window.setDisplayEnabled(true);

    standard->click();
    EXPECT_EQ(window.perspective(), "Standard");
    EXPECT_TRUE(standard->isChecked());
}

TEST(Perspectives, MovesWhileCurrentAreRecorded)
{
    LayoutHost window;
    TestDockWindow *dock
        = window.tool(QStringLiteral("Output"), { { "Standard", "*BottomGroup" } });
    window.setPerspective(QStringLiteral("Standard"));

    // Moving the window by hand, with no switch, must at once rewrite both records of the current
    // perspective: the host from BottomGroup to RightGroup, and the state to Active because the
    // window takes the focus.
    window.right->addWidget(dock, WindowGroup::Focused);
    EXPECT_EQ(dockSiteHost(QStringLiteral("Standard"), dock)->value(), "RightGroup");
    EXPECT_EQ(perspectiveState(QStringLiteral("Standard"), dock)->value(), "Active");

    window.right->hideWidget(dock);
    EXPECT_EQ(perspectiveState(QStringLiteral("Standard"), dock)->value(), "Hide");
}

// One combination of debug state and loaded solution, with the perspective that the second toggle
// must return to.
struct ToggleRow
{
    const char *name;
    int debugState;
    bool solution;
    const char *expected;
};

class ViewToggleDocks : public testing::TestWithParam<ToggleRow>
{
};

TEST_P(ViewToggleDocks, ReturnsByTheDebugAndSolutionState)
{
    const ToggleRow row = GetParam();
    LayoutHost window;
    perspectiveButton(window, QStringLiteral("Hide Docks"));
    ProjectSystem projects;
    if (row.solution) {
        // A solution counts as loaded here once a resolved root element with a path has been
        // handed over; the project system takes ownership of it.
        auto root = std::make_unique<ProjectElement>(QByteArrayLiteral("solution"));
        root->resolvedPath = Path(window.folder.filePath("App.hzp"));
        root->resolved = true;
        projects.setSolution(std::move(root));
    }
    window.setDebugState(row.debugState);
    // Every row starts in Standard. A toggle that merely went back to the previous perspective
    // would therefore fail the rows that expect Debug and Welcome.
    window.setPerspective(QStringLiteral("Standard"));

    window.viewToggleDocks();
    EXPECT_EQ(window.perspective(), "Hide Docks");
    window.viewToggleDocks();
    EXPECT_EQ(window.perspective(), row.expected);
}

// A stopped target leads to Debug even though a solution is loaded, so the debug state is looked
// at before the solution. With neither, the way back leads to Welcome.
INSTANTIATE_TEST_SUITE_P(Rows, ViewToggleDocks,
    testing::Values(ToggleRow { "Debugging", ZorvanWindow::TargetStopped, true, "Debug" },
        ToggleRow { "SolutionLoaded", ZorvanWindow::Idle, true, "Standard" },
        ToggleRow { "Nothing", ZorvanWindow::Idle, false, "Welcome" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Perspectives, MenuListsBuiltInOnesFirst)
{
    LayoutHost window;
    EnvironmentPropertyValue *own = window.addOption(&EnvironmentSettings::userPerspectives,
        QStringLiteral("Environment/Perspectives"), PropertyClass::Text, QString());
    // The person's own perspectives follow the three built-in ones in their stored order, so
    // Review stays ahead of Bench and nothing is sorted.
    own->setValue(QStringList { "Review", "Bench" });
    window.setPerspective(QStringLiteral("Review"));

    ZorvanPopupMenu *menu = window.activePerspectiveMenu();
    // Called directly because the menu is never popped up here; this call brings the entries and
    // the check mark up to date.
    window.activePerspectiveMenuAboutToShow();
    QStringList texts;
    QStringList checked;
    for (QAction *action : menu->actions()) {
        texts << action->text();
        if (action->isChecked())
            checked << action->text();
    }
    EXPECT_EQ(texts, QStringList({ "Welcome", "Standard", "Debug", "Review", "Bench" }));
    EXPECT_EQ(checked, QStringList { "Review" });

    // Positions count from 0, so 2 is the third entry, Debug.
    window.activePerspectiveSelected(menu->idAt(2));
    EXPECT_EQ(window.perspective(), "Debug");
}

TEST(Perspectives, SurviveARestart)
{
    QTemporaryDir stores;
    // The same tool windows in every run; the output window is returned.
    const auto addTools = [](LayoutHost &window) {
        window.tool(
            QStringLiteral("Project"), { { "Standard", "^LeftGroup" }, { "Debug", "^LeftGroup" } });
        window.tool(
            QStringLiteral("Watch"), { { "Standard", "RightGroup" }, { "Debug", "^RightGroup" } });
        TestDockWindow *out = window.tool(QStringLiteral("Output"),
            { { "Standard", "^BottomGroup" }, { "Debug", "^BottomGroup" } });
        window.show();
        return out;
    };
    // Kept outside the block below so that the second run can be compared with the width reached
    // in the first.
    int leftWidth = 0;
    {
        // The block ends the first window before the second one opens the same folder, so what the
        // second knows has come through the saved stores.
        LayoutHost window(stores.path());
        TestDockWindow *out = addTools(window);
        window.setPerspective(QStringLiteral("Standard"));
        window.setPerspective(QStringLiteral("Debug"));
        QCoreApplication::processEvents();

        // Made while Debug is current, so it belongs to Debug alone: the switch to Standard below
        // puts Output back in the bottom group.
        window.right->addWidget(out, WindowGroup::Shown);
        window.resizeDocks({ window.dockOf(window.left) }, { 260 }, Qt::Horizontal);
        QCoreApplication::processEvents();
        // The width is read back after layout instead of being taken as 260, since the dock may
        // not get exactly what was asked for. The check against 200 makes sure that the resize had
        // an effect worth restoring.
        leftWidth = window.dockOf(window.left)->width();
        ASSERT_GT(leftWidth, 200);

        window.setPerspective(QStringLiteral("Standard"));
        EXPECT_EQ(window.windowGroupOf(out), window.bottom);
        ASSERT_TRUE(window.settings.saveSettings());
    }
    LayoutHost window(stores.path());
    TestDockWindow *out = addTools(window);
    window.setPerspective(QStringLiteral("Debug"));
    QCoreApplication::processEvents();

    // The layout text given again by addTools() still says BottomGroup for Debug, so finding the
    // window on the right shows that the record wins over the default.
    EXPECT_EQ(window.windowGroupOf(out), window.right);
    EXPECT_EQ(window.dockOf(window.left)->width(), leftWidth);
    EXPECT_TRUE(window.dockOf(window.right)->isVisible());
}

TEST(Perspectives, EmptyGroupsGiveTheirAreaBack)
{
    LayoutHost window;
    window.tool(QStringLiteral("Project"), { { "Standard", "^LeftGroup" } });
    window.show();
    window.setPerspective(QStringLiteral("Standard"));
    QCoreApplication::processEvents();

    // Only the left group has a window in Standard, so the docks of the two empty groups must not
    // take up room.
    EXPECT_TRUE(window.dockOf(window.left)->isVisible());
    EXPECT_FALSE(window.dockOf(window.right)->isVisible());
    EXPECT_FALSE(window.dockOf(window.bottom)->isVisible());
}

TEST(Perspectives, ADiscardedHudIsNeverReachedAgain)
{
    LayoutHost window;
    window.tool(QStringLiteral("Project"), { { "Standard", "^LeftGroup" } });
    // QPointer turns null when its object is deleted, which lets the test see which HUD has gone
    // without touching freed memory.
    QPointer<HUD> unused = new HUD(QStringLiteral("HUD Spare"), &window);
    QPointer<HUD> used = new HUD(QStringLiteral("HUD Tools"), &window);
    // This layout names a group of HUD Tools, while no layout names HUD Spare. The first must be
    // kept and the second discarded.
    window.tool(QStringLiteral("Memory"), { { "Debug", "*HUD Tools Group 2" } });
    hudPerspectiveVisibility(QStringLiteral("HUD Tools"), QStringLiteral("Debug"))
        ->setValue(QStringLiteral("Yes"));
    window.show();

    window.discardUnusedHuds();
    // Discarded HUDs are deleted later, by a posted event. Plain event processing outside a
    // running loop does not deliver that kind, so it is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(unused.isNull());
    ASSERT_FALSE(used.isNull());
    // The shared list must have let go of the deleted HUD as well, or the switches below would
    // reach a dangling pointer.
    EXPECT_EQ(huds, QList<HUD *> { used.data() });

    window.setPerspective(QStringLiteral("Debug"));
    window.setPerspective(QStringLiteral("Standard"));
    window.setPerspective(QStringLiteral("Debug"));
    EXPECT_TRUE(used->isVisible());
}

TEST(Perspectives, AWindowHostedByAMissingGroupStaysWhereItIs)
{
    LayoutHost window;
    TestDockWindow *dock = window.tool(
        QStringLiteral("Output"), { { "Standard", "^BottomGroup" }, { "Debug", "^NoSuchGroup" } });
    window.setPerspective(QStringLiteral("Standard"));
    ASSERT_EQ(window.windowGroupOf(dock), window.bottom);

    // Debug names a group that does not exist. The switch must not fail or take the window out of
    // its group: it stays at the bottom and in front.
    window.setPerspective(QStringLiteral("Debug"));

    EXPECT_EQ(window.windowGroupOf(dock), window.bottom);
    EXPECT_EQ(window.bottom->currentWindow(), dock);
}

TEST(Perspectives, ToolbarsFollowTheirRecord)
{
    LayoutHost window;
    // Declared after the window and so destroyed first, which takes it off its parent's list of
    // children before the parent deletes them.
    QWidget toolbar(&window);
    toolbar.setWindowTitle(QStringLiteral("Build"));
    EnvironmentPropertyValue *debugShown
        = toolbarPerspectiveVisibility(&toolbar, QStringLiteral("Debug"), true);
    EXPECT_EQ(
        debugShown->propertyClass()->name(), "Environment/Build Toolbar/Perspectives/Debug/Show");
    EXPECT_EQ(debugShown->propertyClass()->group(), "Perspective");
    EXPECT_EQ(debugShown->propertyClass()->shortText(), "Show Build Toolbar");
    // isVisible() is true only when the parent is visible too, so the window has to be shown
    // before the toolbar is checked.
    window.show();

    applyToolbarPerspective(&toolbar, QStringLiteral("Debug"));
    EXPECT_TRUE(toolbar.isVisible());
    // No record was made above for Standard, and the toolbar ends up hidden there.
    applyToolbarPerspective(&toolbar, QStringLiteral("Standard"));
    EXPECT_FALSE(toolbar.isVisible());
}

namespace {

// A tool window whose defaults cannot be read in one perspective.
class BrokenDefaultsWindow : public TestDockWindow
{
public:
    using TestDockWindow::TestDockWindow;
    QString defaultPerspectiveLayout(const QString &perspective) override
    {
        // The first switch to a perspective asks for the default layout, so the exception breaks
        // off setPerspective() partway through.
        if (perspective == QLatin1String("Debug"))
            throw HException("no layout for this perspective");
        return TestDockWindow::defaultPerspectiveLayout(perspective);
    }
};

} // namespace

TEST(Perspectives, AFailedSwitchLeavesTheWindowWorking)
{
    LayoutHost window;
    TestDockWindow *output
        = window.tool(QStringLiteral("Output"), { { "Standard", "^BottomGroup" } });
    new BrokenDefaultsWindow(QStringLiteral("Broken"), { { "Standard", "LeftGroup" } }, &window);
    window.setPerspective(QStringLiteral("Standard"));

    // The exception has to reach the caller. Swallowing it inside the switch would fail here.
    EXPECT_THROW(window.setPerspective(QStringLiteral("Debug")), HException);

    // Display and updates must both be on after the exception. Left off, the window would ignore
    // later switches or stop painting.
    EXPECT_TRUE(window.displayEnabled());
    EXPECT_TRUE(window.updatesEnabled());
    // Moves are recorded again in the perspective the switch reached.
    window.right->addWidget(output, WindowGroup::Current);
    EXPECT_EQ(dockSiteHost(window.perspective(), output)->value(), "RightGroup");
}

namespace {

// Notes the calls in order instead of carrying them out, so a test can compare them as one joined
// text. The dashboard is whatever the test puts in, null until then.
struct CountingHost : LayoutHost
{
    void debugStepOverClicked() override { calls << "stepOver"; }
    void debugStopClicked() override { calls << "stop"; }
    QWidget *dashboardWindow() override { return dashboard; }
    void showWindow(QWidget *window) override { calls << "show " + window->windowTitle(); }
    QStringList calls;
    QWidget *dashboard = nullptr;
};

// One click: the perspective it starts from, the button pressed, and the calls expected, joined by
// commas.
struct ButtonRow
{
    const char *name;
    const char *from;
    const char *button;
    const char *expected;
};

class PerspectiveButton : public testing::TestWithParam<ButtonRow>
{
};

} // namespace

TEST_P(PerspectiveButton, StartsWhatThePerspectiveIsFor)
{
    const ButtonRow row = GetParam();
    CountingHost window;
    window.dashboard = window.tool(QStringLiteral("Dashboard"), { { "Welcome", "^LeftGroup" } });
    window.addNamedAction("debugStepOver");
    window.addNamedAction("debugStop");
    // This switch is made without a button and must start nothing by itself: the row from Debug to
    // Debug expects no calls at all, neither from here nor from the click.
    window.setPerspective(QString::fromLatin1(row.from));
    QToolButton *button = perspectiveButton(window, QString::fromLatin1(row.button));

    button->click();

    EXPECT_EQ(window.perspective(), row.button);
    EXPECT_EQ(window.calls.join(','), row.expected);
}

// Entering Debug by its button steps over once, but pressing it again while in Debug does not.
// Going from Debug to Standard stops the target, and Welcome shows the dashboard.
INSTANTIATE_TEST_SUITE_P(Rows, PerspectiveButton,
    testing::Values(
        ButtonRow { "WelcomeShowsTheDashboard", "Standard", "Welcome", "show Dashboard" },
        ButtonRow { "DebugStepsOver", "Standard", "Debug", "stepOver" },
        ButtonRow { "DebugAgainDoesNotStep", "Debug", "Debug", "" },
        ButtonRow { "StandardStops", "Debug", "Standard", "stop" }),
    [](const auto &info) { return std::string(info.param.name); });
