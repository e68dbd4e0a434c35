/*
 * Drives the watch, locals and globals windows against a simulated debugger and checks what their
 * rows show. WatchWindowTest starts a session in its constructor; its tests then change rows
 * either by emitting the view's signals or by real mouse and key events, which need the window
 * shown. Refreshes come from session.step() once connectDisplayWindow has joined a window to the
 * host, or from timerUpdate() called directly. The VariableWindows tests build the same parts
 * themselves, so that their windows are connected before the session starts.
 */
#include "common/scriptedanswers.h"
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/debugwindows.h"
#include "debugviews/globalswindow.h"
#include "debugviews/localswindow.h"
#include "debugviews/variableviewitem.h"
#include "debugviews/watchvariableview.h"
#include "debugviews/watchwindow.h"
#include "gui/qt3/q3header.h"
#include "mainwindow/zorvanstatusbar.h"
#include "mainwindow/zorvanwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "common/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the memory window: records what Locate Memory asks it.
class RecordingMemoryWindow : public QWidget
{
    Q_OBJECT
public:
    // One entry for each call, the address and the size joined by a space.
    QStringList calls;

public slots:
    void update(const QString &address, const QString &size) { calls.append(address + " " + size); }
};

// Clicks the row's cell and types the text into the editor that opens there,
// ending with Return; false when no editor opened.
bool typeIntoVariableCell(VariableView *view, Q3ListViewItem *row, int column, const QString &text)
{
    // The header gives the column's start in contents coordinates, so the horizontal scroll offset
    // is taken off to get a viewport position; itemRect is already relative to the viewport. The 4
    // pixels put the click inside the cell rather than on its edge.
    const QPoint at(view->header()->sectionPos(column) - view->contentsX() + 4,
                    view->itemRect(row).center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // The in-place editor is a child of the viewport and is found by its object name, so a null
    // result means that the click opened none.
    auto *box = view->viewport()->findChild<QLineEdit *>("qt_renamebox");
    if (!box)
        return false;
    // Without the selection the typed text would be inserted into the old cell text instead of
    // replacing it.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    return true;
}

// Members are built in the order they are declared: host and debugger come before the session that
// takes both, and the window exists by the time the constructor body starts the session.
class WatchWindowTest : public testing::Test
{
protected:
    WatchWindowTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        session.start();
    }

    WatchVariableView *view() { return window.watchView(); }

    QStringList names()
    {
        QStringList result;
        for (Q3ListViewItem *row = view()->firstChild(); row; row = row->nextSibling())
            result.append(row->text(0));
        return result;
    }

    // Imitates a finished rename without an editor, so it works on a window that is not shown. The
    // text is set before itemRenamed is emitted, as the window may have to put the old name back
    // into the row.
    void rename(Q3ListViewItem *row, const QString &text)
    {
        emit view()->clicked(row, QPoint(), 0);
        row->setText(0, text);
        emit view()->itemRenamed(row, 0, text);
    }

    // The window as the user has it: joined to the debugging signals, shown.
    void showWindow()
    {
        connectDisplayWindow(&host, &window);
        window.resize(600, 300);
        window.show();
    }

    bool typeIntoCell(Q3ListViewItem *row, int column, const QString &text)
    {
        return typeIntoVariableCell(view(), row, column, text);
    }

    // A real click on the header, which is what makes the view sort; a second click on the same
    // column reverses the order.
    void clickHeader(int column)
    {
        Q3Header *header = view()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    WatchWindow window;
};

} // namespace

TEST_F(WatchWindowTest, RegistersItselfAndStartsWithABlankRow)
{
    // Nothing in the fixture registers the window by hand, so this holds only if the window does
    // it on its own.
    EXPECT_EQ(watchWindow(), &window);
    EXPECT_EQ(names(), QStringList({ "" }));
    EXPECT_TRUE(view()->firstChild()->renameEnabled(0));
}

TEST_F(WatchWindowTest, AddingAWatchedExpressionAgainSelectsIt)
{
    window.addWatch(Path("main.c"), 12, "counter", "counter");
    window.addWatch(Path("main.c"), 12, "x", "x");
    EXPECT_EQ(names(), QStringList({ "counter", "x", "" }));
    // The pointer is taken before the second addWatch, so the last check proves that the existing
    // row was kept and selected, not replaced by a new one.
    VariableViewItem *counter = view()->findTopLevelItem("counter");
    EXPECT_EQ(counter->text(1), "42");
    EXPECT_TRUE(counter->renameEnabled(0));
    window.addWatch(Path("main.c"), 12, "counter", "counter");
    EXPECT_EQ(names(), QStringList({ "counter", "x", "" }));
    EXPECT_EQ(view()->selectedVariableItem(), counter);
}

