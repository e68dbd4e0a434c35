// The downloader on Qt's network access manager, on the GUI thread: http and
// https (TLS errors fail the download), file: addresses, an HTTP proxy from
// the options or the system's. A resume asks for a Range and accepts only a
// 206 that starts at the offset, or a 200 that sends the whole file again.
// It lives in the library of Qt Network's users (libzorvan_network.so),
// which no level links: createDownloader() loads it, in a thread of its
// own, with the first one.
#pragma once

#include "downloads/downloader.h"

#include <QPointer>
#include <QTimer>

class QNetworkReply;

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

private slots:
    void readData();
    void readFinished();
    void timedOut();
    // Delivers what came while the data was held.
    void release();

private:
    // Checks the reply's status and range once its header is in; false
    // (with the attempt failed) when the reply is refused.
    bool acceptReply();
    // Hands on what the reply holds, block by block, until it is empty,
    // held or dropped.
    void deliverAvailable();
    void fail(const QString &text);

    QPointer<QNetworkReply> m_reply;
    QTimer m_timeout;
    qint64 m_offset = 0;
    bool m_accepted = false;
    qint64 m_received = 0; // body bytes of this reply handed on
    QString m_errorText;
    bool m_held = false;
    bool m_finishPending = false; // the reply ended while held
};
