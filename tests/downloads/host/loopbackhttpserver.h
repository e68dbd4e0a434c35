// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port for download
// tests: it serves one body in the way its mode says (whole, ranged, from a
// wrong offset, not found, slowly, with a length it does not keep, or not
// as HTTP at all), can drop the first reply after some bytes, and records
// every request line and header and the first bytes of every connection.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        Ranged,       // 200 with Content-Length; 206 with Content-Range for a Range
        IgnoreRange,  // always 200 and the whole body
        OtherOffset,  // a Range gets 206 from otherOffset instead
        NotFound,     // 404 with a short page
        Slow,         // 200, then the body in timed chunks
        ClaimLength,  // 200 claiming claimedLength, the body, then the connection closes
        Malformed,    // a reply that is not HTTP, connection kept open
        Silent,       // reads the request and never answers
    };

    struct Request
    {
        QByteArray line; // "GET /path HTTP/1.1"
        QList<QPair<QByteArray, QByteArray>> headers;
        // The first header of that name (any case), or a null array.
        QByteArray header(const QByteArray &name) const;
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path) const;

    void setContent(const QByteArray &content) { m_content = content; }
    // The body served for one path ("/a/b.zip"); others get the common one.
    void setContent(const QString &path, const QByteArray &content) { m_contentByPath.insert(path, content); }
    void setMode(Mode mode) { m_mode = mode; }
    // The first reply (whatever the mode) claims the whole length, sends
    // this many bytes and closes the connection; later ones follow the mode.
    void setDropFirstAfter(qint64 bytes) { m_dropAfter = bytes; }
    void setOtherOffset(qint64 offset) { m_otherOffset = offset; }
    void setClaimedLength(qint64 length) { m_claimedLength = length; }
    void setChunks(int bytes, int intervalMilliseconds);

    const QList<Request> &requests() const { return m_requests; }
    // The first bytes that came on each connection.
    const QList<QByteArray> &connectionStarts() const { return m_connectionStarts; }
    // The most replies that were being sent at one time.
    int mostConcurrentReplies() const { return m_mostConcurrent; }
    // Connections the client has not closed yet.
    int openConnections() const { return int(m_connections.size()); }

private:
    struct Connection;

    void accept();
    void readRequest(Connection *connection);
    void reply(Connection *connection, const Request &request);
    void sendSlowly(Connection *connection, QByteArray body);
    void beginReply(Connection *connection);
    void endReply(Connection *connection);
    void drop(Connection *connection);

    QTcpServer m_server;
    QByteArray m_content;
    QHash<QString, QByteArray> m_contentByPath;
    Mode m_mode = Ranged;
    qint64 m_dropAfter = -1;
    qint64 m_otherOffset = 0;
    qint64 m_claimedLength = 0;
    int m_chunkBytes = 1024;
    int m_chunkInterval = 20;
    QList<Request> m_requests;
    QList<QByteArray> m_connectionStarts;
    QList<Connection *> m_connections;
    int m_concurrent = 0;
    int m_mostConcurrent = 0;
};
