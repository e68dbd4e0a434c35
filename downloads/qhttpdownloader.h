// The downloader on Qt's network access manager: http and https (TLS errors
// fail the download), file: addresses, an HTTP proxy from the options or the
// system's. A resume asks for a Range and accepts only a 206 that starts at
// the offset, or a 200 that sends the whole file again.
// The manager and its replies live in a network thread of this library's
// own, made with the first downloader: every read of a reply, and the copy
// Qt makes of its bytes there, happens off the GUI thread. The downloader on
// the GUI thread only takes what that thread hands over, as queued signals:
// the blocks (shared, never copied), the progress, the log lines and the
// end. It lives in the library of Qt Network's users
// (libzorvan_network.so), which no level links: createDownloader() loads
// it, in a thread of its own, with the first one.
#pragma once

#include "downloads/downloader.h"

#include <QPointer>
#include <QTimer>

#include <deque>

class QNetworkReply;

// One downloader's transfer, in the network thread: asks for the address,
// checks the reply, reads it and hands each block on as a message. It reads
// no further while the data is held or while MaxBytesInFlight bytes wait
// for the GUI thread; the reply's bounded buffer then stops the socket.
class QHttpTransfer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxBytesInFlight = qint64(4) << 20;
    enum Kind { Block, Progress, Log, End };

    QHttpTransfer();
    ~QHttpTransfer() override;

    // All in the network thread, invoked from the GUI thread.
    void start(int attempt, const QUrl &url, qint64 offset, const QByteArray &userAgent, bool allowCaching,
               const QString &proxyHost, int proxyPort, int timeoutMs, bool log);
    void stop();
    void setHeld(bool held);
    // The GUI thread has handed on bytes of the attempt.
    void consumed(int attempt, qint64 bytes);

signals:
    // Block: the bytes and where in the file the data begins; Progress:
    // done and total; Log: the text; End: second 1 on an error, the text.
    void message(int attempt, int kind, const QByteArray &bytes, qint64 first, qint64 second,
                 const QString &text);

private:
    bool stalled() const { return m_held || m_inFlight >= MaxBytesInFlight; }
    void restartTimer();
    // Reads on, and ends a reply that finished meanwhile, once no longer
    // stalled.
    void resume();
    void readData();
    void readFinished();
    bool acceptReply();
    void deliverAvailable();
    void fail(const QString &text);
    void log(const QString &text);
    void end(bool error, const QString &text);

    QPointer<QNetworkReply> m_reply;
    QTimer m_timeout{ this }; // a child, so that it moves to the thread too
    int m_attempt = 0;
    qint64 m_offset = 0;
    qint64 m_dataOffset = 0;
    int m_timeoutMs = 0;
    bool m_log = false;
    bool m_accepted = false;
    qint64 m_received = 0; // body bytes of this reply handed on
    qint64 m_inFlight = 0; // of those, not yet handed on by the GUI thread
    bool m_held = false;
    bool m_finishPending = false; // the reply ended while stalled
};

class QHttpDownloader : public Downloader
{
    Q_OBJECT
public:
    explicit QHttpDownloader(QObject *parent = nullptr);
    ~QHttpDownloader() override;

    int start(const QUrl &url, qint64 offset) override;
    void abort() override;
    QString errorString() const override;
    bool setHeld(bool held) override;

private:
    // What the network thread handed over, in its order.
    struct Message
    {
        int kind; // a QHttpTransfer::Kind
        QByteArray bytes;
        qint64 first;
        qint64 second;
        QString text;
    };
    void take(int attempt, Message message);
    // Hands on the messages in order until none is left or the data is held.
    void deliver();

    QHttpTransfer *m_transfer; // in the network thread
    std::deque<Message> m_pending;
    int m_attempt = 0;
    bool m_running = false;
    bool m_held = false;
    bool m_delivering = false;
    QString m_errorText;
};
