#include "foundation/fileoperations.h"

#include "foundation/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_backupCount = 1;

// Texts may carry either separator; the operating system wants "/".
QByteArray osName(const QString &path)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFile::encodeName(text);
}

QString cannotCreateFolderText(const QString &path, int error)
{
    return QStringLiteral("cannot create directory '%1': %2")
        .arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

bool createDirectoryPath(const QDir &dir)
{
    if (dir.exists())
        return true;
    if (dir.isRoot())
        return false;
    const QString path = dir.absolutePath();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    if (parent != path && !QFileInfo::exists(parent))
        createDirectoryPath(QDir(parent)); // the mkdir below reports the outcome
    return ::mkdir(QFile::encodeName(path).constData(), 0777) == 0;
}

bool createDirectory(const QString &path, QString *error)
{
    if (createDirectoryPath(QDir(path)))
        return true;
    // The last step taken is the mkdir that failed, of the folder or of a
    // parent it needs.
    if (error)
        *error = cannotCreateFolderText(path, errno);
    return false;
}

bool makeParentDirectory(const QString &filePath)
{
    if (filePath.isEmpty())
        return false;
    return createDirectoryPath(QDir(QFileInfo(filePath).absolutePath()));
}

QDir parentDirectory(const QDir &dir)
{
    const QString path = dir.absolutePath();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return QDir(slash <= 0 ? QStringLiteral("/") : path.left(slash));
}

bool removeDirectory(const QString &path)
{
    return !path.isEmpty() && ::rmdir(osName(path).constData()) == 0;
}

bool removeDirectoryContents(const QString &path)
{
    const QByteArray folder = osName(path);
    if (folder.isEmpty())
        return true; // an empty name would mean the current folder; never empty that
    const QFileInfoList entries
        = QDir(QFile::decodeName(folder))
              .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.absoluteFilePath();
        // Entries that will not go are left in place: the caller learns it
        // from the folder's own removal.
        if (entry.isSymLink()) {
            ::unlink(QFile::encodeName(name).constData());
        } else if (entry.isDir()) {
            removeDirectoryContents(name);
            ::rmdir(QFile::encodeName(name).constData());
        } else {
            forceRemoveFile(name);
        }
    }
    return true;
}

bool removeDirectoryRecursively(const QString &path)
{
    if (path.isEmpty())
        return false;
    removeDirectoryContents(path);
    return removeDirectory(path);
}

