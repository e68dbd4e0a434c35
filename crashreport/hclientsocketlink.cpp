#include "crashreport/hclientsocketlink.h"

#include "foundation/hexception.h"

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

// Waits until a connection in progress is writable, within timeoutMs (-1: no limit).
bool waitConnected(int socket, int timeoutMs)
{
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
        if (result != 1)
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return false;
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

HClientSocketLink::HClientSocketLink(int port, const QByteArray &host, int timeoutSeconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const qint64 attemptStart = elapsed.elapsed();
        std::string error;
        if (connectSocket(m_socket, port, host, 1, error))
            return;
        // Any negative time-out makes a single attempt: compared without sign
        // as the elapsed time is, -2 would otherwise mean "retry for ever".
        if (timeoutSeconds < 0 || elapsed.elapsed() / 1000 > timeoutSeconds)
            throw HException(error);
        // A refused connection or an unknown name fails at once; wait out the
        // rest of this attempt's second rather than hammering the host or the
        // name server in a tight loop.
        const qint64 rest = 1000 - (elapsed.elapsed() - attemptStart);
        if (rest > 0)
            QThread::msleep(rest);
    }
}

HClientSocketLink::~HClientSocketLink()
{
    closeSocket(m_socket);
}

bool HClientSocketLink::connectSocket(int &socketOut, int port, const QByteArray &host,
                                      int seconds, std::string &errorOut)
{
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
        return false;
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_family = AF_INET;
    // The port is not range-checked: like the 16-bit port field it is taken modulo 65536.
    address.sin_port = htons(quint16(port));

    bool connected;
    if (seconds == -1) {
        connected = ::connect(socketOut, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        // An interrupted blocking connect goes on in the background.
        if (!connected && errno == EINTR)
            connected = waitConnected(socketOut, -1);
    } else {
        connected = setBlocking(socketOut, false);
        if (connected) {
            // The immediate result only says the connection is under way (or
            // already failed); the wait below tells which.
            ::connect(socketOut, reinterpret_cast<sockaddr *>(&address), sizeof address);
            connected = setBlocking(socketOut, true)
                && waitConnected(socketOut, std::max(0, seconds) * 1000);
        }
    }
    if (!connected) {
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
