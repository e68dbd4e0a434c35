/*
 * Runs a subclass's transfer() on a worker thread and hands its blocks to this object's thread as
 * posted events. start() fills in the request before the thread runs; postBlock() then holds the
 * worker back while too many bytes are in flight, and customEvent() returns those bytes and emits
 * the data. threadFinished() reports the end. Attempt numbers and the count of unreported runs
 * keep the leftovers of a replaced transfer out of the new one.
 */
#include "downloads/threadeddownloader.h"
#include "downloads/threadeddownloader_p.h"

#include "downloads/internetoptions.h"
#include "settings/environmentpropertyvalue.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>

#include <exception>

ThreadedDownloaderThread::ThreadedDownloaderThread(ThreadedDownloader *downloader)
    : QThread(downloader), m_downloader(downloader)
{
}

void ThreadedDownloaderThread::run()
{
    // An exception may not leave a thread: it becomes the attempt's error.
    try {
        if (!m_downloader->transfer() && m_downloader->m_errorText.isEmpty())
            m_downloader->m_errorText = QStringLiteral("The transfer failed");
    } catch (const std::exception &failure) {
        m_downloader->m_errorText = QString::fromLocal8Bit(failure.what());
    } catch (...) {
        m_downloader->m_errorText = QStringLiteral("The transfer failed");
    }
    // Reached after a caught exception too, still on the worker thread and before its finished
    // signal.
    m_downloader->cleanup();
}

ThreadedDownloader::ThreadedDownloader(QObject *parent)
    : Downloader(parent), m_thread(new ThreadedDownloaderThread(this))
{
    // The worker emits finished while this object belongs to another thread, so the automatic
    // connection queues the slot. That delay is why start() must count runs not yet reported.
    connect(m_thread, &QThread::finished, this, &ThreadedDownloader::threadFinished);
}

ThreadedDownloader::~ThreadedDownloader()
{
    // A subclass stops the thread in its own destructor, while its transfer
    // still exists; this only catches a subclass that did not.
    stopThread();
}

void ThreadedDownloader::stopThread()
{
    if (m_thread->isRunning()) {
        m_cancelled.store(true, std::memory_order_release);
        {
            // Taking the mutex closes the gap between the worker's test of the flag and its wait
            // in postBlock(); a wake-up falling into that gap would be lost.
            QMutexLocker lock(&m_flowMutex);
            m_flowCondition.wakeAll();
        }
        wakeTransfer();
    }
    m_thread->wait();
}

int ThreadedDownloader::start(const QUrl &url, qint64 offset)
{
    if (m_runsUnreported > 0) {
        // The earlier transfer ends now; its blocks carry an older attempt
        // number and its finished signal is still queued: both are dropped.
        stopThread();
        // With one run unreported this becomes 1, and the count below rises to 2. The first queued
        // finish lowers them to 0 and 1 and is swallowed; the second reports the new attempt.
        m_staleFinishes = m_runsUnreported;
    } else {
        // Its finished signal came, but the thread may still be ending.
        m_thread->wait();
    }
    const InternetOptions &options = InternetOptions::instance();
    m_url = url;
    m_offset = qMax<qint64>(0, offset);
    m_dataOffset = m_offset;
    m_userAgent = userAgent();
    m_proxyHost = options.proxyHost()->value().trimmed();
    m_proxyPort = options.proxyPort()->toInt();
    m_timeoutMs = transferTimeout();
    m_allowCaching = allowCaching;
    m_errorText.clear();
    m_contentLength.store(-1);
    m_responseOffset.store(m_offset);
    // m_bytesInFlight is not reset with the rest: old blocks still queued give their bytes back in
    // customEvent().
    m_received = 0;
    m_workerAttempt = ++m_attempt;
    // Cleared only after both branches above have waited for the old thread, which would otherwise
    // miss its cancellation and run on.
    m_cancelled.store(false, std::memory_order_release);
    ++m_runsUnreported;
    networkLog(QStringLiteral("start: %1 (offset = %2)").arg(url.toString()).arg(m_offset));
    m_thread->start(QThread::InheritPriority);
    return 0;
}

// Does not wait for the worker. An attempt not yet reported still ends with
// downloadComplete(true), from threadFinished().
void ThreadedDownloader::abort()
{
    m_cancelled.store(true, std::memory_order_release);
    {
        QMutexLocker lock(&m_flowMutex);
        m_flowCondition.wakeAll();
    }
    if (!isFinished())
        wakeTransfer();
}

