/*
 * Runs small thread scripts in a ThreadsWindow wired to a fake host, a simulated debugger and a
 * debug session, then checks the rows, icons, menus and messages that result. A script is loaded,
 * its rows are found by the text of their first column, and a switch of thread is observed through
 * the debugger's journal and the host's request list. Both logs accumulate, so tests clear them
 * between steps whose calls they count. Later fixtures add a project whose properties supply the
 * script path and the thread maximum.
 */
#include "debughostwindow.h"
#include "projecthost.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/threadswindow.h"
#include "debugviews/threadswindowlistviewitem.h"
#include "foundation/punctuationprovider.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "settings/propertyclass.h"

#include "common/qtprinters.h"
#include "common/scriptedanswers.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

QString scriptPath(const char *name)
{
    // Built from the source directory, so the result doesn't depend on the folder the tests are
    // started in.
    return QStringLiteral(ZORVAN_SOURCE_DIR "/tests/debugviews/data/threads/") + QLatin1String(name);
}

// The scripts give register sets of four values: a target of four registers.
QJsonObject fourRegisterFixture()
{
    QJsonObject fixture = SimTarget::defaultFixture();
    QJsonArray registers = fixture.value(QLatin1String("registers")).toArray();
    // Drops registers from the end, so the first four keep their order and positions. A fixture
    // with four or fewer would pass through unchanged.
    while (registers.size() > 4)
        registers.removeLast();
    // toArray() returned a copy, so the shortened array has to be put back into the object.
    fixture.insert(QLatin1String("registers"), registers);
    // The groups go along with the removed registers, so none can refer to a register that is
    // gone.
    fixture.remove(QLatin1String("registerGroups"));
    return fixture;
}

// The session is built from host and debugger, so both are declared before it; members are
// constructed in that order and destroyed in reverse.
class ThreadsWindowTest : public testing::Test
{
protected:
    ThreadsWindowTest() : debugger(SimTarget(fourRegisterFixture())), session(host, debugger)
    {
        // The window is connected before the session starts so that it can receive what the start
        // emits. Both logs are emptied afterwards, which lets the tests count from zero.
        connectDisplayWindow(&host, &window);
        session.start();
        debugger.journal.clear();
        host.requests.clear();
    }

    void load(const char *name, int maximum = 100)
    {
        // setScript() only chooses the script here; reload() runs it, and the tests read the rows
        // as soon as load() returns.
        window.setScript(Path(scriptPath(name)), maximum);
        window.reload();
    }

    QStringList headers() const
    {
        QStringList titles;
        for (int column = 0; column < window.listView()->columns(); ++column)
            titles.append(window.listView()->columnText(column));
        return titles;
    }

    // The rows in display order, depth first, as their first column.
    QStringList rows() const
    {
        QStringList texts;
        for (Q3ListViewItemIterator it(window.listView()); it.current(); ++it)
            texts.append(it.current()->text(0));
        return texts;
    }

    // Finds the first match in depth-first order, or null. Several tests dereference the result
    // directly, so a script that stops producing an expected row crashes the test instead of
    // failing an expectation.
    Q3ListViewItem *row(const QString &first) const
    {
        for (Q3ListViewItemIterator it(window.listView()); it.current(); ++it)
            if (it.current()->text(0) == first)
                return it.current();
        return nullptr;
    }

    void switchTo(const QString &first)
    {
        // switchToThread() takes no argument and works on the current item, so the row has to be
        // made current first.
        window.listView()->setCurrentItem(row(first));
        window.switchToThread();
    }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    ThreadsWindow window;
};

TEST_F(ThreadsWindowTest, AScriptWithoutInitGetsTheDefaultColumnsAndItsRows)
{
    load("plain.js");
    EXPECT_EQ(headers(), QStringList({ "Id", "Priority", "State" }));
    EXPECT_EQ(rows(), QStringList({ "1", "2", "3" }));
    EXPECT_EQ(row("2")->text(2), "wait");
    // One context for the reload's runs, one for listing the threads.
    EXPECT_EQ(host.requests.count("registerScriptContext"), 2);
}

