// The file side of one package installation, done so that it happens as a
// whole or not at all: new contents are written as hidden siblings of their
// targets, folders made on the way are remembered, and files that are
// replaced or removed are moved into a rollback folder below the same root
// (so the move is a rename on one file system) until the installation is
// through. Destroying a transaction that was not finished restores the
// folders as they were, their times included.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <ctime>
#include <map>
#include <vector>

class InstallTransaction
{
public:
    InstallTransaction() = default;
    ~InstallTransaction();
    InstallTransaction(const InstallTransaction &) = delete;
    InstallTransaction &operator=(const InstallTransaction &) = delete;

    // Makes the folders that will hold the path; false when one cannot be
    // made (a file stands where a folder must go).
    bool makeParentFolders(const QString &path);
    // Writes the bytes to a new sibling of the target, with the time and,
    // when asked, without write permission. False when it cannot be written;
    // nothing is then left behind.
    bool stage(const QString &target, const QByteArray &bytes, bool readOnly, std::time_t time);
    // Why the last makeParentFolders or stage that failed did, as the
    // system said it ("No space left on device").
    QString error() const { return m_error; }
    // Moves the file (or link) out of the way, below root. Nothing happens
    // when there is none. Throws HException when it cannot be moved.
    void setAside(const QString &path, const QString &root);
    // Moves every staged file into place, setting aside what is there (below
    // root). On failure everything is restored and HException thrown.
    void commit(const QString &root);
    // Restores everything: the state before the transaction.
    void rollback();
    // Keeps the new state and deletes what was set aside.
    void finish();

    // The folders that files were set aside from, in first-seen order.
    const std::vector<QString> &setAsideFolders() const { return m_setAsideFolders; }

private:
    struct Moved
    {
        QString original;
        QString saved;
    };
    struct Staged
    {
        QString temporary;
        QString target;
    };

    QString rollbackFolder(const QString &root);
    // Keeps the times of an existing folder before the transaction first changes it.
    void rememberFolderTimes(const QString &folder);

    std::vector<QString> m_createdFolders;
    std::vector<Staged> m_staged;
    std::vector<Moved> m_setAside;
    std::vector<QString> m_setAsideFolders;
    std::vector<QString> m_placed;
    std::map<QString, QString> m_rollbackFolders;
    std::map<QString, std::array<timespec, 2>> m_folderTimes; // access, modification
    int m_counter = 0;
    QString m_error;
    bool m_done = false;
};
