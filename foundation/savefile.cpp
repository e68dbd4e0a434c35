#include "foundation/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Of <linux/fs.h>, which clashes with glibc's <sys/mount.h>.
#ifndef FS_IOC_GETVERSION
#define FS_IOC_GETVERSION _IOR('v', 1, long)
#endif

namespace QTx {

namespace {

constexpr qsizetype bufferSize = 64 * 1024;
constexpr char aclName[] = "system.posix_acl_access";

QString reasonText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The file a chain of symbolic links at path ends on (path itself when it is
// no link); a link to nothing yet gives the file it would make.
QByteArray resolveLinks(QByteArray path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return path;
        target.truncate(length);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return path;
}

// Temporary names are short and of one length, so that a target whose name
// already fills the file system's limit still gets one, and carry a hash of
// the target's name, so that the leftovers of one file are told from
// another's.
QByteArray nameHash(const QByteArray &name)
{
    quint32 hash = 2166136261u; // FNV-1a: the same in every process
    for (const char c : name) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return QByteArray::number(hash, 16).rightJustified(8, '0');
}

constexpr qsizetype temporaryNameLength = 17; // ".~" hash8 "." tag6
constexpr char tagLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Tags tried for one file before its name is taken as unprovable.
constexpr int tagAttempts = 4;

// Which file a temporary name was made for: its device and inode, and its
// inode generation and birth time where the file system keeps them, so that
// a file made later under a freed inode number is another file.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    quint32 generation = 0;
    qint64 bornSeconds = 0;
    quint32 bornNanoseconds = 0;
};

// Of the open file fd (path empty), or of the file at path (links
// followed); false when it cannot be read.
bool identityOf(int fd, const QByteArray &path, FileIdentity *identity)
{
    const int opened = path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (!path.isEmpty() && opened < 0)
        return false;
    const int file = path.isEmpty() ? fd : opened;
    struct statx st;
    const int rc = ::statx(file, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &st);
    int generation = 0;
    if (::ioctl(file, FS_IOC_GETVERSION, &generation) != 0)
        generation = 0; // a file system without generations: the birth time tells
    if (opened >= 0)
        ::close(opened);
    if (rc != 0 || !(st.stx_mask & STATX_INO))
        return false;
    identity->generation = quint32(generation);
    identity->device = (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
    identity->inode = st.stx_ino;
    if (st.stx_mask & STATX_BTIME) {
        identity->bornSeconds = st.stx_btime.tv_sec;
        identity->bornNanoseconds = st.stx_btime.tv_nsec;
    }
    return true;
}

// The last part of a temporary name, which proves the name the writer's
// own: it is made from the very file the name was given to (see
// FileIdentity) and the target's hash. A file that only carries such a name
// (a user's copy of a leftover, another program's file, a link to a user's
// file) is another file and does not match, so no sweep takes it; the
// chance that an unrelated file does is one in 62^6.
QByteArray inodeTag(const FileIdentity &file, const QByteArray &hash, int attempt)
{
    quint64 mixed = 14695981039346656037ull; // FNV-1a, 64 bits
    const auto add = [&mixed](quint64 value) {
        for (int i = 0; i < 8; ++i) {
            mixed ^= (value >> (8 * i)) & 0xff;
            mixed *= 1099511628211ull;
        }
    };
    add(file.device);
    add(file.inode);
    add(file.generation);
    add(quint64(file.bornSeconds));
    add(file.bornNanoseconds);
    for (const char c : hash)
        add(quint8(c));
    add(quint64(attempt));
    // A final mix, so that neighbouring inodes get unrelated tags.
    mixed ^= mixed >> 33;
    mixed *= 0xff51afd7ed558ccdull;
    mixed ^= mixed >> 33;
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        tag += tagLetters[mixed % (sizeof tagLetters - 1)];
        mixed /= sizeof tagLetters - 1;
    }
    return tag;
}

QByteArray taggedName(const QByteArray &folder, const QByteArray &hash, const FileIdentity &file, int attempt)
{
    return folder + "/.~" + hash + '.' + inodeTag(file, hash, attempt);
}

// A name no tag can prove: where a file cannot be named after its inode
// (a file system without unnamed files and without an atomic rename).
QByteArray randomName(const QByteArray &folder, const QByteArray &hash)
{
    QByteArray name = folder + "/.~" + hash + '.';
    // From the system's source: a forked process shares the in-process
    // generator's state and would pick the very names its parent picks next.
    for (int i = 0; i < 6; ++i)
        name += tagLetters[QRandomGenerator::system()->bounded(int(sizeof tagLetters - 1))];
    return name;
}

bool isTemporaryName(const char *entry, size_t length)
{
    return length == size_t(temporaryNameLength) && entry[0] == '.' && entry[1] == '~' && entry[10] == '.';
}

bool isTemporaryOf(const QByteArray &entry, const QByteArray &targetName)
{
    if (!isTemporaryName(entry.constData(), size_t(entry.size())))
        return false;
    return entry.mid(2, 8) == nameHash(targetName);
}

// Whether the regular file open as fd, found under the temporary name
// entry, is the one that name was made for.
bool provesOwnName(const QByteArray &entry, int fd)
{
    struct stat st;
    FileIdentity file;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !isTemporaryName(entry.constData(), size_t(entry.size()))
        || !identityOf(fd, QByteArray(), &file))
        return false;
    const QByteArray hash = entry.mid(2, 8);
    const QByteArray tag = entry.mid(11);
    for (int attempt = 0; attempt < tagAttempts; ++attempt)
        if (tag == inodeTag(file, hash, attempt))
            return true;
    return false;
}

bool sameFile(int fd, const QByteArray &name)
{
    struct stat byFd;
    struct stat byName;
    return ::fstat(fd, &byFd) == 0 && ::lstat(name.constData(), &byName) == 0 && byFd.st_dev == byName.st_dev
        && byFd.st_ino == byName.st_ino;
}

// Opens and locks the temporary file entry in folder when it is provably a
// write's own (its name was made for that very file) and no process holds
// the lock a running write keeps on it; -1 otherwise. The lock keeps other
// sweeps off it until the descriptor is closed.
int takeIfDead(const QByteArray &folder, const QByteArray &entry)
{
    const QByteArray full = folder + '/' + entry;
    const int fd = ::open(full.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    // Still the file that was locked: the name is not another file by now.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, full) && provesOwnName(entry, fd))
        return fd;
    ::close(fd);
    return -1;
}

// Removes the dead temporary file entry in folder, when provably a write's
// own; true when it went.
bool removeIfDead(const QByteArray &folder, const QByteArray &entry)
{
    const int fd = takeIfDead(folder, entry);
    if (fd < 0)
        return false;
    const bool removed = ::unlink((folder + '/' + entry).constData()) == 0;
    ::close(fd);
    return removed;
}

// Whether the write that just made the temporary file name (open as fd)
// holds it: locked by this write and still at its name, not taken by
// another process's sweep in between. A file system without locks has no
// sweep to fear.
bool holdsTemporary(int fd, const QByteArray &name)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return errno != EWOULDBLOCK;
    return sameFile(fd, name);
}

// Makes a temporary file for targetName in folder, open for writing and
// locked, under a name made for it (see inodeTag): first unnamed, then
// linked under its name, so that a kill before the link leaves nothing.
// Without unnamed files a named one is made and renamed to its proving
// name; a kill in between leaves a name no sweep takes. -1 and errno when
// no file can be made.
int createTemporary(const QByteArray &folder, const QByteArray &targetName, mode_t mode, QByteArray *name)
{
    const QByteArray hash = nameHash(targetName);
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        // Nobody else can reach an unnamed file: the lock is had at once.
        ::flock(fd, LOCK_EX | LOCK_NB);
        FileIdentity file;
        const QByteArray handle = "/proc/self/fd/" + QByteArray::number(fd);
        if (identityOf(fd, QByteArray(), &file)) {
            for (int attempt = 0; attempt < tagAttempts; ++attempt) {
                *name = taggedName(folder, hash, file, attempt);
                if (::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, name->constData(), AT_SYMLINK_FOLLOW) == 0)
                    return fd;
                if (errno != EEXIST)
                    break;
            }
        }
        ::close(fd);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // The folder refuses any new file (read-only, denied, full): the
        // system's reason, as a named file would get it.
        return -1;
    }
    for (int attempt = 0;; ++attempt) {
        *name = randomName(folder, hash);
        fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST || attempt > 100)
                return -1;
            continue;
        }
        // The lock is held until the rename, so that a sweep tells a write
        // still running from the leftover of a killed one. Another
        // process's sweep may take the new file for a leftover before the
        // lock is on it: this write then takes another name.
        if (holdsTemporary(fd, *name))
            break;
        ::close(fd);
        if (attempt > 100) {
            errno = EAGAIN;
            return -1;
        }
    }
    FileIdentity file;
    if (identityOf(fd, QByteArray(), &file)) {
        for (int attempt = 0; attempt < tagAttempts; ++attempt) {
            const QByteArray proving = taggedName(folder, hash, file, attempt);
            if (::renameat2(AT_FDCWD, name->constData(), AT_FDCWD, proving.constData(), RENAME_NOREPLACE) == 0) {
                *name = proving;
                break;
            }
            if (errno != EEXIST)
                break;
        }
    }
    return fd;
}