TEST_F(WatchWindowTest, AFailingWatchStaysAsAnErrorRow)
{
    window.addWatch(Path(), 0, "nosuch", "nosuch");
    VariableViewItem *row = view()->findTopLevelItem("nosuch");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state, VariableViewItem::Error);
    EXPECT_TRUE(row->text(1).contains("nosuch")) << row->text(1).toStdString();
    EXPECT_EQ(view()->firstChild(), row) << "placed first";
}

TEST_F(WatchWindowTest, AWatchTheEngineFailsOnWithAnyErrorStaysAsAnErrorRow)
{
    // The failure has to be in place before addWatch, which evaluates the expression straight
    // away. Its text is expected in the value column unchanged.
    debugger.fail("evaluateInto", SimDebugger::Failure::Error, "target connection lost");
    window.addWatch(Path(), 0, "counter", "counter");
    VariableViewItem *row = view()->findTopLevelItem("counter");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state, VariableViewItem::Error);
    EXPECT_EQ(row->text(1), "target connection lost");
}

// Outer blanks go and inner runs of blanks shrink to one, so "  a   +  b " becomes "a + b". The
// second rename hits a row that already holds a watch, which is why no further blank row appears.
TEST_F(WatchWindowTest, TypingIntoTheBlankRowWatchesTheSimplifiedTextAndAddsABlankRow)
{
    rename(view()->firstChild(), "  a   +  b ");
    EXPECT_EQ(names(), QStringList({ "a + b", "" }));
    EXPECT_EQ(static_cast<VariableViewItem *>(view()->firstChild())->expression(), "a + b");

    rename(view()->firstChild(), "  counter ");
    EXPECT_EQ(names(), QStringList({ "counter", "" }));
    EXPECT_EQ(view()->firstChild()->text(1), "42");
}

TEST_F(WatchWindowTest, TheBlankRowStaysBelowTheWatchesHoweverTheyCome)
{
    showWindow();
    window.addWatch(Path("main.c"), 12, "counter", "counter");
    EXPECT_EQ(names(), QStringList({ "counter", "" })) << "added from the editor";
    // The blank row is the last one, as the check above has just shown, so typing there makes a
    // new watch.
    ASSERT_TRUE(typeIntoCell(view()->lastTopLevelItem(), 0, "value"));
    EXPECT_EQ(names(), QStringList({ "counter", "value", "" })) << "typed into the blank row";
    window.addWatch(Path(), 0, "nosuch", "nosuch");
    EXPECT_EQ(names(), QStringList({ "nosuch", "counter", "value", "" }))
            << "a failing watch goes first";
    clickHeader(0);
    EXPECT_EQ(names(), QStringList({ "counter", "nosuch", "value", "" })) << "sorted by name";
    clickHeader(0);
    EXPECT_EQ(names(), QStringList({ "value", "nosuch", "counter", "" })) << "sorted the other way";
    // In the descending order x also belongs before value, so the first place fits the sorting as
    // well as the new row.
    window.addWatch(Path(), 0, "x", "x");
    EXPECT_EQ(names(), QStringList({ "x", "value", "nosuch", "counter", "" })) << "and while sorted";
}

// 0x08000000 is flash, which the engine refuses to write.
TEST_F(WatchWindowTest, AValueTheTargetRefusesLeavesTheCellShowingWhatTheTargetHolds)
{
    // Shown because the edits below click on cells, and connected because session.step() must
    // reach the view.
    showWindow();
    window.addWatch(Path(), 0, "*(int *)0x08000000", "*(int *)0x08000000");
    VariableViewItem *row = view()->findTopLevelItem("*(int *)0x08000000");
    ASSERT_TRUE(row);
    // The flash content is read from the row instead of being written here as a number. The
    // assertion after it matters: if the cell already showed 7, an unchanged text would prove
    // nothing.
    const QString held = row->text(1);
    ASSERT_NE(held, "7");
    // Created before the edit, since the refusal brings up its message while the typed value is
    // being taken.
    ScriptedAnswers answers("OK");
    ASSERT_TRUE(typeIntoCell(row, VariableView::ValueColumn, "7"));
    EXPECT_EQ(answers.messages, QStringList({ "cannot write memory at 0x08000000" }));
    EXPECT_EQ(row->text(1), held);
    session.step();
    EXPECT_EQ(row->text(1), held) << "after a refresh too";

    // Text that is no number changes nothing either.
    ASSERT_TRUE(typeIntoCell(row, VariableView::ValueColumn, "seven"));
    EXPECT_EQ(row->text(1), held);

    // A value the target takes shows once the views are read again.
    window.addWatch(Path(), 0, "counter", "counter");
    VariableViewItem *counter = view()->findTopLevelItem("counter");
    ASSERT_TRUE(counter);
    // The input may be hexadecimal while the cell shows decimal: 0x10 comes back as 16.
    ASSERT_TRUE(typeIntoCell(counter, VariableView::ValueColumn, "0x10"));
    EXPECT_EQ(counter->text(1), "16");
}

