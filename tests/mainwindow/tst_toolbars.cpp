/*
 * Checks how tool bars, the ribbon and its panels, and the search box behave in a host window,
 * mostly by comparing widget state before and after a call. ToolbarWindow supplies a shown window
 * with four tool bars and a dock, of which two tool bars are filled from the test description and
 * take their captions from it. Visibility per perspective is kept in environment settings, so
 * several tests watch settingChanged to see what is written and when. Panel frames are checked by
 * painting into an image and reading single pixels.
 */
#include "testhostwindow.h"

#include "common/testsupport.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/fluentpanel.h"
#include "mainwindow/forwardbackbox.h"
#include "mainwindow/zorvantoolbar.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QComboBox>
#include <QDockWidget>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString ToolbarsDescription =
        testsupport::sourceDir() + QStringLiteral("/tests/mainwindow/data/guidescription.xml");

// A main window with the tool bars of the test description, a tool bar
// without caption, one the window deems inappropriate, and a dock window.
struct ToolbarWindow
{
    ToolbarWindow()
    {
        // Loaded before populate(), which looks the tool bars up in it by name. The standard and
        // debug bars are built with empty captions and get "Standard" and "Debug" this way;
        // nameless is not populated and stays without one.
        EXPECT_TRUE(window.loadTestDescription(ToolbarsDescription));
        for (ZorvanToolBar *toolbar : { &standard, &debug, &nameless, &hidden })
            window.addToolBar(toolbar);
        window.builder.populate(&standard, QStringLiteral("StandardToolbar"));
        window.builder.populate(&debug, QStringLiteral("DebugToolbar"));
        hidden.setAppropriate(false);
        window.addDockWidget(Qt::LeftDockWidgetArea, &dock);
        window.show();
    }
    // The window is declared first and so destroyed last. The tool bars and the dock become its
    // children but are members here; they have to be gone before the window deletes its remaining
    // children, or they would be deleted twice.
    TestHostWindow window;
    ZorvanToolBar standard { QString() };
    ZorvanToolBar debug { QString() };
    ZorvanToolBar nameless { QString() };
    ZorvanToolBar hidden { QStringLiteral("Inappropriate") };
    QDockWidget dock { QStringLiteral("Dock") };
};

} // namespace

TEST(Toolbars, DescriptionNamesThemAndTheirPerspectives)
{
    ToolbarWindow w;
    EXPECT_EQ(w.standard.windowTitle(), QStringLiteral("Standard"));
    EXPECT_EQ(w.debug.windowTitle(), QStringLiteral("Debug"));
    // The second argument is the default to use when the description gives none. Here false is
    // passed, but the description already says true for the standard tool bar in the Debug
    // perspective.
    EnvironmentPropertyValue *shown = w.standard.perspectiveVisibility(QStringLiteral("Debug"), false);
    EXPECT_EQ(shown->propertyClass()->name(),
              QStringLiteral("Environment/Standard Toolbar/Perspectives/Debug/Show"));
    EXPECT_TRUE(shown->toBool()); // the description's default wins over later ones
    EXPECT_FALSE(w.debug.perspectiveVisibility(QStringLiteral("Standard"), false)->toBool());
    EXPECT_EQ(shown->propertyClass()->group(), QStringLiteral("Perspective"));
    EXPECT_EQ(shown->propertyClass()->shortText(), QStringLiteral("Show Standard Toolbar"));
}

TEST(Toolbars, HideAndShowAllReachOnlyListedToolbars)
{
    ToolbarWindow w;
    // A tool bar without caption or marked inappropriate is passed over, and a dock window is not
    // a tool bar at all, so these three stay as they are.
    w.window.hideAllToolbars();
    EXPECT_TRUE(w.standard.isHidden());
    EXPECT_TRUE(w.debug.isHidden());
    EXPECT_FALSE(w.nameless.isHidden());
    EXPECT_FALSE(w.hidden.isHidden());
    EXPECT_FALSE(w.dock.isHidden());
    // Hidden by hand so that showAllToolbars() can be seen to skip it too, not just
    // hideAllToolbars().
    w.nameless.hide();
    w.window.showAllToolbars();
    EXPECT_FALSE(w.standard.isHidden());
    EXPECT_FALSE(w.debug.isHidden());
    EXPECT_TRUE(w.nameless.isHidden());
}

