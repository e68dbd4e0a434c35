// The exported lines' clock, for tests. Not installed: a host has no use for
// it.
#pragma once

#include <QDateTime>

#include <functional>

// The clock the suggested names read; an empty one restores the local time.
void setExportClock(std::function<QDateTime()> clock);
