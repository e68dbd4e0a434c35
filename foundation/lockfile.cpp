#include "foundation/lockfile.h"

#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Open-file-description locks: held by the open file, not by the process, so
// a second handle in this same process is excluded as well, and closing some
// unrelated descriptor of the same file does not drop the lock.
bool lockDescriptor(int fd)
{
    if (fd < 0)
        return false;
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // the whole file, however long it grows
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

namespace QTx {

LockFile::LockFile(const QString &path) : m_path(QFile::encodeName(path)) { }

LockFile::~LockFile()
{
    // The lock file stays where it is: deleting it would let a waiting
    // process lock the unlinked file while a third one creates and locks a
    // new file under the same name, and both would believe they are alone.
    // Closing the file is what releases the lock.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        m_locked = false;
    }
}

bool LockFile::attempt()
{
    // Opened anew at each attempt: a lock file someone removed meanwhile
    // is not the one the others lock.
    m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return false;
    if (lockDescriptor(m_fd)) {
        m_locked = true;
        return true;
    }
    ::close(m_fd);
    m_fd = -1;
    return false;
}

bool LockFile::tryLock(unsigned timeoutMs)
{
    if (m_locked)
        return true;
    if (attempt())
        return true;
    for (unsigned i = 0; i < timeoutMs / 10; ++i) {
        QThread::msleep(10);
        if (attempt())
            return true;
    }
    return false;
}

} // namespace QTx

bool lockOpenFile(QFile &file)
{
    return lockDescriptor(file.handle());
}
