/*
 * Exercises BreakpointWindow on a simulated debugger: state changes, the order in which
 * breakpoints reach the target, lookups, exception groups, ignore counts, properties and menus.
 * The fixture begins without a session, in which case changes stay in the list; startSession
 * attaches one and clears the journal, so the journal then holds what the test itself causes.
 * Tests make items through add or setBreakpoint, run a window command, often on the current item,
 * and compare the item's state with the engine's calls. While debugging, an edit puts a new item
 * in place of the old, so tests look items up again with find.
 */
#include "common/dialogfit.h"
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/breakpointgroupitem.h"
#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "foundation/debugger/debuggerbreakpoint.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"

#include "common/menuentries.h"
#include "common/propertycell.h"
#include "common/qtprinters.h"
#include "common/scriptedanswers.h"
#include "common/scriptedinput.h"
#include "common/whenmodal.h"
#include "debugviews/breakpointpropertyvalue.h"
#include "gui/pagedialog.h"
#include "gui/zorvanlineedit.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"
#include "gui/zorvanpopupmenu.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QRegularExpression>
#include <QTest>
#include <QSet>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// The item texts and the target's calls show led.c alone, while find compares the whole path.
const Path breakpointwindowLed("/src/led.c");

class BreakpointWindowTest : public testing::Test
{
protected:
    // Held in an optional so that a test can destroy the engine and build another in the same
    // storage.
    BreakpointWindowTest() { debugger.emplace(SimTarget(SimTarget::defaultFixture())); }

    void startSession()
    {
        session.emplace(host, *debugger);
        session->start();
        debugger->journal.clear();
    }

    // A breakpoint made the way the dialogs make one: record first, then set.
    BreakpointListItem *add(BreakpointGroupItem *group, int line, bool hardware = false,
                            const QString &action = QString(), const QString &resource = QString())
    {
        auto *item = new BreakpointListItem(group, true);
        item->path = breakpointwindowLed;
        item->line = line;
        item->hardware = hardware;
        item->action = action;
        item->hardwareResource = resource;
        // The fields are filled in first, because a change to Set while debugging sends them to
        // the target at once.
        window.changeState(item, BreakpointListItem::Set);
        return item;
    }

    // The opening bracket is part of the prefix, so an operation whose name merely begins the same
    // is not counted. The lines keep the order of the calls.
    QStringList journalOf(const QString &operation) const
    {
        QStringList lines;
        for (const QString &line : debugger->journal)
            if (line.startsWith(operation + QLatin1Char('(')))
                lines.append(line);
        return lines;
    }

    // Marks a hidden group in its text, so one comparison covers names, order and visibility.
    QStringList groupNames() const
    {
        QStringList names;
        for (Q3ListViewItem *group = window.listView()->firstChild(); group;
             group = group->nextSibling())
            names.append(group->text(0) + (group->isVisible() ? "" : " (hidden)"));
        return names;
    }

    int allBreakpoints() const
    {
        int count = 0;
        for (Q3ListViewItem *group = window.listView()->firstChild(); group; group = group->nextSibling())
            count += group->childCount();
        return count;
    }

    DebugHostWindow host;
    std::optional<SimDebugger> debugger;
    std::optional<SimDebugSession> session;
    BreakpointWindow window;
};

// Compares the images, since two pixmap objects may hold the same picture; a null pointer matches
// nothing, not even another null.
bool samePicture(const QPixmap *a, const QPixmap *b)
{
    return a && b && a->toImage() == b->toImage();
}

} // namespace

// -- texts and icons ---------------------------------------------------------

struct TextRow
{
    const char *name;
    bool hardware;
    const char *action;
    const char *resource;
    const char *text;
    bool tracepoint;
};

class BreakpointTextTest : public BreakpointWindowTest, public testing::WithParamInterface<TextRow>
{
};

TEST_P(BreakpointTextTest, ShowsFileLineAndHardwareChoices)
{
    const TextRow &row = GetParam();
    BreakpointListItem *item = add(window.activeGroup(), 40, row.hardware, row.action, row.resource);
    EXPECT_EQ(item->text(0), row.text);
    EXPECT_EQ(item->isTracepoint(), row.tracepoint);
    EXPECT_TRUE(samePicture(item->pixmap(0), row.tracepoint ? tracepointPixmap() : breakpointPixmap()));
}

// Action and resource join the text for a hardware breakpoint, and an empty part leaves no dash:
// Count without a resource ends in " - Count". Being a tracepoint depends on the Trace action
// alone, so the software row has the tracepoint picture but the plain text.
INSTANTIATE_TEST_SUITE_P(
    Rows, BreakpointTextTest,
    testing::Values(TextRow { "Plain", false, "", "", "led.c, line 40", false },
                    TextRow { "HardwareCount", true, "Count", "", "led.c, line 40 - Count", false },
                    TextRow { "HardwareTraceWithResource", true, "Trace", "Comparator 0",
                              "led.c, line 40 - Trace - Comparator 0", true },
                    TextRow { "SoftwareTraceShowsFileAndLineOnly", false, "Trace", "Comparator 0",
                              "led.c, line 40", true },
                    TextRow { "SoftwareCountHidesTheAction", false, "Count", "", "led.c, line 40", false }),
    [](const testing::TestParamInfo<TextRow> &info) { return std::string(info.param.name); });

TEST_F(BreakpointWindowTest, AnAddressBreakpointIsItsAddressWithTheExecuteTrigger)
{
    // The unsigned suffix picks the overload that takes an address. The address becomes the
    // expression, in hex without leading zeros, and that text finds the item.
    window.setBreakpoint(0x100u, BreakpointListItem::Set);
    BreakpointListItem *item = window.findByExpression("0x100");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), "0x100");
    EXPECT_EQ(item->triggerType, "Execute");
    EXPECT_TRUE(item->path.isEmpty());
}

// -- applying while debugging --------------------------------------------------

struct ApplyRow
{
    const char *name;
    int line;
    BreakpointState asked;
    bool failSetting;
    BreakpointState reached;
    const char *error;
};

class BreakpointApplyTest : public BreakpointWindowTest, public testing::WithParamInterface<ApplyRow>
{
};

