#include "downloads/qhttpdownloader.h"

#include "downloads/internetoptions.h"
#include "settings/environmentpropertyvalue.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

namespace {

constexpr qint64 ReadBufferSize = 4 << 20;

// The thread every network downloader's transfer runs in, made with the
// first downloader on the GUI thread and ended before the application
// object starts to come apart, which TLS sockets do not survive quietly.
QThread *networkThread()
{
    static QThread *thread = nullptr;
    if (!thread) {
        thread = new QThread;
        thread->setObjectName(QStringLiteral("Zorvan network"));
        thread->start();
        qAddPostRoutine([] {
            thread->quit();
            thread->wait();
            delete thread;
            thread = nullptr;
        });
    }
    return thread;
}

// One manager for every download, in the network thread; its connections
// are kept alive between downloads from the same server. Only ever used
// there, and deleted there as the thread ends.
QNetworkAccessManager *networkManager()
{
    static QNetworkAccessManager *manager = nullptr;
    if (!manager) {
        manager = new QNetworkAccessManager;
        QThread *thread = QThread::currentThread();
        QObject::connect(thread, &QThread::finished, thread, [] {
            delete manager;
            manager = nullptr;
        }, Qt::DirectConnection);
    }
    return manager;
}

QNetworkProxy proxyFor(const QUrl &url, const QString &host, int port)
{
    if (!host.isEmpty())
        return QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port));
    const QList<QNetworkProxy> system = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    return system.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : system.first();
}

// Ends a reply that is no longer wanted. It is deleted, never aborted: the
// reply's end stops the transfer all the same, whereas an abort reports an
// error of its own, and when the reply's own error (a 404 the downloader
// refused on its status) is still on its way from Qt's HTTP thread, Qt
// takes the second error for an internal fault and says so.
void dropReply(QNetworkReply *reply, QObject *receiver)
{
    reply->disconnect(receiver);
    reply->deleteLater();
}

} // namespace

QHttpTransfer::QHttpTransfer()
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_reply)
            fail(QStringLiteral("No data received for %1 seconds").arg(qMax(1, m_timeoutMs / 1000)));
    });
}

QHttpTransfer::~QHttpTransfer()
{
    if (m_reply)
        dropReply(m_reply, this);
}

void QHttpTransfer::start(int attempt, const QUrl &url, qint64 offset, const QByteArray &userAgent,
                          bool allowCaching, const QString &proxyHost, int proxyPort, int timeoutMs, bool log)
{
    if (m_reply)
        dropReply(m_reply, this);
    m_attempt = attempt;
    m_offset = offset;
    m_dataOffset = offset;
    m_timeoutMs = timeoutMs;
    m_log = log;
    m_accepted = false;
    m_received = 0;
    m_inFlight = 0;
    m_finishPending = false;

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", userAgent);
    request.setRawHeader("Keep-Alive", "300");
    request.setRawHeader("Connection", "Keep-Alive");
    if (!allowCaching) {
        request.setRawHeader("Cache-Control", "no-cache, no-store, must-revalidate");
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    }
    if (m_offset > 0)
        request.setRawHeader("Range", QByteArrayLiteral("bytes=") + QByteArray::number(m_offset) + '-');
    // Redirects are followed, but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);

    QNetworkAccessManager *manager = networkManager();
    if (isHttpUrl(url))
        manager->setProxy(proxyFor(url, proxyHost, proxyPort));
    m_reply = manager->get(request);
    m_reply->setParent(this);
    // Bounded, so that a fast server waits for the disk instead of filling
    // memory with the file.
    m_reply->setReadBufferSize(ReadBufferSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &QHttpTransfer::readData);
    connect(m_reply, &QNetworkReply::finished, this, &QHttpTransfer::readFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
        if (!m_reply || (!m_accepted && !acceptReply()))
            return;
        restartTimer();
        emit message(m_attempt, Progress, QByteArray(), done, total, QString());
    });
    m_timeout.stop();
    restartTimer();
}

void QHttpTransfer::restartTimer()
{
    // A stalled transfer takes no bytes it could be timed on.
    if (m_timeoutMs > 0 && !stalled())
        m_timeout.start(m_timeoutMs);
}

void QHttpTransfer::stop()
{
    m_timeout.stop();
    m_finishPending = false;
    if (m_reply) {
        dropReply(m_reply, this);
        m_reply = nullptr;
    }
}

void QHttpTransfer::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    if (stalled()) {
        m_timeout.stop();
        return;
    }
    resume();
}

void QHttpTransfer::resume()
{
    if (!m_reply)
        return;
    restartTimer();
    readData();
    if (m_finishPending && m_reply && !stalled()) {
        m_finishPending = false;
        readFinished();
    }
}

void QHttpTransfer::consumed(int attempt, qint64 bytes)
{
    if (attempt != m_attempt)
        return;
    const bool wasStalled = stalled();
    m_inFlight -= bytes;
    if (wasStalled && !stalled())
        resume();
}

