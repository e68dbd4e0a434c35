// The clock a removal judges by whether a file has settled, for tests. Not
// installed: a host has no use for it.
#pragma once

#include <QtGlobal>

// Nanoseconds since 1970 on the clock file times are taken from, read by
// InstallTransaction::begin for each file it is to remove; null restores
// the system's real-time clock.
void setInstallTransactionClock(qint64 (*nanosecondsSinceEpoch)());