TEST_P(BreakpointApplyTest, TheTargetsAnswerDecidesTheState)
{
    const ApplyRow &row = GetParam();
    startSession();
    if (row.failSetting)
        debugger->fail("setSourceBreakpoint", SimDebugger::Failure::Breakpoint, "target busy");
    auto *item = new BreakpointListItem(window.activeGroup(), true);
    item->path = breakpointwindowLed;
    item->line = row.line;
    // A leftover text shows that success clears the error and that a refusal replaces it.
    item->errorText = "old reason";
    window.changeState(item, row.asked);
    EXPECT_EQ(item->state, row.reached);
    EXPECT_EQ(item->errorText, row.error);
    // One call in all four rows: a refusal or failure is not tried again.
    EXPECT_EQ(journalOf("setSourceBreakpoint").size(), 1);
    EXPECT_TRUE(samePicture(item->pixmap(0), row.reached == BreakpointListItem::Set
                                                  ? breakpointPixmap()
                                                  : breakpointUnknownPixmap()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BreakpointApplyTest,
    testing::Values(ApplyRow { "Accepted", 40, 2, false, 2, "" },
                    ApplyRow { "AskingNotAcceptedActsAsSet", 40, 4, false, 2, "" },
                    ApplyRow { "RefusedKeepsTheEnginesMessage", 99, 2, false, 4,
                               "No code at line 99 of led.c" },
                    ApplyRow { "FailureKeepsItsMessage", 40, 2, true, 4, "target busy" }),
    [](const testing::TestParamInfo<ApplyRow> &info) { return std::string(info.param.name); });

TEST_F(BreakpointWindowTest, AnExistingHandleIsRefreshedNotSetAgain)
{
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 40);
    // The item already holds handle #1, so asking for Set again updates that one; a second set
    // call would leave two breakpoints on the target for one item.
    item->setState(BreakpointListItem::Set);
    EXPECT_EQ(journalOf("setSourceBreakpoint").size(), 1);
    EXPECT_EQ(journalOf("refresh"), QStringList({ "refresh(#1)" }));
    EXPECT_EQ(item->targetEntries.size(), 1);
}

TEST_F(BreakpointWindowTest, ReapplySetsChosenResourcesThenOtherHardwareThenSoftware)
{
    // Items are added before the session starts, in the order 40, 41, 45, which is the reverse of
    // the order expected on the target.
    BreakpointGroupItem *first = window.activeGroup();
    add(first, 40);
    add(first, 41, true);
    BreakpointGroupItem *later = window.createGroup("Later");
    add(later, 45, true, "Break", "Comparator 0");
    startSession();
    // 45 asks for Comparator 0 by name and goes first; if 41, which names no resource, went before
    // it, that comparator could be gone. Software breakpoints need no comparator and come last.
    window.reapplyBreakpoints();
    const QStringList set = journalOf("setSourceBreakpoint");
    ASSERT_EQ(set.size(), 3);
    EXPECT_TRUE(set[0].contains("led.c, 45,"));
    EXPECT_TRUE(set[1].contains("led.c, 41,"));
    EXPECT_TRUE(set[2].contains("led.c, 40,"));
}

TEST_F(BreakpointWindowTest, AThirdHardwareBreakpointIsNotAcceptedWithTheEnginesReason)
{
    startSession();
    BreakpointGroupItem *group = window.activeGroup();
    add(group, 40, true);
    add(group, 41, true);
    BreakpointListItem *third = add(group, 45, true);
    EXPECT_EQ(third->state, BreakpointListItem::NotAccepted);
    EXPECT_EQ(third->errorText, "No free hardware comparator");
    QString tip;
    // The tip for a refused breakpoint is its reason; for a set one it is the text with the
    // address of the code.
    ASSERT_TRUE(window.marginTip(breakpointwindowLed, 45, tip));
    EXPECT_EQ(tip, "No free hardware comparator");
    ASSERT_TRUE(window.marginTip(breakpointwindowLed, 40, tip));
    EXPECT_EQ(tip, "led.c, line 40 at 0x8000240");
}

TEST_F(BreakpointWindowTest, ANewEngineAtTheOldOnesAddressGetsNoDeleteOfItsHandles)
{
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 40);
    ASSERT_EQ(item->targetEntries.size(), 1);
    // The session refers to the engine, so it has to go before the engine is replaced.
    session.reset();
    const SimDebugger *old = &*debugger;
    debugger.emplace(SimTarget(SimTarget::defaultFixture()));
    // emplace builds the new engine in the optional's own storage, so the address is equal and a
    // pointer comparison cannot tell the two engines apart.
    ASSERT_EQ(&*debugger, old);
    startSession();
    window.changeState(item, BreakpointListItem::Removed);
    window.reapplyBreakpoints();
    // The item's handle belongs to the old engine. Sent to the new one, it could delete a
    // breakpoint that happens to have the same number.
    EXPECT_TRUE(journalOf("deleteBreakpoint").isEmpty());
}

TEST_F(BreakpointWindowTest, ARemovedItemIsFreedOnceNoSessionHoldsItsHandle)
{
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 40);
    window.changeState(item, BreakpointListItem::Removed);
    EXPECT_EQ(journalOf("deleteBreakpoint"), QStringList({ "deleteBreakpoint(#1)" }));
    // The item outlives the delete call: it stays in removedBreakpoints until the next reapply.
    EXPECT_EQ(window.removedBreakpoints().size(), 1u);
    window.reapplyBreakpoints();
    // From here on item points to a freed object and must not be read.
    EXPECT_TRUE(window.removedBreakpoints().empty());
    EXPECT_EQ(debugger->breakpointCount(), 0);
}

TEST_F(BreakpointWindowTest, DisablingDeletesOnTheTargetAndEnablingSetsAgain)
{
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 40, true);
    window.listView()->setCurrentItem(item);
    window.toggleBreakpointEnable();
    EXPECT_EQ(item->state, BreakpointListItem::Disabled);
    EXPECT_EQ(debugger->comparatorsUsed(), 0);
    EXPECT_TRUE(samePicture(item->pixmap(0), breakpointHollowPixmap()));
    window.toggleBreakpointEnable();
    EXPECT_EQ(item->state, BreakpointListItem::Set);
    // One call from add and one from enabling; the delete in between took the first breakpoint off
    // the target.
    EXPECT_EQ(journalOf("setSourceBreakpoint").size(), 2);
}