TEST_F(ThreadsWindowTest, SwitchingUsesTheGivenRegistersThenAsksGetregsOnceThenRestores)
{
    load("plain.js");
    switchTo("2");
    EXPECT_EQ(debugger.journal.filter("RegisterSet"), QStringList({ "useRegisterSet(0x11, 0x22, 0x20000e00, 0x8000200)" }));
    EXPECT_EQ(window.currentThread(), row("2"));
    EXPECT_TRUE(host.requests.contains("showNextStatement"));

    // Emptied so that the counts below cover the switches to thread 1 alone and not the load or
    // the switch to thread 2.
    debugger.journal.clear();
    host.requests.clear();
    switchTo("1");
    switchTo("1");
    // Two switches to the same thread apply the register set twice, but the single script context
    // counted below shows that the second one reuses the values fetched by the first.
    EXPECT_EQ(debugger.journal.filter("RegisterSet"), QStringList({ "useRegisterSet(0x1, 0x0, 0x20000d00, 0x8000300)",
                                              "useRegisterSet(0x1, 0x0, 0x20000d00, 0x8000300)" }));
    // The registers are fetched by the script on the first switch only.
    EXPECT_EQ(host.requests.count("registerScriptContext"), 1);

    debugger.journal.clear();
    switchTo("3");
    // Thread 3 takes the other path: the debugger gets its own registers back and no row is marked
    // as current. The script stays active, so further switches remain possible.
    EXPECT_EQ(debugger.journal.filter("RegisterSet"), QStringList({ "restoreRegisterSet()" }));
    EXPECT_EQ(window.currentThread(), nullptr);
    EXPECT_TRUE(window.scriptActive());
}

TEST_F(ThreadsWindowTest, TheMaximumIsReportedOncePerWindowAndCountsAcrossAQueue)
{
    // Supplies the answer to each message the window shows and records headings and texts; it has
    // to exist before the load that triggers the message.
    ScriptedAnswers answers("OK");
    load("maximum.js", 2);
    ASSERT_EQ(answers.headings, QStringList({ "Threads Window" }));
    EXPECT_TRUE(answers.messages.at(0).contains("Maximum thread number 2 to display has been reached."));
    // The first add after the new queue found the previous queue full.
    EXPECT_EQ(rows(), QStringList({ "Ready", "1", "2", "Waiting" }));
    // Running the same script again meets the same limit, yet the number of recorded messages
    // stays at one.
    window.reload();
    EXPECT_EQ(answers.headings.size(), 1);
}

TEST_F(ThreadsWindowTest, ARuntimeErrorNamesLineAndFileAndGoToOpensIt)
{
    ScriptedAnswers answers("Go To");
    load("failing.js");
    // An assertion rather than an expectation, because at(0) below needs an entry. More than one
    // message is tolerated; only the first is examined.
    ASSERT_GE(answers.headings.size(), 1);
    EXPECT_TRUE(answers.headings.at(0).startsWith(
        "Script runtime error " + PunctuationProvider::instance().emDash() + " "))
        << answers.headings.at(0).toStdString();
    EXPECT_TRUE(answers.messages.at(0).startsWith("At line 3 of " + scriptPath("failing.js") + "\n"))
        << answers.messages.at(0).toStdString();
    // The "Go To" answer becomes a host request carrying the same file and line as the message.
    EXPECT_TRUE(host.requests.contains("locateBookmark " + scriptPath("failing.js") + " 3"))
        << host.requests.join('\n').toStdString();
}

TEST_F(ThreadsWindowTest, AnEndlessScriptStopsAtThePollLimitWithoutAMessage)
{
    // With no answers prepared, the script is expected to be stopped without a question to the
    // user. The row added before the stop remains in the list.
    ScriptedAnswers answers(QStringList {});
    load("endless.js");
    EXPECT_TRUE(answers.headings.isEmpty());
    EXPECT_EQ(rows(), QStringList({ "1" }));
}

