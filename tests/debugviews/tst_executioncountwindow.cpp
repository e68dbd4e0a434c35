/*
 * Runs an ExecutionCountWindow against a simulated debugger and compares the list's rows with the
 * counts held by the simulated target. The fixture connects the window to a host, starts a session
 * and refreshes once, so a test begins with three rows. Tests then change the target's counts or
 * the host's debug state, trigger a refresh, and look at the rows, the debugger's journal of calls
 * or the host's requests.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/elistviewitem.h"
#include "debugviews/executioncountwindow.h"
#include "gui/lists/zorvanlistview.h"

#include "common/qtprinters.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ExecutionCountTest : public testing::Test
{
protected:
    ExecutionCountTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        connectDisplayWindow(&host, &window);
        window.show();
        session.start();
        window.refresh();
    }

    QStringList rows() const
    {
        QStringList result;
        for (Q3ListViewItem *row = window.listView()->firstChild(); row; row = row->nextSibling())
            result.append(row->text(0) + " " + row->text(1) + " " + row->text(2));
        return result;
    }

    // The order matters: session is constructed from host and debugger, so both must be declared
    // before it. Destruction runs the other way, window first and host last.
    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    ExecutionCountWindow window;
};

// The last count is 2 to the power of 32, which would show as 0 if it were cut to 32 bits on its
// way to the list.
TEST_F(ExecutionCountTest, ListsAddressCountAndTextOfEveryCount)
{
    EXPECT_EQ(rows(), QStringList({ "0x08000100 12 main.c:20 push {r4, lr}", "0x08000104 3 main.c:21 bl 0x0800010a",
                                    "0x08000120 4294967296 main.c:25 bx lr" }));
}

TEST_F(ExecutionCountTest, AutoRefreshTwiceLeavesNoTimer)
{
    window.autoRefresh();
    EXPECT_TRUE(window.refreshTimer()->isActive());
    EXPECT_EQ(window.refreshTimer()->interval(), 1000);
    // The same call switches the refresh off again, so it acts as a toggle and not as a plain
    // start.
    window.autoRefresh();
    EXPECT_FALSE(window.refreshTimer()->isActive());
    EXPECT_FALSE(window.autoRefreshOn());
}

TEST_F(ExecutionCountTest, ATickWhileStoppedChangesNothing)
{
    ASSERT_EQ(host.debugState(), ZorvanWindow::TargetStopped);
    // A fourth count makes an unwanted refresh visible as a fourth row, and the cleared journal
    // would show the query itself.
    debugger.target().executionCounts().append({ 0x08000200, 1, "led.c:12" });
    debugger.journal.clear();
    window.timerUpdate();
    EXPECT_EQ(rows().size(), 3);
    EXPECT_TRUE(debugger.journal.filter("executionCounts").isEmpty());
}

TEST_F(ExecutionCountTest, ATickWhileRunningAndVisibleRefreshes)
{
    debugger.target().executionCounts().append({ 0x08000200, 1, "led.c:12" });
    host.setDebugState(ZorvanWindow::TargetRunning);
    window.timerUpdate();
    EXPECT_EQ(rows().size(), 4);
    // Running is not enough: with the window hidden the fifth count must stay out of the list,
    // which keeps its four rows.
    window.hide();
    debugger.target().executionCounts().append({ 0x08000204, 1, "led.c:13" });
    window.timerUpdate();
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(ExecutionCountTest, ClearEmptiesTheListAndTheEngineCounts)
{
    window.clear();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(debugger.journal.filter("clearExecutionCounts").size(), 1);
    // Refreshing again tells a cleared engine from a cleared list, since counts still held by the
    // engine would come back as rows.
    window.refresh();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ExecutionCountTest, ClearWithoutAnEngineClearsOnlyTheList)
{
    // With the session stopped there is no engine to ask, so the journal stays empty and the
    // target keeps its three counts.
    session.stop();
    debugger.journal.clear();
    window.clear();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(debugger.journal.isEmpty());
    EXPECT_EQ(debugger.target().executionCounts().size(), 3);
}

TEST_F(ExecutionCountTest, GotoSourceLocatesTheRowAndSelectsIt)
{
    Q3ListViewItem *second = window.listView()->firstChild()->nextSibling();
    window.gotoSource(second);
    EXPECT_EQ(host.requests.filter("locateToPC"), QStringList({ "locateToPC 0x08000104" }));
    EXPECT_TRUE(second->isSelected());
    host.requests.clear();
    // This row has no address in its first column, so it must not lead to a request, and neither
    // must a null row. Being local to the test, it is destroyed before the fixture's window and
    // its list.
    ZorvanListViewItem other(window.listView(), nullptr, "other");
    window.gotoSource(&other);
    window.gotoSource(nullptr);
    EXPECT_TRUE(host.requests.filter("locateToPC").isEmpty());
}

} // namespace
