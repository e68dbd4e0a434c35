// A socket link that makes its own TCP connection (IPv4), retrying for a time
// limit, and closes it when destroyed. Adds the line reading and writing that
// the mail client's dialogue is made of.
#pragma once

#include "crashreport/hlinkerror.h"
#include "crashreport/hsocketlink.h"

#include <QByteArray>
#include <QString>

#include <string>

class HClientSocketLink : public HSocketLink
{
public:
    // Connects to host:port, or throws HLinkError with the last attempt's
    // reason. Attempts of up to one second each repeat until more whole
    // seconds than timeoutSeconds have passed; a negative time-out (-1) makes
    // a single attempt. The cancel flag (not owned, may be null) ends the
    // attempts and becomes the link's cancel flag.
    HClientSocketLink(int port, const QByteArray &host, int timeoutSeconds,
                      const std::atomic<bool> *cancel = nullptr);
    ~HClientSocketLink() override;

    HClientSocketLink(const HClientSocketLink &) = delete;
    HClientSocketLink &operator=(const HClientSocketLink &) = delete;

    // Reads one line into buffer without its LF (and a CR right before it),
    // storing at most size - 1 bytes and a terminating NUL. The rest of a
    // longer line stays for the next call. Returns the number of bytes stored.
    int readLine(char *buffer, int size);
    // Sends the text as Latin-1 ("?" for other characters) with CR LF, in one write.
    void writeLine(const QString &text);
    // Sends the bytes as they are, with CR LF, in one write.
    void writeLine(const QByteArray &bytes);

    bool setReceiveTimeout(int seconds);
    bool setSendTimeout(int seconds);

    // One connection attempt, waiting at most `seconds` (-1: a plain blocking
    // connect). On success socketOut holds the connected socket; on failure it
    // is closed, errorOut says why and reasonOut (when given) is the reason.
    static bool connectSocket(int &socketOut, int port, const QByteArray &host, int seconds,
                              std::string &errorOut, HLinkError::Reason *reasonOut = nullptr);
};
