// A data link over a connected TCP socket (POSIX). Reads and writes block
// until the whole count has moved; the socket's receive and send time-outs
// bound each wait. The socket is not closed here: whoever connected it does.
#pragma once

#include "crashreport/hdatalink.h"

#include <QDeadlineTimer>

#include <atomic>

class HSocketLink : public HDataLink
{
public:
    HSocketLink();
    ~HSocketLink() override;

    int read(void *buffer, int count) override;
    int write(const void *data, int count) override;

    bool waitReadable(int seconds) override;
    bool waitWritable(int seconds) override;

    int socketHandle() const { return m_socket; }

    // One limit for everything still to be read and written, on top of the
    // socket's time-out per wait: a peer that trickles a byte now and then
    // never trips the per-wait time-out, but does trip this. Once it has
    // passed, reads and writes throw "HSocketLink read time limit passed"
    // ("... write ..."). Forever (the default) sets no limit.
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    QDeadlineTimer deadline() const { return m_deadline; }

    // A flag another thread sets to call the exchange off: waits then look
    // at it several times a second and throw HLinkError (Cancelled). Not
    // owned; null (the default) waits as the limits say.
    void setCancelFlag(const std::atomic<bool> *cancel) { m_cancel = cancel; }

protected:
    static constexpr int InvalidSocket = -1;
    int m_socket = InvalidSocket;

private:
    // Waits within the deadline and the socket's time-out of one wait for the
    // socket to be ready for events, or throws the message of the limit that
    // passed (HLinkError, NoAnswer), or Cancelled once the flag is set.
    void awaitWithinDeadline(short events, const char *passedMessage,
                             const char *waitTimedOutMessage) const;

    void throwIfCancelled() const;

    static constexpr qint64 CancelCheckMs = 100;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    const std::atomic<bool> *m_cancel = nullptr;
};
