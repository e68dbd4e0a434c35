#include "foundation/systeminformation.h"

#include "platform/linuxsystem.h"
#include "platform/shellopener.h"

#include <QNetworkInterface>
#include <QStorageInfo>

#include <cstring>
#include <unistd.h>

QString windowsVersionName()
{
    return operatingSystemName();
}

QString windowsReleaseId()
{
    return {};
}

QString processorArchitectureName()
{
    return architectureName(machineName());
}

bool isWindows7OrLater()
{
    return false;
}

int processorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

QString environmentValue(const QString &name, const QString &defaultValue)
{
    const QByteArray key = name.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(key.constData()))
        return defaultValue;
    return qEnvironmentVariable(key.constData());
}

bool acceptsAdapterAddress(const unsigned char address[6], bool universalOnly)
{
    return !(universalOnly && (address[0] & 0x02));
}

void networkAdapters(QList<NetworkAdapter> &adapters, bool universalOnly)
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.type() != QNetworkInterface::Ethernet && iface.type() != QNetworkInterface::Wifi)
            continue;
        const QStringList bytes = iface.hardwareAddress().split(QLatin1Char(':'));
        if (bytes.size() != 6)
            continue;
        NetworkAdapter adapter;
        bool ok = true;
        for (int i = 0; i < 6 && ok; ++i)
            adapter.address[i] = static_cast<unsigned char>(bytes[i].toUInt(&ok, 16));
        if (!ok || !acceptsAdapterAddress(adapter.address, universalOnly))
            continue;
        const QByteArray name = iface.humanReadableName().toLocal8Bit().left(255);
        std::memcpy(adapter.description, name.constData(), size_t(name.size()));
        adapters.append(adapter);
    }
}

QString volumeLabel(const QString &path, int &kind)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStorageInfo storage(text);
    if (!storage.isValid()) {
        kind = 0;
        return {};
    }
    kind = driveKindForFileSystem(
        QString::fromLatin1(storage.fileSystemType()), QString::fromLocal8Bit(storage.device()));
    return storage.name();
}

bool openUrl(const QString &text)
{
    const QUrl url(text);
    if (!url.isValid() || url.isEmpty())
        return false;
    return ShellOpener::instance()->openUrl(QUrl(url.toString()));
}

QUrl mailToUrl(const QString &address, const QString &subject, const QString &body)
{
    const QString text = QLatin1String("mailto:") + address + QLatin1String("?subject=")
        + QString::fromLatin1(QUrl::toPercentEncoding(subject)) + QLatin1String("&body=")
        + QString::fromLatin1(QUrl::toPercentEncoding(body));
    return QUrl(text);
}

bool sendMailTo(const QString &address, const QString &subject, const QString &body)
{
    const QUrl url = mailToUrl(address, subject, body);
    if (!url.isValid())
        return false;
    return ShellOpener::instance()->openUrl(url);
}
