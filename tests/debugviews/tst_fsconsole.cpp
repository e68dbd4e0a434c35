/*
 * Drives an FSConsole, which passes its input lines to a Forth interpreter, and checks the log,
 * the prompt and the acknowledgement. Lines are either typed as key events, which puts them in the
 * log, or handed straight to process(), which leaves just the output there. An "OK" follows a line
 * unless it leaves a definition open.
 */
#include "debughostwindow.h"

#include "debugviews/fsconsole.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class FSConsoleTest : public testing::Test
{
protected:
    // The log's lines from the first one that holds text.
    QStringList lines() const
    {
        QStringList result;
        for (int i = 0; i < console.lineCount(); ++i)
            result.append(console.lineText(i));
        while (!result.isEmpty() && result.first().isEmpty())
            result.removeFirst();
        return result;
    }
    // The Return key submits the line, so typed input goes through the widget's own key handling.
    void type(const QString &line)
    {
        QTest::keyClicks(&console, line);
        QTest::keyClick(&console, Qt::Key_Return);
    }

    DebugHostWindow host;
    FSConsole console { nullptr, "Console" };
};

} // namespace

TEST_F(FSConsoleTest, DefinesAndRunsWordsWithAnAcknowledgement)
{
    type(QStringLiteral(": SQ DUP * ;"));
    type(QStringLiteral("7 SQ ."));
    EXPECT_EQ(lines(), QStringList({ ": SQ DUP * ;  OK", "7 SQ . 49  OK", "" }));
    EXPECT_EQ(console.prompt(), QString());
    EXPECT_EQ(host.requests.last(), "focusWindow Console");
}

TEST_F(FSConsoleTest, ShowsInterpreterErrors)
{
    console.process(QStringLiteral("1 0 /"));
    // The error does not suppress the acknowledgement, since the interpreter is not compiling
    // afterwards.
    EXPECT_EQ(lines().first(), " divide by zero OK");
}

TEST_F(FSConsoleTest, OpenDefinitionPromptsWithoutAcknowledgement)
{
    type(QStringLiteral(": X"));
    EXPECT_EQ(console.prompt(), ">");
    EXPECT_FALSE(lines().join(QLatin1Char('\n')).contains(QStringLiteral("OK")));
    EXPECT_EQ(lines().last(), ">");
    // An error while compiling returns to interpreting.
    type(QStringLiteral("NOPE"));
    EXPECT_EQ(console.prompt(), QString());
    EXPECT_EQ(console.interpreter().state(), 0);
    // The prompt stays in the log in front of the typed word, and OK returns because the error
    // closed the definition.
    EXPECT_EQ(lines().at(1), ">NOPE undefined word: NOPE OK");
}

TEST_F(FSConsoleTest, EmptyLineIsAcknowledged)
{
    console.process(QString());
    EXPECT_EQ(lines(), QStringList({ "  OK", "" }));
    EXPECT_TRUE(console.isInputActive());
}

TEST_F(FSConsoleTest, LongLineRunsWhole)
{
    // Each round adds 4 characters to the first one, so 75 rounds give 301, and the final " ."
    // makes 303. The printed sum equals the number of rounds, so a line cut short could not print
    // 75.
    QString line = QStringLiteral("0");
    while (line.size() < 300)
        line += QStringLiteral(" 1 +");
    line += QStringLiteral(" .");
    ASSERT_GT(line.size(), 300);
    console.process(line);
    EXPECT_EQ(lines().first(), " 75  OK");
}