bool removeEmptyParentDirectories(const QString &path, const QString &stopAt)
{
    if (path.isEmpty())
        return true;
    QString current = QFileInfo(QFile::decodeName(osName(path))).absoluteFilePath();
    const QString last = stopAt.isEmpty()
        ? QString()
        : QDir::cleanPath(QFileInfo(QFile::decodeName(osName(stopAt))).absoluteFilePath());
    // A folder outside stopAt is not touched at all.
    if (!last.isEmpty()) {
        const QString cleaned = QDir::cleanPath(current);
        if (cleaned != last && !cleaned.startsWith(last == QLatin1String("/") ? last : last + QLatin1Char('/')))
            return true;
    }
    while (!current.isEmpty()) {
        QDir dir(current);
        if (!dir.exists() || !dir.isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            break;
        if (::rmdir(QFile::encodeName(current).constData()) != 0)
            break;
        if (dir.isRoot() || (!last.isEmpty() && QDir::cleanPath(current) == last))
            break;
        const QString parent = parentDirectory(dir).absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    return true;
}

bool forceRemoveFile(const QString &path)
{
    // Removing a name needs the right to write its folder, never the file's
    // own: a read-only file goes as it is. Its mode is left alone, for it is
    // also the mode of every other link to the file (a user's hard link
    // elsewhere) and of a link's target.
    const QByteArray name = osName(path);
    return !name.isEmpty() && ::unlink(name.constData()) == 0;
}

bool setFileWritable(const QString &path, bool writable)
{
    const QByteArray name = osName(path);
    struct stat st;
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    mode = writable ? (mode | S_IWUSR) : (mode & ~mode_t(S_IWUSR));
    return ::chmod(name.constData(), mode) == 0;
}

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString sameFileText(const QString &source, const QString &target)
{
    return QStringLiteral("'%1' and '%2' are the same file").arg(source, target);
}

bool sameFile(const QByteArray &a, const QByteArray &b)
{
    struct stat first, second;
    return ::stat(a.constData(), &first) == 0 && ::stat(b.constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

bool copyFile(const QString &source, const QString &target, bool createFolder, QString *error)
{
    QString ignored;
    QString &reason = error ? *error : ignored;
    const QByteArray sourceName = osName(source);
    if (sourceName.isEmpty() || !QFileInfo::exists(QFile::decodeName(sourceName))) {
        reason = systemReason(ENOENT);
        return false;
    }
    if (createFolder)
        makeParentDirectory(QFile::decodeName(osName(target)));
    QString destination = QFile::decodeName(osName(target));
    const QFileInfo targetInfo(destination);
    if (targetInfo.isDir())
        destination += QLatin1Char('/') + QFileInfo(QFile::decodeName(sourceName)).fileName();
    const QByteArray destinationName = QFile::encodeName(destination);
    // A copy onto the file itself (by a link, a second name, "./") would
    // replace it with what is being read from it.
    if (sameFile(sourceName, destinationName)) {
        reason = sameFileText(source, target);
        return false;
    }

    const int in = ::open(sourceName.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        reason = systemReason(errno);
        return false;
    }
    struct stat st;
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        reason = systemReason(EISDIR);
        ::close(in);
        return false;
    }
    // As cp does: a file that is there keeps its mode, owner, group, ACL
    // and attributes (the writer takes them over from it), and a new one
    // gets the source's permissions less the umask, never its set-ID bits.
    QTx::SaveFile out(destination);
    out.setNewFileMode(st.st_mode & 0777);
    if (!out.open(QIODevice::WriteOnly)) {
        reason = out.errorString();
        ::close(in);
        return false;
    }
    QByteArray buffer(131072, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = systemReason(errno);
            ::close(in);
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            reason = out.errorString();
            ::close(in);
            return false;
        }
    }
    ::close(in);
    if (!out.commit()) {
        reason = out.errorString();
        return false;
    }
    const QByteArray written = QFile::encodeName(writeTargetOf(destination));
    const struct timespec times[2] = { st.st_atim, st.st_mtim };
    ::utimensat(AT_FDCWD, written.constData(), times, 0);
    return true;
}

namespace {

using FileIdentity = std::pair<dev_t, ino_t>;

// The folder a copy writes into and every folder above it, each by device
// and inode, so that a folder reached by any name (a link, "..", a second
// mount of it) is known for what it is. A target not made yet counts from
// the folder it will be made in.
std::set<FileIdentity> foldersHolding(const QString &target)
{
    std::set<FileIdentity> holding;
    // Not cleaned by the letters: "link/.." is where the system takes it.
    QByteArray path = osName(target);
    if (!path.startsWith('/'))
        path = QFile::encodeName(QDir::currentPath()) + '/' + path;
    struct stat st;
    while (::stat(path.constData(), &st) != 0 && path != "/") {
        const qsizetype slash = path.lastIndexOf('/');
        path = slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
    }
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return holding;
    path = real;
    std::free(real);
    for (;;) {
        if (::stat(path.constData(), &st) == 0)
            holding.emplace(st.st_dev, st.st_ino);
        if (path == "/")
            break;
        const qsizetype slash = path.lastIndexOf('/');
        path = slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
    }
    return holding;
}

// The entries a tree copy takes from a folder; the check below and the copy
// itself must see the same ones.
QFileInfoList copiedEntries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

// Whether the folder, or a folder the copy would go on into from it (links
// are followed as the copy follows them), is one of holding: the copy would
// then read what it writes, and each pass would find one more level to copy.
bool readsWhereItWrites(const QString &folder, const std::set<FileIdentity> &holding, QSet<QString> &onStack)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    if (holding.count({ st.st_dev, st.st_ino }))
        return true;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (onStack.contains(canonical))
        return false;
    onStack.insert(canonical);
    bool found = false;
    for (const QFileInfo &entry : copiedEntries(folder)) {
        if (entry.isDir() && readsWhereItWrites(entry.absoluteFilePath(), holding, onStack)) {
            found = true;
            break;
        }
    }
    onStack.remove(canonical);
    return found;
}

bool copyTree(const QString &source, const QString &target, QSet<QString> &onStack, QString &reason)
{
    // A link back to an enclosing folder would make the copy endless.
    const QString canonical = QFileInfo(source).canonicalFilePath();
    if (onStack.contains(canonical))
        return true;
    // A folder that cannot be listed would otherwise "copy" as empty and
    // report success with nothing copied.
    if (::access(QFile::encodeName(source).constData(), R_OK | X_OK) != 0) {
        reason = systemReason(errno);
        return false;
    }
    onStack.insert(canonical);
    const QFileInfoList entries = copiedEntries(source);
    bool ok = true;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            const QString sub = target + QLatin1Char('/') + name;
            // A folder that cannot be made (a full disk, a quota, a file or
            // a dangling link under its name) stops the copy with the
            // system's reason; without one the caller could not say why.
            if (!QFileInfo(sub).isDir()
                && ::mkdir(QFile::encodeName(sub).constData(), 0777) != 0) {
                reason = cannotCreateFolderText(sub, errno);
                ok = false;
                break;
            }
            if (!copyTree(entry.absoluteFilePath(), sub, onStack, reason)) {
                ok = false;
                break;
            }
        } else if (entry.isFile()) {
            if (!copyFile(entry.absoluteFilePath(), target, false, &reason)) {
                ok = false;
                break;
            }
        }
    }
    onStack.remove(canonical);
    return ok;
}

} // namespace

