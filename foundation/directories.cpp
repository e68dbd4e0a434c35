/*
 * Answers where the program is installed and where the user's files go, as path text that is
 * mostly built afresh on each call. Two values outlive a call: the installation root, stored by
 * setInstallationDirectories and empty before it runs, and the user's data root, kept after its
 * first non-empty answer. The product folder, downloads and keyboard map are derived from that
 * root, so clearing it lets them move together. The desktop, documents, home and application-data
 * folders come from Qt through one helper.
 */
#include "foundation/directories.h"

#include "foundation/installationconfig.h"
#include "foundation/productidentity.h"
#include "foundation/systeminformation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

namespace {

// A function-local static is built on first use, so code that runs during static initialisation
// can call this too.
Path &installationRoot()
{
    static Path root;
    return root;
}

// An empty string doubles as "not decided yet", so an empty answer is looked up again next time.
QString &rootUserCache()
{
    static QString cache;
    return cache;
}

QString standardLocation(QStandardPaths::StandardLocation location)
{
    QString path = QStandardPaths::writableLocation(location);
    normalisePath(path);
    return path;
}

} // namespace

QString executablePath()
{
    // The Linux kernel keeps this link pointing at the running binary, so it works before a
    // QCoreApplication exists. Qt's own answer is the fallback and needs the application object.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!self.isEmpty())
        return self;
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

// With "/opt/app/bin/ide" and levelsUp 1 the folder starts as "/opt/app/bin" and is cut at its
// last slash to "/opt/app".
void setInstallationDirectories(const QString &executablePath, int levelsUp)
{
    QString folder = QFileInfo(executablePath).absolutePath();
    for (int i = 0; i < levelsUp; ++i) {
        // At the root there is nowhere to go up to; the folder stays.
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            folder.truncate(slash);
        else if (slash == 0)
            folder = QStringLiteral("/");
    }
    installationRoot() = Path(QFileInfo(folder).canonicalFilePath());
}

QString installationDirectory()
{
    return installationRoot().toString();
}

QString rootUserDirectory()
{
    QString &cache = rootUserCache();
    if (!cache.isEmpty())
        return cache;
    // The order matters: a non-empty setting wins, and the environment is looked at only without
    // one.
    QString result = InstallationConfig::instance().value(QStringLiteral("root-user-dir"));
    if (result.isEmpty()) {
        if (qEnvironmentVariableIsSet("TAMSOLIN_ROOT_USER_DIR"))
            result = QString::fromLocal8Bit(qgetenv("TAMSOLIN_ROOT_USER_DIR"));
        else
            result = localAppDataSubdirectory(QString::fromLatin1(makerName()));
    }
    cache = result;
    return result;
}

void clearRootUserDirectoryCache()
{
    rootUserCache().clear();
}

// Only puts the text together; the folder is not created here.
QString userDataDirectory()
{
    return rootUserDirectory() + QLatin1Char('/') + QLatin1String(productName())
        + QStringLiteral("/v") + QString::number(majorVersion());
}

QString downloadsDirectory()
{
    return userDataDirectory() + QStringLiteral("/downloads");
}

QString userKeyboardMapFile()
{
    return userDataDirectory() + QStringLiteral("/keyboard.xml");
}

QString temporaryDirectory()
{
    for (const char *name : { "TMP", "TEMP", "TMPDIR" }) {
        const QString value = environmentValue(QString::fromLatin1(name));
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("/tmp");
}

QString uniqueTemporaryFileName(const QString &folder)
{
    // The name is taken by creating the file, so that no other process can
    // claim the same name between our choice and our use of it.
    QByteArray name = QFile::encodeName(folder) + "/tmpXXXXXX";
    // mkstemp overwrites the six X's in the array itself, so the name is read back from it
    // afterwards. The descriptor is closed because only the name is wanted; the file stays on disk
    // for the caller to use or remove.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return QFile::decodeName(name);
}

QString desktopDirectory()
{
    return standardLocation(QStandardPaths::DesktopLocation);
}

QString documentsDirectory()
{
    return standardLocation(QStandardPaths::DocumentsLocation);
}

QString userProfileDirectory()
{
    return standardLocation(QStandardPaths::HomeLocation);
}

QString localAppDataDirectory()
{
    return standardLocation(QStandardPaths::GenericDataLocation);
}

QString localAppDataSubdirectory(const QString &name)
{
    const QString base = localAppDataDirectory();
    // Without this test an unknown base would turn into "/name" at the file system's root.
    if (base.isEmpty())
        return {};
    return base + QLatin1Char('/') + name;
}
