// A file as a user keeps it, for the tests of the writers that replace one:
// reached through a symbolic link, of mode 0640 and of a group other than the
// process's. A save must put its bytes into the linked file and keep the
// link, the mode and the group, as the library's one writer does and a
// plain rename of a new file does not.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class KeptFile
{
public:
    // The group given to the file; root may give any.
    static constexpr gid_t OtherGroup = 4242;

    // link: the path the program is given; the real file is link + ".real"
    // in the same folder, holding bytes.
    KeptFile(const QString &link, const QByteArray &bytes)
        : m_link(link), m_real(link + QStringLiteral(".real"))
    {
        QFile file(m_real);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        file.close();
        ::chmod(QFile::encodeName(m_real).constData(), 0640);
        m_groupChanged
            = ::chown(QFile::encodeName(m_real).constData(), uid_t(-1), OtherGroup) == 0;
        QFile::remove(m_link);
        QFile::link(QFileInfo(m_real).fileName(), m_link);
    }

    QString link() const { return m_link; }
    QString real() const { return m_real; }

    QByteArray bytes() const
    {
        QFile file(m_real);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Whether the link is still a link to the real file, and the real file
    // has its mode and group and holds what contains.
    ::testing::AssertionResult keptWith(const QByteArray &contains) const
    {
        if (!QFileInfo(m_link).isSymLink())
            return ::testing::AssertionFailure() << "the link became a regular file";
        struct stat st;
        if (::stat(QFile::encodeName(m_real).constData(), &st) != 0)
            return ::testing::AssertionFailure() << "the linked file is gone";
        if ((st.st_mode & 07777) != 0640)
            return ::testing::AssertionFailure()
                << "mode " << std::oct << (st.st_mode & 07777) << " instead of 640";
        if (m_groupChanged && st.st_gid != OtherGroup)
            return ::testing::AssertionFailure() << "group " << st.st_gid << " instead of "
                                                 << OtherGroup;
        const QByteArray now = bytes();
        if (!now.contains(contains))
            return ::testing::AssertionFailure()
                << "the linked file holds \"" << now.left(200).constData() << "\"";
        return ::testing::AssertionSuccess();
    }

private:
    QString m_link;
    QString m_real;
    bool m_groupChanged = false;
};

} // namespace testsupport
