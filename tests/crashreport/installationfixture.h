// An installation laid out in a temporary folder (root/bin/...), made the
// process's installation root for the test's lifetime.
#pragma once

#include "foundation/directories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class InstallationFixture
{
public:
    InstallationFixture()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("bin"));
        m_previous = installationDirectory();
        setInstallationDirectories(m_root.path() + QStringLiteral("/bin/crashreport"), 1);
    }
    ~InstallationFixture()
    {
        // An empty root cannot be set again; the next fixture sets its own.
        if (!m_previous.isEmpty())
            setInstallationDirectories(m_previous + QStringLiteral("/bin/crashreport"), 1);
    }

    QString root() const { return installationDirectory(); }
    QString binPath(const QString &name) const { return root() + QStringLiteral("/bin/") + name; }
    QString filePath(const QString &name) const { return m_root.filePath(name); }

    // Writes the installation marker bin/IConf.xml with the given modification time.
    void writeMarker(const QDateTime &modified) const
    {
        QFile marker(binPath(QStringLiteral("IConf.xml")));
        marker.open(QIODevice::WriteOnly);
        marker.write("<config/>");
        marker.flush(); // a later write would stamp the file with "now" again
        marker.setFileTime(modified, QFileDevice::FileModificationTime);
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

private:
    QTemporaryDir m_root;
    QString m_previous;
};

// Sets the process's default locale for a test's lifetime.
class LocaleOverride
{
public:
    explicit LocaleOverride(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleOverride() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};
