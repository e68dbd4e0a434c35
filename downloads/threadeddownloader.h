// A downloader whose transfer runs in a worker thread of its own: the worker
// posts each block of data to the downloader object on the GUI thread as a
// DownloadDataEvent, so that dataReceived and downloadProgress are emitted
// there, in order, and downloadComplete follows from the thread's end. The
// transport (transfer and cleanup) is the subclass's.
#pragma once

#include "downloads/downloader.h"

#include <QEvent>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// One block of received data on its way from the worker to the GUI thread.
class DownloadDataEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(9000);

    DownloadDataEvent(QByteArray block, int attempt)
        : QEvent(EventType), m_block(std::move(block)), m_attempt(attempt)
    {
    }

    const QByteArray &block() const { return m_block; }
    // The start call the block belongs to; blocks of an earlier one are
    // dropped.
    int attempt() const { return m_attempt; }

private:
    QByteArray m_block;
    int m_attempt;
};

class ThreadedDownloader;

// Runs the downloader's transfer and then its cleanup.
class ThreadedDownloaderThread : public QThread
{
    Q_OBJECT
public:
    explicit ThreadedDownloaderThread(ThreadedDownloader *downloader);

protected:
    void run() override;

private:
    ThreadedDownloader *m_downloader;
};

class ThreadedDownloader : public Downloader
{
    Q_OBJECT
public:
    // The most bytes the worker lets wait for the GUI thread; a fast server
    // then waits for the disk instead of filling memory with the file.
    static constexpr qint64 MaxBytesInFlight = qint64(4) << 20;
    // The largest block one event carries.
    static constexpr int BlockSize = 32768;

    explicit ThreadedDownloader(QObject *parent = nullptr);
    // Stops a running transfer and waits for its thread, which ends at once.
    ~ThreadedDownloader() override;

    // Takes the options, then starts the worker thread. A transfer still
    // running is stopped first; nothing of it reaches the owner any more.
    int start(const QUrl &url, qint64 offset) override;
    // Stops the transfer; it then completes with an error.
    void abort() override;
    QString errorString() const override;

    // The worker thread has finished (or never started).
    virtual bool isFinished() const;
    // Bytes the worker posted that the GUI thread has not handled yet.
    qint64 bytesInFlight() const;

protected:
    // The transfer itself, in the worker thread: returns true when every
    // byte was delivered; otherwise sets the error text. Between steps and
    // blocks it gives up when isCancelled().
    virtual bool transfer() = 0;
    // Frees the transfer's resources, in the worker thread after transfer.
    virtual void cleanup() = 0;
    // Called on the GUI thread by abort and the destructor, after the
    // cancelled flag is set: wakes a transfer that waits for the network.
    virtual void wakeTransfer() {}

    // For transfer, in the worker thread.
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    void setErrorText(const QString &text) { m_errorText = text; }
    // Sets, before the first block of an attempt is posted, where in the
    // file the attempt's data begins and how many bytes it will deliver
    // (-1 while unknown).
    void setResponse(qint64 dataOffset, qint64 contentLength);
    // Posts one block to the GUI thread; waits first while MaxBytesInFlight
    // bytes are not yet handled there, unless the transfer is cancelled.
    // False when cancelled.
    bool postBlock(QByteArray block);
    // Cancels a running transfer, wakes it and waits for the thread. A
    // subclass calls it in its destructor, while its transfer still exists.
    void stopThread();

    // Copied by start, read by the worker.
    QUrl m_url;
    qint64 m_offset = 0;
    QString m_userAgent;
    QString m_proxyHost;
    int m_proxyPort = 0;
    int m_timeoutMs = 0;
    bool m_allowCaching = false;

private slots:
    void threadFinished();

protected:
    void customEvent(QEvent *event) override;

private:
    friend class ThreadedDownloaderThread;
    void releaseBytes(qint64 bytes);

    ThreadedDownloaderThread *m_thread;
    std::atomic_bool m_cancelled{false};
    std::atomic<qint64> m_contentLength{-1};
    std::atomic<qint64> m_responseOffset{0};
    QString m_errorText; // written by the worker, read after its end
    int m_attempt = 0;
    int m_workerAttempt = 0; // set by start before the thread runs
    qint64 m_received = 0; // bytes handed on in this attempt
    // Finished signals of stopped transfers still queued: dropped.
    int m_runsUnreported = 0;
    int m_staleFinishes = 0;

    mutable QMutex m_flowMutex;
    QWaitCondition m_flowCondition;
    qint64 m_bytesInFlight = 0; // guarded by m_flowMutex
    bool m_workerWaiting = false; // guarded by m_flowMutex
};
