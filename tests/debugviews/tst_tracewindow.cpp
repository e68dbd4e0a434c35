/*
 * Drives a TraceWindow over the simulated trace of nine records and checks the rows, the category
 * mask, the range fields and stepping between instructions and source lines. The window asks the
 * debugger for a position, a count and a mask, so many tests read the last "traceRecords(" entry
 * of the journal. Stepping changes the selected row and sends the host a "locateToPC" request,
 * which shows whether a step really went anywhere. The fixture starts the session and fills the
 * list before each test.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/tlistviewitem.h"
#include "debugviews/tracefilterbox.h"
#include "debugviews/tracefocusbutton.h"
#include "debugviews/tracewindow.h"
#include "gui/lists/zorvanlistview.h"

#include "common/qtprinters.h"

#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

class TraceTest : public testing::Test
{
protected:
    TraceTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        connectDisplayWindow(&host, &window);
        window.show();
        session.start();
        // Fills the list once up front. The journal is cleared afterwards, so tests that count
        // reads see only their own.
        window.refresh();
        debugger.journal.clear();
    }

    // The index counts from zero while the first column counts from one, so row(5) is the record
    // shown as "6". An index past the end gives null.
    TListViewItem *row(int index) const
    {
        Q3ListViewItem *item = window.listView()->firstChild();
        for (int i = 0; i < index && item; ++i)
            item = item->nextSibling();
        return dynamic_cast<TListViewItem *>(item);
    }

    QString selected() const
    {
        TListViewItem *item = window.selectedRow();
        // An empty string means that no row is selected.
        return item ? item->text(0) : QString();
    }

    void select(int index) { window.listView()->setSelected(row(index), true); }

    QStringList located() const { return host.requests.filter("locateToPC"); }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    TraceWindow window;
};

TEST_F(TraceTest, ShowsEveryRecordWithItsTexts)
{
    ASSERT_EQ(window.listView()->childCount(), 9);
    EXPECT_EQ(row(0)->text(2), "push {r4, lr}");
    EXPECT_EQ(row(4)->text(2), "Write counter = 42");
    EXPECT_EQ(row(6)->address(), 0xffffffffu);
    EXPECT_EQ(row(2)->kind(), 32);
    EXPECT_EQ(window.recordTotal(), 9);
}

struct CategoryRow
{
    const char *name;
    void (TraceWindow::*slot)();
    quint32 bits;
};

class TraceCategories : public TraceTest, public testing::WithParamInterface<CategoryRow>
{
};

TEST_P(TraceCategories, FlipExactlyTheirBits)
{
    const CategoryRow &category = GetParam();
    const quint32 all = window.categoryMask();
    (window.*category.slot)();
    // Bits are removed from the full mask 0x1bfb. For "Calls", clearing 0x60 leaves 0x1b9b, and
    // the same value must appear in the next read from the debugger.
    EXPECT_EQ(window.categoryMask(), all & ~category.bits);
    EXPECT_EQ(debugger.journal.filter("traceRecords(").last(),
              QStringLiteral("traceRecords(0, 1000, 0x%1)").arg(all & ~category.bits, 0, 16));
    // Another category off and on again leaves this one's bits alone.
    window.sleepActivated();
    // Off and on again, so this category cancels itself out and the last flip must restore the
    // exact starting mask. A slot that overwrote the mask instead of flipping its own bits would
    // fail here.
    window.sleepActivated();
    (window.*category.slot)();
    EXPECT_EQ(window.categoryMask(), all);
}

// No two rows share a bit. Together they cover 0x1b7b of the starting mask 0x1bfb.
INSTANTIATE_TEST_SUITE_P(
    TraceWindow, TraceCategories,
    testing::Values(CategoryRow { "Calls", &TraceWindow::callsActivated, 0x60 },
                    CategoryRow { "Exceptions", &TraceWindow::exceptionActivated, 0x118 },
                    CategoryRow { "Data", &TraceWindow::dataTraceActivated, 0x1800 },
                    CategoryRow { "Execution", &TraceWindow::executionTraceActivated, 0x1 },
                    CategoryRow { "Errors", &TraceWindow::errorsActivated, 0x2 },
                    CategoryRow { "Instrumentation", &TraceWindow::instrumentationActivated, 0x200 }),
    [](const testing::TestParamInfo<CategoryRow> &info) { return std::string(info.param.name); });

TEST_F(TraceTest, AFilterBoxFlipsItsCategory)
{
    auto boxes = window.findChildren<TraceFilterBox *>();
    ASSERT_EQ(boxes.size(), 7);
    // The boxes come in the order of the window's object tree, so index 0 depends on the execution
    // box, bit 0x1, being created first. Hiding its records takes the list from nine rows to four.
    boxes.at(0)->flipFilter();
    EXPECT_FALSE(boxes.at(0)->filter());
    EXPECT_EQ(window.categoryMask() & 0x1, 0u);
    EXPECT_EQ(window.listView()->childCount(), 4);
}

struct SliderRow
{
    const char *name;
    int total;
    const char *count;
    int value;
    const char *position;
};

class TraceSlider : public TraceTest, public testing::WithParamInterface<SliderRow>
{
};

TEST_P(TraceSlider, WritesThePositionInSixtyFourBits)
{
    const SliderRow &slider = GetParam();
    debugger.traceTotal = slider.total;
    window.countField()->setText(slider.count);
    window.sliderValueChanged(slider.value);
    EXPECT_EQ(window.positionField()->text(), slider.position);
}

// The results fit total * value / 100, limited to total - count and never below zero. With 1000
// records and a count of 200, 50 gives 500, but 100 gives 800 instead of 1000. For 2000000000 at
// 99 the product is 198000000000, beyond 32 bits. A count that isn't a number takes nothing off,
// so 200 stays 200.
INSTANTIATE_TEST_SUITE_P(
    TraceWindow, TraceSlider,
    testing::Values(SliderRow { "HalfOfALongTrace", 100000000, "1000", 50, "50000000" },
                    SliderRow { "NearlyAllOfALongTrace", 2000000000, "1000", 99, "1980000000" },
                    SliderRow { "EndLessTheCount", 1000, "200", 100, "800" },
                    SliderRow { "Half", 1000, "200", 50, "500" },
                    SliderRow { "Start", 1000, "200", 0, "0" },
                    SliderRow { "CountAboveTheTotal", 200, "300", 100, "0" },
                    SliderRow { "CountNotANumber", 200, "many", 100, "200" }),
    [](const testing::TestParamInfo<SliderRow> &info) { return std::string(info.param.name); });

TEST_F(TraceTest, ThePositionChoosesTheFirstRecordRead)
{
    window.positionField()->setText("5");
    window.countField()->setText("3");
    window.refresh();
    EXPECT_EQ(debugger.journal.filter("traceRecords(").last(), "traceRecords(5, 3, 0x1bfb)");
    ASSERT_EQ(window.listView()->childCount(), 3);
    // Position 5 skips five records, so the first row shown is number 6.
    EXPECT_EQ(row(0)->text(0), "6");
}

TEST_F(TraceTest, UntilACountIsTypedTheFieldsGiveTheRangeShown)
{
    EXPECT_EQ(window.positionField()->text(), "0");
    EXPECT_EQ(window.countField()->text(), "9");
    window.positionField()->setText("5");
    window.refresh();
    // The count follows from what remains after the position, 9 - 5 = 4, and is capped at 1000, as
    // the grown trace of 5000 records shows.
    EXPECT_EQ(window.countField()->text(), "4");
    EXPECT_EQ(window.listView()->childCount(), 4);
    // The trace grows: the range follows.
    window.positionField()->setText("0");
    debugger.traceTotal = 5000;
    window.refresh();
    EXPECT_EQ(window.countField()->text(), "1000");
    EXPECT_EQ(debugger.journal.filter("traceRecords(").last(), "traceRecords(0, 1000, 0x1bfb)");
    // A typed count is the user's.
    window.countField()->setText("3");
    window.refresh();
    EXPECT_EQ(window.countField()->text(), "3");
    EXPECT_EQ(debugger.journal.filter("traceRecords(").last(), "traceRecords(0, 3, 0x1bfb)");
    // Emptying the field gives up the typed count and returns to the automatic one.
    window.countField()->clear();
    window.refresh();
    EXPECT_EQ(window.countField()->text(), "1000");
}

TEST_F(TraceTest, NextInstructionSkipsOtherKinds)
{
    select(1);
    window.nextIPressed();
    // Row "3" is passed over because it isn't an instruction; stepping back skips it again and
    // returns to "2".
    EXPECT_EQ(selected(), "4");
    EXPECT_EQ(located(), QStringList({ "locateToPC 0x08000104" }));
    window.prevIPressed();
    EXPECT_EQ(selected(), "2");
}

TEST_F(TraceTest, NextInstructionOnTheLastInstructionRowDoesNothing)
{
    select(7);
    window.nextIPressed();
    // A ninth row follows, but it isn't an instruction, so the selection stays and the host gets
    // no request.
    EXPECT_EQ(selected(), "8");
    EXPECT_TRUE(located().isEmpty());
}

TEST_F(TraceTest, NextLineGoesToTheFirstInstructionOfTheNextLine)
{
    select(0);
    window.nextPressed();
    EXPECT_EQ(selected(), "4");
    window.nextPressed();
    EXPECT_EQ(selected(), "8");
    window.prevPressed();
    // Stepping back doesn't mirror stepping forward: from "8" it reaches "6", although the forward
    // step came from "4".
    EXPECT_EQ(selected(), "6");
}

TEST_F(TraceTest, ARowWithoutAnAddressIsNotShown)
{
    // With the line lookup refused, a line step has no target, so the selection must stay and
    // nothing may be located.
    debugger.refuse("lineOfAddress");
    select(5);
    window.nextPressed();
    EXPECT_EQ(selected(), "6");
    EXPECT_TRUE(located().isEmpty());
    window.gotoSource(row(6));
    EXPECT_EQ(selected(), "6");
    EXPECT_TRUE(located().isEmpty());
}

TEST_F(TraceTest, StepsWithoutASelectionDoNothing)
{
    window.nextPressed();
    window.prevPressed();
    window.nextIPressed();
    window.prevIPressed();
    EXPECT_TRUE(located().isEmpty());
    EXPECT_EQ(selected(), "");
}

TEST_F(TraceTest, TheSwitchPressedTwiceTurnsTheTraceOnAndOffAgain)
{
    window.activated(TraceWindow::SwitchCommand);
    EXPECT_TRUE(window.traceOn());
    EXPECT_TRUE(debugger.isTraceEnabled());
    window.activated(TraceWindow::SwitchCommand);
    EXPECT_FALSE(window.traceOn());
    EXPECT_FALSE(debugger.isTraceEnabled());
    EXPECT_EQ(debugger.journal.filter("setTraceEnabled"),
              QStringList({ "setTraceEnabled(true)", "setTraceEnabled(false)" }));
    // Switching the trace on or off doesn't reread the records.
    EXPECT_TRUE(debugger.journal.filter("traceRecords(").isEmpty());
}

TEST_F(TraceTest, ResetClearsTheEngineTraceAndRereads)
{
    window.activated(TraceWindow::ResetCommand);
    EXPECT_EQ(debugger.journal.filter("resetTrace").size(), 1);
    EXPECT_EQ(debugger.journal.filter("traceRecords(").size(), 1);
}

TEST_F(TraceTest, TheFocusButtonMakesItsRowCurrent)
{
    window.focusButton()->focusItem();
    EXPECT_EQ(window.listView()->currentItem(), row(0));
    window.reset();
    EXPECT_EQ(window.focusButton()->item(), nullptr);
    // The button no longer holds a row after the reset, so this press has to do nothing; reaching
    // the end of the test is the check.
    window.focusButton()->focusItem();
}

TEST_F(TraceTest, CopyAndExportOfAnEmptyListDoNothing)
{
    // With the session stopped, a refresh leaves the list empty, which the assertion confirms
    // before export and copy are tried.
    session.stop();
    window.refresh();
    ASSERT_EQ(window.listView()->childCount(), 0);
    window.exportAsText();
    window.copyToClipboard();
    EXPECT_TRUE(host.requests.filter("newTextEditor").isEmpty());
}

} // namespace