// -- the window ----------------------------------------------------------------

TEST_F(BreakpointWindowTest, TheBreakpointsGroupHidesWhenEmptiedAndShowsForANewOne)
{
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    EXPECT_EQ(groupNames(), QStringList({ "Breakpoints" }));
    EXPECT_TRUE(window.activeGroup()->isBold());
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Removed);
    // The emptied group stays in the list and is hidden, so the next breakpoint shows it again
    // instead of making a second one.
    EXPECT_EQ(groupNames(), QStringList({ "Breakpoints (hidden)" }));
    window.setBreakpoint(breakpointwindowLed, 41, BreakpointListItem::Set);
    EXPECT_EQ(groupNames(), QStringList({ "Breakpoints" }));
}

TEST_F(BreakpointWindowTest, StateThreeForALineWithoutABreakpointDoesNothing)
{
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Disabled);
    EXPECT_EQ(window.find(breakpointwindowLed, 40), nullptr);
}

TEST_F(BreakpointWindowTest, DeletingTheActiveGroupSendsTheNextBreakpointToANewBreakpointsGroup)
{
    BreakpointGroupItem *mine = window.createGroup("Mine");
    window.setActiveGroup(mine);
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    window.listView()->setCurrentItem(mine);
    // In place before the command, which asks for confirmation and acts on the answer.
    ScriptedAnswers answers("Yes");
    window.deleteBreakpointGroup();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains("Delete breakpoint group 'Mine'?"));
    EXPECT_EQ(window.find(breakpointwindowLed, 40), nullptr);
    window.setBreakpoint(breakpointwindowLed, 41, BreakpointListItem::Set);
    // With the active group gone, the next breakpoint goes to a group named Breakpoints, which
    // becomes the active one.
    EXPECT_EQ(window.find(breakpointwindowLed, 41)->parent()->text(0), "Breakpoints");
    EXPECT_EQ(window.activeGroup()->text(0), "Breakpoints");
}

TEST_F(BreakpointWindowTest, AnsweringNoKeepsTheGroup)
{
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    window.listView()->setCurrentItem(window.activeGroup());
    ScriptedAnswers answers("No");
    window.deleteBreakpointGroup();
    EXPECT_NE(window.find(breakpointwindowLed, 40), nullptr);
}

TEST_F(BreakpointWindowTest, BreakpointsFollowDeletedAndInsertedLines)
{
    window.setBreakpoint(breakpointwindowLed, 30, BreakpointListItem::Set);
    window.setBreakpoint(breakpointwindowLed, 31, BreakpointListItem::Set);
    window.setBreakpoint(breakpointwindowLed, 45, BreakpointListItem::Set);
    window.setBreakpoint(Path("/src/main.c"), 45, BreakpointListItem::Set);
    window.editorLinesChanged(breakpointwindowLed, 30, -2);
    EXPECT_EQ(window.find(breakpointwindowLed, 30), nullptr);
    EXPECT_EQ(window.find(breakpointwindowLed, 31), nullptr);
    ASSERT_NE(window.find(breakpointwindowLed, 43), nullptr);
    EXPECT_EQ(window.find(breakpointwindowLed, 43)->text(0), "led.c, line 43");
    window.editorLinesChanged(breakpointwindowLed, 40, 3);
    EXPECT_EQ(window.find(breakpointwindowLed, 43), nullptr);
    EXPECT_NE(window.find(breakpointwindowLed, 46), nullptr);
    EXPECT_NE(window.find(Path("/src/main.c"), 45), nullptr);
}

TEST_F(BreakpointWindowTest, ExtremeLineChangesStayWithinTheLinesAnIntNumbers)
{
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    window.setBreakpoint(breakpointwindowLed, 5, BreakpointListItem::Set);
    BreakpointListItem *moved = window.find(breakpointwindowLed, 40);
    ASSERT_NE(moved, nullptr);
    window.editorLinesChanged(breakpointwindowLed, 10, std::numeric_limits<int>::max());
    EXPECT_EQ(moved->line, std::numeric_limits<int>::max());
    EXPECT_NE(window.find(breakpointwindowLed, 5), nullptr);
    // Every line from 10 on deleted: the moved breakpoint goes, line 5 stays.
    window.editorLinesChanged(breakpointwindowLed, 10, std::numeric_limits<int>::min());
    // INT_MIN has no positive counterpart in an int, so negating it to get a line count would
    // overflow. The removed item can still be read, as it is kept until the next reapply.
    EXPECT_EQ(moved->state, BreakpointListItem::Removed);
    ASSERT_NE(window.find(breakpointwindowLed, 5), nullptr);
    EXPECT_EQ(window.find(breakpointwindowLed, 5)->line, 5);
}

TEST_F(BreakpointWindowTest, ToggleTwiceOnOneLineMakesANewItem)
{
    window.toggleBreakpoint(breakpointwindowLed, 40);
    BreakpointListItem *first = window.find(breakpointwindowLed, 40);
    ASSERT_NE(first, nullptr);
    // Toggling a line that has a breakpoint removes it, and the item is kept as Removed rather
    // than used again. Because first is not freed, its address cannot be given to second, which
    // makes the comparison below meaningful.
    window.toggleBreakpoint(breakpointwindowLed, 40);
    EXPECT_EQ(window.find(breakpointwindowLed, 40), nullptr);
    window.toggleBreakpoint(breakpointwindowLed, 40);
    BreakpointListItem *second = window.find(breakpointwindowLed, 40);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->state, BreakpointListItem::Removed);
}

