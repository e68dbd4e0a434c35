/*
 * Checks what the IDE window does for its code editors: buffers and arguments for the C parser,
 * undo descriptions, debugger and margin tips, header switching, file comparison and the
 * formatter's log. A typical test writes files through the test window, opens them as editors,
 * calls one window service and reads the result back from the editor, a command or the status bar.
 * Settings are declared before the window, so they outlive it. Several tests point globals, such
 * as the main build log or the file dialog runner, at their own locals and must reset them before
 * those locals are gone.
 */
#include "kindparser.h"
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "project/gccdiagnosticparser.h"
#include "projecthost.h"
#include "simdebugger.h"

#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointgroupitem.h"
#include "debugviews/breakpointwindow.h"
#include "editor/codeedit.h"
#include "editor/codeeditcore.h"
#include "editortools/diffdocument.h"
#include "gui/filedialog.h"
#include "gui/lists/qmylistbox.h"
#include "gui/qundowidget.h"
#include "mainwindow/tool.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanstatusbar.h"
#include "project/buildlog.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"
#include "settings/guitexttable.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A change the editor can undo, described as a paste.
void paste(CodeEdit *edit, const QString &text)
{
    CodeEditCore &core = edit->core();
    // One call makes one transaction and so one undo step; the tests that count steps rely on
    // this. The 2 is what later shows up as "Paste" in the Undo and Redo texts.
    core.beginTransaction(0, 2);
    core.insertAtCaret(text);
    core.endTransaction();
}

// The file is written empty and the text is put in afterwards as an edit, so the editor differs
// from its file on disk. Returns null when the file could not be opened, which callers that use
// the editor assert on.
CodeEdit *openChanged(TestIdeWindow &window, const QString &name, const QString &text)
{
    CodeEdit *edit = window.openTextFile(Path(window.writeFile(name, "")), 0);
    if (edit)
        paste(edit, text);
    return edit;
}

QByteArray contentsOf(const ParserBuffer &entry)
{
    // The size comes from the entry's own length, not from a terminating zero, so a wrong length
    // shows up as a mismatch.
    return QByteArray(entry.contents, int(entry.length));
}

} // namespace

TEST(ParserBuffers, AnUnchangedEditorHasNoneEvenWhenOthersChanged)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    CodeEdit *plain = window.openTextFile(Path(window.writeFile(QStringLiteral("a.c"))), 0);
    openChanged(window, QStringLiteral("b.c"), QStringLiteral("int b;"));
    // Starts at a value that is not the answer, so the 0 expected below proves that the call
    // writes the count even when it returns null.
    unsigned count = 7;
    EXPECT_EQ(window.parserBuffers(plain, &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(window.parserBuffers(nullptr, &count), nullptr);
}

// Five files are open but three buffers are expected: notes.txt is changed but is not C, and
// same.c is C but unchanged. The array is kept between calls: a second call refreshes the entry of
// the editor asked about and leaves the others as they were until the buffers are freed.
TEST(ParserBuffers, TheEditorComesFirstAndOnlyItsTextIsTakenAgainUntilFreed)
{
    IdeTestSettings settings;
    RegisteredKindParsers parsers;
    TestIdeWindow window;
    CodeEdit *a = openChanged(window, QStringLiteral("a.c"), QStringLiteral("int a;"));
    CodeEdit *b = openChanged(window, QStringLiteral("b.c"), QStringLiteral("int b;"));
    openChanged(window, QStringLiteral("notes.txt"), QStringLiteral("not C"));
    window.openTextFile(Path(window.writeFile(QStringLiteral("same.c"))), 0);
    CodeEdit *c = openChanged(window, QStringLiteral("c.c"), QStringLiteral("int c;"));
    ASSERT_TRUE(a && b && c);

    unsigned count = 0;
    ParserBuffer *buffers = window.parserBuffers(a, &count);
    ASSERT_NE(buffers, nullptr);
    ASSERT_EQ(count, 3u);
    const QList<CodeEdit *> order { a, b, c };
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_EQ(QByteArray(buffers[i].fileName), order[int(i)]->fileName().toString().toUtf8());
        // A line end is added to the editor's text, so the six bytes of "int a;" become a buffer
        // of seven.
        EXPECT_EQ(contentsOf(buffers[i]), order[int(i)]->text().toUtf8() + '\n');
    }
    // Both editors change while the buffers are held, so that the next call shows which entries
    // are read anew.
    paste(a, QStringLiteral(" a2"));
    paste(b, QStringLiteral(" b2"));
    // The same array comes back. Entry 0 now has the new text of a, while entry 1 still reads "int
    // b;" although b holds "int b; b2".
    EXPECT_EQ(window.parserBuffers(a, &count), buffers);
    EXPECT_EQ(contentsOf(buffers[0]), "int a; a2\n");
    EXPECT_EQ(contentsOf(buffers[1]), "int b;\n");
    window.freeParserBuffers();
    // Freeing when nothing is held must do nothing.
    window.freeParserBuffers();
    // After the free the array is built afresh, so the text of b that was stale above is now
    // current.
    buffers = window.parserBuffers(a, &count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(contentsOf(buffers[1]), "int b; b2\n");
    window.freeParserBuffers();
}

TEST(SessionSettings, AKeyMatchesOnlyWhenFollowedByTheSign)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    // The longer key stands first on purpose: a lookup that compared only the start of the entry
    // would stop at "fontSize=12" and never reach "font=Mono".
    window.setSessionSettings({ QStringLiteral("fontSize=12"), QStringLiteral("font=Mono") });
    EXPECT_EQ(window.sessionSetting(QStringLiteral("font"), QStringLiteral("none")),
              QStringLiteral("Mono"));
    // With the exact key gone, the longer one must not stand in for it, and the caller's default
    // is returned.
    window.setSessionSettings({ QStringLiteral("fontSize=12") });
    EXPECT_EQ(window.sessionSetting(QStringLiteral("font"), QStringLiteral("none")),
              QStringLiteral("none"));
}