TEST_F(ThreadsWindowTest, SortByNumberPutsNineBeforeTenAndMarkersChooseTheIcons)
{
    load("columns.js");
    EXPECT_EQ(headers(), QStringList({ "Name", "Number", "State" }));
    // Compared as text, "10" would come before "9". Sorting column 1 by number gives main, idle,
    // timer, while column 0 still sorts alphabetically and puts idle first.
    window.listView()->setSorting(1, true);
    window.listView()->sort();
    EXPECT_EQ(rows(), QStringList({ "main", "idle", "timer" }));
    window.listView()->setSorting(0, true);
    window.listView()->sort();
    EXPECT_EQ(rows(), QStringList({ "idle", "main", "timer" }));

    EXPECT_EQ(row("idle")->pixmap(0), yellowStatePixmap());
    EXPECT_EQ(row("main")->pixmap(0), greenStatePixmap());
    EXPECT_EQ(row("timer")->pixmap(0), redStatePixmap());
    // The state icon sits in the first column only.
    EXPECT_EQ(row("timer")->pixmap(1), nullptr);
}

TEST_F(ThreadsWindowTest, AReloadResetsTheDisplayState)
{
    // The first script changes the shared display state and the second relies on the defaults.
    // Without a reset on reload, the numeric sort mask and colour column of columns.js would leak
    // into plain.js; column 2 is "State" in the default headers.
    load("columns.js");
    load("plain.js");
    EXPECT_EQ(threadsDisplayState().sortByNumberMask, 0u);
    EXPECT_EQ(threadsDisplayState().colorColumn, 2);
    EXPECT_EQ(row("1")->pixmap(0), yellowStatePixmap());
    EXPECT_EQ(row("3")->pixmap(0), greyStatePixmap());
}

TEST_F(ThreadsWindowTest, GetregsOfTheWrongLengthIsAnErrorNotASwitch)
{
    ScriptedAnswers answers("OK");
    load("shortregs.js");
    // shown() of an unknown table answers false and registers nothing.
    EXPECT_EQ(rows(), QStringList({ "1" }));
    EXPECT_FALSE(window.tablesButton()->isEnabled());
    switchTo("1");
    // The length is checked before anything reaches the debugger, so its registers stay as they
    // were and no row becomes current. The script error is the only message from the load and the
    // switch together.
    EXPECT_TRUE(debugger.journal.filter("useRegisterSet").isEmpty());
    EXPECT_EQ(window.currentThread(), nullptr);
    ASSERT_EQ(answers.headings.size(), 1);
    EXPECT_EQ(answers.headings.at(0), "Script runtime error");
}

TEST_F(ThreadsWindowTest, AnAddKeyOfTheWrongLengthThrowsAScriptError)
{
    ScriptedAnswers answers("OK");
    load("shortkey.js");
    ASSERT_EQ(answers.headings.size(), 1);
    EXPECT_TRUE(answers.headings.at(0).contains("register set of 3 values")) << answers.headings.at(0).toStdString();
    // The call that throws adds no row, not even a partial one.
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ThreadsWindowTest, ASeventeenthTableNameThrowsTooManyTables)
{
    ScriptedAnswers answers("OK");
    load("tables.js");
    ASSERT_EQ(answers.headings.size(), 1);
    EXPECT_TRUE(answers.headings.at(0).endsWith("too many tables")) << answers.headings.at(0).toStdString();
    // The names registered before the failing one are kept, which fills the list to exactly
    // tableCount.
    EXPECT_EQ(threadsDisplayState().tableNames.size(), ThreadsWindow::tableCount);
}

