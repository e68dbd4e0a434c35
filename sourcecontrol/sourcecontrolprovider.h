// The seam to a version-control client: this subsystem only calls it. Paths
// are working-copy-relative and '/'-separated; after a failure lastCommand
// and lastError say what went wrong.
#pragma once

#include "projectwindow/vcsrecords.h"

#include <QByteArray>
#include <QStringList>

class SourceControlProvider
{
public:
    // Operation codes, and their bits.
    enum Operation {
        Commit = 0,
        Update = 1,
        Revert = 2,
        Lock = 3,
        Unlock = 4,
        Add = 5,
        Remove = 6,
        Resolved = 7,
        Get = 8,
        Recursive = 0x10,
        Immediate = 0x20
    };

    virtual ~SourceControlProvider() = default;

    virtual bool detect(const QByteArray &directory, RepositoryInformation &information) = 0;
    virtual bool restoreLogin(SourceControlLogin &login) = 0;
    virtual bool login(const SourceControlLogin &login, RepositoryInformation &information) = 0;
    virtual void disconnect() = 0;
    virtual bool supportsLocking() = 0;
    virtual void purgeStatus() = 0;
    // Without a record: whether the status is ready without a query.
    virtual bool status(const QByteArray &path, SourceControlStatus *record) = 0;
    virtual bool add(const QByteArray &path) = 0;
    virtual bool fileSaved(const QByteArray &path) = 0;
    virtual bool update(const QByteArray &path) = 0;
    virtual bool fetch(const QByteArray &path, const QByteArray &revision,
        const QByteArray &destinationFile) = 0;
    virtual bool revert(const QByteArray &path) = 0;
    virtual bool lock(const QByteArray &path, const QByteArray &comment) = 0;
    virtual bool unlock(const QByteArray &path) = 0;
    virtual bool resolved(const QByteArray &path) = 0;
    virtual bool commit(const QByteArray &path, const QByteArray &comment) = 0;
    virtual void markMerged(const QByteArray &path, const QByteArray &revision) = 0;
    virtual bool remove(const QByteArray &path) = 0;
    virtual QByteArray rootName() = 0;
    virtual bool refreshDirectory(const QByteArray &path) = 0;
    // folders: 1 lists subfolders, 0 files; the names follow through
    // nextListingEntry.
    virtual bool beginListing(const QByteArray &path, int folders, int &count) = 0;
    virtual QByteArray nextListingEntry() = 0;
    virtual bool makeDirectory(const QByteArray &path, const QByteArray &name) = 0;
    virtual QByteArray lastCommand() = 0;
    virtual QByteArray lastError() = 0;
    virtual void beginBatch() = 0;
    virtual bool endBatch() = 0;
    virtual QStringList extraCommands() = 0;
    // Output lines go to the registry's list.
    virtual bool runCommand(const QString &name) = 0;
    // The branch names; answers the current branch.
    virtual QByteArray branches(QList<QByteArray> &names) = 0;
    virtual bool createBranch(const QByteArray &name) = 0;
    virtual bool deleteBranch(const QByteArray &name) = 0;
    virtual bool switchBranch(const QByteArray &name) = 0;
};
