// How a build's end shows in the IDE window, built the way the hosting guide
// has a host build (make in the project's folder, its output a line at a
// time under the step's row) with real make and gcc: the rows whole in a
// wide window, the row that says how the build ended in sight, and the
// status bar's counts of the build that just ended.
#include "solutionfixture.h"

#include "editor/codeedit.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3popupmenu.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanstatusbar.h"
#include "project/gccdiagnosticparser.h"
#include "project/jobqueue.h"
#include "project/outputlog.h"
#include "project/projectsystem.h"
#include "projectwindow/projectitem.h"
#include "project/buildlog_p.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// The build step of the App project: one group that runs the command in
// the project's folder, or runs nothing for an empty command.
std::function<bool(ProjectElement *, const QString &, Builder *, Idler *, unsigned)> buildApp(const QStringList &command)
{
    return [command](ProjectElement *element, const QString &configuration, Builder *builder, Idler *, unsigned) {
        if (!element || element->kind != ProjectElement::Project)
            return false;
        builder->beginGroup(element, QStringLiteral("Building \u2018App\u2019"), configuration, 0);
        if (!command.isEmpty())
            builder->command(ProjectSystem::elementDirectory(element), command, QString());
        builder->endGroup(element, configuration);
        return true;
    };
}

// A builder as the guide has a host write one: the step's own top-level row,
// each command run to its end, its output under the row.
class RowBuilder : public Builder
{
public:
    explicit RowBuilder(int index) : m_index(index) { }
    void beginGroup(ProjectElement *, const QString &text, const QString &, int) override
    {
        m_row = mainBuildLog->beginGroup(nullptr, text, 0, m_index);
    }
    void endGroup(ProjectElement *, const QString &) override
    {
        mainBuildLog->endGroup(m_row);
        m_row = nullptr;
    }
    void command(const QString &directory, const QStringList &arguments, const QString &) override
    {
        QProcess process;
        process.setWorkingDirectory(directory);
        process.start(arguments.value(0), arguments.mid(1));
        const bool ran = process.waitForFinished(120000);
        for (const auto &[channel, fromStandardError] :
             {std::pair{QProcess::StandardOutput, false}, std::pair{QProcess::StandardError, true}}) {
            process.setReadChannel(channel);
            for (const QString &line : QString::fromLocal8Bit(process.readAll()).split('\n'))
                if (!line.isEmpty())
                    mainBuildLog->processOutput(m_index, mainBuildLog->diagnosticParser(), m_row,
                                                line, fromStandardError, directory);
        }
        if (!ran || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            projectSystem->setBuildFailed(true);
    }
    void error(const QString &text) override { mainBuildLog->addError(m_row, text, 0); }

private:
    int m_index;
    BuildLogItem *m_row = nullptr;
};

// The same builder for a window that keeps turning while make runs, as the
// guide has it: make started on the slot's JobQueue, each line under the
// step's row as it comes, and Cancel Build ending make with everything it
// started.
class QueuedRowBuilder : public Builder
{
public:
    QueuedRowBuilder(int index, std::function<void(const QString &)> seen)
        : m_index(index), m_seen(std::move(seen))
    {
        QObject::connect(&queue, &JobQueue::outputLine, &queue,
                         [this](const QString &line, bool queueFailure, const QString &folder) {
                             if (queueFailure)
                                 mainBuildLog->addError(m_row, line, 0);
                             else
                                 mainBuildLog->processOutput(m_index, mainBuildLog->diagnosticParser(),
                                                             m_row, line, false, folder);
                             if (m_seen)
                                 m_seen(line);
                         });
        QObject::connect(&queue, &JobQueue::jobDone, &queue, [](int status) {
            if (status != 0)
                projectSystem->setBuildFailed(true);
        });
    }
    void beginGroup(ProjectElement *, const QString &text, const QString &, int) override
    {
        m_row = mainBuildLog->beginGroup(nullptr, text, 0, m_index);
    }
    void endGroup(ProjectElement *, const QString &) override
    {
        mainBuildLog->endGroup(m_row);
        m_row = nullptr;
    }
    void command(const QString &directory, const QStringList &arguments, const QString &extra) override
    {
        startCommand(directory, arguments, extra);
    }
    void startCommand(const QString &directory, const QStringList &arguments, const QString &) override
    {
        queue.addJob({arguments.join(' '), directory, arguments, {}});
        if (!queue.isRunning())
            queue.start();
    }
    bool commandFinished(ProjectElement *, const QString &) override { return queue.isIdle(); }
    void abort() override { queue.kill(); }
    void error(const QString &text) override { mainBuildLog->addError(m_row, text, 0); }

