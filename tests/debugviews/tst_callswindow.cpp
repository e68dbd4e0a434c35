/*
 * Runs CallsWindow against a simulated debug session and checks its rows, its optional columns,
 * the commands on a row and its width in a dock. Tests switch columns on through
 * window.columnSetting() or make a row current and call a command, then read the list,
 * host.requests or the breakpoint window. The column settings are shared state, so the fixture
 * turns them off both before and after a test. Row 0 is the innermost frame.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "debugviews/callstackitem.h"
#include "debugviews/callswindow.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include "common/menuentries.h"
#include "common/qtprinters.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalBlocker>

#include <gtest/gtest.h>

namespace {

// The fixture with a third, outermost frame that has no source.
QJsonObject fixtureWithFrameWithoutSource()
{
    QJsonObject fixture = SimTarget::defaultFixture();
    QJsonArray frames = fixture.value("frames").toArray();
    frames.append(QJsonObject { { "function", "0x08000004" }, { "callAddress", "0x08000004" },
                                { "stackPointer", "0x20000f40" } });
    // toArray() gave a copy, so the longer array must be put back to take effect.
    fixture.insert("frames", frames);
    return fixture;
}

class CallsWindowTest : public testing::Test
{
protected:
    CallsWindowTest() : debugger(SimTarget(fixtureWithFrameWithoutSource())), session(host, debugger)
    {
        connectDisplayWindow(&host, &window);
        // The columns are switched off before the session starts and refresh() fills the rows, so
        // a test begins with the Frame column alone and three rows.
        for (int column = 0; column < CallsWindow::ColumnCount; ++column)
            window.columnSetting(CallsWindow::Column(column))->setValue("false");
        session.start();
        window.refresh();
    }

    ~CallsWindowTest() override
    {
        // A value set by one test would otherwise still be there for a later one.
        for (int column = 0; column < CallsWindow::ColumnCount; ++column)
            window.columnSetting(CallsWindow::Column(column))->setValue("false");
    }

    QStringList headers() const
    {
        QStringList titles;
        for (int column = 0; column < window.listView()->columns(); ++column)
            titles.append(window.listView()->columnText(column));
        return titles;
    }

    Q3ListViewItem *row(int index) const
    {
        Q3ListViewItem *item = window.listView()->firstChild();
        while (item && index-- > 0)
            item = item->nextSibling();
        return item;
    }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    // The calls window is never given this window, yet its breakpoint toggles end up here.
    BreakpointWindow breakpoints;
    CallsWindow window;
};

} // namespace

TEST_F(CallsWindowTest, AllSettingsOffLeaveTheFrameColumnOnlyWithoutAHeader)
{
    EXPECT_EQ(headers(), QStringList({ "Frame" }));
    EXPECT_FALSE(window.listView()->header()->isVisibleTo(&window));
    // With the File column off, the place is part of the frame's text; a frame without source
    // shows only its function.
    EXPECT_EQ(window.lines(), QStringList({ "main at main.c:12", "Reset_Handler at startup.s:5", "0x08000004" }));
}

TEST_F(CallsWindowTest, TheFrameTheViewsShowIsMarkedTheInnermostUntilOneIsChosen)
{
    // Collects the indexes of the rows with an icon in column 0, so a second marked row would show
    // up as well.
    const auto marked = [this] {
        QList<int> rows;
        int index = 0;
        for (Q3ListViewItem *item = window.listView()->firstChild(); item; item = item->nextSibling(), ++index)
            if (item->pixmap(0))
                rows.append(index);
        return rows;
    };
    EXPECT_EQ(marked(), QList<int>({ 0 }));
    ASSERT_TRUE(row(0)->pixmap(0));
    // Pixmaps have no comparison of their own, so their images are compared.
    EXPECT_EQ(row(0)->pixmap(0)->toImage(), executionPointPixmap()->toImage());
    host.selectCallFrame(1);
    window.refresh();
    EXPECT_EQ(marked(), QList<int>({ 1 }));
    host.selectCallFrame(-1);
    window.refresh();
    EXPECT_EQ(marked(), QList<int>({ 0 }));
}

TEST_F(CallsWindowTest, TheFileColumnPutsNameAndLineBeforeTheFolder)
{
    QJsonObject fixture = SimTarget::defaultFixture();
    QJsonArray frames = fixture.value("frames").toArray();
    QJsonObject inner = frames.at(0).toObject();
    inner.insert("file", "/home/developer/projects/a-rather-long-folder-name/firmware/src/main.c");
    frames.replace(0, inner);
    fixture.insert("frames", frames);
    // The fixture's session ends first, because the new one uses the same host.
    session.stop();
    // Braces are needed: with parentheses this line would declare a function named deep with a
    // SimTarget parameter called fixture.
    SimDebugger deep { SimTarget(fixture) };
    SimDebugSession other(host, deep);
    other.start();
    window.columnSetting(CallsWindow::File)->setValue("true");
    window.refresh();
    // With the File column on, the place leaves the frame's text. The folder follows the file name
    // and line, and a file without a folder gets no "in" part.
    EXPECT_EQ(row(0)->text(0), "main");
    EXPECT_EQ(row(0)->text(1), "main.c:12 in /home/developer/projects/a-rather-long-folder-name/firmware/src");
    EXPECT_EQ(row(1)->text(1), "startup.s:5");
}

TEST_F(CallsWindowTest, FrameSizeComesLastAndRightAligned)
{
    window.columnSetting(CallsWindow::StackPointer)->setValue("true");
    window.columnSetting(CallsWindow::FrameSize)->setValue("true");
    EXPECT_EQ(headers(), QStringList({ "Frame", "Stack Pointer", "Frame Size" }));
    EXPECT_EQ(window.columnNumber(CallsWindow::FrameSize), 2);
    // The alignment can carry other flags too, so only the right-align bit is compared.
    EXPECT_EQ(window.listView()->columnAlignment(2) & Qt::AlignRight, int(Qt::AlignRight));
    EXPECT_TRUE(window.listView()->header()->isVisibleTo(&window));
    // The cells are joined with tabs; the tab at the end of the last row stands for an empty Frame
    // Size, which differs from the 0 above it.
    EXPECT_EQ(window.lines(), QStringList({ "main at main.c:12\t0x20000f00\t32", "Reset_Handler at startup.s:5\t0x20000f20\t0",
                                            "0x08000004\t0x20000f40\t" }));
}

TEST_F(CallsWindowTest, AColumnTurnedOffAndOnAgainGoesBackToItsPlace)
{
    window.columnSetting(CallsWindow::CallAddress)->setValue("true");
    window.columnSetting(CallsWindow::File)->setValue("true");
    // File stays on while Call Address goes and comes back, so it moves from column 2 to 1 and to
    // 2 again. No refresh() follows: the change of a setting alone must rebuild the columns and
    // fill the rows.
    window.columnSetting(CallsWindow::CallAddress)->setValue("false");
    window.columnSetting(CallsWindow::CallAddress)->setValue("true");
    EXPECT_EQ(headers(), QStringList({ "Frame", "Call Address", "File" }));
    EXPECT_EQ(row(0)->text(0), "main");
    EXPECT_EQ(row(0)->text(2), "main.c:12");
}

TEST_F(CallsWindowTest, StackUsedAloneShowsNoHeader)
{
    window.columnSetting(CallsWindow::StackUsed)->setValue("true");
    EXPECT_EQ(headers(), QStringList({ "Frame", "Stack Used" }));
    // A second column does not bring up the header by itself; with Stack Pointer and Frame Size it
    // is shown.
    EXPECT_FALSE(window.listView()->header()->isVisibleTo(&window));
}

struct KeyRow
{
    const char *name;
    const char *key;
    bool rebuilds;
};

class CallsWindowKeyTest : public CallsWindowTest, public testing::WithParamInterface<KeyRow>
{
};

TEST_P(CallsWindowKeyTest, KeysUnderTheCallStackPrefixRebuildTheColumns)
{
    // The stored value changes without a notice; only the key decides.
    EnvironmentPropertyValue *setting = window.columnSetting(CallsWindow::FrameSize);
    {
        // The blocker must be gone before the emit below, since a blocked QObject sends no
        // signals; the inner scope ends it in time.
        const QSignalBlocker quiet(environmentSettings);
        setting->setValue("true");
    }
    emit environmentSettings->settingChanged(GetParam().key);
    // columnNumber() gives 0 for a column that is not shown, a place the Frame column already
    // holds.
    EXPECT_EQ(window.columnNumber(CallsWindow::FrameSize) != 0, GetParam().rebuilds);
    EXPECT_EQ(row(0)->text(1).isEmpty(), !GetParam().rebuilds);
}

// The match is a plain, case-sensitive prefix: "Environment/Call Stacks" passes because it begins
// with "Environment/Call Stack", while the lower-case key does not.
INSTANTIATE_TEST_SUITE_P(
    Rows, CallsWindowKeyTest,
    testing::Values(KeyRow { "Exact", "Environment/Call Stack/Frame Size", true },
                    KeyRow { "LongerPrefix", "Environment/Call Stacks", true },
                    KeyRow { "LowerCase", "environment/call stack", false },
                    KeyRow { "Elsewhere", "Environment/Debugger/Radix", false }),
    [](const testing::TestParamInfo<KeyRow> &info) { return std::string(info.param.name); });

TEST_F(CallsWindowTest, SwitchingSelectsTheRowsFrame)
{
    window.listView()->setCurrentItem(row(1));
    window.switchToFrame();
    EXPECT_EQ(host.requests.last(), "selectCallFrame 1");
}

TEST_F(CallsWindowTest, GoToSourceOpensTheFramesLine)
{
    window.listView()->setCurrentItem(row(0));
    window.goToSource();
    EXPECT_TRUE(host.requests.last().startsWith("locateTextEditor main.c"));
    EXPECT_TRUE(host.requests.last().endsWith("12"));
}

TEST_F(CallsWindowTest, AFrameWithoutSourceDoesNothing)
{
    window.listView()->setCurrentItem(row(2));
    const QStringList before = host.requests;
    window.goToSource();
    window.toggleBreakpoint();
    EXPECT_EQ(host.requests, before);
    // Looks for the empty place and for any row at all, so a breakpoint stored under some other
    // place would be noticed as well.
    EXPECT_EQ(breakpoints.find(Path(), -1), nullptr);
    EXPECT_EQ(breakpoints.listView()->firstChild(), nullptr);
}

TEST_F(CallsWindowTest, ToggleRemovesTheLinesBreakpointAndSetsANewOne)
{
    window.listView()->setCurrentItem(row(0));
    // The three toggles set, remove and set again. The breakpoint set last starts as NotAccepted.
    window.toggleBreakpoint();
    BreakpointListItem *first = breakpoints.find(Path("main.c"), 12);
    ASSERT_NE(first, nullptr);
    window.toggleBreakpoint();
    EXPECT_EQ(breakpoints.find(Path("main.c"), 12), nullptr);
    window.toggleBreakpoint();
    BreakpointListItem *second = breakpoints.find(Path("main.c"), 12);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->state, BreakpointListItem::NotAccepted);
}

TEST_F(CallsWindowTest, TheSessionsEndEmptiesTheList)
{
    session.stop();
    // No refresh() is called, so the window has to learn of the session's end by itself.
    EXPECT_EQ(window.listView()->firstChild(), nullptr);
}

TEST_F(CallsWindowTest, TheMenuOffersTheFramesCommandsThenTheSharedToggle)
{
    // Until the host has the shared command, the menu ends with the separator; a menu requested
    // after the command was added has it as its last entry.
    std::unique_ptr<ZorvanPopupMenu> bare = window.contextMenu();
    EXPECT_EQ(menuEntries(bare.get()), QStringList({ "CallStackSwitchToFrame", "CallStackGoToSource", "-" }));
    host.addNamedAction(CallsWindow::sharedCommandName());
    std::unique_ptr<ZorvanPopupMenu> menu = window.contextMenu();
    EXPECT_EQ(menuEntries(menu.get()),
              QStringList({ "CallStackSwitchToFrame", "CallStackGoToSource", "-", "DebugToggleBreakpoint" }));
}

TEST_F(CallsWindowTest, TheFrameCommandsActOnTheCurrentRow)
{
    window.listView()->setCurrentItem(row(1));
    window.switchToFrameAction()->activate();
    EXPECT_EQ(host.requests.last(), "selectCallFrame 1");
    window.listView()->setCurrentItem(row(0));
    window.goToSourceAction()->activate();
    EXPECT_TRUE(host.requests.last().startsWith("locateTextEditor main.c"));
}

// The call stack docked at the side of a window shown before debugging
// starts (as the IDE opens) shows each frame's line whole once a session
// fills it: the dock opened wide enough, and no column runs past the view.
TEST(CallsWindowDocked, FramesShowWholeInADockOpenedBeforeTheSession)
{
    DebugHostWindow host;
    // The groups and the calls window are created on the heap with the host as parent, which then
    // deletes them.
    auto *edit = new WindowGroup(&host, "Edit");
    auto *right = new WindowGroup(&host, "RightGroup");
    host.addWindowGroup(edit);
    host.addWindowGroup(right, Qt::RightDockWidgetArea);
    auto *calls = new CallsWindow(&host);
    right->addWidget(calls, WindowGroup::Current);
    connectDisplayWindow(&host, calls);
    host.resize(1000, 700);
    host.show();
    // The order matters: the dock gets its size while the list is still empty, and only then does
    // the session start.
    QCoreApplication::processEvents();

    SimDebugger debugger { SimTarget(SimTarget::defaultFixture()) };
    SimDebugSession session(host, debugger);
    session.start();
    calls->refresh();
    QCoreApplication::processEvents();

    ZorvanListView *list = calls->listView();
    ASSERT_NE(list->firstChild(), nullptr);
    const QFontMetrics metrics(list->font());
    for (Q3ListViewItem *item = list->firstChild(); item; item = item->nextSibling()) {
        // The width the row's text needs in the list's font. The column must be at least that
        // wide, and the text, measured from the column's start, must end within the viewport.
        const int need = item->width(metrics, list, 0);
        EXPECT_GE(list->columnWidth(0), need) << qPrintable(item->text(0));
        EXPECT_LE(list->header()->sectionPos(0) + need, list->viewport()->width())
            << qPrintable(item->text(0)) << " runs past the view, " << list->viewport()->width()
            << " pixels wide";
    }
}
