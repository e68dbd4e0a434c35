/*
 * Lets real git judge GitProvider: GitWorld makes a server with clones a and b, a test edits files
 * in a or pushes from b, points the provider at clone a, and compares its answers with git's own
 * output and the files on disk. The status cases share one GitStatusWorld, built once and only
 * read afterwards; the other tests that need a repository build their own. For a provider, detect
 * comes first, then queryStatus, and only then does status answer for a path. The last test also
 * needs the event loop, because the end of a threaded query is reported through a signal of
 * SourceControl.
 */
#include "gitworld.h"

#include "sourcecontrol/gitprovider.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolregistry.h"

#include "common/scriptedanswers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One working copy with a file in every state: clean, modified, added,
// removed, untracked, in conflict, and changed upstream by the other clone.
class GitStatusWorld
{
public:
    // The order of steps decides the states. The conflict is made first, because the merge has to
    // meet a commit of the other clone, and the loose changes in a come last, so that the pull
    // starts from a clean working copy.
    GitStatusWorld()
    {
        world.seed({ "clean.c", "modify.c", "remove.c", "conflict.c", "update.c" });
        // The other clone changes conflict.c, which a changes too.
        GitWorld::write(world.b("conflict.c"), "theirs\n");
        GitWorld::git(world.b(), { "commit", "-q", "-am", "theirs" });
        GitWorld::git(world.b(), { "push", "-q" });
        GitWorld::write(world.a("conflict.c"), "ours\n");
        GitWorld::git(world.a(), { "commit", "-q", "-am", "ours" });
        // The pull is meant to stop with a conflict, hence the allowed failure. --no-rebase asks
        // for a merge, since newer git refuses to pull diverged branches without being told how.
        // The merge stays unfinished, so conflict.c remains unmerged in the index.
        GitWorld::git(world.a(), { "pull", "-q", "--no-rebase" }, true);
        // Then it changes update.c alone, after a merged.
        GitWorld::write(world.b("update.c"), "newer\n");
        GitWorld::git(world.b(), { "commit", "-q", "-am", "newer" });
        // Clone a does not fetch after this push. update.c can therefore be reported as outdated
        // only if the provider contacts the server itself.
        GitWorld::git(world.b(), { "push", "-q" });
        GitWorld::write(world.a("modify.c"), "changed\n");
        GitWorld::git(world.a(), { "rm", "-q", "remove.c" });
        GitWorld::write(world.a("added.c"), "new\n");
        GitWorld::git(world.a(), { "add", "added.c" });
        GitWorld::write(world.a("untracked.c"), "loose\n");
        RepositoryInformation information;
        // The results are stored for the tests to assert, because gtest's fatal assertions return
        // from the function and do not compile in a constructor.
        detected = provider.detect(world.a().toLocal8Bit(), information);
        location = information.location;
        queried = provider.queryStatus();
    }

    // Declared before the provider, so the temporary folder is created first and removed after the
    // provider is gone.
    GitWorld world;
    GitProvider provider;
    bool detected = false;
    bool queried = false;
    QByteArray location;
};

struct StatusCase
{
    // Becomes part of the gtest name, so it may hold only letters, digits and underscores.
    const char *name;
    // Relative to the root of the clone; the empty path means the root itself.
    const char *path;
    // Compared for equality, so an extra flag fails the case as much as a missing one.
    int flags;
};

// Building the world runs many git processes, so the suite keeps one in a static pointer. The
// tests must only read it, or the result of one would depend on which ran before.
class GitStatus : public ::testing::TestWithParam<StatusCase>
{
protected:
    static void SetUpTestSuite() { s_world = new GitStatusWorld; }
    static void TearDownTestSuite()
    {
        delete s_world;
        s_world = nullptr;
    }
    static GitStatusWorld *s_world;
};

GitStatusWorld *GitStatus::s_world = nullptr;

} // namespace

