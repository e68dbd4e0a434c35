#include "packages/installtransaction.h"

#include "foundation/hexception.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool existsOrLink(const QString &path)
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

} // namespace

InstallTransaction::~InstallTransaction()
{
    if (!m_done)
        rollback();
}

bool InstallTransaction::makeParentFolders(const QString &path)
{
    std::vector<QString> missing;
    for (QString folder = folderOf(path); !existsOrLink(folder); folder = folderOf(folder)) {
        missing.push_back(folder);
        if (folder == QLatin1String("/"))
            break;
    }
    if (!missing.empty())
        rememberFolderTimes(folderOf(missing.back()));
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(encoded(*it).constData(), 0777) != 0) {
            m_error = qt_error_string(errno);
            return false;
        }
        m_createdFolders.push_back(*it);
    }
    if (QFileInfo(folderOf(path)).isDir())
        return true;
    m_error = qt_error_string(ENOTDIR);
    return false;
}

bool InstallTransaction::stage(const QString &target, const QByteArray &bytes, bool readOnly, std::time_t time)
{
    const QString folder = folderOf(target);
    rememberFolderTimes(folder);
    const QString base = folder + QLatin1String("/.") + QFileInfo(target).fileName() + QLatin1String(".install-");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = base + QString::number(QRandomGenerator::global()->generate(), 16);
        const QByteArray name = encoded(temporary);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_error = qt_error_string(errno);
            return false;
        }
        // The first failure's reason is the one the user is told: a full
        // disk shows in the write or only in the close.
        int cause = writeAll(fd, bytes) ? 0 : errno;
        const struct timespec times[2] = { { time, 0 }, { time, 0 } };
        if (!cause && ::futimens(fd, times) != 0)
            cause = errno;
        struct stat status;
        if (!cause && readOnly && ::fstat(fd, &status) == 0
            && ::fchmod(fd, status.st_mode & ~mode_t(0222)) != 0)
            cause = errno;
        if (::close(fd) != 0 && !cause)
            cause = errno;
        if (cause) {
            ::unlink(name.constData());
            m_error = qt_error_string(cause);
            return false;
        }
        m_staged.push_back({ temporary, target });
        return true;
    }
    m_error = qt_error_string(EEXIST);
    return false;
}

QString InstallTransaction::rollbackFolder(const QString &root)
{
    auto it = m_rollbackFolders.find(root);
    if (it != m_rollbackFolders.end())
        return it->second;
    rememberFolderTimes(root);
    QByteArray pattern = encoded(root + QLatin1String("/.rollback-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        throw HException(QLatin1String("cannot make a rollback folder in ") + root);
    const QString folder = QFile::decodeName(pattern);
    m_rollbackFolders.emplace(root, folder);
    return folder;
}

void InstallTransaction::setAside(const QString &path, const QString &root)
{
    if (!existsOrLink(path))
        return;
    rememberFolderTimes(folderOf(path));
    const QString saved = rollbackFolder(root) + QLatin1Char('/') + QString::number(m_counter++);
    if (::rename(encoded(path).constData(), encoded(saved).constData()) != 0)
        throw HException(QLatin1String("cannot move ") + path + QLatin1String(" aside"));
    m_setAside.push_back({ path, saved });
    const QString folder = folderOf(path);
    if (std::find(m_setAsideFolders.begin(), m_setAsideFolders.end(), folder) == m_setAsideFolders.end())
        m_setAsideFolders.push_back(folder);
}

void InstallTransaction::commit(const QString &root)
{
    try {
        for (const Staged &staged : m_staged) {
            setAside(staged.target, root);
            if (::rename(encoded(staged.temporary).constData(), encoded(staged.target).constData()) != 0)
                throw HException(QLatin1String("cannot create ") + staged.target);
            m_placed.push_back(staged.target);
        }
    } catch (const HException &) {
        rollback();
        throw;
    }
}

void InstallTransaction::rollback()
{
    m_done = true;
    for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it)
        ::unlink(encoded(*it).constData());
    for (auto it = m_setAside.rbegin(); it != m_setAside.rend(); ++it)
        ::rename(encoded(it->saved).constData(), encoded(it->original).constData());
    for (const Staged &staged : m_staged)
        ::unlink(encoded(staged.temporary).constData()); // gone already when placed
    for (const auto &entry : m_rollbackFolders)
        ::rmdir(encoded(entry.second).constData());
    for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
        ::rmdir(encoded(*it).constData()); // only when empty again
    // Last: every step above changed the times of the folders it worked in.
    for (const auto &[folder, times] : m_folderTimes)
        ::utimensat(AT_FDCWD, encoded(folder).constData(), times.data(), AT_SYMLINK_NOFOLLOW);
    m_folderTimes.clear();
    m_placed.clear();
    m_setAside.clear();
    m_staged.clear();
    m_rollbackFolders.clear();
    m_createdFolders.clear();
}

void InstallTransaction::rememberFolderTimes(const QString &folder)
{
    if (m_folderTimes.count(folder))
        return;
    struct stat status;
    if (::lstat(encoded(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    m_folderTimes.emplace(folder, std::array<timespec, 2>{status.st_atim, status.st_mtim});
}

void InstallTransaction::finish()
{
    m_done = true;
    m_folderTimes.clear();
    for (const Moved &moved : m_setAside) {
        // A folder set aside whole (never done here) would need a recursive
        // removal; files and links go with one unlink.
        ::unlink(encoded(moved.saved).constData());
    }
    for (const auto &entry : m_rollbackFolders)
        ::rmdir(encoded(entry.second).constData());
}
