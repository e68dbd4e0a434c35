// Small questions to the operating system (its name, the processor, the
// network adapters, drives, environment variables) and requests to the
// desktop to open a link or a prefilled mail. Stateless; nothing throws.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The operating system's name, as the crash report shows it ("Debian
// GNU/Linux 12 (bookworm)"); "Unknown" when it cannot be told.
QString windowsVersionName();
// The registry's release identifier; Linux keeps none, so always empty.
QString windowsReleaseId();
// "x64", "arm64", "x86", "arm" or "unknown".
QString processorArchitectureName();
// Whether the features of Windows 7 and later (taskbar progress) exist here.
bool isWindows7OrLater();
int processorCount();
// The variable's value; `defaultValue` only when it does not exist at all.
QString environmentValue(const QString &name, const QString &defaultValue = QString());

struct NetworkAdapter
{
    unsigned char address[6] = {};
    char description[256] = {}; // always ended by a zero byte
};
// Appends the Ethernet and wireless adapters; with `universalOnly`, those
// whose address has the locally administered bit (0x02 of the first byte)
// are left out.
void networkAdapters(QList<NetworkAdapter> &adapters, bool universalOnly);
// Whether an adapter with this address belongs in the list.
bool acceptsAdapterAddress(const unsigned char address[6], bool universalOnly);

// The label of the volume holding the path (null when it cannot be read) and
// its kind: 1 removable, 2 fixed, 3 remote, 4 CD-ROM, 5 RAM disk, 0 other.
QString volumeLabel(const QString &path, int &kind);

// Asks the desktop to open the link; true when it accepted.
bool openUrl(const QString &text);
// "mailto:" with the subject and body percent-encoded, so that "&", "#",
// "%" and line ends in them survive.
QUrl mailToUrl(const QString &address, const QString &subject, const QString &body);
bool sendMailTo(const QString &address, const QString &subject, const QString &body);
