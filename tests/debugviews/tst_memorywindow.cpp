/*
 * Drives MemoryWindow against a simulated debugger and checks what is read, shown, edited and
 * refused. Tests fill the address, size, column and space controls and call the matching handlers,
 * then compare the debugger's journal of calls, the lines and elements of the view, and the
 * message boxes answered by ScriptedAnswers. Many first show a valid range, so that a refused
 * request can be seen to leave the old display in place.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/debugwindows.h"
#include "debugviews/memorywindow.h"
#include "debugviews/memorywindowview.h"

#include "common/qtprinters.h"
#include "common/scriptedanswers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class MemoryWindowTest : public testing::Test
{
protected:
    // The window is connected before the session starts, so that what the host signals at the
    // start can reach it. Clearing the journal last leaves it with the calls of the test alone.
    MemoryWindowTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        connectDisplayWindow(&host, &window);
        window.resize(900, 400);
        window.show();
        session.start();
        debugger.journal.clear();
    }

    // Shows a range the way a person does: address, then size.
    void show(const QString &address, const QString &size = QString())
    {
        // The size goes in first, because addressUpdated() evaluates with the text the size box
        // holds at that moment.
        window.sizeBox()->setText(size);
        window.addressBox()->setText(address);
        window.addressUpdated();
    }

    QStringList reads() const { return debugger.journal.filter(QStringLiteral("readMemoryEntries(")); }

    // The session is built from the host and the debugger, so both must stay declared before it.
    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    MemoryWindow window;
};

TEST_F(MemoryWindowTest, RegistersItselfAsTheMemoryWindow)
{
    EXPECT_EQ(memoryWindow(), &window);
}

TEST_F(MemoryWindowTest, AnAddressWithASpaceFillsTheBoxAndSelectsTheSpace)
{
    // Index 1 is EEPROM, so the selection has to change for RAM to be found below. The part after
    // the colon picks the space and is left out of the address box.
    window.spaceBox()->setCurrentIndex(1);
    window.update(QStringLiteral("&counter:RAM"), QStringLiteral("4"));
    EXPECT_EQ(window.addressBox()->text(), "&counter");
    EXPECT_EQ(window.spaceBox()->currentText(), "RAM");
    EXPECT_EQ(reads(), QStringList({ "readMemoryEntries(RAM, 0x20000000, 4, 1, false)" }));
    // 21 characters are the eight address digits, two spaces and four bytes, which leaves out the
    // rest of the line.
    EXPECT_EQ(window.view()->lineText(0).left(21), "20000000  2A 00 00 00");
}

TEST_F(MemoryWindowTest, AnUnknownSpaceLeavesTheSelection)
{
    window.spaceBox()->setCurrentIndex(1);
    // The box has no FLASH entry to select. The suffix is still cut from the address, and 0 is
    // read from EEPROM, the space already chosen.
    window.update(QStringLiteral("0:FLASH"), QStringLiteral("4"));
    EXPECT_EQ(window.addressBox()->text(), "0");
    EXPECT_EQ(window.spaceBox()->currentText(), "EEPROM");
    EXPECT_EQ(window.view()->lineText(0).left(21), "00000000  C0 FF EE 00");
}

TEST_F(MemoryWindowTest, AnAddressOutsideEveryRangeIsRefusedWithACriticalBox)
{
    show("0x20000000", "16");
    ScriptedAnswers answers("OK");
    show("0x60000000");
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first() == "Address 0x60000000 not in a valid memory range");
    EXPECT_EQ(answers.headings, QStringList({ "Memory address error" }));
    EXPECT_EQ(window.currentAddress(), 0x20000000u);
    EXPECT_EQ(window.view()->startAddress(), 0x20000000u);
}

TEST_F(MemoryWindowTest, ALargeSizeIsQuestionedAndNoKeepsTheDisplay)
{
    show("0x20000000", "16");
    // The answers are used in order: No for sizeUpdated(), then Yes for evaluate(), which takes
    // the 5000 still standing in the size box.
    ScriptedAnswers answers({ "No", "Yes" });
    window.sizeBox()->setText("5000");
    window.sizeChanged();
    window.sizeUpdated();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(answers.messages.first(),
              "You have requested a display of 5000 bytes in Memory.  Are you sure you want to go ahead?");
    EXPECT_EQ(window.currentSize(), 16u);
    EXPECT_EQ(window.view()->availableCount(), 16);
    // Refused, the question comes again at the next evaluation.
    window.evaluate();
    EXPECT_EQ(answers.messages.size(), 2);
    EXPECT_EQ(window.currentSize(), 5000u);
}

TEST_F(MemoryWindowTest, ExactlyTheLimitIsNotQuestioned)
{
    // With no answers prepared, the test expects no box: the question starts above 4096 bytes, not
    // at it.
    ScriptedAnswers answers(QStringList {});
    window.sizeBox()->setText("4096");
    window.sizeChanged();
    show("0x20000000", "4096");
    EXPECT_TRUE(answers.messages.isEmpty());
    EXPECT_EQ(window.currentSize(), 4096u);
}

struct OversizeRow
{
    const char *name;
    const char *size;
    const char *shown; // the size as the message gives it
};

class MemoryWindowOversizeTest : public MemoryWindowTest, public testing::WithParamInterface<OversizeRow>
{
};

TEST_P(MemoryWindowOversizeTest, ASizePastWhatTheViewKeepsIsRefusedWithoutReading)
{
    show("0x20000000", "16");
    // Emptied after the valid display, so that an empty reads() proves the refusal came before the
    // debugger was asked.
    debugger.journal.clear();
    ScriptedAnswers answers({ "OK", "OK" });
    window.sizeBox()->setText(GetParam().size);
    window.sizeChanged();
    window.sizeUpdated();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(answers.messages.first(), QString("A display of %1 bytes is more than the 16777216 bytes Memory can show.")
                                                .arg(GetParam().shown));
    EXPECT_EQ(answers.headings, QStringList({ "Memory size error" }));
    EXPECT_TRUE(reads().isEmpty());
    EXPECT_EQ(window.currentSize(), 16u);
    EXPECT_EQ(window.view()->availableCount(), 16);
    // Refused again at the next evaluation, never read.
    window.evaluate();
    EXPECT_EQ(answers.messages.size(), 2);
    EXPECT_TRUE(reads().isEmpty());
}

// The cap is 16777216, or 0x1000000, so 0x1000001 is the first size refused. A typed -1 wraps to
// 4294967295 as an unsigned 32-bit number and is refused under that value.
INSTANTIATE_TEST_SUITE_P(Rows, MemoryWindowOversizeTest,
                         testing::Values(OversizeRow { "AllOnes", "4294967295", "4294967295" },
                                         OversizeRow { "MinusOne", "-1", "4294967295" },
                                         OversizeRow { "OnePastTheCap", "0x1000001", "16777217" }),
                         [](const testing::TestParamInfo<OversizeRow> &info) { return std::string(info.param.name); });

struct WidthRow
{
    const char *name;
    const char *columns;
    int from;
    int to;
    const char *rewritten;
};

class MemoryWindowWidthTest : public MemoryWindowTest, public testing::WithParamInterface<WidthRow>
{
};

TEST_P(MemoryWindowWidthTest, AWidthChangeKeepsTheBytesOfALine)
{
    // The starting width is set before the columns are typed, or this change would itself rewrite
    // them. The second change keeps columns times width: 8 columns of 2 bytes are 16 bytes, which
    // makes 2 columns of 8. Empty and 0 both end as an empty box.
    window.sizeInBytesSelected(GetParam().from);
    window.columnsBox()->setText(GetParam().columns);
    window.columnsUpdated();
    window.sizeInBytesSelected(GetParam().to);
    EXPECT_EQ(window.columnsBox()->text(), GetParam().rewritten);
    EXPECT_EQ(window.elementWidth(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MemoryWindowWidthTest,
    testing::Values(WidthRow { "Eight16BitTo64Bit", "8", 2, 8, "2" },
                    WidthRow { "Sixteen8BitTo32Bit", "16", 1, 4, "4" },
                    WidthRow { "EmptyStaysEmpty", "", 1, 4, "" },
                    WidthRow { "ZeroIsEmptied", "0", 1, 4, "" }),
    [](const testing::TestParamInfo<WidthRow> &info) { return std::string(info.param.name); });

TEST_F(MemoryWindowTest, OnlyAnOrderChangeAcrossTheAddressReadsAgain)
{
    show("0x20000000", "16");
    debugger.journal.clear();
    // Orders 0 and 2 show the same 16 bytes, so neither switch reads. Order 1 makes the address
    // the last byte shown, and the read starts at 0x20000000 - 16 + 1 = 0x1ffffff1.
    window.setAddressOrder(2);
    EXPECT_TRUE(reads().isEmpty());
    window.setAddressOrder(0);
    window.setAddressOrder(1);
    EXPECT_EQ(reads(), QStringList({ "readMemoryEntries(RAM, 0x1ffffff1, 16, 1, false)" }));
}

TEST_F(MemoryWindowTest, AnEmptySizeBoxWithOrderThreeReadsTheViewsBytesEndingAtTheAddress)
{
    window.sizeInBytesSelected(4);
    window.setAddressOrder(3);
    show("0x20000800");
    // An empty size box means as many bytes as the view has room for. The last 4-byte element
    // starts at the address, so the read starts at address + 4 - bytes; with 64 bytes that would
    // be 0x200007c4.
    const quint32 bytes = quint32(window.view()->visibleRows() * window.view()->columns() * 4);
    ASSERT_GT(bytes, 0u);
    EXPECT_EQ(reads().last(),
              QString("readMemoryEntries(RAM, 0x%1, %2, 4, false)")
                  .arg(0x20000800u + 4 - bytes, 8, 16, QLatin1Char('0'))
                  .arg(bytes));
}

TEST_F(MemoryWindowTest, SecuredMemoryShowsTheMessageAndNoElements)
{
    show("0x20000000", "16");
    debugger.fail("readMemoryEntries", SimDebugger::Failure::MemoryAccess, "secured");
    show("0x20000010", "16");
    // The view shows its own text here, not the debugger's word for the failure.
    EXPECT_EQ(window.view()->message(), "Memory secured or not readable");
    EXPECT_EQ(window.view()->availableCount(), 0);
}

TEST_F(MemoryWindowTest, AnEditOfMemoryThatIgnoresWritesShowsWhatTheTargetHolds)
{
    show("0x40022000", "4");
    window.view()->setFocus();
    // A typed digit replaces the high half of the byte and keeps the low one: 0xaa is written as
    // 0x5a. The element is then read back, so it shows 0xaa again where the write had no effect,
    // and 0x5a in ordinary RAM further down, where 0x2a stood.
    QTest::keyClicks(window.view(), "5");
    EXPECT_TRUE(debugger.journal.contains("writeMemoryEntry(RAM, 0x40022000, 0x5a, 1, false)"));
    EXPECT_EQ(window.view()->element(0).value, 0xaau);
    show("0x20000000", "4");
    window.view()->setFocus();
    QTest::keyClick(window.view(), Qt::Key_Home);
    QTest::keyClicks(window.view(), "5");
    EXPECT_EQ(window.view()->element(0).value, 0x5au);
}

TEST_F(MemoryWindowTest, AnEditOfReadOnlyMemoryIsRefusedWithAnErrorBoxAndShowsWhatTheTargetHolds)
{
    // 0x08000000 is flash, which the engine refuses to write.
    show("0x08000000", "4");
    ASSERT_EQ(window.view()->element(0).value, 0x00u);
    ScriptedAnswers answers("OK");
    window.view()->setFocus();
    QTest::keyClicks(window.view(), "5");
    EXPECT_TRUE(debugger.journal.contains("writeMemoryEntry(RAM, 0x8000000, 0x50, 1, false)"));
    EXPECT_EQ(answers.messages, QStringList({ "cannot write memory at 0x08000000" }));
    EXPECT_EQ(window.view()->element(0).value, 0x00u);
    EXPECT_TRUE(window.view()->element(0).flags & MemoryElement::Readable);
}

TEST_F(MemoryWindowTest, AnEditOfMemoryThatCannotBeReadBackShowsTheMessageInsteadOfTheTypedValue)
{
    show("0x20000000", "4");
    // Both the write and the read back fail, so there is no value to put in place of the typed
    // digit and the view drops its elements.
    debugger.fail("writeMemoryEntry", SimDebugger::Failure::MemoryAccess, "secured");
    debugger.fail("readMemoryEntries", SimDebugger::Failure::MemoryAccess, "secured");
    ScriptedAnswers answers("OK");
    window.view()->setFocus();
    QTest::keyClicks(window.view(), "7");
    EXPECT_EQ(answers.messages, QStringList({ "secured" }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.view()->message(), "Memory secured or not readable");
    EXPECT_EQ(window.view()->availableCount(), 0);
}

TEST_F(MemoryWindowTest, PeriodZeroStopsTheTimerAndRestoresRefresh)
{
    window.setRefreshPeriod(1000);
    EXPECT_TRUE(window.refreshTimer()->isActive());
    EXPECT_EQ(window.refreshButton()->toolTip(), "Refresh Every Second");
    window.setRefreshPeriod(0);
    EXPECT_FALSE(window.refreshTimer()->isActive());
    EXPECT_EQ(window.refreshButton()->toolTip(), "Refresh");
}

TEST_F(MemoryWindowTest, ADelayedRefreshDoesNotStopThePeriodicOne)
{
    // The delayed refresh has a timer of its own, so the periodic one keeps both its state and its
    // 500 ms interval.
    window.setRefreshPeriod(500);
    window.delayedRefresh();
    EXPECT_TRUE(window.delayTimer()->isActive());
    EXPECT_TRUE(window.refreshTimer()->isActive());
    EXPECT_EQ(window.refreshTimer()->interval(), 500);
}

TEST_F(MemoryWindowTest, ABadExpressionShowsTheParsersMessageAndKeepsTheDisplay)
{
    show("0x20000000", "16");
    // A parse error must not open a box. It goes to the address box's status tip, and the next
    // valid address clears it.
    ScriptedAnswers answers(QStringList {});
    show("nosuchname");
    EXPECT_TRUE(answers.messages.isEmpty());
    EXPECT_FALSE(window.addressBox()->statusTip().isEmpty());
    EXPECT_EQ(window.currentAddress(), 0x20000000u);
    EXPECT_EQ(window.view()->availableCount(), 16);
    show("0x20000004", "4");
    EXPECT_TRUE(window.addressBox()->statusTip().isEmpty());
}

TEST_F(MemoryWindowTest, ANumericUpdateWritesTheBoxesAndReads)
{
    // The numeric overload writes the address in hexadecimal and the size in decimal before it
    // reads.
    window.update(0x40021000u, 4u);
    EXPECT_EQ(window.addressBox()->text(), "0x40021000");
    EXPECT_EQ(window.sizeBox()->text(), "4");
    EXPECT_EQ(window.view()->lineText(0).left(21), "40021000  34 12 83 00");
}

TEST_F(MemoryWindowTest, WithoutASessionEvaluationEmptiesTheView)
{
    show("0x20000000", "16");
    session.stop();
    window.evaluate();
    EXPECT_EQ(window.view()->availableCount(), 0);
}

} // namespace