TEST(Toolbars, MenuListsCaptionedToolbarsCheckedAndWithoutKeys)
{
    ToolbarWindow w;
    w.debug.hide();
    QMenu *menu = w.window.toolbarMenu();
    // Called directly because the menu is not opened here, and its entries are made when it is
    // about to show.
    w.window.toolbarMenuAboutToShow();
    QStringList texts;
    for (QAction *action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ(texts, QStringList({ "Standard", "Debug", "-", "Show All Toolbars", "Hide All Toolbars" }));
    // The check marks mirror visibility at the time of filling: the debug bar was hidden
    // beforehand, so its entry is unchecked.
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[1]->isChecked());

    // Entry 1 is the debug tool bar and triggering it shows the bar again. Entry 4, after the
    // separator and "Show All Toolbars", hides them all.
    menu->actions()[1]->trigger();
    EXPECT_FALSE(w.debug.isHidden());
    menu->actions()[4]->trigger();
    EXPECT_TRUE(w.standard.isHidden());

    // Rebuilt, not appended to, each time it opens.
    w.window.toolbarMenuAboutToShow();
    EXPECT_EQ(menu->actions().size(), 5);
    EXPECT_FALSE(menu->actions()[0]->isChecked());
}

TEST(Toolbars, WithoutPerspectiveNothingIsWritten)
{
    ToolbarWindow w;
    // No perspective has been set in this test, so there is no record that hiding or showing a
    // tool bar could belong to.
    QSignalSpy changes(&w.window.settings, &EnvironmentSettings::settingChanged);
    w.standard.hide();
    w.standard.show();
    EXPECT_EQ(changes.count(), 0);
}

TEST(Toolbars, CallStackSelectorCount)
{
    TestHostWindow window;
    // Without a selector the count is 0 rather than a failure.
    EXPECT_EQ(window.comboItemCount(), 0);
    QComboBox selector;
    selector.addItems({ "main", "run", "step" });
    window.setCallStackSelector(&selector);
    EXPECT_EQ(window.comboItemCount(), 3);
}

TEST(FluentPanels, ColumnsRowsAndButtons)
{
    FluentRibbon ribbon;
    // A panel puts itself into the layout of the ribbon it is given, in order of creation, with no
    // call from outside.
    FluentPanel first(QStringLiteral("One"), &ribbon);
    FluentPanel second(QStringLiteral("Two"), &ribbon);
    EXPECT_EQ(ribbon.panelLayout()->indexOf(&first), 0);
    EXPECT_EQ(ribbon.panelLayout()->indexOf(&second), 1);
    EXPECT_EQ(first.frameStyle(), QFrame::Box | QFrame::Plain);

    // A row stays current across a new column until the next row starts.
    QToolButton a, b, c, d;
    // The first button goes in without startRow() or startColumn(), so the panel must already have
    // a column and a row to take it.
    first.addButton(&a);
    first.startRow();
    first.addButton(&b);
    first.startColumn();
    // The button c lands beside b at index 1 although a second column was just started. Then
    // startRow() opens a row in that new column, and d becomes its first button at index 0.
    first.addButton(&c);
    EXPECT_EQ(first.columnsRow()->count(), 2);
    EXPECT_EQ(first.currentRow()->indexOf(&c), 1);
    first.startRow();
    first.addButton(&d);
    EXPECT_EQ(first.currentColumn()->count(), 1);
    EXPECT_EQ(first.currentRow()->indexOf(&d), 0);
}

namespace {

// One frame style with points that must carry the frame colour and points that must show the
// background. An invalid colour means that none is set and the palette's Mid colour is expected.
struct FrameCase
{
    const char *name;
    int style;
    QColor colour;
    QList<QPoint> painted;
    QList<QPoint> clear;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const FrameCase &c, std::ostream *out)
{
    *out << c.name;
}

class FluentFrame : public ::testing::TestWithParam<FrameCase>
{
};

} // namespace

TEST_P(FluentFrame, PaintsTheStyleInTheFrameColour)
{
    const FrameCase &c = GetParam();
    FluentPanel panel(QString(), nullptr);
    // The caption would otherwise take up room and might paint over the points that are checked.
    panel.captionLabel()->hide();
    // Fixes the coordinates the cases use: 40 by 20 pixels, so the corner opposite (0, 0) is (39,
    // 19).
    panel.setFixedSize(40, 20);
    panel.setFrameStyle(c.style);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Mid, QColor(0x40, 0x40, 0x40));
    panel.setPalette(palette);
    // The background has to be filled for the clear points to come out as the palette's white.
    panel.setAutoFillBackground(true);
    panel.setFrameColor(c.colour);
    const QImage image = panel.grab().toImage();
    const QColor expected = c.colour.isValid() ? c.colour : QColor(0x40, 0x40, 0x40);
    for (const QPoint &p : c.painted)
        EXPECT_EQ(image.pixelColor(p), expected) << p.x() << "," << p.y();
    for (const QPoint &p : c.clear)
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
}