void QHttpTransfer::log(const QString &text)
{
    if (m_log)
        emit message(m_attempt, Log, QByteArray(), 0, 0, text);
}

void QHttpTransfer::end(bool error, const QString &text)
{
    emit message(m_attempt, End, QByteArray(), 0, error ? 1 : 0, text);
}

bool QHttpTransfer::acceptReply()
{
    const QUrl url = m_reply->url();
    if (!isHttpUrl(url)) {
        // Other schemes (file:) know no ranges: their data is the whole file.
        m_dataOffset = 0;
        m_accepted = true;
        return true;
    }
    const QVariant statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusCode.isValid())
        return false; // the header is not in yet
    const int status = statusCode.toInt();
    log(QStringLiteral("readData: (statusCode = %1)").arg(status));
    if (status == 200) {
        // A server that ignores the Range sends the whole file again.
        m_dataOffset = 0;
    } else if (status == 206) {
        const qint64 first = contentRangeStart(m_reply->rawHeader("Content-Range"));
        if (first != m_offset && first != 0) {
            fail(QStringLiteral("Unexpected range in the reply (%1) for a download from %2")
                         .arg(QString::fromLatin1(m_reply->rawHeader("Content-Range")))
                         .arg(m_offset));
            return false;
        }
        m_dataOffset = first;
    } else if (status == 416) {
        fail(QStringLiteral("offset beyond file length"));
        return false;
    } else {
        log(QStringLiteral("readData: abort (status = %1)").arg(status));
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(m_reply->error() != QNetworkReply::NoError
                     ? m_reply->errorString()
                     : QStringLiteral("Error transferring %1 - server replied: %2 %3")
                               .arg(url.toString()).arg(status).arg(reason));
        return false;
    }
    m_accepted = true;
    return true;
}

void QHttpTransfer::readData()
{
    if (!m_reply || (!m_accepted && !acceptReply()))
        return;
    // Left in the reply, whose bounded buffer then stops the socket.
    if (stalled())
        return;
    restartTimer();
    deliverAvailable();
}

void QHttpTransfer::deliverAvailable()
{
    // Read here, in the network thread: the block goes to the GUI thread
    // shared, and whatever Qt copies to hand it out is copied here.
    while (m_reply && !stalled()) {
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return;
        const QByteArray bytes = m_reply->read(available);
        if (bytes.isEmpty())
            return;
        const bool first = m_received == 0;
        m_received += bytes.size();
        m_inFlight += bytes.size();
        emit message(m_attempt, Block, bytes, m_dataOffset, 0, QString());
        // Qt reports progress a tenth of a second after the reply began at
        // the earliest: the row shows the first bytes as they come.
        if (first) {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            emit message(m_attempt, Progress, QByteArray(), m_received, length.isValid() ? length.toLongLong() : -1,
                         QString());
        }
    }
    if (stalled())
        m_timeout.stop();
}

void QHttpTransfer::readFinished()
{
    if (!m_reply)
        return;
    m_timeout.stop();
    if (stalled()) {
        // The rest of the body is still to be delivered, and the end
        // after it.
        m_finishPending = true;
        return;
    }
    if (!m_accepted) {
        acceptReply();
        if (!m_reply)
            return; // refused, and reported so
    }
    QNetworkReply *reply = m_reply;
    bool error = reply->error() != QNetworkReply::NoError;
    QString text;
    if (m_accepted) {
        // Bytes that came with the end of the reply.
        deliverAvailable();
        if (stalled() && m_reply->bytesAvailable() > 0) {
            // Stalled on them with more to come: the end waits for the rest.
            m_finishPending = true;
            return;
        }
        // A connection closed early can end without an error: a body
        // shorter than its stated length is a failed attempt, never a
        // complete file. (A compressed body's length is not the data's.)
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        if (!error && length.isValid() && (encoding.isEmpty() || encoding == "identity")
            && m_received < length.toLongLong()) {
            error = true;
            text = QStringLiteral("The connection closed after %1 of %2 bytes")
                           .arg(m_received).arg(length.toLongLong());
        }
    } else if (!error) {
        error = true;
        text = QStringLiteral("The reply had no status");
    }
    if (error && text.isEmpty())
        text = reply->errorString();
    log(QStringLiteral("readFinished: (error = %1)").arg(error ? 1 : 0));
    reply->disconnect(this);
    reply->deleteLater();
    m_reply = nullptr;
    end(error, text);
}

void QHttpTransfer::fail(const QString &text)
{
    stop();
    end(true, text);
}

QHttpDownloader::QHttpDownloader(QObject *parent)
    : Downloader(parent)
    , m_transfer(new QHttpTransfer)
{
    m_transfer->moveToThread(networkThread());
    connect(m_transfer, &QHttpTransfer::message, this,
            [this](int attempt, int kind, const QByteArray &bytes, qint64 first, qint64 second, const QString &text) {
                take(attempt, Message{ kind, bytes, first, second, text });
            },
            Qt::QueuedConnection);
}

