// The clock progress bars time their tasks by, for tests. Not installed: a
// host has no use for it.
#pragma once

#include <QtGlobal>

// Milliseconds on a clock that never goes back, read by every
// TextProgressBar when a task begins and ends; null restores the system's
// steady clock.
void setTextProgressBarClock(qint64 (*milliseconds)());
