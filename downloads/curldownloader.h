// The threaded downloader's transport on libcurl: http and https (TLS
// errors fail the download), file: addresses, an HTTP proxy from the options
// or the system's (the *_proxy variables). A resume asks for a Range and
// accepts only a 206 that starts at the offset, or a 200 that sends the
// whole file again, as the network downloader does. The only file of the
// library that talks to libcurl, and a library of its own
// (libzorvan_curltransport.so) that createDownloader loads, in a thread of
// its own, when the first threaded downloader is made, so that no host pays
// for loading libcurl up front.
#pragma once

#include "downloads/threadeddownloader.h"

#include <QElapsedTimer>
#include <QMutex>

#include <cstddef>
#include <memory>

class CurlDownloader : public ThreadedDownloader
{
    Q_OBJECT
public:
    explicit CurlDownloader(QObject *parent = nullptr);
    ~CurlDownloader() override;

protected:
    bool transfer() override;
    void cleanup() override;
    void wakeTransfer() override;

private:
    struct Handles;

    // libcurl's callbacks; the last argument is the downloader.
    static std::size_t writeCallback(char *data, std::size_t size, std::size_t count, void *downloader);
    static std::size_t headerCallback(char *data, std::size_t size, std::size_t count, void *downloader);

    bool receive(const char *data, qint64 size);
    void header(const QByteArray &line);
    // Checks the status and range once the header is in; false (with the
    // error text set) when the reply is refused.
    bool acceptResponse();
    bool fail(const QString &text);

    // Guards the handles' lifetime against wakeTransfer on the GUI thread.
    QMutex m_handleMutex;
    std::unique_ptr<Handles> m_handles;

    // The worker's state of one transfer.
    QElapsedTimer m_sinceData;
    QByteArray m_contentRange;
    QByteArray m_reason;
    qint64 m_received = 0;
    qint64 m_length = -1;
    bool m_accepted = false;
    bool m_refused = false;
};
