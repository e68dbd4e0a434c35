/*
 * Drives the project tree's source control, VcsGuard, the branch dialog and the repository
 * explorer without a user, then checks rows, log groups and repositories. Tests that need only
 * some answer use CountingProvider, while those about real changes or branches run git in a
 * GitWorld. A refresh purges the rows, queries the status and then probes and updates the files;
 * it advances through events, so a test processes them until purgePending is false before reading
 * results. The registry, the status thread and the log belong to the SourceControl singleton and
 * outlive a test, and TreeFixture resets the first two.
 */
#include "gitworld.h"

#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/zorvanmessagebox.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/outputlog.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "sourcecontrol/gitprovider.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/sourcecodecontrolexplorer.h"
#include "sourcecontrol/sourcecodecontrolswitchbranchdialog.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/vcsguard.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts the status calls; answers every path as controlled and clean.
class CountingProvider : public GitProvider
{
public:
    // The record may be null when the caller only asks whether an answer is ready.
    bool status(const QByteArray &path, SourceControlStatus *record) override
    {
        ++statusCalls;
        if (record)
            record->flags = SourceControlStatus::Controlled;
        return true;
    }
    bool detect(const QByteArray &, RepositoryInformation &information) override
    {
        // A fixed root that need not exist on disk. Rows meant to lie in the working copy need
        // paths below /work/copy.
        information.root = "/work/copy";
        return true;
    }
    bool login(const SourceControlLogin &, RepositoryInformation &information) override
    {
        information.root = "/work/copy";
        return true;
    }
    // Nothing is cached here, so status keeps answering after a purge.
    void purgeStatus() override { }
    // Lets a test show that a step did not ask the provider at all.
    int statusCalls = 0;
};

// Records the branch calls in order, then lets git do them.
class RecordingGit : public GitProvider
{
public:
    bool createBranch(const QByteArray &name) override
    {
        // Noted before git runs, so a call that fails is in the list too.
        calls << "create " + name;
        return GitProvider::createBranch(name);
    }
    bool deleteBranch(const QByteArray &name) override
    {
        calls << "delete " + name;
        return GitProvider::deleteBranch(name);
    }
    bool switchBranch(const QByteArray &name) override
    {
        calls << "switch " + name;
        return GitProvider::switchBranch(name);
    }
    QList<QByteArray> calls;
};

// Presses the first button of message boxes, which would otherwise wait for a user. It is
// installed for as long as the object lives, so it must exist before the step that may fail. The
// destructor sets null and does not restore an earlier provider, so two of them should not
// overlap.
class AnswerOk : public MessageBoxAnswerProvider
{
public:
    AnswerOk() { ZorvanMessageBox::setAnswerProvider(this); }
    ~AnswerOk() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        ++boxes;
        headings << box->headerLabel()->text();
        box->button(0)->click();
    }
    int boxes = 0;
    QStringList headings;
};

// A window whose registry holds one provider.
class TreeFixture : public ::testing::Test
{
protected:
    // The providers and threads registered by a test are locals of its body and already destroyed
    // when this runs. The singleton must drop its pointers to them before the next test, and the
    // idle flag must be true or a later guard would wait for a query that is not running.
    void TearDown() override
    {
        SourceControl::instance().registry.clear();
        SourceControl::instance().statusThread = nullptr;
        SourceControl::instance().statusThreadIdle = true;
    }
    // Declared before tree, which keeps a pointer to it, so the window is destroyed last.
    ProjectWindow window;
    ProjectSourceControl tree { &window };
};

// Joins the titles of the log's messages whatever group they are in, for tests that ask only
// whether a message was logged.
QString logText()
{
    QStringList lines;
    for (const Bookmark &b : SourceControl::instance().log()->messageBookmarks())
        lines << b.title();
    return lines.join('\n');
}

} // namespace

// ---- paths ----

struct SubPathCase
{
    const char *name;
    const char *directory;
    const char *path;
    bool inside;
    const char *rest; // null for a null rest
};

class SubPaths : public ::testing::TestWithParam<SubPathCase>
{
};

