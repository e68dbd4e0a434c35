/*
 * Serves source control by running the git command line as child processes and reading what it
 * prints. detect() sets the root in which later commands run, so it comes first. queryStatus()
 * gathers the state into local tables and swaps them into a cache under a mutex; status() answers
 * from that cache alone, and GitStatusThread runs the query in the background. Failures are
 * recorded by fail() as the last command and error. Between beginBatch() and endBatch() commits
 * are collected and then made as one.
 */
#include "sourcecontrol/gitprovider.h"

#include "gui/zorvanmessagebox.h"
#include "sourcecontrol/sourcecontrolregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>

#include <algorithm>

namespace {

// Network steps give up after this, so that no guard waits for ever.
constexpr int networkTimeout = 30000;
// Two minutes in milliseconds, for commands that stay on this machine and for the wait until git
// has started.
constexpr int localTimeout = 120000;

QProcessEnvironment gitEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With prompts off git fails where it would ask for a name or password; a question on a
    // terminal would hold the child until the timeout.
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // Keeps git's messages untranslated, whatever the user's locale.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Status queries run beside commands; they must not take the index lock.
    env.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    return env;
}

QList<QByteArray> splitNul(const QByteArray &data)
{
    // With -z git ends each record with a NUL, so "a\0b\0" splits into "a", "b" and an empty
    // piece, which is dropped. Empty output gives an empty list.
    QList<QByteArray> parts = data.split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// The path of a "git status --porcelain=v2" record: what follows its fixed
// fields, blanks and all; empty when the record is cut short.
QByteArray recordPath(const QByteArray &record, int fields)
{
    // Steps from blank to blank and takes the rest after the last one, so a path such as "my
    // file.txt" stays whole. The first search may start at index 1 because the record type is a
    // single character.
    int position = 0;
    for (int n = 0; n < fields && position >= 0; ++n)
        position = int(record.indexOf(' ', position + 1));
    return position < 0 ? QByteArray() : record.mid(position + 1);
}

QByteArray parentDirectory(const QByteArray &path)
{
    // "src/gui/a.cpp" gives "src/gui", then "src", then an empty path, which ends a climb through
    // the parents.
    const int slash = int(path.lastIndexOf('/'));
    return slash < 0 ? QByteArray() : path.left(slash);
}

} // namespace

GitProvider::GitProvider(SourceControlRegistry *registry)
    : m_registry(registry)
{
}

GitProvider::~GitProvider() = default;

GitProvider::Result GitProvider::git(const QList<QByteArray> &arguments, int timeoutMs) const
{
    Result result;
    // Makes git take paths by the letter, so a file named "*.c" does not match every C file. The
    // option is left out of the command text kept for messages.
    QStringList args { QStringLiteral("--literal-pathspecs") };
    result.command = "git";
    for (const QByteArray &argument : arguments) {
        args.append(QString::fromLocal8Bit(argument));
        result.command += ' ' + argument;
    }
    QProcess process;
    process.setProcessEnvironment(gitEnvironment());
    // Before detect() there is no root, and git runs in the program's own current directory.
    if (!m_root.isEmpty())
        process.setWorkingDirectory(QString::fromLocal8Bit(m_root));
    process.start(QStringLiteral("git"), args);
    if (!process.waitForStarted(localTimeout)) {
        result.error = "git could not be started";
        return result;
    }
    // A git that tries to read input sees its end at once instead of waiting for it.
    process.closeWriteChannel();
    // After a kill the short second wait lets the child really end before the QProcess goes.
    // Output written so far is dropped, and a limit of 30000 is reported as "30 s".
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        result.error = "timed out after " + QByteArray::number(timeoutMs / 1000) + " s";
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.error = process.readAllStandardError().trimmed();
    // The exit code counts only after a normal exit, so a crashed git is a failure whatever its
    // code says.
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Quiet commands fail without a word; the exit code then stands in, so a failed result has an
    // error text.
    if (!result.ok && result.error.isEmpty())
        result.error = "exit code " + QByteArray::number(process.exitCode());
    return result;
}

// Answers false every time, so callers can record an error and return in one statement.
bool GitProvider::fail(const QByteArray &command, const QByteArray &error)
{
    m_lastCommand = command;
    m_lastError = error;
    return false;
}

bool GitProvider::run(const QList<QByteArray> &arguments, bool network, QByteArray *output)
{
    const Result result = git(arguments, network ? networkTimeout : localTimeout);
    // Filled on failure as well, with whatever git wrote before it stopped.
    if (output)
        *output = result.output;
    if (!result.ok)
        return fail(result.command, result.error);
    // A success leaves the last error as it was; that text has a meaning only after a false
    // answer.
    return true;
}

