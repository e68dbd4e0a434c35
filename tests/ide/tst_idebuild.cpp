// The build commands over real processes ("true", "false", make): kinds and
// their targets and flags, refusals, the status counts, the memory summary
// and the makefile export.
#include "scriptedcodeedit.h"
#include "solutionfixture.h"

#include "buildhost.h"
#include "project/gccdiagnosticparser.h"
#include "common/qtprinters.h"
#include "common/scriptedanswers.h"
#include "editor/codeedit.h"
#include "editortools/historymanager.h"
#include "editortools/historywindow.h"
#include "gui/lists/hyperlinklistviewitem.h"
#include "foundation/debugger/outputfileinfo.h"
#include "foundation/debugger/sectioninformation.h"
#include "foundation/debugger/segmentinformation.h"
#include "gui/images/imagecatalogue.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3popupmenu.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/zorvanstatusbar.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/memorysummarylistviewitem.h"
#include "project/outputlog.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "project/buildlog_p.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// One segment "RAM" at 0x1000 of 0x100 bytes and one section inside it.
class FixedLayout : public OutputFileInfo
{
public:
    // The caller's list takes ownership of the segment. With start 0x1000 and size 0x100 its last
    // address is 0x10ff.
    void segments(std::vector<std::unique_ptr<SegmentInformation>> &out) override
    {
        auto ram = std::make_unique<SegmentInformation>();
        // Both names are set because sections are matched to a segment by m_secondName; the
        // SectionsWithin tests below set that one alone.
        ram->m_name = ram->m_secondName = QStringLiteral("RAM");
        ram->m_start = 0x1000;
        ram->m_size = 0x100;
        out.push_back(std::move(ram));
    }
    void sections(std::vector<std::unique_ptr<SectionInformation>> &out) override
    {
        // The section names its segment "RAM" and runs from 0x1010 to 0x102f, so it lies whole
        // inside the segment, 0x10 bytes from its start.
        out.push_back(std::make_unique<SectionInformation>("data", "RAM", 0x1010, 0x20, 0x20));
    }
};

// Shows each step on the window's status bar, as a host's progress does.
class StepShowingIdler : public EventLoopIdler
{
public:
    explicit StepShowingIdler(ZorvanWindow *window) : m_window(window) { }
    // The library's own step handling runs first, then the step's text replaces what the status
    // bar showed. AFailedBuildShowsItsResultAndItsErrorsLines depends on this: without a step
    // message on the bar, its check that the result took over would prove nothing.
    void beginStep(ProjectElement *element, const QString &status, const QString &configuration,
                   int flags) override
    {
        EventLoopIdler::beginStep(element, status, configuration, flags);
        m_window->showMessage(status);
    }

private:
    // Not owned. The window makes this idler itself in createBuildIdler and passes its own
    // address.
    ZorvanWindow *m_window;
};

// A window that supplies the fixture's slots, idler and memory layout through virtual factories,
// and records what the build asks of its host: how often the output file was read and which debug
// sessions were wanted.
class BuildWindow : public TestIdeWindow
{
public:
    explicit BuildWindow(BuildHost *host) : m_host(host) { }
    // Both arguments are ignored, so a build with "true", which writes no program, still gets a
    // memory layout. The object belongs to the caller until it comes back through
    // releaseOutputFileInfo.
    OutputFileInfo *outputFileInfo(const Path &, bool) override
    {
        ++infoRequests;
        return new FixedLayout;
    }
    // Pairs with the new in outputFileInfo.
    void releaseOutputFileInfo(OutputFileInfo *info) override { delete info; }
    // No debugger is started; the request is kept as text, for example "A 3" for project A in mode
    // 3.
    void debugProject(ProjectElement *project, const QString &, int mode) override
    {
        debugged.append(QStringLiteral("%1 %2").arg(ProjectSystem::elementName(project)).arg(mode));
    }
    int infoRequests = 0;
    QStringList debugged;
    // When set, the slots are made by it and the window keeps the library's
    // idler, as a host that makes no idler of its own.
    std::function<std::unique_ptr<Builder>(int index)> hostBuilder;

protected:
    // The log is read from the global when the slot is made, so mainBuildLog must already be set
    // by then. The fixture's constructor sees to that.
    std::unique_ptr<Builder> createBuilder(int index) override
    {
        if (hostBuilder)
            return hostBuilder(index);
        return std::make_unique<QueueBuilder>(m_host, mainBuildLog, index);
    }
    // The same switch as in createBuilder: a test that sets hostBuilder gets its own slots
    // together with the library's idler, never a mixture with StepShowingIdler.
    std::unique_ptr<Idler> createBuildIdler() override
    {
        if (hostBuilder)
            return TestIdeWindow::createBuildIdler();
        return std::make_unique<StepShowingIdler>(this);
    }

private:
    // Not owned; the fixture declares its host before the window, so the host outlives it.
    BuildHost *m_host;
};

// A solution "Sol" with one configuration, "Debug", in a temporary folder, and a window, log and
// project tree around it. A test adds projects, calls showTree, changes the tools or the generator
// if it needs to, and then builds.
class BuildTest : public ::testing::Test
{
protected:
    BuildTest()
    {
        // The slots take their log from this global, so it is set before a test can start a build.
        mainBuildLog = &log;
        // Links in the temporary folder's path are resolved here, because tests compare paths
        // under root with the locations that messages carry.
        root = QDir(window.files.path()).canonicalPath();
        solution = host.newSolution(root + "/sol.hvProject", "Sol");
        ProjectHost::addConfiguration(solution, "Debug");
        // "true" ignores its arguments and exits with 0, so compiles and links succeed quickly but
        // write no files. Tests that need objects, programs or diagnostics put gcc here instead.
        host.compiler = {"true"};
        host.linker = {"true"};
    }
    ~BuildTest() override
    {
        // The solution is closed while the host, the window and the log are still alive; members
        // are destroyed only after this body ends.
        projects.closeSolution();
        // Cleared before the log member is destroyed, so the global does not outlive what it
        // points to.
        mainBuildLog = nullptr;
    }

    // Adds a project whose folder has the project's name and holds a main.c that compiles and
    // links. The element belongs to the solution.
    ProjectElement *addProject(const QString &name)
    {
        ProjectElement *project = ProjectHost::addProject(solution, name);
        // The folder property is what makes the relative name "main.c" below mean name/main.c, the
        // place the file is written to.
        ProjectHost::setValue(project, "Common",
                              host.roleClass(ProjectSystem::ProjectDirectoryRole), name);
        window.writeFile(name + "/main.c", "int main(void) { return 0; }\n");
        ProjectHost::addFile(project, QStringLiteral("main.c"));
        return project;
    }
    // The tree over the model; the first project active and selected.
    void showTree(ProjectElement *active)
    {
        // The order counts: the projects are mapped and the rows built before active->listItem is
        // read, and the active project is set before the row is made current. Tests add their
        // projects and files first and call this last.
        host.mapProjects();
        int count = 0;
        projects.buildItems(solution, nullptr, nullptr, 0, count);
        auto *item = dynamic_cast<ProjectItem *>(active->listItem);
        projects.setActiveProjectItem(item);
        projects.tree()->setCurrentItem(item);
    }
    QStringList logTexts() const { return testsupport::topLevelTexts(log); }
    // Looks only at the log's top-level rows and tells the summary by its type, not its text.
    bool hasSummary() const
    {
        for (Q3ListViewItem *row = log.listView()->firstChild(); row; row = row->nextSibling())
            if (dynamic_cast<MemorySummaryListViewItem *>(row))
                return true;
        return false;
    }

