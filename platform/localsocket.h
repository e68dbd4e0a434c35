// Local stream sockets (AF_UNIX) in the measure the single-instance channel
// needs: a listener that hands out each connection as an object driven by a
// socket notifier, and a client that blocks up to a deadline. Stands in for
// Qt Network's local sockets, which would bring Qt Network (and Kerberos,
// libproxy, brotli) into every start for one socket. Leaves out buffered
// writes (an answer is a few bytes), abstract socket names and datagrams.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <sys/types.h>

class QSocketNotifier;

// One accepted connection, owned by its listener. It reads what comes into
// received() until that holds the listener's read limit, so a peer cannot
// fill the memory; close() ends it and deletes it later.
class LocalConnection : public QObject
{
    Q_OBJECT
public:
    ~LocalConnection() override;

    // The bytes read and not yet taken by the owner.
    QByteArray &received() { return m_received; }
    // The user the peer process runs as; uid_t(-1) when the system did not say.
    uid_t peerUid() const { return m_peerUid; }
    // Sends without waiting: false when not all of it fitted into the
    // socket's buffer or the peer is gone.
    bool sendNow(const QByteArray &bytes);
    void close();
    bool isOpen() const { return m_fd >= 0; }

signals:
    // More bytes are in received().
    void readyRead();
    // The peer ended its side, or the connection failed; received() keeps
    // what came before.
    void peerClosed();

private:
    friend class LocalListener;
    LocalConnection(int descriptor, qsizetype readLimit, QObject *parent);
    void readAvailable();

    int m_fd;
    qsizetype m_readLimit;
    uid_t m_peerUid = uid_t(-1);
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_received;
};

class LocalListener : public QObject
{
    Q_OBJECT
public:
    explicit LocalListener(QObject *parent = nullptr);
    ~LocalListener() override;

    // Makes the socket file at the path, readable and writable by its user
    // only, and listens on it. False, with the reason in errorString(), when
    // a file is already there or the path does not fit a socket address.
    bool listen(const QString &path);
    // Stops listening and removes the socket file, when it is still the one
    // this listener made.
    void close();
    bool isListening() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

    // At most this many connections open at once (default 16); further ones
    // are closed as they come.
    void setMaxConnections(int count) { m_maxConnections = count; }
    // At most this many bytes read ahead on each connection (default 64 KiB).
    void setReadLimit(qsizetype bytes) { m_readLimit = bytes; }

signals:
    void newConnection(LocalConnection *connection);

private:
    void acceptPending();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QString m_error;
    int m_maxConnections = 16;
    int m_openConnections = 0;
    qsizetype m_readLimit = 64 * 1024;
};

// The connecting side. Every call waits at most until its deadline.
class LocalClient
{
public:
    enum ConnectResult {
        Connected,
        NoListener, // no socket file there, or nobody listens on it
        Busy,       // a listener is there but took no connection in time
        Failed      // anything else; errorString() says what
    };

    LocalClient() = default;
    ~LocalClient();
    LocalClient(const LocalClient &) = delete;
    LocalClient &operator=(const LocalClient &) = delete;

    ConnectResult connectTo(const QString &path, QDeadlineTimer deadline);
    // The user the listening process runs as; uid_t(-1) when unknown.
    uid_t peerUid() const;
    bool sendAll(const QByteArray &bytes, QDeadlineTimer deadline);
    // Up to `count` bytes: fewer when the peer closes or the deadline passes.
    QByteArray receive(qsizetype count, QDeadlineTimer deadline);
    void close();
    QString errorString() const { return m_error; }

private:
    // Waits until the socket is ready for `events` (poll's); false on the
    // deadline or an error.
    bool waitFor(short events, QDeadlineTimer deadline);

    int m_fd = -1;
    QString m_error;
};