bool copyDirectoryTree(const QString &source, const QString &target, QString *error)
{
    QString ignored;
    QString &reason = error ? *error : ignored;
    const QFileInfo from(QFile::decodeName(osName(source)));
    const QFileInfo to(QFile::decodeName(osName(target)));
    if (source.isEmpty() || target.isEmpty() || !from.isDir() || !to.isDir()) {
        reason = systemReason(source.isEmpty() || !from.exists() || target.isEmpty() || !to.exists() ? ENOENT : ENOTDIR);
        return false;
    }
    if (sameFile(osName(source), osName(target))) {
        reason = sameFileText(source, target);
        return false;
    }
    if (copiesIntoItself(source, target, &reason))
        return false;
    // Where the system takes the names, not their cleaned letters: the
    // check above went by the same.
    QSet<QString> onStack;
    return copyTree(from.canonicalFilePath(), to.canonicalFilePath(), onStack, reason);
}

bool copiesIntoItself(const QString &source, const QString &target, QString *error)
{
    const QString from = QFile::decodeName(osName(source));
    if (source.isEmpty() || target.isEmpty() || !QFileInfo(from).isDir())
        return false;
    QSet<QString> onStack;
    if (!readsWhereItWrites(QFileInfo(from).canonicalFilePath(), foldersHolding(target), onStack))
        return false;
    if (error)
        *error = QStringLiteral("cannot copy a directory, '%1', into itself, '%2'").arg(source, target);
    return true;
}

QString writeTargetOf(const QString &path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // A chain of links ends at a file or at a name that does not exist yet
    // (a dangling link is written where it points); a loop stops the walk.
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? QString() : info.absoluteFilePath();
}

bool writeFileBytes(const QString &path, const QByteArray &bytes, bool readOnly, std::time_t time, QString *error)
{
    QString ignored;
    QString &reason = error ? *error : ignored;
    if (path.isEmpty()) {
        reason = systemReason(ENOENT);
        return false;
    }
    // Writing through a link keeps the link.
    const QString target = writeTargetOf(path);
    if (target.isEmpty()) {
        reason = systemReason(ELOOP);
        return false;
    }
    const QByteArray name = QFile::encodeName(target);
    struct stat st;
    if (::stat(name.constData(), &st) == 0) {
        // A file we may not write is not replaced behind its owner's back.
        if (S_ISDIR(st.st_mode) || ::access(name.constData(), W_OK) != 0) {
            reason = systemReason(S_ISDIR(st.st_mode) ? EISDIR : errno);
            return false;
        }
    }
    QTx::SaveFile file(target);
    if (readOnly)
        file.setNewFileMode(0444);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        reason = file.errorString();
        return false;
    }
    if (readOnly && ::stat(name.constData(), &st) == 0)
        ::chmod(name.constData(), st.st_mode & 07777 & ~mode_t(S_IWUSR));
    const struct timespec times[2] = { { time, 0 }, { time, 0 } };
    ::utimensat(AT_FDCWD, name.constData(), times, 0);
    return true;
}

int openFileDescriptor(const QString &path, int flags, int mode)
{
    return ::open(QFile::encodeName(path).constData(), flags, mode);
}

std::FILE *fopenUnicode(const QString &path, const char *mode)
{
    return std::fopen(QFile::encodeName(path).constData(), mode);
}

std::time_t fileModificationTime(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mtime;
}

QStringList readTextLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream stream(&file);
    const QString text = stream.readAll();
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

int backupCount()
{
    return g_backupCount;
}

void setBackupCount(int count)
{
    g_backupCount = count;
}

Path backupFileName(const Path &file, int n)
{
    if (n == 1)
        return Path(file.toString() + QLatin1String(".bak"));
    return Path(file.toString() + QLatin1String(".bak.") + QString::number(n));
}

void shiftBackups(const Path &file)
{
    const int count = g_backupCount;
    if (count <= 1)
        return;
    // Each step may fail because the copy does not exist yet; that is normal.
    ::unlink(QFile::encodeName(backupFileName(file, count).toString()).constData());
    for (int n = count - 1; n >= 1; --n) {
        const QByteArray from = QFile::encodeName(backupFileName(file, n).toString());
        const QByteArray to = QFile::encodeName(backupFileName(file, n + 1).toString());
        ::rename(from.constData(), to.constData());
    }
}

bool rotateBackups(const Path &file)
{
    if (g_backupCount <= 0)
        return true;
    const QByteArray name = QFile::encodeName(file.toString());
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return true;
    shiftBackups(file);
    // The file keeps its name all along: the backup is a second name of it,
    // made beside and renamed over the old backup.
    const QString backup = backupFileName(file, 1).toString();
    const QByteArray backupName = QFile::encodeName(backup);
    const QByteArray folder = QFile::encodeName(QFileInfo(backup).absolutePath());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray linked = folder + "/.~bak" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        if (::link(name.constData(), linked.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool renamed = ::rename(linked.constData(), backupName.constData()) == 0;
        if (!renamed)
            ::unlink(linked.constData());
        return renamed;
    }
    return false;
}
