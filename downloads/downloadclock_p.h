// Installs the downloads window's clock, for tests. Not installed: a host
// has no use for it.
#pragma once

class DownloadClock;

// The clock DownloadClock::instance() answers. Not owned; null restores the
// system's steady clock.
void setDownloadClock(const DownloadClock *clock);
