/*
 * Exercises source control operations on real git repositories: two clones and the server they
 * push to. A fixture builds a project tree over clone a, registers a git provider that logs calls
 * before passing them on, and syncs the item records with the disk. Tests change files, sync
 * again, run an operation, compare or merge, and check the provider calls, the build log, the
 * message boxes and the resulting files. The SourceControl singleton, the message box answer
 * provider, the pending changes window pointer and TMPDIR are process-wide, so what a test sets
 * there has to be undone before the next one.
 */
#include "gitworld.h"

#include "common/keptfile.h"
#include "common/scratchfilesystem.h"
#include "common/testsupport.h"
#include "common/whenmodal.h"
#include "editortools/diffdialog.h"
#include "editortools/diffdisplaywidget.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanmessagebox.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "sourcecontrol/gitprovider.h"
#include "sourcecontrol/pendingchangeswindow.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/sourcecodecontrolmultidialog.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolactions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Records the operations, then lets git do them.
class SourcecontroloperationsRecordingGit : public GitProvider
{
public:
    // The call is noted before git runs, so a failing operation also shows up in the list. The
    // comment is kept in brackets, which makes an empty one visible as "commit a.c []".
    bool commit(const QByteArray &path, const QByteArray &comment) override
    {
        calls << "commit " + path + " [" + comment + "]";
        return GitProvider::commit(path, comment);
    }
    bool update(const QByteArray &path) override
    {
        calls << "update " + path;
        return GitProvider::update(path);
    }
    bool add(const QByteArray &path) override
    {
        calls << "add " + path;
        return GitProvider::add(path);
    }
    bool revert(const QByteArray &path) override
    {
        calls << "revert " + path;
        return GitProvider::revert(path);
    }
    // With failFetch set, the call is still recorded but git is not run, and file is left
    // unwritten. The caller sees false and reads the reason from lastCommand() and lastError().
    bool fetch(const QByteArray &path, const QByteArray &revision, const QByteArray &file) override
    {
        calls << "fetch " + path + " " + revision;
        if (failFetch)
            return fail("git show", "no such revision");
        return GitProvider::fetch(path, revision, file);
    }
    // Returns false so that an override can record the failure and report it in one statement. The
    // texts are never cleared, so from then on they hide what GitProvider itself would report.
    bool fail(const QByteArray &command, const QByteArray &error)
    {
        failCommand = command;
        failError = error;
        return false;
    }
    // Prefers the injected failure. Without one, the real git command comes through, which the
    // failed add test relies on when it looks for "git" in the message.
    QByteArray lastCommand() override
    {
        return failCommand.isEmpty() ? GitProvider::lastCommand() : failCommand;
    }
    QByteArray lastError() override { return failError.isEmpty() ? GitProvider::lastError() : failError; }
    QList<QByteArray> calls;
    bool failFetch = false;
    QByteArray failCommand;
    QByteArray failError;
};

// Answers every box with the button of the given code (else the first)
// and keeps the headings and messages.
class Answers : public MessageBoxAnswerProvider
{
public:
    // Installs itself for the whole process, and the destructor leaves no provider at all instead
    // of restoring an earlier one. Keep one instance alive at a time, in a block of its own when a
    // test needs two.
    explicit Answers(int code = 1) : code(code) { ZorvanMessageBox::setAnswerProvider(this); }
    ~Answers() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    // Texts are read before the click, while the box still waits for its answer. Returning after
    // the matching click keeps the fallback from pressing the first button as well.
    void answer(ZorvanMessageBox *box) override
    {
        headings << box->headerLabel()->text();
        messages << box->messageLabel()->text();
        for (int slot = 0; slot < box->buttonCount(); ++slot)
            if (box->buttonCode(slot) == code) {
                box->button(slot)->click();
                return;
            }
        box->button(0)->click();
    }
    int code;
    QStringList headings;
    QStringList messages;
};

// Every item of the log, depth first: its text, and its status text.
QList<QPair<QString, QString>> logItems()
{
    // The lambda is held in a std::function captured by reference, because it has to call itself
    // for the children. Siblings are handled by the loop, so the recursion is only as deep as the
    // log's nesting, and a null first child ends it.
    QList<QPair<QString, QString>> items;
    std::function<void(Q3ListViewItem *)> walk = [&](Q3ListViewItem *item) {
        for (; item; item = item->nextSibling()) {
            // Rows of another type add no entry, but their children are still walked.
            if (auto *logItem = dynamic_cast<BuildLogItem *>(item))
                items.append({ logItem->itemText(), logItem->statusText() });
            walk(item->firstChild());
        }
    };
    walk(SourceControl::instance().log()->listView()->firstChild());
    return items;
}

// Uses the same walk as logItems(), so an index found here is valid in a logItems() list as long
// as nothing is logged in between.
QStringList logTitles()
{
    QStringList lines;
    for (const auto &item : logItems())
        lines << item.first;
    return lines;
}

