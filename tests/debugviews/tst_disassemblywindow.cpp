/*
 * Runs the disassembly window and its views against a simulated debugger, checking where the
 * caret, the execution marker and the address box end up. Most tests give the view a location, act
 * on it, then compare the caret's address or line with the debugger's own listing. The debugger
 * numbers lines from 1 while caret() and executionLine() count from 0, which is why offsets of one
 * run through the tests.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/disassemblycodeedit.h"
#include "debugviews/disassemblycodeedit2.h"
#include "debugviews/disassemblywindow.h"
#include "gui/zorvanlineedit.h"

#include "common/qtprinters.h"

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

class DisassemblyWindowTest : public testing::Test
{
protected:
    // The members are built in the order of their declarations, so the session gets a finished
    // host and debugger, and the window already exists when start() runs in the body. Destruction
    // goes the other way, with the window first.
    DisassemblyWindowTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        session.start();
        window.resize(500, 400);
        window.show();
        window.updateModes();
    }
    DisassemblyCodeEdit *view() const { return window.view(); }
    // The address of the caret's line; -1 for a label.
    qint64 caretAddress() const { return view()->lineAddress(view()->caret().line); }
    // Puts the caret on the line that shows the address.
    void moveCaretTo(quint32 address)
    {
        const int line = debugger.lineOfDisassemblyAddress(address);
        // A failed ASSERT leaves only this helper, not the test that called it; the caret then
        // stays where it was and the caller's next checks run on.
        ASSERT_GT(line, 0);
        view()->setCaret({ line - 1, 0 });
    }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    DisassemblyWindow window;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Counts from the moment of construction, so a test has to flush the paints still pending
    // before it creates one.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False lets the event through, so the widget still paints as usual.
        return false;
    }
    int count = 0;
};

struct LocationRow
{
    // Becomes part of the test's name through the generator below, so it has to be unique and made
    // of letters, digits or underscores.
    const char *name;
    quint32 address;
    const char *text;
};

class DisassemblyLocation : public DisassemblyWindowTest,
                            public testing::WithParamInterface<LocationRow>
{
};

} // namespace

TEST_P(DisassemblyLocation, FollowsTheCaret)
{
    const LocationRow &row = GetParam();
    // False means a plain location, not the place where execution stands, so no execution marker
    // is set.
    view()->setLocation(row.address, false);
    moveCaretTo(row.address);
    window.updateLocation();
    EXPECT_EQ(window.addressEdit()->statusText(), QString::fromUtf8(row.text));
}

// The expected text is the symbol plus the distance from its start in hex, with no offset at the
// start itself: 0x08000128 - 0x08000120 gives "+ 0x8". An address that no symbol covers appears as
// a bare number without its leading zero.
INSTANTIATE_TEST_SUITE_P(
        Addresses, DisassemblyLocation,
        testing::Values(LocationRow { "FirstInstruction", 0x08000120, "SysTick_Handler" },
                        LocationRow { "EightBytesIn", 0x08000128, "SysTick_Handler + 0x8" },
                        LocationRow { "FourByteInstruction", 0x08000142, "main + 0x2" },
                        LocationRow { "OutsideEverySymbol", 0x08000182, "0x8000182" }),
        [](const testing::TestParamInfo<LocationRow> &info) { return info.param.name; });

TEST_F(DisassemblyWindowTest, LabelLineShowsTheNextInstruction)
{
    view()->setLocation(0x08000120, false);
    const int line = debugger.lineOfDisassemblyAddress(0x08000120);
    // The instruction is at caret line line - 1 and its label at line - 2, so the line must be
    // above 1 to keep the label's index from going negative.
    ASSERT_GT(line, 1);
    // The line above is the symbol's label, which has no address.
    view()->setCaret({ line - 2, 0 });
    EXPECT_EQ(caretAddress(), -1);
    window.updateLocation();
    EXPECT_EQ(window.addressEdit()->statusText(), "SysTick_Handler");
}

TEST_F(DisassemblyWindowTest, ExecutionMarkerFollowsTheExecutionAddress)
{
    view()->setLocation(0x08000122, true);
    EXPECT_EQ(view()->executionLine(), debugger.lineOfDisassemblyAddress(0x08000122) - 1);
    EXPECT_EQ(caretAddress(), 0x08000122);
    // An address inside a 4-byte instruction finds that instruction's line.
    EXPECT_EQ(debugger.lineOfDisassemblyAddress(0x08000124),
              debugger.lineOfDisassemblyAddress(0x08000122));
    // Locating an address without the execution flag also takes the old marker away, which leaves
    // executionLine() at -1.
    view()->setLocation(0x08000128, false);
    EXPECT_EQ(view()->executionLine(), -1);
    EXPECT_EQ(caretAddress(), 0x08000128);
}

TEST_F(DisassemblyWindowTest, UnchangedReloadKeepsCaretAndSelection)
{
    view()->setLocation(0x08000120, false);
    const QStringList before = view()->getAllLines();
    view()->setSelection({ 2, 1 }, { 5, 4 });
    // Read after the selection is set, so that any caret move the selection makes is already part
    // of the expected position.
    const CodeEditBufferPosition caret = view()->caret();
    view()->reloadText();
    EXPECT_EQ(view()->caret(), caret);
    EXPECT_EQ(view()->selectionStart(), CodeEditBufferPosition(2, 1));
    EXPECT_EQ(view()->selectionEnd(), CodeEditBufferPosition(5, 4));
    // Another mode lists other text.
    view()->changeMode(1);
    EXPECT_NE(view()->getAllLines(), before);
    EXPECT_EQ(debugger.disassembly().mode(), "Raw Bytes");
    // Line numbers mean nothing across two modes, so the caret is checked by address: it stands at
    // the located one.
    EXPECT_EQ(caretAddress(), 0x08000120);
}

TEST_F(DisassemblyWindowTest, PrevLineAtTheTopMovesTheListingUp)
{
    view()->setLocation(0x08000130, false);
    // With the caret on the first line there is nothing above it in the text, so prevLine() has to
    // ask the debugger for an earlier window. The lines added on top push the caret's line number
    // up while its address stays the same.
    view()->setTopLine(0);
    view()->setCaret({ 0, 0 });
    const qint64 address = caretAddress();
    // A label would give -1 here, and comparing -1 with -1 at the end would prove nothing about
    // the caret's instruction.
    ASSERT_GE(address, 0);
    const int first = debugger.disassembly().windowStart();
    view()->prevLine();
    EXPECT_TRUE(debugger.journal.contains("moveDisassemblyWindow(true)"));
    EXPECT_LT(debugger.disassembly().windowStart(), first);
    EXPECT_GT(view()->caret().line, 0);
    EXPECT_EQ(caretAddress(), address);
}

TEST_F(DisassemblyWindowTest, SameExecutionLineRepaintsNothing)
{
    view()->setLocation(0x08000120, true);
    // Delivers the paints caused by showing and locating before the counter is installed,
    // otherwise they would be counted as well.
    QApplication::processEvents();
    PaintCounter paints(view());
    // setExecutionLine() counts from 1 and executionLine() from 0, so adding 1 names the present
    // line again, and adding 2 further down names the next one.
    view()->setExecutionLine(view()->executionLine() + 1);
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    view()->setExecutionLine(view()->executionLine() + 2);
    QApplication::processEvents();
    EXPECT_GT(paints.count, 0);
}

TEST_F(DisassemblyWindowTest, TypedAddressIsLocated)
{
    // Starts with an execution address so that the test can see locate() drop it. The typed text
    // has spaces at both ends, which must not stop it from being read.
    view()->setLocation(0x08000100, true);
    window.addressEdit()->setText(QStringLiteral(" 0x08000140 "));
    window.locate();
    EXPECT_EQ(caretAddress(), 0x08000140);
    EXPECT_EQ(view()->locatedAddress(), 0x08000140u);
    EXPECT_FALSE(view()->hasExecutionAddress());
    EXPECT_TRUE(window.addressEdit()->text().isEmpty());
}

TEST_F(DisassemblyWindowTest, BadTypedAddressChangesNothing)
{
    view()->setLocation(0x08000120, false);
    const CodeEditBufferPosition caret = view()->caret();
    // The journal may grow while the text is being evaluated, so the loop below looks only at
    // entries from this index on and rejects just those that set the address.
    const int calls = int(debugger.journal.size());
    window.addressEdit()->setText(QStringLiteral("0x((("));
    window.locate();
    EXPECT_TRUE(window.addressEdit()->text().isEmpty());
    EXPECT_EQ(view()->caret(), caret);
    EXPECT_EQ(view()->locatedAddress(), 0x08000120u);
    for (int i = calls; i < debugger.journal.size(); ++i)
        EXPECT_FALSE(debugger.journal.at(i).startsWith("setDisassemblyAddress"));
}

TEST_F(DisassemblyWindowTest, ATypedAddressTheEngineFailsToReadChangesNothing)
{
    view()->setLocation(0x08000120, false);
    // Unlike the malformed text in the test before, this expression is well formed and fails only
    // when the engine evaluates it; the result for the user must be the same.
    debugger.fail("evaluate", SimDebugger::Failure::MemoryAccess, "cannot read memory at 0x50000000");
    window.addressEdit()->setText(QStringLiteral("*(int *)0x50000000"));
    window.locate();
    EXPECT_TRUE(window.addressEdit()->text().isEmpty());
    EXPECT_EQ(view()->locatedAddress(), 0x08000120u);
}

TEST(DisassemblyWindowModes, OfferTheEnginesModesWhileASessionIsConnected)
{
    DebugHostWindow host;
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    SimDebugSession session(host, debugger);
    // Built before the session starts, this window has to gain its modes on connecting, while the
    // second one is built with the session already running. Both must lose them again on stop().
    DisassemblyWindow before;
    EXPECT_EQ(before.modeBox()->count(), 0);
    session.start();
    DisassemblyWindow during;
    for (DisassemblyWindow *window : { &before, &during }) {
        ASSERT_EQ(window->modeBox()->count(), 2);
        EXPECT_EQ(window->modeBox()->itemText(0), "Instructions");
        EXPECT_EQ(window->modeBox()->itemText(1), "Raw Bytes");
        EXPECT_EQ(window->modeBox()->currentIndex(), 0);
    }
    session.stop();
    EXPECT_EQ(before.modeBox()->count(), 0);
    EXPECT_EQ(during.modeBox()->count(), 0);
}

TEST_F(DisassemblyWindowTest, HiddenViewReloadsWhenShown)
{
    // A hidden view only notes that a reload is due; showing the window carries it out and puts
    // the caret on the address set in the meantime.
    window.hide();
    view()->setLocation(0x08000140, false);
    EXPECT_TRUE(view()->reloadPending());
    window.show();
    EXPECT_FALSE(view()->reloadPending());
    EXPECT_EQ(caretAddress(), 0x08000140);
}

TEST_F(DisassemblyWindowTest, ModesComeFromTheDebugger)
{
    ASSERT_EQ(window.modeBox()->count(), 2);
    EXPECT_EQ(window.modeBox()->itemText(0), "Instructions");
}

TEST(DisassemblyCodeEdit2, MarksTheLineOfALocatedAddress)
{
    DebugHostWindow host;
    DisassemblyCodeEdit2 edit;
    edit.setText(QStringList { "a", "b", "c", "d" });
    // The arguments are start address, size and line number from 1. This entry covers 0x100 to
    // 0x103, so 0x103 marks index 1, while 0x104 is just past the end, is not found and leaves the
    // earlier mark alone.
    edit.addressTable().append(0x100, 4, 2);
    // Start plus size is 0x100000000, which does not fit in 32 bits; the last address, 0xffffffff,
    // must still be found in this range.
    edit.addressTable().append(0xfffff000, 0x1000, 4);
    EXPECT_TRUE(edit.locateAddress(0x103));
    EXPECT_EQ(edit.executionLine(), 1);
    EXPECT_TRUE(edit.locateAddress(0xffffffff));
    EXPECT_EQ(edit.executionLine(), 3);
    EXPECT_FALSE(edit.locateAddress(0x104));
    EXPECT_EQ(edit.executionLine(), 3);
}