namespace {

// The project's compile arguments name the element they are for.
struct ArgumentsHost : ProjectHost
{
    QStringList compileArguments(ProjectElement *element, const QString &configuration) override
    {
        // For the project App in configuration Debug this gives "-Dfor=App/Debug", so a test can
        // read from the arguments which element the window asked about.
        return { QStringLiteral("-Dfor=") + ProjectSystem::elementName(element) + QLatin1Char('/')
                 + configuration };
    }
};

// Opens a solution with one project, App, and one configuration, Debug, and makes both active. The
// tests then compare the window's arguments with those of expected().
class ParserArguments : public ::testing::Test
{
protected:
    ParserArguments()
    {
        // The global points at a member of this fixture, so the destructor has to clear it before
        // the log is destroyed.
        mainBuildLog = &log;
        const QByteArray solution
            = "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\">\n"
              "  <project Name=\"App\">\n    <file file_name=\"main.c\"/>\n"
              "    <file file_name=\"spare.c\" exclude_from_build=\"Yes\"/>\n  </project>\n"
              "  <configuration Name=\"Debug\"/>\n</solution>\n";
        window.writeFile(QStringLiteral("main.c"), "#include \"board.h\"\n");
        window.writeFile(QStringLiteral("spare.c"));
        window.openSolution(window.writeFile(QStringLiteral("s.hvProject"), solution), true);
        window.setActiveProjectByName(QStringLiteral("App"));
        window.setBuildConfiguration(QStringLiteral("Debug"));
        // Can be read only now, since it belongs to the active project chosen above.
        projectDirectory = ProjectSystem::elementDirectory(projects.getActiveProject());
    }
    // The name the project system gives the element of the file.
    QString elementOf(const QString &file) const
    {
        return ProjectSystem::elementName(ProjectSystem::findElementForFile(
                projects.getActiveProject(), QStringLiteral("Debug"),
                Path(window.files.filePath(file))));
    }
    ~ParserArguments() override
    {
        // The solution is closed while the log is still installed; only then is the global
        // cleared. Both happen before the members are destroyed.
        projects.closeSolution();
        mainBuildLog = nullptr;
    }
    // With a name in "from", the editor is told that it was opened from that file, which is the
    // link the window follows when the editor's own file is not in the project.
    CodeEdit *open(const QString &name, const QString &from = QString())
    {
        CodeEdit *edit = window.openTextFile(Path(window.writeFile(name)), 0);
        if (edit && !from.isEmpty())
            edit->setIncludingFile(window.files.filePath(from));
        return edit;
    }
    // The order matters, as whole lists are compared: the caller's "-x", the host's argument for
    // the element, the project's directory, and last the path of the edited file. The element and
    // the file are separate parameters because a header takes its arguments from another file's
    // element.
    QStringList expected(const QString &element, const QString &file) const
    {
        return { QStringLiteral("-x"), QStringLiteral("-Dfor=") + element + QStringLiteral("/Debug"),
                 QStringLiteral("-working-directory=") + projectDirectory,
                 Path(window.files.filePath(file)).toString() };
    }