    JobQueue queue;

private:
    int m_index;
    std::function<void(const QString &)> m_seen;
    BuildLogItem *m_row = nullptr;
};

class MakeWindow : public TestIdeWindow
{
public:
    // When set before the first build, the slots run make on a queue and
    // tell each line they are given.
    std::function<void(const QString &)> queuedLines;

protected:
    std::unique_ptr<Builder> createBuilder(int index) override
    {
        if (queuedLines)
            return std::make_unique<QueuedRowBuilder>(index, queuedLines);
        return std::make_unique<RowBuilder>(index);
    }
};

// Answers the log's context menu with the entry of that text, as a click
// on it would.
class ChoosingEntry : public PopupMenuChooser
{
public:
    explicit ChoosingEntry(QString wanted) : m_wanted(std::move(wanted)) { setBuildLogMenuChooser(this); }
    ~ChoosingEntry() override { setBuildLogMenuChooser(nullptr); }
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        for (int i = 0; i < menu->count(); ++i) {
            const int id = menu->idAt(i);
            if (id >= 0 && menu->text(id) == m_wanted && menu->isItemEnabled(id)) {
                ++chosen;
                return id;
            }
        }
        return -1;
    }
    int chosen = 0;

private:
    QString m_wanted;
};

// The firmware's makefile: the object's recipe is its line 15, so make
// reports the failure as "make: *** [Makefile:15: app/blink.o] Error 1".
const char makefile[] = "# Blink: the board's LED firmware.\n"
                        "#\n"
                        "# The object is compiled with every warning on;\n"
                        "# a failed compile stops the build.\n"
                        "#\n"
                        "# Targets:\n"
                        "#   all    the object\n"
                        "#   clean  removes it\n"
                        "\n"
                        "CFLAGS = -Wall -fno-diagnostics-color\n"
                        "\n"
                        "all: app/blink.o\n"
                        "\n"
                        "app/blink.o: app/blink.c\n"
                        "\tgcc $(CFLAGS) -c app/blink.c -o app/blink.o\n"
                        "\n"
                        "clean:\n"
                        "\trm -f app/blink.o\n";

