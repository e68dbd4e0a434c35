/*
 * Maps version information to a Windows release name by platform, then major, then minor number,
 * with product type, build and other marks settling releases that share a number. Combinations
 * without a name of their own leave the switch and get a name built from the numbers.
 */
#include "platform/windowsversion.h"

QString windowsVersionName(const WindowsVersionInfo &v)
{
    if (!v.valid)
        return QStringLiteral("Unknown");
    // Domain controllers and servers both count as not a workstation, so they share the server
    // names.
    const bool workstation = v.productType == WindowsVersionInfo::Workstation;
    if (v.platform == WindowsVersionInfo::WindowsNT) {
        switch (v.major) {
        case 3:
            return QStringLiteral("Windows NT 3.51");
        case 4:
            return QStringLiteral("Windows NT 4.0");
        case 5:
            if (v.minor == 0)
                return QStringLiteral("Windows 2000");
            if (v.minor == 1)
                return QStringLiteral("Windows XP");
            if (v.minor == 2) {
                // Version 5.2 covers several products, so the order decides: the x64 workstation
                // first, then the home server bit, then R2, and plain Server 2003 for what
                // remains.
                if (workstation && v.processorArchitecture == 9)
                    return QStringLiteral("Windows XP Professional x64 Edition");
                if (v.suiteMask & 0x8000)
                    return QStringLiteral("Windows Home Server");
                if (v.server2003R2)
                    return QStringLiteral("Windows Server 2003 R2");
                return QStringLiteral("Windows Server 2003");
            }
            break;
        case 6:
            if (v.minor == 0)
                return workstation ? QStringLiteral("Windows Vista")
                                   : QStringLiteral("Windows Server 2008");
            if (v.minor == 1)
                return workstation ? QStringLiteral("Windows 7")
                                   : QStringLiteral("Windows Server 2008 R2");
            if (v.minor == 2) {
                // Without a manifest Windows 8.1 reports 6.2; the version
                // check still tells the truth.
                if (v.minorAtLeast3)
                    return QStringLiteral("Windows 8.1");
                return workstation ? QStringLiteral("Windows 8")
                                   : QStringLiteral("Windows Server 2012");
            }
            if (v.minor == 3)
                return workstation ? QStringLiteral("Windows 8.1")
                                   : QStringLiteral("Windows Server 2012 R2");
            break;
        case 10:
            if (v.minor == 0) {
                // Only workstations are split by build: 19041 gives "Windows 10" and 22000 gives
                // "Windows 11".
                QString name = !workstation ? QStringLiteral("Windows Server 2016")
                    : v.build < 21996       ? QStringLiteral("Windows 10")
                                            : QStringLiteral("Windows 11");
                // The release is appended to server names too, and an empty one leaves no trailing
                // space.
                if (!v.releaseId.isEmpty())
                    name += QLatin1Char(' ') + v.releaseId;
                return name;
            }
            break;
        default:
            break;
        }
    } else if (v.platform == WindowsVersionInfo::Windows9x && v.major == 4) {
        if (v.minor == 0)
            return QStringLiteral("Windows 95");
        if (v.minor == 90)
            return QStringLiteral("Windows 9x 4.90");
        // Every 4.x minor other than 0 and 90 ends here, 4.10 among them.
        return QStringLiteral("Windows 98");
    }
    // Reached by unnamed versions: NT 6.4 becomes "Windows 6.4" on a workstation and "Windows
    // Server 6.4" otherwise. The Win32s platform comes here as well and never gets the server
    // form.
    const QString numbers = QStringLiteral("%1.%2").arg(v.major).arg(v.minor);
    if (v.platform == WindowsVersionInfo::WindowsNT && !workstation)
        return QStringLiteral("Windows Server ") + numbers;
    return QStringLiteral("Windows ") + numbers;
}
