/*
 * Gets its answers from the platform helpers, libc and Qt and keeps nothing between calls, so the
 * functions can be called in any order. A question that cannot be answered ends in a fallback
 * value instead of an error. A mail is first built as a URL and then goes through the same opener
 * as a link.
 */
#include "foundation/systeminformation.h"

#include "platform/linuxsystem.h"
#include "platform/shellopener.h"

#include <QStorageInfo>

#include <cstring>

#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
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
    // Counts the processors online at this moment. sysconf gives -1 when it cannot tell, which
    // becomes 1, so a caller may divide by the result.
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

QString environmentValue(const QString &name, const QString &defaultValue)
{
    const QByteArray key = name.toLocal8Bit();
    // Asked apart from reading, because a variable that is set but empty would read just like one
    // that is missing.
    if (!qEnvironmentVariableIsSet(key.constData()))
        return defaultValue;
    return qEnvironmentVariable(key.constData());
}

bool acceptsAdapterAddress(const unsigned char address[6], bool universalOnly)
{
    // With universalOnly, a first byte of 0x52 (binary 01010010) has the bit and is refused, while
    // 0x50 passes.
    return !(universalOnly && (address[0] & 0x02));
}

void networkAdapters(QList<NetworkAdapter> &adapters, bool universalOnly)
{
    // The system's link-layer entries, one per interface: Ethernet and
    // wireless interfaces both have the Ethernet hardware type. (Read here
    // rather than through Qt's interface list, which would load Qt Network
    // into every program of the foundation.)
    ifaddrs *list = nullptr;
    // On failure nothing was allocated, so there is nothing to free and the caller's list stays as
    // it was.
    if (::getifaddrs(&list) != 0)
        return;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        // An interface may come without an address, so the null test has to precede the look at
        // its family.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name)
            continue;
        const auto *link = reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr);
        // The length test makes the copy of six bytes below fit both sides; loopback has another
        // hardware type and drops out here.
        if (link->sll_hatype != ARPHRD_ETHER || link->sll_halen != 6)
            continue;
        NetworkAdapter adapter;
        std::memcpy(adapter.address, link->sll_addr, 6);
        if (!acceptsAdapterAddress(adapter.address, universalOnly))
            continue;
        // Copies at most 255 bytes into the zeroed array, which leaves its last byte as the
        // terminator.
        const size_t length = qMin(std::strlen(entry->ifa_name), sizeof adapter.description - 1);
        std::memcpy(adapter.description, entry->ifa_name, length);
        adapters.append(adapter);
    }
    ::freeifaddrs(list);
}

QString volumeLabel(const QString &path, int &kind)
{
    QString text = path;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStorageInfo storage(text);
    if (!storage.isValid()) {
        // Sets kind on this path too, so the caller never reads a stale value.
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
