/*
 * Types lines into the console of DebugImmediateWindow and checks what it prints. Without a
 * debugger the window works out integer expressions and prints them in the chosen display format;
 * with a session the debugger evaluates the text, and its result or its message is shown. After
 * each line a new prompt ">" appears, so the expected output ends with one.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/debugimmediatewindow.h"
#include "gui/textlog/consolewidget.h"
#include "settings/environmentpropertyvalue.h"

#include "common/qtprinters.h"

#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The console's lines from the first one that holds text.
QStringList consoleLines(const ConsoleWidget *console)
{
    QStringList result;
    for (int i = 0; i < console->lineCount(); ++i)
        result.append(console->lineText(i));
    // Only empty lines at the top are dropped; one in the middle or at the end still makes a
    // comparison fail.
    while (!result.isEmpty() && result.first().isEmpty())
        result.removeFirst();
    return result;
}

// The fixture with the point at (3, -4).
QJsonObject fixtureWithPoint()
{
    QJsonObject fixture = SimTarget::defaultFixture();
    QJsonArray globals = fixture.value("globals").toArray();
    for (int i = 0; i < globals.size(); ++i) {
        QJsonObject global = globals.at(i).toObject();
        if (global.value("name").toString() == "pt") {
            // Each half is a little-endian 32-bit integer: 03000000 is 3, and fcffffff is
            // 0xfffffffc, which is -4.
            global.insert("bytes", "03000000fcffffff");
            // global is a copy, so it has to replace the element, and the array in turn has to go
            // back into the fixture.
            globals.replace(i, global);
        }
    }
    fixture.insert("globals", globals);
    return fixture;
}

// Sends key events to the console. The tests read the output right after it, so the line must be
// evaluated by the time it returns.
void enter(ConsoleWidget *console, const QString &line)
{
    QTest::keyClicks(console, line);
    QTest::keyClick(console, Qt::Key_Return);
}

struct ImmediateRow
{
    const char *name;
    const char *format;
    const char *line;
    // Empty: nothing is printed.
    const char *output;
};

class ImmediateWithoutDebugger : public testing::TestWithParam<ImmediateRow>
{
};

} // namespace

TEST_P(ImmediateWithoutDebugger, PrintsTheIntegerInTheDisplayFormat)
{
    const ImmediateRow &row = GetParam();
    DebugHostWindow host;
    setOptionText(host.settings.debuggerDisplayFormat, QString::fromUtf8(row.format));
    DebugImmediateWindow window;
    enter(window.console(), QString::fromUtf8(row.line));
    QStringList expected { QStringLiteral(">") + QString::fromUtf8(row.line) };
    if (*row.output)
        expected.append(QString::fromUtf8(row.output));
    expected.append(QStringLiteral(">"));
    EXPECT_EQ(consoleLines(window.console()), expected);
}

// Values are 64 bits wide: 6*7 is 42, or 2a in hexadecimal, padded to 16 digits, and -2 read as
// unsigned is 2^64 - 2. In the ASCII format 65 prints as the character with that code.
INSTANTIATE_TEST_SUITE_P(
        Lines, ImmediateWithoutDebugger,
        testing::Values(
                ImmediateRow { "Hexadecimal", "Hexadecimal", "6*7", "0x000000000000002a" },
                ImmediateRow { "Decimal", "Decimal", "2+3", "5" },
                ImmediateRow { "UnsignedDecimal", "Unsigned Decimal", "-2", "18446744073709551614" },
                ImmediateRow { "Ascii", "ASCII", "65", "A" },
                ImmediateRow { "NotAnExpression", "Decimal", "foo", "" },
                ImmediateRow { "Empty", "Decimal", "", "" }),
        [](const testing::TestParamInfo<ImmediateRow> &info) { return info.param.name; });

TEST(DebugImmediateWindow, EvaluatesThroughTheDebugger)
{
    DebugHostWindow host;
    SimDebugger debugger { SimTarget(fixtureWithPoint()) };
    SimDebugSession session(host, debugger);
    session.start();
    DebugImmediateWindow window;
    enter(window.console(), QStringLiteral("pt"));
    enter(window.console(), QStringLiteral("nosuchname"));
    const QStringList lines = consoleLines(window.console());
    // Stops here when the count is wrong, as at() below needs five lines: two typed, two answers
    // and the last prompt.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.at(0), ">pt");
    EXPECT_EQ(lines.at(1), "{x=3, y=-4}");
    EXPECT_EQ(lines.at(2), ">nosuchname");
    // The parser's message for the unknown name.
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral("nosuchname"))) << lines.at(3).toStdString();
    EXPECT_EQ(lines.at(4), ">");
}

TEST(DebugImmediateWindow, OtherFailuresPrintTheirMessageAndPromptAgain)
{
    DebugHostWindow host;
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    SimDebugSession session(host, debugger);
    session.start();
    // Makes the evaluation itself fail with a text of its own, which must appear in the console
    // unchanged.
    debugger.fail(QStringLiteral("evaluateInto"), SimDebugger::Failure::Error,
                  QStringLiteral("probe lost"));
    DebugImmediateWindow window;
    enter(window.console(), QStringLiteral("pt"));
    EXPECT_EQ(consoleLines(window.console()), QStringList({ ">pt", "probe lost", ">" }));
}
