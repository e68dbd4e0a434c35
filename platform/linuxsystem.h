// Linux answers to the system questions the program asks: the operating
// system's name from os-release, and the processor architecture from uname in
// the words the report uses. Stands in for the Windows version and system
// information calls; drive kinds are guessed from the file-system type.
#pragma once

#include <QString>

// PRETTY_NAME of the given os-release file; "Linux" when the file lacks it
// (the file format's own default); "Unknown" when the file cannot be read.
QString osReleasePrettyName(const QString &osReleaseFile);
// PRETTY_NAME of /etc/os-release, else of /usr/lib/os-release.
QString operatingSystemName();

// uname's machine word mapped: x86_64 "x64", aarch64 "arm64", i386…i686
// "x86", arm* "arm", anything else "unknown".
QString architectureName(const QString &machine);
// The running kernel's machine word (uname -m).
QString machineName();

// The drive kind of a file-system type: 3 remote, 4 CD-ROM, 5 RAM disk,
// 2 fixed for any other type on a block device, 0 when nothing is known.
int driveKindForFileSystem(const QString &fileSystemType, const QString &device);
