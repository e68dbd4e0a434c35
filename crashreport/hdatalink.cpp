/*
 * Stores a link's read and write time-outs as plain values; nothing here enforces them.
 */
#include "crashreport/hdatalink.h"

HIOInterface::~HIOInterface() = default;

HDataLink::HDataLink() = default;

HDataLink::~HDataLink() = default;

void HDataLink::setTimeouts(int readTimeout, int writeTimeout)
{
    m_readTimeout = readTimeout;
    m_writeTimeout = writeTimeout;
}

void HDataLink::setTimeout(int timeout)
{
    // Goes through the virtual setTimeouts, so overriding that one covers both setters.
    setTimeouts(timeout, timeout);
}
