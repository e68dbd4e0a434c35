/*
 * Runs scripts and syntax checks from editors in a test window and reads the results where a user
 * would see them: the script console, the status bar, the message box and the caret. The script
 * tests put unsaved text in an editor or pass it to the window, then read what was printed after
 * the last "run" line. The syntax tests cover a loose file, checked with gcc and a fixed set of
 * options, and a project's file, checked with the compiler and arguments its host supplies. Both
 * kinds of syntax test need gcc on the path.
 */
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "fakesyntaxchecker.h"
#include "projecthost.h"

#include "debugviews/javascriptconsole.h"
#include "debugviews/scriptwindow.h"
#include "debugviews/zorvanscriptsystem.h"
#include "editor/codeedit.h"
#include "editor/syntaxchecker.h"
#include "gui/qt3/q3widgetstack.h"
#include "mainwindow/zorvanstatusbar.h"
#include "project/buildlog.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"

#include <QEventLoop>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Pos = CodeEditBufferPosition;

// The console's lines between the line that ran the script and the prompt.
QStringList printedByTheLastRun(JavaScriptConsole *console)
{
    QStringList printed;
    // The last line is the prompt, so the walk starts one above it and goes up to the line that
    // announced the run; prepending restores the printed order. With fewer than two lines the
    // index is negative and the result is empty.
    int i = console->lineCount() - 2;
    while (i >= 0 && !console->lineText(i).startsWith(QLatin1String(">// run ")))
        printed.prepend(console->lineText(i--));
    return printed;
}

// The file on disk stays empty and the text goes only into the editor, so a script or check that
// gives the right result must have used the unsaved text. Null is returned when the editor didn't
// open, and callers assert on it.
CodeEdit *openWith(TestIdeWindow &window, const QString &name, const QString &text)
{
    CodeEdit *edit = window.openTextFile(Path(window.writeFile(name, "")), 0);
    if (edit)
        edit->setText(text);
    return edit;
}

QString checked(CodeEdit *edit)
{
    return runSyntaxCheck(edit);
}

} // namespace

TEST(IdeScripts, AJavaScriptEditorsUnsavedTextRunsInTheScriptConsole)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    CodeEdit *edit = openWith(window, QStringLiteral("calc.js"), QStringLiteral("var a = 6;\na * 7"));
    ASSERT_NE(edit, nullptr);
    edit->runScript();
    JavaScriptConsole *console = window.scriptConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(window.scriptWindow()->widgetStack()->visibleWidget(), console);
    // The console prints the value of the script's last expression: a is 6, so a * 7 gives 42.
    EXPECT_EQ(printedByTheLastRun(console), QStringList({"42"}));
    EXPECT_EQ(console->lineText(console->lineCount() - 1), QStringLiteral(">"));
    EXPECT_TRUE(console->isInputActive());
    EXPECT_EQ(window.zorvanStatusBar()->message(), QStringLiteral("calc.js ran"));
    // The console goes on in the script's context.
    QTest::keyClicks(console, QStringLiteral("a"));
    QTest::keyClick(console, Qt::Key_Return);
    // After Return the last line is the new prompt, so the answer stands one above it. It is 6
    // because the variable of the finished script is still known.
    EXPECT_EQ(console->lineText(console->lineCount() - 2), QStringLiteral("6"));
}

TEST(IdeScripts, AFailingScriptNamesItsFileAndLine)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    // The suffix in capitals must find the JavaScript engine too. The first line is valid and the
    // second throws, so the reported line has to be 2.
    CodeEdit *edit = openWith(window, QStringLiteral("bad.JS"), QStringLiteral("var ok = 1;\nnull.x;"));
    ASSERT_NE(edit, nullptr);
    edit->runScript();
    const QStringList printed = printedByTheLastRun(window.scriptConsole());
    // The first printed line is the engine's own wording and is left unchecked; the second must be
    // the file and line. The assertion also keeps at(1) within the list.
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed.at(1), edit->fileName().toString() + QStringLiteral(":2"));
    EXPECT_EQ(window.zorvanStatusBar()->message(),
              QStringLiteral("bad.JS failed; the script console says why"));
}

TEST(IdeScripts, AStopRequestEndsAnEndlessScript)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    // The stop has to be queued before the run, because runScript returns only when the script has
    // ended. The zero timer fires once events are handled during the run.
    QTimer::singleShot(0, window.scriptSystem(), &ScriptSystem::requestStop);
    window.runScript(Path(window.writeFile(QStringLiteral("loop.js"))), QStringLiteral("for (;;) {}"));
    EXPECT_FALSE(window.scriptConsole()->isRunning());
    // A second script must run to its end, so the earlier stop request may not linger and cut off
    // the next run.
    window.runScript(Path(window.writeFile(QStringLiteral("after.js"))), QStringLiteral("3"));
    EXPECT_EQ(printedByTheLastRun(window.scriptConsole()), QStringList({"3"}));
}

TEST(IdeScripts, OtherKindsOfFileHaveNoEngine)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString file = window.writeFile(QStringLiteral("job.py"));
    // The answer has to exist before runScript, which shows a message box and waits for it.
    ScriptedAnswers answers("OK");
    window.runScript(Path(file), QStringLiteral("print(1)"));
    EXPECT_EQ(answers.headings, QStringList({"Can't run script"}));
    EXPECT_TRUE(answers.messages.first().contains(
        QStringLiteral("No script engine registered to run '%1'.").arg(file)));
}

