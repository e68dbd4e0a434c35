// A data link over a connected TCP socket (POSIX). Reads and writes block
// until the whole count has moved; the socket's receive and send time-outs
// bound each wait. The socket is not closed here: whoever connected it does.
#pragma once

#include "crashreport/hdatalink.h"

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

protected:
    static constexpr int InvalidSocket = -1;
    int m_socket = InvalidSocket;
};
