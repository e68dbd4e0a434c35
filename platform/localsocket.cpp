/*
 * Carries short exchanges over Unix stream sockets, with a listening side driven by the event loop
 * and a connecting side that blocks. A notifier wakes acceptPending(), which wraps each accepted
 * descriptor in a connection object; that object's own notifier then fills its buffer, and its
 * signals tell the owner to take the bytes, answer with sendNow() and close(). The client calls
 * connectTo() first, then sendAll() and receive(), which all wait through waitFor(). On both sides
 * the descriptors are non-blocking, and an m_fd of -1 means closed.
 */
#include "platform/localsocket.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString localsocketSystemError(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(error)));
}

bool localsocketAddress(const QString &path, sockaddr_un *address, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The name must be shorter than sun_path so that one of the zero bytes set above ends it: of
    // Linux's 108 bytes it may use 107. A zero byte inside the name would cut the path short or,
    // at its front, make an abstract name.
    if (name.isEmpty() || name.contains('\0') || size_t(name.size()) >= sizeof address->sun_path) {
        *error = QStringLiteral("The path %1 does not fit a local socket's address").arg(path);
        return false;
    }
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// The kernel answers with the credentials it recorded at the peer's connect or listen, not with
// its present ones.
uid_t localsocketPeerUid(int descriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return uid_t(-1);
    return credentials.uid;
}

} // namespace

// Takes over the descriptor, which must be non-blocking because readAvailable() reads until recv
// would block. The peer's user is asked for here, so peerUid() still answers after close().
LocalConnection::LocalConnection(int descriptor, qsizetype readLimit, QObject *parent)
    : QObject(parent)
    , m_fd(descriptor)
    , m_readLimit(readLimit)
    , m_peerUid(localsocketPeerUid(descriptor))
    , m_notifier(new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalConnection::readAvailable);
}

LocalConnection::~LocalConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Reads all that is waiting, up to the limit, and then signals once for the whole batch. When the
// limit is reached the notifier stays off, even if the owner empties received() later, so the
// peer's end is no longer reported and the owner has to close the connection itself.
void LocalConnection::readAvailable()
{
    const qsizetype before = m_received.size();
    bool ended = false;
    char block[4096];
    while (m_received.size() < m_readLimit) {
        // Never asks for more than the limit leaves: with 65000 of 65536 bytes held, room is 536.
        const size_t room = size_t(qMin<qsizetype>(qsizetype(sizeof block), m_readLimit - m_received.size()));
        const ssize_t n = ::recv(m_fd, block, room, 0);
        if (n > 0) {
            m_received.append(block, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        ended = true; // the peer's end, or a broken connection
        break;
    }
    // Past the limit nothing more is read: what the owner has not taken by
    // then it will not take.
    if (ended || m_received.size() >= m_readLimit)
        m_notifier->setEnabled(false);
    if (m_received.size() > before)
        emit readyRead();
    // The last bytes are announced before the end. A readyRead handler may have called close(),
    // and then no peerClosed follows; the object still exists here because close() only schedules
    // its deletion.
    if (ended && isOpen())
        emit peerClosed();
}

bool LocalConnection::sendNow(const QByteArray &bytes)
{
    if (m_fd < 0)
        return false;
    // MSG_NOSIGNAL turns a vanished peer into an error return; without it SIGPIPE would by default
    // end the process.
    ssize_t n;
    do
        n = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    // A partial send counts as failure although its first bytes have left, so sending the same
    // bytes again would repeat them.
    return n == bytes.size();
}

void LocalConnection::close()
{
    if (m_fd < 0)
        return;
    // The notifier goes quiet before the descriptor is closed, since the system may give the same
    // number to the next file opened.
    m_notifier->setEnabled(false);
    ::close(m_fd);
    // Makes a second close() do nothing and keeps the destructor from closing a number that may
    // belong to another file by then.
    m_fd = -1;
    // Possibly inside its own signal: deleted once that has returned.
    deleteLater();
}

LocalListener::LocalListener(QObject *parent)
    : QObject(parent)
{
}

LocalListener::~LocalListener()
{
    close();
}

bool LocalListener::listen(const QString &path)
{
    close();
    m_error.clear();
    sockaddr_un address;
    if (!localsocketAddress(path, &address, &m_error))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = localsocketSystemError("socket", errno);
        return false;
    }
    // On Linux the socket file takes the socket's own mode, less the umask:
    // so it is made with no access for anyone else, not opened up for a
    // moment and closed afterwards.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // bind never replaces an existing file, so a socket file left over from an earlier process
    // must be removed by the caller first.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        m_error = error == EADDRINUSE ? QStringLiteral("A file is already at %1").arg(path)
                                      : localsocketSystemError("bind", error);
        ::close(fd);
        return false;
    }
    struct stat info {};
    // The device and inode read here let close() recognise its own file later.
    if (::lstat(address.sun_path, &info) != 0 || ::listen(fd, 16) != 0) {
        m_error = localsocketSystemError("listen", errno);
        ::unlink(address.sun_path);
        ::close(fd);
        return false;
    }
    // The members are set only once every step has worked, so a failed call leaves the listener
    // closed.
    m_fd = fd;
    m_path = path;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalListener::acceptPending);
    return true;
}

