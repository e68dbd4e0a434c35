#include "packages/installtransaction.h"

#include "foundation/hexception.h"
#include "foundation/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <set>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The journal of installation ID is ".install-ID.journal" in the journal
// folder, and ".install-ID.done" beside it marks it as past its point of no
// return. Staged files are ".install-ID-N" beside their targets, the files
// they replace or that are removed ".install-ID-N.old": short names, so a
// target name of 255 bytes still has its sibling.
const QLatin1String s_prefix(".install-");
const QLatin1String s_journalSuffix(".journal");
const QLatin1String s_doneSuffix(".done");
const QLatin1String s_oldSuffix(".old");

// A journal lists at most what an archive holds, with a little room.
constexpr qint64 MaxJournalSize = qint64(256) << 20;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool exists(const QString &path)
{
    struct stat status;
    return ::lstat(encoded(path).constData(), &status) == 0;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = EIO; // a write of nothing sets no reason of its own
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

bool renamePath(const QString &from, const QString &to)
{
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

void removePath(const QString &path)
{
    ::unlink(encoded(path).constData());
}

// Makes what was written in the folders' file systems durable: the staged
// files before the mark that they are complete, the renames before what they
// replaced goes. One sync per file system rather than one per file.
bool syncFileSystems(const std::vector<QString> &folders)
{
    std::set<dev_t> done;
    bool synced = true;
    for (const QString &folder : folders) {
        struct stat status;
        if (::stat(encoded(folder).constData(), &status) != 0 || !done.insert(status.st_dev).second)
            continue;
        const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::syncfs(fd) != 0)
            synced = false;
        ::close(fd);
    }
    return synced;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The journal and its mark are new files of names no one else uses: each is
// written once, synced with its folder, and never replaced, so no temporary
// file is needed. A journal cut short by a kill does not parse, and the
// installation it began had not written anything yet.
bool writeNewFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    const QByteArray name = encoded(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    int cause = writeAll(fd, bytes) ? 0 : errno;
    if (!cause && ::fsync(fd) != 0)
        cause = errno;
    if (::close(fd) != 0 && !cause)
        cause = errno;
    if (cause) {
        ::unlink(name.constData());
        *reason = qt_error_string(cause);
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

QByteArray journalBytes(const QString &packageName, const std::vector<InstallTransaction::File> &files,
                        const std::vector<InstallTransaction::Removal> &removals,
                        const std::vector<QString> &folders)
{
    QJsonArray fileList;
    for (const auto &file : files) {
        fileList.append(QJsonObject{ { QStringLiteral("target"), file.target },
                                     { QStringLiteral("temporary"), file.temporary },
                                     { QStringLiteral("saved"), file.saved },
                                     { QStringLiteral("existed"), file.existed } });
    }
    QJsonArray removalList;
    for (const auto &removal : removals) {
        removalList.append(QJsonObject{ { QStringLiteral("path"), removal.path },
                                        { QStringLiteral("saved"), removal.saved } });
    }
    QJsonArray folderList;
    for (const QString &folder : folders)
        folderList.append(folder);
    return QJsonDocument(QJsonObject{ { QStringLiteral("package"), packageName },
                                      { QStringLiteral("files"), fileList },
                                      { QStringLiteral("removals"), removalList },
                                      { QStringLiteral("folders"), folderList } })
            .toJson(QJsonDocument::Compact);
}

// The steps below are each safe to repeat: the next start may run them
// again over a state that an earlier run left half-way.

// Past the mark: the old files are renamed aside and the staged ones into
// place. False, with the path and the system's reason, at the first rename
// that fails.
bool rollForward(const std::vector<InstallTransaction::File> &files,
                 const std::vector<InstallTransaction::Removal> &removals, QString *failedPath, int *error)
{
    const auto fail = [&](const QString &path) {
        *failedPath = path;
        *error = errno;
        return false;
    };
    for (const auto &removal : removals) {
        if (exists(removal.path) && !exists(removal.saved) && !renamePath(removal.path, removal.saved))
            return fail(removal.path);
    }
    for (const auto &file : files) {
        if (!exists(file.temporary))
            continue; // placed already, or never written
        if (exists(file.target) && !exists(file.saved) && !renamePath(file.target, file.saved))
            return fail(file.target);
        if (!renamePath(file.temporary, file.target))
            return fail(file.target);
    }
    return true;
}

// Before the mark (or after a failure past it): every file as it was.
void rollBack(const std::vector<InstallTransaction::File> &files,
              const std::vector<InstallTransaction::Removal> &removals, const std::vector<QString> &folders)
{
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (exists(it->saved))
            renamePath(it->saved, it->target); // the old file comes back over the new one
        else if (!it->existed && !exists(it->temporary))
            removePath(it->target); // a new file that was placed
        removePath(it->temporary);
    }
    for (auto it = removals.rbegin(); it != removals.rend(); ++it) {
        if (exists(it->saved))
            renamePath(it->saved, it->path);
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        ::rmdir(encoded(*it).constData()); // only when empty again
}

void dropSaved(const std::vector<InstallTransaction::File> &files,
               const std::vector<InstallTransaction::Removal> &removals)
{
    for (const auto &file : files)
        removePath(file.saved);
    for (const auto &removal : removals)
        removePath(removal.saved);
}

// What installers before the journal left when they died: their staged files
// ".NAME.install-HEX" and rollback folders ".rollback-XXXXXX", whose files
// cannot be put back for want of a record of where they came from.
void removeOldLeftovers(const QString &folder)
{
    static const QRegularExpression staged(QStringLiteral("^\\..+\\.install-[0-9a-f]{1,8}$"));
    static const QRegularExpression rollback(QStringLiteral("^\\.rollback-[A-Za-z0-9]{6}$"));
    const QDir dir(folder);
    const QStringList names = dir.entryList({ QStringLiteral(".*.install-*"), QStringLiteral(".rollback-*") },
                                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (staged.match(name).hasMatch() && !info.isDir())
            removePath(path);
        else if (rollback.match(name).hasMatch() && info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
    }
}

QString text(const char *source)
{
    return QCoreApplication::translate("InstallTransaction", source);
}

} // namespace

InstallTransaction::InstallTransaction(const QString &journalFolder, const QString &packageName)
    : m_journalFolder(journalFolder)
    , m_packageName(packageName)
{
    // Six characters of base 36: names stay short and two installations
    // in one folder do not meet.
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 6; ++i)
        m_id += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
}

InstallTransaction::~InstallTransaction()
{
    if (!m_done)
        rollback();
    releaseLock();
}

QString InstallTransaction::journalPath() const
{
    return m_journalFolder + QLatin1Char('/') + s_prefix + m_id + s_journalSuffix;
}

QString InstallTransaction::markPath() const
{
    return m_journalFolder + QLatin1Char('/') + s_prefix + m_id + s_doneSuffix;
}

void InstallTransaction::addFile(const QString &target)
{
    if (m_fileIndex.count(target))
        return;
    const QString sibling = folderOf(target) + QLatin1Char('/') + s_prefix + m_id + QLatin1Char('-')
            + QString::number(m_files.size() + m_removals.size());
    m_fileIndex.emplace(target, m_files.size());
    m_files.push_back({ target, sibling, sibling + s_oldSuffix, exists(target) });
}

void InstallTransaction::addRemoval(const QString &path)
{
    m_removals.push_back({ path, folderOf(path) + QLatin1Char('/') + s_prefix + m_id + QLatin1Char('-')
                                         + QString::number(m_files.size() + m_removals.size()) + s_oldSuffix });
}

bool InstallTransaction::begin()
{
    // A file the installation writes anew is replaced, never removed.
    m_removals.erase(std::remove_if(m_removals.begin(), m_removals.end(),
                                    [this](const Removal &removal) { return m_fileIndex.count(removal.path) > 0; }),
                     m_removals.end());
    // The folders the installation makes, outermost first, so that undoing
    // it removes them again once they are empty.
    std::set<QString> planned;
    std::set<QString> looked;
    for (const File &file : m_files) {
        std::vector<QString> missing;
        for (QString folder = folderOf(file.target); !looked.count(folder) && folder != QLatin1String("/");
             folder = folderOf(folder)) {
            looked.insert(folder);
            if (exists(folder))
                break;
            missing.push_back(folder);
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (planned.insert(*it).second)
                m_plannedFolders.push_back(*it);
        }
    }
    std::sort(m_plannedFolders.begin(), m_plannedFolders.end(),
              [](const QString &a, const QString &b) { return a.count(QLatin1Char('/')) < b.count(QLatin1Char('/')); });

    std::set<QString> folders;
    for (const File &file : m_files)
        folders.insert(folderOf(file.target));
    for (const QString &folder : folders) {
        if (exists(folder))
            removeOldLeftovers(folder);
    }

    // Installations hold the folder shared while they run; the next
    // start's recovery takes it alone, so it never undoes a live one.
    m_lock = ::open(encoded(m_journalFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_SH);
    rememberFolderTimes(m_journalFolder);
    QString reason;
    if (!writeNewFile(journalPath(), journalBytes(m_packageName, m_files, m_removals, m_plannedFolders),
                      &reason)) {
        m_errorPath = journalPath();
        m_error = reason;
        return false;
    }
    m_begun = true;
    return true;
}

bool InstallTransaction::makeParentFolders(const QString &path)
{
    std::vector<QString> missing;
    for (QString folder = folderOf(path); !exists(folder); folder = folderOf(folder)) {
        missing.push_back(folder);
        if (folder == QLatin1String("/"))
            break;
    }
    if (!missing.empty())
        rememberFolderTimes(folderOf(missing.back()));
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(encoded(*it).constData(), 0777) != 0) {
            m_errorPath = path;
            m_error = qt_error_string(errno);
            return false;
        }
        m_createdFolders.push_back(*it);
    }
    if (QFileInfo(folderOf(path)).isDir())
        return true;
    m_errorPath = path;
    m_error = qt_error_string(ENOTDIR);
    return false;
}

bool InstallTransaction::stage(const QString &target, const QByteArray &bytes, bool readOnly, std::time_t time)
{
    m_errorPath = target;
    const auto found = m_fileIndex.find(target);
    if (!m_begun || found == m_fileIndex.end()) {
        m_error = qt_error_string(EINVAL);
        return false;
    }
    rememberFolderTimes(folderOf(target));
    const QByteArray name = encoded(m_files[found->second].temporary);
    // A new file's mode is what the umask leaves of read and write for all.
    // The replacement of a file that is there is made private and then
    // given what the user set on that file, so that until then nobody
    // reads what its owner may have kept from them.
    struct stat old;
    const bool replaces = ::stat(encoded(target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    ::unlink(name.constData()); // a sibling of an earlier attempt, with its mode
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          replaces ? 0600 : 0666);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    // The first failure's reason is the one the user is told: a full disk
    // shows in the write or only in the close.
    int cause = writeAll(fd, bytes) ? 0 : errno;
    // Mode, owner, group, ACL and extended attributes of the replaced file
    // travel with the staged one, so that the next start's recovery puts
    // them in place with it too.
    if (!cause && replaces)
        QTx::keepAttributesOf(target, fd);
    const struct timespec times[2] = { { time, 0 }, { time, 0 } };
    if (!cause && ::futimens(fd, times) != 0)
        cause = errno;
    struct stat status;
    if (!cause && readOnly && ::fstat(fd, &status) == 0 && ::fchmod(fd, status.st_mode & ~mode_t(0222)) != 0)
        cause = errno;
    if (::close(fd) != 0 && !cause)
        cause = errno;
    if (cause) {
        ::unlink(name.constData());
        m_error = qt_error_string(cause);
        return false;
    }
    return true;
}

void InstallTransaction::commit()
{
    if (!m_begun)
        throw HException(QTx::cannotWriteText(journalPath(), m_error));
    std::vector<QString> folders{ m_journalFolder };
    for (const File &file : m_files)
        folders.push_back(folderOf(file.target));
    for (const Removal &removal : m_removals) {
        rememberFolderTimes(folderOf(removal.path));
        folders.push_back(folderOf(removal.path));
    }
    // The mark may be trusted only once every staged byte is on the disk.
    QString reason;
    if (!syncFileSystems(folders))
        reason = qt_error_string(EIO);
    if (reason.isEmpty() && writeNewFile(markPath(), QByteArray(), &reason)) {
        QString failedPath;
        int error = 0;
        if (rollForward(m_files, m_removals, &failedPath, &error)) {
            syncFileSystems(folders);
            m_done = true;
            for (const File &file : m_files) {
                if (exists(file.saved) && std::find(m_setAsideFolders.begin(), m_setAsideFolders.end(), folderOf(file.target)) == m_setAsideFolders.end())
                    m_setAsideFolders.push_back(folderOf(file.target));
            }
            for (const Removal &removal : m_removals) {
                if (std::find(m_setAsideFolders.begin(), m_setAsideFolders.end(), folderOf(removal.path)) == m_setAsideFolders.end())
                    m_setAsideFolders.push_back(folderOf(removal.path));
            }
            dropSaved(m_files, m_removals);
            removePath(journalPath());
            removePath(markPath());
            syncFolder(m_journalFolder);
            m_folderTimes.clear();
            releaseLock();
            return;
        }
        // Undone from here on, also by the next start should this process die.
        removePath(markPath());
        syncFolder(m_journalFolder);
        rollback();
        throw HException(QTx::cannotWriteText(failedPath, qt_error_string(error)));
    }
    rollback();
    throw HException(QTx::cannotWriteText(markPath(), reason));
}

void InstallTransaction::rollback()
{
    m_done = true;
    if (m_begun) {
        std::vector<QString> folders = m_plannedFolders;
        folders.insert(folders.end(), m_createdFolders.begin(), m_createdFolders.end());
        std::sort(folders.begin(), folders.end(),
                  [](const QString &a, const QString &b) { return a.count(QLatin1Char('/')) < b.count(QLatin1Char('/')); });
        rollBack(m_files, m_removals, folders);
        removePath(markPath());
        removePath(journalPath());
        syncFolder(m_journalFolder);
    } else {
        for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
            ::rmdir(encoded(*it).constData());
    }
    // Last: every step above changed the times of the folders it worked in.
    for (const auto &[folder, times] : m_folderTimes)
        ::utimensat(AT_FDCWD, encoded(folder).constData(), times.data(), AT_SYMLINK_NOFOLLOW);
    m_folderTimes.clear();
    m_createdFolders.clear();
    m_begun = false;
    releaseLock();
}

void InstallTransaction::releaseLock()
{
    if (m_lock >= 0) {
        ::close(m_lock); // the lock goes with the descriptor
        m_lock = -1;
    }
}

void InstallTransaction::rememberFolderTimes(const QString &folder)
{
    if (m_folderTimes.count(folder))
        return;
    struct stat status;
    if (::lstat(encoded(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    m_folderTimes.emplace(folder, std::array<timespec, 2>{ status.st_atim, status.st_mtim });
}

QStringList InstallTransaction::recover(const QString &journalFolder)
{
    QStringList report;
    const QDir dir(journalFolder);
    const QStringList journals = dir.entryList({ s_prefix + QLatin1String("*") + s_journalSuffix,
                                                 s_prefix + QLatin1String("*") + s_doneSuffix,
                                                 QStringLiteral(".rollback-*") },
                                               QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (journals.isEmpty())
        return report;
    const int lock = ::open(encoded(journalFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0)
        return report;
    // An installation that is running holds the folder: it is no leftover.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return report;
    }
    removeOldLeftovers(journalFolder);
    for (const QString &name : journals) {
        if (!name.endsWith(s_journalSuffix))
            continue;
        const QString path = dir.filePath(name);
        const QString mark = path.chopped(s_journalSuffix.size()) + s_doneSuffix;
        QFile file(path);
        QJsonObject journal;
        if (file.size() <= MaxJournalSize && file.open(QIODevice::ReadOnly))
            journal = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        const QString package = journal.value(QStringLiteral("package")).toString();
        if (journal.isEmpty()) {
            // Cut short while it was written: its installation had not begun.
            removePath(path);
            removePath(mark);
            continue;
        }
        std::vector<File> files;
        for (const QJsonValue &value : journal.value(QStringLiteral("files")).toArray()) {
            const QJsonObject object = value.toObject();
            files.push_back({ object.value(QStringLiteral("target")).toString(),
                              object.value(QStringLiteral("temporary")).toString(),
                              object.value(QStringLiteral("saved")).toString(),
                              object.value(QStringLiteral("existed")).toBool() });
        }
        std::vector<Removal> removals;
        for (const QJsonValue &value : journal.value(QStringLiteral("removals")).toArray()) {
            const QJsonObject object = value.toObject();
            removals.push_back({ object.value(QStringLiteral("path")).toString(),
                                 object.value(QStringLiteral("saved")).toString() });
        }
        std::vector<QString> folders;
        for (const QJsonValue &value : journal.value(QStringLiteral("folders")).toArray())
            folders.push_back(value.toString());
        // A record naming files outside its own kind of names is refused:
        // the journal folder is the packages folder, which others may write.
        const bool wellFormed = std::all_of(files.begin(), files.end(), [](const File &f) {
            return QFileInfo(f.temporary).fileName().startsWith(s_prefix)
                    && QFileInfo(f.saved).fileName().startsWith(s_prefix) && QDir::isAbsolutePath(f.target);
        }) && std::all_of(removals.begin(), removals.end(), [](const Removal &r) {
            return QFileInfo(r.saved).fileName().startsWith(s_prefix) && QDir::isAbsolutePath(r.path);
        });
        if (!wellFormed)
            continue;

        std::vector<QString> touched{ journalFolder };
        for (const File &f : files)
            touched.push_back(folderOf(f.target));
        QString failedPath;
        int error = 0;
        if (exists(mark) && rollForward(files, removals, &failedPath, &error)) {
            syncFileSystems(touched);
            dropSaved(files, removals);
            report.append(text("The installation of package '%1' was interrupted; it has been completed.")
                                  .arg(package));
        } else {
            if (exists(mark)) {
                report.append(QTx::cannotWriteText(failedPath, qt_error_string(error)));
                removePath(mark);
                syncFolder(journalFolder);
            }
            rollBack(files, removals, folders);
            syncFileSystems(touched);
            report.append(text("The installation of package '%1' was interrupted; it has been undone and "
                               "the files are as they were before it.")
                                  .arg(package));
        }
        removePath(path);
        removePath(mark);
        syncFolder(journalFolder);
    }
    // A mark whose journal went has nothing left to do.
    for (const QString &name : journals) {
        if (name.endsWith(s_doneSuffix) && !exists(dir.filePath(name.chopped(s_doneSuffix.size()) + s_journalSuffix)))
            removePath(dir.filePath(name));
    }
    ::close(lock);
    return report;
}