// A solution in clone a with one file item per seeded file, its states
// brought up to date from git.
class Operations : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed. The registry holds a pointer to provider,
    // so it has to be emptied while provider still exists. The settings live in the singleton and
    // would carry over into the next test, for example the "Yes" that a dialog stores when its
    // check box is cleared.
    void TearDown() override
    {
        SourceControl &control = SourceControl::instance();
        control.registry.clear();
        for (int code = 0; code <= 8; ++code)
            control.immediateSetting(code)->setValue(QStringLiteral("No"));
        control.diffCommandOption()->setValue(QString());
        control.mergeCommandOption()->setValue(QString());
    }

    // Files in seeded are committed to the repositories. Files in extra only get a tree item, and
    // the test has to create them on disk itself. Call this once per test and before changing any
    // file. It returns void because ASSERT_TRUE requires that.
    void build(const QStringList &seeded, const QStringList &extra = {})
    {
        world.seed(seeded);
        // The canonical path has symbolic links resolved, so item paths stay in one form even when
        // the temporary folder is reached through a link.
        root = QDir(world.a()).canonicalPath();
        solution = new ProjectItem(window.tree(), nullptr, ProjectItem::SolutionKind, "demo");
        solution->setPath(Path(root + "/demo.hvProject"));
        // Each item is inserted after the previous one, which keeps the tree in the order of the
        // list.
        Q3ListViewItem *after = nullptr;
        for (const QString &file : seeded + extra) {
            auto *item = new ProjectItem(solution, after, ProjectItem::FileKind, file);
            item->setPath(Path(root + "/" + file));
            files.insert(file, item);
            after = item;
        }
        // The provider has to be registered before discovery, since discovery can only pick from
        // the registry. The vcsActive check below confirms that it found the clone.
        SourceControl::instance().registry.add("Git", &provider);
        tree.discoverSourceControl(root.toLocal8Bit());
        ASSERT_TRUE(window.vcsActive);
        settle();
    }
    // Call this after every change on disk that the records should reflect. The order matters: the
    // status is refreshed first, the provider then has to answer the query, and only then can each
    // item take its record from the result.
    void settle()
    {
        tree.refreshSourceControlStatus();
        ASSERT_TRUE(provider.queryStatus());
        for (ProjectItem *item : window.allItems())
            tree.refreshItemSourceControl(item);
    }
    // Reads the server and not the clone, so a commit shows here only once it has been pushed.
    // Each line is subject|author, newest first, and an empty comment gives a line starting with
    // "|".
    QByteArray serverLog() const
    {
        return GitWorld::git(world.path("server.git"), { "log", "--format=%s|%an", "main" });
    }

    // Members are destroyed in reverse order: tree goes before the window it points to, and the
    // window goes before provider and the folders in world. Keep this order when adding members.
    GitWorld world;
    SourcecontroloperationsRecordingGit provider;
    ProjectWindow window;
    ProjectSourceControl tree { &window };
    QString root;
    ProjectItem *solution = nullptr;
    QMap<QString, ProjectItem *> files;
};

} // namespace

// ---- names ----

struct NameCase
{
    const char *name;
    int code;
    const char *operation; // null: a null text
    const char *word;
};

class OperationNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(OperationNames, NameAndWord)
{
    // A code combines an operation in the low four bits with 0x10 for recursive and 0x20 for
    // immediate. For example, 0x35 is operation 5, Add, with both bits, so the name stays "Add"
    // while the word becomes "SourceControlAddImmediateRecursive".
    const NameCase &c = GetParam();
    if (c.operation)
        EXPECT_EQ(sourceControlOperationName(c.code), c.operation);
    else
        EXPECT_TRUE(sourceControlOperationName(c.code).isNull());
    EXPECT_EQ(sourceControlOperationWord(c.code), c.word);
}

