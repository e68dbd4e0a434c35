#include "platform/crashthread.h"

#include "platform/performancecounter.h"

#include <cstdint>

CrashThread::~CrashThread() = default;

void CrashThread::run()
{
    preciseSleep(1000);
    // The fault must be a real SIGSEGV in this thread, so the store goes
    // through a volatile pointer that the compiler may neither drop nor
    // replace by a trap instruction of its own.
    volatile std::uint32_t *volatile target = nullptr;
    *target = 0xCAFEBABE;
}

void preciseSleep(quint32 milliseconds)
{
    preciseSleep(milliseconds, PerformanceCounter::system());
}

void preciseSleep(quint32 milliseconds, const PerformanceCounter &counter)
{
    const qint64 frequency = counter.frequency();
    qint64 target = 0;
    if (frequency > 0)
        target = counter.counter() + qint64(milliseconds) * frequency / 1000;
    counter.sleep(milliseconds);
    if (frequency <= 0)
        return;
    // The sleep call may come back early; make up the rest without yielding.
    while (counter.counter() < target) {
    }
}
