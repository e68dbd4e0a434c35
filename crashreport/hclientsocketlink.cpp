#include "crashreport/hclientsocketlink.h"


#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

std::string unableToConnect(const QByteArray &host, int port)
{
    char text[256];
    std::snprintf(text, sizeof text, "unable to connect to %s:%d", host.constData(), port);
    return text;
}

void closeSocket(int &socket)
{
    if (socket >= 0) {
        // The descriptor is gone after close whatever it returns; EINTR here
        // must not be retried on Linux.
        ::close(socket);
        socket = -1;
    }
}

bool setBlocking(int socket, bool blocking)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    return ::fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// Waits until a connection in progress is writable, within timeoutMs (-1: no
// limit). On failure, error is the connection's error number (0: the wait ran out).
bool waitConnected(int socket, int timeoutMs, int &error)
{
    error = 0;
    QElapsedTimer timer;
    timer.start();
    pollfd entry{socket, POLLOUT, 0};
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs >= 0)
            wait = int(std::max<qint64>(0, timeoutMs - timer.elapsed()));
        const int result = ::poll(&entry, 1, wait);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            error = errno;
        if (result != 1)
            return false;
        socklen_t length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
            return false;
        }
        return error == 0;
    }
}

bool setTimeoutOption(int socket, int option, int seconds)
{
    timeval value{};
    value.tv_sec = seconds;
    value.tv_usec = 0;
    return ::setsockopt(socket, SOL_SOCKET, option, &value, sizeof value) == 0;
}

} // namespace

HClientSocketLink::HClientSocketLink(int port, const QByteArray &host, int timeoutSeconds,
                                     const std::atomic<bool> *cancel)
{
    setCancelFlag(cancel);
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        if (cancelled())
            throw HLinkError(HLinkError::Cancelled, "HSocketLink cancelled");
        const qint64 attemptStart = elapsed.elapsed();
        std::string error;
        HLinkError::Reason reason = HLinkError::Other;
        if (connectSocket(m_socket, port, host, 1, error, &reason))
            return;
        // Any negative time-out makes a single attempt: compared without sign
        // as the elapsed time is, -2 would otherwise mean "retry for ever".
        if (timeoutSeconds < 0 || elapsed.elapsed() / 1000 > timeoutSeconds)
            throw HLinkError(reason, error);
        // A refused connection or an unknown name fails at once; wait out the
        // rest of this attempt's second rather than hammering the host or the
        // name server in a tight loop. The wait is cut in slices so that a
        // cancel is seen at once.
        for (;;) {
            const qint64 rest = 1000 - (elapsed.elapsed() - attemptStart);
            if (rest <= 0 || cancelled())
                break;
            QThread::msleep(qMin<qint64>(rest, 100));
        }
    }
}

HClientSocketLink::~HClientSocketLink()
{
    closeSocket(m_socket);
}

bool HClientSocketLink::connectSocket(int &socketOut, int port, const QByteArray &host,
                                      int seconds, std::string &errorOut,
                                      HLinkError::Reason *reasonOut)
{
    HLinkError::Reason ignored;
    HLinkError::Reason &reason = reasonOut ? *reasonOut : ignored;
    reason = HLinkError::Other;
    socketOut = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (socketOut < 0) {
        errorOut = "cannot create socket";
        return false;
    }

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0 || !found) {
        closeSocket(socketOut);
        errorOut = "unknown host " + host.toStdString();
        reason = HLinkError::UnknownHost;
        return false;
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_family = AF_INET;
    // The port is not range-checked: like the 16-bit port field it is taken modulo 65536.
    address.sin_port = htons(quint16(port));

    bool connected;
    int error = 0;
    if (seconds == -1) {
        connected = ::connect(socketOut, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        error = connected ? 0 : errno;
        // An interrupted blocking connect goes on in the background.
        if (!connected && error == EINTR)
            connected = waitConnected(socketOut, -1, error);
    } else {
        connected = setBlocking(socketOut, false);
        if (connected) {
            // The immediate result only says the connection is under way (or
            // already failed); the wait below tells which.
            ::connect(socketOut, reinterpret_cast<sockaddr *>(&address), sizeof address);
            connected = setBlocking(socketOut, true)
                && waitConnected(socketOut, std::max(0, seconds) * 1000, error);
        }
    }
    if (!connected) {
        switch (error) {
        case ECONNREFUSED:
            reason = HLinkError::Refused;
            break;
        case 0: // the attempt's wait ran out
        case ETIMEDOUT:
            reason = HLinkError::NoAnswer;
            break;
        case EHOSTUNREACH:
        case ENETUNREACH:
            reason = HLinkError::Unreachable;
            break;
        default:
            break;
        }
        closeSocket(socketOut);
        errorOut = unableToConnect(host, port);
        return false;
    }
    return true;
}

int HClientSocketLink::readLine(char *buffer, int size)
{
    if (size <= 0)
        return 0;
    int stored = 0;
    while (stored < size - 1) {
        char byte;
        read(&byte, 1);
        if (byte == '\n') {
            if (stored > 0 && buffer[stored - 1] == '\r')
                --stored;
            break;
        }
        buffer[stored++] = byte;
    }
    buffer[stored] = '\0';
    return stored;
}

void HClientSocketLink::writeLine(const QString &text)
{
    writeLine(text.toLatin1());
}

void HClientSocketLink::writeLine(const QByteArray &bytes)
{
    QByteArray line = bytes;
    line.append("\r\n", 2);
    write(line.constData(), int(line.size()));
}

bool HClientSocketLink::setReceiveTimeout(int seconds)
{
    return setTimeoutOption(m_socket, SO_RCVTIMEO, seconds);
}

bool HClientSocketLink::setSendTimeout(int seconds)
{
    return setTimeoutOption(m_socket, SO_SNDTIMEO, seconds);
}