TEST(IdeSyntaxCheck, CAndCppFilesOutsideAProjectAreCheckedWithTheSystemCompiler)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty());
    IdeTestSettings settings;
    {
        // The inner block ends the window's life before the last check, which shows that its
        // checker is no longer found for a file.
        TestIdeWindow window;
        for (const char *name : {"/src/a.c", "/src/a.H", "/src/a.cpp", "/src/a.hpp", "/src/a.cc"})
            EXPECT_EQ(SyntaxChecker::checkerForFile(QString::fromLatin1(name)),
                      window.syntaxChecker())
                << name;
        EXPECT_EQ(SyntaxChecker::checkerForFile(QStringLiteral("/src/a.txt")), nullptr);

        CodeEdit *edit = openWith(window, QStringLiteral("loose.c"),
                                  QStringLiteral("void f(void) {}\nint g(void) { return f() + 1; }"));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->canCheckSyntax());
        EXPECT_EQ(checked(edit),
                  QStringLiteral("Syntax error: void value not ignored as it ought to be"));
        EXPECT_EQ(window.zorvanStatusBar()->message(),
                  QStringLiteral("Syntax error: void value not ignored as it ought to be"));
        EXPECT_EQ(edit->caret(), Pos(1, 21));
        // Lines and columns count from 0. In "int g(void) { return f() + 1; }" the f stands at
        // column 21 and the range ends before column 24, so it covers "f()".
        EXPECT_EQ(edit->diagnosticRanges(), (QList<QPair<Pos, Pos>>({{Pos(1, 21), Pos(1, 24)}})));
        edit->setText(QStringLiteral("int g(void) { return 1; }"));
        EXPECT_EQ(checked(edit), QStringLiteral("No syntax errors detected"));
    }
    // The checker goes with its window.
    EXPECT_EQ(SyntaxChecker::checkerForFile(QStringLiteral("/src/a.c")), nullptr);
}

namespace {

class ProjectCheck : public ::testing::Test
{
protected:
    ProjectCheck()
    {
        // The global log pointer refers to a member of this fixture, so the destructor must reset
        // it before the members are destroyed.
        mainBuildLog = &log;
        host.compiler = QStandardPaths::findExecutable(QStringLiteral("gcc"));
        host.compilerArguments = {QStringLiteral("-DFROM_PROJECT=1")};
        // The solution has one normal file and one that its Common configuration excludes from the
        // build, so both ways of choosing a compiler can be tested side by side.
        const QByteArray solution
            = "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\">\n"
              "  <project Name=\"App\">\n    <file file_name=\"main.c\"/>\n"
              "    <file file_name=\"spare.c\">\n"
              "      <configuration Name=\"Common\" exclude_from_build=\"Yes\"/>\n"
              "    </file>\n  </project>\n"
              "  <configuration Name=\"Debug\"/>\n</solution>\n";
        window.writeFile(QStringLiteral("main.c"));
        window.writeFile(QStringLiteral("spare.c"));
        window.openSolution(window.writeFile(QStringLiteral("s.hvProject"), solution), true);
        window.setActiveProjectByName(QStringLiteral("App"));
        window.setBuildConfiguration(QStringLiteral("Debug"));
    }
    ~ProjectCheck() override
    {
        // The solution is closed while the window, the host and the log still exist; members are
        // destroyed only after this body, in reverse order of declaration.
        projects.closeSolution();
        mainBuildLog = nullptr;
    }

    IdeTestSettings settings;
    ProjectHost host;
    BuildLog log;
    TestIdeWindow window;
    ProjectWindow projects;
};

} // namespace

TEST_F(ProjectCheck, AProjectsFileIsCheckedWithItsCompilerAndOptions)
{
    ASSERT_FALSE(host.compiler.isEmpty());
    const QString main = window.files.filePath(QStringLiteral("main.c"));
    const CompilerCommand command = window.syntaxChecker()->commandFor(main);
    EXPECT_EQ(command.program, host.compiler);
    EXPECT_EQ(command.arguments.value(0), QStringLiteral("-DFROM_PROJECT=1"));
    EXPECT_FALSE(command.arguments.contains(QStringLiteral("-fdiagnostics-format=json")));
    // An excluded file is checked as one outside the project.
    const CompilerCommand spare
        = window.syntaxChecker()->commandFor(window.files.filePath(QStringLiteral("spare.c")));
    // The JSON option marks the command used for loose files, so finding it first shows that the
    // exclusion led away from the project's options.
    EXPECT_EQ(spare.arguments.value(0), QStringLiteral("-fdiagnostics-format=json"));

    CodeEdit *edit = window.openTextFile(Path(main), 0);
    ASSERT_NE(edit, nullptr);
    // An undefined name counts as 0 in #if, so without the project's -DFROM_PROJECT=1 the #error
    // line is reached and the check fails.
    edit->setText(QStringLiteral("#if !FROM_PROJECT\n#error not the project's options\n#endif\nint x;"));
    EXPECT_EQ(checked(edit), QStringLiteral("No syntax errors detected"));
}