// The line case shows the reckoning: at a height of 20 the horizontal line runs through row 10
// from x 0 to x 39, one pixel thick, so rows 9 and 11 stay white. The last case sets red but no
// frame, so the colour must not appear.
INSTANTIATE_TEST_SUITE_P(
        Styles, FluentFrame,
        ::testing::Values(
                FrameCase{ "box_in_mid_colour", QFrame::Box | QFrame::Plain, QColor(),
                           { { 0, 0 }, { 39, 19 }, { 20, 0 } }, { { 20, 10 } } },
                FrameCase{ "box_in_frame_colour", QFrame::Box | QFrame::Plain, QColor(Qt::red),
                           { { 0, 10 }, { 39, 0 } }, { { 1, 1 } } },
                FrameCase{ "line_across_the_middle", QFrame::HLine | QFrame::Plain, QColor(Qt::blue),
                           { { 0, 10 }, { 39, 10 } }, { { 0, 0 }, { 20, 9 }, { 20, 11 } } },
                FrameCase{ "no_frame", QFrame::NoFrame, QColor(Qt::red), {},
                           { { 0, 0 }, { 39, 19 }, { 20, 10 } } }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(ForwardBackBox, ButtonsAnnounceAndClearTakesTheFocus)
{
    QWidget top;
    ForwardBackBox box(&top);
    top.show();
    QSignalSpy back(&box, &ForwardBackBox::backClicked);
    QSignalSpy forward(&box, &ForwardBackBox::forwardClicked);
    box.backButton()->click();
    box.forwardButton()->click();
    box.forwardButton()->click();
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(forward.count(), 2);
    box.lineEdit()->setText(QStringLiteral("old"));
    top.activateWindow();
    box.clearAndFocus();
    EXPECT_TRUE(box.lineEdit()->text().isEmpty());
    // focusWidget() on the top window gives the child that last asked for the focus, so this holds
    // even where the platform does not activate the window.
    EXPECT_EQ(top.focusWidget(), box.lineEdit());
}

TEST(Toolbars, ShownByHandWritesOnlyTheCurrentPerspective)
{
    ToolbarWindow w;
    // From here on there is a current perspective, and hiding or showing a tool bar by hand is
    // recorded for it.
    w.window.setPerspective(QStringLiteral("Debug"));
    EnvironmentPropertyValue *debugShown = w.debug.perspectiveVisibility(QStringLiteral("Debug"), false);
    EnvironmentPropertyValue *standardShown =
            w.debug.perspectiveVisibility(QStringLiteral("Standard"), false);
    ASSERT_TRUE(debugShown->toBool());
    // Changes the Debug record and leaves the Standard one alone. Since that one was false all
    // along, the show() below is the step that would reveal a write to the wrong perspective.
    w.debug.hide();
    EXPECT_FALSE(debugShown->toBool());
    EXPECT_FALSE(standardShown->toBool());
    w.debug.show();
    EXPECT_TRUE(debugShown->toBool());
    EXPECT_FALSE(standardShown->toBool());

    // Switching perspectives shows and hides by the records and writes none.
    QSignalSpy writes(&w.window.settings, &EnvironmentSettings::settingChanged);
    w.window.setPerspective(QStringLiteral("Standard"));
    EXPECT_TRUE(w.debug.isHidden());
    EXPECT_FALSE(w.standard.isHidden());
    // Other settings may change during the switch, so only names that contain the tool bar
    // perspective path are ruled out. The signal's first argument is the setting's name.
    for (const QList<QVariant> &write : writes)
        EXPECT_FALSE(write.first().toString().contains(QLatin1String("Toolbar/Perspectives")))
                << write.first().toString().toStdString();
    // The debug bar was just hidden by the switch, yet its Debug record is still true, so
    // returning to that perspective can show it again.
    EXPECT_TRUE(debugShown->toBool());
}

TEST(Toolbars, RibbonFollowsItsOption)
{
    TestHostWindow window;
    // Starts as "No", so the first toggle must turn the option on and show the ribbon, and the
    // second must undo both.
    EnvironmentPropertyValue *shown = window.addOption(
            &EnvironmentSettings::ribbonShown, QStringLiteral("Environment/Main Window/Ribbon"),
            PropertyClass::Boolean, QStringLiteral("No"));
    FluentRibbon ribbon(&window);
    GUIBuilder::setRibbon(&ribbon);
    window.show();
    window.toggleRibbon();
    EXPECT_TRUE(shown->toBool());
    EXPECT_FALSE(ribbon.isHidden());
    window.toggleRibbon();
    EXPECT_FALSE(shown->toBool());
    EXPECT_TRUE(ribbon.isHidden());
    // The builder keeps the ribbon in static state that outlives this test, while the ribbon is a
    // local variable; leaving the pointer set would let later tests reach a destroyed widget.
    GUIBuilder::setRibbon(nullptr);
}