// Connections already handed out stay open; as children of the listener they are deleted with it
// at the latest.
void LocalListener::close()
{
    if (m_fd < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    // A later listener may have put its own socket at the path (after this
    // one was taken for stale): that one stays.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat info {};
    // lstat does not follow a symbolic link, so only the entry at the path itself can match.
    if (::lstat(name.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_dev == m_device
        && info.st_ino == m_inode)
        ::unlink(name.constData());
    m_path.clear();
}

void LocalListener::acceptPending()
{
    // m_fd is tested on each turn because a newConnection handler may have closed the listener.
    while (m_fd >= 0) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An aborted connection concerns only that peer; others may be waiting behind it.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The connection stays queued and would wake the notifier
                // again at once: look again a little later.
                m_notifier->setEnabled(false);
                QTimer::singleShot(100, this, [this] {
                    // close() may have run during the 100 ms and left no notifier.
                    if (m_notifier)
                        m_notifier->setEnabled(true);
                });
            }
            // An empty queue (EAGAIN) also ends here, the usual way out of the loop.
            return;
        }
        // A surplus connection is accepted and closed at once, because left in the queue it would
        // keep waking the notifier. A client sees its connect succeed and then the stream end.
        if (m_openConnections >= m_maxConnections) {
            ::close(fd);
            continue;
        }
        auto *connection = new LocalConnection(fd, m_readLimit, this);
        ++m_openConnections;
        // The count falls when the object is destroyed, not at close(), so a closed connection
        // keeps its place until the event loop has deleted it.
        connect(connection, &QObject::destroyed, this, [this] { --m_openConnections; });
        // Nothing has been read yet, so a directly connected handler can still connect to the
        // connection's signals without missing bytes.
        emit newConnection(connection);
    }
}

LocalClient::~LocalClient()
{
    close();
}

void LocalClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Any result but Connected leaves the client closed; sendAll() then returns false and receive() an
// empty array.
LocalClient::ConnectResult LocalClient::connectTo(const QString &path, QDeadlineTimer deadline)
{
    close();
    m_error.clear();
    sockaddr_un address;
    if (!localsocketAddress(path, &address, &m_error))
        return Failed;
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        m_error = localsocketSystemError("socket", errno);
        return Failed;
    }
    for (;;) {
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return Connected;
        const int error = errno;
        if (error == EINTR)
            continue;
        // There is no event to wait for in this case, so poll without descriptors serves as a
        // sleep of 1 to 10 ms before the next try: with 4 ms left it sleeps 4.
        if (error == EAGAIN) {
            // The listener's queue is full: it is there but not taking
            // connections yet.
            if (deadline.hasExpired()) {
                m_error = QStringLiteral("The listener at %1 took no connection in time").arg(path);
                close();
                return Busy;
            }
            ::poll(nullptr, 0, int(qBound(qint64(1), qint64(deadline.remainingTime()), qint64(10))));
            continue;
        }
        if (error == EINPROGRESS) {
            int result = 0;
            socklen_t length = sizeof result;
            // Being writable only tells that the attempt is over; SO_ERROR tells how it went, with
            // 0 for success.
            if (waitFor(POLLOUT, deadline) && getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &result, &length) == 0
                && result == 0)
                return Connected;
            m_error = QStringLiteral("The listener at %1 took no connection in time").arg(path);
            close();
            return Busy;
        }
        m_error = localsocketSystemError("connect", error);
        close();
        // A socket file whose process has ended refuses connections, so it counts as no listener,
        // like a missing file.
        return error == ENOENT || error == ECONNREFUSED ? NoListener : Failed;
    }
}

uid_t LocalClient::peerUid() const
{
    return localsocketPeerUid(m_fd);
}

bool LocalClient::waitFor(short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd entry { m_fd, events, 0 };
        // Worked out anew on each turn, so interrupting signals do not lengthen the wait. It is
        // negative for a deadline that never comes, which poll takes as -1.
        const qint64 remaining = deadline.remainingTime();
        const int n = ::poll(&entry, 1, remaining < 0 ? -1 : int(qMin<qint64>(remaining, 1 << 30)));
        // poll also returns for an error or hang-up that was not asked for; the caller's next call
        // on the socket then meets it.
        if (n > 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        m_error = n == 0 ? QStringLiteral("The peer did not answer in time") : localsocketSystemError("poll", errno);
        return false;
    }
}

// Sends first and waits only when the socket's buffer is full, so a deadline already past does not
// stop bytes that still fit. After false, part of the bytes may have gone out.
bool LocalClient::sendAll(const QByteArray &bytes, QDeadlineTimer deadline)
{
    qsizetype done = 0;
    while (m_fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLOUT, deadline))
                return false;
            continue;
        }
        m_error = localsocketSystemError("send", errno);
        return false;
    }
    return m_fd >= 0;
}

// A short result does not itself tell the reason: the peer's end leaves errorString() as it was,
// while a passed deadline or an error sets it.
QByteArray LocalClient::receive(qsizetype count, QDeadlineTimer deadline)
{
    QByteArray bytes;
    char block[4096];
    while (m_fd >= 0 && bytes.size() < count) {
        // Never reads beyond count, so later bytes stay in the socket for the next call: a count
        // of 5000 asks for at most 4096, then for the rest.
        const size_t want = size_t(qMin<qsizetype>(qsizetype(sizeof block), count - bytes.size()));
        const ssize_t n = ::recv(m_fd, block, want, 0);
        if (n > 0) {
            bytes.append(block, qsizetype(n));
            continue;
        }
        if (n == 0)
            break;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (waitFor(POLLIN, deadline))
                continue;
            break;
        }
        m_error = localsocketSystemError("recv", error);
        break;
    }
    return bytes;
}
