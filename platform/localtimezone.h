// Keeps the local time zone read once per process. With no TZ set, the C
// library checks /etc/localtime (a stat) on every mktime and tzset, and Qt
// calls tzset for every local-time conversion, so a build log that stamps each
// message and a history that converts each entry pay a file-system call per
// item. Pinning TZ to the zone file makes the library keep what it read; a
// watcher on the file and its folder re-reads the zone when a time-zone
// change replaces the file. A TZ the user set is left alone (the library
// already keeps it).
//
// A QCoreApplication pins and watches on its own (a start-up function of this
// library); programs without one may call pin() themselves.
#pragma once

#include <QByteArray>

namespace LocalTimeZone {

// Sets TZ to ":<zone file>" when no TZ is set, reads the zone and notes
// the file it came from. Calling it again takes up a TZ set since.
void pin();
// The zone file the pinned zone was read from; empty when TZ names no file
// (a user's "UTC0" or "Europe/Berlin" is not watched).
QByteArray zoneFile();
// Re-reads the zone when its file is not the one last read (a new file in
// its place, or a changed one); true when it was re-read.
bool refreshIfChanged();

} // namespace LocalTimeZone