QHttpDownloader::~QHttpDownloader()
{
    // Nothing of a dropped download may reach its owner any more; the
    // transfer, and its reply with it, ends in its own thread.
    m_transfer->disconnect(this);
    m_transfer->deleteLater();
}

int QHttpDownloader::start(const QUrl &url, qint64 offset)
{
    const int attempt = ++m_attempt;
    m_pending.clear();
    m_running = true;
    m_dataOffset = qMax<qint64>(0, offset);
    m_errorText.clear();
    const InternetOptions &options = InternetOptions::instance();
    const QString proxyHost = options.proxyHost()->value().trimmed();
    const int proxyPort = options.proxyPort()->toInt();
    const QByteArray agent = userAgent().toUtf8();
    const bool caching = allowCaching;
    const int timeout = transferTimeout();
    const bool log = networkLogEnabled();
    const qint64 from = m_dataOffset;
    QHttpTransfer *transfer = m_transfer;
    QMetaObject::invokeMethod(m_transfer, [=] {
        transfer->start(attempt, url, from, agent, caching, proxyHost, proxyPort, timeout, log);
    }, Qt::QueuedConnection);
    return 0;
}

bool QHttpDownloader::setHeld(bool held)
{
    if (held == m_held)
        return true;
    m_held = held;
    QHttpTransfer *transfer = m_transfer;
    QMetaObject::invokeMethod(m_transfer, [transfer, held] { transfer->setHeld(held); }, Qt::QueuedConnection);
    // What came while held is handed on from the event loop: the owner may
    // be inside its own slot.
    if (!held)
        QMetaObject::invokeMethod(this, &QHttpDownloader::deliver, Qt::QueuedConnection);
    return true;
}

void QHttpDownloader::abort()
{
    if (!m_running)
        return;
    m_running = false;
    const int attempt = ++m_attempt;
    m_pending.clear();
    m_errorText = QStringLiteral("Operation canceled");
    QHttpTransfer *transfer = m_transfer;
    QMetaObject::invokeMethod(m_transfer, [transfer] { transfer->stop(); }, Qt::QueuedConnection);
    // Reported from the event loop: the owner may be inside its own data
    // slot when it aborts.
    QMetaObject::invokeMethod(this, [this, attempt] {
        if (attempt == m_attempt)
            emit downloadComplete(true);
    }, Qt::QueuedConnection);
}

QString QHttpDownloader::errorString() const
{
    return m_errorText;
}

void QHttpDownloader::take(int attempt, Message message)
{
    // What an earlier attempt, or an aborted one, still sends is dropped.
    if (attempt != m_attempt || !m_running)
        return;
    m_pending.push_back(std::move(message));
    deliver();
}

void QHttpDownloader::deliver()
{
    if (m_delivering)
        return;
    m_delivering = true;
    const QPointer<QHttpDownloader> self(this);
    while (!m_held && !m_pending.empty()) {
        Message message = std::move(m_pending.front());
        m_pending.pop_front();
        const int attempt = m_attempt;
        switch (message.kind) {
        case QHttpTransfer::Block: {
            m_dataOffset = message.first;
            const qint64 size = message.bytes.size();
            // The owner may abort, hold or start again on these bytes.
            emit dataReceived(message.bytes);
            if (!self)
                return;
            QHttpTransfer *transfer = m_transfer;
            QMetaObject::invokeMethod(m_transfer, [transfer, attempt, size] { transfer->consumed(attempt, size); },
                                      Qt::QueuedConnection);
            break;
        }
        case QHttpTransfer::Progress:
            emit downloadProgress(message.first, message.second);
            break;
        case QHttpTransfer::Log:
            networkLog(message.text);
            break;
        case QHttpTransfer::End:
            m_running = false;
            m_errorText = message.text;
            emit downloadComplete(message.second != 0);
            break;
        }
        if (!self)
            return;
    }
    m_delivering = false;
}

// The entry point by which createDownloader() makes the downloader, after
// loading this library (libzorvan_network.so) beside the levels.
extern "C" Q_DECL_EXPORT Downloader *zorvanCreateQtDownloader(QObject *parent)
{
    return new QHttpDownloader(parent);
}

// Run once in the loading thread, after this library is loaded, before the
// first downloader is made: what the first download would otherwise set up
// first, where it would wait behind the locks of plugin and library
// loading. The access manager's plugin scan; the system's proxy set-up
// (libproxy reads its configuration and loads its modules with the first
// query; Qt serves the queries of every thread from one thread of its own).
// Not the TLS backend and OpenSSL, which are most of the load: the first
// https request brings them, in the network thread, and an http download
// never does.
extern "C" Q_DECL_EXPORT void zorvanInitNetwork()
{
    {
        QNetworkAccessManager manager;
    }
    QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(QStringLiteral("http://localhost/"))));
}