TEST_P(SubPaths, NormalisedAndCaseSensitive)
{
    // Starts with a text of its own, so that a null rest proves that isSubPath wrote to it.
    QString rest = QStringLiteral("unchanged");
    EXPECT_EQ(isSubPath(GetParam().directory, GetParam().path, rest), GetParam().inside);
    // For a path outside the directory, the content of rest is not part of what is checked.
    if (GetParam().inside) {
        if (GetParam().rest)
            EXPECT_EQ(rest, GetParam().rest);
        else
            EXPECT_TRUE(rest.isNull());
    }
}

// Paths are compared by whole components: "/w/copy" does not contain "/w/copyist/a.c", although
// the text is a prefix. Doubled and trailing slashes do not count, so "//w//copy" and
// "/w/copy//src//a.c" leave "src/a.c". Equal paths give a null rest.
INSTANTIATE_TEST_SUITE_P(Paths, SubPaths,
    ::testing::Values(SubPathCase { "Equal", "/w/copy", "/w/copy", true, nullptr },
        SubPathCase { "EqualWithTrailingSlash", "/w/copy/", "/w/copy", true, nullptr },
        SubPathCase { "Below", "/w/copy/", "/w/copy/src/a.c", true, "src/a.c" },
        SubPathCase { "DoubleSlashes", "//w//copy", "/w/copy//src//a.c", true, "src/a.c" },
        SubPathCase { "OtherCase", "/w/Copy", "/w/copy/a.c", false, nullptr },
        SubPathCase { "PrefixOnly", "/w/copy", "/w/copyist/a.c", false, nullptr }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- item states ----

TEST_F(TreeFixture, ItemStatesFollowTheRecord)
{
    CountingProvider provider;
    SourceControl::instance().registry.add("Git", &provider);
    tree.discoverSourceControl("/work/copy");
    ASSERT_TRUE(window.vcsActive);

    auto *file = new ProjectItem(window.tree(), nullptr, ProjectItem::FileKind, "a.c");
    file->setPath(Path("/work/copy/src/a.c"));
    // Setting a state also gives the row its path in the working copy: "/work/copy/src/a.c"
    // without the root is "src/a.c", and itemForVcsPath finds the row by that.
    tree.setItemVcsState(file, VcsRecord::Unknown);
    EXPECT_EQ(file->vcs().workingCopyPath, "src/a.c");
    EXPECT_EQ(tree.itemForVcsPath("src/a.c"), file);
    // The flags go into the record first, because setItemVcsState derives text, icon and badge
    // from them.
    file->editVcs().flags = SourceControlStatus::Controlled | SourceControlStatus::Modified
        | SourceControlStatus::UpdateAvailable;
    tree.setItemVcsState(file, VcsRecord::Controlled);
    // With both flags set, the text and the badge tell of the local change, and the pixmap tells
    // of the update.
    EXPECT_EQ(file->vcs().stateText, "Modified");
    EXPECT_EQ(file->text(ProjectItem::sourceControlColumn), "Modified");
    ASSERT_NE(file->pixmap(ProjectItem::sourceControlColumn), nullptr);
    // Equal cache keys mean the same pixmap data, so this compares images without looking at
    // pixels.
    EXPECT_EQ(file->pixmap(ProjectItem::sourceControlColumn)->cacheKey(),
        vcsUpdateAvailablePixmap()->cacheKey());
    EXPECT_EQ(file->columnIcon(ProjectItem::sourceControlColumn), 2);

    auto *project = new ProjectItem(window.tree(), file, ProjectItem::ProjectKind, "app");
    // Unknown is asked for, but a project row without a file path ends as NotControllable.
    tree.setItemVcsState(project, VcsRecord::Unknown);
    EXPECT_EQ(project->vcs().state, VcsRecord::NotControllable);
    EXPECT_EQ(project->vcs().stateText, "Not Controllable");

    // Outside the working copy: state 0, no path, and no provider call.
    auto *outside = new ProjectItem(window.tree(), project, ProjectItem::FileKind, "b.c");
    outside->setPath(Path("/elsewhere/b.c"));
    // Earlier steps may have called the provider already, so the count is compared with this value
    // and not with zero.
    const int calls = provider.statusCalls;
    tree.refreshItemSourceControl(outside);
    EXPECT_EQ(outside->vcs().state, VcsRecord::NotControllable);
    EXPECT_TRUE(outside->vcs().workingCopyPath.isNull());
    EXPECT_EQ(provider.statusCalls, calls);
}

struct BadgeCase
{
    const char *name;
    // The raw value of the record's flags; the bits add up, as in 0x5 = 0x1 + 0x4.
    int flags;
    const char *text;
    int badge;
};

class Badges : public ::testing::TestWithParam<BadgeCase>
{
};

TEST_P(Badges, FlagsGiveTextAndBadge)
{
    ProjectWindow window;
    ProjectSourceControl tree(&window);
    // Set by hand, because no provider is registered and discovery does not run in this test.
    window.vcsActive = true;
    auto *file = new ProjectItem(window.tree(), nullptr, ProjectItem::FileKind, "a.c");
    file->setPath(Path("/w/a.c"));
    file->editVcs().flags = GetParam().flags;
    tree.setItemVcsState(file, VcsRecord::Controlled);
    EXPECT_EQ(file->vcs().stateText, GetParam().text);
    EXPECT_EQ(file->columnIcon(ProjectItem::sourceControlColumn), GetParam().badge);
}

// 0x15 is the Modified value 0x5 with 0x10 added: the text stays "Modified" and only the badge
// changes, from 2 to 1. In the same way 0x9 is 0x1 with 0x8 added.
INSTANTIATE_TEST_SUITE_P(Flags, Badges,
    ::testing::Values(BadgeCase { "Clean", 0x1, "Clean", 0 },
        BadgeCase { "Modified", 0x5, "Modified", 2 },
        BadgeCase { "UpdateAvailable", 0x9, "Update Available", 13 },
        BadgeCase { "Added", 0x41, "Added", 0 },
        BadgeCase { "Removed", 0x21, "Removed", 0 },
        BadgeCase { "Conflict", 0x15, "Modified", 1 }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- guard ----

TEST(VcsGuard, WithNoQueryItLocksAtOnce)
{
    bool ran = false;
    // A zero timer fires only when events are processed, so ran reveals whether the guard ran the
    // event loop.
    QTimer::singleShot(0, [&ran] { ran = true; });
    {
        VcsGuard guard;
        EXPECT_TRUE(SourceControl::instance().lockHeld);
        EXPECT_FALSE(ran); // no events were processed on the way in
    }
    EXPECT_FALSE(SourceControl::instance().lockHeld);
    // The timer is still pending and refers to the local flag, so it has to fire before the test
    // returns.
    QCoreApplication::processEvents();
}

TEST(VcsGuard, LocksOnlyAfterTheQueryResultsArrived)
{
    SourceControl &control = SourceControl::instance();
    // Pretends that a query is running. The timer below plays the part of its results: it can fire
    // only if the guard processes events while it waits, and setting the flag there ends the wait.
    control.statusThreadIdle = false;
    bool applied = false;
    QTimer::singleShot(0, [&] {
        applied = true;
        control.statusThreadIdle = true;
    });
    VcsGuard guard;
    // The guard's constructor has returned, so the results were applied before the lock was taken.
    EXPECT_TRUE(applied);
    EXPECT_TRUE(control.lockHeld);
}

TEST(VcsGuard, AnExceptionRestartsTheTimerAndUnlocks)
{
    ProjectWindow window;
    try {
        VcsGuard guard;
        // The guard stops the window's refresh timer while it lives.
        EXPECT_FALSE(window.statusRefreshTimer()->isActive());
        // Thrown inside the guard's scope, so its destructor runs during unwinding and has to
        // restart the timer and unlock.
        throw std::runtime_error("provider failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(window.statusRefreshTimer()->isActive());
    EXPECT_FALSE(SourceControl::instance().lockHeld);
    bool free = false;
    // The mutex is tried from another thread, where a lock still held by this one makes tryLock
    // fail.
    QThread *other = QThread::create([&free] {
        free = SourceControl::instance().mutex().tryLock();
        // A mutex taken here must be given back before the thread ends, or it would stay locked.
        if (free)
            SourceControl::instance().mutex().unlock();
    });
    other->start();
    // The flag may be read and the thread object deleted only once the thread has finished.
    other->wait();
    delete other;
    EXPECT_TRUE(free);
}

// ---- refreshing over git ----

TEST_F(TreeFixture, RefreshUnderAHeldGuardRequeues)
{
    CountingProvider provider;
    SourceControl::instance().registry.add("Git", &provider);
    tree.discoverSourceControl("/work/copy");
    auto *file = new ProjectItem(window.tree(), nullptr, ProjectItem::FileKind, "a.c");
    file->setPath(Path("/work/copy/a.c"));
    // With the lock held, the refresh must not wait for it. It logs the file, marks the row for a
    // later refresh and returns without asking the provider.
    VcsGuard guard;
    tree.refreshItemSourceControl(file);
    EXPECT_TRUE(logText().contains("VCS lock held when refreshing a.c"));
    EXPECT_TRUE(file->refreshFlags & ProjectItem::SourceControlRefresh);
    EXPECT_EQ(provider.statusCalls, 0);
}

TEST_F(TreeFixture, WholeTreeComesUpToDateThroughTheStatusThread)
{
    GitWorld world;
    world.seed({ "src/main.c", "src/util.c" });
    GitWorld::write(world.a("src/util.c"), "changed\n");
    GitProvider provider;
    // Declared after the provider it queries, so it is destroyed first.
    GitStatusThread thread(&provider);
    SourceControl::instance().registry.add("Git", &provider);
    SourceControl::instance().statusThread = &thread;
    // Rows are matched to the working copy by the text of their paths, so they have to start with
    // the same resolved path that git reports as its root.
    const QString root = QDir(world.a()).canonicalPath();
    auto *solution = new ProjectItem(window.tree(), nullptr, ProjectItem::SolutionKind, "demo");
    solution->setPath(Path(root + "/demo.hvProject"));
    // The second argument is the sibling to follow, which puts main.c before util.c; the end of
    // the log is checked in that order.
    auto *main = new ProjectItem(solution, nullptr, ProjectItem::FileKind, "main.c");
    main->setPath(Path(root + "/src/main.c"));
    auto *util = new ProjectItem(solution, main, ProjectItem::FileKind, "util.c");
    util->setPath(Path(root + "/src/util.c"));

    tree.discoverSourceControl(root.toLocal8Bit());
    ASSERT_TRUE(window.vcsActive);
    // Other work opens a group of its own meanwhile: the end of the refresh
    // is still reported in the refresh's group.
    BuildLog *log = SourceControl::instance().log();
    log->beginGroup(QStringLiteral("Something else"), 0);
    // Limits the wait to two minutes, so a refresh that never ends fails the test and does not
    // hang it.
    const QDeadlineTimer deadline(120000);
    while (tree.purgePending() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(tree.purgePending());
    const BuildLogItem *done = nullptr;
    // Looks through the groups for the closing line, so that its parent shows which group received
    // it.
    for (Q3ListViewItem *top = log->listView()->firstChild(); top && !done;
         top = top->nextSibling()) {
        for (Q3ListViewItem *child = top->firstChild(); child; child = child->nextSibling()) {
            auto *item = static_cast<const BuildLogItem *>(child);
            if (item->itemText().contains("now up to date"))
                done = item;
        }
    }
    ASSERT_NE(done, nullptr);
    auto *refresh = static_cast<BuildLogItem *>(done->parent());
    EXPECT_EQ(refresh->itemText(), "Purging current source control status");
    // The query starts while the rows are purged, but its group follows the
    // purge's in the log, as one query, ended.
    QStringList top;
    for (Q3ListViewItem *row = log->listView()->firstChild(); row; row = row->nextSibling())
        top << static_cast<BuildLogItem *>(row)->itemText();
    const qsizetype purge = top.indexOf("Purging current source control status");
    ASSERT_GE(purge, 0);
    ASSERT_LT(purge + 1, top.size());
    EXPECT_TRUE(top.at(purge + 1).startsWith("Launching background VCS status query in "))
        << top.join(" | ").toStdString();
    EXPECT_EQ(top.filter("Launching background").size(), 1);
    // No query group may be left open, or later output could be put under a query that has ended.
    EXPECT_EQ(tree.openQueryGroup(), nullptr);
    // Opened, the refresh's group shows each probe with the update it
    // brought, and the end last.
    refresh->setOpen(true);
    QStringList rows;
    for (Q3ListViewItem *row = refresh->firstChild(); row; row = row->nextSibling()) {
        rows << row->text(0);
        for (Q3ListViewItem *below = row->firstChild(); below; below = below->nextSibling())
            rows << "  " + below->text(0);
    }
    ASSERT_GE(rows.size(), 3);
    // util.c is the last row of the tree, so its probe, the update beneath it and the closing line
    // are the last three.
    EXPECT_EQ(rows.mid(rows.size() - 3),
        QStringList({ "Probing VCS successful for src/util.c",
            "  Updating status for src/util.c in demo",
            "Source control information is now up to date" }));
    EXPECT_EQ(main->vcs().stateText, "Clean");
    EXPECT_EQ(util->vcs().stateText, "Modified");
    // The solution's path lies inside the clone, but demo.hvProject was never added to git, so it
    // is "Not Controlled" and does not count among the two controlled rows.
    EXPECT_EQ(solution->vcs().stateText, "Not Controlled");
    EXPECT_TRUE(logText().contains("Source control information is now up to date"));
    EXPECT_EQ(tree.controlledCount(), 2);
}

// A second refresh over changed files, with a row moved to another file
// between the purge and its refresh step: each row ends up showing its own
// file's state (rows whose state did not change as well), and the refresh's
// group and the transcript hold every file's probe and update, in tree order.
TEST_F(TreeFixture, ARepeatedRefreshFollowsChangesAndLogsEveryFileInOrder)
{
    GitWorld world;
    world.seed({ "src/a.c", "src/b.c", "src/c.c", "src/d.c", "src/e.c" });
    GitWorld::write(world.a("src/b.c"), "changed\n");
    GitProvider provider;
    GitStatusThread thread(&provider);
    SourceControl::instance().registry.add("Git", &provider);
    SourceControl::instance().statusThread = &thread;
    const QString root = QDir(world.a()).canonicalPath();
    auto *solution = new ProjectItem(window.tree(), nullptr, ProjectItem::SolutionKind, "demo");
    solution->setPath(Path(root + "/demo.hvProject"));
    QList<ProjectItem *> rows;
    ProjectItem *last = nullptr;
    for (const char *name : { "a.c", "b.c", "c.c", "d.c" }) {
        // Passing the previous row as the sibling keeps the rows in the order of the list, which
        // the expected log relies on.
        last = new ProjectItem(solution, last, ProjectItem::FileKind, name);
        last->setPath(Path(root + "/src/" + name));
        rows << last;
    }
    const auto settle = [this] {
        const QDeadlineTimer deadline(120000);
        while (tree.purgePending() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A fatal assertion leaves only the lambda: the failure is recorded, but the test goes on
        // after the call.
        ASSERT_FALSE(tree.purgePending());
    };
    tree.discoverSourceControl(root.toLocal8Bit());
    ASSERT_TRUE(window.vcsActive);
    // The first refresh must be complete, so that the second one starts from known states.
    settle();
    EXPECT_EQ(rows[1]->vcs().stateText, "Modified");

    // b.c goes back to its committed text, c.c changes, and the row of d.c
    // is given e.c (changed too) once the rows are purged.
    GitWorld::git(world.a(), { "checkout", "--", "src/b.c" });
    GitWorld::write(world.a("src/c.c"), "changed\n");
    GitWorld::write(world.a("src/e.c"), "changed\n");
    tree.refreshSourceControlStatus();
    // No events have been processed since the refresh began, so its remaining steps see the new
    // path.
    rows[3]->setPath(Path(root + "/src/e.c"));
    settle();

    // a.c was never touched, b.c goes from Modified to Clean and c.c from Clean to Modified. The
    // fourth row showed d.c as Clean and now shows the changed e.c.
    const QStringList states { "Clean", "Clean", "Modified", "Modified" };
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->vcs().stateText, states[i]) << i;
        EXPECT_EQ(rows[i]->text(ProjectItem::sourceControlColumn), states[i]) << i;
    }
    EXPECT_EQ(rows[3]->vcs().workingCopyPath, "src/e.c");
    // The lookup by path has to follow the row to its new file. The count stays at 4, because a
    // row changed its file and none was added.
    EXPECT_EQ(tree.itemForVcsPath("src/e.c"), rows[3]);
    EXPECT_EQ(tree.controlledCount(), 4);

    BuildLog *log = SourceControl::instance().log();
    BuildLogItem *refresh = nullptr;
    // The log now holds the groups of both refreshes. The loop does not stop at a match, so it
    // ends with the later one.
    for (Q3ListViewItem *top = log->listView()->firstChild(); top; top = top->nextSibling())
        if (static_cast<BuildLogItem *>(top)->itemText() == "Purging current source control status")
            refresh = static_cast<BuildLogItem *>(top);
    ASSERT_NE(refresh, nullptr);
    refresh->setOpen(true);
    QStringList shown;
    for (Q3ListViewItem *row = refresh->firstChild(); row; row = row->nextSibling()) {
        shown << row->text(0);
        for (Q3ListViewItem *below = row->firstChild(); below; below = below->nextSibling())
            shown << "  " + below->text(0);
    }
    QStringList expected;
    // d.c is missing because its row was given e.c before the probes ran.
    for (const char *path : { "src/a.c", "src/b.c", "src/c.c", "src/e.c" }) {
        expected << QStringLiteral("Probing VCS successful for ") + path
                 << QStringLiteral("  Updating status for ") + path + " in demo";
    }
    expected << "Source control information is now up to date";
    EXPECT_EQ(shown, expected) << shown.join(" | ").toStdString();

    // The transcript has each line once, in the same order.
    const QString transcript = log->outputLog()->text();
    qsizetype from = 0;
    for (const char *path : { "src/a.c", "src/b.c", "src/c.c", "src/e.c" }) {
        for (const QString &line : { QStringLiteral("Probing VCS successful for ") + path,
                 QStringLiteral("Updating status for ") + path + " in demo" }) {
            // Searching from the end of the previous match enforces the order, and the line break
            // in the search text makes the match end where the line ends. A missing line gives -1,
            // which fails the next check.
            const qsizetype at = transcript.indexOf(line + '\n', from);
            ASSERT_GE(at, from) << line.toStdString();
            from = at + line.size();
        }
    }
}

// ---- dialogs ----

TEST(SwitchBranch, DeleteCreateSwitchKeepsTheWorkingTree)
{
    GitWorld world;
    world.seed({ "a.c" });
    // Left uncommitted, to show that changing branches does not touch the files.
    GitWorld::write(world.a("a.c"), "work in progress\n");
    RecordingGit provider;
    ASSERT_TRUE(world.attach(provider));
    SourceCodeControlSwitchBranchDialog dialog(nullptr, &provider);
    EXPECT_EQ(dialog.currentBranchLabel()->text(), "main");
    dialog.deleteCurrentBranch()->setChecked(true);
    dialog.newBranchEdit()->setText("feature");
    dialog.accept();
    // The delete comes first, while main is still checked out. git refuses to delete the current
    // branch with a plain "git branch -d", so this also tests that the provider copes with that.
    EXPECT_EQ(provider.calls, QList<QByteArray>({ "delete main", "create feature", "switch feature" }));
    QList<QByteArray> names;
    // branches returns the current branch and fills the list with the names.
    EXPECT_EQ(provider.branches(names), "feature");
    EXPECT_EQ(names, QList<QByteArray>({ "feature" }));
    EXPECT_EQ(GitWorld::read(world.a("a.c")), "work in progress\n");
}

TEST(SwitchBranch, AFailedDeleteStopsEverything)
{
    GitWorld world;
    world.seed({ "a.c" });
    RecordingGit provider;
    ASSERT_TRUE(world.attach(provider));
    AnswerOk answers;
    SourceCodeControlSwitchBranchDialog dialog(nullptr, &provider);
    // The dialog takes the name to delete from this label. "--force" is not a valid branch name,
    // so the delete fails without any change to the repository.
    dialog.currentBranchLabel()->setText("--force");
    dialog.deleteCurrentBranch()->setChecked(true);
    dialog.newBranchEdit()->setText("feature");
    dialog.accept();
    // Creating and switching must not follow a failed delete, so a single call is recorded and a
    // single box shown.
    EXPECT_EQ(provider.calls, QList<QByteArray>({ "delete --force" }));
    EXPECT_EQ(answers.boxes, 1);
    EXPECT_EQ(answers.headings, QStringList({ "Delete branch failed" }));

    // A failed switch is reported too, not taken for done.
    SourceCodeControlSwitchBranchDialog again(nullptr, &provider);
    // The delete box stays unchecked this time, so the failure comes from the new branch name,
    // which ".." makes invalid.
    again.newBranchEdit()->setText("a..b");
    again.accept();
    EXPECT_EQ(answers.boxes, 2);
    EXPECT_EQ(answers.headings.last(), "Source control operation failed");
}

TEST(Explorer, NewFolderRelistsAndEmptyFoldersLoseTheirMark)
{
    GitWorld world;
    world.seed({ "src/main.c", "doc/readme.txt", "top.txt" });
    GitProvider provider;
    ASSERT_TRUE(world.attach(provider));
    SourceCodeControlExplorer explorer(nullptr, "Repository Explorer", &provider, false);
    SourceCodeControlExplorerDirectoryItem *root = explorer.rootItem();
    ASSERT_NE(root, nullptr);
    // The root row bears the name of the clone's folder.
    EXPECT_EQ(root->text(0), "a");
    // Collects the names of the direct children in the order shown, so the checks cover sorting
    // too.
    auto names = [](Q3ListViewItem *parent) {
        QStringList list;
        for (Q3ListViewItem *c = parent->firstChild(); c; c = c->nextSibling())
            list << c->text(0);
        return list;
    };
    // The tree holds folders only; top.txt appears in the file list beside it.
    EXPECT_EQ(names(root), QStringList({ "doc", "src" }));
    ASSERT_NE(explorer.fileList()->firstChild(), nullptr);
    EXPECT_EQ(explorer.fileList()->firstChild()->text(0), "top.txt");

    explorer.createFolder(root, "newdir");
    EXPECT_EQ(names(root), QStringList({ "doc", "newdir", "src" }));
    // git does not track empty folders, so the new folder gets a file to be committed with.
    EXPECT_TRUE(QFile::exists(world.a("newdir/.gitkeep")));

    auto *doc = static_cast<SourceCodeControlExplorerDirectoryItem *>(root->firstChild());
    // doc holds a file but no folders. Opening it finds nothing to show, so it closes again and
    // loses its expand mark.
    doc->setOpen(true);
    EXPECT_FALSE(doc->isOpen());
    EXPECT_FALSE(doc->isExpandable());
    explorer.directorySelected(doc);
    EXPECT_EQ(doc->files, QStringList({ "readme.txt" }));

    // A bad name is refused with the standard failure box.
    AnswerOk answers;
    // Taken as a path, this name would lead out of clone a into the temporary folder, which is
    // where the last check looks for it.
    explorer.createFolder(root, "../escape");
    EXPECT_EQ(answers.boxes, 1);
    EXPECT_FALSE(QDir(world.path("escape")).exists());
}

// ---- extra commands, saving and closing ----

TEST_F(TreeFixture, ExtraCommandOutputGoesUnderItsGroup)
{
    GitWorld world;
    world.seed({ "x.c" });
    // The provider writes its output lines to the registry it was given, so this has to be the one
    // that runExtraCommand reads.
    GitProvider provider(&SourceControl::instance().registry);
    SourceControl::instance().registry.add("Git", &provider);
    tree.discoverSourceControl(world.a().toLocal8Bit());
    SourceControl::instance().runExtraCommand("Log");
    BuildLog *log = SourceControl::instance().log();
    // The command's group is the newest, so it is the last top-level row.
    auto *group = dynamic_cast<BuildLogItem *>(log->listView()->lastTopLevelItem());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->itemText(), "Running Log command ");
    EXPECT_TRUE(group->isCompleted());
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_TRUE(group->firstChild()->text(0).endsWith("seed"));
    // The lines have been moved into the log; if they stayed, the next command would show them
    // again.
    EXPECT_TRUE(SourceControl::instance().registry.outputLines.isEmpty());
}

TEST_F(TreeFixture, ExtraCommandWithoutOutputLeavesAnEmptyClosedGroup)
{
    // runCommand is not overridden here, so GitProvider's own refuses the unknown name and leaves
    // no output.
    CountingProvider provider;
    SourceControl::instance().registry.add("Quiet", &provider);
    tree.discoverSourceControl("/work/copy");
    // The refresh that discovery started ends first, so that its last line
    // does not land in the command's group while the failure box runs.
    while (tree.purgePending())
        QCoreApplication::processEvents();
    AnswerOk answers;
    SourceControl::instance().runExtraCommand("Erase");
    auto *group = dynamic_cast<BuildLogItem *>(
        SourceControl::instance().log()->listView()->lastTopLevelItem());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->childCount(), 0);
    // A failed command has to close its group as well.
    EXPECT_TRUE(group->isCompleted());
    EXPECT_EQ(answers.headings, QStringList({ "Erase failed" }));
}

TEST_F(TreeFixture, SavingAControlledFileQueuesItAndClosingDisconnects)
{
    CountingProvider provider;
    SourceControl::instance().registry.add("Git", &provider);
    tree.discoverSourceControl("/work/copy");
    auto *file = new ProjectItem(window.tree(), nullptr, ProjectItem::FileKind, "a.c");
    file->setPath(Path("/work/copy/a.c"));
    tree.setItemVcsState(file, VcsRecord::Unknown);
    file->editVcs().flags = SourceControlStatus::Controlled;
    tree.setItemVcsState(file, VcsRecord::Controlled);
    // Setting up the row may already have queued it. With the queues empty, the mark checked below
    // comes from fileSaved.
    window.clearQueues();
    tree.fileSaved(Path("/work/copy/a.c"));
    EXPECT_TRUE(file->refreshFlags & ProjectItem::SourceControlRefresh);

    QMap<QString, ProjectItem *> items;
    window.collectFileItems(file, items);
    // The map is keyed by the name shown in the tree, not by the full path.
    EXPECT_EQ(items.value("a.c"), file);

    // Closing the solution ends the connection, and no query may be left marked as running.
    tree.solutionClosed();
    EXPECT_FALSE(window.vcsActive);
    EXPECT_TRUE(SourceControl::instance().statusThreadIdle);
}

TEST(ProjectWindow, ActiveProjectByName)
{
    ProjectWindow window;
    auto *solution = new ProjectItem(window.tree(), nullptr, ProjectItem::SolutionKind, "demo");
    auto *app = new ProjectItem(solution, nullptr, ProjectItem::ProjectKind, "app");
    auto *lib = new ProjectItem(solution, app, ProjectItem::ProjectKind, "lib");
    window.setActiveProjectByName("lib");
    EXPECT_EQ(window.activeProject(), lib);
    // An unknown name falls back to the first project and does not keep lib active.
    window.setActiveProjectByName("missing");
    EXPECT_EQ(window.activeProject(), app);
    // The window must forget a deleted active project. It does not move on to lib; there is no
    // active project until one is set.
    delete app;
    EXPECT_EQ(window.activeProject(), nullptr);
}