TEST_F(BreakpointWindowTest, TheDeleteKeyInTheListDeletesTheSelectedBreakpointWithoutAHostCommand)
{
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    window.setBreakpoint(breakpointwindowLed, 41, BreakpointListItem::Set);
    BreakpointListItem *doomed = window.find(breakpointwindowLed, 40);
    ASSERT_NE(doomed, nullptr);
    // Shown and focused so that the key press reaches the list as it would from a user. The host
    // has no EditDelete action here, so the list has to handle the key by itself.
    window.show();
    window.listView()->setFocus();
    window.listView()->setCurrentItem(doomed);
    window.listView()->setSelected(doomed, true);
    QTest::keyClick(window.listView(), Qt::Key_Delete);
    EXPECT_EQ(window.find(breakpointwindowLed, 40), nullptr);
    EXPECT_EQ(doomed->state, BreakpointListItem::Removed);
    EXPECT_NE(window.find(breakpointwindowLed, 41), nullptr);
}

TEST_F(BreakpointWindowTest, FindWithAnyLineGivesTheFilesFirstBreakpoint)
{
    window.setBreakpoint(breakpointwindowLed, 45, BreakpointListItem::Set);
    window.setBreakpoint(breakpointwindowLed, 12, BreakpointListItem::Set);
    ASSERT_NE(window.find(Path("/src/led.c"), -1), nullptr);
    // The answer follows the order in the list, not the line number: 45 was set before 12. A file
    // of the same name in another directory is another file.
    EXPECT_EQ(window.find(Path("/src/led.c"), -1)->line, 45);
    EXPECT_EQ(window.find(Path("/src/other/led.c"), -1), nullptr);
}

// Breakpoints set one by one keep the index up to date as they come; the
// lookups answer as an index rebuilt from the list does, also when the
// active group is not the last one.
TEST_F(BreakpointWindowTest, LookupsAfterSettingManyAnswerAsARebuiltIndex)
{
    const Path motor("/src/motor.c");
    BreakpointGroupItem *first = window.activeGroup();
    window.setBreakpoint(breakpointwindowLed, 30, BreakpointListItem::Set);
    window.setActiveGroup(window.createGroup("Later"));
    window.setBreakpoint(breakpointwindowLed, 20, BreakpointListItem::Set);
    window.setBreakpoint(motor, 5, BreakpointListItem::Set);
    window.setBreakpoint(Path(), -1, QStringLiteral("main"), BreakpointListItem::Set);
    window.setActiveGroup(first);
    window.setBreakpoint(motor, 7, BreakpointListItem::Set);
    window.setBreakpoint(Path(), -1, QStringLiteral("reset"), BreakpointListItem::Set);
    window.setBreakpoint(0x08000100u, BreakpointListItem::Set);
    window.setBreakpoint(breakpointwindowLed, 30, BreakpointListItem::Set); // already there
    // Asks for two files at six lines and for five texts, which gives 17 answers. Lookups without
    // a result are part of it, so a null that turns into an item, or the reverse, is noticed too.
    const auto answers = [&] {
        QList<BreakpointListItem *> found;
        for (const Path &file : { breakpointwindowLed, motor })
            for (int line : { -1, 5, 7, 20, 30, 99 })
                found.append(window.find(file, line));
        for (const char *text : { "main", "reset", "0x8000100", "led.c, line 30", "none" })
            found.append(window.findByExpression(QString::fromLatin1(text)));
        return found;
    };
    const QList<BreakpointListItem *> asSet = answers();
    // Drops the index kept up to date so far; the next lookup builds it from the list, and the
    // item pointers have to be the same.
    window.invalidateIndex();
    EXPECT_EQ(asSet, answers());
    ASSERT_NE(window.find(motor, -1), nullptr);
    EXPECT_EQ(window.find(motor, -1)->line, 7);
    EXPECT_EQ(window.find(breakpointwindowLed, -1)->line, 30);
    EXPECT_NE(window.findByExpression(QStringLiteral("0x8000100")), nullptr);
    EXPECT_EQ(allBreakpoints(), 7);
}

TEST_F(BreakpointWindowTest, WhileDebuggingALineFindsTheAddressBreakpointOnItsCode)
{
    startSession();
    window.setBreakpoint(0x08000240u, BreakpointListItem::Set);
    BreakpointListItem *address = window.findByExpression("0x8000240");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->state, BreakpointListItem::Set);
    EXPECT_EQ(window.find(breakpointwindowLed, 40), address);
    EXPECT_EQ(window.find(breakpointwindowLed, 99), nullptr);
}

TEST_F(BreakpointWindowTest, UpdateExceptionsKeepsAUserDisabledExceptionOff)
{
    startSession();
    window.updateExceptions();
    // These two are enabled by the target to begin with; UsageFault is known but off, as the check
    // near the end shows.
    EXPECT_EQ(window.enabledExceptions, QStringList({ "HardFault", "BusFault" }));
    BreakpointListItem *busFault = window.findByExpression("BusFault");
    ASSERT_NE(busFault, nullptr);
    EXPECT_EQ(busFault->state, BreakpointListItem::Set);
    window.listView()->setCurrentItem(busFault);
    // A double click switches the current exception off on the target, and the next update has to
    // keep that choice although BusFault was on after the first one.
    window.doubleClicked();
    EXPECT_EQ(busFault->state, BreakpointListItem::Disabled);
    EXPECT_TRUE(journalOf("setExceptionEnabled").contains("setExceptionEnabled(BusFault, false)"));
    window.updateExceptions();
    EXPECT_EQ(window.findByExpression("BusFault")->state, BreakpointListItem::Disabled);
    EXPECT_EQ(window.findByExpression("HardFault")->state, BreakpointListItem::Set);
    EXPECT_EQ(window.findByExpression("UsageFault")->state, BreakpointListItem::Disabled);
    EXPECT_EQ(window.enabledExceptions, QStringList({ "HardFault" }));
}

TEST_F(BreakpointWindowTest, AUserGroupNamedLikeACategorySurvivesUpdateExceptions)
{
    BreakpointGroupItem *faults = window.createGroup("Faults");
    add(faults, 40);
    startSession();
    window.updateExceptions();
    // The second update meets the groups made by the first; clearing those out by name alone would
    // take the user's breakpoint along.
    window.updateExceptions();
    BreakpointListItem *mine = window.find(breakpointwindowLed, 40);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->parent(), faults);
    EXPECT_FALSE(faults->isExceptionGroup);
    EXPECT_NE(window.findByExpression("HardFault"), nullptr);
    EXPECT_NE(window.findByExpression("HardFault")->parent(), faults);
}