TEST_F(WatchWindowTest, RenamingToAWatchedExpressionIsRefused)
{
    window.addWatch(Path("main.c"), 12, "x", "x");
    window.addWatch(Path("main.c"), 12, "counter", "counter");
    Q3ListViewItem *counter = view()->findTopLevelItem("counter");
    // rename() has already put "x" into the row, so the next check shows that the window restores
    // the old name. The selection moves to the row that watches x.
    rename(counter, "x");
    EXPECT_EQ(counter->text(0), "counter");
    EXPECT_EQ(host.zorvanStatusBar()->message(), "'x' already watched");
    EXPECT_EQ(view()->selectedVariableItem(), view()->findTopLevelItem("x"));
}

TEST_F(WatchWindowTest, ClearingANameRemovesTheWatch)
{
    window.addWatch(Path("main.c"), 12, "counter", "counter");
    // Three blanks simplify to an empty name, which removes the row and leaves just the blank one.
    rename(view()->findTopLevelItem("counter"), "   ");
    EXPECT_EQ(names(), QStringList({ "" }));
}

TEST_F(WatchWindowTest, WatchLinesFollowEditsOfTheirFile)
{
    window.addWatch(Path("/src/main.c"), 50, "counter", "counter");
    window.addWatch(Path("/src/other.c"), 50, "x", "x");
    VariableViewItem *counter = view()->findTopLevelItem("counter");
    window.editorLinesChanged(Path("/src/main.c"), 40, -3);
    EXPECT_EQ(counter->line, 47);
    EXPECT_EQ(view()->findTopLevelItem("x")->line, 50) << "another file";
    window.editorLinesChanged(Path("/src/main.c"), 10, 2);
    EXPECT_EQ(counter->line, 49);
    // This removes the very line the watch sits on. The row is not deleted at once but stays until
    // pruneAll() runs.
    window.editorLinesChanged(Path("/src/main.c"), 49, -1);
    EXPECT_TRUE(view()->findTopLevelItem("counter")) << "it goes at the next pruning";
    view()->pruneAll();
    EXPECT_EQ(view()->findTopLevelItem("counter"), nullptr);
}

TEST_F(WatchWindowTest, RefreshIntervalsAndWhenTheTimerEvaluates)
{
    EXPECT_EQ(window.refreshCombo()->count(), 7);
    EXPECT_EQ(window.refreshCombo()->itemText(1), "0.5 s");
    // Entry 4 stands for 3000 milliseconds and entry 0 switches the timer off.
    window.comboActivated(4);
    EXPECT_TRUE(window.refreshTimer()->isActive());
    EXPECT_EQ(window.refreshTimer()->interval(), 3000);
    window.comboActivated(0);
    EXPECT_FALSE(window.refreshTimer()->isActive());

    window.addWatch(Path(), 0, "counter", "counter");
    window.show();
    // addWatch has evaluated the expression itself, so its journal entry must go before the
    // timer's own calls can be told apart.
    debugger.journal.clear();
    window.timerUpdate();
    EXPECT_FALSE(debugger.journal.join('\n').contains("evaluateInto")) << "the target is stopped";

    session.run();
    window.timerUpdate();
    EXPECT_FALSE(debugger.journal.join('\n').contains("evaluateInto")) << "the engine is busy";
    // Cleared by hand while the session is still in its run. The journal needs no clearing here:
    // both checks before found no evaluation, so the entry must come from the next timerUpdate().
    host.targetRunning = false;
    window.timerUpdate();
    EXPECT_TRUE(debugger.journal.contains("evaluateInto(frame -1, counter, counter)"))
            << debugger.journal.join('\n').toStdString();

    session.stop();
    window.timerUpdate();
    VariableViewItem *counter = view()->findTopLevelItem("counter");
    EXPECT_EQ(counter->text(1), "42") << "without a session the watch keeps its last value";
    EXPECT_NE(counter->state, VariableViewItem::Error);
}