// The window 1,100 pixels wide with the Output window docked below it, the
// build log its page, and the active project App built by make.
class BuildEnd : public ::testing::Test
{
protected:
    BuildEnd()
    {
        auto *bottom = new WindowGroup(&window, "BottomGroup");
        window.addWindowGroup(bottom, Qt::BottomDockWidgetArea);
        auto *output = new OutputWindow(&window, "Output");
        bottom->addWidget(output, WindowGroup::Current);
        window.setOutputWindow(output);
        log = new BuildLog(output, "BuildLog");
        log->setDiagnosticParser(&parser);
        window.attachLog(log, QStringLiteral("&Build"));
        mainBuildLog = log;

        root = QDir(window.files.path()).canonicalPath();
        solution = host.newSolution(root + "/sol.hvProject", "Sol");
        ProjectHost::addConfiguration(solution, "Debug");
        project = ProjectHost::addProject(solution, "App");
        ProjectHost::setValue(project, "Common",
                              host.roleClass(ProjectSystem::ProjectDirectoryRole), "App");
        window.writeFile("App/Makefile", makefile);
        window.writeFile("App/app/blink.c", "int main(void) { return 0; }\n");
        ProjectHost::addFile(project, QStringLiteral("app/blink.c"));
        host.generator = buildApp({QStringLiteral("make")});
        host.mapProjects();
        int count = 0;
        projects.buildItems(solution, nullptr, nullptr, 0, count);
        auto *item = dynamic_cast<ProjectItem *>(project->listItem);
        projects.setActiveProjectItem(item);
        projects.tree()->setCurrentItem(item);

        window.resize(1100, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    ~BuildEnd() override
    {
        projects.closeSolution();
        mainBuildLog = nullptr;
    }

    // The source, dated later than the object an earlier build left, as an
    // edit made after that build is.
    void writeSource(const QByteArray &text)
    {
        const QString path = window.writeFile("App/app/blink.c", text);
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::currentDateTime().addSecs(60 * ++edits),
                             QFileDevice::FileModificationTime);
    }
    // blink.c with as many undeclared names, each an error of its own.
    void writeFailingSource(int errors)
    {
        QByteArray text = "int main(void)\n{\n    int sum = 0;\n";
        for (int i = 0; i < errors; ++i)
            text += "    sum += led" + QByteArray::number(i) + ";\n";
        writeSource(text + "    return sum;\n}\n");
    }
    BuildLogItem *topLevelRow(const QString &text) const
    {
        for (Q3ListViewItem *row = log->listView()->firstChild(); row; row = row->nextSibling())
            if (auto *item = dynamic_cast<BuildLogItem *>(row); item && item->itemText() == text)
                return item;
        return nullptr;
    }
    BuildLogItem *rowTitled(const QString &title) const
    {
        for (int i = 0; i < log->messageCount(); ++i)
            if (log->messageTitle(i) == title)
                return log->messages()[size_t(i)].item;
        return nullptr;
    }
    QString logText() const { return testsupport::topLevelTexts(*log).join('|'); }

    IdeTestSettings settings;
    GccDiagnosticParser parser;
    BuildHost host;
    MakeWindow window;
    ProjectWindow projects;
    BuildLog *log = nullptr;
    QString root;
    ProjectElement *solution = nullptr;
    ProjectElement *project = nullptr;
    int edits = 0;
};

struct WrapCase
{
    const char *name;
    const char *source;
};

class MessageWidth : public BuildEnd, public ::testing::WithParamInterface<WrapCase>
{
};

// Every message of a failed build shows on one line in the room a wide
// window gives the log: make's own, the widest of them after gcc's short
// one, and gcc's long note, which comes after rows the column was first
// measured at.
TEST_P(MessageWidth, EveryMessageShowsOnOneLineInAWideLog)
{
    writeSource(GetParam().source);
    EXPECT_FALSE(window.build(7, false, false));
    QCoreApplication::processEvents();

    Q3ListView *list = log->listView();
    ASSERT_GE(list->viewport()->width(), 1000);
    BuildLogItem *failure = rowTitled("make: *** [Makefile:15: app/blink.o] Error 1");
    ASSERT_NE(failure, nullptr) << logText().toStdString();
    const int oneLine = 2 * list->fontMetrics().height();
    int rows = 0;
    for (int i = 0; i < log->messageCount(); ++i) {
        const BuildLog::Message &message = log->messages()[size_t(i)];
        if (!message.item || !message.item->parent())
            continue;
        ++rows;
        list->ensureItemVisible(message.item);
        QCoreApplication::processEvents();
        const QRect shown = list->itemRect(message.item);
        ASSERT_TRUE(shown.isValid()) << log->messageTitle(i).toStdString();
        EXPECT_LT(shown.height(), oneLine) << log->messageTitle(i).toStdString();
        EXPECT_GE(list->columnWidth(0), message.item->width(list->fontMetrics(), list, 0))
            << log->messageTitle(i).toStdString();
    }
    EXPECT_GE(rows, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MessageWidth,
    ::testing::Values(
        WrapCase{"MakesMessageTheWidest", "int main(void)\n{\n    return 0\n}\n"},
        WrapCase{"GccsNoteTheWidest", "int main(void)\n{\n    return led;\n}\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// A failed build with more rows than the log has room for: when the build
// ends, "Build failed" is wholly in sight, without the user scrolling.
TEST_F(BuildEnd, TheRowThatSaysTheBuildFailedIsWhollyInSight)
{
    writeFailingSource(40);
    EXPECT_FALSE(window.build(7, false, false));
    QCoreApplication::processEvents();

    Q3ListView *list = log->listView();
    ASSERT_GT(list->contentsHeight(), list->visibleHeight()) << logText().toStdString();
    BuildLogItem *failed = topLevelRow("Build failed");
    ASSERT_NE(failed, nullptr) << logText().toStdString();
    const QRect shown = list->itemRect(failed);
    ASSERT_TRUE(shown.isValid()) << "scrolled to " << list->verticalScrollBar()->value();
    EXPECT_TRUE(list->viewport()->rect().contains(shown))
        << shown.y() << "+" << shown.height() << " in " << list->viewport()->height();
}

// After a build with one warning, a failed build: the status bar counts the
// failed build's errors and warnings, as its row's badges do.
TEST_F(BuildEnd, TheStatusBarCountsTheFailedBuild)
{
    writeSource("int main(void)\n{\n    int unused;\n    return 0;\n}\n");
    ASSERT_TRUE(window.build(7, false, false)) << logText().toStdString();
    StatusBarSections *sections = window.statusBarSections();
    ASSERT_EQ(sections->buildCellText(0), QStringLiteral(" 0 "));
    ASSERT_EQ(sections->buildCellText(1), QStringLiteral(" 1 "));

    writeFailingSource(3);
    EXPECT_FALSE(window.build(7, false, false));
    BuildLogItem *step = topLevelRow(QStringLiteral("Building \u2018App\u2019"));
    ASSERT_NE(step, nullptr) << logText().toStdString();
    ASSERT_GE(step->errorCount(), 3);
    EXPECT_EQ(sections->buildCellText(0), QStringLiteral(" %1 ").arg(step->errorCount()));
    EXPECT_EQ(sections->buildCellText(1), QString());
}


// A successful step's row says it completed; a failed one's says it
// failed, under its red X, however its builder ended it. So does the
// build's summary card below the steps.
TEST_F(BuildEnd, AStepsRowAndTheBuildsCardSayWhetherItFailed)
{
    ASSERT_TRUE(window.build(7, false, false)) << logText().toStdString();
    BuildLogItem *step = topLevelRow(QStringLiteral("Building \u2018App\u2019"));
    ASSERT_NE(step, nullptr) << logText().toStdString();
    EXPECT_EQ(step->statusLine(), QStringLiteral("Completed"));
    BuildLogItem *card = topLevelRow(QStringLiteral("Build complete"));
    ASSERT_NE(card, nullptr) << logText().toStdString();
    EXPECT_EQ(card->statusLine(), QStringLiteral("Completed"));

    writeFailingSource(2);
    EXPECT_FALSE(window.build(7, false, false));
    step = topLevelRow(QStringLiteral("Building \u2018App\u2019"));
    ASSERT_NE(step, nullptr) << logText().toStdString();
    ASSERT_GE(step->errorCount(), 2);
    EXPECT_EQ(step->statusLine(), QStringLiteral("Failed"));
    card = topLevelRow(QStringLiteral("Build failed"));
    ASSERT_NE(card, nullptr) << logText().toStdString();
    EXPECT_EQ(card->statusLine(), QStringLiteral("Failed"));
}

// A step generator that says its project has work but gives the builder no
// command: the log says that nothing was built for it, above the build's
// result, instead of a plain "Build complete".
TEST_F(BuildEnd, AStepThatGaveNoCommandIsToldInTheLog)
{
    host.generator = buildApp({});
    window.build(7, false, false);
    const QStringList rows = testsupport::topLevelTexts(*log);
    const QString told = QStringLiteral("\u2018App\u2019 (Debug): the build step gave no command "
                                        "to run, so nothing was built for it");
    ASSERT_TRUE(rows.contains(told)) << logText().toStdString();
    EXPECT_EQ(rows.indexOf(told), rows.indexOf(QStringLiteral("Build complete")) - 1)
        << logText().toStdString();
    int severity = -1;
    for (int i = 0; i < log->messageCount(); ++i)
        if (log->messageTitle(i) == told)
            severity = log->messageBookmark(i).severity();
    EXPECT_EQ(severity, int(Bookmark::Warning));
    // The warning is counted in the status bar, and the card counts the one
    // project built, not the warning's row as a second.
    EXPECT_EQ(window.statusBarSections()->buildCellText(1), QStringLiteral(" 1 "));
    BuildLogItem *card = topLevelRow(QStringLiteral("Build complete"));
    ASSERT_NE(card, nullptr) << logText().toStdString();
    EXPECT_FALSE(card->countsLine().contains(QStringLiteral("projects"))) << card->countsLine().toStdString();
}

// A step that ran its command says nothing of the kind.
TEST_F(BuildEnd, AStepThatRanItsCommandIsNotToldAsIdle)
{
    ASSERT_TRUE(window.build(7, false, false)) << logText().toStdString();
    EXPECT_FALSE(logText().contains(QStringLiteral("gave no command"))) << logText().toStdString();
}

// Cancel Build from the log's menu while make runs two jobs: the build
// ends terminated, and make's reaction to the stop ("Terminated", "wait:
// No child processes", "Waiting for unfinished jobs") is in the transcript
// but counts as no error, in the log or in the status bar.
TEST_F(BuildEnd, WhatMakeSaysAfterCancelBuildCountsAsNoError)
{
    window.writeFile("App/Makefile", "all: one two\n"
                                     "one:\n\t@echo started one; sleep 60\n"
                                     "two:\n\t@echo started two; sleep 60\n");
    host.generator = buildApp({QStringLiteral("make"), QStringLiteral("-j2")});
    ChoosingEntry chooser(QStringLiteral("Cancel Build"));
    QStringList started;
    window.queuedLines = [&](const QString &line) {
        if (line.startsWith(QLatin1String("started ")))
            started.append(line);
        if (started.size() == 2 && chooser.chosen == 0)
            // Once both jobs run, a right click on the log and its Cancel
            // Build, as soon as the window turns again.
            QTimer::singleShot(0, &window, [&] {
                Q3ListView *list = log->listView();
                const QPoint at(10, 10);
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
                QCoreApplication::sendEvent(list->viewport(), &event);
            });
    };
    EXPECT_FALSE(window.build(7, false, false));
    ASSERT_EQ(chooser.chosen, 1) << logText().toStdString();

    log->outputLog()->flush();
    const QString transcript = log->outputLog()->text();
    EXPECT_TRUE(transcript.contains(QLatin1String("make: *** "))) << transcript.toStdString();
    BuildLogItem *card = topLevelRow(QStringLiteral("Build terminated"));
    ASSERT_NE(card, nullptr) << logText().toStdString();
    EXPECT_EQ(card->statusLine(), QStringLiteral("Terminated"));
    QStringList errors;
    for (int i = 0; i < log->messageCount(); ++i)
        if (log->messageBookmark(i).severity() >= Bookmark::Error)
            errors.append(log->messageTitle(i));
    EXPECT_EQ(errors, QStringList());
    BuildLogItem *step = topLevelRow(QStringLiteral("Building \u2018App\u2019"));
    ASSERT_NE(step, nullptr) << logText().toStdString();
    EXPECT_EQ(step->errorCount(), 0);
    EXPECT_EQ(step->statusLine(), QStringLiteral("Terminated"));
    EXPECT_EQ(window.statusBarSections()->buildCellText(0), QString());
}

struct JobsCase
{
    const char *name;
    // The project's makefiles, by name under its folder.
    std::vector<std::pair<const char *, const char *>> files;
    // make's own error rows, in order; gcc's error is one more.
    QStringList makeErrors;
};

class ParallelFailure : public BuildEnd, public ::testing::WithParamInterface<JobsCase>
{
};

// make -j2 where one job's compile fails while the other job still runs:
// make says it waits for the unfinished jobs, which is no error. The user
// sees gcc's error and make's failure lines, counted so on the step's row
// and in the status bar, and make's notice in the transcript only. The
// running job ends once the notice is read, and the compile starts only
// once that job runs, so the notice always comes.
TEST_P(ParallelFailure, MakesNoticeThatItWaitsForItsJobsIsNoError)
{
    for (const auto &[name, text] : GetParam().files)
        window.writeFile(QStringLiteral("App/") + QLatin1String(name), text);
    window.writeFile("App/drivers/uart.c", "int uart_ready(void)\n{\n    return uart_status;\n}\n");
    host.generator = buildApp({QStringLiteral("make"), QStringLiteral("-j2")});
    const QString released = root + QStringLiteral("/App/released");
    window.queuedLines = [released](const QString &line) {
        if (line.contains(QLatin1String("Waiting for unfinished jobs")))
            QFile(released).open(QIODevice::WriteOnly);
    };
    EXPECT_FALSE(window.build(7, false, false));

    log->outputLog()->flush();
    const QString transcript = log->outputLog()->text();
    ASSERT_TRUE(transcript.contains(QLatin1String("*** Waiting for unfinished jobs")))
        << transcript.toStdString();
    QStringList makeErrors;
    int compileErrors = 0;
    for (int i = 0; i < log->messageCount(); ++i) {
        if (log->messageBookmark(i).severity() < Bookmark::Error)
            continue;
        if (log->messageTitle(i).startsWith(QLatin1String("make")))
            makeErrors.append(log->messageTitle(i));
        else if (log->messageBookmark(i).location().endsWith(QLatin1String("/drivers/uart.c")))
            ++compileErrors;
    }
    EXPECT_EQ(makeErrors, GetParam().makeErrors);
    EXPECT_EQ(compileErrors, 1) << transcript.toStdString();
    BuildLogItem *step = topLevelRow(QStringLiteral("Building \u2018App\u2019"));
    ASSERT_NE(step, nullptr) << logText().toStdString();
    const int errors = 1 + int(GetParam().makeErrors.size());
    EXPECT_EQ(step->errorCount(), errors);
    EXPECT_EQ(window.statusBarSections()->buildCellText(0), QStringLiteral(" %1 ").arg(errors));
}

// The job "waiting" runs beside the compile: it says it started, and ends
// when the test releases it.
INSTANTIATE_TEST_SUITE_P(
    Build, ParallelFailure,
    ::testing::Values(
        JobsCase{"OneCompileError",
                 {{"Makefile", "CFLAGS = -fno-diagnostics-color\n"
                               "all: drivers/uart.o waiting\n"
                               "drivers/uart.o: drivers/uart.c\n"
                               "\t@while [ ! -e started ]; do sleep 0.05; done\n"
                               "\tgcc $(CFLAGS) -c drivers/uart.c -o drivers/uart.o\n"
                               ".PHONY: all waiting\n"
                               "waiting:\n"
                               "\t@: > started; n=0; while [ ! -e released ] && [ $$n -lt 6000 ]; "
                               "do sleep 0.05; n=$$((n+1)); done\n"}},
                 {"make: *** [Makefile:5: drivers/uart.o] Error 1"}},
        JobsCase{"SubMakesError",
                 {{"Makefile", "all: drivers waiting\n"
                               "drivers:\n"
                               "\t$(MAKE) -C drivers\n"
                               ".PHONY: all drivers waiting\n"
                               "waiting:\n"
                               "\t@: > started; n=0; while [ ! -e released ] && [ $$n -lt 6000 ]; "
                               "do sleep 0.05; n=$$((n+1)); done\n"},
                  {"drivers/Makefile", "uart.o: uart.c\n"
                                       "\t@while [ ! -e ../started ]; do sleep 0.05; done\n"
                                       "\tgcc -fno-diagnostics-color -c uart.c -o uart.o\n"}},
                 {"make: *** [Makefile:3: uart.o] Error 1", "make: *** [Makefile:3: drivers] Error 2"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct LinkCase
{
    const char *name;
    // The source's name in the project, or none.
    const char *projectFile;
    // The file the double-click opens (under the solution's folder), or
    // none; then what the status bar says, after the solution's folder.
    const char *opened;
    const char *status;
};

class LinkError : public BuildEnd, public ::testing::WithParamInterface<LinkCase>
{
};

// A link that fails on a function without a definition: the linker names
// the object's source without its folder ("main.c:(.text+0x5)"), and a
// double-click on the message's row opens the solution's file of that
// name; where the solution has none, the status bar says so.
TEST_P(LinkError, ADoubleClickOpensTheSourceTheLinkerNames)
{
    const LinkCase &c = GetParam();
    window.writeFile("App/Makefile", "CFLAGS = -fno-diagnostics-color\n"
                                     "all: app.elf\n"
                                     "app.elf: app/main.o\n"
                                     "\tgcc app/main.o -o app.elf\n"
                                     "app/main.o: app/main.c\n"
                                     "\tgcc $(CFLAGS) -c app/main.c -o app/main.o\n");
    window.writeFile("App/app/main.c", "void led_init(void);\n\nint main(void)\n{\n    led_init();\n"
                                       "    return 0;\n}\n");
    if (*c.projectFile)
        ProjectHost::addFile(project, QString::fromUtf8(c.projectFile));
    EXPECT_FALSE(window.build(7, false, false));
    BuildLogItem *row = nullptr;
    for (int i = 0; i < log->messageCount() && !row; ++i)
        if (log->messageTitle(i) == QLatin1String("undefined reference to `led_init'"))
            row = log->messageItem(i);
    ASSERT_NE(row, nullptr) << logText().toStdString();

    Q3ListView *list = log->listView();
    list->ensureItemVisible(row);
    QCoreApplication::processEvents();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->itemRect(row).center());
    CodeEdit *edit = window.findCodeEdit(Path(root + QStringLiteral("/App/app/main.c")));
    if (*c.opened) {
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(window.currentCodeEditor(), edit);
    } else {
        EXPECT_EQ(edit, nullptr);
        EXPECT_EQ(window.zorvanStatusBar()->kind(), ZorvanStatusBar::Error);
        EXPECT_EQ(window.zorvanStatusBar()->message().toStdString(),
                  QString::fromUtf8(c.status).arg(root).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Build, LinkError,
    ::testing::Values(LinkCase{"SourceInTheProject", "app/main.c", "App/app/main.c", ""},
                      LinkCase{"SourceInNoProject", "", "",
                               "undefined reference to `led_init': cannot find main.c in %1/App or "
                               "among the solution's files"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SideBySideCase
{
    const char *name;
    // Whether the other sub-make's folder has a file of the failing one's
    // name.
    bool bothFolders;
};

class SideBySideMakes : public BuildEnd, public ::testing::WithParamInterface<SideBySideCase>
{
};

// make -j2 runs the sub-makes of lib and drivers side by side: drivers
// enters first, lib after it, and drivers' compile fails while both are
// entered, so the error ("uart.c:3:...") comes after lib's "Entering
// directory". A double-click on it opens drivers/uart.c at the error's
// line when it is the only uart.c of the two folders; when lib has one
// too, a menu offers both, and the one chosen opens. The jobs wait for
// each other's marker files, so the order is always this one.
TEST_P(SideBySideMakes, ADoubleClickOpensTheFileOfTheMakeThatFailed)
{
    const bool both = GetParam().bothFolders;
    const QString libSource = both ? QStringLiteral("uart.c") : QStringLiteral("spi.c");
    window.writeFile("App/Makefile", "all: lib drivers\n"
                                     "lib:\n"
                                     "\t@while [ ! -e drivers-entered ]; do sleep 0.05; done\n"
                                     "\t$(MAKE) -C lib\n"
                                     "drivers:\n"
                                     "\t$(MAKE) -C drivers\n"
                                     ".PHONY: all lib drivers\n");
    window.writeFile("App/lib/Makefile",
                     QStringLiteral("lib.o: %1\n"
                                    "\t@: > ../lib-entered; n=0; while [ ! -e ../drivers-done ] && [ $$n -lt 6000 ]; "
                                    "do sleep 0.05; n=$$((n+1)); done\n"
                                    "\tgcc -c %1 -o lib.o\n")
                         .arg(libSource)
                         .toUtf8());
    window.writeFile("App/lib/" + libSource, "int lib_ready(void)\n{\n    return 1;\n}\n");
    window.writeFile("App/drivers/Makefile",
                     "uart.o: uart.c\n"
                     "\t@: > ../drivers-entered; while [ ! -e ../lib-entered ]; do sleep 0.05; done\n"
                     "\tgcc -fno-diagnostics-color -c uart.c -o uart.o || { : > ../drivers-done; false; }\n");
    window.writeFile("App/drivers/uart.c", "int uart_ready(void)\n{\n    return uart_status;\n}\n");
    host.generator = buildApp({QStringLiteral("make"), QStringLiteral("-j2")});
    window.queuedLines = [](const QString &) {};
    EXPECT_FALSE(window.build(7, false, false));

    log->outputLog()->flush();
    const QString transcript = log->outputLog()->text();
    const QString drivers = root + QStringLiteral("/App/drivers");
    const QString lib = root + QStringLiteral("/App/lib");
    // The order the test is about: the error after both folders' entries.
    const qsizetype error = transcript.indexOf(QLatin1String("uart.c:3:"));
    ASSERT_GT(error, transcript.indexOf(QStringLiteral("Entering directory '%1'").arg(lib)))
        << transcript.toStdString();
    ASSERT_GT(transcript.indexOf(QStringLiteral("Entering directory '%1'").arg(lib)),
              transcript.indexOf(QStringLiteral("Entering directory '%1'").arg(drivers)))
        << transcript.toStdString();
    BuildLogItem *row = nullptr;
    for (int i = 0; i < log->messageCount() && !row; ++i)
        if (log->messageBookmark(i).severity() == Bookmark::Error
            && log->messageTitle(i).contains(QLatin1String("uart_status")))
            row = log->messageItem(i);
    ASSERT_NE(row, nullptr) << logText().toStdString();

    QStringList offered;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !offered.isEmpty())
            return;
        QAction *wanted = nullptr;
        for (QAction *action : menu->actions()) {
            offered << action->text();
            if (action->text() == drivers + QStringLiteral("/uart.c"))
                wanted = action;
        }
        if (wanted)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(wanted).center());
        else
            menu->close();
    });
    chooser.start(5);
    Q3ListView *list = log->listView();
    list->ensureItemVisible(row);
    QCoreApplication::processEvents();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->itemRect(row).center());
    chooser.stop();

    if (both) {
        offered.sort();
        EXPECT_EQ(offered, QStringList({drivers + QStringLiteral("/uart.c"), lib + QStringLiteral("/uart.c")}));
    } else {
        EXPECT_EQ(offered, QStringList());
    }
    EXPECT_EQ(window.findCodeEdit(Path(lib + QStringLiteral("/uart.c"))), nullptr);
    CodeEdit *edit = window.findCodeEdit(Path(drivers + QStringLiteral("/uart.c")));
    ASSERT_NE(edit, nullptr) << window.zorvanStatusBar()->message().toStdString();
    EXPECT_EQ(window.currentCodeEditor(), edit);
    EXPECT_EQ(edit->caret().line, 2);
}

INSTANTIATE_TEST_SUITE_P(Build, SideBySideMakes,
                         ::testing::Values(SideBySideCase{"OnlyOneFolderHasTheFile", false},
                                           SideBySideCase{"BothFoldersHaveIt", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