TEST_F(BreakpointWindowTest, AnExceptionItemAskedForRemovalWhileDebuggingStays)
{
    startSession();
    window.updateExceptions();
    BreakpointListItem *hardFault = window.findByExpression("HardFault");
    window.listView()->setCurrentItem(hardFault);
    // Removal is tried by the command and then on the item directly; both leave it Set.
    window.deleteBreakpoint();
    hardFault->setState(BreakpointListItem::Removed);
    EXPECT_EQ(window.findByExpression("HardFault"), hardFault);
    EXPECT_EQ(hardFault->state, BreakpointListItem::Set);
}

TEST_F(BreakpointWindowTest, DeleteAllRemovesEveryBreakpointFromTheTarget)
{
    startSession();
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    window.setBreakpoint(breakpointwindowLed, 41, BreakpointListItem::Set);
    window.deleteAllBreakpoints();
    EXPECT_EQ(window.find(breakpointwindowLed, -1), nullptr);
    EXPECT_EQ(debugger->breakpointCount(), 0);
}

TEST_F(BreakpointWindowTest, TheStateChangeSignalComesBeforeTheChange)
{
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    BreakpointListItem *item = window.find(breakpointwindowLed, 40);
    QList<int> statesSeen;
    QObject::connect(&window, &BreakpointWindow::sourceBreakpointStateChanged, &window,
            [&](const Path &file, int line) {
                EXPECT_EQ(file, breakpointwindowLed);
                EXPECT_EQ(line, 40);
                // Records the state at the moment of the signal: still Set, though Disabled was
                // asked for. A listener that needs the new state cannot read it from the item yet.
                statesSeen.append(item->state);
            });
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Disabled);
    EXPECT_EQ(statesSeen, QList<int>({ BreakpointListItem::Set }));
    EXPECT_EQ(item->state, BreakpointListItem::Disabled);
}

TEST_F(BreakpointWindowTest, TheAccessorGivesTheWindow)
{
    EXPECT_EQ(breakpointWindow(), &window);
}

// -- ignore count ----------------------------------------------------------------

TEST_F(BreakpointWindowTest, SetIgnoreCountAsksWithinTheIntRangeAndSetsTheNewCountFirst)
{
    startSession();
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    BreakpointListItem *old = window.find(breakpointwindowLed, 40);
    window.listView()->setCurrentItem(old);
    debugger->journal.clear();
    // The answer is queued before the command, which opens the input dialog and waits in it.
    ScriptedInput input({ ScriptedInput::number(7) });
    window.setIgnoreCount();
    ASSERT_EQ(input.questions.size(), 1);
    EXPECT_EQ(input.questions[0].title, "Breakpoint");
    EXPECT_EQ(input.questions[0].label, "Ignore Count:");
    EXPECT_EQ(input.questions[0].minimum, 0);
    EXPECT_EQ(input.questions[0].maximum, 2147483647);
    BreakpointListItem *replacement = window.find(breakpointwindowLed, 40);
    ASSERT_NE(replacement, nullptr);
    // A breakpoint that is set on the target gets its new count through a new item, not by a
    // change to the old one.
    EXPECT_NE(replacement, old);
    EXPECT_EQ(replacement->ignoreCount, 7);
    EXPECT_EQ(replacement->state, BreakpointListItem::Set);
    const QStringList calls = debugger->journal.filter(QRegularExpression("^(set|delete)"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith("setSourceBreakpoint(, led.c, 40, 7,"));
    EXPECT_EQ(calls[1], "deleteBreakpoint(#1)");
}

TEST_F(BreakpointWindowTest, CancellingTheIgnoreCountChangesNothing)
{
    startSession();
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    BreakpointListItem *item = window.find(breakpointwindowLed, 40);
    window.listView()->setCurrentItem(item);
    debugger->journal.clear();
    ScriptedInput input({ ScriptedInput::cancel() });
    window.setIgnoreCount();
    EXPECT_EQ(window.find(breakpointwindowLed, 40), item);
    EXPECT_EQ(item->ignoreCount, 0);
    // Cancelling returns before anything is sent, so not even a refresh appears.
    EXPECT_TRUE(debugger->journal.isEmpty());
}

TEST_F(BreakpointWindowTest, ResetIgnoreCountSetsADisabledBreakpointAgainWhileNotDebugging)
{
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Set);
    BreakpointListItem *item = window.find(breakpointwindowLed, 40);
    item->ignoreCount = 3;
    window.setBreakpoint(breakpointwindowLed, 40, BreakpointListItem::Disabled);
    window.listView()->setCurrentItem(item);
    window.resetIgnoreCount();
    EXPECT_EQ(window.find(breakpointwindowLed, 40), item);
    EXPECT_EQ(item->state, BreakpointListItem::Set);
    EXPECT_EQ(item->ignoreCount, 3);
}

// -- properties --------------------------------------------------------------------

namespace {

// Gives name=value pairs and drops the class name up to its first slash, so a class Group/Line
// with the value 99 reads Line=99.
QStringList classNames(const PropertyValueList &values)
{
    QStringList names;
    for (PropertyValue *value : values)
        names.append(value->propertyClass()->name().section('/', 1) + "=" + value->value());
    return names;
}

// The cast takes for granted that the list holds BreakpointPropertyValue objects, as those from
// propertyValues do. Gives null when no value has the role.
BreakpointPropertyValue *valueOf(const PropertyValueList &values, BreakpointPropertyValue::Role role)
{
    for (PropertyValue *value : values)
        if (static_cast<BreakpointPropertyValue *>(value)->role() == role)
            return static_cast<BreakpointPropertyValue *>(value);
    return nullptr;
}

} // namespace

TEST_F(BreakpointWindowTest, ARefusedBreakpointsPropertiesEndWithTheError)
{
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 99);
    const auto values = window.propertyValues(item);
    EXPECT_EQ(classNames(*values),
              QStringList({ "File=/src/led.c", "Line=99", "Ignore Count=0", "Hardware=No",
                            "Hardware Resource=", "Expression=", "Trigger Type=", "Action=",
                            "Reported Flag=No", "Error=No code at line 99 of led.c" }));
    EXPECT_TRUE(values->last()->isReadOnly());
    EXPECT_FALSE(values->first()->isReadOnly());
}

