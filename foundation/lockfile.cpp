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

LockFile::LockFile(const QString &path) : m_file(path) { }

LockFile::~LockFile()
{
    // The lock file stays where it is: deleting it would let a waiting
    // process lock the unlinked file while a third one creates and locks a
    // new file under the same name, and both would believe they are alone.
    // Closing the file is what releases the lock.
    if (m_locked) {
        m_file.close();
        m_locked = false;
    }
}

bool LockFile::attempt()
{
    if (!m_file.open(QIODevice::ReadWrite))
        return false;
    if (lockDescriptor(m_file.handle())) {
        m_locked = true;
        return true;
    }
    m_file.close();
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