TEST_F(ThreadsWindowTest, ATableShowsAfterItsMenuItemIsChecked)
{
    load("queues.js");
    ASSERT_EQ(window.tablesMenu()->actions().size(), 1);
    EXPECT_TRUE(window.tablesButton()->isEnabled());
    QAction *action = window.tablesMenu()->actions().at(0);
    EXPECT_FALSE(action->isChecked());
    EXPECT_TRUE(window.table(0)->isHidden());
    // A hidden table is still filled with its rows; the menu item decides only whether they are
    // visible.
    EXPECT_EQ(window.table(0)->childCount(), 2);

    action->trigger();
    // The change takes effect through the event queue, so pending events have to be processed
    // before the table is examined.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.table(0)->isHidden());
    EXPECT_TRUE(window.tablesMenu()->actions().at(0)->isChecked());

    // Taken from the menu again instead of through the earlier pointer, so the test doesn't depend
    // on the menu keeping the same action object.
    window.tablesMenu()->actions().at(0)->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.table(0)->isHidden());
}

TEST_F(ThreadsWindowTest, TheButtonsReloadAndOpenTheScript)
{
    load("plain.js");
    ASSERT_TRUE(window.editScriptButton()->isEnabled());
    window.editScriptButton()->click();
    EXPECT_TRUE(host.requests.contains("openTextFile " + scriptPath("plain.js")))
        << host.requests.join('\n').toStdString();
    // Removes the requests of the load and the edit click, so the two contexts counted next belong
    // to the button's reload alone.
    host.requests.clear();
    window.reloadButton()->click();
    EXPECT_EQ(host.requests.count("registerScriptContext"), 2);
    EXPECT_EQ(rows(), QStringList({ "1", "2", "3" }));
}

// -- the project's settings ---------------------------------------------------------

// A solution in the test data folder with one project, whose threads script
// and Thread Maximum the rows set.
class ThreadsProjectTest : public ThreadsWindowTest
{
protected:
    ThreadsProjectTest()
    {
        project.setRoleClass(ProjectSystem::ThreadsScriptFileRole,
                             project.newClass(QStringLiteral("threads_script_file"), PropertyClass::ExistingFile));
        project.setRoleClass(ProjectSystem::ThreadMaximumRole,
                             project.newClass(QStringLiteral("thread_maximum"), PropertyClass::Integer));
        // The location of the solution file matters: relative script paths resolve from its
        // folder, so "threads/plain.js" ends up below tests/debugviews/data.
        solution = project.newSolution(QStringLiteral(ZORVAN_SOURCE_DIR "/tests/debugviews/data/s.hvProject"),
                                       QStringLiteral("S"));
        app = ProjectHost::addProject(solution, QStringLiteral("app"));
        other = ProjectHost::addProject(solution, QStringLiteral("other"));
        // Called once both projects have been added to the solution, so the mapping covers app and
        // other alike.
        project.mapProjects();
    }

    void set(ProjectElement *element, ProjectSystem::PropertyRole role, const QString &value)
    {
        // A null string leaves the property unset, which differs from setting it to an empty one.
        // The rows below rely on this, since fromLatin1(nullptr) yields a null string.
        if (!value.isNull())
            project.setPropertyValue(element, project.roleClass(role), QStringLiteral("Common"), value);
    }

    ProjectHost project;
    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
    ProjectElement *other = nullptr;
};

struct SettingsRow
{
    const char *name;
    const char *projectDirectory; // null: none
    const char *script;           // null: none
    const char *maximum;          // null: none
    QString expectedScript;       // relative to the data folder; empty: none
    int expectedMaximum;
};

class ThreadsSettingsTest : public ThreadsProjectTest, public testing::WithParamInterface<SettingsRow>
{
};

TEST_P(ThreadsSettingsTest, TheScriptIsRelativeToTheProjectsFolder)
{
    const SettingsRow &row = GetParam();
    set(app, ProjectSystem::ProjectDirectoryRole, QString::fromLatin1(row.projectDirectory));
    set(app, ProjectSystem::ThreadsScriptFileRole, QString::fromLatin1(row.script));
    set(app, ProjectSystem::ThreadMaximumRole, QString::fromLatin1(row.maximum));
    // Starts from a script and maximum that no row expects together, so a setting that is absent
    // must actively replace the old value rather than leave it standing.
    window.setScript(Path(scriptPath("columns.js")), 7);
    window.readProjectSettings(app, QStringLiteral("Debug"));
    const QString expected = row.expectedScript.isEmpty()
                                 ? QString()
                                 : QStringLiteral(ZORVAN_SOURCE_DIR "/tests/debugviews/data/") + row.expectedScript;
    EXPECT_EQ(window.scriptPath().toString(), expected);
    EXPECT_EQ(window.maximum(), row.expectedMaximum);
}

