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

    // The clock in use: the system's steady clock unless one was installed.
    // Not owned; null restores the system's.
    static const DownloadClock *instance();
    static void setInstance(const DownloadClock *clock);
};
