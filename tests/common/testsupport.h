// Small helpers shared by the test suites: where the sources and the build
// tree are, files in one call, waiting on the event loop.
#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/resource.h>
#include <time.h>

namespace testsupport {

inline QString sourceDir() { return QStringLiteral(ZORVAN_SOURCE_DIR); }
inline QString binaryDir() { return QStringLiteral(ZORVAN_BINARY_DIR); }

// Writes the bytes to a new file and gives its path back.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Processes events until the condition holds; false when it did not within
// the (generous) limit, so that a fault fails the test instead of hanging it.
inline bool waitUntil(const std::function<bool()> &condition, int limitMs = 120000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Delivers every event posted to this thread before the call: Qt delivers a
// thread's posted events (queued signals and calls among them) in the order
// they were posted, so a call queued now runs after them all. What a thread
// that has ended, or a timer that fired, posted is then in. False when the
// queue did not reach it within the hang guard.
inline bool deliverPostedEvents(int hangGuardMs = 120000)
{
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
            QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return waitUntil([reached] { return *reached; }, hangGuardMs);
}

// Runs the event loop until every timer due within ms from now has fired:
// Qt fires the timers that are due in the order they fell due, so a timer
// started now for ms fires after them. False when it did not fire within
// the hang guard.
inline bool passTimersDueWithin(int ms, int hangGuardMs = 120000)
{
    auto fired = std::make_shared<bool>(false);
    QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), [fired] { *fired = true; });
    return waitUntil([fired] { return *fired; }, hangGuardMs);
}

// Waits until the child has written a whole line to its read channel, or
// has ended; true when a line is there. The bound guards a hang only: a
// program's start takes many seconds on a loaded machine.
inline bool waitForLine(QProcess &process, int hangGuardMs = 300000)
{
    const QDeadlineTimer deadline(hangGuardMs);
    if (process.state() == QProcess::Starting)
        process.waitForStarted(int(deadline.remainingTime()));
    while (!process.canReadLine()) {
        if (process.state() != QProcess::Running || deadline.hasExpired())
            return process.canReadLine();
        process.waitForReadyRead(int(deadline.remainingTime()));
    }
    return true;
}

// Processor time, in milliseconds, for a bound on work that must hold on a
// loaded machine, where the wall clock runs on while others work: the
// calling thread's, and that of this process's ended and reaped children.
inline qint64 threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

inline qint64 childrenCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
        + (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) / 1000;
}

} // namespace testsupport
