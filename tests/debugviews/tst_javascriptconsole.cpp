/*
 * Types lines into a JavaScriptConsole as key events and compares the text it prints: values,
 * errors, a fatal error and a stopped endless loop. The fixture's run() returns just the lines
 * that one input added, and tests chain such calls, so later lines depend on the variables and
 * error line numbers left by earlier ones. The last test leaves the fixture aside and checks which
 * page of a ScriptWindow is visible.
 */
#include "debughostwindow.h"

#include "debugviews/javascriptconsole.h"
#include "debugviews/scriptwindow.h"
#include "debugviews/zorvanscriptsystem.h"
#include "gui/qt3/q3widgetstack.h"
#include "script/myescontext2.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class JavaScriptConsoleTest : public testing::Test
{
protected:
    // What the line printed: the console's lines after its input line, up to
    // the new prompt.
    QStringList run(const QString &line)
    {
        // The prompt is already the last line, so index before is the first line printed after it.
        // For 1 + 2 the console grows by two lines, the 3 and the new prompt, and the loop stops
        // short of that prompt.
        const int before = console.lineCount();
        QTest::keyClicks(&console, line);
        QTest::keyClick(&console, Qt::Key_Return);
        QStringList printed;
        for (int i = before; i < console.lineCount() - 1; ++i)
            printed.append(console.lineText(i));
        EXPECT_EQ(console.lineText(console.lineCount() - 1), ">");
        EXPECT_TRUE(console.isInputActive());
        return printed;
    }

    DebugHostWindow host;
    JavaScriptConsole console;
};

} // namespace

TEST_F(JavaScriptConsoleTest, PrintsValuesAndKeepsVariables)
{
    EXPECT_EQ(run(QStringLiteral("1 + 2")), QStringList { "3" });
    EXPECT_EQ(run(QStringLiteral("x = 5")), QStringList { "5" });
    EXPECT_EQ(run(QStringLiteral("x")), QStringList { "5" });
    EXPECT_EQ(run(QStringLiteral("var z")), QStringList());
    console.deleteContext();
    EXPECT_EQ(console.context(), nullptr);
    EXPECT_EQ(run(QStringLiteral("x")), QStringList());
}

TEST_F(JavaScriptConsoleTest, PrintsErrorsWithTheirPlace)
{
    const QStringList printed = run(QStringLiteral("foo("));
    ASSERT_EQ(printed.size(), 2);
    EXPECT_FALSE(printed.at(0).isEmpty());
    // The number counts the lines entered in this context: foo( is 1, 2 * 4 is 2, nosuch() is 3
    // and new Array(-1) is 4.
    EXPECT_EQ(printed.at(1), "console line 1");
    ASSERT_NE(console.context(), nullptr);
    EXPECT_EQ(run(QStringLiteral("2 * 4")), QStringList { "8" });
    // The engine reads an undeclared name as undefined and knows no throw
    // statement: its run-time errors come from what a line does.
    EXPECT_EQ(run(QStringLiteral("nosuch()")), QStringList({ "not a function object", "console line 3" }));
    EXPECT_EQ(run(QStringLiteral("new Array(-1)")),
              QStringList({ "bad length in array constructor", "console line 4" }));
}

TEST_F(JavaScriptConsoleTest, AScriptsErrorNamesItsFileAndLine)
{
    console.runScript(QStringLiteral("var a = 1;\nnosuch();\n"), QStringLiteral("/tmp/probe.js"));
    const int last = console.lineCount() - 1;
    ASSERT_GE(last, 2);
    EXPECT_EQ(console.lineText(last - 1), "/tmp/probe.js:2");
}

TEST_F(JavaScriptConsoleTest, FatalErrorStartsAFreshContext)
{
    run(QStringLiteral("y = 1"));
    // The function calls itself without end. The console drops its context on such an error, and
    // the next input gets a new one, where y is gone.
    const QStringList printed = run(QStringLiteral("function f(){f()} f()"));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_FALSE(printed.at(0).isEmpty());
    EXPECT_EQ(console.context(), nullptr);
    EXPECT_EQ(run(QStringLiteral("typeof y")), QStringList { "undefined" });
    EXPECT_EQ(run(QStringLiteral("1 + 1")), QStringList { "2" });
}

TEST_F(JavaScriptConsoleTest, StopEndsAnEndlessLine)
{
    ZorvanScriptSystem system;
    system.setConsole(&console);
    // Queued before run(), because run() returns only once the line has ended; the timer fires
    // when events are processed during the loop.
    QTimer::singleShot(0, &system, &ScriptSystem::requestStop);
    run(QStringLiteral("for (;;) {}"));
    EXPECT_FALSE(console.isRunning());
    EXPECT_EQ(run(QStringLiteral("3")), QStringList { "3" });
}

TEST(ScriptWindow, RaisesAPageAndFocusesIt)
{
    DebugHostWindow host;
    ScriptWindow window;
    auto *first = new JavaScriptConsole;
    auto *second = new JavaScriptConsole;
    const int firstId = window.addPage(first);
    const int secondId = window.addPage(second);
    window.show();
    window.raiseWidget(secondId);
    EXPECT_EQ(window.widgetStack()->visibleWidget(), second);
    window.raiseWidget(firstId);
    EXPECT_EQ(window.widgetStack()->visibleWidget(), first);
}
