// The worker thread of the IDE's crash-test command: it waits a second and
// then makes the process fail with a real access fault, so that the IDE's
// crash handling writes a minidump and starts the crash reporter on it.
#pragma once

#include <QThread>

class PerformanceCounter;

class CrashThread : public QThread
{
public:
    using QThread::QThread;
    ~CrashThread() override;

protected:
    // Sleeps one second, then stores to address 0. Does not return.
    void run() override;
};

// Waits the given time more exactly than the system's sleep call alone: it
// sleeps, then spins on the performance counter until the time is reached.
void preciseSleep(quint32 milliseconds);
void preciseSleep(quint32 milliseconds, const PerformanceCounter &counter);