TEST_F(BreakpointWindowTest, ASetBreakpointsPropertiesEndWithTheDebuggersRows)
{
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 40);
    const auto values = window.propertyValues(item);
    // Skips the same nine rows, which leaves those read from the engine for a breakpoint that is
    // set.
    EXPECT_EQ(classNames(*values).mid(9),
              QStringList({ "Debugger Number=1", "Address=0x8000240", "Second Debugger Number=0" }));
    EXPECT_EQ(valueOf(*values, BreakpointPropertyValue::TriggerType)->propertyClass()->enumerates(),
              QStringList({ "Default", "Execute", "Read", "Write", "Access" }));
}

struct EditRow
{
    const char *name;
    BreakpointPropertyValue::Role role;
    const char *text;
    // Names the member of the item to read back; stored is what that member holds afterwards, as
    // text.
    const char *field;
    const char *stored;
};

class BreakpointPropertyEditTest : public BreakpointWindowTest,
                                   public testing::WithParamInterface<EditRow>
{
};

TEST_P(BreakpointPropertyEditTest, AnEditReachesTheItemOnlyWhenWrittenBack)
{
    const EditRow &row = GetParam();
    BreakpointListItem *item = add(window.activeGroup(), 40, true);
    // Starts from hardware on and trigger Read, so that clearing either is a visible change.
    item->triggerType = "Read";
    const auto values = window.propertyValues(item);
    BreakpointPropertyValue *value = valueOf(*values, row.role);
    ASSERT_NE(value, nullptr);
    // Reads the item itself, not the property value, to tell a pending edit from one that is
    // written back. Names other than the three compared here mean ignoreCount.
    const auto field = [&]() -> QString {
        const QString name = row.field;
        if (name == "triggerType")
            return item->triggerType;
        if (name == "hardware")
            return item->hardware ? "true" : "false";
        if (name == "line")
            return QString::number(item->line);
        return QString::number(item->ignoreCount);
    };
    const QString before = field();
    // setValue keeps the text in the property value; the item changes at writeBack, which is what
    // lets a cancelled dialog drop its edits.
    value->setValue(row.text);
    EXPECT_EQ(field(), before);
    value->writeBack();
    EXPECT_EQ(field(), row.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BreakpointPropertyEditTest,
    testing::Values(
        EditRow { "DefaultTriggerStoresEmpty", BreakpointPropertyValue::TriggerType, "Default", "triggerType", "" },
        EditRow { "OtherTrigger", BreakpointPropertyValue::TriggerType, "Write", "triggerType", "Write" },
        EditRow { "LowerCaseYesClearsHardware", BreakpointPropertyValue::Hardware, "yes", "hardware", "false" },
        EditRow { "YesKeepsHardware", BreakpointPropertyValue::Hardware, "Yes", "hardware", "true" },
        EditRow { "LineThatIsNoNumberStoresZero", BreakpointPropertyValue::Line, "forty", "line", "0" },
        EditRow { "NegativeIgnoreCountStoresZero", BreakpointPropertyValue::IgnoreCount, "-3", "ignoreCount", "0" },
        EditRow { "IgnoreCount", BreakpointPropertyValue::IgnoreCount, "12", "ignoreCount", "12" }),
    [](const testing::TestParamInfo<EditRow> &info) { return std::string(info.param.name); });

TEST_F(BreakpointWindowTest, CancelInThePropertiesDialogLeavesItemAndTargetAlone)
{
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 40);
    window.listView()->setCurrentItem(item);
    debugger->journal.clear();
    QString caption;
    {
        // Set up before the command, since breakpointProperties returns after the dialog is
        // closed. The caption is copied out while the dialog still exists.
        WhenModal<SimplePropertiesDialog> close([&](SimplePropertiesDialog *dialog) {
            caption = dialog->windowTitle();
            dialog->reject();
        });
        window.breakpointProperties();
        EXPECT_EQ(close.seen, 1);
    }
    EXPECT_EQ(caption, "Breakpoint Properties");
    EXPECT_EQ(window.find(breakpointwindowLed, 40), item);
    EXPECT_TRUE(debugger->journal.filter(QRegularExpression("^(set|delete)")).isEmpty());
}

// Breakpoint Properties opens whole in the machine's font and in a large
// one: its texts uncut, its grid showing several of its rows.
class BreakpointPropertiesFont : public BreakpointWindowTest, public testing::WithParamInterface<int>
{
};

TEST_P(BreakpointPropertiesFont, OpensWithItsTextsAndRowsWhole)
{
    testsupport::ApplicationFontSize font(GetParam());
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 40);
    window.listView()->setCurrentItem(item);
    // Holds a fault to begin with, so the test fails when the dialog does not open and the
    // callback is not run.
    QStringList faults { QStringLiteral("the dialog did not open") };
    {
        WhenModal<SimplePropertiesDialog> close([&](SimplePropertiesDialog *dialog) {
            faults = testsupport::dialogFaults(dialog);
            testsupport::saveDialogPicture(dialog, QStringLiteral("breakpointproperties-")
                                                           + QString::fromStdString(
                                                                   testsupport::fontRowName(GetParam())));
            dialog->reject();
        });
        window.breakpointProperties();
    }
    EXPECT_EQ(faults, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Fonts, BreakpointPropertiesFont,
                         testing::ValuesIn(testsupport::dialogFontSizes),
                         [](const auto &info) { return testsupport::fontRowName(info.param); });

TEST_F(BreakpointWindowTest, OkInThePropertiesDialogRecreatesTheBreakpoint)
{
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 40);
    window.listView()->setCurrentItem(item);
    debugger->journal.clear();
    {
        WhenModal<SimplePropertiesDialog> close([](SimplePropertiesDialog *dialog) { dialog->accept(); });
        window.breakpointProperties();
    }
    // OK recreates the item even though nothing was edited: one set call for the new one and one
    // delete for the old.
    EXPECT_NE(window.find(breakpointwindowLed, 40), item);
    EXPECT_EQ(debugger->journal.filter(QRegularExpression("^(set|delete)")).size(), 2);
}

