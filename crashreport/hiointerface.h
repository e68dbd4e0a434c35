// The abstract blocking byte stream under the crash reporter's mail client.
// Implementations move exactly the count asked for or throw HException.
#pragma once

class HIOInterface
{
public:
    virtual ~HIOInterface();

    // Receives exactly count bytes into buffer and returns count; a count of 0
    // or less returns at once.
    virtual int read(void *buffer, int count) = 0;
    // Sends all count bytes and returns count; a count of 0 or less returns at once.
    virtual int write(const void *data, int count) = 0;
};