    // Members are destroyed in reverse order, so the project window goes first, then the IDE
    // window, and the log, host and settings outlive both.
    IdeTestSettings settings;
    ArgumentsHost host;
    BuildLog log;
    TestIdeWindow window;
    ProjectWindow projects;
    QString projectDirectory;
};

} // namespace

TEST_F(ParserArguments, ComeFromTheFileTheFileItWasOpenedFromOrTheProject)
{
    ASSERT_NE(projects.getActiveProject(), nullptr);
    CodeEdit *main = open(QStringLiteral("main.c"));
    CodeEdit *header = open(QStringLiteral("board.h"), QStringLiteral("main.c"));
    CodeEdit *loose = open(QStringLiteral("loose.c"));
    ASSERT_TRUE(main && header && loose);
    const QStringList start { QStringLiteral("-x") };
    const QString mainElement = elementOf(QStringLiteral("main.c"));
    // An empty name could let the comparisons below agree without any file having been found.
    ASSERT_FALSE(mainElement.isEmpty());
    EXPECT_FALSE(projectDirectory.isEmpty());
    EXPECT_EQ(window.parserArguments(start, main), expected(mainElement, QStringLiteral("main.c")));
    // The header is not in the project, so the element is that of main.c, from which it was
    // opened, while the path at the end stays the header's own.
    EXPECT_EQ(window.parserArguments(start, header), expected(mainElement, QStringLiteral("board.h")));
    // Neither in the project nor opened from another file, so the project's own element, App, is
    // used.
    EXPECT_EQ(window.parserArguments(start, loose), expected(QStringLiteral("App"), QStringLiteral("loose.c")));
    // Without an editor the starting arguments come back unchanged.
    EXPECT_EQ(window.parserArguments(start, nullptr), start);
}

