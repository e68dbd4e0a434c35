#include "downloads/qhttpdownloader.h"

#include "downloads/internetoptions.h"
#include "settings/environmentpropertyvalue.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>

namespace {

constexpr qint64 ReadBufferSize = 4 << 20;

// One manager for every download, on the GUI thread; its connections are
// kept alive between downloads from the same server.
QNetworkAccessManager *networkManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Gone before the application object starts to come apart, which
        // its TLS sockets do not survive quietly.
        qAddPostRoutine([] { delete manager.data(); });
    }
    return manager;
}

QNetworkProxy proxyFor(const QUrl &url)
{
    const InternetOptions &options = InternetOptions::instance();
    const QString host = options.proxyHost()->value().trimmed();
    if (!host.isEmpty())
        return QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(options.proxyPort()->toInt()));
    const QList<QNetworkProxy> system = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    return system.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : system.first();
}

// Ends a reply that is no longer wanted. It is deleted, never aborted: the
// reply's end stops the transfer all the same, whereas an abort reports an
// error of its own, and when the reply's own error (a 404 the downloader
// refused on its status) is still on its way from the network thread, Qt
// takes the second error for an internal fault and says so.
void dropReply(QNetworkReply *reply, QObject *receiver)
{
    reply->disconnect(receiver);
    reply->deleteLater();
}

} // namespace

QHttpDownloader::QHttpDownloader(QObject *parent)
    : Downloader(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &QHttpDownloader::timedOut);
}

QHttpDownloader::~QHttpDownloader()
{
    // Nothing of a dropped download may reach its owner any more.
    if (m_reply)
        dropReply(m_reply, this);
}

int QHttpDownloader::start(const QUrl &url, qint64 offset)
{
    if (m_reply)
        dropReply(m_reply, this);
    m_offset = qMax<qint64>(0, offset);
    m_dataOffset = m_offset;
    m_accepted = false;
    m_received = 0;
    m_finishPending = false;
    m_errorText.clear();

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", userAgent().toUtf8());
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
        manager->setProxy(proxyFor(url));
    m_reply = manager->get(request);
    m_reply->setParent(this);
    // Bounded, so that a fast server waits for the disk instead of filling
    // memory with the file.
    m_reply->setReadBufferSize(ReadBufferSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &QHttpDownloader::readData);
    connect(m_reply, &QNetworkReply::finished, this, &QHttpDownloader::readFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
        if (!m_reply || (!m_accepted && !acceptReply()))
            return;
        // A held reply takes no bytes it could be timed on.
        if (Downloader::transferTimeout() > 0 && !m_held)
            m_timeout.start(Downloader::transferTimeout());
        emit downloadProgress(done, total);
    });
    if (transferTimeout() > 0 && !m_held)
        m_timeout.start(transferTimeout());
    return 0;
}

bool QHttpDownloader::setHeld(bool held)
{
    if (held == m_held)
        return true;
    m_held = held;
    if (held) {
        m_timeout.stop();
    } else if (m_reply) {
        if (transferTimeout() > 0)
            m_timeout.start(transferTimeout());
        // From the event loop: the owner may be inside its own slot.
        QMetaObject::invokeMethod(this, &QHttpDownloader::release, Qt::QueuedConnection);
    }
    return true;
}

void QHttpDownloader::release()
{
    if (m_held || !m_reply)
        return;
    readData();
    if (m_finishPending && m_reply && !m_held) {
        m_finishPending = false;
        readFinished();
    }
}

void QHttpDownloader::abort()
{
    if (m_reply)
        fail(QStringLiteral("Operation canceled"));
}

QString QHttpDownloader::errorString() const
{
    return m_errorText;
}

bool QHttpDownloader::acceptReply()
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
    networkLog(QStringLiteral("readData: (statusCode = %1)").arg(status));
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
        networkLog(QStringLiteral("readData: abort (status = %1)").arg(status));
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

void QHttpDownloader::readData()
{
    if (!m_reply || (!m_accepted && !acceptReply()))
        return;
    // Left in the reply, whose bounded buffer then stops the socket.
    if (m_held)
        return;
    if (transferTimeout() > 0)
        m_timeout.start(transferTimeout());
    deliverAvailable();
}

void QHttpDownloader::deliverAvailable()
{
    // The reply keeps the blocks the network thread handed over as they
    // came, and tells of each (of the last of a few, when this thread fell
    // behind). A read of exactly what it holds takes a lone block as it is,
    // without touching its bytes, and copies a few once; readAll() copied
    // every byte here, on the GUI thread, into fresh memory, and again as
    // its array grew.
    while (m_reply && !m_held) {
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return;
        const QByteArray bytes = m_reply->read(available);
        if (bytes.isEmpty())
            return;
        m_received += bytes.size();
        // The owner may abort or hold the data on these bytes.
        emit dataReceived(bytes);
    }
}

void QHttpDownloader::readFinished()
{
    if (!m_reply)
        return;
    m_timeout.stop();
    if (m_held) {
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
    if (m_accepted) {
        // Bytes that came with the end of the reply.
        deliverAvailable();
        if (!m_reply)
            return; // the owner aborted on these bytes
        if (m_held && m_reply->bytesAvailable() > 0) {
            // Held on them with more to come: the end waits for the rest.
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
            m_errorText = QStringLiteral("The connection closed after %1 of %2 bytes")
                                  .arg(m_received).arg(length.toLongLong());
        }
    } else if (!error) {
        error = true;
        m_errorText = QStringLiteral("The reply had no status");
    }
    if (error && m_errorText.isEmpty())
        m_errorText = reply->errorString();
    networkLog(QStringLiteral("readFinished: (error = %1)").arg(error ? 1 : 0));
    reply->disconnect(this);
    reply->deleteLater();
    m_reply = nullptr;
    emit downloadComplete(error);
}

void QHttpDownloader::timedOut()
{
    if (m_reply)
        fail(QStringLiteral("No data received for %1 seconds").arg(qMax(1, transferTimeout() / 1000)));
}

void QHttpDownloader::fail(const QString &text)
{
    m_timeout.stop();
    m_finishPending = false;
    m_errorText = text;
    if (m_reply) {
        dropReply(m_reply, this);
        m_reply = nullptr;
    }
    // Reported from the event loop: the owner may be inside its own data
    // slot when it aborts.
    QMetaObject::invokeMethod(this, [this] { emit downloadComplete(true); }, Qt::QueuedConnection);
}

// The entry point by which createDownloader() makes the downloader, after
// loading this library (libzorvan_network.so) beside the levels.
extern "C" Q_DECL_EXPORT Downloader *zorvanCreateQtDownloader(QObject *parent)
{
    return new QHttpDownloader(parent);
}

// Run once in the loading thread, after this library is loaded, before the
// first downloader is made: what the first download would otherwise set up
// on the GUI thread, where it would wait for this thread besides, behind
// the locks of plugin and library loading. The access manager's plugin
// scan; the system's proxy set-up (libproxy reads its configuration and
// loads its modules with the first query; Qt serves the queries of every
// thread from one thread of its own); the TLS backend and OpenSSL.
extern "C" Q_DECL_EXPORT void zorvanInitNetwork()
{
    {
        QNetworkAccessManager manager;
    }
    QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(QStringLiteral("http://localhost/"))));
    QSslSocket::supportsSsl();
}