QString ThreadedDownloader::errorString() const
{
    return m_errorText;
}

bool ThreadedDownloader::isFinished() const
{
    return !m_thread->isRunning();
}

qint64 ThreadedDownloader::bytesInFlight() const
{
    QMutexLocker lock(&m_flowMutex);
    return m_bytesInFlight;
}

namespace {

// The downloaders whose worker waits for the GUI thread, for tests.
QMutex waitingWorkersMutex;
QSet<const ThreadedDownloader *> waitingWorkers;

// postBlock() calls this with m_flowMutex held, so the lock here is the inner one; code holding it
// must not take m_flowMutex.
void setWorkerWaiting(const ThreadedDownloader *downloader, bool waiting)
{
    QMutexLocker lock(&waitingWorkersMutex);
    if (waiting)
        waitingWorkers.insert(downloader);
    else
        waitingWorkers.remove(downloader);
}

} // namespace

bool threadedDownloaderWorkerWaiting(const ThreadedDownloader &downloader)
{
    QMutexLocker lock(&waitingWorkersMutex);
    return waitingWorkers.contains(&downloader);
}

// Belongs before the first postBlock() of an attempt, as customEvent() takes the data offset when
// the first block arrives.
void ThreadedDownloader::setResponse(qint64 dataOffset, qint64 contentLength)
{
    m_responseOffset.store(dataOffset);
    m_contentLength.store(contentLength);
}

bool ThreadedDownloader::postBlock(QByteArray block)
{
    const qint64 size = block.size();
    {
        QMutexLocker lock(&m_flowMutex);
        // A block larger than the limit still passes once nothing is in flight; without the first
        // test it would wait forever. The loop tests again after each wake-up, since one release
        // may not free enough room.
        while (m_bytesInFlight > 0 && m_bytesInFlight + size > MaxBytesInFlight && !isCancelled()) {
            m_workerWaiting = true;
            setWorkerWaiting(this, true);
            m_flowCondition.wait(&m_flowMutex);
            setWorkerWaiting(this, false);
            m_workerWaiting = false;
        }
        if (isCancelled())
            return false;
        // Counted before the event is posted, so the receiver cannot subtract the bytes before
        // they were added.
        m_bytesInFlight += size;
    }
    QCoreApplication::postEvent(this, new DownloadDataEvent(std::move(block), m_workerAttempt));
    return true;
}

void ThreadedDownloader::releaseBytes(qint64 bytes)
{
    QMutexLocker lock(&m_flowMutex);
    m_bytesInFlight -= bytes;
    if (m_workerWaiting)
        m_flowCondition.wakeAll();
}

void ThreadedDownloader::customEvent(QEvent *event)
{
    if (event->type() != DownloadDataEvent::EventType) {
        Downloader::customEvent(event);
        return;
    }
    const auto *data = static_cast<DownloadDataEvent *>(event);
    // Comes before the test for stale blocks: a dropped block must give its bytes back too, or the
    // next attempt would start with less room.
    releaseBytes(data->block().size());
    // Blocks of a stopped transfer, or that come after abort, are dropped.
    if (data->attempt() != m_attempt || isCancelled())
        return;
    if (m_received == 0)
        m_dataOffset = m_responseOffset.load();
    m_received += data->block().size();
    emit dataReceived(data->block());
    // The owner may have aborted or restarted in its slot.
    if (data->attempt() != m_attempt || isCancelled())
        return;
    emit downloadProgress(m_received, m_contentLength.load());
}

void ThreadedDownloader::threadFinished()
{
    --m_runsUnreported;
    if (m_staleFinishes > 0) {
        --m_staleFinishes;
        return;
    }
    // An abort() that comes after the worker has ended but before this slot runs still turns the
    // attempt into an error. A text set by the transfer itself is kept.
    const bool cancelled = isCancelled();
    if (cancelled && m_errorText.isEmpty())
        m_errorText = QStringLiteral("Operation canceled");
    const bool error = cancelled || !m_errorText.isEmpty();
    networkLog(QStringLiteral("threadFinished: (error = %1) %2").arg(error ? 1 : 0).arg(m_errorText));
    emit downloadComplete(error);
}