// Code 9 lies just past the last operation, 8. It gives a null name, but the word keeps its bare
// prefix "SourceControl".
INSTANTIATE_TEST_SUITE_P(Codes, OperationNames,
    ::testing::Values(NameCase { "Commit", 0, "Commit", "SourceControlCommit" },
        NameCase { "GetImmediate", 0x28, "Get", "SourceControlGetImmediate" },
        NameCase { "RevertRecursive", 0x12, "Revert", "SourceControlRevertRecursive" },
        NameCase { "AddBoth", 0x35, "Add", "SourceControlAddImmediateRecursive" },
        NameCase { "Unknown", 9, nullptr, "SourceControl" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImmediateSetting, NamedAfterTheOperationAndOffByDefault)
{
    // 0x20 and 0 must give the same setting object, because the option belongs to the operation
    // and not to its variants. An operation that does not exist has no setting, so callers can get
    // null.
    EnvironmentPropertyValue *commit = SourceControl::instance().immediateSetting(0x20);
    ASSERT_NE(commit, nullptr);
    EXPECT_EQ(commit, SourceControl::instance().immediateSetting(0));
    EXPECT_EQ(commit->propertyClass()->name(), "Environment/Source Code Control/Immediate Commit");
    EXPECT_EQ(commit->value(), "No");
    EXPECT_EQ(SourceControl::instance().immediateSetting(9), nullptr);
}

// ---- applicability ----

struct ApplicableCase
{
    const char *name;
    int state;
    int flags;
    bool locking;
    const char *applies; // one letter per code 0..8: y or n
};

// A provider that answers locking as the case says.
class LockingGit : public GitProvider
{
public:
    bool supportsLocking() override { return locking; }
    // Set before the provider is registered, so the tree sees one consistent answer for the whole
    // case.
    bool locking = false;
};

class Applicability : public ::testing::TestWithParam<ApplicableCase>
{
};

// Writes state and flags straight into the item's record instead of deriving them from git, so
// combinations that are hard to produce in a repository can be tested. Only f.c has to exist on
// disk, for Add.
TEST_P(Applicability, FollowsTheRecord)
{
    const ApplicableCase &c = GetParam();
    QTemporaryDir dir;
    GitWorld::write(dir.path() + "/f.c", "x\n");
    ProjectWindow window;
    ProjectSourceControl tree(&window);
    LockingGit provider;
    provider.locking = c.locking;
    // This test does not use the Operations fixture, so it selects the provider and activates the
    // window by hand, and it has to empty the registry itself before the local provider goes out
    // of scope.
    SourceControl::instance().registry.add("Git", &provider);
    SourceControl::instance().registry.setCurrent(0);
    window.vcsActive = true;
    auto *item = new ProjectItem(window.tree(), nullptr, ProjectItem::FileKind, "f.c");
    item->setPath(Path(dir.path() + "/f.c"));
    item->editVcs().state = c.state;
    item->editVcs().flags = c.flags;
    QString got;
    // Both variant bits are set on each code, so the expected string also shows that they do not
    // change whether an operation applies. The letter at position n answers for code n.
    for (int code = 0; code <= 8; ++code)
        got += tree.isVcsCommandEnabled(code | 0x30, item) ? 'y' : 'n';
    EXPECT_EQ(got, c.applies);
    // Add wants the file to exist; nothing applies while inactive.
    item->setPath(Path(dir.path() + "/gone.c"));
    EXPECT_FALSE(tree.isVcsCommandEnabled(5, item));
    window.vcsActive = false;
    EXPECT_FALSE(tree.isVcsCommandEnabled(8, item));
    SourceControl::instance().registry.clear();
}

// In the Modified row, "ynynnnnny" has y at 0, 2 and 8, so Commit, Revert and Get apply.
// ModifiedConflict adds one flag to that and gives "nnynnnnyy": Commit is withdrawn until the
// conflict is dealt with, and Resolved, code 7, becomes available.
INSTANTIATE_TEST_SUITE_P(Records, Applicability,
    ::testing::Values(ApplicableCase { "NotControllable", 0, 0x4, true, "nnnnnnnnn" },
        ApplicableCase { "Unknown", 1, 0x4, true, "nnnnnnnnn" },
        ApplicableCase { "NotControlledExisting", 3, 0, true, "nnnnnynnn" },
        ApplicableCase { "Clean", 2, 0x1, false, "nnnnnnyny" },
        ApplicableCase { "Modified", 2, 0x5, false, "ynynnnnny" },
        ApplicableCase { "Conflict", 2, 0x11, false, "nnynnnyyy" },
        ApplicableCase { "ModifiedConflict", 2, 0x15, false, "nnynnnnyy" },
        ApplicableCase { "UpdateAvailable", 2, 0x9, false, "nynnnnyny" },
        ApplicableCase { "AddedLocking", 2, 0x41, true, "ynyynnyny" },
        ApplicableCase { "LockedLocking", 2, 0x3, true, "nnnnynyny" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Operations, RecursiveActionsCountTheFilesBelowTheCurrentItem)
{
    // Four files are controlled but only three get changed, so a count of 3 shows that the clean
    // d.c is left out.
    build({ "a.c", "b.c", "c.c", "d.c" });
    for (const char *file : { "a.c", "b.c", "c.c" })
        GitWorld::write(world.a(file), "changed\n");
    settle();
    SourceControlActions actions;
    tree.setActions(&actions);
    window.tree()->setCurrentItem(solution);
    // The texts and enabled states are computed on this call, so it has to follow each change of
    // the current item.
    tree.updateSourceControlActions();
    // The dots stand for the dialog that the plain variant opens. With the immediate bit, 0x30,
    // the same count appears without them.
    EXPECT_EQ(actions.operations[0x10]->text(), "Commit... (3 files)");
    EXPECT_TRUE(actions.operations[0x30]->isEnabled());
    EXPECT_EQ(actions.operations[0x30]->text(), "Commit (3 files)");
    EXPECT_FALSE(actions.operations[0]->isEnabled()); // the solution file is not controlled
    EXPECT_FALSE(actions.operations[0x15]->isEnabled()); // the solution file does not exist
    EXPECT_EQ(actions.operations[0x15]->text(), "Add...");
    EXPECT_FALSE(actions.operations[0x17]->isEnabled());
    EXPECT_EQ(actions.operations[0x17]->text(), "Resolved...");

    window.tree()->setCurrentItem(files["a.c"]);
    tree.updateSourceControlActions();
    EXPECT_TRUE(actions.operations[0]->isEnabled());
    EXPECT_TRUE(actions.operations[0x20]->isEnabled());
    EXPECT_EQ(actions.operations[0x10]->text(), "Commit... (1 file)");
    EXPECT_TRUE(actions.commands[6]->isEnabled());
    EXPECT_FALSE(actions.commands[7]->isEnabled()); // no merge tool configured

    window.tree()->setCurrentItem(nullptr);
    tree.updateSourceControlActions();
    // The list is indexed by operation code and has gaps, so null entries have to be skipped.
    for (QAction *action : actions.operations)
        if (action)
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_EQ(actions.operations[0x10]->text(), "Commit...");
    EXPECT_TRUE(actions.commands[8]->isEnabled());
    EXPECT_FALSE(actions.commands[1]->isEnabled());
    // The actions object is local to this test while tree belongs to the fixture and outlives it,
    // so the pointer has to be taken back here.
    tree.setActions(nullptr);
}

// ---- operations ----

TEST_F(Operations, ImmediateBitProcessesEveryVisibleOfferedItem)
{
    build({ "a.c", "b.c", "c.c" });
    GitWorld::write(world.a("a.c"), "one\n");
    GitWorld::write(world.a("b.c"), "two\n");
    GitWorld::write(world.a("c.c"), "three\n");
    settle();
    files["c.c"]->setVisible(false); // filtered out of the tree
    // No dialog is expected. The handler is there so that an unexpected one is dismissed and
    // counted instead of blocking the test.
    WhenModal<SourceCodeControlMultiDialog> dialogs([](auto *d) { d->reject(); });
    tree.runSourceControlOperation(0x20, { files["a.c"], files["b.c"], files["c.c"] });
    EXPECT_EQ(dialogs.seen, 0);
    EXPECT_EQ(provider.calls, QList<QByteArray>({ "commit a.c []", "commit b.c []" }));
    // Two provider calls end up as one commit on the server: one line with an empty subject above
    // the seed.
    EXPECT_EQ(serverLog(), "|Tester\nseed|Tester\n");
    EXPECT_TRUE(logTitles().contains("Commit complete"));
}

TEST_F(Operations, InapplicableOperationHasNothingToDo)
{
    build({ "a.c" });
    tree.runSourceControlOperation(0x20, { files["a.c"] }); // a clean file: nothing to commit
    EXPECT_TRUE(provider.calls.isEmpty());
    const QStringList titles = logTitles();
    // The position matters as well as the presence: the step that gathers items has to come before
    // the completion entry, even when it finds none.
    const qsizetype add = titles.indexOf("Add items for Commit");
    ASSERT_GE(add, 0);
    const qsizetype complete = titles.indexOf("Commit complete");
    ASSERT_GT(complete, add);
    EXPECT_EQ(logItems()[complete].second, "Nothing to do");
}

// Surrounding spaces are dropped and inner runs shrink to one, so "  fix  typo " is committed as
// "fix typo". The provider is called once per file, yet both files must land in a single commit.
TEST_F(Operations, CommitTakesTheSimplifiedComment)
{
    build({ "a.c", "b.c" });
    GitWorld::write(world.a("a.c"), "one\n");
    GitWorld::write(world.a("b.c"), "two\n");
    settle();
    WhenModal<SourceCodeControlMultiDialog> watcher([](SourceCodeControlMultiDialog *d) {
        d->commentEdit()->setText("  fix  typo ");
        d->button(0)->click();
    });
    EXPECT_TRUE(performSourceControlOperation(&tree, 0, { files["a.c"], files["b.c"] },
        SourceControl::instance().immediateSetting(0)));
    EXPECT_EQ(provider.calls, QList<QByteArray>({ "commit a.c [fix typo]", "commit b.c [fix typo]" }));
    const QList<QByteArray> commits = serverLog().trimmed().split('\n');
    EXPECT_EQ(commits.size(), 2); // the seed and one commit of both files
    EXPECT_EQ(commits.first(), "fix typo|Tester");
    // After the operation the file is marked for a status refresh, since its record still
    // describes it as modified.
    EXPECT_EQ(files["a.c"]->refreshFlags & ProjectItem::SourceControlRefresh,
        ProjectItem::SourceControlRefresh);
}

TEST_F(Operations, OnlySpacesGiveAnEmptyComment)
{
    build({ "a.c" });
    GitWorld::write(world.a("a.c"), "one\n");
    settle();
    WhenModal<SourceCodeControlMultiDialog> watcher([](SourceCodeControlMultiDialog *d) {
        d->commentEdit()->setText("    ");
        d->button(0)->click();
    });
    tree.runSourceControlOperation(0, { files["a.c"] });
    EXPECT_EQ(provider.calls, QList<QByteArray>({ "commit a.c []" }));
}

TEST_F(Operations, FailedAddCancelledStopsTheLoop)
{
    // skip.o and new.c are not seeded. The ignore rule is committed first, and the two files are
    // written afterwards. Git then refuses to add skip.o because it matches *.o, which gives a
    // real failure without faking one.
    build({ ".gitignore", "a.c" }, { "skip.o", "new.c" });
    GitWorld::write(world.a(".gitignore"), "*.o\n");
    GitWorld::git(world.a(), { "commit", "-qam", "ignore" });
    GitWorld::write(world.a("skip.o"), "object\n");
    GitWorld::write(world.a("new.c"), "new\n");
    settle();
    Answers answers(ZorvanDialog::Cancel);
    // 0x25 is Add, code 5, with the immediate bit, so no dialog comes first. Cancel in the failure
    // box ends the loop, so new.c is never tried and the function returns false.
    EXPECT_FALSE(performSourceControlOperation(&tree, 0x25, { files["skip.o"], files["new.c"] }, nullptr));
    EXPECT_EQ(provider.calls, QList<QByteArray>({ "add skip.o" }));
    ASSERT_EQ(answers.headings.size(), 1);
    EXPECT_EQ(answers.headings.first(), "Add failed on " + files["skip.o"]->getPath().toString());
    EXPECT_TRUE(answers.messages.first().contains("git"));
    EXPECT_TRUE(logTitles().contains("Add cancelled"));
    EXPECT_FALSE(logTitles().contains("Add complete"));
}

TEST_F(Operations, UncheckingShowAgainSkipsTheNextDialog)
{
    build({ "a.c", "b.c" });
    GitWorld::write(world.a("a.c"), "one\n");
    settle();
    WhenModal<SourceCodeControlMultiDialog> dialogs(
        [](SourceCodeControlMultiDialog *d) {
            // Clearing the box and confirming stores "Yes" in the immediate setting for Commit.
            // The second run uses the same plain code 0 but finds that setting and goes ahead
            // without a dialog, so the count stays at 1.
            ASSERT_NE(d->showAgainCheckBox(), nullptr);
            EXPECT_EQ(d->showAgainCheckBox()->text(), "&Show this dialog next time");
            d->showAgainCheckBox()->setChecked(false);
            d->button(0)->click();
        });
    tree.runSourceControlOperation(0, { files["a.c"] });
    EXPECT_EQ(dialogs.seen, 1);
    EXPECT_EQ(SourceControl::instance().immediateSetting(0)->value(), "Yes");

    GitWorld::write(world.a("b.c"), "two\n");
    settle();
    tree.runSourceControlOperation(0, { files["b.c"] });
    EXPECT_EQ(dialogs.seen, 1);
    EXPECT_EQ(provider.calls, QList<QByteArray>({ "commit a.c []", "commit b.c []" }));
}

TEST_F(Operations, CancelledDialogRunsNothing)
{
    build({ "a.c" });
    GitWorld::write(world.a("a.c"), "one\n");
    settle();
    WhenModal<SourceCodeControlMultiDialog> watcher([](auto *d) { d->reject(); });
    tree.runSourceControlOperation(2, { files["a.c"] });
    EXPECT_TRUE(provider.calls.isEmpty());
    EXPECT_TRUE(logTitles().contains("Revert cancelled"));
}

TEST_F(Operations, RecursiveOperationOffersEachFileOnceByPath)
{
    build({ "src/b.c", "src/a.c", "lib/z.c" });
    for (const char *file : { "src/b.c", "src/a.c", "lib/z.c" })
        GitWorld::write(world.a(file), "changed\n");
    // The same file twice in the tree, as two projects may hold it.
    auto *twice = new ProjectItem(solution, files["lib/z.c"], ProjectItem::FileKind, "a.c");
    twice->setPath(Path(root + "/src/a.c"));
    settle();
    QStringList offered;
    WhenModal<SourceCodeControlMultiDialog> watcher([&offered](SourceCodeControlMultiDialog *d) {
        for (Q3ListViewItem *row = d->list()->firstChild(); row; row = row->nextSibling())
            offered << row->text(2);
        d->button(0)->click();
    });
    // The solution is expanded to the files below it, and src/b.c is also passed directly, so two
    // files are reached twice. Three rows remain, sorted by path, and each leads to one provider
    // call.
    tree.runSourceControlOperation(0x10, { solution, files["src/b.c"] });
    EXPECT_EQ(offered, QStringList({ "lib/z.c", "src/a.c", "src/b.c" }));
    EXPECT_EQ(provider.calls.size(), 3);
}

TEST_F(Operations, GetCallsUpdate)
{
    build({ "a.c" });
    // The change is committed in clone b and pushed, which puts the server ahead of clone a
    // without touching a's files. 0x28 is Get, code 8, with the immediate bit.
    GitWorld::write(world.b("a.c"), "from b\n");
    GitWorld::git(world.b(), { "commit", "-qam", "b's change" });
    GitWorld::git(world.b(), { "push", "-q" });
    settle();
    tree.runSourceControlOperation(0x28, { files["a.c"] });
    EXPECT_EQ(provider.calls, QList<QByteArray>({ "update a.c" }));
    EXPECT_EQ(GitWorld::read(world.a("a.c")), "from b\n");
}

// ---- compare ----

TEST_F(Operations, CompareIdenticalFileSaysSoAndLeavesNoCopy)
{
    build({ "a.c" });
    // Sends temporary copies into the test's own folder, where the search for leftover *_remote
    // files can find them. It is set after build() and removed before the first ASSERT, so an
    // early exit cannot leave it set for later tests.
    qputenv("TMPDIR", world.path().toLocal8Bit());
    Answers answers;
    QString shown;
    WhenModal<DiffDialog> watcher([&shown](DiffDialog *d) {
        shown = d->windowTitle();
        d->reject();
    });
    compareWithRepository(&tree, files["a.c"], "HEAD");
    EXPECT_EQ(shown.toStdString(), ""); // no difference dialog
    qunsetenv("TMPDIR");
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains("Files are identical.")) << answers.messages.first().toStdString();
    EXPECT_EQ(answers.headings, QStringList({ "File Difference" }));
    QDirIterator it(world.path(), { "*_remote" }, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
    EXPECT_EQ(tree.temporaryFolderCount(), 0);
}

TEST_F(Operations, CompareWithoutARevisionDoesNothing)
{
    build({ "a.c" });
    // The call below names no revision, and with the record's own one cleared there is nothing to
    // fetch. The empty call list shows that the provider is not even asked.
    files["a.c"]->editVcs().repositoryRevision.clear();
    compareWithRepository(&tree, files["a.c"], QString());
    EXPECT_TRUE(provider.calls.isEmpty());
}

TEST_F(Operations, ChangedFileOpensTheDifferenceDialog)
{
    build({ "a.c" });
    // The committed copy is "a.c first\n", so the added second line makes exactly one difference.
    // The initial -1 in hunks tells a dialog that never opened from one showing no differences.
    GitWorld::write(world.a("a.c"), "a.c first\nsecond\n");
    QString heading;
    int hunks = -1;
    WhenModal<DiffDialog> watcher([&](DiffDialog *d) {
        heading = d->headerLabel()->text();
        hunks = d->display()->differenceCount();
        d->reject();
    });
    compareWithRepository(&tree, files["a.c"], "HEAD");
    EXPECT_EQ(heading, "Compare editor copy to source control copy HEAD");
    EXPECT_EQ(hunks, 1);
}

TEST_F(Operations, FailedFetchInCompareIsReported)
{
    build({ "a.c" });
    provider.failFetch = true;
    Answers answers;
    compareWithRepository(&tree, files["a.c"], "HEAD");
    EXPECT_EQ(answers.headings, QStringList({ "Source control operation failed" }));
}

TEST_F(Operations, DiffCommandGetsTheFetchedCopyAndTheLocalFile)
{
    build({ "a.c" });
    GitWorld::write(world.a("a.c"), "changed\n");
    const QString script = world.path("difftool.sh");
    const QString record = world.path("diff-args");
    // The tool writes its arguments to a .tmp file and then renames it. A rename shows the record
    // complete or not at all, so the waiting loop below cannot read half of it.
    GitWorld::write(script,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.toUtf8()
            + ".tmp\"\nmv \"" + record.toUtf8() + ".tmp\" \"" + record.toUtf8() + "\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The option holds the program and its arguments separated by semicolons. The placeholders are
    // replaced by the path of the fetched copy and the path of the working file.
    SourceControl::instance().diffCommandOption()->setValue(script + ";$(remotefile);$(localfile)");
    compareWithRepository(&tree, files["a.c"], QString());
    // The compare does not wait for the tool, so the test polls every 10 ms. The limit of 300000
    // ms is only reached when the tool never runs.
    const QDeadlineTimer deadline(300000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    const QList<QByteArray> args = GitWorld::read(record).split('\n');
    ASSERT_GE(args.size(), 2);
    EXPECT_TRUE(args[0].endsWith("/a.c_remote"));
    EXPECT_EQ(GitWorld::read(QString::fromLocal8Bit(args[0])), "a.c first\n");
    EXPECT_EQ(args[1], files["a.c"]->getPath().toString().toLocal8Bit());
    // The temporary folder has to outlive the compare, because the external tool may still be
    // reading the fetched copy. It is deleted when the solution closes.
    EXPECT_EQ(tree.temporaryFolderCount(), 1);
    tree.solutionClosed();
    EXPECT_EQ(tree.temporaryFolderCount(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(args[0])));
}

// ---- merge ----

struct MergeCase
{
    const char *name;
    bool toolWrites;
    int answer; // button code
    bool replaced;
};

// Operations already derives from Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class Merge : public Operations, public ::testing::WithParamInterface<MergeCase>
{
};

TEST_P(Merge, SaveMergeDecides)
{
    const MergeCase &c = GetParam();
    build({ "a.c" });
    GitWorld::write(world.a("a.c"), "local\n");
    // The execute bit is set so that the check after the merge can tell whether a replaced file
    // keeps its permissions.
    QFile::setPermissions(world.a("a.c"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    settle();
    const QString script = world.path("mergetool.sh");
    const QString seen = world.path("merge-copies");
    // The tool notes the paths it was given and, when the case asks for it, overwrites its second
    // argument, the common copy. That copy is where the merge result is expected.
    GitWorld::write(script,
        "#!/bin/sh\nprintf '%s\\n%s\\n' \"$1\" \"$2\" > \"" + seen.toUtf8() + "\"\n"
            + (c.toolWrites ? "sleep 0; printf 'merged\\n' > \"$2\"\n" : "")); 
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SourceControl::instance().mergeCommandOption()->setValue(script + ";$(remotefile);$(commonfile)");
    window.tree()->setCurrentItem(files["a.c"]);
    Answers answers(c.answer);
    tree.vcsMerge();
    // The question is asked only if the tool changed the common copy. An untouched copy gives no
    // box and leaves the local file alone, even though Yes would have been the answer.
    EXPECT_EQ(answers.headings.size(), c.toolWrites ? 1 : 0);
    EXPECT_EQ(GitWorld::read(world.a("a.c")), c.replaced ? "merged\n" : "local\n");
    // The mask 0x7000 keeps the owner's bits: 0x4000 read, 0x2000 write and 0x1000 execute. All
    // three have to survive the replacement.
    EXPECT_EQ(QFileInfo(world.a("a.c")).permissions() & 0x7000,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Read without waiting, unlike in the diff test: vcsMerge() returns after the tool has ended,
    // and by then both copies have to be gone.
    const QList<QByteArray> copies = GitWorld::read(seen).split('\n');
    ASSERT_GE(copies.size(), 2);
    EXPECT_TRUE(copies[0].endsWith("/a.c_remote"));
    EXPECT_TRUE(copies[1].endsWith("/a.c_common"));
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(copies[0])));
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(copies[1])));
}

INSTANTIATE_TEST_SUITE_P(Answers, Merge,
    ::testing::Values(MergeCase { "YesReplaces", true, ZorvanDialog::Yes, true },
        MergeCase { "NoKeeps", true, ZorvanDialog::No, false },
        MergeCase { "UntouchedAsksNothing", false, ZorvanDialog::Yes, false }),
    [](const auto &info) { return std::string(info.param.name); });

// Save Merge over a file the user keeps behind a link, with mode 0640 and a
// group of its own: the link, the mode and the group stay; onto a full disk
// the file stays as it was and the box says why.
TEST_F(Operations, SaveMergeKeepsTheUsersFileAndSaysWhyAFullDiskStopsIt)
{
    build({ "a.c" });
    testsupport::ScratchFileSystem disk(world.path("disk"));
    testsupport::KeptFile kept(disk.filePath(QStringLiteral("a.c")), "local\n");
    // The working file is swapped for a link to the kept file on the scratch disk. A save that
    // replaced the path instead of writing through it would turn the link into a plain file.
    ASSERT_TRUE(QFile::remove(world.a("a.c")));
    ASSERT_TRUE(QFile::link(kept.link(), world.a("a.c")));
    settle();
    const QString script = world.path("mergetool.sh");
    GitWorld::write(script, "#!/bin/sh\nprintf 'merged\\n' > \"$2\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SourceControl::instance().mergeCommandOption()->setValue(script + ";$(remotefile);$(commonfile)");
    window.tree()->setCurrentItem(files["a.c"]);
    {
        Answers answers(ZorvanDialog::Yes);
        tree.vcsMerge();
        EXPECT_EQ(answers.headings, QStringList({ "Save Merge" }));
    }
    EXPECT_TRUE(kept.keptWith("merged\n"));
    EXPECT_TRUE(QFileInfo(world.a("a.c")).isSymLink());

    // The first merge left "merged\n" in the file, so it gets new content before the disk is
    // filled. Afterwards an unchanged file can be told from one that was written again.
    testsupport::writeFile(kept.real(), "local again\n");
    ASSERT_TRUE(disk.fill());
    QStringList messages;
    {
        Answers answers(ZorvanDialog::Yes);
        tree.vcsMerge();
        messages = answers.messages;
    }
    disk.empty();
    EXPECT_EQ(kept.bytes(), "local again\n");
    // The first box is the Save Merge question, answered Yes, and the second reports the failed
    // write.
    ASSERT_EQ(messages.size(), 2);
    // The system's error text depends on how the scratch disk sets its limit: a mounted one runs
    // out of space, otherwise the write hits a file size limit.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    EXPECT_TRUE(messages.at(1).contains(
            QStringLiteral("Cannot write %1: %2.").arg(world.a("a.c"), reason).toHtmlEscaped()))
        << messages.at(1).toStdString();
}

TEST_F(Operations, FailedFetchInMergeRunsNoTool)
{
    build({ "a.c" });
    const QString ran = world.path("ran");
    const QString script = world.path("mergetool.sh");
    // The tool's only effect is to create a marker file, so a missing marker proves that it was
    // never started.
    GitWorld::write(script, "#!/bin/sh\ntouch \"" + ran.toUtf8() + "\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SourceControl::instance().mergeCommandOption()->setValue(script);
    provider.failFetch = true;
    window.tree()->setCurrentItem(files["a.c"]);
    Answers answers;
    tree.vcsMerge();
    EXPECT_EQ(answers.headings, QStringList({ "Source control operation failed" }));
    EXPECT_FALSE(QFile::exists(ran));
}

// Compare and Save Merge with the temporary folder full: the revision's copy
// there cannot be written whole, so nothing is compared or merged with a cut
// copy, no tool runs, and the user is told the write failed and why.
struct FullTemporaryFolderCase
{
    const char *name;
    bool merge;
};

class FullTemporaryFolder : public Operations,
                            public ::testing::WithParamInterface<FullTemporaryFolderCase>
{
};

TEST_P(FullTemporaryFolder, NothingIsComparedOrMergedWithACutCopy)
{
    build({ "a.c" });
    // The local file differs from the committed one, so a compare that went ahead would open the
    // dialog and be noticed.
    GitWorld::write(world.a("a.c"), "a.c first\nsecond\n");
    settle();
    const QString ran = world.path("ran");
    const QString script = world.path("mergetool.sh");
    GitWorld::write(script, "#!/bin/sh\ntouch \"" + ran.toUtf8() + "\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SourceControl::instance().mergeCommandOption()->setValue(script + ";$(remotefile);$(commonfile)");
    bool compared = false;
    WhenModal<DiffDialog> watcher([&compared](DiffDialog *d) {
        compared = true;
        d->reject();
    });
    testsupport::ScratchFileSystem disk(world.path("tmp"));
    // Set only after build() and settle() are done, so their own work does not depend on the small
    // disk. The disk is filled last, just before the command under test.
    qputenv("TMPDIR", QFile::encodeName(disk.path()));
    window.tree()->setCurrentItem(files["a.c"]);
    QStringList headings;
    QStringList messages;
    ASSERT_TRUE(disk.fill());
    {
        Answers answers;
        if (GetParam().merge)
            tree.vcsMerge();
        else
            compareWithRepository(&tree, files["a.c"], "HEAD");
        // Copied out because the checks run after the block, when the answers object is gone, the
        // disk is emptied and TMPDIR is removed.
        headings = answers.headings;
        messages = answers.messages;
    }
    disk.empty();
    qunsetenv("TMPDIR");
    EXPECT_FALSE(compared);
    EXPECT_FALSE(QFile::exists(ran));
    EXPECT_EQ(headings, QStringList({ "Source control operation failed" }));
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(reason)) << messages.first().toStdString();
    EXPECT_EQ(GitWorld::read(world.a("a.c")), "a.c first\nsecond\n");
}

INSTANTIATE_TEST_SUITE_P(Commands, FullTemporaryFolder,
    ::testing::Values(FullTemporaryFolderCase { "Compare", false },
        FullTemporaryFolderCase { "SaveMerge", true }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- pending changes ----

TEST_F(Operations, PendingRowsFollowTheRecords)
{
    // The window has to exist before build(), because it gathers its rows from the record updates
    // that arrive while items are refreshed.
    PendingChangesWindow pending(&tree);
    EXPECT_EQ(pendingChangesWindow, &pending);
    build({ "a.c", "b.c", "c.c" });
    EXPECT_EQ(pending.list()->childCount(), 0);
    GitWorld::write(world.a("b.c"), "changed\n");
    settle();
    GitWorld::write(world.a("a.c"), "changed\n");
    // The steps of settle() are done by hand here to fix the order of updates: b.c first, then
    // a.c. The row b.c already has is reused, so the count is 2 and not 3.
    tree.refreshSourceControlStatus();
    ASSERT_TRUE(provider.queryStatus());
    tree.refreshItemSourceControl(files["b.c"]);
    tree.refreshItemSourceControl(files["a.c"]);
    ASSERT_EQ(pending.list()->childCount(), 2);
    EXPECT_EQ(pending.list()->firstChild()->text(0), "b.c"); // a.c came later: at the end
    EXPECT_EQ(pending.list()->firstChild()->nextSibling()->text(0), "a.c");
    EXPECT_EQ(pending.list()->firstChild()->text(1), "Modified");

    // A row keeps its first record when the file goes on to conflict.
    VcsRecord conflict = files["b.c"]->vcs();
    conflict.flags |= SourceControlStatus::Conflict;
    conflict.stateText = "Conflict";
    pending.updateItem(conflict);
    EXPECT_EQ(pending.rowFor("b.c")->record().flags & SourceControlStatus::Conflict, 0);

    // Restoring the committed content makes b.c clean again, which removes its row and leaves only
    // a.c.
    GitWorld::write(world.a("b.c"), "b.c first\n");
    settle();
    ASSERT_EQ(pending.list()->childCount(), 1);
    EXPECT_EQ(pending.list()->firstChild()->text(0), "a.c");
    EXPECT_EQ(pending.rowFor("b.c"), nullptr);

    tree.solutionClosed();
    EXPECT_EQ(pending.list()->childCount(), 0);
}

TEST_F(Operations, PendingActionsFollowTheSelection)
{
    PendingChangesWindow pending(&tree);
    build({ "a.c" });
    GitWorld::write(world.a("a.c"), "changed\n");
    settle();
    ASSERT_EQ(pending.list()->childCount(), 1);
    pending.list()->clearSelection();
    // Called directly, so the actions are brought up to date without depending on a signal from
    // the list.
    pending.selectionChanged();
    for (QAction *action : pending.actions()->operations)
        if (action)
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    pending.selectAll();
    pending.selectionChanged();
    EXPECT_TRUE(pending.actions()->operations[0]->isEnabled());
    EXPECT_TRUE(pending.actions()->operations[0x32]->isEnabled());
    // Resolved, code 7, stays disabled because the selected file is modified but has no conflict.
    EXPECT_FALSE(pending.actions()->operations[7]->isEnabled());
    EXPECT_EQ(pending.selectedProjectItems(), QList<ProjectItem *>({ files["a.c"] }));
    pending.runVCS(0x20);
    EXPECT_EQ(provider.calls, QList<QByteArray>({ "commit a.c []" }));
}

TEST_F(Operations, DoubleClickOnAnUpdateOnlyRowComparesWithHead)
{
    PendingChangesWindow pending(&tree);
    build({ "a.c", "b.c" });
    // Clone a stays behind the server with an unchanged a.c, while b.c gets only a local change.
    // The two rows therefore lead to different revisions on a double click.
    GitWorld::write(world.b("a.c"), "from b\n");
    GitWorld::git(world.b(), { "commit", "-qam", "b's change" });
    GitWorld::git(world.b(), { "push", "-q" });
    GitWorld::write(world.a("b.c"), "changed\n");
    settle();
    ASSERT_EQ(pending.rowFor("a.c")->record().stateText, "Update Available");
    Answers answers;
    pending.listViewDoubleClicked(pending.rowFor("a.c"));
    EXPECT_EQ(provider.calls.last(), "fetch a.c HEAD");
    ASSERT_EQ(answers.messages.size(), 1);
    // HEAD of clone a is still the commit its a.c came from, so the two match although the server
    // has a newer version.
    EXPECT_TRUE(answers.messages.first().contains("Files are identical.")) << answers.messages.first().toStdString();
    // Needed only from here on: b.c differs from its recorded revision, so this double click opens
    // the difference dialog, which has to be closed for the test to continue.
    WhenModal<DiffDialog> watcher([](DiffDialog *d) { d->reject(); });
    pending.listViewDoubleClicked(pending.rowFor("b.c"));
    EXPECT_EQ(provider.calls.last(), "fetch b.c " + files["b.c"]->vcs().repositoryRevision.toLocal8Bit());
}