    // Members are built in this order and destroyed in reverse, so the window, which holds the
    // host's address, goes before the host, and the project tree goes before both.
    IdeTestSettings settings;
    BuildHost host;
    BuildLog log;
    BuildWindow window {&host};
    ProjectWindow projects;
    QString root;
    ProjectElement *solution = nullptr;
};

// gcc is used here because the second build can be up to date only if the first one left real
// files behind. The results show the numbering: 1 for a completed build, 0 when there was nothing
// to do.
TEST_F(BuildTest, BuildingTheActiveProjectReportsCompleteThenUpToDate)
{
    showTree(addProject("A"));
    host.compiler = {"gcc"};
    host.linker = {"gcc"};
    EXPECT_TRUE(window.build(7, false, false));
    EXPECT_EQ(window.lastBuildResult(), 1);
    EXPECT_TRUE(logTexts().contains("Build complete")) << logTexts().join('|').toStdString();
    EXPECT_EQ(window.debugState(), ZorvanWindow::Idle);
    EXPECT_TRUE(window.build(7, false, false));
    EXPECT_EQ(window.lastBuildResult(), 0);
    EXPECT_TRUE(logTexts().contains("Build up to date"));
}

TEST_F(BuildTest, TheErrorsWindowListsTheBuildsLocatedErrorsAndWarnings)
{
    ErrorsWindow *errors = window.errorsWindow();
    ASSERT_NE(errors, nullptr);
    // Asking twice gives the same window, so a caller may fetch it anew each time.
    EXPECT_EQ(window.errorsWindow(), errors);
    EXPECT_EQ(errors->objectName(), QStringLiteral("ErrorsWindow"));
    EXPECT_EQ(errors->windowTitle(), QStringLiteral("Errors"));
    EXPECT_EQ(errors->store(), window.errorsHistory());
    EXPECT_EQ(errors->view()->columnList(), QList<int>({ 1, 20, 19 }));

    // Adds one message to the log as a tool's output would, with a full path under root. The line
    // number is stored as given and comes back unchanged below.
    const auto result = [&](const char *file, int line, const char *title, int severity) {
        Bookmark record;
        record.setLocation(root + QLatin1Char('/') + QLatin1String(file));
        record.setLine(line);
        record.setTitle(QString::fromLatin1(title));
        record.setSeverity(severity);
        log.addResult(record, 0);
    };
    result("main.c", 7, "'x' undeclared", Bookmark::Error);
    result("util.c", 2, "unused variable 'y'", Bookmark::Warning);
    // The note has a file and a line too, but the list takes only errors and warnings, so it must
    // be missing from the result.
    result("main.c", 3, "declared here", Bookmark::Note);
    result("main.c", 1, "implicit declaration", Bookmark::Warning);
    // An error without a file or a line: it stays in the log and must not reach the list either.
    log.addError(QStringLiteral("Build failed"));
    // Copies the log's located errors and warnings to the history that the errors window shows.
    // Five entries were added; three are expected.
    window.collectBuildErrors();
    QStringList listed;
    // The entries come sorted by file name and then by line, not in the order they were logged:
    // main.c:1 was added last of the located ones and comes first.
    for (Bookmark entry : window.errorsHistory()->history({ 5, 20, 0 }, 100))
        listed.append(QStringLiteral("%1:%2 %3").arg(entry.fieldText(5)).arg(entry.line()).arg(entry.title()));
    EXPECT_EQ(listed, QStringList({ "main.c:1 implicit declaration", "main.c:7 'x' undeclared",
                                    "util.c:2 unused variable 'y'" }));
    // Its list has a row for each, which opens its file.
    errors->view()->populate();
    // Each cast that succeeds adds 1, so rows of another type, such as headings, are not counted.
    int links = 0;
    for (Q3ListViewItemIterator it(errors->view()); it.current(); ++it)
        links += dynamic_cast<HyperlinkListViewItem *>(it.current()) != nullptr;
    EXPECT_EQ(links, 3);

    // A build replaces them with its own: a clean one leaves none.
    showTree(addProject("A"));
    EXPECT_TRUE(window.build(7, false, false));
    EXPECT_EQ(window.errorsHistory()->count(), 0);
}

// A build that gcc fails: the status bar no longer shows the step that was
// running but the result, and the errors window gives each error's line.
TEST_F(BuildTest, AFailedBuildShowsItsResultAndItsErrorsLines)
{
    // The log keeps only a pointer to this local parser, and the log outlives the test body. That
    // is why the parser is taken away again after the build.
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    ProjectElement *project = addProject("A");
    // The undeclared name stands on the third line, which is where the "3" expected below comes
    // from.
    window.writeFile("A/main.c", "int main(void)\n{\n    return missing;\n}\n");
    showTree(project);
    host.compiler = {"gcc"};
    host.linker = {"gcc"};
    window.show();
    EXPECT_FALSE(window.build(7, false, false));
    log.setDiagnosticParser(nullptr);
    EXPECT_EQ(window.zorvanStatusBar()->currentMessage(), QStringLiteral("Build failed"));

    window.viewErrors();
    ErrorsWindow *errors = window.errorsWindow();
    errors->view()->populate();
    QStringList lines;
    // Rows without a link are passed over. Text column 1 is the second one shown, and it holds the
    // line number.
    for (Q3ListViewItemIterator it(errors->view()); it.current(); ++it)
        if (dynamic_cast<HyperlinkListViewItem *>(it.current()))
            lines.append(it.current()->text(1));
    EXPECT_EQ(lines, QStringList({"3"}));
}

// The idler keeps the window turning while a build runs, so Build can be
// chosen again meanwhile: that build is refused, and the running one ends
// with its log as it would have.
TEST_F(BuildTest, ABuildAskedForWhileOneRunsIsRefused)
{
    showTree(addProject("A"));
    // The build appends its own arguments to this list. The last "sh" becomes the script's $0 and
    // the appended ones its parameters, which "sleep 1" ignores, so the compile just takes a
    // second.
    host.compiler = {"/bin/sh", "-c", "sleep 1", "sh"};
    // Empty until the timer has run, which tells a refused build (false) from one that was never
    // asked for.
    std::optional<bool> second;
    bool askedWhileBuilding = false;
    // At 200 ms the one-second compile is still running. The timer can fire only because the idler
    // handles events inside build, so the second call is nested in the first.
    QTimer::singleShot(200, &window, [&] {
        askedWhileBuilding = window.debugState() == ZorvanWindow::Building;
        second = window.build(0, true, false);
    });
    EXPECT_TRUE(window.build(7, false, false));
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(askedWhileBuilding);
    EXPECT_FALSE(*second);
    // The refused request must leave no trace: the running build still ends with result 1 and a
    // single "Build complete" row.
    EXPECT_EQ(window.lastBuildResult(), 1);
    EXPECT_EQ(logTexts().filter("Build complete").size(), 1) << logTexts().join('|').toStdString();
}

// A slot that starts its commands and is asked when they end; it counts the
// questions, and after far more of them than a sleeping scheduler asks, or a
// minute, it gives up (kills its command and says it ended) so that a
// scheduler that spins fails the test instead of hanging it.
class CountingQueueBuilder : public QueueBuilder
{
public:
    using QueueBuilder::QueueBuilder;
    // The questions are counted per slot over the whole build, while the clock starts again with
    // each command.
    bool commandFinished(ProjectElement *element, const QString &configuration) override
    {
        ++questions;
        if (questions > 200000 || clock.hasExpired(60000)) {
            gaveUp = true;
            // The command is killed before the answer true, so the scheduler may go on without a
            // process left running behind it.
            queue.kill();
            return true;
        }
        return QueueBuilder::commandFinished(element, configuration);
    }
    void startCommand(const QString &directory, const QStringList &arguments,
                      const QString &extra) override
    {
        // Started before the process, so the minute covers the command from its beginning.
        clock.start();
        QueueBuilder::startCommand(directory, arguments, extra);
    }

