/*
 * Runs the IDE window against real git working copies and checks what the project tree and the
 * source control menu show of them. The solution tests build a scratch folder, commit a seed
 * through runGit, open the solution and, where a status matters, pump the event loop until git's
 * answers reach the rows. The provider registry belongs to a process-wide instance while the
 * providers are locals of the tests, so the registry has to be emptied before a provider goes. The
 * last test leaves git aside and runs the two crash commands in child processes.
 */
#include "solutionfixture.h"

#include "editor/codeedit.h"
#include "mainwindow/actionkinds.h"
#include "mainwindow/zorvanaction.h"
#include "projectwindow/projectitem.h"
#include "sourcecontrol/gitprovider.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolregistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QStringList entryTexts(QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        texts.append(action->text());
    return texts;
}

TEST(SourceControlMenu, ExtraCommandsListedOnceHoweverOftenOpened)
{
    testsupport::SolutionFixture fixture;
    GitProvider git;
    SourceControlRegistry &registry = SourceControl::instance().registry;
    registry.add(QStringLiteral("Git"), &git);
    registry.setCurrent(int(registry.registrations().size()) - 1);
    QMenu menu;
    menu.addAction(QStringLiteral("Commit..."));
    fixture.window.setSourceControlMenu(&menu);

    // Without source control in the project window the menu is left alone.
    emit menu.aboutToShow();
    EXPECT_EQ(entryTexts(menu), QStringList({ "Commit..." }));

    fixture.projects.vcsActive = true;
    emit menu.aboutToShow();
    emit menu.aboutToShow();
    // The menu was shown twice since the flag went on, so commands appended without dropping the
    // earlier ones would stand here two times.
    const QStringList expected = QStringList({ "Commit..." }) + git.extraCommands();
    EXPECT_EQ(entryTexts(menu), expected);

    fixture.window.activatedXtra(1);
    fixture.window.activatedXtra(99);
    // An index past the list chooses nothing, so nothing runs.
    fixture.window.runXtra();
    // The registry outlives this test and was handed the address of the local git. EXPECT macros
    // do not return on failure, so this line is reached even when a check above failed.
    registry.clear();
}

// Runs git in the folder with no configuration of the machine's.
bool runGit(const QString &folder, const QStringList &arguments)
{
    QProcess git;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    git.setProcessEnvironment(environment);
    git.setWorkingDirectory(folder);
    // The identity is given on the command line because git commit needs one and the configuration
    // that would hold it is switched off. Options of git itself go before the subcommand, so the
    // -c pairs come first and the caller's arguments, such as init -q, follow them.
    git.start(QStringLiteral("git"),
              QStringList {"-c", "user.name=Tester", "-c", "user.email=tester@example.invalid"}
                  + arguments);
    // Gives git up to 300000 ms, five minutes; a git that cannot be started also ends here as
    // false. The exit status is tested before the exit code, which means nothing after a crash.
    return git.waitForFinished(300000) && git.exitStatus() == QProcess::NormalExit
        && git.exitCode() == 0;
}

// The git provider registered as a host registers it; the registry lets go
// of it however the test ends.
struct RegisteredGit
{
    RegisteredGit() { SourceControl::instance().registry.add(QStringLiteral("Git"), &git); }
    // A destructor body runs before the members are destroyed, so the registry is empty by the
    // time git goes.
    ~RegisteredGit() { SourceControl::instance().registry.clear(); }
    GitProvider git;
};

// A solution in a git working copy, closed, then one in no repository: the
// second finds no provider, repository, login or status badge of the first.
TEST(SourceControlOfSolutions, ClosingTheControlledOneLeavesNothingForTheNext)
{
    testsupport::SolutionFixture fixture;
    RegisteredGit registered;
    GitProvider &git = registered.git;
    SourceControlRegistry &registry = SourceControl::instance().registry;
    // Locals are destroyed in reverse order: control goes first, then the registration, and the
    // fixture it points into last.
    ProjectSourceControl control(&fixture.projects);

    const QString controlled = fixture.window.files.path() + QStringLiteral("/controlled");
    QDir().mkpath(controlled);
    ASSERT_TRUE(runGit(controlled, {"init", "-q"}));
    const QString first = fixture.writeSolution(QStringLiteral("controlled/s.hvProject"), {"A"});
    fixture.window.writeFile(QStringLiteral("controlled/A.c"), "int a;\n");
    ASSERT_TRUE(runGit(controlled, {"add", "."}));
    ASSERT_TRUE(runGit(controlled, {"commit", "-q", "-m", "seed"}));
    fixture.window.openSolution(first, true);
    // The checks below rest on these three: had the first solution found no source control, the
    // empty state after the second would prove nothing.
    ASSERT_TRUE(fixture.projects.vcsActive);
    ASSERT_EQ(registry.currentProvider(), &git);
    ASSERT_FALSE(fixture.projects.repository.root.isEmpty());

    const QString second = fixture.writeSolution(QStringLiteral("plain/t.hvProject"), {"B"});
    fixture.window.writeFile(QStringLiteral("plain/B.c"), "int b;\n");
    // There is no closeSolution call: opening the second solution is what has to close the first
    // and clear its state.
    fixture.window.openSolution(second, true);
    ASSERT_EQ(fixture.window.solutionFileName(), second);
    EXPECT_FALSE(fixture.projects.vcsActive);
    EXPECT_FALSE(fixture.projects.loggedIn);
    EXPECT_TRUE(fixture.projects.repository.root.isEmpty());
    EXPECT_EQ(registry.currentProvider(), nullptr);
    const QList<ProjectItem *> rows = fixture.projects.allItems();
    ASSERT_FALSE(rows.isEmpty());
    for (ProjectItem *row : rows)
        EXPECT_EQ(row->overlayPixmap(), nullptr) << row->text(0).toStdString();
}

