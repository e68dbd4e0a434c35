#include "packages/installtransaction.h"
#include "packages/installsteps_p.h"
#include "packages/installtransaction_p.h"

#include "foundation/checksums.h"
#include "foundation/directories.h"
#include "foundation/hexception.h"
#include "foundation/regularfile_p.h"
#include "foundation/savefile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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

using QTx::openRegularFile;
using QTx::readRegularFile;
using QTx::RegularFileRead;

namespace PackageFiles {

namespace {
std::function<void(InstallStep)> &installStepHook()
{
    static std::function<void(InstallStep)> hook;
    return hook;
}
} // namespace

void setInstallStepHook(std::function<void(InstallStep)> hook)
{
    installStepHook() = std::move(hook);
}

void reachInstallStep(InstallStep step)
{
    if (installStepHook())
        installStepHook()(step);
}

} // namespace PackageFiles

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

const QLatin1String s_partSuffix(".part");
const QLatin1String s_damagedSuffix(".damaged");
// The folders the installation made, one line each as it made them.
const QLatin1String s_foldersSuffix(".folders");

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

bool isFolder(const QString &path)
{
    struct stat status;
    return ::lstat(encoded(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Whether the path lies below one of the folders, by their names.
bool isBelowOneOf(const QString &path, const QStringList &folders)
{
    const QString clean = QDir::cleanPath(path);
    return std::any_of(folders.begin(), folders.end(), [&clean](const QString &folder) {
        const QString root = QDir::cleanPath(folder);
        return clean != root && clean.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
    });
}

bool isRegularFile(const QString &path)
{
    struct stat status;
    return ::lstat(encoded(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// The SHA-256 of the regular file at path (not through a link), in hex;
// empty when there is none or it cannot be read.
QByteArray checksumOf(const QString &path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool read = true;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    while (read) {
        const ssize_t count = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            read = count == 0;
            break;
        }
        hash.addData(QByteArrayView(buffer.constData(), count));
    }
    ::close(fd);
    return read ? hash.result().toHex() : QByteArray();
}

qint64 nanoseconds(const struct timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

qint64 (*s_clock)() = nullptr;

// Now, on the clock file times are taken from; -1 when it cannot be read.
qint64 nowInNanoseconds()
{
    if (s_clock)
        return s_clock();
    struct timespec now;
    return ::clock_gettime(CLOCK_REALTIME, &now) == 0 ? nanoseconds(now) : -1;
}

// The status of the regular file at path (not through a link) when it has
// not changed for three seconds: a write after this moment changes its
// change time to one later than the one read, while a write within the
// clock tick of the time read could leave it as it was (FAT keeps times
// to two seconds). False for a file changed since, or no regular file.
bool settledStatus(const QString &path, InstallTransaction::Seen *seen)
{
    const qint64 now = nowInNanoseconds();
    struct stat status;
    if (now < 0 || ::lstat(encoded(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || nanoseconds(status.st_ctim) >= now - 3000000000)
        return false;
    *seen = { quint64(status.st_ino), qint64(status.st_size), nanoseconds(status.st_mtim),
              nanoseconds(status.st_ctim) };
    return true;
}

// Whether the file at path is still the very file, unchanged, that seen
// was taken of. The device is left out: its number may change with the
// next boot, after which the journal is read. A file the installation
// renamed since has a new change time: its modification time alone then
// shows a write (movedSince).
bool unchangedSince(const QString &path, const InstallTransaction::Seen &seen, bool movedSince = false)
{
    struct stat status;
    return seen.size >= 0 && ::lstat(encoded(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
            && quint64(status.st_ino) == seen.inode && qint64(status.st_size) == seen.size
            && nanoseconds(status.st_mtim) == seen.modified
            && (movedSince || nanoseconds(status.st_ctim) == seen.changed);
}

// Whether the file at path holds the bytes of the checksum; never for an
// unknown checksum.
bool holds(const QString &path, const QByteArray &checksum)
{
    return !checksum.isEmpty() && checksumOf(path) == checksum;
}

// Whether the file at path is still what was checked.
bool isAsChecked(const InstallTransaction::Checked &was, const QString &path, bool movedSince = false)
{
    return unchangedSince(path, was.seen, movedSince) || holds(path, was.checksum);
}

// Whether a file to remove is still the one the journal recorded.
bool isRecorded(const InstallTransaction::Removal &removal, const QString &path, bool movedSince = false)
{
    return isAsChecked({ removal.checksum, removal.seen }, path, movedSince);
}

// A folder only its owner, this process's user, may change.
bool isPrivateFolder(const QString &folder)
{
    struct stat status;
    return ::lstat(encoded(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
            && status.st_uid == ::geteuid() && (status.st_mode & 022) == 0;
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

// The installer's staged and set-aside files are regular files: whatever
// else stands at such a name is not its work and stays.
void removeRegularFile(const QString &path)
{
    if (isRegularFile(path))
        removePath(path);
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
// written once under NAME.part, synced, and linked to its name, so that a
// kill never leaves one cut short under its own name.
bool writeNewFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    const QByteArray name = encoded(path + s_partSuffix);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    int cause = writeAll(fd, bytes) ? 0 : errno;
    if (!cause && ::fsync(fd) != 0)
        cause = errno;
    if (::close(fd) != 0 && !cause)
        cause = errno;
    if (!cause && ::link(name.constData(), encoded(path).constData()) != 0)
        cause = errno;
    ::unlink(name.constData());
    if (cause) {
        *reason = qt_error_string(cause);
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

// A status as the journal keeps it: as text, for a JSON number holds no
// 64-bit count exactly.
QJsonObject seenObject(const InstallTransaction::Seen &seen)
{
    return QJsonObject{ { QStringLiteral("inode"), QString::number(seen.inode) },
                        { QStringLiteral("size"), QString::number(seen.size) },
                        { QStringLiteral("modified"), QString::number(seen.modified) },
                        { QStringLiteral("changed"), QString::number(seen.changed) } };
}

// The status the journal keeps in object; false when it is none.
bool readSeen(const QJsonObject &object, InstallTransaction::Seen *seen)
{
    bool read[4] = {};
    *seen = { object.value(QStringLiteral("inode")).toString().toULongLong(&read[0]),
              object.value(QStringLiteral("size")).toString().toLongLong(&read[1]),
              object.value(QStringLiteral("modified")).toString().toLongLong(&read[2]),
              object.value(QStringLiteral("changed")).toString().toLongLong(&read[3]) };
    return read[0] && read[1] && read[2] && read[3] && seen->size >= 0;
}

QByteArray journalBytes(const QString &packageName, InstallTransaction::Action action,
                        const QStringList &packageFolders, const std::vector<InstallTransaction::File> &files,
                        const std::vector<InstallTransaction::Removal> &removals)
{
    QJsonArray fileList;
    for (const auto &file : files) {
        QJsonObject object{ { QStringLiteral("target"), file.target },
                            { QStringLiteral("temporary"), file.temporary },
                            { QStringLiteral("saved"), file.saved },
                            { QStringLiteral("existed"), file.existed } };
        // What the file replaced was when it was checked.
        if (file.was.known()) {
            QJsonObject was{ { QStringLiteral("checksum"), QString::fromLatin1(file.was.checksum) } };
            if (file.was.seen.size >= 0)
                was.insert(QStringLiteral("seen"), seenObject(file.was.seen));
            object.insert(QStringLiteral("was"), was);
        }
        fileList.append(object);
    }
    QJsonArray removalList;
    for (const auto &removal : removals) {
        QJsonObject object{ { QStringLiteral("path"), removal.path },
                            { QStringLiteral("saved"), removal.saved },
                            { QStringLiteral("checksum"), QString::fromLatin1(removal.checksum) } };
        if (removal.seen.size >= 0)
            object.insert(QStringLiteral("seen"), seenObject(removal.seen));
        removalList.append(object);
    }
    // The folders the installation makes are listed apart, each once it is
    // made (see FolderRecord); this list stays empty, so that no reader of
    // an earlier kind removes a folder for its name.
    const QJsonArray folderList;
    QJsonObject journal{ { QStringLiteral("package"), packageName },
                         { QStringLiteral("within"), QJsonArray::fromStringList(packageFolders) },
                         { QStringLiteral("files"), fileList },
                         { QStringLiteral("removals"), removalList },
                         { QStringLiteral("folders"), folderList } };
    // An installation's journal has no action, as it had before removals
    // were journaled.
    if (action == InstallTransaction::Action::Remove)
        journal.insert(QStringLiteral("action"), QStringLiteral("remove"));
    return QJsonDocument(journal).toJson(QJsonDocument::Compact);
}

// The mark: the checksum of every staged file, empty for one not staged.
QByteArray markBytes(const std::vector<InstallTransaction::File> &files)
{
    QJsonArray staged;
    for (const auto &file : files)
        staged.append(QString::fromLatin1(file.checksum));
    return QJsonDocument(QJsonObject{ { QStringLiteral("staged"), staged } }).toJson(QJsonDocument::Compact);
}

// The steps below are each safe to repeat: the next start may run them
// again over a state that an earlier run left half-way.

// Which folder a made folder is: its device and inode, and its birth time
// where the file system keeps one, so that a folder made later under the
// same name (and a freed inode number) is another folder.
struct FolderIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 bornSeconds = 0;
    quint32 bornNanoseconds = 0;
    bool operator==(const FolderIdentity &other) const = default;
};

bool folderIdentity(const QString &path, FolderIdentity *identity)
{
    struct statx status;
    if (::statx(AT_FDCWD, encoded(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME,
                &status) != 0
        || !S_ISDIR(status.stx_mode))
        return false;
    identity->device = (quint64(status.stx_dev_major) << 32) | status.stx_dev_minor;
    identity->inode = status.stx_ino;
    if (status.stx_mask & STATX_BTIME) {
        identity->bornSeconds = status.stx_btime.tv_sec;
        identity->bornNanoseconds = status.stx_btime.tv_nsec;
    }
    return true;
}

// One line of the folder record: a folder the installation made.
QByteArray folderLine(const QString &path, const FolderIdentity &identity)
{
    return QJsonDocument(QJsonArray{ path, QString::number(identity.device), QString::number(identity.inode),
                                     QString::number(identity.bornSeconds),
                                     QString::number(identity.bornNanoseconds) })
                   .toJson(QJsonDocument::Compact)
            + '\n';
}

// The folders of the record at path that are still the very folders the
// installation made, deepest first; a line cut short by a kill names none.
std::vector<QString> foldersMade(const QString &path, qint64 limit)
{
    QByteArray bytes;
    if (readRegularFile(path, limit, &bytes) != RegularFileRead::Read)
        return {};
    std::vector<QString> folders;
    for (const QByteArray &line : bytes.split('\n')) {
        const QJsonArray fields = QJsonDocument::fromJson(line).array();
        if (fields.size() != 5)
            continue;
        const QString folder = fields.at(0).toString();
        const FolderIdentity recorded{ fields.at(1).toString().toULongLong(), fields.at(2).toString().toULongLong(),
                                       fields.at(3).toString().toLongLong(), fields.at(4).toString().toUInt() };
        FolderIdentity identity;
        if (QDir::isAbsolutePath(folder) && folderIdentity(folder, &identity) && identity == recorded)
            folders.push_back(folder);
    }
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    return folders;
}

QString text(const char *source);

// Past the mark: the old files are renamed aside and the staged ones into
// place. A file to remove that changed since the journal was written
// stays, and so does a file to replace that changed since it was checked
// (its staged file goes); each is added to kept, when given. False, with the path and the reason,
// at the first rename that fails, at a file that came where there was none
// when the journal was written, and (verifyStaged, the next start) at a
// staged file whose bytes are not those the mark names and at anything but
// a regular file where one is to be replaced.
bool rollForward(const std::vector<InstallTransaction::File> &files,
                 const std::vector<InstallTransaction::Removal> &removals, bool verifyStaged, QString *failedPath,
                 QString *reason, QStringList *kept = nullptr)
{
    const auto fail = [&](const QString &path) {
        *failedPath = path;
        *reason = qt_error_string(errno);
        return false;
    };
    const auto refuse = [&](const QString &path) {
        *failedPath = path;
        *reason = text("it is not a regular file");
        return false;
    };
    for (const auto &removal : removals) {
        if (!exists(removal.path) || exists(removal.saved))
            continue;
        if (!isRecorded(removal, removal.path)) {
            if (kept)
                kept->append(removal.path);
            continue;
        }
        if (!renamePath(removal.path, removal.saved))
            return fail(removal.path);
    }
    for (const auto &file : files) {
        if (!exists(file.temporary))
            continue; // placed already, or never written
        if (verifyStaged && !isRegularFile(file.temporary))
            return refuse(file.temporary);
        if (verifyStaged && !holds(file.temporary, file.checksum)) {
            errno = EIO;
            return fail(file.temporary);
        }
        if (exists(file.target) && !exists(file.saved)) {
            if (verifyStaged && file.existed && !isRegularFile(file.target))
                return refuse(file.target);
            if (!file.existed) {
                errno = EEXIST;
                return fail(file.target);
            }
            // An edit made since the plan checked the file is the user's:
            // the file stays as the user left it.
            if (file.was.known() && !isAsChecked(file.was, file.target)) {
                if (kept)
                    kept->append(file.target);
                removeRegularFile(file.temporary);
                continue;
            }
            if (!renamePath(file.target, file.saved))
                return fail(file.target);
        }
        if (!renamePath(file.temporary, file.target))
            return fail(file.target);
    }
    return true;
}

// Before the mark (or after a failure past it): every file as it was, and
// the folders (the installation's own, innermost first) gone again when
// empty. An old file that cannot come back, for something the installation
// did not put there stands at its name, stays aside: its target and saved
// name go to keptAside, when given.
void rollBack(const std::vector<InstallTransaction::File> &files,
              const std::vector<InstallTransaction::Removal> &removals, const std::vector<QString> &folders,
              std::vector<std::pair<QString, QString>> *keptAside = nullptr)
{
    // A target is taken away only while it holds the staged bytes: one put
    // there since is someone else's, and the old file then stays aside.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (exists(it->saved)) {
            if (!exists(it->target) || holds(it->target, it->checksum)) {
                // A folder the file took the place of cannot be renamed
                // over it: the placed file goes first.
                if (isFolder(it->saved) && exists(it->target))
                    removePath(it->target);
                renamePath(it->saved, it->target); // the old file comes back over the new one
            } else if (keptAside) {
                keptAside->emplace_back(it->target, it->saved);
            }
        } else if (!it->existed && !exists(it->temporary) && holds(it->target, it->checksum)) {
            removePath(it->target); // a new file that was placed
        }
        removeRegularFile(it->temporary);
    }
    // The folders made go before the removed files come back: a file the
    // installation took aside to make a folder in its place returns there.
    for (const QString &folder : folders)
        ::rmdir(encoded(folder).constData()); // only when empty again
    for (auto it = removals.rbegin(); it != removals.rend(); ++it) {
        if (exists(it->saved) && !exists(it->path))
            renamePath(it->saved, it->path);
    }
}

// Takes the set-aside files away. One written to after it was renamed
// aside (through a descriptor opened before) is the user's edit: it goes
// back to its name, over the file placed there when that still holds the
// staged bytes, and is added to kept.
void dropSaved(const std::vector<InstallTransaction::File> &files,
               const std::vector<InstallTransaction::Removal> &removals, QStringList *kept)
{
    const auto keep = [kept](const QString &saved, const QString &name, const QByteArray &placed) {
        if (placed.isEmpty() ? !exists(name) : holds(name, placed)) {
            if (renamePath(saved, name)) {
                kept->append(name);
                return;
            }
        }
        kept->append(saved);
    };
    for (const auto &removal : removals) {
        if (!isRegularFile(removal.saved))
            continue;
        if (isRecorded(removal, removal.saved, true))
            removePath(removal.saved);
        else
            keep(removal.saved, removal.path, {});
    }
    for (const auto &file : files) {
        if (!isFolder(file.saved)) {
            if (!isRegularFile(file.saved))
                continue;
            if (!file.was.known() || isAsChecked(file.was, file.saved, true))
                removePath(file.saved);
            else
                keep(file.saved, file.target, file.checksum);
            continue;
        }
        // A folder of the replaced version that a file took the place of:
        // its files were set aside beside themselves and went with it, and
        // go now; the folder goes once that leaves it empty.
        const QString below = file.target + QLatin1Char('/');
        const QString savedBelow = file.saved + QLatin1Char('/');
        std::vector<QString> inner;
        for (const auto &removal : removals) {
            if (!removal.saved.startsWith(below))
                continue;
            const QString moved = savedBelow + removal.saved.mid(below.size());
            if (isRecorded(removal, moved, true))
                removePath(moved);
            for (QString folder = folderOf(moved); folder.startsWith(savedBelow); folder = folderOf(folder))
                inner.push_back(folder);
        }
        std::sort(inner.begin(), inner.end(), [](const QString &a, const QString &b) {
            return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
        });
        for (const QString &folder : inner)
            ::rmdir(encoded(folder).constData());
        ::rmdir(encoded(file.saved).constData());
        // An edited file holds the folder: it stays, named.
        if (exists(file.saved))
            kept->append(file.saved);
    }
}

QString text(const char *source)
{
    return QCoreApplication::translate("InstallTransaction", source);
}

} // namespace

void setInstallTransactionClock(qint64 (*nanosecondsSinceEpoch)())
{
    s_clock = nanosecondsSinceEpoch;
}

InstallTransaction::InstallTransaction(const QString &journalFolder, const QString &packageName,
                                       const QStringList &packageFolders, Action action)
    : m_journalFolder(journalFolder)
    , m_packageName(packageName)
    , m_action(action)
{
    // Six characters of base 36: names stay short and two installations
    // in one folder do not meet.
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 6; ++i)
        m_id += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    for (const QString &folder : packageFolders) {
        const QString clean = QDir::cleanPath(folder);
        if (QDir::isAbsolutePath(clean) && !m_packageFolders.contains(clean))
            m_packageFolders.append(clean);
    }
}

InstallTransaction::~InstallTransaction()
{
    if (!m_done)
        rollback();
    releaseLock();
}

QString InstallTransaction::journalFolderFor(const QString &packagesDirectory)
{
    if (rootUserDirectory().isEmpty())
        return {};
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(QDir(packagesDirectory).absolutePath())),
                                                    QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(16);
    return userDataDirectory() + QStringLiteral("/install-journals/") + QString::fromLatin1(key);
}

QString InstallTransaction::journalPath() const
{
    return m_journalFolder + QLatin1Char('/') + s_prefix + m_id + s_journalSuffix;
}

QString InstallTransaction::markPath() const
{
    return m_journalFolder + QLatin1Char('/') + s_prefix + m_id + s_doneSuffix;
}

void InstallTransaction::addFile(const QString &target, bool replacesOwnFile)
{
    addFile(target, replacesOwnFile, Checked());
}

void InstallTransaction::addFile(const QString &target, bool replacesOwnFile, const Checked &was)
{
    if (m_fileIndex.count(target))
        return;
    if (replacesOwnFile)
        m_ownFiles.insert(target);
    const QString sibling = folderOf(target) + QLatin1Char('/') + s_prefix + m_id + QLatin1Char('-')
            + QString::number(m_files.size() + m_removals.size());
    m_fileIndex.emplace(target, m_files.size());
    m_files.push_back({ target, sibling, sibling + s_oldSuffix, exists(target), {}, was });
}

void InstallTransaction::addRemoval(const QString &path)
{
    addRemoval(path, Checked());
}

void InstallTransaction::addRemoval(const QString &path, const Checked &was)
{
    m_removals.push_back({ path, folderOf(path) + QLatin1Char('/') + s_prefix + m_id + QLatin1Char('-')
                                         + QString::number(m_files.size() + m_removals.size()) + s_oldSuffix,
                           was.checksum, was.seen });
}

bool InstallTransaction::check(const QString &path, quint32 *crc, Checked *checked)
{
    const auto same = [](const struct stat &a, const struct stat &b) {
        return a.st_ino == b.st_ino && a.st_size == b.st_size && nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim)
                && nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim);
    };
    // A file written while it is read is read again, a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat before;
        struct stat after;
        const int fd = openRegularFile(path);
        if (fd < 0)
            return false;
        const qint64 now = nowInNanoseconds();
        if (now < 0 || ::fstat(fd, &before) != 0) {
            ::close(fd);
            return false;
        }
        // A file that had not changed for seconds is known by its status
        // (see settledStatus); a newer one by its bytes.
        const bool settled = nanoseconds(before.st_ctim) < now - 3000000000;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        quint32 value = 0xFFFFFFFFu;
        bool read = true;
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        for (;;) {
            const ssize_t count = ::read(fd, buffer.data(), size_t(buffer.size()));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                read = count == 0;
                break;
            }
            value = crc32Update(value, buffer.constData(), count);
            if (!settled)
                hash.addData(QByteArrayView(buffer.constData(), count));
        }
        const bool unchanged = ::fstat(fd, &after) == 0 && same(before, after);
        ::close(fd);
        if (!read)
            return false;
        if (!unchanged)
            continue;
        *crc = ~value;
        *checked = {};
        if (settled)
            checked->seen = { quint64(before.st_ino), qint64(before.st_size), nanoseconds(before.st_mtim),
                              nanoseconds(before.st_ctim) };
        else
            checked->checksum = hash.result().toHex();
        return true;
    }
    return false;
}

bool InstallTransaction::begin()
{
    // A file the installation writes anew is replaced, never removed.
    m_removals.erase(std::remove_if(m_removals.begin(), m_removals.end(),
                                    [this](const Removal &removal) { return m_fileIndex.count(removal.path) > 0; }),
                     m_removals.end());
    // A file is removed only while it holds what it held now: a file that
    // has not changed for a while is known by its status, a newer one by
    // its bytes (reading every byte again is most of what a removal costs).
    // What the next start will refuse to act on is not journaled either.
    const auto outside = [this](const QString &path) {
        if (isBelowOneOf(path, m_packageFolders))
            return false;
        m_errorPath = path;
        m_error = text("it lies outside the package's folders");
        return true;
    };
    for (const File &file : m_files) {
        if (outside(file.target))
            return false;
    }
    for (const Removal &removal : m_removals) {
        if (outside(removal.path))
            return false;
    }
    for (Removal &removal : m_removals) {
        if (!removal.checksum.isEmpty() || removal.seen.size >= 0)
            continue; // recorded as the caller checked it
        if (!settledStatus(removal.path, &removal.seen))
            removal.checksum = checksumOf(removal.path);
    }

    // The journal is an instruction to the next start: it lives where only
    // the user may write.
    int folderError = m_journalFolder.isEmpty() ? ENOENT : 0;
    if (!folderError && !exists(m_journalFolder)) {
        QDir().mkpath(folderOf(m_journalFolder));
        if (::mkdir(encoded(m_journalFolder).constData(), 0700) != 0)
            folderError = errno;
    }
    if (folderError || !isPrivateFolder(m_journalFolder)) {
        m_errorPath = journalPath();
        m_error = folderError ? qt_error_string(folderError)
                              : text("its folder may be written by others than its owner");
        return false;
    }

    // Installations hold the folder shared while they run; the next
    // start's recovery takes it alone, so it never undoes a live one.
    m_lock = ::open(encoded(m_journalFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_SH);
    rememberFolderTimes(m_journalFolder);
    QString reason;
    if (!writeNewFile(journalPath(), journalBytes(m_packageName, m_action, m_packageFolders, m_files, m_removals), &reason)) {
        m_errorPath = journalPath();
        m_error = reason;
        return false;
    }
    m_begun = true;
    return true;
}

bool InstallTransaction::isRemoval(const QString &path) const
{
    return std::any_of(m_removals.begin(), m_removals.end(),
                       [&path](const Removal &removal) { return removal.path == path; });
}

bool InstallTransaction::makeParentFolders(const QString &path)
{
    std::vector<QString> missing;
    for (QString folder = folderOf(path); !QFileInfo(folder).isDir(); folder = folderOf(folder)) {
        if (exists(folder)) {
            // The replaced version's own file where a folder must go goes
            // aside now, to where its removal puts it: undoing brings it
            // back once the folder is gone again.
            const auto removal = std::find_if(m_removals.begin(), m_removals.end(),
                                              [&folder](const Removal &r) { return r.path == folder; });
            if (!m_begun || removal == m_removals.end() || !isRecorded(*removal, folder)) {
                m_errorPath = path;
                m_error = qt_error_string(ENOTDIR);
                return false;
            }
            rememberFolderTimes(folderOf(folder));
            if (!renamePath(folder, removal->saved)) {
                m_errorPath = path;
                m_error = qt_error_string(errno);
                return false;
            }
        }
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
        recordFolder(*it);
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
    // A file its owner made read-only is not replaced behind their back,
    // as no writer of the library replaces one; the installation's own
    // read-only files of the version it replaces are.
    if (replaces && !m_ownFiles.count(target)) {
        if (const int refusal = QTx::replaceRefusal(target)) {
            m_error = qt_error_string(refusal);
            return false;
        }
    }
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
    m_files[found->second].checksum =
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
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
    if (reason.isEmpty() && writeNewFile(markPath(), markBytes(m_files), &reason)) {
        PackageFiles::reachInstallStep(PackageFiles::InstallStep::Marked);
        QString failedPath;
        QString failure;
        m_kept.clear();
        if (rollForward(m_files, m_removals, false, &failedPath, &failure, &m_kept)) {
            syncFileSystems(folders);
            PackageFiles::reachInstallStep(PackageFiles::InstallStep::Placed);
            m_done = true;
            for (const File &file : m_files) {
                if (exists(file.saved) && std::find(m_setAsideFolders.begin(), m_setAsideFolders.end(), folderOf(file.target)) == m_setAsideFolders.end())
                    m_setAsideFolders.push_back(folderOf(file.target));
            }
            for (const Removal &removal : m_removals) {
                if (std::find(m_setAsideFolders.begin(), m_setAsideFolders.end(), folderOf(removal.path)) == m_setAsideFolders.end())
                    m_setAsideFolders.push_back(folderOf(removal.path));
            }
            dropSaved(m_files, m_removals, &m_kept);
            removePath(journalPath());
            removePath(markPath());
            removePath(folderRecordPath());
            syncFolder(m_journalFolder);
            m_folderTimes.clear();
            releaseLock();
            return;
        }
        // Undone from here on, also by the next start should this process die.
        removePath(markPath());
        syncFolder(m_journalFolder);
        rollback();
        throw HException(QTx::cannotWriteText(failedPath, failure));
    }
    rollback();
    throw HException(QTx::cannotWriteText(markPath(), reason));
}

void InstallTransaction::rollback()
{
    m_done = true;
    if (m_begun) {
        // Only the folders this installation made: one made meanwhile by
        // someone else under a name it meant to use is theirs.
        const std::vector<QString> folders(m_createdFolders.rbegin(), m_createdFolders.rend());
        rollBack(m_files, m_removals, folders);
        removePath(markPath());
        removePath(folderRecordPath());
        removePath(journalPath());
        syncFolder(m_journalFolder);
    } else {
        for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
            ::rmdir(encoded(*it).constData());
    }
    // Last: every step above changed the times of the folders it worked in.
    // A folder the installation made and took away again may have a file
    // back in its place: that one keeps its own times.
    for (const auto &[folder, times] : m_folderTimes) {
        if (isFolder(folder))
            ::utimensat(AT_FDCWD, encoded(folder).constData(), times.data(), AT_SYMLINK_NOFOLLOW);
    }
    m_folderTimes.clear();
    m_createdFolders.clear();
    m_begun = false;
    releaseLock();
}

QString InstallTransaction::folderRecordPath() const
{
    return m_journalFolder + QLatin1Char('/') + s_prefix + m_id + s_foldersSuffix;
}

void InstallTransaction::recordFolder(const QString &folder)
{
    // What the next start may remove is known from this record alone: a
    // folder goes when it is still the one made here, and empty.
    FolderIdentity identity;
    if (!m_begun || !folderIdentity(folder, &identity))
        return;
    if (m_folderRecord < 0)
        m_folderRecord = ::open(encoded(folderRecordPath()).constData(),
                                O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A folder that is not recorded stays when the next start undoes the
    // installation, empty: that is all a failed write costs.
    if (m_folderRecord >= 0)
        writeAll(m_folderRecord, folderLine(folder, identity));
}

void InstallTransaction::releaseLock()
{
    if (m_folderRecord >= 0) {
        ::close(m_folderRecord);
        m_folderRecord = -1;
    }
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

namespace {

// Reads the journal at path (and its mark when there is one) as the
// installer wrote them; false with the reason when it is anything else.
bool readJournal(const QString &path, const QString &id, const QString &mark, QString *package,
                 InstallTransaction::Action *action, std::vector<InstallTransaction::File> *files,
                 std::vector<InstallTransaction::Removal> *removals, QString *reason)
{
    const auto refuse = [reason](const char *why) {
        *reason = text(why);
        return false;
    };
    QByteArray bytes;
    switch (readRegularFile(path, MaxJournalSize, &bytes)) {
    case RegularFileRead::Read:
        break;
    case RegularFileRead::NotRegular:
        return refuse("it is not a regular file");
    case RegularFileRead::TooLong:
        return refuse("it is too long");
    default:
        return refuse("it cannot be read");
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return refuse("it is no journal");
    const QJsonObject journal = document.object();
    *package = journal.value(QStringLiteral("package")).toString();
    const QJsonValue actionValue = journal.value(QStringLiteral("action"));
    if (!actionValue.isUndefined() && actionValue != QJsonValue(QStringLiteral("remove")))
        return refuse("it is no journal");
    *action = actionValue.isUndefined() ? InstallTransaction::Action::Install : InstallTransaction::Action::Remove;
    const auto isPlain = [](const QString &p) {
        return QDir::isAbsolutePath(p) && p != QLatin1String("/")
                && !p.split(QLatin1Char('/')).contains(QLatin1String(".."));
    };
    const auto ownName = [&id](const QString &target, qsizetype index) {
        return folderOf(target) + QLatin1Char('/') + s_prefix + id + QLatin1Char('-') + QString::number(index);
    };
    // The package's folders: the next start acts on nothing outside them.
    QStringList within;
    for (const QJsonValue &value : journal.value(QStringLiteral("within")).toArray()) {
        const QString folder = value.toString();
        if (!QDir::isAbsolutePath(folder) || folder.split(QLatin1Char('/')).contains(QLatin1String("..")))
            return refuse("it is no journal");
        within.append(folder);
    }
    if (within.isEmpty())
        return refuse("it names no folders of its package");
    const auto outside = [&](const QString &path) {
        if (isBelowOneOf(path, within))
            return false;
        *reason = text("it names %1, outside the folders of its package").arg(path);
        return true;
    };
    const QJsonArray fileList = journal.value(QStringLiteral("files")).toArray();
    const QJsonArray removalList = journal.value(QStringLiteral("removals")).toArray();
    std::set<qsizetype> indices;
    // The staged names are the journal's own: beside their targets, of its
    // installation, numbered as the installation numbered them.
    const auto ownIndex = [&](const QString &target, const QString &name, qsizetype *index) {
        const QString stem = folderOf(target) + QLatin1Char('/') + s_prefix + id + QLatin1Char('-');
        bool number = false;
        *index = name.startsWith(stem) ? name.mid(stem.size()).toLongLong(&number) : -1;
        return number && *index >= 0 && ownName(target, *index) == name && indices.insert(*index).second;
    };
    for (const QJsonValue &value : fileList) {
        const QJsonObject object = value.toObject();
        InstallTransaction::File f{ object.value(QStringLiteral("target")).toString(),
                                    object.value(QStringLiteral("temporary")).toString(),
                                    object.value(QStringLiteral("saved")).toString(),
                                    object.value(QStringLiteral("existed")).toBool(), {}, {} };
        if (object.contains(QStringLiteral("was"))) {
            const QJsonObject was = object.value(QStringLiteral("was")).toObject();
            static const QRegularExpression sha256(QStringLiteral("^([0-9a-f]{64})?$"));
            const QString checksum = was.value(QStringLiteral("checksum")).toString();
            if (!sha256.match(checksum).hasMatch()
                || (was.contains(QStringLiteral("seen"))
                    && !readSeen(was.value(QStringLiteral("seen")).toObject(), &f.was.seen)))
                return refuse("it is no journal");
            f.was.checksum = checksum.toLatin1();
        }
        qsizetype index = -1;
        if (!isPlain(f.target) || !ownIndex(f.target, f.temporary, &index) || f.saved != f.temporary + s_oldSuffix)
            return refuse("it names files that are not its installation's own");
        if (outside(f.target))
            return false;
        files->push_back(f);
    }
    for (const QJsonValue &value : removalList) {
        const QJsonObject object = value.toObject();
        InstallTransaction::Removal r{ object.value(QStringLiteral("path")).toString(),
                                       object.value(QStringLiteral("saved")).toString(),
                                       object.value(QStringLiteral("checksum")).toString().toLatin1(), {} };
        if (object.contains(QStringLiteral("seen")) && !readSeen(object.value(QStringLiteral("seen")).toObject(), &r.seen))
            return refuse("it is no journal");
        qsizetype index = -1;
        if (!isPlain(r.path) || !r.saved.endsWith(s_oldSuffix)
            || !ownIndex(r.path, r.saved.chopped(s_oldSuffix.size()), &index))
            return refuse("it names files that are not its installation's own");
        if (outside(r.path))
            return false;
        removals->push_back(r);
    }
    if (!exists(mark))
        return true;
    switch (readRegularFile(mark, MaxJournalSize, &bytes)) {
    case RegularFileRead::Read:
        break;
    case RegularFileRead::NotRegular:
        return refuse("its mark is not a regular file");
    case RegularFileRead::TooLong:
        return refuse("its mark is too long");
    default:
        return refuse("its mark cannot be read");
    }
    const QJsonArray staged = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("staged")).toArray();
    if (staged.size() != qsizetype(files->size()))
        return refuse("its mark does not match it");
    static const QRegularExpression checksum(QStringLiteral("^([0-9a-f]{64})?$"));
    for (size_t i = 0; i < files->size(); ++i) {
        const QString value = staged.at(qsizetype(i)).toString();
        if (!staged.at(qsizetype(i)).isString() || !checksum.match(value).hasMatch())
            return refuse("its mark does not match it");
        (*files)[i].checksum = value.toLatin1();
    }
    return true;
}

// Puts a journal that is none of the installer's aside under a name no
// start acts on; the name it got.
QString keepAside(const QString &path)
{
    for (int n = 1; n < 100; ++n) {
        const QString aside = path + s_damagedSuffix + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        if (!exists(aside) && ::link(encoded(path).constData(), encoded(aside).constData()) == 0) {
            removePath(path);
            return aside;
        }
    }
    return path;
}

} // namespace

QStringList InstallTransaction::recover(const QString &journalFolder)
{
    QStringList report;
    // Only a folder nobody else may write holds instructions.
    if (journalFolder.isEmpty() || !isPrivateFolder(journalFolder))
        return report;
    const QDir dir(journalFolder);
    const QStringList journals = dir.entryList({ s_prefix + QLatin1String("*") + s_journalSuffix,
                                                 s_prefix + QLatin1String("*") + s_doneSuffix,
                                                 s_prefix + QLatin1String("*") + s_foldersSuffix,
                                                 s_prefix + QLatin1String("*") + s_partSuffix },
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
    static const QRegularExpression journalName(QStringLiteral("^\\.install-([0-9a-z]{6})\\.journal$"));
    static const QRegularExpression partName(QStringLiteral("^\\.install-[0-9a-z]{6}\\.(journal|done)\\.part$"));
    for (const QString &name : journals) {
        // A journal or mark whose writer died before it was linked to its name.
        if (partName.match(name).hasMatch())
            removePath(dir.filePath(name));
    }
    for (const QString &name : journals) {
        if (!name.endsWith(s_journalSuffix))
            continue;
        const QString path = dir.filePath(name);
        const QString mark = path.chopped(s_journalSuffix.size()) + s_doneSuffix;
        const QString folderRecord = path.chopped(s_journalSuffix.size()) + s_foldersSuffix;
        const QRegularExpressionMatch matched = journalName.match(name);
        QString package;
        Action action = Action::Install;
        std::vector<File> files;
        std::vector<Removal> removals;
        QString reason = text("its name is not one the installer gives");
        if (!matched.hasMatch()
            || !readJournal(path, matched.captured(1), mark, &package, &action, &files, &removals, &reason)) {
            const QString aside = keepAside(path);
            if (exists(mark))
                keepAside(mark);
            if (exists(folderRecord))
                keepAside(folderRecord);
            report.append(text("%1 is no record of an interrupted package installation (%2); nothing was done "
                               "from it and it was kept as %3.")
                                  .arg(path, reason, aside));
            continue;
        }

        std::vector<QString> touched{ journalFolder };
        for (const File &f : files)
            touched.push_back(folderOf(f.target));
        for (const Removal &r : removals)
            touched.push_back(folderOf(r.path));
        QString failedPath;
        QString failure;
        QStringList kept;
        std::vector<std::pair<QString, QString>> keptAside;
        if (exists(mark) && rollForward(files, removals, true, &failedPath, &failure, &kept)) {
            syncFileSystems(touched);
            dropSaved(files, removals, &kept);
            report.append((action == Action::Remove
                                   ? text("The removal of package '%1' was interrupted; it has been completed.")
                                   : text("The installation of package '%1' was interrupted; it has been completed."))
                                  .arg(package));
        } else {
            if (exists(mark)) {
                report.append(QTx::cannotWriteText(failedPath, failure));
                removePath(mark);
                syncFolder(journalFolder);
            }
            kept.clear(); // undone: what would have gone is there as it was
            // The folders it made go again when empty; a folder is known
            // as its own from its record alone, never for its name.
            rollBack(files, removals, foldersMade(folderRecord, MaxJournalSize), &keptAside);
            syncFileSystems(touched);
            report.append((action == Action::Remove
                                   ? text("The removal of package '%1' was interrupted; it has been undone and "
                                          "the package is installed as it was before it.")
                                   : text("The installation of package '%1' was interrupted; it has been undone and "
                                          "the files are as they were before it."))
                                  .arg(package));
        }
        for (const QString &file : std::as_const(kept))
            report.append(text("%1 was left as it is: it is not the file package '%2' installed there.")
                                  .arg(file, package));
        for (const auto &[target, saved] : keptAside)
            report.append(text("%1 was not put back, for something the installation did not put there stands "
                               "at its name; it was kept as %2.")
                                  .arg(target, saved));
        removePath(path);
        removePath(mark);
        removePath(folderRecord);
        syncFolder(journalFolder);
    }
    // A mark or folder record whose journal went has nothing left to do.
    for (const QString &name : journals) {
        for (const QLatin1String &suffix : { s_doneSuffix, s_foldersSuffix }) {
            if (name.endsWith(suffix) && !exists(dir.filePath(name.chopped(suffix.size()) + s_journalSuffix)))
                removePath(dir.filePath(name));
        }
    }
    ::close(lock);
    return report;
}