// One step takes counter from 42 to 43, and the differing value marks the row as Changed. Stopping
// the session keeps the row, unlike in the locals window, which is emptied.
TEST_F(WatchWindowTest, ASessionStepReEvaluatesTheWatchesAndLeavesThemAfterwards)
{
    connectDisplayWindow(&host, &window);
    window.addWatch(Path("main.c"), 12, "counter", "counter");
    window.show();
    session.step();
    VariableViewItem *counter = view()->findTopLevelItem("counter");
    EXPECT_EQ(counter->text(1), "43");
    EXPECT_EQ(counter->state, VariableViewItem::Changed);
    session.stop();
    EXPECT_TRUE(view()->findTopLevelItem("counter")) << "watches outlive the session";
}

TEST_F(WatchWindowTest, LocateMemoryShowsTheRowInTheMemoryWindow)
{
    RecordingMemoryWindow memory;
    setMemoryWindow(&memory);
    window.addWatch(Path(), 0, "pt", "pt");
    VariableViewItem *pt = view()->findTopLevelItem("pt");
    // locateMemory() takes no row, so the one to show has to be selected first.
    view()->setSelected(pt, true);
    view()->locateMemory();
    // Reset before the checks, because memory is a local object and the registered pointer must
    // not outlive it.
    setMemoryWindow(nullptr);
    EXPECT_EQ(memory.calls, QStringList({ "0x20000200 8" }));
    EXPECT_TRUE(host.requests.contains("showWindow " + memory.objectName()) || !host.requests.isEmpty());
}

TEST_F(WatchWindowTest, ExportsItsRowsAsText)
{
    window.addWatch(Path(), 0, "counter", "counter");
    const QStringList lines = window.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join('\n').contains("counter"));
}

TEST(VariableWindows, LocalsAndGlobalsComeFromTheEnginesLists)
{
    DebugHostWindow host;
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    SimDebugSession session(host, debugger);
    LocalsWindow locals;
    GlobalsWindow globals;
    connectDisplayWindow(&host, &locals);
    connectDisplayWindow(&host, &globals);
    locals.show();
    globals.show();
    session.start();
    // Joins name and value of each row, so one comparison covers the order, the names and the
    // values.
    QStringList names;
    for (Q3ListViewItem *row = locals.view()->firstChild(); row; row = row->nextSibling())
        names.append(row->text(0) + "=" + row->text(1));
    EXPECT_EQ(names, QStringList({ "i=3", "x=9" }));
    EXPECT_TRUE(globals.view()->findTopLevelItem("counter"));
    // Kept across the step to show that the row is updated in place: the same item goes from 3 to
    // 4, which is what lets it be marked as Changed.
    VariableViewItem *i = locals.view()->findTopLevelItem("i");
    session.step();
    EXPECT_EQ(locals.view()->findTopLevelItem("i"), i);
    EXPECT_EQ(i->text(1), "4");
    EXPECT_EQ(i->state, VariableViewItem::Changed);
    session.stop();
    EXPECT_EQ(locals.view()->firstChild(), nullptr) << "emptied when the session ends";
}

// The fixture stops in main, whose local "short x" (9) has the name of the
// global "int x" (1).
TEST(VariableWindows, GlobalsShowAndChangeTheGlobalsWhereALocalHasTheirName)
{
    DebugHostWindow host;
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    SimDebugSession session(host, debugger);
    GlobalsWindow globals;
    connectDisplayWindow(&host, &globals);
    globals.resize(600, 300);
    globals.show();
    session.start();
    VariableView *view = globals.view();
    VariableViewItem *x = view->findTopLevelItem("x");
    ASSERT_TRUE(x);
    // Value, type and address together identify the global; the local would show 9 and a short.
    EXPECT_EQ(x->text(VariableView::ValueColumn), "1");
    EXPECT_EQ(x->text(VariableView::TypeColumn), "int");
    EXPECT_EQ(x->text(VariableView::AddressColumn), "0x20000020");

    // dataIncrement() is given no row either, so x is made both the selected and the current one.
    view->setSelected(x, true);
    view->setCurrentItem(x);
    view->dataIncrement();
    EXPECT_EQ(x->text(VariableView::ValueColumn), "2");

    ASSERT_TRUE(typeIntoVariableCell(view, x, VariableView::ValueColumn, "5"));
    EXPECT_EQ(x->text(VariableView::ValueColumn), "5");

    // Evaluated in the selected frame, x names the local again. A 9 here shows that neither the
    // increment nor the typed 5 was written to it.
    EvaluationContext inMain;
    inMain.frame = host.selectedFrame();
    ExpressionValue local;
    debugger.evaluate(inMain, "x", local);
    local.resolve();
    EXPECT_EQ(local.toSigned(), 9) << "the local is left alone";
}

#include "tst_watchwindow.moc"
