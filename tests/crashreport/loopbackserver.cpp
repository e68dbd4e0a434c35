#include "loopbackserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// A hang guard, not a time anything takes: a client may be slow to start,
// connect or write on a loaded machine, and is waited for. A client that
// is done closes its end (or, for the listener, finish() shuts it), which
// ends every wait long before this.
constexpr int HangGuardMs = 3 * 60 * 1000;

// True once poll reports anything on the socket, a hangup or an error included, so the accept or
// recv that follows must still check its own result. False when the guard time ran out or poll
// failed; a signal only restarts the wait.
bool waitReadable(int socket)
{
    pollfd entry{socket, POLLIN, 0};
    int result;
    do {
        result = ::poll(&entry, 1, HangGuardMs);
    } while (result < 0 && errno == EINTR);
    return result == 1;
}

// Port 0 lets the system pick a free port, which getsockname reads back for the caller. The socket
// already listens on return, so a client may connect before the server's thread reaches its accept
// and waits in the queue.
int listenOnLoopback(quint16 &port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(listener, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace

LoopbackServer::LoopbackServer(Session session)
{
    m_listener = listenOnLoopback(m_port);
    m_thread = std::thread([this, session = std::move(session)] {
        if (!waitReadable(m_listener))
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        session(*this, client);
        ::close(client);
    });
}

LoopbackServer::~LoopbackServer()
{
    finish();
}

QByteArray LoopbackServer::finish()
{
    if (m_thread.joinable()) {
        // Wakes an accept that no client will ever reach; a connection still
        // waiting in the queue is served first (shutdown would drop it).
        pollfd entry{m_listener, POLLIN, 0};
        // A result of 1 means a connection is still queued. If the thread has already accepted its
        // client, poll gives 0 and the shutdown touches only the listener; the session goes on and
        // the join waits for it.
        if (::poll(&entry, 1, 0) != 1)
            ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
        // Marks the listener as closed, so a second call, such as the destructor's after a test's
        // own, skips both steps and returns the same bytes.
        m_listener = -1;
    }
    std::lock_guard lock(m_mutex);
    return m_received;
}

void LoopbackServer::sendAll(int client, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // client that has gone into an error instead of a SIGPIPE that would end the test process.
        const ssize_t sent = ::send(client, bytes.constData() + done, size_t(bytes.size() - done),
                                    MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        done += sent;
    }
}

QByteArray LoopbackServer::readLine(int client)
{
    QByteArray line;
    char byte;
    while (waitReadable(client) && ::recv(client, &byte, 1, 0) == 1) {
        line.append(byte);
        if (byte == '\n')
            break;
    }
    // A line cut short by the client's close is recorded and returned without its line end; the
    // next call then returns an empty one.
    std::lock_guard lock(m_mutex);
    m_received.append(line);
    return line;
}

void LoopbackServer::drain(int client)
{
    char buffer[4096];
    ssize_t got;
    while (waitReadable(client) && (got = ::recv(client, buffer, sizeof buffer, 0)) > 0) {
        std::lock_guard lock(m_mutex);
        m_received.append(buffer, got);
    }
}

quint16 LoopbackServer::closedPort()
{
    quint16 port = 0;
    ::close(listenOnLoopback(port));
    return port;
}

LoopbackServer::Session scriptedSmtp(const SmtpScript &script)
{
    return [script](LoopbackServer &server, int client) {
        if (script.silent) {
            server.drain(client);
            return;
        }
        if (script.trickleMs > 0) {
            // With trickleMs 500 this gives 300 rounds of 500 ms, 150 s together.
            const int rounds = 150000 / script.trickleMs;
            for (int i = 0; i < rounds; ++i) {
                // A client that has gone makes the send fail (at the latest the second after).
                if (::send(client, i == 0 ? "220 " : "x", i == 0 ? 4 : 1, MSG_NOSIGNAL) <= 0)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(script.trickleMs));
            }
            return;
        }
        auto reply = [client](const QByteArray &text) {
            LoopbackServer::sendAll(client, text + "\r\n");
        };
        reply(script.greeting);
        if (script.closeAfterGreeting)
            return;
        for (;;) {
            const QByteArray line = server.readLine(client);
            if (line.isEmpty())
                return;
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "HELO" || verb == "EHLO") {
                reply(script.heloReply);
            } else if (verb == "MAIL") {
                reply("250 OK");
            } else if (verb == "RCPT") {
                reply(script.rcptReply);
            } else if (verb == "DATA") {
                reply("354 go ahead");
                QByteArray dataLine;
                // An empty line within the mail arrives as "\r\n", so an empty dataLine can only
                // mean that the client is gone.
                do {
                    dataLine = server.readLine(client);
                } while (!dataLine.isEmpty() && dataLine != ".\r\n");
                if (dataLine.isEmpty())
                    return;
                reply("250 queued");
            } else if (verb == "QUIT") {
                reply("221 bye");
                server.drain(client);
                return;
            } else {
                reply("500 unknown command");
            }
        }
    };
}