// Each header names the other as its origin and neither is in the project, so following the links
// without a stop would never end. The walk must give up and fall back to the project's element.
TEST_F(ParserArguments, TwoEditorsOpenedFromEachOtherEndTheWalk)
{
    CodeEdit *first = open(QStringLiteral("first.h"), QStringLiteral("second.h"));
    CodeEdit *second = open(QStringLiteral("second.h"), QStringLiteral("first.h"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(window.parserArguments({ QStringLiteral("-x") }, first),
              expected(QStringLiteral("App"), QStringLiteral("first.h")));
}

// The two questions are separate: a C file answers yes to both, an assembly file only to the
// skipped ranges, and a text file to neither.
TEST(CodeModelKinds, CFilesAreParsedAssemblyHasSkippedRangesOnly)
{
    IdeTestSettings settings;
    RegisteredKindParsers parsers;
    TestIdeWindow window;
    struct Row
    {
        const char *name;
        bool parsed;
        bool skipped;
    };
    for (const Row &row : { Row { "main.c", true, true }, Row { "start.s", false, true },
                            Row { "notes.txt", false, false } }) {
        CodeEdit *edit = window.openTextFile(Path(window.writeFile(QLatin1String(row.name))), 0);
        ASSERT_TRUE(edit) << row.name;
        EXPECT_EQ(window.isCParsed(edit), row.parsed) << row.name;
        EXPECT_EQ(window.hasSkippedRanges(edit), row.skipped) << row.name;
    }
}

namespace {

// The window with Undo and Redo commands and buttons, and one code editor
// that is current.
class EditInfo : public ::testing::Test
{
protected:
    EditInfo()
    {
        // The window looks its commands up by number; in these tests 37 is Undo and 38 is Redo.
        window.setAction(37, new ZorvanAction(QStringLiteral("Undo"), QPixmap(),
                                              QStringLiteral("&Undo"), QKeySequence(),
                                              window.actions(), "EditUndo"));
        window.setAction(38, new ZorvanAction(QStringLiteral("Redo"), QPixmap(),
                                              QStringLiteral("&Redo"), QKeySequence(),
                                              window.actions(), "EditRedo"));
        window.setUndoButtons(&undo, &redo);
        edit = window.openTextFile(Path(window.writeFile(QStringLiteral("main.c"), "")), 0);
        // The window is not shown here, so the editor is made current by setting the tracked
        // widget directly instead of waiting for a focus event.
        window.setTrackedFocusWidget(edit);
    }

    IdeTestSettings settings;
    TestIdeWindow window;
    QToolButton undo;
    QToolButton redo;
    CodeEdit *edit = nullptr;
};

} // namespace

// The menu text carries the "&" of the shortcut letter and the tool tip does not: "&Undo Paste"
// against "Undo Paste". Undoing the step moves its description from the Undo command to the Redo
// command.
TEST_F(EditInfo, UndoAndRedoDescribeTheNewestStepOrThatThereIsNone)
{
    ASSERT_TRUE(edit);
    window.updateEditInfo(edit);
    EXPECT_EQ(window.action(37)->menuText(), QStringLiteral("Can't &Undo"));
    EXPECT_EQ(window.action(37)->toolTip(), QStringLiteral("Can't undo"));
    EXPECT_EQ(undo.toolTip(), QStringLiteral("Can't undo"));
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_EQ(window.action(38)->menuText(), QStringLiteral("Can't &Redo"));
    EXPECT_FALSE(redo.isEnabled());

    paste(edit, QStringLiteral("one"));
    window.updateEditInfo(edit);
    EXPECT_EQ(window.action(37)->menuText(), QStringLiteral("&Undo Paste"));
    EXPECT_EQ(undo.toolTip(), QStringLiteral("Undo Paste"));
    EXPECT_TRUE(undo.isEnabled());
    edit->undo();
    window.updateEditInfo(edit);
    EXPECT_EQ(window.action(38)->menuText(), QStringLiteral("&Redo Paste"));
    EXPECT_TRUE(redo.isEnabled());
}

TEST_F(EditInfo, AnEditorThatIsNotCurrentOnlyRepaintsItsButton)
{
    CodeEdit *other = window.openTextFile(Path(window.writeFile(QStringLiteral("other.c"))), 0);
    // Makes the first editor current again after the second was opened.
    window.setTrackedFocusWidget(edit);
    window.updateEditInfo(edit);
    paste(other, QStringLiteral("x"));
    window.updateEditInfo(other);
    // The second editor has a paste to undo, so "&Undo Paste" here would mean that it had
    // overwritten the command of the current editor.
    EXPECT_EQ(window.action(37)->menuText(), QStringLiteral("Can't &Undo"));
}

// Rows count from 0, so row n takes n + 1 steps. From "abcd", row 2 undoes three steps and leaves
// "a"; row -1 means no row and changes nothing; three steps can then be redone, and row 0 redoes
// one, giving "ab".
TEST_F(EditInfo, ChoosingARowUndoesThatManyStepsAndOne)
{
    for (const char *text : { "a", "b", "c", "d" })
        paste(edit, QLatin1String(text));
    ASSERT_NE(undo.menu(), nullptr);
    // No menu really opens in the test, so its signal is sent by hand before the list is read.
    emit undo.menu()->aboutToShow();
    ASSERT_NE(window.undoListWidget(), nullptr);
    EXPECT_EQ(window.undoListWidget()->list()->count(), 4);
    window.undoMultiple(2);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    window.undoMultiple(-1);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    emit redo.menu()->aboutToShow();
    EXPECT_EQ(window.redoListWidget()->list()->count(), 3);
    window.redoMultiple(0);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
}

namespace {

// The window with the simulated engine stopped in main's frame.
class TipWindow : public TestIdeWindow
{
public:
    DebuggerInterface *debuggerInterface() override { return debugger; }
    // Follows the pointer, so setting or clearing it switches the debugger on or off for the
    // window.
    bool isDebuggerActive() override { return debugger != nullptr; }
    SimDebugger *debugger = nullptr;
};

// The debugger is declared before the window and so outlives it. The destructor still clears the
// window's pointer first, so the window is torn down with no debugger active.
class DataTips : public ::testing::Test
{
protected:
    DataTips() : debugger(SimTarget(SimTarget::defaultFixture()))
    {
        edit = window.openTextFile(Path(window.writeFile(QStringLiteral("main.c"))), 0);
        // The engine is in place before the state and the frame are set, so any question the
        // window asks from then on has something to answer it.
        window.debugger = &debugger;
        window.setDebugState(ZorvanWindow::TargetStopped);
        window.selectCallFrame(0);
    }
    ~DataTips() override { window.debugger = nullptr; }

    IdeTestSettings settings;
    SimDebugger debugger;
    TipWindow window;
    CodeEdit *edit = nullptr;
};

} // namespace

TEST_F(DataTips, AValueIsOneLineWithoutExtraFormats)
{
    ASSERT_TRUE(edit);
    window.dataTipRequested(edit, 11, QStringLiteral("x"));
    EXPECT_EQ(edit->tipText(), QStringLiteral("  x = 9  "));
    // A second request adds a line to the tip instead of replacing it; each value keeps two spaces
    // on both sides.
    window.dataTipRequested(edit, 11, QStringLiteral("i"));
    EXPECT_EQ(edit->tipText(), QStringLiteral("  x = 9  \n  i = 3  "));
}

// Goes through a syntax error, a failed memory read, a missing frame and an idle target. Tips add
// up in the editor, so the one check at the end covers all four: a single success would have left
// text behind.
TEST_F(DataTips, FailuresAndAMissingFrameAddNoTip)
{
    debugger.fail(QStringLiteral("evaluateInto"), SimDebugger::Failure::Parser,
                  QStringLiteral("syntax error"));
    window.dataTipRequested(edit, 11, QStringLiteral("x +"));
    debugger.fail(QStringLiteral("evaluateInto"), SimDebugger::Failure::MemoryAccess,
                  QStringLiteral("cannot read"));
    window.dataTipRequested(edit, 11, QStringLiteral("x"));
    // Drops the failures set so far, so that the next request can fail only for its own reason.
    debugger.clearKnobs();
    // A target without frames (no frame chosen is the innermost one).
    window.selectCallFrame(-1);
    debugger.refuse(QStringLiteral("frameAddress"));
    window.dataTipRequested(edit, 11, QStringLiteral("x"));
    debugger.clearKnobs();
    // The engine answers again and frame 0 is chosen, so the idle state alone has to keep the tip
    // away.
    window.setDebugState(ZorvanWindow::Idle);
    window.selectCallFrame(0);
    window.dataTipRequested(edit, 11, QStringLiteral("x"));
    EXPECT_TRUE(edit->tipText().isEmpty());
}

TEST_F(DataTips, WithoutAChosenFrameTheTipIsTheInnermostFramesValue)
{
    // With -1 no frame is chosen, and x still reads 9, the same value as with frame 0.
    window.selectCallFrame(-1);
    window.dataTipRequested(edit, 11, QStringLiteral("x"));
    EXPECT_EQ(edit->tipText(), QStringLiteral("  x = 9  "));
}

TEST(MarginTips, ABreakpointIsDescribedBeforeABuildMessage)
{
    IdeTestSettings settings;
    BuildLog log;
    // A global that points at a local: it is reset at the end, after the inner block has destroyed
    // the window.
    mainBuildLog = &log;
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    {
        TestIdeWindow window;
        BreakpointWindow breakpoints;
        const QString file = window.writeFile(QStringLiteral("led.c"), "a\nb\nc\nd\ne\n");
        CodeEdit *edit = window.openTextFile(Path(file), 0);
        ASSERT_TRUE(edit);
        log.processOutput(file + QStringLiteral(":2:1: error: broken"), true);
        log.processOutput(file + QStringLiteral(":4:1: warning: odd"), true);
        auto *item = new BreakpointListItem(breakpoints.activeGroup(), true);
        item->path = Path(file);
        // The same line as the error above, counted from 1, so row 1 has both a breakpoint and a
        // message to choose from. The breakpoint's text must win.
        item->line = 2;
        breakpoints.changeState(item, BreakpointListItem::Set);
        item->errorText = QStringLiteral("No free hardware comparator");

        struct Row
        {
            int line; // from 0, as the editor asks
            const char *tip;
        };
        for (const Row &row : { Row { 1, "No free hardware comparator" }, Row { 3, "odd" },
                                Row { 4, "" } }) {
            // A new editor for each row starts without a tip, so no text can be left over from the
            // row before. Giving it the file's name is enough for the window to find the
            // breakpoint and messages.
            CodeEdit *fresh = window.newTextEditor(QStringLiteral("Tip%1.c"));
            fresh->setFileName(file, true);
            window.marginTipRequested(fresh, row.line);
            EXPECT_EQ(fresh->tipText(), QLatin1String(row.tip)) << row.line;
        }
        // A request without an editor must simply do nothing.
        window.marginTipRequested(nullptr, 3);
    }
    mainBuildLog = nullptr;
}

namespace {

// Two editor groups, the main one first, the window shown and active.
class HeaderSwitch : public ::testing::Test
{
protected:
    // The group is built on the window, which is declared before it and therefore already exists.
    HeaderSwitch() : opposite(new WindowGroup(&window, "Edit2"))
    {
        window.addWindowGroup(opposite);
        window.setMainEditorGroup(window.edit);
        window.setOppositeEditorGroup(opposite);
        // Supplies the text for the message key, so that a test can compare the status bar with a
        // known sentence.
        texts.setEntries({ { QStringLiteral("messages.zorvan.cant_find_header"),
                             QStringLiteral("No header or source beside this file") } });
        texts.install();
        window.show();
        // Qt gives keyboard focus only within the active window, and the tests depend on which
        // editor has it.
        QApplication::setActiveWindow(&window);
    }
    // The table is a member, so it is taken out of use before it is destroyed.
    ~HeaderSwitch() override { texts.uninstall(); }

    // Sets both the window's tracked widget and the real keyboard focus, then lets pending events
    // run, so that the next command finds this editor current. Returns null if the file did not
    // open.
    CodeEdit *focusOn(const QString &name)
    {
        CodeEdit *edit = window.openTextFile(Path(window.writeFile(name)), 0);
        if (edit) {
            window.setTrackedFocusWidget(edit);
            edit->setFocus();
            QCoreApplication::processEvents();
        }
        return edit;
    }
    // An empty name for a null editor turns a missing counterpart into a failed comparison instead
    // of a crash.
    QString shownName(CodeEdit *edit) const { return edit ? edit->fileName().fileName() : QString(); }

    IdeTestSettings settings;
    TestIdeWindow window;
    WindowGroup *opposite;
    GuiTextTable texts;
};

} // namespace

// Where two candidates exist, the order of preference shows: uart.c comes before uart.cpp, and for
// board.config.h the name cut at its first dot, board.c, comes before board.config.c. Capital
// extensions count too, as MAIN.C and adc.H show. Files stay on disk from row to row, so each row
// uses a base name of its own.
TEST_F(HeaderSwitch, OpensTheFirstCounterpartThatExists)
{
    struct Row
    {
        const char *from;
        QStringList beside;
        const char *opened;
    };
    const Row rows[] = {
        { "uart.h", { "uart.c", "uart.cpp" }, "uart.c" },
        { "spi.c", { "spi.hpp" }, "spi.hpp" },
        { "board.config.h", { "board.c", "board.config.c" }, "board.c" },
        { "MAIN.C", { "MAIN.h" }, "MAIN.h" },
        { "adc.H", { "adc.asm" }, "adc.asm" },
    };
    for (const Row &row : rows) {
        for (const QString &name : row.beside)
            window.writeFile(name);
        ASSERT_TRUE(focusOn(QLatin1String(row.from))) << row.from;
        EXPECT_EQ(shownName(window.goToHeader()), QLatin1String(row.opened)) << row.from;
    }
}

TEST_F(HeaderSwitch, WithoutACounterpartTheStatusBarSaysSo)
{
    for (const char *name : { "alone.c", "readme.txt" }) {
        ASSERT_TRUE(focusOn(QLatin1String(name)));
        // Empties the status bar, so that the second file cannot pass on the message left by the
        // first.
        window.showMessage(QString());
        EXPECT_EQ(window.goToHeader(), nullptr) << name;
        EXPECT_EQ(window.zorvanStatusBar()->currentMessage(),
                  QStringLiteral("No header or source beside this file"))
                << name;
    }
}

TEST_F(HeaderSwitch, OppositeOpensAndMovesIntoTheOtherGroup)
{
    window.writeFile(QStringLiteral("gpio.h"));
    CodeEdit *source = focusOn(QStringLiteral("gpio.c"));
    ASSERT_TRUE(source);
    // The moves below mean something only if the source starts in the main group.
    ASSERT_EQ(WindowGroup::of(source), window.edit);
    window.goToHeaderOpposite();
    CodeEdit *header = window.findCodeEdit(Path(window.files.filePath(QStringLiteral("gpio.h"))));
    ASSERT_TRUE(header);
    EXPECT_EQ(WindowGroup::of(header), opposite);

    // The move acts on the focused window, so the header gets the focus before it is sent back to
    // the main group.
    header->setFocus();
    QCoreApplication::processEvents();
    window.windowMoveOpposite();
    EXPECT_EQ(WindowGroup::of(header), window.edit);

    // A third group that is neither of the two editor groups. With the focus inside it there is no
    // opposite side, so the command must leave both editors where they are.
    auto *tool = new WindowGroup(&window, "Tools");
    window.addWindowGroup(tool);
    auto *field = new QLineEdit(tool);
    tool->addWidget(field, WindowGroup::Focused);
    field->setFocus();
    QCoreApplication::processEvents();
    window.windowMoveOpposite();
    EXPECT_EQ(WindowGroup::of(header), window.edit);
    EXPECT_EQ(WindowGroup::of(source), window.edit);
}

TEST(CompareCommands, FileComparisonIsANewFocusedDocumentOfTheMainGroup)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    window.toolDiffClicked();
    const QList<DiffDocument *> documents = window.findChildren<DiffDocument *>();
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents.first()->windowTitle(), QStringLiteral("File Comparison"));
    EXPECT_EQ(WindowGroup::of(documents.first()), window.edit);
    EXPECT_EQ(window.edit->currentWindow(), documents.first());
    // The document's message signal must already be connected to the window's status bar.
    emit documents.first()->message(QStringLiteral("2 differences"));
    EXPECT_EQ(window.zorvanStatusBar()->currentMessage(), QStringLiteral("2 differences"));
}

