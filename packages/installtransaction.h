// The file side of one package installation or removal, done so that it
// happens as a whole or not at all, also when the process dies half-way. Every file the
// installation writes or removes is declared first and listed in a journal
// kept in a folder of the user's own data that only the user may enter; new
// contents are then written as hidden siblings of their targets, and only
// when all of them are on the disk does a second file in the journal folder,
// holding a checksum of each staged file, mark the point after which the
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
#include <set>
#include <vector>

class InstallTransaction
{
public:
    // What the transaction does to its package, as recover tells it.
    enum class Action { Install, Remove };

    // journalFolder is where the journal is kept and looked for at the next
    // start (made, only the user's, when missing); packageName and action
    // name the installation or removal in what recover reports.
    // packageFolders are the package's folders (where its files go, where
    // its manifest lies, an upgrade's old folder): every file the
    // transaction writes or removes lies below one of them, and the journal
    // names them, so that the next start acts on nothing else.
    InstallTransaction(const QString &journalFolder, const QString &packageName, const QStringList &packageFolders,
                       Action action = Action::Install);

    // The journal folder of installations into the packages directory: one
    // of its own below the user's data folder.
    static QString journalFolderFor(const QString &packagesDirectory);
    ~InstallTransaction();
    InstallTransaction(const InstallTransaction &) = delete;
    InstallTransaction &operator=(const InstallTransaction &) = delete;

    // A file's status, for a file that had not changed for seconds (no
    // later write can then share its time stamps): while the file shows
    // it, it is the very file, unchanged, that the status was taken of.
    // Size -1: unknown.
    struct Seen
    {
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds
        qint64 changed = 0;
    };
    // What a file was when the installation checked it: its SHA-256 in
    // hex (empty when its status tells it) and its status.
    struct Checked
    {
        QByteArray checksum;
        Seen seen;
        bool known() const { return !checksum.isEmpty() || seen.size >= 0; }
    };
    // Reads the regular file at path (not through a link) once for its
    // CRC-32 and for what it is, so that what is recorded is what was
    // checked: the file's status before and after the read agree, or it is
    // read again. False when it is no regular file, cannot be read or
    // keeps changing.
    static bool check(const QString &path, quint32 *crc, Checked *checked);

    struct File
    {
        QString target;
        QString temporary;
        QString saved;
        bool existed = false;
        QByteArray checksum; // of the staged bytes; empty until staged
        Checked was;         // the target replaced, when the plan checked it
    };
    struct Removal
    {
        QString path;
        QString saved;
        QByteArray checksum; // of the file when it was checked
        // Its status then, when settled: it is removed while it still
        // shows that status, so its bytes need not be read.
        Seen seen;
    };

    // Before begin: a file the installation writes, and a file it removes
    // (a file also written is replaced, not removed). The target of a file
    // written may be a folder of the replaced version that its removals
    // empty: the folder is set aside whole and goes with them. A file that is there
    // is replaced only when its owner may write it, or when it is one the
    // installation's package put there itself (replacesOwnFile). was (from
    // check) is what the file replaced or removed was when the caller
    // checked it: one changed since is kept, at the commit and at the next
    // start alike. A removal without it is recorded as begin finds it.
    void addFile(const QString &target, bool replacesOwnFile = false);
    void addFile(const QString &target, bool replacesOwnFile, const Checked &was);
    void addRemoval(const QString &path);
    void addRemoval(const QString &path, const Checked &was);
    // Writes the journal; false, with error(), when it cannot be written
    // or names a file outside the package's folders.
    // What an interrupted installation of an older version left in the
    // folders declared goes first.
    bool begin();

    // Makes the folders that will hold the path; false when one cannot be
    // made (a file stands where a folder must go). A file the installation
    // removes that stands where a folder must go is taken aside first.
    bool makeParentFolders(const QString &path);
    // Writes the bytes to a new sibling of the declared target, with the
    // time and, when asked, without write permission. False when it cannot
    // be written, "Permission denied" for a file its owner protected;
    // nothing is then left behind.
    bool stage(const QString &target, const QByteArray &bytes, bool readOnly, std::time_t time);
    // The path the last failure was about and why, as the system said it
    // ("No space left on device").
    QString errorPath() const { return m_errorPath; }
    QString error() const { return m_error; }

    // Moves every staged file into place and takes the removed files away.
    // On failure everything is restored and HException thrown.
    void commit();
    // After commit: the files replaced or removed that were kept, for they
    // changed after they were checked; the staged file of one replaced is
    // dropped.
    const QStringList &keptFiles() const { return m_kept; }
    // Restores everything: the state before the transaction.
    void rollback();

    // The folders that files were replaced or removed in, in first-seen order.
    const std::vector<QString> &setAsideFolders() const { return m_setAsideFolders; }
    // The folders makeParentFolders made, parents first.
    const std::vector<QString> &createdFolders() const { return m_createdFolders; }

    // Finishes or undoes every installation whose journal lies in the
    // folder and that no running installation holds; one sentence for each,
    // and one for each file it left as it found it, for the user. Nothing is
    // done from a folder that others may write. A target is replaced or
    // removed only while it holds the bytes the journal's installation put
    // there (a file removed: or while it is still the very file, unchanged,
    // that the journal recorded), and nothing but a regular file is opened:
    // a FIFO or device where a file should be is refused and named. Only the folders the
    // installation recorded as made, still the same folders, are removed,
    // when empty. A journal that is not one this class wrote, or that names
    // a file outside the package's folders it lists, is kept aside as
    // NAME.damaged and reported.
    static QStringList recover(const QString &journalFolder);

private:
    QString journalPath() const;
    QString markPath() const;
    QString folderRecordPath() const;
    // Adds a folder the installation made to the record the next start
    // reads to undo it.
    void recordFolder(const QString &folder);
    void undo();
    void releaseLock();
    // Keeps the times of an existing folder before the transaction first changes it.
    void rememberFolderTimes(const QString &folder);
    // Whether the path is one of the files the installation removes.
    bool isRemoval(const QString &path) const;

    QString m_journalFolder;
    QString m_packageName;
    QStringList m_packageFolders;
    Action m_action = Action::Install;
    QString m_id;
    std::vector<File> m_files;
    std::map<QString, size_t> m_fileIndex;
    std::set<QString> m_ownFiles;
    std::vector<Removal> m_removals;
    std::vector<QString> m_createdFolders;
    std::vector<QString> m_setAsideFolders;
    std::map<QString, std::array<timespec, 2>> m_folderTimes; // access, modification
    QStringList m_kept;
    QString m_errorPath;
    QString m_error;
    int m_lock = -1;
    int m_folderRecord = -1;
    bool m_begun = false;
    bool m_done = false;
};