// Removes the dead temporary files of the file named targetName in folder:
// only those whose names were made for them (a name alone proves nothing;
// what earlier versions left under ".NAME.save-..." stays the user's).
// *others tells whether the folder still holds a name any write may have
// left: a temporary file of another file, or one still being written.
int sweepFolder(const QByteArray &folder, const QByteArray &targetName, bool *others)
{
    *others = false;
    DIR *listing = ::opendir(folder.constData());
    if (!listing) {
        *others = true;
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const size_t length = std::strlen(entry->d_name);
        // Every name a write leaves starts with a dot; most names do not.
        if (entry->d_name[0] != '.')
            continue;
        const QByteArray name = QByteArray::fromRawData(entry->d_name, qsizetype(length));
        const bool ours = isTemporaryOf(name, targetName);
        if (ours && removeIfDead(folder, name))
            ++removed;
        else if (ours || isTemporaryName(entry->d_name, length))
            *others = true;
    }
    ::closedir(listing);
    return removed;
}

FolderStamp stampOf(const QByteArray &folder)
{
    struct stat st;
    if (::stat(folder.constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, qint64(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

// The folders this process swept and found clean of every write's leftovers,
// with their stamp since: a folder that has not changed since, but by this
// process's own saves, holds no new leftover and is not listed again. The
// stamp can miss a change made within the clock tick of one of ours, so a
// folder is listed again after a while all the same. Without this, saving
// many files into one folder (an extraction, a copy) would list the folder
// once for each file.
constexpr qint64 sweepTrustMs = 2000;
constexpr qsizetype sweptFoldersKept = 1024;

struct SweptFolder
{
    FolderStamp stamp;
    qint64 sweptAt = 0;
};

std::mutex sweptFoldersLock;

QHash<QByteArray, SweptFolder> &sweptFolders()
{
    static QHash<QByteArray, SweptFolder> folders;
    return folders;
}

qint64 monotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// Before a write to targetName in folder: removes what killed writes of the
// same file left there, unless the folder is known clean. Returns the
// folder's stamp after it.
FolderStamp sweepBeforeWrite(const QByteArray &folder, const QByteArray &targetName)
{
    const FolderStamp before = stampOf(folder);
    {
        std::lock_guard<std::mutex> guard(sweptFoldersLock);
        const auto found = sweptFolders().constFind(folder);
        if (before.valid() && found != sweptFolders().cend() && found->stamp == before
            && monotonicMs() - found->sweptAt < sweepTrustMs)
            return before;
    }
    bool others = false;
    sweepFolder(folder, targetName, &others);
    const FolderStamp after = stampOf(folder);
    std::lock_guard<std::mutex> guard(sweptFoldersLock);
    QHash<QByteArray, SweptFolder> &folders = sweptFolders();
    if (others || !after.valid()) {
        folders.remove(folder);
    } else {
        if (folders.size() >= sweptFoldersKept)
            folders.clear();
        folders.insert(folder, {after, monotonicMs()});
    }
    return after;
}

// After this process's own change to folder (from `from` to `to`): a folder
// known clean at `from` stays known clean.
void noteOwnChange(const QByteArray &folder, const FolderStamp &from, const FolderStamp &to)
{
    if (!from.valid() || !to.valid())
        return;
    std::lock_guard<std::mutex> guard(sweptFoldersLock);
    const auto found = sweptFolders().find(folder);
    if (found != sweptFolders().end() && found->stamp == from)
        found->stamp = to;
}

// 0 when the existing file st at path may be replaced, else why not: the
// system's test, and the mode bits as well, since root passes the system's
// test on every file. A file without its owner's write bit (or, for root,
// without any) is one its owner protected.
int writeProtection(const QByteArray &path, const struct stat &st)
{
    // The effective user's rights, as a write has them.
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    const uid_t me = ::geteuid();
    if (st.st_uid == me)
        return (st.st_mode & S_IWUSR) ? 0 : EACCES;
    if (me == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ? 0 : EACCES;
    return 0;
}

QList<QByteArray> attributeNames(const QByteArray &path, int fd)
{
    QByteArray names(4096, '\0');
    for (;;) {
        const ssize_t length = fd >= 0 ? ::flistxattr(fd, names.data(), size_t(names.size()))
                                       : ::listxattr(path.constData(), names.data(), size_t(names.size()));
        if (length >= 0) {
            names.truncate(length);
            break;
        }
        if (errno != ERANGE)
            return {};
        names.resize(names.size() * 4);
    }
    QList<QByteArray> list = names.split('\0');
    list.removeAll(QByteArray());
    return list;
}

// Gives fd what the user set on the file at source. Each part is done where
// the process may and the file system can; what it may not (another user's
// ownership, an attribute the file system cannot hold) is left out rather
// than failing the write, as every careful editor does.
void copyAttributes(const QByteArray &source, const struct stat &old, int fd)
{
    struct stat mine;
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not the owner's: the group still, which a member may set.
            [[maybe_unused]] const int group = ::fchown(fd, uid_t(-1), old.st_gid);
        }
    }
    const QList<QByteArray> names = attributeNames(source, -1);
    for (const QByteArray &name : names) {
        QByteArray value(256, '\0');
        ssize_t length;
        for (;;) {
            length = ::getxattr(source.constData(), name.constData(), value.data(), size_t(value.size()));
            if (length >= 0 || errno != ERANGE)
                break;
            value.resize(value.size() * 4);
        }
        if (length < 0)
            continue;
        // Not kept where the file system or the process's rights refuse it.
        [[maybe_unused]] const int set = ::fsetxattr(fd, name.constData(), value.constData(), size_t(length), 0);
    }
    // An ACL the folder's default gave the new file, which the old did not have.
    if (!names.contains(QByteArray(aclName)) && attributeNames(QByteArray(), fd).contains(QByteArray(aclName)))
        ::fremovexattr(fd, aclName);
    // Last: a change of owner clears the set-ID bits, and the mode sets the
    // ACL's mask as it was.
    ::fchmod(fd, old.st_mode & 07777);
}

// 0, or the error of a sync that failed. A file system that cannot sync at
// all (EINVAL) has nothing to fail: the write stands.
int syncFile(int fd)
{
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0 || errno == EINVAL ? 0 : errno;
}

bool syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool writeAll(int fd, const char *data, qint64 size, int *error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// The backup of target as a copy, where a hard link cannot be made (another
// file system, one without links): written and synced under a temporary
// name, then renamed into place. *held: the copy, open and locked, to be
// closed after the rename.
bool copyBackup(const QByteArray &target, const struct stat &old, const QByteArray &backup, QByteArray *temporaryOut,
                int *error, int *held)
{
    const int in = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = errno;
        return false;
    }
    QByteArray &temporary = *temporaryOut;
    const int out = createTemporary(folderOf(backup), nameOf(backup), 0600, &temporary);
    if (out < 0) {
        *error = errno;
        ::close(in);
        return false;
    }
    QByteArray block(bufferSize, '\0');
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = errno;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!writeAll(out, block.constData(), got, error)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        copyAttributes(target, old, out);
        if (const int synced = syncFile(out)) {
            *error = synced;
            ok = false;
        }
    }
    ::close(in);
    if (!ok) {
        ::unlink(temporary.constData());
        ::close(out);
        return false;
    }
    *held = out;
    return true;
}

} // namespace

SaveFile::SaveFile(const QString &path, QObject *parent)
    : QIODevice(parent)
    , m_path(path)
{
}

SaveFile::~SaveFile()
{
    dropTemporary();
}

QString SaveFile::fileName() const
{
    return m_path;
}

bool SaveFile::isSequential() const
{
    return true;
}

void SaveFile::setBackupPath(const QString &path)
{
    m_backupPath = path;
}

void SaveFile::setNewFileMode(unsigned mode)
{
    m_newFileMode = mode & 07777;
}

bool SaveFile::fail(int error)
{
    setErrorString(reasonText(error));
    return false;
}

void SaveFile::dropTemporary()
{
    if (m_fd >= 0) {
        ::unlink(m_temporary.constData());
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
    if (isOpen())
        QIODevice::close();
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || m_fd >= 0) {
        setErrorString(QCoreApplication::translate("QTx", "The file is already open"));
        return false;
    }
    const OpenMode allowed = WriteOnly | Text | Truncate | Unbuffered;
    if (!(mode & WriteOnly) || (mode & ReadOnly) || (mode & ~allowed)) {
        setErrorString(QCoreApplication::translate("QTx", "A file being saved can only be written"));
        return false;
    }
    if (m_path.isEmpty())
        return fail(ENOENT);
    m_target = resolveLinks(QFile::encodeName(m_path));
    const QByteArray folder = folderOf(m_target);
    struct stat old;
    const bool exists = ::stat(m_target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(EISDIR);
    // A file its owner made read-only is not replaced behind their back
    // (a rename needs no right on the file itself): the caller tells the
    // user why, or asks and lifts the protection first.
    if (exists && S_ISREG(old.st_mode)) {
        if (const int denied = writeProtection(m_target, old))
            return fail(denied);
    }
    // What writes of this file killed before their commit left beside it.
    m_folderStamp = sweepBeforeWrite(folder, nameOf(m_target));
    // A file that exists gets its own mode at the commit; until then nobody
    // else reads the unfinished bytes. A new one is made as any new file is:
    // the mode less the umask, or the folder's default ACL.
    m_createdWithNewMode = !exists;
    const mode_t createMode = exists ? 0600 : mode_t(m_newFileMode);
    m_fd = createTemporary(folder, nameOf(m_target), createMode, &m_temporary);
    if (m_fd < 0)
        return fail(errno);
    const FolderStamp created = stampOf(folder);
    noteOwnChange(folder, m_folderStamp, created);
    m_folderStamp = created;
    m_writeError = 0;
    m_buffer.clear();
    m_buffer.reserve(bufferSize);
    QIODevice::open(mode | Unbuffered);
    return true;
}

qint64 SaveFile::readData(char *, qint64)
{
    return -1;
}

bool SaveFile::flushBuffer()
{
    if (m_writeError)
        return false;
    if (m_buffer.isEmpty())
        return true;
    const bool ok = writeAll(m_fd, m_buffer.constData(), m_buffer.size(), &m_writeError);
    m_buffer.clear();
    if (!ok)
        fail(m_writeError);
    return ok;
}

qint64 SaveFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || m_writeError)
        return -1;
    if (m_buffer.size() + size > bufferSize) {
        if (!flushBuffer())
            return -1;
        if (size >= bufferSize) {
            if (!writeAll(m_fd, data, size, &m_writeError)) {
                fail(m_writeError);
                return -1;
            }
            return size;
        }
    }
    m_buffer.append(data, size);
    return size;
}