    int questions = 0;
    bool gaveUp = false;
    QElapsedTimer clock;
};

// A slot that runs each command to its end in command, as a host that
// overrides nothing else.
class WaitingBuilder : public NullBuilder
{
public:
    // Blocks until the process ends, with no time limit (-1), so the command is over when the
    // scheduler gets control back. The line is recorded after that, so each slot's list is in the
    // order its commands ended.
    void command(const QString &directory, const QStringList &arguments,
                 const QString &) override
    {
        QProcess process;
        process.setWorkingDirectory(directory);
        process.start(arguments.first(), arguments.mid(1));
        process.waitForFinished(-1);
        ran.append(arguments.join(QLatin1Char(' ')));
    }
    QStringList ran;
};

// A host that starts make and returns, but keeps the library's idler: the
// build ends as make does, and meanwhile the scheduler sleeps on it instead
// of asking again and again (a second of sleep asks a few dozen times).
TEST_F(BuildTest, TheLibrarysIdlerLetsAStartedCommandEndWithoutSpinning)
{
    showTree(addProject("A"));
    host.compiler = {"/bin/sh", "-c", "sleep 1", "sh"};
    // Plain pointers beside the slots, which the window owns. They are read after the build, so
    // they rely on the window keeping its slots until then.
    std::vector<CountingQueueBuilder *> made;
    // Called once for each slot. The pointer is noted before the unique_ptr is handed over, as it
    // cannot be taken from it afterwards.
    window.hostBuilder = [&](int index) {
        auto builder = std::make_unique<CountingQueueBuilder>(projectSystem, mainBuildLog, index);
        made.push_back(builder.get());
        return builder;
    };
    EXPECT_TRUE(window.build(7, false, false));
    EXPECT_EQ(window.lastBuildResult(), 1);
    EXPECT_TRUE(logTexts().contains("Build complete")) << logTexts().join('|').toStdString();
    int questions = 0;
    for (CountingQueueBuilder *slot : made) {
        EXPECT_FALSE(slot->gaveUp) << slot->index;
        questions += slot->questions;
    }
    // The lower bound shows that the scheduler really asked this slot class; without it a build
    // that never used the slots would pass. The upper bound leaves much room above the few dozen
    // questions expected.
    EXPECT_GT(questions, 0);
    EXPECT_LT(questions, 2000);
}

// A host whose slots wait in command, with the library's idler: every
// command runs, in order, and the build completes.
TEST_F(BuildTest, TheLibrarysIdlerBuildsWithSlotsThatWaitInCommand)
{
    ProjectElement *project = addProject("A");
    // A second source makes two compiles and one link, the three commands counted at the end. The
    // file is added before showTree so that the tree is built with it.
    window.writeFile("A/util.c", "int util(void) { return 1; }\n");
    ProjectHost::addFile(project, QStringLiteral("util.c"));
    showTree(project);
    std::vector<WaitingBuilder *> made;
    window.hostBuilder = [&](int) {
        auto builder = std::make_unique<WaitingBuilder>();
        made.push_back(builder.get());
        return builder;
    };
    EXPECT_TRUE(window.build(7, false, false));
    EXPECT_EQ(window.lastBuildResult(), 1);
    QStringList ran;
    // The lists are joined slot by slot, whatever their times, so each source is looked for by
    // name and counted: exactly one command must mention it.
    for (WaitingBuilder *slot : made)
        ran += slot->ran;
    EXPECT_EQ(ran.filter("main.c").size(), 1) << ran.join('|').toStdString();
    EXPECT_EQ(ran.filter("util.c").size(), 1) << ran.join('|').toStdString();
    // The link comes after both compiles, in whichever slot.
    ASSERT_EQ(ran.size(), 3) << ran.join('|').toStdString();
}

struct ClosingCase
{
    const char *name;
    // Gets the path of a second solution file as well; only the case that opens another solution
    // uses it.
    std::function<void(BuildWindow &, const QString &other)> close;
};

class ClosingWhileBuilding : public BuildTest, public ::testing::WithParamInterface<ClosingCase>
{
};

// Exit, Close Solution and opening another solution while a build runs
// would free the elements the build still reads: the build is stopped
// instead, and the solution and the window stay.
TEST_P(ClosingWhileBuilding, StopsTheBuildAndKeepsTheSolution)
{
    showTree(addProject("A"));
    // The window has to be visible before the build, or the last check, that it is still visible,
    // would mean nothing.
    window.show();
    host.compiler = {"/bin/sh", "-c", "sleep 2", "sh"};
    // A small but complete solution named "Other", written before the build so that the timer's
    // action has only to open it.
    const QString other = window.writeFile(
        "other.hvProject", "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"Other\" target=\"8\">\n"
                           "  <configuration Name=\"Debug\" />\n  <project Name=\"B\" />\n</solution>\n");
    bool askedWhileBuilding = false;
    // The action runs inside the build's own event loop, about 200 ms into a compile of two
    // seconds. It returns to a build that is still on the stack and still uses the solution's
    // elements.
    QTimer::singleShot(200, &window, [&] {
        askedWhileBuilding = window.debugState() == ZorvanWindow::Building;
        GetParam().close(window, other);
    });
    EXPECT_FALSE(window.build(7, false, false));
    EXPECT_TRUE(askedWhileBuilding);
    // 3 is the cancelled result, as in BuildEndings below, and not 2, which a failed command
    // gives.
    EXPECT_EQ(window.lastBuildResult(), 3);
    ASSERT_NE(projectSystem->solution(), nullptr);
    // The name tells the kept solution from the one that OpenAnotherSolution would have loaded in
    // its place.
    EXPECT_EQ(ProjectSystem::elementName(projectSystem->solution()), QStringLiteral("Sol"));
    EXPECT_TRUE(window.isVisible());
}