bool GitProvider::hasUpstream() const
{
    // "@{u}" is the upstream of the current branch. The command fails when none is configured or
    // HEAD is detached, and only that exit status is used.
    return git({ "rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{u}" }, localTimeout).ok;
}

bool GitProvider::validBranchName(const QByteArray &name)
{
    // Anything that reads as an option is refused before git sees it.
    if (name.isEmpty() || name.startsWith('-') || name.contains('\0'))
        return false;
    QProcess process;
    process.setProcessEnvironment(gitEnvironment());
    // git applies its own naming rules; a name such as "a..b" makes it exit with an error.
    process.start(QStringLiteral("git"),
        { QStringLiteral("check-ref-format"), QStringLiteral("--branch"),
            QString::fromLocal8Bit(name) });
    // The wait also fails when git cannot be started, so the name then counts as not valid.
    return process.waitForFinished(localTimeout) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// ---- repository and login ----

bool GitProvider::detect(const QByteArray &directory, RepositoryInformation &information)
{
    QProcess process;
    process.setProcessEnvironment(gitEnvironment());
    process.setWorkingDirectory(QString::fromLocal8Bit(directory));
    process.start(QStringLiteral("git"), { QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel") });
    if (directory.isEmpty() || !QFileInfo(QString::fromLocal8Bit(directory)).isDir()
        || !process.waitForFinished(localTimeout) || process.exitCode() != 0)
        return false;
    // Set before the git() calls below, which run in this directory. A failed detection has
    // returned by now and leaves the earlier root in place.
    m_root = process.readAllStandardOutput().trimmed();
    // The root path serves as location unless the upstream's remote has a URL.
    m_location = m_root;
    QByteArray upstream;
    if (git({ "rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{u}" }, localTimeout).ok) {
        upstream = git({ "rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{u}" },
            localTimeout)
                       .output.trimmed();
        // The upstream "origin/main" gives the remote "origin", whose address is read from
        // "remote.origin.url".
        const QByteArray remote = upstream.left(upstream.indexOf('/'));
        const Result url = git({ "config", "--get", "remote." + remote + ".url" }, localTimeout);
        if (url.ok && !url.output.trimmed().isEmpty())
            m_location = url.output.trimmed();
    }
    information.root = m_root;
    information.location = m_location;
    information.pathInRepository.clear();
    return true;
}

bool GitProvider::restoreLogin(SourceControlLogin &login)
{
    // A login can be handed back only between login() and disconnect(), as it is held in memory.
    if (!m_loggedIn)
        return false;
    login = m_login;
    return true;
}

bool GitProvider::login(const SourceControlLogin &login, RepositoryInformation &information)
{
    // detect() has to succeed before a login is accepted.
    if (m_root.isEmpty())
        return fail("login", "no working copy detected");
    // git keeps its own credentials; the login only lives in memory.
    m_login = login;
    m_loggedIn = true;
    information.root = m_root;
    information.location = m_location;
    information.pathInRepository.clear();
    return true;
}

void GitProvider::disconnect()
{
    // The root stays, so a new login can follow without another detection.
    m_loggedIn = false;
    m_login = SourceControlLogin();
    purgeStatus();
}

// ---- status ----

void GitProvider::purgeStatus()
{
    QMutexLocker locker(&m_cacheMutex);
    // While this is false status() answers false, so the two revisions, which are not cleared
    // here, cannot be read through it.
    m_cacheValid = false;
    m_flags.clear();
    m_untracked.clear();
    m_directories.clear();
    m_renamedFrom.clear();
    m_renamedTo.clear();
}

bool GitProvider::queryStatus()
{
    if (m_root.isEmpty())
        return false;
    // Everything is gathered in these locals first. A query that fails part way returns without
    // touching the cache, and status() can go on answering meanwhile.
    QHash<QByteArray, int> flags;
    QSet<QByteArray> untracked;
    QSet<QByteArray> directories;
    QHash<QByteArray, QByteArray> renamedFrom;
    QHash<QByteArray, QByteArray> renamedTo;

    // The listing of tracked files runs while status does (both only read),
    // and status reports the head and whether an upstream exists in its
    // branch headers: one wait for git instead of four in a row.
    QProcess listing;
    listing.setProcessEnvironment(gitEnvironment());
    listing.setWorkingDirectory(QString::fromLocal8Bit(m_root));
    listing.start(QStringLiteral("git"),
        { QStringLiteral("--literal-pathspecs"), QStringLiteral("ls-files"), QStringLiteral("-z") });
    listing.closeWriteChannel();
    // Status is started here and waited for after the listing, which ends
    // first, has been read in: the reading no longer follows git's end.
    QProcess statusProcess;
    statusProcess.setProcessEnvironment(gitEnvironment());
    statusProcess.setWorkingDirectory(QString::fromLocal8Bit(m_root));
    statusProcess.start(QStringLiteral("git"),
        { QStringLiteral("--literal-pathspecs"), QStringLiteral("status"),
            QStringLiteral("--porcelain=v2"), QStringLiteral("-z"),
            QStringLiteral("--untracked-files=all"), QStringLiteral("--branch") });
    const bool statusStarted = statusProcess.waitForStarted(localTimeout);
    if (statusStarted)
        statusProcess.closeWriteChannel();
    // The result stays not ok when git did not start, ran out of time or ended with an error, so
    // the caller has one flag to test.
    const auto finishStatus = [&statusProcess, statusStarted] {
        Result result;
        if (!statusStarted)
            return result;
        if (!statusProcess.waitForFinished(localTimeout)) {
            statusProcess.kill();
            statusProcess.waitForFinished(5000);
            return result;
        }
        result.output = statusProcess.readAllStandardOutput();
        result.ok = statusProcess.exitStatus() == QProcess::NormalExit
            && statusProcess.exitCode() == 0;
        return result;
    };
    Result tracked;
    if (!listing.waitForFinished(localTimeout)) {
        listing.kill();
        listing.waitForFinished(5000);
    } else {
        tracked.output = listing.readAllStandardOutput();
        tracked.ok = listing.exitStatus() == QProcess::NormalExit && listing.exitCode() == 0;
    }
    if (!tracked.ok) {
        // The result is of no use here, but status is still running; waiting lets it end on its
        // own instead of being killed when its QProcess is destroyed.
        finishStatus();
        return false;
    }
    for (const QByteArray &file : splitNul(tracked.output)) {
        flags.insert(file, SourceControlStatus::Controlled);
        // Records each folder above a tracked file. The climb stops at a known folder, since its
        // parents were added with it: after "a/b/c.cpp" has added "a/b" and "a", "a/b/d.cpp" stops
        // at once.
        for (QByteArray dir = parentDirectory(file); !dir.isEmpty(); dir = parentDirectory(dir)) {
            if (directories.contains(dir))
                break;
            directories.insert(dir);
        }
    }

    const Result changes = finishStatus();
    if (!changes.ok)
        return false;
    QByteArray head;
    bool upstreamKnown = false;
    const QList<QByteArray> records = splitNul(changes.output);
    for (int i = 0; i < records.size(); ++i) {
        const QByteArray &record = records[i];
        if (record.startsWith("# branch.oid ")) {
            // "(initial)" before the first commit, where HEAD names nothing.
            head = record.mid(13).trimmed();
            if (head.startsWith('('))
                head.clear();
            continue;
        }
        if (record.startsWith("# branch.ab ")) {
            // Written only when the upstream branch exists.
            upstreamKnown = true;
            continue;
        }
        if (record.startsWith("? ")) {
            untracked.insert(record.mid(2));
            continue;
        }
        int f = SourceControlStatus::Controlled;
        // The number of blank-separated fields before the path: 8 in an ordinary record, 9 in a
        // rename or copy, which adds a score, and 10 in an unmerged one, which has more modes and
        // hashes. Records of other kinds are skipped.
        int fields = 0;
        if (record.startsWith("1 "))
            fields = 8;
        else if (record.startsWith("2 "))
            fields = 9;
        else if (record.startsWith("u "))
            fields = 10;
        else
            continue;
        const QByteArray path = recordPath(record, fields);
        if (path.isEmpty())
            continue;
        // The two state letters: x compares the index with HEAD, y the working tree with the
        // index, and '.' means unchanged.
        const char x = record.size() > 2 ? record[2] : '.';
        const char y = record.size() > 3 ? record[3] : '.';
        if (record.startsWith("u ")) {
            f |= SourceControlStatus::Conflict;
        } else {
            // "1 .M" gives Modified, "1 AM" gives Added and Modified. A rename or copy counts as
            // Added under its new path.
            if (x == 'A' || record.startsWith("2 "))
                f |= SourceControlStatus::Added;
            if (x == 'D' || y == 'D')
                f |= SourceControlStatus::Removed;
            // 'T' is a change of type, for example from a file to a symbolic link. A newly added
            // file changed again since it was staged is Modified too.
            if (x == 'M' || y == 'M' || x == 'T' || y == 'T' || (x == 'A' && y != '.'))
                f |= SourceControlStatus::Modified;
        }
        // Replaces the plain Controlled that the listing entered for this path.
        flags[path] = f;
        // With -z the old path follows as a record of its own. The increment comes before the test
        // for 'R' so that a copy's source is stepped over too; otherwise that path would be read
        // as the next status record. Only a rename marks the old path as removed.
        if (record.startsWith("2 ") && ++i < records.size() && (x == 'R' || y == 'R')) {
            // A rename is one change of two paths: the old one is still
            // known to the repository, as removed.
            const QByteArray &from = records[i];
            flags[from] |= SourceControlStatus::Controlled | SourceControlStatus::Removed;
            renamedFrom.insert(path, from);
            renamedTo.insert(from, path);
        }
    }

    // Without an upstream both revisions are the head, so nothing appears to be waiting.
    QByteArray upstreamRevision = head;
    if (upstreamKnown) {
        // A failed fetch (no network) leaves what is known of the upstream.
        git({ "fetch", "--quiet" }, networkTimeout);
        const Result upstream = git({ "rev-parse", "@{u}" }, localTimeout);
        // Comparing from the common ancestor lists what the upstream changed. A comparison from
        // HEAD would also list the files of local commits not pushed yet.
        const Result base = git({ "merge-base", "HEAD", "@{u}" }, localTimeout);
        if (upstream.ok && base.ok) {
            upstreamRevision = upstream.output.trimmed();
            const Result changed = git(
                { "diff", "--name-only", "-z", base.output.trimmed(), upstreamRevision },
                localTimeout);
            for (const QByteArray &file : splitNul(changed.output)) {
                // Controlled is set as well, so a file that exists only upstream so far appears as
                // known, with an update available.
                flags[file] |= SourceControlStatus::Controlled | SourceControlStatus::UpdateAvailable;
            }
        }
    }

    // Taken only now, because the git calls above may take long and status() would wait for them.
    // The tables change together under one lock, so a reader does not see old flags with new
    // renames. The old tables are freed after the unlock, as the locker is destroyed before the
    // locals declared above it.
    QMutexLocker locker(&m_cacheMutex);
    m_flags.swap(flags);
    m_untracked.swap(untracked);
    m_directories.swap(directories);
    m_renamedFrom.swap(renamedFrom);
    m_renamedTo.swap(renamedTo);
    m_headRevision = head;
    m_upstreamRevision = upstreamRevision;
    m_cacheValid = true;
    return true;
}

bool GitProvider::status(const QByteArray &path, SourceControlStatus *record)
{
    QMutexLocker locker(&m_cacheMutex);
    // False means that there is no valid cache and a query is needed; it says nothing about the
    // path.
    if (!m_cacheValid)
        return false;
    // A null record just asks whether the cache can answer.
    if (!record)
        return true;
    int flags = 0;
    // A file's own flags come first. A folder has none, but the root (an empty path) and each
    // folder holding tracked files count as Controlled; any other path gets 0.
    const auto found = m_flags.constFind(path);
    if (found != m_flags.constEnd())
        flags = found.value();
    else if (path.isEmpty() || m_directories.contains(path))
        flags = SourceControlStatus::Controlled;
    record->flags = flags;
    // Literals: a refresh asks every file of the tree, and these need no
    // allocation of their own.
    record->detail = flags & SourceControlStatus::Controlled ? QByteArrayLiteral("tracked")
        : m_untracked.contains(path)                         ? QByteArrayLiteral("untracked")
                                                             : QByteArray();
    // Both revisions belong to the whole repository and are the same for each path.
    record->baseRevision = m_headRevision;
    record->repositoryRevision = m_upstreamRevision;
    record->note.clear();
    if (const auto from = m_renamedFrom.constFind(path); from != m_renamedFrom.constEnd())
        record->note = "renamed from " + from.value();
    else if (const auto to = m_renamedTo.constFind(path); to != m_renamedTo.constEnd())
        record->note = "renamed to " + to.value();
    return true;
}

// ---- operations ----

bool GitProvider::add(const QByteArray &path)
{
    // The "--" ends the options, so a file whose name starts with '-' is still taken as a path.
    return run({ "add", "--", path });
}

bool GitProvider::fileSaved(const QByteArray &)
{
    // git notices the change on its own; the answers kept from the last
    // status query no longer hold, and the next look-up asks git again.
    purgeStatus();
    return true;
}

bool GitProvider::update(const QByteArray &)
{
    // git updates the whole branch, so the first success in a batch serves the remaining paths.
    // After a failure the flag is still false, and the next path tries again.
    if (m_inBatch && m_updatedInBatch)
        return true;
    if (!hasUpstream())
        return fail("git merge --ff-only @{u}", "the branch has no upstream");
    // The fetch comes first so that "@{u}" is current for the merge. With --ff-only git refuses
    // when both sides have new commits, instead of making a merge commit.
    if (!run({ "fetch", "--quiet" }, true) || !run({ "merge", "--ff-only", "--quiet", "@{u}" }, true))
        return false;
    // Outside a batch this stores false, so the next update runs in full.
    m_updatedInBatch = m_inBatch;
    return true;
}

bool GitProvider::fetch(const QByteArray &path, const QByteArray &revision,
    const QByteArray &destinationFile)
{
    QByteArray content;
    const QByteArray rev = revision.isEmpty() ? QByteArray("HEAD") : revision;
    // The revision comes first in the argument, where a leading '-' would make git read it as an
    // option.
    if (rev.startsWith('-'))
        return fail("git show", "bad revision " + rev);
    // "HEAD:src/a.cpp" names the content of that file in that revision, with the path counted from
    // the repository root. The content is held in memory before it is written.
    if (!run({ "show", rev + ':' + path }, false, &content))
        return false;
    // A small copy sits in the file's buffer until the close: a full
    // temporary folder fails only there, and a cut copy must not be
    // compared or merged as the revision.
    QFile file(QString::fromLocal8Bit(destinationFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
        return fail("write " + destinationFile, file.errorString().toLocal8Bit());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail("write " + destinationFile, file.errorString().toLocal8Bit());
    return true;
}

bool GitProvider::revert(const QByteArray &path)
{
    // A file that HEAD does not know (an added one) is only unstaged.
    if (!git({ "cat-file", "-e", "HEAD:" + path }, localTimeout).ok)
        return run({ "rm", "--cached", "-q", "--", path });
    // Restores both the index entry and the file on disk from HEAD; local changes to the file are
    // lost.
    return run({ "checkout", "HEAD", "--", path });
}

bool GitProvider::lock(const QByteArray &path, const QByteArray &)
{
    // The contract asks for an answer, so the request fails with a text to show.
    return fail("lock " + path, "git does not lock files");
}

bool GitProvider::unlock(const QByteArray &path)
{
    return fail("unlock " + path, "git does not lock files");
}

bool GitProvider::resolved(const QByteArray &path)
{
    // Staging a conflicted file is how git records that its conflict is settled.
    return run({ "add", "--", path });
}

bool GitProvider::commit(const QByteArray &path, const QByteArray &comment)
{
    // In a batch the path is only queued: true means accepted, and a failing commit shows in the
    // answer of endBatch(). The last comment that is not empty serves the whole batch.
    m_commitPaths.append(path);
    if (!comment.isEmpty())
        m_commitComment = comment;
    return m_inBatch ? true : commitPending();
}

// The other path of each staged rename, both ways.
QHash<QByteArray, QByteArray> GitProvider::stagedRenames() const
{
    QHash<QByteArray, QByteArray> partners;
    // Asked from git rather than taken from the status cache, so it works after a purge too. If
    // the query gives no output, there are simply no partners.
    const Result changes = git({ "status", "--porcelain=v2", "-z", "--untracked-files=no" }, localTimeout);
    const QList<QByteArray> records = splitNul(changes.output);
    // A rename record needs its old path after it, so the last record cannot start one.
    for (int i = 0; i + 1 < records.size(); ++i) {
        const QByteArray &record = records[i];
        if (!record.startsWith("2 "))
            continue;
        // Consumed for copies too, before they are passed over, so that a bare path is not taken
        // for a record.
        const QByteArray &from = records[++i];
        if (record.size() < 4 || (record[2] != 'R' && record[3] != 'R'))
            continue;
        const QByteArray to = recordPath(record, 9);
        if (to.isEmpty())
            continue;
        partners.insert(to, from);
        partners.insert(from, to);
    }
    return partners;
}

bool GitProvider::commitPending()
{
    // A batch that queued no commit ends here, successfully and without running git.
    if (m_commitPaths.isEmpty())
        return true;
    QList<QByteArray> paths;
    // A file queued twice is kept once, in the order of first choice.
    for (const QByteArray &path : std::as_const(m_commitPaths)) {
        if (!paths.contains(path))
            paths.append(path);
    }
    // The queue is emptied before git runs, so paths of a failed commit do not slip into the next
    // one. To try again, the caller has to queue them again.
    const QByteArray comment = m_commitComment;
    m_commitPaths.clear();
    m_commitComment.clear();
    // A renamed file is committed whole: its new path with the old one's
    // removal, whichever of the two was chosen.
    const QHash<QByteArray, QByteArray> renames = stagedRenames();
    // The count is fixed before the loop, so partners appended on the way are not looked up
    // themselves. With "old.cpp" renamed to "new.cpp", choosing either one adds the other.
    for (qsizetype i = 0, chosen = paths.size(); i < chosen; ++i) {
        const auto partner = renames.constFind(paths[i]);
        if (partner != renames.constEnd() && !paths.contains(partner.value()))
            paths.append(partner.value());
    }
    // The comment may be empty, which git refuses without --allow-empty-message. Passing it with
    // -m also keeps git from opening an editor.
    QList<QByteArray> arguments { "commit", "-q", "--allow-empty-message", "-m", comment };
    // MERGE_HEAD exists only while a merge is unfinished; --verify turns that into the exit
    // status.
    if (git({ "rev-parse", "-q", "--verify", "MERGE_HEAD" }, localTimeout).ok) {
        // git commits only the whole index while a merge is in progress, so
        // the chosen files are staged and the merge is committed without
        // paths.
        if (!finishMergeWith(paths))
            return false;
    } else {
        // Given paths, git commits just these files as they are on disk and leaves other staged
        // changes staged.
        arguments.append("--");
        arguments.append(paths);
    }
    if (!run(arguments))
        return false;
    // Without an upstream the commit stays local and counts as success. When the push fails the
    // answer is false although the commit has already been made.
    if (hasUpstream())
        return run({ "push", "--quiet" }, true);
    return true;
}

bool GitProvider::finishMergeWith(const QList<QByteArray> &paths)
{
    // Stage what is chosen as it is on disk (a path gone from both disk and
    // index, the old side of a rename, is already staged).
    QList<QByteArray> known { "ls-files", "-z", "--" };
    known.append(paths);
    const QList<QByteArray> indexed = splitNul(git(known, localTimeout).output);
    // With -A a chosen file that was deleted on disk is staged as a removal.
    QList<QByteArray> stage { "add", "-A", "--" };
    for (const QByteArray &path : paths) {
        // "git add" fails as a whole on a path that matches nothing, so such paths are left out.
        // exists() follows links and is false for a dangling one, hence the extra test for a
        // symbolic link.
        const QFileInfo onDisk(QString::fromLocal8Bit(m_root + '/' + path));
        if (onDisk.exists() || onDisk.isSymLink() || indexed.contains(path))
            stage.append(path);
    }
    // Three is the number of fixed words above. With no path after them "git add -A --" would
    // stage the whole working tree.
    if (stage.size() > 3 && !run(stage))
        return false;

    // Staged files that were not chosen go into the commit too. Those the
    // merge took as the other side has them are part of it; any other is
    // asked about.
    QByteArray againstHead, againstTheirs;
    // The first comparison lists what the commit will change against HEAD, the second what is
    // staged differently from the other side.
    if (!run({ "diff", "--cached", "--name-only", "-z", "HEAD" }, false, &againstHead)
        || !run({ "diff", "--cached", "--name-only", "-z", "MERGE_HEAD" }, false, &againstTheirs))
        return false;
    const QList<QByteArray> notAsTheirs = splitNul(againstTheirs);
    QStringList others;
    // A file staged exactly as in MERGE_HEAD passes silently. One that differs from both HEAD and
    // MERGE_HEAD and was not chosen goes into the question, with its name escaped so that a '<' in
    // it is not read as markup.
    for (const QByteArray &path : splitNul(againstHead)) {
        if (!paths.contains(path) && notAsTheirs.contains(path))
            others.append(QString::fromLocal8Bit(path).toHtmlEscaped());
    }
    if (others.isEmpty())
        return true;
    const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Question, nullptr, QString(),
        QStringLiteral("Finish the merge?"),
        QStringLiteral("A merge is in progress. Committing finishes it and so commits everything "
                       "staged, also these files that were not chosen:\n\n")
            + others.join(QLatin1Char('\n')) + QStringLiteral("\n\nCommit them all?"),
        ZorvanDialog::Yes | ZorvanDialog::DefaultButton, ZorvanDialog::No | ZorvanDialog::EscapeButton);
    // After a refusal the chosen files remain staged and the merge remains in progress.
    if (answer != ZorvanDialog::Yes)
        return fail("git commit", "not committed: finishing the merge would also commit other staged files");
    return true;
}

void GitProvider::markMerged(const QByteArray &, const QByteArray &)
{
    // git records merges in commits; nothing to mark.
}

bool GitProvider::remove(const QByteArray &path)
{
    // Deletes the file from disk as well as from the index. git refuses when the file has changes
    // that would be lost.
    return run({ "rm", "-q", "--", path });
}

void GitProvider::beginBatch()
{
    // From here commit() only queues and update() does its work once, until endBatch().
    m_inBatch = true;
    m_updatedInBatch = false;
}

bool GitProvider::endBatch()
{
    // The batch is closed before the commit runs, so commit() does not go on queueing if that
    // fails.
    m_inBatch = false;
    m_updatedInBatch = false;
    return commitPending();
}

// ---- explorer ----

QByteArray GitProvider::rootName()
{
    // The root "/work/app" is shown as "app".
    return QFileInfo(QString::fromLocal8Bit(m_root)).fileName().toLocal8Bit();
}

QByteArray GitProvider::listingDirectory(const QByteArray &path) const
{
    const QByteArray root = QFileInfo(QString::fromLocal8Bit(m_root)).fileName().toLocal8Bit();
    // Paths may begin with the root's shown name: with the root "app", "app" becomes the empty
    // path and "app/src" becomes "src". A path without that prefix is returned unchanged.
    if (path == root)
        return QByteArray();
    if (path.startsWith(root + '/'))
        return path.mid(root.size() + 1);
    return path;
}

bool GitProvider::refreshDirectory(const QByteArray &)
{
    return true; // the index is read again at every listing
}

bool GitProvider::beginListing(const QByteArray &path, int folders, int &count)
{
    // Reset before git runs, so a failed listing leaves no entries of the one before and a count
    // of 0.
    m_listing.clear();
    m_listingPosition = 0;
    count = 0;
    const QByteArray directory = listingDirectory(path);
    // Only tracked files are listed, and folders are derived from their paths, so a folder without
    // tracked files does not appear.
    QList<QByteArray> arguments { "ls-files", "-z", "--full-name" };
    if (!directory.isEmpty())
        arguments << "--" << directory + '/';
    QByteArray output;
    if (!run(arguments, false, &output))
        return false;
    // For the directory "src" four characters are cut, the slash included: "src/gui/a.cpp" becomes
    // "gui/a.cpp".
    const int skip = directory.isEmpty() ? 0 : int(directory.size()) + 1;
    QSet<QByteArray> seen;
    for (const QByteArray &file : splitNul(output)) {
        const QByteArray rest = file.mid(skip);
        const int slash = int(rest.indexOf('/'));
        // With folders at 1, "gui/a.cpp" yields the folder "gui", once however many files it
        // holds. With 0, only names without a slash, the files directly in the directory, are
        // taken.
        if (folders == 1 && slash > 0) {
            const QByteArray folder = rest.left(slash);
            if (!seen.contains(folder)) {
                seen.insert(folder);
                m_listing.append(folder);
            }
        } else if (folders == 0 && slash < 0) {
            m_listing.append(rest);
        }
    }
    count = int(m_listing.size());
    return true;
}

QByteArray GitProvider::nextListingEntry()
{
    // An empty answer marks the end; beginListing() sets the position back to the start.
    return m_listingPosition < m_listing.size() ? m_listing[m_listingPosition++] : QByteArray();
}

bool GitProvider::makeDirectory(const QByteArray &path, const QByteArray &name)
{
    // One plain name is accepted. A slash or ".." would put the folder somewhere other than under
    // the given path.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/')
        || name.contains('\0'))
        return fail("mkdir " + name, "not a folder name");
    const QByteArray directory = listingDirectory(path);
    const QByteArray relative = directory.isEmpty() ? name : directory + '/' + name;
    const QString absolute = QString::fromLocal8Bit(m_root + '/' + relative);
    // Succeeds for a folder that already exists, which then just gets its placeholder.
    if (!QDir().mkpath(absolute))
        return fail("mkdir " + relative, "cannot create the folder");
    // git keeps no empty folders; a placeholder file makes it one.
    QFile keep(absolute + QStringLiteral("/.gitkeep"));
    // An existing placeholder is not opened, because opening it for writing would empty it.
    if (!keep.exists() && !keep.open(QIODevice::WriteOnly))
        return fail("create " + relative + "/.gitkeep", keep.errorString().toLocal8Bit());
    keep.close();
    // The placeholder is only staged; the folder reaches the repository with a later commit.
    return run({ "add", "--", relative + "/.gitkeep" });
}

// ---- extra commands and branches ----

QStringList GitProvider::extraCommands()
{
    return { QStringLiteral("Fetch"), QStringLiteral("Pull"), QStringLiteral("Push"),
        QStringLiteral("Log") };
}

bool GitProvider::runCommand(const QString &name)
{
    QList<QByteArray> arguments;
    // Fetch, Pull and Push share the network limit; Log sets this to false.
    bool network = true;
    if (name == QLatin1String("Fetch"))
        arguments = { "fetch", "--verbose" };
    else if (name == QLatin1String("Pull"))
        arguments = { "pull", "--ff-only" };
    else if (name == QLatin1String("Push"))
        arguments = { "push" };
    else if (name == QLatin1String("Log")) {
        arguments = { "log", "--oneline", "-n", "50" };
        network = false;
    } else
        return fail(name.toLocal8Bit(), "unknown command");
    // Calls git() rather than run() because both streams are needed: git writes much of its
    // progress to the error stream even when it succeeds.
    const Result result = git(arguments, network ? networkTimeout : localTimeout);
    if (m_registry) {
        // The lines are passed on before the result is tested, so the output of a failed command
        // can be read too.
        for (const QByteArray &stream : { result.output, result.error })
            for (const QByteArray &line : stream.split('\n'))
                if (!line.isEmpty())
                    m_registry->outputLines.append(QString::fromLocal8Bit(line));
    }
    if (!result.ok)
        return fail(result.command, result.error);
    return true;
}

QByteArray GitProvider::branches(QList<QByteArray> &names)
{
    names.clear();
    const Result list = git({ "for-each-ref", "--format=%(refname:short)", "refs/heads" },
        localTimeout);
    for (const QByteArray &line : list.output.split('\n'))
        if (!line.isEmpty())
            names.append(line);
    // Fails when HEAD is detached; the answer is then empty, meaning no current branch.
    const Result current = git({ "symbolic-ref", "--short", "-q", "HEAD" }, localTimeout);
    return current.output.trimmed();
}

bool GitProvider::createBranch(const QByteArray &name)
{
    if (!validBranchName(name))
        return fail("git branch " + name, "not a valid branch name");
    // The branch starts at the current commit and is not switched to.
    return run({ "branch", name });
}

bool GitProvider::deleteBranch(const QByteArray &name)
{
    if (!validBranchName(name))
        return fail("git branch -D " + name, "not a valid branch name");
    QList<QByteArray> names;
    // The current branch cannot go while checked out: detach at its commit
    // first, which keeps the working tree as it is.
    if (branches(names) == name && !run({ "checkout", "-q", "--detach" }))
        return false;
    // -D also deletes a branch whose commits are not merged anywhere, where -d would refuse.
    return run({ "branch", "-D", name });
}

bool GitProvider::switchBranch(const QByteArray &name)
{
    if (!validBranchName(name))
        return fail("git switch " + name, "not a valid branch name");
    // git refuses the switch when it would overwrite local changes.
    return run({ "switch", "-q", name });
}

// ---- status thread ----

GitStatusThread::GitStatusThread(GitProvider *provider)
    : m_provider(provider)
{
}

GitStatusThread::~GitStatusThread()
{
    // Destroying a QThread that still runs is fatal. The provider has to exist until run() has
    // ended, as run() uses it.
    QThread::wait();
}

void GitStatusThread::start(const QByteArray &workingCopyPath)
{
    // One query at a time: a start while one runs leaves it alone, so that
    // its end still names the path it was started for (the thread reads the
    // path as it ends) and its results serve the later start too.
    if (isRunning())
        return;
    // Written only while no query runs, so run() can read it without a lock.
    m_path = workingCopyPath;
    QThread::start(QThread::InheritPriority);
}

void GitStatusThread::wait()
{
    QThread::wait();
}

void GitStatusThread::run()
{
    // The answer is not passed on: the end is announced after a failed query too, and status()
    // tells whether there is a valid cache.
    m_provider->queryStatus();
    // Queued, so the call runs in the thread of the SourceControl object and not in this one. The
    // method is found by name at run time, so renaming it or changing its parameter would not show
    // up when compiling.
    QMetaObject::invokeMethod(&SourceControl::instance(), "finishStatusQuery",
        Qt::QueuedConnection, Q_ARG(QByteArray, m_path));
}