bool SaveFile::commit()
{
    if (m_fd < 0) {
        if (errorString().isEmpty() || errorString() == QLatin1String("Unknown error"))
            setErrorString(QCoreApplication::translate("QTx", "The file was not open"));
        return false;
    }
    const auto failed = [this](int error) {
        fail(error);
        const QString reason = errorString();
        dropTemporary();
        setErrorString(reason);
        return false;
    };
    if (!flushBuffer())
        return failed(m_writeError);

    struct stat old;
    const bool exists = ::stat(m_target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    if (exists)
        copyAttributes(m_target, old, m_fd);
    else if (!m_createdWithNewMode)
        ::fchmod(m_fd, mode_t(m_newFileMode) & ~currentUmask());
    // The bytes and the mode reach the disk before the rename makes them the
    // file: else a crash soon after could leave an empty file at the path.
    if (const int error = syncFile(m_fd))
        return failed(error);

    if (exists && !m_backupPath.isEmpty()) {
        const QByteArray backup = QFile::encodeName(m_backupPath);
        const QByteArray backupFolder = folderOf(backup);
        // What killed saves left under the backup's temporary names.
        bool others = false;
        sweepFolder(backupFolder, nameOf(backup), &others);
        // The temporary name is a second name of the old file until its
        // rename: the lock on that file tells a sweep elsewhere that it is
        // not a killed save's (where another program holds a lock on the
        // user's file, the name goes without).
        int held = ::open(m_target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (held >= 0)
            ::flock(held, LOCK_EX | LOCK_NB);
        const auto release = [&held] {
            if (held >= 0)
                ::close(held);
            held = -1;
        };
        // Named for the old file, which the link is: a sweep finds the name
        // proven by the file it names.
        FileIdentity oldFile;
        int error = identityOf(-1, m_target, &oldFile) ? 0 : EEXIST;
        QByteArray linked;
        const QByteArray backupHash = nameHash(nameOf(backup));
        for (int attempt = 0; attempt < tagAttempts && oldFile.inode; ++attempt) {
            linked = taggedName(backupFolder, backupHash, oldFile, attempt);
            if (::link(m_target.constData(), linked.constData()) == 0) {
                error = 0;
                break;
            }
            error = errno;
            if (error != EEXIST)
                break;
        }
        // Where no link can be made (or every proving name is taken), a copy.
        if (error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == EEXIST) {
            error = 0;
            release();
            if (!copyBackup(m_target, old, backup, &linked, &error, &held))
                return failed(error);
        } else if (error != 0) {
            release();
            return failed(error);
        }
        // Renamed over the old backup, so that there is always one.
        if (::rename(linked.constData(), backup.constData()) != 0) {
            error = errno;
            ::unlink(linked.constData());
            release();
            return failed(error);
        }
        // rename() does nothing when both names are links to one file, as
        // they are after a save killed between its two renames (the old file
        // became the backup and stayed the file): the temporary name would
        // stay behind as a second name of the backup.
        struct stat byLinked;
        struct stat byBackup;
        if (::lstat(linked.constData(), &byLinked) == 0 && ::lstat(backup.constData(), &byBackup) == 0
            && byLinked.st_dev == byBackup.st_dev && byLinked.st_ino == byBackup.st_ino)
            ::unlink(linked.constData());
        release();
        if (backupFolder != folderOf(m_target))
            syncFolder(backupFolder);
    }

    const QByteArray folder = folderOf(m_target);
    const FolderStamp beforeRename = stampOf(folder);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return failed(errno);
    // Nothing but this write changed the folder since it began: it stays
    // known clean of leftovers.
    if (beforeRename == m_folderStamp)
        noteOwnChange(folder, m_folderStamp, stampOf(folder));
    ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    QIODevice::close();
    // The rename has happened and the new file is whole at the path; a folder
    // whose sync fails is not reported, since the old bytes are gone from it.
    syncFolder(folderOf(m_target));
    return true;
}

void SaveFile::cancel()
{
    dropTemporary();
}

bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error)
{
    SaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

bool keepAttributesOf(const QString &path, int fd)
{
    const QByteArray target = resolveLinks(QFile::encodeName(path));
    struct stat old;
    if (::stat(target.constData(), &old) != 0 || !S_ISREG(old.st_mode))
        return false;
    copyAttributes(target, old, fd);
    return true;
}

QString cannotWriteText(const QString &path, const QString &reason)
{
    return reason.isEmpty()
        ? QCoreApplication::translate("QTx", "Cannot write %1.").arg(path)
        : QCoreApplication::translate("QTx", "Cannot write %1: %2.").arg(path, reason);
}

int removeSaveLeftovers(const QString &path)
{
    const QByteArray target = resolveLinks(QFile::encodeName(path));
    bool others = false;
    return sweepFolder(folderOf(target), nameOf(target), &others);
}

int takeSaveLeftovers(const QString &path, const std::function<void(const QString &leftover)> &take)
{
    const QByteArray target = resolveLinks(QFile::encodeName(path));
    const QByteArray folder = folderOf(target);
    const QByteArray targetName = nameOf(target);
    struct Taken
    {
        QByteArray name;
        qint64 modified;
        int fd;
    };
    std::vector<Taken> taken;
    if (DIR *listing = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (!isTemporaryOf(name, targetName))
                continue;
            const int fd = takeIfDead(folder, name);
            struct stat st;
            if (fd < 0)
                continue;
            if (::fstat(fd, &st) != 0) {
                ::close(fd);
                continue;
            }
            taken.push_back({name, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, fd});
        }
        ::closedir(listing);
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Taken &a, const Taken &b) { return a.modified < b.modified; });
    for (const Taken &leftover : taken) {
        take(QFile::decodeName(folder + '/' + leftover.name));
        ::close(leftover.fd);
    }
    return int(taken.size());
}

mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

namespace {

// Makes the file from the entry named to, in to's own folder: a regular
// file there is replaced in one step and gives from what the user set on
// it; anything else at the name (a link, even one to nothing) is itself
// replaced, never followed. 0, or the system's reason.
int placeAtName(const QByteArray &from, const QByteArray &to)
{
    struct stat old;
    if (::lstat(to.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        // As for a save: the rename needs no right on the file it replaces,
        // and a file its owner made read-only is not replaced behind their
        // back.
        if (const int denied = writeProtection(to, old))
            return denied;
        const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        copyAttributes(to, old, fd);
        const int error = syncFile(fd);
        ::close(fd);
        if (error)
            return error;
    }
    if (::rename(from.constData(), to.constData()) != 0)
        return errno;
    syncFolder(folderOf(to));
    return 0;
}

// A copy of the file at from beside the name to, synced, with from's mode;
// its descriptor, open and locked until it is placed, or -1 with *error.
int copyBeside(const QByteArray &from, const QByteArray &to, QByteArray *copy, int *error)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat source;
    if (in < 0 || ::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        *error = in < 0 ? errno : EINVAL;
        if (in >= 0)
            ::close(in);
        return -1;
    }
    const int out = createTemporary(folderOf(to), nameOf(to), 0600, copy);
    if (out < 0) {
        *error = errno;
        ::close(in);
        return -1;
    }
    QByteArray block(bufferSize, Qt::Uninitialized);
    *error = 0;
    for (;;) {
        const ssize_t got = ::read(in, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            *error = errno;
        if (got <= 0 || !writeAll(out, block.constData(), got, error))
            break;
    }
    ::close(in);
    if (*error == 0 && ::fchmod(out, source.st_mode & 07777) != 0)
        *error = errno;
    if (*error == 0)
        *error = syncFile(out);
    if (*error != 0) {
        ::unlink(copy->constData());
        ::close(out);
        return -1;
    }
    return out;
}

} // namespace

bool placeWrittenFile(const QString &written, const QString &target, bool replace, QString *reason)
{
    const auto fail = [reason](int error) {
        if (reason)
            *reason = reasonText(error);
        return false;
    };
    const QByteArray from = QFile::encodeName(written);
    const QByteArray to = QFile::encodeName(target);
    if (!replace) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
            // A file system that cannot refuse to replace in the rename
            // itself is asked first.
            struct stat st;
            if (errno != EINVAL || ::lstat(to.constData(), &st) == 0)
                return fail(errno == EINVAL ? EEXIST : errno);
            if (::rename(from.constData(), to.constData()) != 0)
                return fail(errno);
        }
        syncFolder(folderOf(to));
        return true;
    }

    // The name is replaced where it is: a link there is never followed, so
    // the file lands in the target's folder and nowhere a link points.
    int error = placeAtName(from, to);
    if (error != EXDEV)
        return error == 0 || fail(error);

    // Not on the target's file system: copied beside the name first, and
    // that copy placed as above.
    QByteArray copy;
    const int held = copyBeside(from, to, &copy, &error);
    if (held < 0)
        return fail(error);
    error = placeAtName(copy, to);
    if (error != 0)
        ::unlink(copy.constData());
    ::close(held);
    if (error != 0)
        return fail(error);
    ::unlink(from.constData());
    syncFolder(folderOf(from));
    return true;
}

int replaceRefusal(const QString &path)
{
    const QByteArray target = resolveLinks(QFile::encodeName(path));
    struct stat st;
    if (::stat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return writeProtection(target, st);
}

} // namespace QTx
