// A folder on a small file system of its own, for tests of writes that must
// fail for real: run as root, a tmpfs of fixed size is mounted on it, which
// can be remounted read-only or filled to its last byte. Without the right to
// mount, the same failures come from the folder's permissions (which bind
// only a user other than root) and the process's file-size limit.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class ScratchFileSystem
{
public:
    // The folder is made inside parent (a temporary folder of its own when
    // empty).
    explicit ScratchFileSystem(const QString &parent = QString(), qint64 bytes = 256 * 1024)
    {
        m_path = (parent.isEmpty() ? m_own.path() : parent) + QStringLiteral("/scratch");
        QDir().mkpath(m_path);
        if (::geteuid() == 0) {
            const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
            m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0,
                                options.constData())
                == 0;
        }
    }
    ~ScratchFileSystem()
    {
        restoreLimit();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        else
            ::chmod(QFile::encodeName(m_path).constData(), 0755);
    }
    ScratchFileSystem(const ScratchFileSystem &) = delete;
    ScratchFileSystem &operator=(const ScratchFileSystem &) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    // Whether the folder is a file system of its own (else the fallbacks).
    bool mounted() const { return m_mounted; }

    // Nothing can be created, renamed or removed in the folder any more.
    bool setReadOnly(bool readOnly)
    {
        if (m_mounted)
            return ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs",
                           MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr)
                == 0;
        return ::chmod(QFile::encodeName(m_path).constData(), readOnly ? 0555 : 0755) == 0;
    }

    // No byte more can be written: the file system is filled by a file of
    // its own; without one, every file of the process is held at its size.
    bool fill()
    {
        if (!m_mounted) {
            if (m_limited)
                return true;
            ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
            m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
            const rlimit none { 0, m_savedLimit.rlim_max };
            m_limited = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
            return m_limited;
        }
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        for (int chunk = 4096; chunk > 0; chunk /= 2)
            while (filler.write(block.constData(), chunk) == chunk) {
            }
        return true;
    }
    // Space again.
    void empty()
    {
        restoreLimit();
        if (m_mounted)
            QFile::remove(filePath(QStringLiteral(".filler")));
    }

    // The entries of the folder, the filler not counted.
    QStringList entries() const
    {
        QStringList names = QDir(m_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }

private:
    void restoreLimit()
    {
        if (!m_limited)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
        std::signal(SIGXFSZ, m_savedSignal);
        m_limited = false;
    }

    QTemporaryDir m_own;
    QString m_path;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_savedLimit {};
    void (*m_savedSignal)(int) = SIG_DFL;
};

} // namespace testsupport
