// A provider over the git command-line client, mapped onto the centralised
// model the IDE expects: the upstream remote is "the repository", files
// changed upstream since the common base have an update available, a commit
// batch becomes one commit pushed upstream, and there is no locking. Every
// command runs as an argument vector with literal path specs, no prompts,
// the C locale and a time limit.
#pragma once

#include "sourcecontrol/sourcecontrolprovider.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>

#include "sourcecontrol/sourcecontrol.h"

class SourceControlRegistry;

class GitProvider : public SourceControlProvider
{
public:
    explicit GitProvider(SourceControlRegistry *registry = nullptr);
    ~GitProvider() override;

    // One status query of the whole working copy (any thread); the results
    // are cached until purgeStatus.
    bool queryStatus();
    QByteArray root() const { return m_root; }
    static bool validBranchName(const QByteArray &name);

    bool detect(const QByteArray &directory, RepositoryInformation &information) override;
    bool restoreLogin(SourceControlLogin &login) override;
    bool login(const SourceControlLogin &login, RepositoryInformation &information) override;
    void disconnect() override;
    bool supportsLocking() override { return false; }
    void purgeStatus() override;
    bool status(const QByteArray &path, SourceControlStatus *record) override;
    bool add(const QByteArray &path) override;
    bool fileSaved(const QByteArray &path) override;
    bool update(const QByteArray &path) override;
    bool fetch(const QByteArray &path, const QByteArray &revision,
        const QByteArray &destinationFile) override;
    bool revert(const QByteArray &path) override;
    bool lock(const QByteArray &path, const QByteArray &comment) override;
    bool unlock(const QByteArray &path) override;
    bool resolved(const QByteArray &path) override;
    bool commit(const QByteArray &path, const QByteArray &comment) override;
    void markMerged(const QByteArray &path, const QByteArray &revision) override;
    bool remove(const QByteArray &path) override;
    QByteArray rootName() override;
    bool refreshDirectory(const QByteArray &path) override;
    bool beginListing(const QByteArray &path, int folders, int &count) override;
    QByteArray nextListingEntry() override;
    bool makeDirectory(const QByteArray &path, const QByteArray &name) override;
    QByteArray lastCommand() override { return m_lastCommand; }
    QByteArray lastError() override { return m_lastError; }
    void beginBatch() override;
    bool endBatch() override;
    QStringList extraCommands() override;
    bool runCommand(const QString &name) override;
    QByteArray branches(QList<QByteArray> &names) override;
    bool createBranch(const QByteArray &name) override;
    bool deleteBranch(const QByteArray &name) override;
    bool switchBranch(const QByteArray &name) override;

private:
    struct Result
    {
        bool ok = false;
        QByteArray output;
        QByteArray error;
        QByteArray command;
    };
    Result git(const QList<QByteArray> &arguments, int timeoutMs) const;
    // Runs and records lastCommand/lastError on failure.
    bool run(const QList<QByteArray> &arguments, bool network = false, QByteArray *output = nullptr);
    bool fail(const QByteArray &command, const QByteArray &error);
    bool hasUpstream() const;
    QByteArray listingDirectory(const QByteArray &path) const;
    bool commitPending();
    QHash<QByteArray, QByteArray> stagedRenames() const;
    // Stages the chosen paths for the commit that ends a merge; asks first
    // when the commit would take other staged files too.
    bool finishMergeWith(const QList<QByteArray> &paths);

    SourceControlRegistry *m_registry;
    QByteArray m_root;
    QByteArray m_location;
    QByteArray m_lastCommand;
    QByteArray m_lastError;
    SourceControlLogin m_login;
    bool m_loggedIn = false;

    mutable QMutex m_cacheMutex;
    bool m_cacheValid = false;
    QHash<QByteArray, int> m_flags; // tracked, changed and upstream-changed files
    QSet<QByteArray> m_untracked;
    QSet<QByteArray> m_directories; // folders that hold tracked files
    QHash<QByteArray, QByteArray> m_renamedFrom; // new path of a staged rename -> old
    QHash<QByteArray, QByteArray> m_renamedTo; // old path -> new
    QByteArray m_headRevision;
    QByteArray m_upstreamRevision;

    bool m_inBatch = false;
    bool m_updatedInBatch = false;
    QList<QByteArray> m_commitPaths;
    QByteArray m_commitComment;
    QList<QByteArray> m_listing;
    int m_listingPosition = 0;
};

// The host's background status query over a git provider: one query at a
// time in its own thread; its end reaches the GUI thread as a queued call.
class GitStatusThread : public QThread, public SourceControlStatusThread
{
public:
    explicit GitStatusThread(GitProvider *provider);
    ~GitStatusThread() override;

    void start(const QByteArray &workingCopyPath) override;
    void wait() override;

protected:
    void run() override;

private:
    GitProvider *m_provider;
    QByteArray m_path;
};
