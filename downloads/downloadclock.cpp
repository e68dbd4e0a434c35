/*
 * Keeps one process-wide clock pointer, which instance() consults on every call before it falls
 * back to the steady timer.
 */
#include "downloads/downloadclock.h"
#include "downloads/downloadclock_p.h"

#include <QElapsedTimer>

namespace {

class SteadyClock : public DownloadClock
{
public:
    SteadyClock() { m_timer.start(); }
    qint64 milliseconds() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

const DownloadClock *s_installed = nullptr;

} // namespace

const DownloadClock *DownloadClock::instance()
{
    // Starts counting at the first call, so only differences between readings mean anything.
    static const SteadyClock steady;
    return s_installed ? s_installed : &steady;
}

void setDownloadClock(const DownloadClock *clock)
{
    s_installed = clock;
}
