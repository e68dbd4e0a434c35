// A byte stream with two time-out values and readiness waits. The values are
// kept for callers that want them; the socket links take their effective
// limits from socket options and the connection limit instead.
#pragma once

#include "crashreport/hiointerface.h"

class HDataLink : public HIOInterface
{
public:
    HDataLink();
    ~HDataLink() override;

    virtual void setTimeouts(int readTimeout, int writeTimeout);
    virtual void setTimeout(int timeout);

    // True when the link becomes readable (writable) within the given whole seconds.
    virtual bool waitReadable(int seconds) = 0;
    virtual bool waitWritable(int seconds) = 0;

    int readTimeout() const { return m_readTimeout; }
    int writeTimeout() const { return m_writeTimeout; }

private:
    int m_readTimeout = 1000;
    int m_writeTimeout = 1000;
};
