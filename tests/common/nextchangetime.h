// Waits until a file changed now gets another change time than a given
// file has: the kernel stamps change times from a clock that moves in
// ticks, and a change within the tick of a load would look like none. For
// tests of how an editor tells another program's change.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

inline void waitForTheNextChangeTime(const QString &path)
{
    struct stat loaded;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &loaded), 0);
    const QByteArray probe = QFile::encodeName(path) + ".tick";
    for (;;) {
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        struct stat now;
        ASSERT_EQ(::fstat(fd, &now), 0);
        ::close(fd);
        ::unlink(probe.constData());
        if (now.st_ctim.tv_sec != loaded.st_ctim.tv_sec || now.st_ctim.tv_nsec != loaded.st_ctim.tv_nsec)
            return;
        ::usleep(1000);
    }
}

} // namespace testsupport
