// Stands in for the Windows high-resolution performance counter and the
// system's millisecond sleep call, on the monotonic clock of Linux. A seam,
// so that the crash-test thread's precise sleep can be checked against a
// counter that sleeps short or has no frequency.
#pragma once

#include <QtGlobal>

class PerformanceCounter
{
public:
    virtual ~PerformanceCounter();

    // Counts per second; 0 or less when the machine has no such counter.
    virtual qint64 frequency() const = 0;
    // The current count.
    virtual qint64 counter() const = 0;
    // The system's sleep call: waits about the given time, possibly less.
    virtual void sleep(quint32 milliseconds) const = 0;

    // The monotonic clock in nanoseconds (frequency 1e9) and nanosleep.
    static const PerformanceCounter &system();
};