// Four ways to the same danger. TitleBarClose goes through the widget's close and its close event,
// the other three through the window's commands. The function at the end turns each name into the
// test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, ClosingWhileBuilding,
    ::testing::Values(
        ClosingCase {"Exit", [](BuildWindow &window, const QString &) { window.exit(); }},
        ClosingCase {"CloseSolution",
                     [](BuildWindow &window, const QString &) { window.closeSolution(); }},
        ClosingCase {"OpenAnotherSolution",
                     [](BuildWindow &window, const QString &other) {
                         window.openSolution(other, true);
                     }},
        ClosingCase {"TitleBarClose", [](BuildWindow &window, const QString &) { window.close(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// The three-argument build comes first, because a summary left in the log by the other would spoil
// its check. With both flags false the output file is not even asked for, hence the count of 0.
TEST_F(BuildTest, OnlyTheOneArgumentBuildShowsTheMemorySummary)
{
    showTree(addProject("A"));
    EXPECT_TRUE(window.build(7, false, false));
    EXPECT_FALSE(hasSummary());
    EXPECT_EQ(window.infoRequests, 0);
    EXPECT_TRUE(window.build(7));
    EXPECT_TRUE(hasSummary());
}

TEST_F(BuildTest, BuildActiveProjectBuildsItWithTheMemorySummary)
{
    showTree(addProject("A"));
    window.buildActiveProject();
    // Something in this list shows that the build reached the host's generator and did more than
    // print a summary.
    EXPECT_FALSE(host.generated.isEmpty());
    EXPECT_TRUE(hasSummary());
}

TEST_F(BuildTest, RefreshPropertiesRereadsTheSelectedItemsRows)
{
    ProjectElement *project = addProject("A");
    showTree(project);
    auto *item = dynamic_cast<ProjectItem *>(project->listItem);
    ASSERT_NE(item, nullptr);
    // Cleared first, so the flag checked below can only have been set by refreshProperties. With
    // null for both arguments it works on the current row, which showTree has chosen.
    item->refreshFlags = 0;
    window.refreshProperties(nullptr, nullptr);
    EXPECT_TRUE(item->refreshFlags & ProjectItem::PropertyGroupRefresh);
}

TEST_F(BuildTest, BuildAndDebugStartsTheActiveProjectAfterASuccess)
{
    showTree(addProject("A"));
    // The first run succeeds and asks for one session in mode 3. The second fails in the compiler
    // ("false" exits with 1), so the list must still have one entry, not two.
    window.buildAndDebug();
    EXPECT_EQ(window.debugged, QStringList {"A 3"});
    host.compiler = {"false"};
    window.buildAndDebug();
    EXPECT_EQ(window.debugged.size(), 1);
    EXPECT_TRUE(logTexts().contains("Build failed"));
}

TEST_F(BuildTest, WhileDebuggingNothingIsBuilt)
{
    showTree(addProject("A"));
    // Only the window's state is changed; no target exists. The state alone has to be enough to
    // refuse the build.
    window.setDebugState(ZorvanWindow::TargetRunning);
    // Must exist before the build is asked for: it answers the message box with "OK" and keeps its
    // heading and text for the checks.
    ScriptedAnswers answers("OK");
    EXPECT_FALSE(window.build(0));
    EXPECT_EQ(answers.headings, QStringList {"Build cancelled"});
    EXPECT_TRUE(answers.messages.first().contains("You cannot build while debugging."));
    EXPECT_TRUE(host.generated.isEmpty());
}

TEST_F(BuildTest, ARefusedSaveEndsBeforeTheLogIsCleared)
{
    showTree(addProject("A"));
    log.addMessage(QStringLiteral("earlier"));
    // The test window makes editors of this class, which is what the cast relies on; failSave is a
    // member of it.
    auto *edit = static_cast<ScriptedCodeEdit *>(
        window.openTextFile(Path(window.writeFile("x.c")), 0));
    edit->setText(QStringLiteral("changed"));
    // An edited document is what brings the save about. A build saves before it clears the log or
    // generates anything, so when the save is refused the "earlier" row is still there, alone.
    edit->setModified();
    edit->failSave = true;
    EXPECT_FALSE(window.build(0));
    EXPECT_EQ(logTexts(), QStringList {"earlier"});
    EXPECT_TRUE(host.generated.isEmpty());
}

TEST_F(BuildTest, AKeptLogIsLeftOnceAndClearedNextTime)
{
    showTree(addProject("A"));
    log.addMessage(QStringLiteral("earlier"));
    // Works for one build only: the build that honours it sets it back to false, so the next one
    // clears the log as usual.
    window.keepLog = true;
    window.build(0);
    EXPECT_TRUE(logTexts().contains("earlier"));
    EXPECT_FALSE(window.keepLog);
    window.build(0);
    EXPECT_FALSE(logTexts().contains("earlier"));
}

// One kind of clean and what build must answer when its command fails. The recorded result is 2 in
// every case; only the returned value differs between batch and single kinds.
struct CleanCase
{
    const char *name;
    int kind;
    bool expected;
};

class FailingClean : public BuildTest, public ::testing::WithParamInterface<CleanCase>
{
};

TEST_P(FailingClean, BatchCleansAnswerTrueAnyway)
{
    showTree(addProject("A"));
    // Replaces the host's generator, so whatever the kind, the step runs one command that exits
    // with 1. Returning true reports that there was work to do.
    host.generator = [this](ProjectElement *, const QString &, Builder *builder, Idler *,
                            unsigned) {
        builder->command(root, {QStringLiteral("false")}, QString());
        return true;
    };
    EXPECT_EQ(window.build(GetParam().kind), GetParam().expected);
    EXPECT_EQ(window.lastBuildResult(), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailingClean,
                         ::testing::Values(CleanCase {"SolutionBatch", 5, true},
                                           CleanCase {"ActiveBatch", 13, true},
                                           CleanCase {"SelectedBatch", 24, true},
                                           CleanCase {"Solution", 2, false},
                                           CleanCase {"Active", 9, false},
                                           CleanCase {"Selected", 20, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A build kind and the exact flags its slots must carry. All rows share 0x008; Rebuild adds 0x002
// to it, RebuildAfterFiles adds 0x010 to Rebuild's, and Analyze adds 0x040 to Build's.
struct FlagCase
{
    const char *name;
    int kind;
    unsigned flags;
};

class RequestFlags : public BuildTest, public ::testing::WithParamInterface<FlagCase>
{
};

TEST_P(RequestFlags, EverySlotCarriesTheKindsFlags)
{
    showTree(addProject("A"));
    window.build(GetParam().kind);
    // Read after the build has ended, so the slot has to keep the flags of its last request. The
    // comparison is exact: an extra flag fails it too.
    EXPECT_EQ(window.builderSlot(0)->buildFlags, GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RequestFlags,
                         ::testing::Values(FlagCase {"Build", 0, 0x008},
                                           FlagCase {"Rebuild", 1, 0x00a},
                                           FlagCase {"Clean", 2, 0x00f},
                                           FlagCase {"RebuildAfterFiles", 10, 0x01a},
                                           FlagCase {"Analyze", 26, 0x048}),
                         [](const auto &info) { return std::string(info.param.name); });

// Records the entries of the menus it is shown and chooses the entry of
// that text, if any.
class RecordingChooser : public PopupMenuChooser
{
public:
    // Installs itself as the log's one global chooser and is taken out again by the destructor, so
    // two of these must not exist at the same time.
    explicit RecordingChooser(QString wanted) : m_wanted(std::move(wanted))
    {
        setBuildLogMenuChooser(this);
    }
    ~RecordingChooser() override { setBuildLogMenuChooser(nullptr); }
    // Stands in for showing the menu, which would wait for the user. Each call starts the list
    // afresh, so entries describes the latest menu only.
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        entries.clear();
        int chosen = -1;
        for (int i = 0; i < menu->count(); ++i) {
            // Entries with a negative id are skipped: they cannot be chosen, and -1 is also the
            // answer for choosing nothing.
            const int id = menu->idAt(i);
            if (id < 0)
                continue;
            const QString text = menu->text(id);
            entries.append(text + (menu->isItemEnabled(id) ? "" : " (off)"));
            // The comparison uses the bare text, without " (off)" but with any ampersand in it. A
            // disabled entry is answered too, which lets a test check that choosing it has no
            // effect.
            if (text == m_wanted)
                chosen = id;
        }
        return chosen;
    }
    QStringList entries;

private:
    QString m_wanted;
};

namespace {

// Finds the first top-level row with exactly this text, or null. Rows of other types, such as the
// memory summary, are passed over.
BuildLogItem *topLevelRow(BuildLog &log, const QString &text)
{
    for (Q3ListViewItem *row = log.listView()->firstChild(); row; row = row->nextSibling())
        if (auto *item = dynamic_cast<BuildLogItem *>(row); item && item->itemText() == text)
            return item;
    return nullptr;
}

// A right click on the row, as the list view gets it from the mouse.
void rightClick(BuildLog &log, BuildLogItem *row)
{
    Q3ListView *list = log.listView();
    // A row scrolled out of view has no valid rectangle, so it is brought into view before its
    // centre is taken.
    list->ensureItemVisible(row);
    const QPoint at = list->itemRect(row).center();
    // The event needs the point twice, in the viewport's coordinates and on the screen. It is
    // sent, not posted, so the menu has been through the chooser by the time this function
    // returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &event);
}

// An Output window with the log attached as the guide says; the log, the
// fixture's, leaves it again before the window goes.
struct AttachedLog
{
    // The window must know its output window before the log is attached, since the log becomes a
    // page of it.
    AttachedLog(IdeWindow &window, BuildLog &log) : output(&window, "Output"), log(log)
    {
        window.setOutputWindow(&output);
        window.attachLog(&log, QStringLiteral("&Build"));
    }
    // A widget deletes its children. This body runs before the output member is destroyed, so the
    // log has left by then and is destroyed once, by the fixture.
    ~AttachedLog() { log.setParent(nullptr); }

    OutputWindow output;
    BuildLog &log;
};

// A message's record and its row, as the log holds them.
struct LoggedMessage
{
    // The bookmark is a value that stays valid by itself. The item is a row owned by the log's
    // list and may be null, so it must not be used after the log is cleared.
    Bookmark bookmark;
    BuildLogItem *item = nullptr;
};

// Bookmarks and rows are two views of the same messages under the same index, so entry i of both
// belongs together.
QList<LoggedMessage> loggedMessages(const BuildLog &log)
{
    QList<LoggedMessage> messages;
    for (int i = 0; i < log.messageCount(); ++i)
        messages.append({log.messageBookmark(i), log.messages()[size_t(i)].item});
    return messages;
}

// The title must match whole, without the file, line or severity that the tool wrote around it.
// The first match wins.
std::optional<LoggedMessage> messageTitled(const BuildLog &log, const QString &title)
{
    for (const LoggedMessage &message : loggedMessages(log))
        if (message.bookmark.title() == title)
            return message;
    return std::nullopt;
}

} // namespace

// A link that fails on a variable without a definition, in a host set up as
// the guide says (the log attached as "&Build", no page of its own for a
// transcript): the rows say why, and the context menu's Show Transcript
// shows every line the tools wrote.
TEST_F(BuildTest, AFailedLinkShowsWhyAndTheWholeTranscriptIsOneCommandAway)
{
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    AttachedLog attached(window, log);
    OutputWindow &output = attached.output;
    ProjectElement *project = addProject("A");
    // The declaration alone lets main.c compile, so the failure comes from the linker, whose
    // messages name an object file and not a source line.
    window.writeFile("A/main.c", "extern int counter;\nint main(void)\n{\n    return counter;\n}\n");
    showTree(project);
    host.compiler = {"gcc"};
    host.linker = {"gcc"};
    window.resize(1000, 700);
    window.show();
    EXPECT_FALSE(window.build(7, false, false));
    log.setDiagnosticParser(nullptr);

    const std::optional<LoggedMessage> undefined = messageTitled(log, "undefined reference to `counter'");
    ASSERT_TRUE(undefined) << logTexts().join('|').toStdString();
    EXPECT_EQ(undefined->bookmark.severity(), Bookmark::Error);
    // The object names the source it came from, a name in the link's folder.
    EXPECT_EQ(undefined->bookmark.location(), root + "/A/main.c");
    // The tool writes "collect2: error: ld returned 1 exit status". The parser takes "error:" out
    // of the text and turns it into the severity, so the title is shorter than the transcript's
    // line checked below.
    const std::optional<LoggedMessage> collect = messageTitled(log, "collect2: ld returned 1 exit status");
    ASSERT_TRUE(collect);
    EXPECT_EQ(collect->bookmark.severity(), Bookmark::Error);
    // The row counts its own error, which is how a problem is passed on to the rows that summarise
    // it.
    EXPECT_GE(undefined->item->errorCount(), 1);

    BuildLogItem *failed = topLevelRow(log, "Build failed");
    ASSERT_NE(failed, nullptr);
    RecordingChooser chooser(QStringLiteral("Show Transcript"));
    // The chooser picks Show Transcript, so this call both records the menu and runs the command.
    rightClick(log, failed);
    ASSERT_TRUE(chooser.entries.contains("Show Transcript")) << chooser.entries.join('|').toStdString();
    // The command has to change two levels: the output window's page becomes the log, and inside
    // the log the transcript becomes the current page.
    EXPECT_EQ(output.currentPage(), &log);
    EXPECT_EQ(log.currentWidget(), log.outputLog());
    EXPECT_EQ(output.viewSelector()->currentText(), "Output");
    // Text may still be waiting to be added, so it is written out before the transcript is read.
    log.outputLog()->flush();
    const QString transcript = log.outputLog()->text();
    for (const char *line : {"in function `main':", "undefined reference to `counter'",
                             "collect2: error: ld returned 1 exit status"})
        EXPECT_TRUE(transcript.contains(QLatin1String(line))) << line << "\n"
                                                             << transcript.toStdString();
}

// A clean build, then a debug session: the build section says "Building"
// while the build runs, and nothing once it is over, through the session.
TEST_F(BuildTest, TheBuildSectionSaysBuildingOnlyWhileABuildRuns)
{
    showTree(addProject("A"));
    // All zero is the state a build starts from: no text, but the building picture, as the
    // "Nothing" case of BuildCounts shows.
    window.setBuildErrorCounts(0, 0, 0);
    StatusBarSections *sections = window.statusBarSections();
    QStringList during;
    // The generator is called while the build runs, which makes it the place to look at the status
    // bar in mid-build. It may be called without an element or for one that is no project; then it
    // answers false and runs nothing.
    host.generator = [&](ProjectElement *element, const QString &, Builder *builder, Idler *,
                         unsigned) {
        if (!element || element->kind != ProjectElement::Project)
            return false;
        during << sections->buildCellText(0);
        builder->command(root, {QStringLiteral("true")}, QString());
        return true;
    };
    window.buildAndDebug();
    ASSERT_EQ(window.lastBuildResult(), 1) << logTexts().join('|').toStdString();
    ASSERT_EQ(window.debugged.size(), 1);
    EXPECT_TRUE(during.contains(" Building ")) << during.join('|').toStdString();
    EXPECT_EQ(sections->buildCellText(0), QString());
    // The host's session runs and stops.
    window.setDebugState(ZorvanWindow::TargetRunning);
    EXPECT_EQ(sections->buildCellText(0), QString());
    window.setDebugState(ZorvanWindow::TargetStopped);
    window.updateDebugState();
    EXPECT_EQ(sections->buildCellText(0), QString());
    // The picture stays when the text goes, so the cell is told apart by its text. Pixmaps are
    // compared as images, because equal pictures need not be the same object.
    EXPECT_EQ(sections->buildCellPixmap(0).toImage(), buildingPixmap()->toImage());
}

// The second build of the test: the script it runs, the result it must record and the cells it
// must leave behind.
struct EndingCase
{
    const char *name;
    const char *script; // what the project's one command does
    int result;
    const char *after; // the three cells, as "errors|warnings|notes"
};

class BuildEndings : public BuildTest, public ::testing::WithParamInterface<EndingCase>
{
};

// After a build that found an error and a warning, the next build's cells
// start from nothing ("Building") and end with what that build found,
// however it ended; a cancelled one found nothing.
TEST_P(BuildEndings, ShowOnlyThisBuildsCounts)
{
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    showTree(addProject("A"));
    StatusBarSections *sections = window.statusBarSections();
    // Joins the three cells with bars, so an empty one still shows: one error, one warning and no
    // notes read " 1 | 1 |".
    const auto cells = [&] {
        return sections->buildCellText(0) + QLatin1Char('|') + sections->buildCellText(1)
            + QLatin1Char('|') + sections->buildCellText(2);
    };
    // The messages go to standard error in gcc's own form, so the parser counts them with no
    // compiler involved. The generator captures the script by reference, and the second build runs
    // whatever it then holds.
    QString script = QStringLiteral("echo 'main.c:1:1: error: first' >&2; "
                                     "echo 'main.c:2:1: warning: first' >&2; exit 1");
    std::optional<QString> during;
    host.generator = [&](ProjectElement *element, const QString &, Builder *builder, Idler *,
                         unsigned flags) {
        if (!element || element->kind != ProjectElement::Project)
            return false;
        // With both flags set the generator is only being asked whether there is work. It says yes
        // and runs nothing, and it returns before the cells are sampled.
        if ((flags & (BuildFlags::Check | BuildFlags::CheckOnly))
            == (BuildFlags::Check | BuildFlags::CheckOnly))
            return true;
        // Only the first sample of each build is kept, the one taken before any of its commands
        // has reported.
        if (!during)
            during = cells();
        builder->command(root, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script},
                         QString());
        return true;
    };
    EXPECT_FALSE(window.build(0, false, false));
    ASSERT_EQ(cells(), QStringLiteral(" 1 | 1 |")) << logTexts().join('|').toStdString();

    const EndingCase &row = GetParam();
    script = QString::fromLatin1(row.script);
    during.reset();
    // The timer fires inside the build below, 300 ms into a sleep of five seconds. The other cases
    // end by themselves.
    if (row.result == ProjectSystem::BuildCancelledResult)
        QTimer::singleShot(300, &window, [&] { window.cancelBuild(); });
    // The returned value is not checked here, since it differs between the cases; the recorded
    // result is compared instead.
    window.build(0, false, false);
    log.setDiagnosticParser(nullptr);
    EXPECT_EQ(window.lastBuildResult(), row.result) << logTexts().join('|').toStdString();
    ASSERT_TRUE(during.has_value());
    // The first build's counts of 1 and 1 must already be gone when the second build's first
    // command is generated.
    EXPECT_EQ(*during, QStringLiteral(" Building ||"));
    EXPECT_EQ(cells(), QString::fromLatin1(row.after))
        << logTexts().join('|').toStdString();
}

// An error count of 0 is shown beside warnings, as in " 0 | 1 |", while a warning or note count of
// 0 leaves its cell empty, as in " 2 ||". The cancelled build leaves all three empty.
INSTANTIATE_TEST_SUITE_P(
    Counts, BuildEndings,
    ::testing::Values(
        EndingCase {"Complete", "echo 'main.c:3:1: warning: second' >&2", 1, " 0 | 1 |"},
        EndingCase {"Failed",
                    "echo 'main.c:3:1: error: second' >&2; echo 'main.c:4:1: error: third' >&2; "
                    "exit 1",
                    2,
                    " 2 ||"},
        EndingCase {"Cancelled", "sleep 5", 3, "||"}),
    [](const auto &info) { return std::string(info.param.name); });

// gcc's messages in a wide log: a long one shows whole, and a note or a
// warning shows what it is, not the tick of a finished task.
TEST_F(BuildTest, CompilerMessagesShowWholeAndByTheirKind)
{
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    ProjectElement *project = addProject("A");
    // One source gives all three kinds: the unused variable a warning (with -Wall), the undeclared
    // name an error, and gcc adds a note to that error.
    window.writeFile("A/main.c", "int main(void)\n{\n    int unused;\n    return missing;\n}\n");
    showTree(project);
    // Colour is turned off so that no escape codes get into the messages, whose titles are
    // compared below.
    host.compiler = {"gcc", "-Wall", "-fno-diagnostics-color"};
    log.resize(1400, 500);
    log.show();
    EXPECT_FALSE(window.build(7, false, false));
    log.setDiagnosticParser(nullptr);
    // Lets pending layout and column changes happen before widths are measured.
    QCoreApplication::processEvents();

    Q3ListView *list = log.listView();
    // Indexed by severity. The entries below Note are never read, because the loop skips those
    // levels.
    const QPixmap *pictures[] = {nullptr, nullptr, messagePixmap(), warningPixmap(),
                                 taskFailedPixmap(), taskFailedPixmap()};
    int seen[6] = {};
    for (const LoggedMessage &message : loggedMessages(log)) {
        const int level = message.bookmark.severity();
        if (level < Bookmark::Note || !message.item || !message.item->isCard())
            continue;
        ++seen[level];
        list->ensureItemVisible(message.item);
        const QString title = message.bookmark.title();
        // The first column has to be at least as wide as the row wants to be, or its text would be
        // cut off.
        EXPECT_GE(list->columnWidth(0), message.item->width(list->fontMetrics(), list, 0))
            << title.toStdString();
        EXPECT_EQ(message.item->cardIcon(), pictures[level]) << title.toStdString();
    }
    // Without these three checks the loop would also pass if no message had been turned into a
    // card.
    EXPECT_GE(seen[Bookmark::Note], 1);
    EXPECT_GE(seen[Bookmark::Warning], 1);
    EXPECT_GE(seen[Bookmark::Error], 1);
    const std::optional<LoggedMessage> note = messageTitled(
        log, "each undeclared identifier is reported only once for each function it appears in");
    ASSERT_TRUE(note) << logTexts().join('|').toStdString();
}

namespace {

struct FolderCommandCase
{
    const char *name;
    std::vector<const char *> command; // run in the solution's folder
};

class BuildTestFolders : public BuildTest, public ::testing::WithParamInterface<FolderCommandCase>
{
};

} // namespace

// A command run in the solution's folder that compiles in another folder:
// the error's relative file name opens the file where the compiler read it.
TEST_P(BuildTestFolders, ARelativeNameOpensTheFileTheCompilerRead)
{
    GccDiagnosticParser parser;
    log.setDiagnosticParser(&parser);
    AttachedLog attached(window, log);
    // The same error is reached by three routes: make started with -C, a makefile that calls make
    // for the folder, and gcc run in the solution's folder on fw/main.c.
    const QString source = window.writeFile(
        "fw/main.c", "int main(void)\n{\n    return missing;\n}\n");
    // gcc runs inside fw here, so its message says just "main.c". No such file exists in the
    // solution's folder, and only the folder make entered can complete the name.
    window.writeFile("fw/Makefile", "all:\n\tgcc -fno-diagnostics-color -c main.c -o main.o\n");
    window.writeFile("Makefile", "all:\n\t$(MAKE) -C fw\n");
    QStringList command;
    for (const char *part : GetParam().command)
        command << QString::fromUtf8(part);
    showTree(addProject("A"));
    host.generator = [&](ProjectElement *element, const QString &, Builder *builder, Idler *,
                         unsigned) {
        if (!element || element->kind != ProjectElement::Project)
            return false;
        // The command always starts in root with "fw" as the extra text, even in the case where
        // gcc already writes "fw/main.c". The location must not become fw/fw/main.c there.
        builder->command(root, command, QStringLiteral("fw"));
        return true;
    };
    EXPECT_FALSE(window.build(7, false, false));
    log.setDiagnosticParser(nullptr);

    std::optional<LoggedMessage> error;
    // Both words are needed: gcc's note about undeclared identifiers has only one of them. The
    // quotes around the name depend on the locale, so the title is not compared whole.
    for (const LoggedMessage &message : loggedMessages(log))
        if (message.bookmark.title().contains("missing") && message.bookmark.title().contains("undeclared"))
            error = message;
    ASSERT_TRUE(error) << logTexts().join('|').toStdString();
    EXPECT_EQ(error->bookmark.location(), QDir(root).filePath("fw/main.c"));
    log.taskDoubleClicked(error->item);
    CodeEdit *edit = window.findCodeEdit(Path(source));
    ASSERT_NE(edit, nullptr);
    // The caret counts lines from 0, so the third line, with the error, is 2.
    EXPECT_EQ(edit->caret().line, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BuildTestFolders,
    ::testing::Values(FolderCommandCase {"MakeDashC", {"make", "-C", "fw"}},
                      FolderCommandCase {"RecursiveMake", {"make"}},
                      FolderCommandCase {"CompilerInTheSolutionFolder",
                                         {"gcc", "-fno-diagnostics-color", "-c", "fw/main.c", "-o",
                                          "main.o"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BuildTest, TheMainLogsMenuBuildsAndGreysClearWhileBuilding)
{
    showTree(addProject("A"));
    RecordingChooser chooser(QStringLiteral("Build Active Project"));
    // Only the state is set; no build runs. The chooser still answers with the greyed Build Active
    // Project entry, and the empty list checked below shows that the log does not act on it.
    window.setDebugState(ZorvanWindow::Building);
    log.taskContextMenuRequested(nullptr, QPoint(), 0);
    EXPECT_EQ(chooser.entries, (QStringList {"Copy &All", "Clea&r (off)",
                                             "Build Active Project (off)", "Cancel Build",
                                             "Show Transcript", "Show Errors"}));
    EXPECT_TRUE(host.generated.isEmpty());
    window.setDebugState(ZorvanWindow::Idle);
    // The same choice with the window idle now starts a whole build, which has ended when this
    // call returns.
    log.taskContextMenuRequested(nullptr, QPoint(), 0);
    EXPECT_EQ(chooser.entries, (QStringList {"Copy &All", "Clea&r", "Build Active Project",
                                             "Cancel Build (off)", "Show Transcript",
                                             "Show Errors"}));
    EXPECT_TRUE(logTexts().contains("Build complete"));
    EXPECT_FALSE(log.clearEnabled() == false);
}

TEST_F(BuildTest, UnknownKindsDoNothing)
{
    showTree(addProject("A"));
    // 32 is one past the makefile export's 31, the highest kind used here, and -1 is below the
    // first. Both must be turned down before anything is generated.
    EXPECT_FALSE(window.build(32));
    EXPECT_FALSE(window.build(-1));
    EXPECT_TRUE(host.generated.isEmpty());
}

TEST_F(BuildTest, MakefileExportListsDependenciesFirstAndMakeReadsIt)
{
    ProjectElement *a = addProject("A");
    ProjectElement *b = addProject("my app");
    ProjectHost::setValue(b, "Common", host.roleClass(ProjectSystem::ProjectDependenciesRole), "A");
    host.compiler = {"gcc"};
    host.linker = {"gcc"};
    showTree(b);
    // showTree made b's row current; the export is wanted for the whole solution, so its row is
    // chosen instead.
    projects.tree()->setCurrentItem(solution->listItem);
    EXPECT_TRUE(window.build(31));
    const QString path = root + "/sol.mak";
    CodeEdit *edit = window.findCodeEdit(Path(path));
    ASSERT_NE(edit, nullptr);
    // The export is left unsaved in an editor, which is why the test writes the text to disk
    // itself before it runs make.
    EXPECT_TRUE(edit->modified());
    const QStringList lines = edit->text().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), "all: \\");
    // The programs follow "all:" one to a line, each continued with a backslash. A comes first
    // because the second project depends on it, although that one is active.
    EXPECT_EQ(lines.at(1), "  " + host.programFile(a, "Debug") + "\\");
    // Replacing changes the string in place, so it is done on a copy of the path.
    EXPECT_EQ(lines.at(2), "  " + QString(host.programFile(b, "Debug")).replace(' ', "\\ ") + "\\");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(edit->text().toUtf8());
    // Closed before make starts, so that all of the text is in the file.
    file.close();
    QProcess make;
    make.setWorkingDirectory(root);
    // -n makes make read the file and print the commands without running them. Exit code 0
    // therefore says that the makefile can be read and its rules resolved, not that anything was
    // built.
    make.start("make", {"-n", "-f", path});
    ASSERT_TRUE(make.waitForFinished(300000));
    EXPECT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    EXPECT_EQ(window.debugState(), ZorvanWindow::Idle);
}

TEST_F(BuildTest, CommandExportOpensANewTextEditor)
{
    showTree(addProject("A"));
    host.compiler = {"gcc"};
    // This kind writes the commands to a new editor; no file path is involved, so the only open
    // editor is taken.
    EXPECT_TRUE(window.build(21));
    ASSERT_EQ(window.openCodeEditors().size(), 1);
    EXPECT_TRUE(window.openCodeEditors().first()->text().contains("gcc"));
}

// Three counts and what the three cells, errors, warnings and notes in that order, must then show
// as text and picture.
struct CountCase
{
    const char *name;
    int errors, warnings, notes;
    const char *texts[3];
    int pictures[3]; // 0 none, 1 error, 2 warning, 3 info, 4 building
};

class BuildCounts : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(BuildCounts, FillTheirCells)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const CountCase &row = GetParam();
    window.setBuildErrorCounts(row.errors, row.warnings, row.notes);
    // The order follows the numbers used in CountCase::pictures, so the two must change together.
    const QPixmap *pictures[] = {nullptr, errorPixmap(), warningPixmap(), infoPixmap(),
                                 buildingPixmap()};
    for (int cell = 0; cell < 3; ++cell) {
        EXPECT_EQ(window.statusBarSections()->buildCellText(cell), QString(row.texts[cell]))
            << cell;
        const QPixmap shown = window.statusBarSections()->buildCellPixmap(cell);
        const QPixmap *wanted = pictures[row.pictures[cell]];
        // Presence is checked first for every cell; the pictures are compared only where one is
        // expected.
        EXPECT_EQ(shown.isNull(), wanted == nullptr) << cell;
        if (wanted)
            EXPECT_EQ(shown.toImage(), wanted->toImage()) << cell;
    }
    // The counts are kept in a static member, so they outlast the window and are shared by all
    // windows.
    EXPECT_EQ(ZorvanWindow::lastBuildCounts[0], row.errors);
}

// WarningsOnly gives the error cell " 0 " with its picture, since there is something to report.
// Nothing leaves all texts empty and gives the first cell the building picture.
INSTANTIATE_TEST_SUITE_P(
    Counts, BuildCounts,
    ::testing::Values(CountCase {"ErrorsAndNotes", 2, 0, 1, {" 2 ", "", " 1 "}, {1, 0, 3}},
                      CountCase {"WarningsOnly", 0, 3, 0, {" 0 ", " 3 ", ""}, {1, 2, 0}},
                      CountCase {"Nothing", 0, 0, 0, {"", "", ""}, {4, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DebugState, ResetComesBackToWhereItWas)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.setDebugState(ZorvanWindow::TargetStopped);
    // A stopped target is left as it is; only a window that is in the Reset state, as below, goes
    // to Idle.
    window.resetDebugState();
    EXPECT_EQ(window.debugState(), ZorvanWindow::TargetStopped);
    window.setDebugState(ZorvanWindow::Reset);
    window.resetDebugState();
    EXPECT_EQ(window.debugState(), ZorvanWindow::Idle);
}

// --- Memory arithmetic ---

struct WithinCase
{
    // A section, whether it touches the segment, and the part of it that must be recorded. For a
    // section outside, the last two numbers are not looked at.
    const char *name;
    quint32 start, size;     // the section
    bool expected;
    quint32 recordStart, recordSize;
};

class SectionsWithin : public ::testing::TestWithParam<WithinCase>
{
};

TEST_P(SectionsWithin, ClipsToTheSegment)
{
    const WithinCase &row = GetParam();
    SegmentInformation segment;
    segment.m_secondName = QStringLiteral("RAM");
    segment.m_start = 0x1000; // S
    segment.m_size = 0x100;   // E = 0x10ff
    // The result owns records of its own, so clipping does not change the sections passed in.
    std::vector<std::unique_ptr<SectionInformation>> sections, result;
    sections.push_back(std::make_unique<SectionInformation>("s", "RAM", row.start, row.size, 1));
    segment.sectionsWithin(sections, result);
    // Stops the test here if the record is missing; front() on an empty list would be undefined.
    ASSERT_EQ(result.size(), row.expected ? 1u : 0u);
    if (row.expected) {
        EXPECT_EQ(result.front()->start(), row.recordStart);
        EXPECT_EQ(result.front()->size(), row.recordSize);
    }
}

// RunsPastTheEnd would end at 0x112f and is cut at 0x10ff, which leaves 0x10 bytes. FromBelow ends
// at 0x100f, so 0x10 bytes lie inside. In TopOfTheAddressSpace start plus size is 2^32, which
// wraps to 0 in 32 bits; the section must still count as above the segment.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SectionsWithin,
    ::testing::Values(WithinCase {"Inside", 0x1010, 0x20, true, 0x1010, 0x20},
                      WithinCase {"RunsPastTheEnd", 0x10f0, 0x40, true, 0x10f0, 0x10},
                      // From below into it: e + 1 - S.
                      WithinCase {"FromBelow", 0x0ff0, 0x20, true, 0x1000, 0x10},
                      WithinCase {"Covers", 0x0f00, 0x400, true, 0x1000, 0x100},
                      WithinCase {"Below", 0x0e00, 0x100, false, 0, 0},
                      WithinCase {"Above", 0x1100, 0x10, false, 0, 0},
                      WithinCase {"Empty", 0x1010, 0, false, 0, 0},
                      WithinCase {"TopOfTheAddressSpace", 0xfffffff0u, 0x10, false, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SectionsWithin, OtherSegmentsSectionsAreLeftOut)
{
    SegmentInformation segment;
    segment.m_secondName = QStringLiteral("RAM");
    segment.m_start = 0;
    segment.m_size = 0x100;
    std::vector<std::unique_ptr<SectionInformation>> sections, result;
    // By its addresses, 0x10 to 0x1f, the section would fit into the segment. Only its segment
    // name keeps it out.
    sections.push_back(std::make_unique<SectionInformation>("s", "FLASH", 0x10, 0x10, 1));
    segment.sectionsWithin(sections, result);
    EXPECT_TRUE(result.empty());
}

TEST(MemorySpan, InsideIsGreenAndPastTheEndRed)
{
    MemorySummaryRecord row;
    IdeWindow::addMemorySpan(row, 0x10, 0x20, 0x100);
    // This span ends at 0x110, past the limit of 0x100, so it becomes two pieces: 0x10 bytes in
    // green from 0xf0 and 0x10 in red from 0x100.
    IdeWindow::addMemorySpan(row, 0xf0, 0x20, 0x100);
    // Starts beyond the limit, so it stays one piece, all red. With one piece from the first span
    // and two from the second, that makes four.
    IdeWindow::addMemorySpan(row, 0x200, 0x8, 0x100);
    ASSERT_EQ(row.segments.size(), 4);
    EXPECT_EQ(row.segments[0].start, 0x10u);
    EXPECT_EQ(row.segments[0].length, 0x20u);
    EXPECT_EQ(row.segments[0].colour, QColor(Qt::green));
    EXPECT_EQ(row.segments[1].length, 0x10u);
    EXPECT_EQ(row.segments[2].start, 0x100u);
    EXPECT_EQ(row.segments[2].length, 0x10u);
    EXPECT_EQ(row.segments[2].colour, QColor(Qt::red));
    EXPECT_EQ(row.segments[3].start, 0x200u);
    EXPECT_EQ(row.segments[3].colour, QColor(Qt::red));
}

// Two segments; only RAM has a section.
class TwoSegments : public OutputFileInfo
{
public:
    void segments(std::vector<std::unique_ptr<SegmentInformation>> &out) override
    {
        for (const char *name : {"FLASH", "RAM"}) {
            auto segment = std::make_unique<SegmentInformation>();
            segment->m_name = segment->m_secondName = QString::fromLatin1(name);
            // FLASH covers 0 to 0xfff and RAM 0x2000 to 0x2fff.
            segment->m_start = name[0] == 'F' ? 0 : 0x2000;
            segment->m_size = 0x1000;
            out.push_back(std::move(segment));
        }
    }
    void sections(std::vector<std::unique_ptr<SectionInformation>> &out) override
    {
        // Starts 0x10 bytes below RAM and ends at 0x200f, so half of its 0x20 bytes count for RAM.
        // FLASH stays without a section.
        out.push_back(std::make_unique<SectionInformation>("bss", "RAM", 0x1ff0, 0x20, 0x20));
    }
};

class SummaryWindow : public TestIdeWindow
{
public:
    // The path is ignored, which is why the test can ask for a summary without a project or a
    // built file.
    OutputFileInfo *outputFileInfo(const Path &, bool) override { return new TwoSegments; }
    void releaseOutputFileInfo(OutputFileInfo *info) override { delete info; }
};

TEST(MemorySummary, AnUntouchedSegmentGetsNoRow)
{
    IdeTestSettings settings;
    BuildLog log;
    // Set before the window exists and cleared after it has gone, so the window never works with a
    // null log. The summary row belongs to the log and can be read after the window's end.
    mainBuildLog = &log;
    {
        SummaryWindow window;
        window.showMemorySummary(nullptr, QStringLiteral("Debug"));
    }
    mainBuildLog = nullptr;
    auto *item = dynamic_cast<MemorySummaryListViewItem *>(log.listView()->firstChild());
    ASSERT_NE(item, nullptr);
    // Two segments went in and one record comes out: FLASH holds nothing and gets none.
    ASSERT_EQ(item->records().size(), 1);
    const MemorySummaryRecord &row = item->records().first();
    EXPECT_EQ(row.name, QStringLiteral("RAM"));
    EXPECT_EQ(row.used, 0x10u); // the part from the segment's start
    ASSERT_EQ(row.segments.size(), 1);
    // The start is an offset from the segment's own start, so the part at 0x2000 is drawn from 0.
    EXPECT_EQ(row.segments.first().start, 0u);
    EXPECT_EQ(row.segments.first().length, 0x10u);
}

} // namespace
