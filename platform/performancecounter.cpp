#include "platform/performancecounter.h"

#include <cerrno>
#include <ctime>

PerformanceCounter::~PerformanceCounter() = default;

namespace {

class MonotonicCounter final : public PerformanceCounter
{
public:
    qint64 frequency() const override { return 1000000000; }

    qint64 counter() const override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    void sleep(quint32 milliseconds) const override
    {
        timespec wait{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
        // A signal cuts the wait short; the system sleep call it stands in for
        // is not interrupted, so carry on with what is left.
        while (nanosleep(&wait, &wait) == -1 && errno == EINTR) {
        }
    }
};

} // namespace

const PerformanceCounter &PerformanceCounter::system()
{
    static const MonotonicCounter counter;
    return counter;
}