TEST_P(GitStatus, EachStateMapsToItsFlags)
{
    ASSERT_TRUE(s_world->detected);
    ASSERT_TRUE(s_world->queried);
    SourceControlStatus status;
    // A true result says only that the path has an answer, not that it is controlled: untracked.c
    // gives true with flags 0.
    ASSERT_TRUE(s_world->provider.status(GetParam().path, &status));
    EXPECT_EQ(status.flags, GetParam().flags) << GetParam().path;
}

// conflict.c also carries UpdateAvailable: the merge is not committed, so HEAD in a still lacks
// the other clone's "theirs" commit. The lambda replaces gtest's numbered case names with the name
// field.
INSTANTIATE_TEST_SUITE_P(States, GitStatus,
    ::testing::Values(StatusCase { "Clean", "clean.c", SourceControlStatus::Controlled },
        StatusCase { "Modified", "modify.c",
            SourceControlStatus::Controlled | SourceControlStatus::Modified },
        StatusCase { "Added", "added.c",
            SourceControlStatus::Controlled | SourceControlStatus::Added },
        StatusCase { "Removed", "remove.c",
            SourceControlStatus::Controlled | SourceControlStatus::Removed },
        StatusCase { "Untracked", "untracked.c", 0 },
        StatusCase { "Conflict", "conflict.c",
            SourceControlStatus::Controlled | SourceControlStatus::Conflict
                | SourceControlStatus::UpdateAvailable },
        StatusCase { "UpdateAvailable", "update.c",
            SourceControlStatus::Controlled | SourceControlStatus::UpdateAvailable },
        StatusCase { "Root", "", SourceControlStatus::Controlled }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GitProvider, DetectsTheWorkTreeAndItsUpstream)
{
    GitWorld world;
    world.seed({ "src/main.c" });
    GitProvider provider;
    RepositoryInformation information;
    // The temporary folder only contains repositories and is not in one; detection must not look
    // downwards for a clone.
    EXPECT_FALSE(provider.detect(world.path().toLocal8Bit(), information));
    ASSERT_TRUE(provider.detect(world.a("src").toLocal8Bit(), information));
    // Detection started in src, yet the root is the top of the work tree. The expected path is
    // canonical because the temporary folder may be reached through a symbolic link.
    EXPECT_EQ(information.root, QDir(world.a()).canonicalPath().toLocal8Bit());
    EXPECT_TRUE(information.location.endsWith("server.git"));
    EXPECT_TRUE(information.pathInRepository.isEmpty());
    // Without a query nothing is ready; after it everything is.
    EXPECT_FALSE(provider.status("src/main.c", nullptr));
    ASSERT_TRUE(provider.queryStatus());
    EXPECT_TRUE(provider.status("src/main.c", nullptr));
    SourceControlStatus status;
    // A folder has a status too, although git tracks only files; with clean content it is plainly
    // Controlled.
    ASSERT_TRUE(provider.status("src", &status));
    EXPECT_EQ(status.flags, SourceControlStatus::Controlled);
    // The seed commit was pushed and nothing followed it, so the local and the server revision
    // agree.
    EXPECT_EQ(status.baseRevision, status.repositoryRevision);
    provider.purgeStatus();
    EXPECT_FALSE(provider.status("src/main.c", nullptr));

    SourceControlLogin login;
    // There is no login to restore until one has been given; afterwards the same provider hands
    // back its user name.
    EXPECT_FALSE(provider.restoreLogin(login));
    EXPECT_TRUE(provider.login({ "me", "secret" }, information));
    EXPECT_TRUE(provider.restoreLogin(login));
    EXPECT_EQ(login.userName, "me");
}

TEST(GitProvider, BatchCommitsOnceAndPushes)
{
    GitWorld world;
    world.seed({ "one.c", "two.c" });
    GitProvider provider;
    ASSERT_TRUE(world.attach(provider));
    GitWorld::write(world.a("one.c"), "1\n");
    GitWorld::write(world.a("two.c"), "2\n");
    // Inside a batch, commit only gathers paths and reports success. The one commit and its push
    // happen in endBatch, under the message given with the first file; the second file passes an
    // empty one.
    provider.beginBatch();
    EXPECT_TRUE(provider.commit("one.c", "both files"));
    EXPECT_TRUE(provider.commit("two.c", QByteArray()));
    // The 1 is the seed commit. After endBatch the count is 2; a commit per file would have made
    // it 3.
    EXPECT_EQ(GitWorld::git(world.a(), { "rev-list", "--count", "HEAD" }).trimmed(), "1");
    EXPECT_TRUE(provider.endBatch());
    EXPECT_EQ(GitWorld::git(world.a(), { "rev-list", "--count", "HEAD" }).trimmed(), "2");
    // Clone b can get the change only from the server, so this shows that the batch was pushed as
    // well.
    GitWorld::git(world.b(), { "pull", "-q" });
    EXPECT_EQ(GitWorld::read(world.b("two.c")), "2\n");

    // Revert restores from HEAD; an added file is only unstaged.
    GitWorld::write(world.a("one.c"), "scratch\n");
    EXPECT_TRUE(provider.revert("one.c"));
    EXPECT_EQ(GitWorld::read(world.a("one.c")), "1\n");
    GitWorld::write(world.a("new.c"), "n\n");
    EXPECT_TRUE(provider.add("new.c"));
    EXPECT_TRUE(provider.revert("new.c"));
    EXPECT_TRUE(QFile::exists(world.a("new.c")));
    // ls-files lists what the index holds. Empty output together with the file still on disk means
    // that revert undid the add and nothing else.
    EXPECT_TRUE(GitWorld::git(world.a(), { "ls-files", "new.c" }).isEmpty());

    // Fetch writes a revision of a file elsewhere.
    const QString copy = world.path("copy.c");
    // HEAD is the batch commit, so HEAD~1 is the seed, where one.c still held "one.c first".
    EXPECT_TRUE(provider.fetch("one.c", "HEAD~1", copy.toLocal8Bit()));
    EXPECT_EQ(GitWorld::read(copy), "one.c first\n");
    // No locking; failures say what was tried.
    EXPECT_FALSE(provider.supportsLocking());
    EXPECT_FALSE(provider.lock("one.c", ""));
    EXPECT_FALSE(provider.lastError().isEmpty());
    // git add fails for a path that does not exist, and lastCommand still names the failed command
    // afterwards.
    EXPECT_FALSE(provider.add("missing.c"));
    EXPECT_TRUE(provider.lastCommand().startsWith("git add"));
}

// Clone a has no commits of its own here, so the update needs no merge and cannot conflict.
TEST(GitProvider, UpdateFastForwardsFromTheOtherClone)
{
    GitWorld world;
    world.seed({ "shared.c" });
    GitWorld::write(world.b("shared.c"), "from b\n");
    GitWorld::git(world.b(), { "commit", "-q", "-am", "b" });
    GitWorld::git(world.b(), { "push", "-q" });
    GitProvider provider;
    ASSERT_TRUE(world.attach(provider));
    EXPECT_TRUE(provider.update("shared.c"));
    EXPECT_EQ(GitWorld::read(world.a("shared.c")), "from b\n");
}

struct BranchNameCase
{
    const char *name;
    const char *branch;
    bool valid;
};

class BranchNames : public ::testing::TestWithParam<BranchNameCase>
{
};

// A leading dash would make git read the name as an option, and ".." has a meaning of its own in
// revision ranges. The check is static and needs no repository.
TEST_P(BranchNames, OnlyRealBranchNamesPass)
{
    EXPECT_EQ(GitProvider::validBranchName(GetParam().branch), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Names, BranchNames,
    ::testing::Values(BranchNameCase { "Plain", "feature", true },
        BranchNameCase { "Nested", "topic/one", true },
        BranchNameCase { "ForceOption", "--force", false },
        BranchNameCase { "Dash", "-b", false },
        BranchNameCase { "DoubleDot", "a..b", false },
        BranchNameCase { "Blank", "a b", false },
        BranchNameCase { "Empty", "", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GitProvider, ExtraCommandsKeepTheirOutput)
{
    GitWorld world;
    world.seed({ "x.c" });
    SourceControlRegistry registry;
    // The provider gets a registry because runCommand leaves the command's output lines there.
    GitProvider provider(&registry);
    ASSERT_TRUE(world.attach(provider));
    EXPECT_EQ(provider.extraCommands(), QStringList({ "Fetch", "Pull", "Push", "Log" }));
    EXPECT_TRUE(provider.runCommand("Log"));
    // One commit in the history gives one log line, and that line ends with the commit's subject.
    ASSERT_EQ(registry.outputLines.size(), 1);
    EXPECT_TRUE(registry.outputLines.first().endsWith("seed"));
    EXPECT_FALSE(provider.runCommand("Erase"));
}

// After "git mv", the rename is one change: both paths show it, and a commit
// of either takes both, so the old name leaves the repository.
class GitRename : public ::testing::TestWithParam<const char *>
{
};

TEST_P(GitRename, IsOneChangeOfBothPaths)
{
    GitWorld world;
    world.seed({ "old name.txt", "kept.txt" });
    GitProvider provider;
    ASSERT_TRUE(world.attach(provider));
    // git mv stages the removal and the addition together, so both halves are in the index before
    // the query.
    GitWorld::git(world.a(), { "mv", "old name.txt", "new name.txt" });
    ASSERT_TRUE(provider.queryStatus());
    SourceControlStatus status;
    ASSERT_TRUE(provider.status("new name.txt", &status));
    EXPECT_EQ(status.flags, SourceControlStatus::Controlled | SourceControlStatus::Added);
    EXPECT_EQ(status.note, "renamed from old name.txt");
    ASSERT_TRUE(provider.status("old name.txt", &status));
    EXPECT_EQ(status.flags, SourceControlStatus::Controlled | SourceControlStatus::Removed);
    EXPECT_EQ(status.note, "renamed to new name.txt");

    ASSERT_TRUE(provider.commit(GetParam(), "rename")) << provider.lastError().toStdString();
    // ls-tree lists names in byte order, so kept.txt comes first. The old name must be missing
    // even when only the new one was passed to commit.
    EXPECT_EQ(GitWorld::git(world.a(), { "ls-tree", "-r", "--name-only", "HEAD" }),
        "kept.txt\nnew name.txt\n");
    // Had commit taken only the chosen path, the other half of the rename would still show here as
    // a staged change.
    EXPECT_TRUE(GitWorld::git(world.a(), { "status", "--porcelain" }).isEmpty());
    GitWorld::git(world.b(), { "pull", "-q" });
    EXPECT_FALSE(QFile::exists(world.b("old name.txt")));
    EXPECT_EQ(GitWorld::read(world.b("new name.txt")), "old name.txt first\n");
}

// The paths hold blanks and dots, which gtest names do not allow, so the names come from the
// index.
INSTANTIATE_TEST_SUITE_P(Chosen, GitRename, ::testing::Values("new name.txt", "old name.txt"),
    [](const auto &info) { return std::string(info.index == 0 ? "NewPath" : "OldPath"); });

// A conflicted merge, resolved, is finished by committing the resolved file:
// git refuses a commit of chosen paths during a merge, so the provider
// commits the whole index, asking first when files other than the merge's
// own are staged.
struct GitMergeCase
{
    const char *name;
    bool otherStaged; // a file the user staged besides the merge
    const char *answer; // the button the question gets; null: no question
    // False also means that the merge must still be open after the refused commit.
    bool committed;
};

class GitMerge : public ::testing::TestWithParam<GitMergeCase>
{
};

TEST_P(GitMerge, CommitFinishesIt)
{
    const GitMergeCase &c = GetParam();
    GitWorld world;
    world.seed({ "conflict.c", "other.c", "theirs.c" });
    GitWorld::write(world.b("conflict.c"), "theirs\n");
    // Only b changes this file, so the merge stages it in a by itself. It is the counterpart to
    // other.c: staged, but not a reason to ask.
    GitWorld::write(world.b("theirs.c"), "changed there\n");
    GitWorld::git(world.b(), { "commit", "-q", "-am", "theirs" });
    GitWorld::git(world.b(), { "push", "-q" });
    GitWorld::write(world.a("conflict.c"), "ours\n");
    GitWorld::git(world.a(), { "commit", "-q", "-am", "ours" });
    GitWorld::git(world.a(), { "pull", "-q", "--no-rebase" }, true);
    GitProvider provider;
    ASSERT_TRUE(world.attach(provider));
    GitWorld::write(world.a("conflict.c"), "resolved\n");
    // git refuses to commit while a path is unmerged, so the file has to be marked as resolved
    // before commit is tried.
    ASSERT_TRUE(provider.resolved("conflict.c"));
    if (c.otherStaged) {
        GitWorld::write(world.a("other.c"), "mine\n");
        GitWorld::git(world.a(), { "add", "other.c" });
    }

    ScriptedAnswers answers(c.answer ? QStringList { c.answer } : QStringList());
    EXPECT_EQ(provider.commit("conflict.c", "merged"), c.committed) << provider.lastError().toStdString();
    EXPECT_EQ(answers.headings, c.answer ? QStringList { "Finish the merge?" } : QStringList());
    if (c.answer) {
        // The question names the user's own staged file and leaves out theirs.c, which came with
        // the merge.
        EXPECT_TRUE(answers.messages.first().contains("other.c"));
        EXPECT_FALSE(answers.messages.first().contains("theirs.c"));
    }
    // MERGE_HEAD exists only while a merge is open. Once it is gone, rev-parse fails and prints
    // nothing, so the failure is allowed and empty output means finished.
    const bool merging = !GitWorld::git(world.a(), { "rev-parse", "-q", "--verify", "MERGE_HEAD" }, true).isEmpty();
    EXPECT_EQ(merging, !c.committed);
    if (!c.committed)
        return;
    // A merge commit with both sides, pushed.
    EXPECT_EQ(GitWorld::git(world.a(), { "rev-list", "--parents", "-n", "1", "HEAD" }).split(' ').size(), 3);
    EXPECT_EQ(GitWorld::git(world.a(), { "show", "HEAD:conflict.c" }), "resolved\n");
    EXPECT_EQ(GitWorld::git(world.a(), { "show", "HEAD:theirs.c" }), "changed there\n");
    EXPECT_EQ(GitWorld::git(world.a(), { "show", "HEAD:other.c" }), c.otherStaged ? "mine\n" : "other.c first\n");
    GitWorld::git(world.b(), { "pull", "-q" });
    EXPECT_EQ(GitWorld::read(world.b("conflict.c")), "resolved\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, GitMerge,
    ::testing::Values(GitMergeCase { "NothingElseStaged", false, nullptr, true },
        GitMergeCase { "OtherStagedAndAgreed", true, "Yes", true },
        GitMergeCase { "OtherStagedAndRefused", true, "No", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GitProvider, StatusThreadStartedAgainWhileItRunsKeepsItsQuery)
{
    GitWorld world;
    world.seed({ "a.c" });
    GitProvider provider;
    RepositoryInformation information;
    ASSERT_TRUE(provider.detect(world.a().toLocal8Bit(), information));
    GitStatusThread thread(&provider);
    QList<QByteArray> finished;
    const QMetaObject::Connection connection = QObject::connect(&SourceControl::instance(),
        &SourceControl::statusQueryFinished, [&finished](const QByteArray &path) { finished << path; });
    thread.start("first.c");
    thread.start("second.c"); // git takes milliseconds: the first query still runs
    thread.wait();
    // wait blocks this thread without running its events, so whatever the query posted to it is
    // delivered only here.
    QCoreApplication::processEvents();
    // SourceControl outlives the test and the lambda refers to the local list, so the connection
    // must not remain.
    QObject::disconnect(connection);
    EXPECT_EQ(finished, QList<QByteArray> { "first.c" });
}
