// The file side of one package installation, done so that it happens as a
// whole or not at all, also when the process dies half-way. Every file the
// installation writes or removes is declared first and listed in a journal
// kept in the packages directory; new contents are then written as hidden
// siblings of their targets, and only when all of them are on the disk does
// a second file in the journal folder mark the point after which the
// installation is finished rather than undone. Replaced and removed files
// are renamed beside themselves until the installation is through. A
// transaction destroyed before its commit restores the folders as they were,
// their times included; one cut short by the process's death is finished or
// undone by recover at the next start.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <ctime>
#include <map>
#include <vector>

class InstallTransaction
{
public:
    // journalFolder is where the journal is kept and looked for at the next
    // start; packageName names the installation in what recover reports.
    InstallTransaction(const QString &journalFolder, const QString &packageName);
    ~InstallTransaction();
    InstallTransaction(const InstallTransaction &) = delete;
    InstallTransaction &operator=(const InstallTransaction &) = delete;

    // Before begin: a file the installation writes, and a file it removes
    // (a file also written is replaced, not removed).
    void addFile(const QString &target);
    void addRemoval(const QString &path);
    // Writes the journal; false, with error(), when it cannot be written.
    // What an interrupted installation of an older version left in the
    // folders declared goes first.
    bool begin();

    // Makes the folders that will hold the path; false when one cannot be
    // made (a file stands where a folder must go).
    bool makeParentFolders(const QString &path);
    // Writes the bytes to a new sibling of the declared target, with the
    // time and, when asked, without write permission. False when it cannot
    // be written; nothing is then left behind.
    bool stage(const QString &target, const QByteArray &bytes, bool readOnly, std::time_t time);
    // The path the last failure was about and why, as the system said it
    // ("No space left on device").
    QString errorPath() const { return m_errorPath; }
    QString error() const { return m_error; }

    // Moves every staged file into place and takes the removed files away.
    // On failure everything is restored and HException thrown.
    void commit();
    // Restores everything: the state before the transaction.
    void rollback();

    // The folders that files were replaced or removed in, in first-seen order.
    const std::vector<QString> &setAsideFolders() const { return m_setAsideFolders; }

    // Finishes or undoes every installation whose journal lies in the
    // folder and that no running installation holds; one sentence for each,
    // for the user. Old installers' leftovers in the folder are removed.
    static QStringList recover(const QString &journalFolder);

    struct File
    {
        QString target;
        QString temporary;
        QString saved;
        bool existed = false;
    };
    struct Removal
    {
        QString path;
        QString saved;
    };

private:
    QString journalPath() const;
    QString markPath() const;
    void undo();
    void releaseLock();
    // Keeps the times of an existing folder before the transaction first changes it.
    void rememberFolderTimes(const QString &folder);

    QString m_journalFolder;
    QString m_packageName;
    QString m_id;
    std::vector<File> m_files;
    std::map<QString, size_t> m_fileIndex;
    std::vector<Removal> m_removals;
    std::vector<QString> m_plannedFolders;
    std::vector<QString> m_createdFolders;
    std::vector<QString> m_setAsideFolders;
    std::map<QString, std::array<timespec, 2>> m_folderTimes; // access, modification
    QString m_errorPath;
    QString m_error;
    int m_lock = -1;
    bool m_begun = false;
    bool m_done = false;
};
