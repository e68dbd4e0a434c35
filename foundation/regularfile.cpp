#include "foundation/regularfile_p.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QTx {

int openRegularFile(const QString &path, bool followLinks)
{
    const QByteArray name = QFile::encodeName(path);
    // The type is checked before the open, which would wait for a FIFO's
    // writer without O_NONBLOCK, and again on what was opened.
    struct stat status;
    if ((followLinks ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return -1;
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(name.constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

RegularFileRead readRegularFile(const QString &path, qint64 limit, QByteArray *bytes, bool followLinks, int *error)
{
    bytes->clear();
    const int fd = openRegularFile(path, followLinks);
    if (fd < 0) {
        if (error)
            *error = errno;
        return errno == ENOENT ? RegularFileRead::Missing
                : errno == EINVAL ? RegularFileRead::NotRegular
                                  : RegularFileRead::Failed;
    }
    // A file that says it is longer than the limit is refused before a
    // byte of it is read, a sparse one too.
    struct stat status;
    if (::fstat(fd, &status) == 0 && status.st_size > limit) {
        ::close(fd);
        return RegularFileRead::TooLong;
    }
    RegularFileRead result = RegularFileRead::Read;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            if (error)
                *error = errno;
            result = RegularFileRead::Failed;
            break;
        }
        if (count == 0)
            break;
        if (bytes->size() + count > limit) {
            result = RegularFileRead::TooLong;
            break;
        }
        bytes->append(buffer, count);
    }
    ::close(fd);
    if (result != RegularFileRead::Read)
        bytes->clear();
    return result;
}

} // namespace QTx