// A condition typed in the Expression cell of the properties grid, then
// Return there (the edit ends, the dialog stays) and Return in the grid
// (OK): the breakpoint is made again with the condition typed.
TEST_F(BreakpointWindowTest, ReturnInThePropertiesGridEndsTheEditThenPressesOk)
{
    startSession();
    BreakpointListItem *item = add(window.activeGroup(), 40);
    window.listView()->setCurrentItem(item);
    // Both flags start opposite to the expected result, so a callback that is not reached fails
    // the test.
    bool openAfterCellReturn = false;
    bool openAfterGridReturn = true;
    {
        WhenModal<SimplePropertiesDialog> answer([&](SimplePropertiesDialog *dialog) {
            // Makes the dialog the active window, which widgets need to get the keyboard focus.
            QApplication::setActiveWindow(dialog);
            PropertyListView *grid = dialog->currentPage()->findChild<PropertyListView *>();
            ASSERT_NE(grid, nullptr);
            PropertyListViewItem *row = nullptr;
            for (Q3ListViewItemIterator it(grid); *it && !row; ++it)
                if (auto *candidate = dynamic_cast<PropertyListViewItem *>(*it);
                    candidate && candidate->text(0) == QStringLiteral("Expression"))
                    row = candidate;
            ASSERT_NE(row, nullptr);
            ZorvanLineEdit *cell = nullptr;
            ASSERT_NO_FATAL_FAILURE(testsupport::clickIntoPropertyCell(grid, row, &cell));
            // Selects the text in the cell, so that typing replaces it instead of adding to it.
            QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(cell, QStringLiteral("ticks > 3"));
            // The key goes to whichever widget has the focus: the cell's editor here, and the grid
            // for the second Return once the edit has ended.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            openAfterCellReturn = dialog->isVisible();
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            openAfterGridReturn = dialog->isVisible();
            // Closes the dialog if the second Return did not, as breakpointProperties would
            // otherwise not return.
            if (openAfterGridReturn)
                dialog->reject();
        });
        window.breakpointProperties();
        EXPECT_EQ(answer.seen, 1);
    }
    EXPECT_TRUE(openAfterCellReturn);
    EXPECT_FALSE(openAfterGridReturn);
    BreakpointListItem *made = window.find(breakpointwindowLed, 40);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->expression, QStringLiteral("ticks > 3"));
}

// -- the context menu -------------------------------------------------------------

namespace {

enum class MenuItemKind { Breakpoint, ExpressionWithIgnoreCount, Exception, ExceptionGroup, UserGroup, None };

struct MenuRow
{
    const char *name;
    MenuItemKind kind;
    QStringList entries;
};

class BreakpointMenuTest : public BreakpointWindowTest, public testing::WithParamInterface<MenuRow>
{
protected:
    BreakpointMenuTest()
    {
        // contextMenu takes these commands from the host by name; EditDelete is not among the
        // shared names and is added by itself.
        for (const QString &name : BreakpointWindow::sharedCommandNames())
            host.addNamedAction(name.toLatin1().constData());
        host.addNamedAction("EditDelete");
    }

    Q3ListViewItem *make(MenuItemKind kind)
    {
        switch (kind) {
        case MenuItemKind::Breakpoint:
            return add(window.activeGroup(), 40);
        case MenuItemKind::ExpressionWithIgnoreCount: {
            // A new breakpoint is selected.
            window.setBreakpoint(Path(), -1, QStringLiteral("main"));
            auto *item = static_cast<BreakpointListItem *>(window.listView()->currentItem());
            // A count above 0 is what brings Reset Ignore Count into the menu.
            item->ignoreCount = 3;
            return item;
        }
        case MenuItemKind::Exception:
            // The exception items come from the engine, so a session has to run before
            // updateExceptions can make them.
            startSession();
            window.updateExceptions();
            return window.findByExpression(QStringLiteral("HardFault"));
        case MenuItemKind::ExceptionGroup:
            startSession();
            window.updateExceptions();
            return window.findByExpression(QStringLiteral("HardFault"))->parent();
        case MenuItemKind::UserGroup:
            return window.createGroup(QStringLiteral("Motors"));
        case MenuItemKind::None:
            break;
        }
        return nullptr;
    }
};

// Shared by the two breakpoint menus; the leading separator joins it to the entries in front.
const QStringList breakpointTail = { "-", "DebugNewBreakpointGroup", "-", "DebugNewSourceCodeBreakpoint",
                                     "DebugNewFunctionBreakpoint", "DebugNewDataBreakpoint", "-",
                                     "Edit Breakpoint", "Set Ignore Count" };
const QStringList allStates = { "DebugEnableAllBreakpoints", "DebugDisableAllBreakpoints",
                                "DebugDeleteAllBreakpoints" };

} // namespace

TEST_P(BreakpointMenuTest, OffersTheItemsCommands)
{
    const MenuRow &row = GetParam();
    Q3ListViewItem *item = make(row.kind);
    // Stops a row whose item could not be made, which would otherwise be given the menu for no
    // item.
    ASSERT_EQ(item == nullptr, row.kind == MenuItemKind::None);
    std::unique_ptr<ZorvanPopupMenu> menu = window.contextMenu(item);
    EXPECT_EQ(menuEntries(menu.get()), row.entries);
}

