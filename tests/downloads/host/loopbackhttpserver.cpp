/*
 * Serves canned replies over a loopback socket, with faults on demand, and records what clients
 * send. A new socket gets a Connection, whose bytes readRequest gathers until a request head is
 * complete; the parsed request is stored and handed to reply, which answers according to the mode
 * set beforehand. Only the slow mode goes on after reply returns, through a timer owned by the
 * connection. The connection is freed in drop when its socket disconnects, or in the destructor.
 */
#include "loopbackhttpserver.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// A request head longer than this is not HTTP from our client.
constexpr int MaxHeadSize = 64 * 1024;

QByteArray statusLine(int status)
{
    switch (status) {
    case 200: return "HTTP/1.1 200 OK\r\n";
    case 206: return "HTTP/1.1 206 Partial Content\r\n";
    case 404: return "HTTP/1.1 404 Not Found\r\n";
    case 416: return "HTTP/1.1 416 Range Not Satisfiable\r\n";
    // Any status not listed above goes out as a 500.
    default: return "HTTP/1.1 500 Internal Server Error\r\n";
    }
}

} // namespace

struct LoopbackHttpServer::Connection
{
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    bool started = false;  // its first bytes were recorded
    bool replying = false; // counted among the concurrent replies
    std::unique_ptr<QTimer> timer;
};

// Names match without regard to case and the first match wins. A missing header and an empty one
// both give an empty array.
QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return QByteArray();
}

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
    // Port 0 lets the system pick a free port, so servers running side by side do not collide.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    for (Connection *connection : std::as_const(m_connections)) {
        // The sockets are children of this object and are deleted after this body has run. Cutting
        // their signals first keeps a late disconnected from calling drop with a freed connection.
        connection->socket->disconnect(this);
        delete connection;
    }
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::setChunks(int bytes, int intervalMilliseconds)
{
    // At least one byte, as chunks of 0 bytes would never use up the body in sendSlowly.
    m_chunkBytes = qMax(1, bytes);
    m_chunkInterval = qMax(0, intervalMilliseconds);
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new Connection;
        connection->socket = socket;
        socket->setParent(this);
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { readRequest(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] { drop(connection); });
    }
}

void LoopbackHttpServer::drop(Connection *connection)
{
    // Only the call that takes the connection out of the list goes on to free it, so a repeated
    // call does no harm.
    if (!m_connections.removeOne(connection))
        return;
    endReply(connection);
    connection->socket->disconnect(this);
    // Deleted later because this runs from the socket's own signal.
    connection->socket->deleteLater();
    delete connection;
}

void LoopbackHttpServer::beginReply(Connection *connection)
{
    // The flag makes beginReply and endReply count a connection once, so endReply may be called
    // both when the body is done and when the connection drops.
    if (!connection->replying) {
        connection->replying = true;
        m_mostConcurrent = qMax(m_mostConcurrent, ++m_concurrent);
    }
}

void LoopbackHttpServer::endReply(Connection *connection)
{
    if (connection->replying) {
        connection->replying = false;
        --m_concurrent;
    }
}

void LoopbackHttpServer::readRequest(Connection *connection)
{
    connection->buffer += connection->socket->readAll();
    if (!connection->started) {
        connection->started = true;
        m_connectionStarts.append(connection->buffer.left(64));
        // A TLS handshake (record type 22) gets no answer from a plain server.
        if (connection->buffer.startsWith('\x16')) {
            // abort() can emit disconnected at once, which runs drop and frees the connection, so
            // nothing may touch it afterwards.
            connection->socket->abort();
            return;
        }
    }
    const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
    // A head may arrive in pieces; the buffer is kept until the blank line comes.
    if (end < 0) {
        if (connection->buffer.size() > MaxHeadSize)
            connection->socket->abort();
        return;
    }
    const QList<QByteArray> lines = connection->buffer.left(end).split('\n');
    // Takes off the head and its four closing bytes; whatever follows stays buffered.
    connection->buffer.remove(0, end + 4);
    Request request;
    request.line = lines.value(0).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines without a colon, or with nothing before it, are skipped. Trimming also removes the
        // carriage return left by the split.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({ lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed() });
    }
    m_requests.append(request);
    reply(connection, request);
}