// In "InTheProjectsFolder" the directory "threads" is joined with "plain.js", and "0x10" is read
// as hexadecimal, giving 16. An absolute script path ignores the project's directory. A missing
// maximum, zero and text that isn't a number all end at DefaultMaximum.
INSTANTIATE_TEST_SUITE_P(
    Rows, ThreadsSettingsTest,
    testing::Values(SettingsRow { "BelowTheSolution", nullptr, "threads/plain.js", "5", "threads/plain.js", 5 },
                    SettingsRow { "InTheProjectsFolder", "threads", "plain.js", "0x10", "threads/plain.js", 16 },
                    SettingsRow { "Absolute", "threads",
                                  ZORVAN_SOURCE_DIR "/tests/debugviews/data/threads/columns.js", nullptr,
                                  "threads/columns.js", ThreadsWindow::DefaultMaximum },
                    SettingsRow { "NothingSet", nullptr, nullptr, nullptr, QString(), ThreadsWindow::DefaultMaximum },
                    SettingsRow { "ZeroMaximum", nullptr, "threads/plain.js", "0", "threads/plain.js",
                                  ThreadsWindow::DefaultMaximum },
                    SettingsRow { "TextMaximum", nullptr, "threads/plain.js", "many", "threads/plain.js",
                                  ThreadsWindow::DefaultMaximum }),
    [](const testing::TestParamInfo<SettingsRow> &info) { return std::string(info.param.name); });

TEST_F(ThreadsProjectTest, StartingAndSwitchingReadTheProjectsScriptAndMaximum)
{
    set(app, ProjectSystem::ThreadsScriptFileRole, QStringLiteral("threads/maximum.js"));
    set(app, ProjectSystem::ThreadMaximumRole, QStringLiteral("2"));
    // Created before the signal, because the window reads the settings and runs the script while
    // the signal is being emitted.
    ScriptedAnswers answers("OK");
    emit host.startingDebugger(app, QStringLiteral("Debug"));
    ASSERT_EQ(answers.headings, QStringList({ "Threads Window" }));
    EXPECT_TRUE(answers.messages.at(0).contains("Maximum thread number 2 to display has been reached."));
    EXPECT_EQ(rows(), QStringList({ "Ready", "1", "2", "Waiting" }));

    EXPECT_TRUE(window.reloadButton()->isEnabled());

    // A project without a threads script lists nothing.
    emit host.switchingDebugger(other, QStringLiteral("Debug"));
    // Switching replaces everything taken from the first project: path, maximum and rows are
    // reset, and both buttons go off because there is no script to run or edit.
    EXPECT_TRUE(window.scriptPath().isEmpty());
    EXPECT_FALSE(window.reloadButton()->isEnabled());
    EXPECT_FALSE(window.editScriptButton()->isEnabled());
    EXPECT_EQ(window.maximum(), ThreadsWindow::DefaultMaximum);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ThreadsProjectTest, WithoutAProjectTheProjectWindowsActiveOneCounts)
{
    set(app, ProjectSystem::ThreadsScriptFileRole, QStringLiteral("threads/plain.js"));
    ProjectWindow projects;
    int count = 0;
    // Has to run before the next line, which uses the list item that belongs to app.
    projects.buildItems(solution, nullptr, nullptr, 0, count);
    projects.setActiveProjectItem(dynamic_cast<ProjectItem *>(app->listItem));
    // A null project makes the window look up the active project item, here app, and load that
    // project's script.
    emit host.startingDebugger(nullptr, QStringLiteral("Debug"));
    EXPECT_EQ(rows(), QStringList({ "1", "2", "3" }));
}

} // namespace