// Go To Source Code appears for the breakpoint with a file and line and not for the one on main.
// Exceptions offer no delete or edit, and their group none of the commands that create or delete
// groups.
INSTANTIATE_TEST_SUITE_P(
    Items, BreakpointMenuTest,
    testing::Values(
        MenuRow { "Breakpoint", MenuItemKind::Breakpoint,
                  QStringList { "DebugToggleBreakpointEnable", "-", "EditDelete", "-", "Go To Source Code" }
                      + breakpointTail + QStringList { "-", "Pr&operties" } },
        MenuRow { "ExpressionWithIgnoreCount", MenuItemKind::ExpressionWithIgnoreCount,
                  QStringList { "DebugToggleBreakpointEnable", "-", "EditDelete" } + breakpointTail
                      + QStringList { "Reset Ignore Count", "-", "Pr&operties" } },
        MenuRow { "Exception", MenuItemKind::Exception, { "DebugToggleBreakpointEnable" } },
        MenuRow { "ExceptionGroup", MenuItemKind::ExceptionGroup,
                  { "DebugEnableBreakpointGroup", "DebugDisableBreakpointGroup" } },
        MenuRow { "UserGroup", MenuItemKind::UserGroup,
                  QStringList { "DebugEnableBreakpointGroup", "DebugDisableBreakpointGroup", "-",
                                "Set as &Active Group", "-", "DebugNewBreakpointGroup",
                                "DebugDeleteBreakpointGroup", "-" }
                      + allStates },
        MenuRow { "NoItem", MenuItemKind::None, QStringList { "DebugNewBreakpointGroup", "-" } + allStates }),
    [](const testing::TestParamInfo<MenuRow> &info) { return std::string(info.param.name); });

namespace {

// The warnings printed while it lives.
class BreakpointWarnings
{
public:
    // A message handler is a plain function without an object, so the texts and the previous
    // handler are static. Two instances at once would overwrite s_previous, so one may live at a
    // time.
    BreakpointWarnings() { s_previous = qInstallMessageHandler(&BreakpointWarnings::record); }
    ~BreakpointWarnings()
    {
        qInstallMessageHandler(s_previous);
        texts().clear();
    }
    static QStringList &texts()
    {
        static QStringList list;
        return list;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Nothing is passed on to the previous handler, so messages of other types vanish while
        // this one is installed.
        if (type == QtWarningMsg)
            texts().append(text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

// A host whose window has no EditDelete: the Menu key on a breakpoint's row
// opens a menu without Delete and without two separators side by side, and
// the host is told once, however often the menu opens.
TEST_F(BreakpointWindowTest, ARowMenuWithoutTheHostsDeleteSaysSoOnceAndKeepsItsLines)
{
    for (const QString &name : BreakpointWindow::sharedCommandNames())
        host.addNamedAction(name.toLatin1().constData());
    BreakpointListItem *item = add(window.activeGroup(), 40);
    window.show();
    window.listView()->setFocus();
    window.listView()->setCurrentItem(item);
    window.listView()->setSelected(item, true);
    BreakpointWarnings warnings;
    QList<QStringList> shown;
    QTimer poll;
    // The menu runs its own event loop while it is open, so sendEvent does not return until it
    // closes. The timer still fires in that loop, notes the entries of the open menu and closes
    // it.
    QObject::connect(&poll, &QTimer::timeout, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown << menuEntries(menu);
            menu->close();
        }
    });
    poll.start(5);
    for (int time = 0; time < 2; ++time) {
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(window.listView()->viewport(), &key);
    }
    ASSERT_EQ(shown.size(), 2);
    const QStringList &entries = shown.first();
    EXPECT_FALSE(entries.contains(QStringLiteral("EditDelete")));
    EXPECT_EQ(entries.first(), QStringLiteral("DebugToggleBreakpointEnable"));
    EXPECT_NE(entries.last(), QStringLiteral("-"));
    for (qsizetype i = 1; i < entries.size(); ++i)
        EXPECT_FALSE(entries.at(i) == QStringLiteral("-") && entries.at(i - 1) == QStringLiteral("-"))
                << entries.join(' ').toStdString();
    QStringList told = BreakpointWarnings::texts().filter(QStringLiteral("EditDelete"));
    // Two openings give one warning, which must name the missing command and the menu line it
    // belongs to.
    ASSERT_EQ(told.size(), 1) << BreakpointWarnings::texts().join('\n').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("Delete")));
}

TEST_F(BreakpointWindowTest, TheSharedCommandsAreElevenDistinctNames)
{
    const QStringList names = BreakpointWindow::sharedCommandNames();
    EXPECT_EQ(names.size(), 11);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 11);
}

TEST_F(BreakpointWindowTest, EditBreakpointIsOfferedOnlyWithADebugger)
{
    BreakpointListItem *item = add(window.activeGroup(), 40);
    // Builds a new menu for each question, because whether the entry is enabled is decided when
    // the menu is made.
    const auto editEntry = [&] {
        std::unique_ptr<ZorvanPopupMenu> menu = window.contextMenu(item);
        for (QAction *action : menu->actions())
            if (action->text() == "Edit Breakpoint")
                return action->isEnabled();
        // ASSERT macros return without a value and cannot stand in a lambda that returns bool, so
        // the failure is added by hand.
        ADD_FAILURE() << "no Edit Breakpoint entry";
        return false;
    };
    EXPECT_FALSE(editEntry());
    startSession();
    EXPECT_TRUE(editEntry());
}

TEST_F(BreakpointWindowTest, AnExceptionsMenuIsEmptyWithoutTheHostsCommandsAndIsNotShown)
{
    startSession();
    window.updateExceptions();
    BreakpointListItem *hardFault = window.findByExpression(QStringLiteral("HardFault"));
    std::unique_ptr<ZorvanPopupMenu> menu = window.contextMenu(hardFault);
    // Keeps entries that have some character other than a dash, so a menu of nothing but
    // separators counts as empty.
    EXPECT_TRUE(menuEntries(menu.get()).filter(QRegularExpression("[^-]")).isEmpty());
    // Asking for it still selects the item, and shows no empty menu.
    window.contextMenuRequested(hardFault, QPoint(), 0);
    EXPECT_EQ(window.listView()->currentItem(), hardFault);
}

TEST_F(BreakpointWindowTest, TheMenusOwnEntriesActOnTheItem)
{
    BreakpointGroupItem *motors = window.createGroup(QStringLiteral("Motors"));
    window.listView()->setCurrentItem(motors);
    std::unique_ptr<ZorvanPopupMenu> menu = window.contextMenu(motors);
    // The entry is found by its text, mnemonic included, and triggered without showing the menu.
    for (QAction *action : menu->actions())
        if (action->text() == "Set as &Active Group")
            action->trigger();
    EXPECT_EQ(window.activeGroup(), motors);
    EXPECT_TRUE(motors->isBold());
}
