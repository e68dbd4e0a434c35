#include "platform/localtimezone.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMutex>

#include <sys/stat.h>

#include <ctime>

namespace {

const QByteArray DefaultZoneFile = QByteArrayLiteral("/etc/localtime");

// What identifies the zone file's contents: the file the path leads to and
// when it was written.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool exists = false;

    bool operator==(const FileIdentity &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode
               && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileIdentity identityOf(const QByteArray &path)
{
    FileIdentity identity;
    struct stat info {};
    if (::stat(path.constData(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        identity.modified = info.st_mtim;
    }
    return identity;
}

struct PinnedZone
{
    QMutex mutex;
    bool pinned = false;
    QByteArray file;
    FileIdentity identity;
};

PinnedZone &pinnedZone()
{
    static PinnedZone zone;
    return zone;
}

// The absolute zone file a TZ value names (":/path" or "/path"), or empty.
QByteArray zoneFileOf(const QByteArray &tz)
{
    const QByteArray path = tz.startsWith(':') ? tz.mid(1) : tz;
    return path.startsWith('/') ? path : QByteArray();
}

void watchZoneFile()
{
    LocalTimeZone::pin();
    const QByteArray file = LocalTimeZone::zoneFile();
    if (file.isEmpty())
        return;
    // The file is replaced rather than written when the zone changes, which
    // ends a watch on the file itself; its folder sees the replacement.
    auto *watcher = new QFileSystemWatcher(QCoreApplication::instance());
    const QString path = QString::fromLocal8Bit(file);
    const QString folder = QFileInfo(path).absolutePath();
    watcher->addPath(folder);
    watcher->addPath(path);
    const auto changed = [watcher, path] {
        LocalTimeZone::refreshIfChanged();
        if (!watcher->files().contains(path))
            watcher->addPath(path);
    };
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher, changed);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, changed);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchZoneFile)

void LocalTimeZone::pin()
{
    PinnedZone &zone = pinnedZone();
    QMutexLocker locker(&zone.mutex);
    zone.pinned = true;
    if (!qEnvironmentVariableIsSet("TZ")) {
        zone.file = DefaultZoneFile;
        qputenv("TZ", ':' + DefaultZoneFile);
    } else {
        zone.file = zoneFileOf(qgetenv("TZ"));
    }
    zone.identity = identityOf(zone.file);
    tzset();
}

QByteArray LocalTimeZone::zoneFile()
{
    PinnedZone &zone = pinnedZone();
    QMutexLocker locker(&zone.mutex);
    return zone.file;
}

bool LocalTimeZone::refreshIfChanged()
{
    PinnedZone &zone = pinnedZone();
    QMutexLocker locker(&zone.mutex);
    if (!zone.pinned || zone.file.isEmpty())
        return false;
    const FileIdentity now = identityOf(zone.file);
    if (now == zone.identity)
        return false;
    zone.identity = now;
    // The C library re-reads only when TZ's text changes, so it is changed
    // for a moment and put back.
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", "UTC0");
    tzset();
    qputenv("TZ", tz);
    tzset();
    return true;
}
