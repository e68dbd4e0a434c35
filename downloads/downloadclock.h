// The clock the downloads window reads to tell the time remaining; tests
// install their own.
#pragma once

#include <QtGlobal>

class DownloadClock
{
public:
    virtual ~DownloadClock() = default;
    // Milliseconds on a clock that never goes back.
    virtual qint64 milliseconds() const = 0;

    // The clock in use: the system's steady clock unless a test installed
    // one (downloadclock_p.h).
    static const DownloadClock *instance();
};
