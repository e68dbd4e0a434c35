/*
 * Turns raw Linux system data into the names and numbers the program reports.
 * operatingSystemName() picks the file for osReleasePrettyName(), while architectureName() and
 * driveKindForFileSystem() work only on the text handed to them and fall back to a last answer
 * when no test fits. In both, the narrower tests come before the wider ones.
 */
#include "platform/linuxsystem.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <sys/utsname.h>

namespace {

// os-release values may be quoted and carry shell escapes.
QString unquote(QString value)
{
    value = value.trimmed();
    // Single quotes keep their content literally, as in a shell, so this returns before the
    // backslash handling below.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\''))
        && value.endsWith(QLatin1Char('\'')))
        return value.mid(1, value.size() - 2);
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The backslash is dropped and the character after it is taken as it is, so \" becomes a
        // plain quote. A lone backslash at the very end stays.
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

} // namespace

QString osReleasePrettyName(const QString &osReleaseFile)
{
    QFile file(osReleaseFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Unknown");
    // The file is a few hundred bytes; a cap keeps a forged one harmless.
    const QByteArray data = file.read(64 * 1024);
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("PRETTY_NAME="))) {
            // 12 is the length of "PRETTY_NAME=".
            const QString name = unquote(line.mid(12));
            return name.isEmpty() ? QStringLiteral("Linux") : name;
        }
    }
    return QStringLiteral("Linux");
}

QString operatingSystemName()
{
    if (QFile::exists(QStringLiteral("/etc/os-release")))
        return osReleasePrettyName(QStringLiteral("/etc/os-release"));
    return osReleasePrettyName(QStringLiteral("/usr/lib/os-release"));
}

QString architectureName(const QString &machine)
{
    if (machine == QLatin1String("x86_64") || machine == QLatin1String("amd64"))
        return QStringLiteral("x64");
    if (machine == QLatin1String("aarch64") || machine == QLatin1String("arm64"))
        return QStringLiteral("arm64");
    // The anchors make the whole word count: i686 matches, i786 does not.
    static const QRegularExpression x86(QStringLiteral("\\Ai[3-6]86\\z"));
    if (x86.match(machine).hasMatch())
        return QStringLiteral("x86");
    // Must stay after the arm64 test, since this prefix takes in "arm64" too; armv7l ends up here.
    if (machine.startsWith(QLatin1String("arm")))
        return QStringLiteral("arm");
    return QStringLiteral("unknown");
}

QString machineName()
{
    struct utsname names;
    if (::uname(&names) != 0)
        return {};
    return QString::fromLatin1(names.machine);
}

int driveKindForFileSystem(const QString &fileSystemType, const QString &device)
{
    const QString type = fileSystemType.toLower();
    static const QStringList remote { "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs",
        "9p", "afs", "ceph", "glusterfs" };
    if (remote.contains(type))
        return 3;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf"))
        return 4;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs"))
        return 5;
    // Asked only after the type, so an iso9660 disc on /dev/sr0 gives 4 and not 2.
    if (device.startsWith(QLatin1String("/dev/")))
        return 2;
    return 0;
}