TEST(CompareCommands, AnUnreadableLoadFileGivesABoxAndTheWindowGoesOn)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QString readable = window.writeFile(QStringLiteral("a.bin"), QByteArray(16, '\x5a'));
    const QString missing = window.files.filePath(QStringLiteral("missing.bin"));
    // Answers for the two file questions, in order; once they are used up the dialog counts as
    // cancelled.
    QStringList asked { readable, missing };
    // The runner is kept outside this test and refers to the local list, so it is removed again
    // right after the comparison.
    setFileDialogRunner([&](const FileDialogRequest &) {
        FileDialogAnswer answer;
        answer.accepted = !asked.isEmpty();
        if (answer.accepted)
            answer.files.append(asked.takeFirst());
        return answer;
    });
    ScriptedAnswers answers("OK");
    window.binaryCompare();
    setFileDialogRunner({});
    // One box, for the missing file only; the empty list below shows that both files were asked
    // for first.
    EXPECT_EQ(answers.headings.size(), 1);
    EXPECT_TRUE(asked.isEmpty());
}

TEST(Tools, TheFormattersLogReceivesTheCodeFormattersMessages)
{
    IdeTestSettings settings;
    {
        TestIdeWindow window;
        window.addTool(new Tool(QStringLiteral("Lint"), QStringLiteral("&Lint"), QKeySequence(),
                                &window, "Lint"));
        // An ordinary tool leaves the formatter's log unset; only adding the formatter tool sets
        // it.
        EXPECT_EQ(CodeEdit::formatterLog(), nullptr);
        auto *formatter = new CodeFormatterTool(QStringLiteral("Format"), QStringLiteral("&Format"),
                                                QKeySequence(), &window, "Format");
        window.addTool(formatter);
        EXPECT_EQ(CodeEdit::formatterLog(), formatter->buildLog());
    }
    // The log belongs to a tool of the window that has just been destroyed, so the static pointer
    // must be null again and not dangle.
    EXPECT_EQ(CodeEdit::formatterLog(), nullptr);
}
