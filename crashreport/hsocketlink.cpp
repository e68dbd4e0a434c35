#include "crashreport/hsocketlink.h"

#include "crashreport/hlinkerror.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace {

// Waits for one poll event on the socket. A negative second count waits
// without limit. Signals do not shorten the wait.
bool waitFor(int socket, short events, int seconds)
{
    if (socket < 0)
        return false;
    pollfd entry{socket, events, 0};
    const int timeoutMs = seconds < 0 ? -1 : seconds * 1000;
    int result;
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result == 1 && (entry.revents & events);
}

// The socket's own time-out for one wait (SO_RCVTIMEO or SO_SNDTIMEO) in
// milliseconds; -1 when it has none.
qint64 socketWaitLimitMs(int socket, int option)
{
    timeval value{};
    socklen_t length = sizeof value;
    if (::getsockopt(socket, SOL_SOCKET, option, &value, &length) != 0)
        return -1;
    const qint64 ms = qint64(value.tv_sec) * 1000 + value.tv_usec / 1000;
    return ms > 0 ? ms : -1;
}

} // namespace

HSocketLink::HSocketLink() = default;

void HSocketLink::throwIfCancelled() const
{
    if (m_cancel && m_cancel->load())
        throw HLinkError(HLinkError::Cancelled, "HSocketLink cancelled");
}

void HSocketLink::awaitWithinDeadline(short events, const char *passedMessage,
                                      const char *waitTimedOutMessage) const
{
    throwIfCancelled();
    if (m_deadline.isForever() && !m_cancel)
        return;
    // The wait here comes before the call that the socket's time-out bounds,
    // so that time-out is kept here too: otherwise a silent peer would cost
    // the whole deadline instead of one wait's time-out.
    const qint64 waitLimit = socketWaitLimitMs(m_socket, events == POLLIN ? SO_RCVTIMEO : SO_SNDTIMEO);
    const QDeadlineTimer waitDeadline = waitLimit < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                      : QDeadlineTimer(waitLimit);
    pollfd entry{m_socket, events, 0};
    for (;;) {
        // Only a cancel flag brings a link without a deadline here.
        const qint64 left = m_deadline.isForever() ? qint64(60 * 60 * 1000) : m_deadline.remainingTime();
        if (left <= 0)
            throw HLinkError(HLinkError::NoAnswer, passedMessage);
        qint64 wait = qMin<qint64>(left, 60 * 60 * 1000);
        // A send the user may call off looks at the flag between short waits.
        if (m_cancel)
            wait = qMin<qint64>(wait, CancelCheckMs);
        if (!waitDeadline.isForever()) {
            const qint64 waitLeft = waitDeadline.remainingTime();
            if (waitLeft <= 0)
                throw HLinkError(HLinkError::NoAnswer, waitTimedOutMessage);
            wait = qMin(wait, waitLeft);
        }
        // Woken at the latest when either limit passes; then the loop throws.
        const int result = ::poll(&entry, 1, int(wait));
        if (result < 0 && errno == EINTR)
            continue;
        throwIfCancelled();
        // Ready, or an error on the socket: either way the call that follows
        // tells what it is.
        if (result != 0)
            return;
    }
}

HSocketLink::~HSocketLink() = default;

int HSocketLink::read(void *buffer, int count)
{
    auto *position = static_cast<char *>(buffer);
    int remaining = count;
    while (remaining > 0) {
        awaitWithinDeadline(POLLIN, "HSocketLink read time limit passed", "HSocketLink read error");
        const ssize_t got = ::recv(m_socket, position, size_t(remaining), 0);
        if (got == 0)
            throw HLinkError(HLinkError::Closed, "HSocketLink read connection closed");
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A peer that closes with our data still unread in its buffer
            // resets the connection instead of ending it: still a close.
            if (errno == ECONNRESET)
                throw HLinkError(HLinkError::Closed, "HSocketLink read connection closed");
            // EAGAIN/EWOULDBLOCK is how Linux reports the receive time-out
            // (SO_RCVTIMEO); going round again would wait forever on a
            // silent server.
            const bool timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
            throw HLinkError(timedOut ? HLinkError::NoAnswer : HLinkError::Other,
                             "HSocketLink read error");
        }
        position += got;
        remaining -= int(got);
    }
    return count > 0 ? count : 0;
}

int HSocketLink::write(const void *data, int count)
{
    const auto *position = static_cast<const char *>(data);
    int remaining = count;
    while (remaining > 0) {
        awaitWithinDeadline(POLLOUT, "HSocketLink write time limit passed", "HSocketLink write error");
        // MSG_NOSIGNAL: a peer that has gone away must give an error here,
        // not a SIGPIPE that ends the whole reporter.
        const ssize_t sent = ::send(m_socket, position, size_t(remaining), MSG_NOSIGNAL);
        if (sent == 0)
            throw HLinkError(HLinkError::Closed, "HSocketLink write connection closed");
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            // EPIPE: the peer has closed; ECONNRESET: it has closed with data unread.
            if (errno == EPIPE || errno == ECONNRESET)
                throw HLinkError(HLinkError::Closed, "HSocketLink write connection closed");
            // EAGAIN/EWOULDBLOCK: the send time-out (SO_SNDTIMEO) ran out.
            const bool timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
            throw HLinkError(timedOut ? HLinkError::NoAnswer : HLinkError::Other,
                             "HSocketLink write error");
        }
        position += sent;
        remaining -= int(sent);
    }
    return count > 0 ? count : 0;
}

bool HSocketLink::waitReadable(int seconds)
{
    return waitFor(m_socket, POLLIN, seconds);
}

bool HSocketLink::waitWritable(int seconds)
{
    return waitFor(m_socket, POLLOUT, seconds);
}
