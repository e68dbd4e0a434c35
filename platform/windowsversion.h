// The naming of Windows releases from their version information. Linux never
// asks it of the running machine; it stays as a pure function because report
// texts and tests that read Windows machines' data use the same names.
#pragma once

#include <QString>

struct WindowsVersionInfo
{
    enum Platform { Win32s = 0, Windows9x = 1, WindowsNT = 2 };
    enum ProductType { Workstation = 1, DomainController = 2, Server = 3 };

    bool valid = false; // false: the version information could not be read
    int platform = WindowsNT;
    int major = 0;
    int minor = 0;
    int build = 0;
    quint16 suiteMask = 0; // 0x8000: home server
    int productType = Workstation;
    int processorArchitecture = 0; // 9: x64
    bool server2003R2 = false; // the system metric for Server 2003 R2
    bool minorAtLeast3 = false; // the version check that tells 8.1 from 8
    QString releaseId; // "ReleaseId" of the registry, may be empty
};

// "Windows 10 2004", "Windows Server 2016", "Windows 6.4" …; "Unknown" when
// the information is not valid.
QString windowsVersionName(const WindowsVersionInfo &info);