// A host that registers the git provider and gives the project window its
// source control, and no status thread of its own: git's answers still
// arrive, a committed file controlled and clean, an edited one modified.
TEST(SourceControlOfSolutions, EachFileGetsItsOwnStatusWithoutAHostThread)
{
    testsupport::SolutionFixture fixture;
    RegisteredGit registered;
    ProjectSourceControl control(&fixture.projects);
    ASSERT_EQ(SourceControl::instance().statusThread, nullptr);

    const QString folder = fixture.window.files.path() + QStringLiteral("/repo");
    QDir().mkpath(folder);
    ASSERT_TRUE(runGit(folder, {"init", "-q"}));
    const QString solution = fixture.writeSolution(QStringLiteral("repo/s.hvProject"), {"A", "B"});
    fixture.window.writeFile(QStringLiteral("repo/A.c"), "int a;\n");
    fixture.window.writeFile(QStringLiteral("repo/B.c"), "int b;\n");
    ASSERT_TRUE(runGit(folder, {"add", "."}));
    ASSERT_TRUE(runGit(folder, {"commit", "-q", "-m", "seed"}));
    // Changed after the commit and before the opening. The length differs too, 11 bytes against 7,
    // so git sees the change even when both writes share one timestamp.
    fixture.window.writeFile(QStringLiteral("repo/B.c"), "int b = 1;\n");
    fixture.window.openSolution(solution, true);
    ASSERT_TRUE(fixture.projects.vcsActive);

    const auto row = [&](const QString &name) -> ProjectItem * {
        for (ProjectItem *item : fixture.projects.allItems())
            if (item->kind() == ProjectItem::FileKind && item->text(0) == name)
                return item;
        return nullptr;
    };
    ProjectItem *committed = row(QStringLiteral("A.c"));
    ProjectItem *edited = row(QStringLiteral("B.c"));
    ASSERT_NE(committed, nullptr);
    ASSERT_NE(edited, nullptr);
    QElapsedTimer waited;
    waited.start();
    // The answers arrive through the event loop, so it is pumped in slices of about 20 ms until
    // both rows have left Unknown. After 120000 ms, two minutes, it gives up and the checks below
    // fail on the state.
    while ((committed->vcs().state == VcsRecord::Unknown || edited->vcs().state == VcsRecord::Unknown)
           && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(committed->vcs().state, VcsRecord::Controlled);
    // An edited file stays Controlled: the edit shows in the Modified flag and not in the state.
    EXPECT_EQ(edited->vcs().state, VcsRecord::Controlled);
    EXPECT_EQ(committed->vcs().flags & SourceControlStatus::Modified, 0);
    EXPECT_NE(edited->vcs().flags & SourceControlStatus::Modified, 0);
    // At least two and not exactly two, because the add took in the solution file beside A.c and
    // B.c.
    EXPECT_GE(control.controlledCount(), 2);
    fixture.projects.closeSolution();
}

struct SavedBadgeRow
{
    const char *name;
    const char *command; // the host's command the key runs
    const char *key;
};

class SavedFileBadge : public testing::TestWithParam<SavedBadgeRow>
{
};

// The window's editors are the library's own code editor.
class PlainEditorWindow : public TestIdeWindow
{
protected:
    CodeEdit *createCodeEdit() override { return new CodeEdit(this); }
};

// A committed file edited in its editor and saved with the host's key: git
// calls it modified, and so does its row in the project tree, without the
// solution being opened again or the status refreshed by hand.
TEST_P(SavedFileBadge, FollowsTheSave)
{
    const SavedBadgeRow &row = GetParam();
    testsupport::SolutionFixtureWith<PlainEditorWindow> fixture;
    RegisteredGit registered;
    ProjectSourceControl control(&fixture.projects);
    const QString folder = fixture.window.files.path() + QStringLiteral("/repo");
    QDir().mkpath(folder);
    ASSERT_TRUE(runGit(folder, {"init", "-q"}));
    const QString solution = fixture.writeSolution(QStringLiteral("repo/s.hvProject"), {"A"});
    const QString file = fixture.window.writeFile(QStringLiteral("repo/A.c"), "int a;\n");
    ASSERT_TRUE(runGit(folder, {"add", "."}));
    ASSERT_TRUE(runGit(folder, {"commit", "-q", "-m", "seed"}));

    // The host's File menu: Save runs the focused editor's save(), Save All
    // the window's command, each on its key.
    QMenu *menu = fixture.window.menuBar()->addMenu(QStringLiteral("&File"));
    auto *save = new ZorvanAction(QStringLiteral("Save"), QIcon(), QStringLiteral("&Save"),
                                  QKeySequence(QStringLiteral("Ctrl+S")), &fixture.window, "FileSave");
    fixture.window.setAction(13, save);
    auto *proxy = new ProxyAction(SLOT(save()), save);
    QObject::connect(save, &Q3Action::activated, proxy, &ProxyAction::activated);
    auto *saveAll = new ZorvanAction(QStringLiteral("Save All"), QIcon(), QStringLiteral("Save A&ll"),
                                     QKeySequence(QStringLiteral("Ctrl+Shift+S")), &fixture.window,
                                     "FileSaveAll");
    QObject::connect(saveAll, &Q3Action::activated, &fixture.window, &IdeWindow::fileSaveAllClicked);
    save->addTo(menu);
    saveAll->addTo(menu);

    fixture.window.openSolution(solution, true);
    ASSERT_TRUE(fixture.projects.vcsActive);
    ProjectItem *item = nullptr;
    for (ProjectItem *candidate : fixture.projects.allItems())
        if (candidate->kind() == ProjectItem::FileKind && candidate->text(0) == QLatin1String("A.c"))
            item = candidate;
    ASSERT_NE(item, nullptr);
    // Pumps events until the condition holds or two minutes have passed. The condition is asked
    // once more at the end, so one that comes true in the last slice still counts.
    const auto waitFor = [](const std::function<bool()> &done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    // Waits for the clean answer first. Without this baseline a Modified flag seen later could
    // come from the first status query and not from the save.
    ASSERT_TRUE(waitFor([&] { return item->vcs().state == VcsRecord::Controlled; }));
    ASSERT_EQ(item->vcs().flags & SourceControlStatus::Modified, 0);

    // Shortcuts work in an active window, so it is shown and activated, the editor gets the focus,
    // and events are processed before the first key is sent.
    fixture.window.show();
    QApplication::setActiveWindow(&fixture.window);
    CodeEdit *edit = fixture.window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(edit, QStringLiteral("x"));
    ASSERT_TRUE(edit->modified());
    QTest::keySequence(edit, QKeySequence(QString::fromLatin1(row.key)));
    QCoreApplication::processEvents();
    ASSERT_FALSE(edit->modified()) << row.command << " saved nothing";

    QProcess status;
    status.setWorkingDirectory(folder);
    status.start(QStringLiteral("git"), {QStringLiteral("status"), QStringLiteral("--porcelain")});
    ASSERT_TRUE(status.waitForFinished(300000));
    // In the porcelain format the first column is the index and the second the work tree: a blank
    // and then M is a change that is saved but not staged. This confirms git's own view before the
    // row is judged.
    ASSERT_TRUE(status.readAllStandardOutput().contains(" M A.c"));
    EXPECT_TRUE(waitFor([&] {
        return item->vcs().state == VcsRecord::Controlled
            && (item->vcs().flags & SourceControlStatus::Modified) != 0;
    })) << "the row still says clean after " << row.command;
    fixture.projects.closeSolution();
}

INSTANTIATE_TEST_SUITE_P(Keys, SavedFileBadge,
                         testing::Values(SavedBadgeRow{"Save", "FileSave", "Ctrl+S"},
                                         SavedBadgeRow{"SaveAll", "FileSaveAll", "Ctrl+Shift+S"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each command runs in a child process: with the flag it must end that
// process by an access fault; without it it must return and start no thread.
TEST(CrashTestDeathTest, CommandsFaultOnlyWithTheFlag)
{
    // In this style the child starts the test program anew and runs this test up to the statement,
    // in place of a bare fork, which is fragile once a process has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char *name;
        void (IdeWindow::*command)();
        bool enabled;
    };
    const Case cases[] = {
        { "crash test, flag off", &IdeWindow::crashTestClicked, false },
        { "crash test 2, flag off", &IdeWindow::crashTest2Clicked, false },
        { "crash test, flag on", &IdeWindow::crashTestClicked, true },
        { "crash test 2, flag on", &IdeWindow::crashTest2Clicked, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IdeTestSettings settings;
        TestIdeWindow window;
        // Runs in the child alone, so the static flag set here does not reach the parent or the
        // next case.
        const auto run = [&] {
            IdeWindow::crashTestEnabled = c.enabled;
            (window.*c.command)();
            // Exit code 3 tells a started thread from a plain return, so a flag-off case fails on
            // it even though the command came back.
            const bool threadStarted = window.findChild<QThread *>(QStringLiteral("CrashThread"));
            std::fprintf(stderr, "returned\n");
            std::_Exit(threadStarted ? 3 : 0);
        };
        // With the flag on, a command that returned would end the child by exit code, 0 or 3, and
        // not by SIGSEGV, and the case would fail.
        if (c.enabled)
            EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGSEGV), "");
        else
            EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "returned");
    }
}

} // namespace