void LoopbackHttpServer::reply(Connection *connection, const Request &request)
{
    QTcpSocket *socket = connection->socket;
    // A body of its own for the request's path, else the common one.
    const QList<QByteArray> words = request.line.split(' ');
    const QByteArray content = m_contentByPath.value(QString::fromUtf8(words.value(1)), m_content);
    const qint64 size = content.size();
    qint64 from = 0;
    const QByteArray range = request.header("Range");
    // Only an open-ended range is read: "bytes=400-" has 10 characters, so the 3 from position 6
    // give 400.
    if (range.startsWith("bytes=") && range.endsWith('-'))
        from = range.mid(6, range.size() - 7).toLongLong();

    if (m_dropAfter >= 0) {
        const qint64 bytes = m_dropAfter;
        // Applies to a single reply, ahead of any mode. With 1000 bytes of content and a limit of
        // 300, the head promises 1000 but 300 are sent.
        m_dropAfter = -1;
        socket->write(statusLine(200) + "Content-Length: " + QByteArray::number(size) + "\r\n\r\n"
                      + content.left(bytes));
        socket->disconnectFromHost();
        return;
    }

    switch (m_mode) {
    case NotFound: {
        const QByteArray page = "<html><body>Not here</body></html>";
        socket->write(statusLine(404) + "Content-Type: text/html\r\nContent-Length: "
                      + QByteArray::number(page.size()) + "\r\n\r\n" + page);
        return;
    }
    case Malformed:
        socket->write("THIS IS NOT HTTP\r\n\x01\x02\x03\r\n\r\n");
        return;
    case Silent:
        return;
    case ClaimLength:
        socket->write(statusLine(200) + "Content-Length: " + QByteArray::number(m_claimedLength) + "\r\n\r\n"
                      + content);
        // Bytes already written still go out before the socket closes, so the client gets the
        // content and then an end that need not match the claimed length.
        socket->disconnectFromHost();
        return;
    case Slow:
        beginReply(connection);
        socket->write(statusLine(200) + "Content-Length: " + QByteArray::number(size) + "\r\n\r\n");
        sendSlowly(connection, content);
        return;
    case IgnoreRange:
        from = 0;
        break;
    case OtherOffset:
        // A request from the start is answered normally; just a resumed one gets the wrong offset.
        if (from > 0)
            from = m_otherOffset;
        break;
    case Ranged:
        break;
    }
    // With 1000 bytes the last valid offset is 999, so a request from 1000 gets a 416.
    if (from > 0 && from >= size) {
        socket->write(statusLine(416) + "Content-Range: bytes */" + QByteArray::number(size)
                      + "\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    QByteArray head;
    // A range from 0 also gets a 206. For offset 400 of 1000 bytes the head says 400-999/1000 and
    // a length of 600.
    if (from > 0 || (range.size() && m_mode != IgnoreRange)) {
        head = statusLine(206) + "Content-Range: bytes " + QByteArray::number(from) + '-'
                + QByteArray::number(size - 1) + '/' + QByteArray::number(size) + "\r\n";
    } else {
        head = statusLine(200);
    }
    socket->write(head + "Content-Length: " + QByteArray::number(size - from) + "\r\n\r\n" + content.mid(from));
}

void LoopbackHttpServer::sendSlowly(Connection *connection, QByteArray body)
{
    connection->timer = std::make_unique<QTimer>();
    // Shared with the timer's handler, which outlives this call. A body of 10 bytes in chunks of 4
    // leaves as 4, 4 and 2, and the third tick stops the timer.
    auto remaining = std::make_shared<QByteArray>(std::move(body));
    connect(connection->timer.get(), &QTimer::timeout, this, [this, connection, remaining] {
        connection->socket->write(remaining->left(m_chunkBytes));
        remaining->remove(0, m_chunkBytes);
        if (remaining->isEmpty()) {
            connection->timer->stop();
            endReply(connection);
        }
    });
    connection->timer->start(m_chunkInterval);
}
