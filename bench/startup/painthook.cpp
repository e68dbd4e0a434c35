// Preloaded into a program to time its start to its first paint, whatever
// the program: when a top-level window has finished its first paint, the
// hook writes the process's CPU seconds and the monotonic clock's seconds,
// "cpu clock\n", to the file descriptor named by ZORVAN_FIRST_PAINT_FD. The
// program goes on as it would; with ZORVAN_FIRST_PAINT_EXIT=1 it is ended
// there at once, so that an instruction count (callgrind) stops at the first
// paint too.
//
// A window paints while it handles an expose event or an update request, and
// a program may end its event loop from inside that paint (the example
// hosts do), so the hook handles those events itself, from the application's
// event filter, and reports as soon as one of them has painted a top-level
// window. A paint outside them (a direct repaint) is reported at the event
// loop's next turn.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

double clockSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void reportFirstPaint()
{
    const double cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = clockSeconds(CLOCK_MONOTONIC);
    if (const char *fd = getenv("ZORVAN_FIRST_PAINT_FD")) {
        char line[64];
        const int length = std::snprintf(line, sizeof line, "%.6f %.6f\n", cpu, wall);
        if (write(atoi(fd), line, size_t(length)) != length)
            std::perror("first paint report");
    }
    const char *exitNow = getenv("ZORVAN_FIRST_PAINT_EXIT");
    if (exitNow && exitNow[0] == '1')
        _exit(0);
}

class FirstPaintWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_reported)
            return false;
        const bool window = watched->isWindowType()
                            || (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow());
        switch (event->type()) {
        case QEvent::Paint:
            if (window && watched->isWidgetType() && !m_painted) {
                m_painted = true;
                if (!m_handling)
                    QTimer::singleShot(0, this, &FirstPaintWatch::report);
            }
            return false;
        case QEvent::Expose:
        case QEvent::UpdateRequest:
            if (!window || m_handling)
                return false;
            m_handling = true;
            watched->event(event);
            m_handling = false;
            if (m_painted)
                report();
            return true;
        default:
            return false;
        }
    }

private:
    void report()
    {
        if (!m_reported) {
            m_reported = true;
            reportFirstPaint();
        }
    }

    bool m_painted = false;
    bool m_handling = false;
    bool m_reported = false;
};

void watchForFirstPaint()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaintWatch);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForFirstPaint)
