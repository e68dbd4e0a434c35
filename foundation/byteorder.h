// Fixed-width integers in file buffers, little- or big-endian, for the binary
// formats (archives, symbol files) that are read on any host byte order.
#pragma once

#include <QtGlobal>

// Flag 0 reads and writes little-endian, 1 big-endian.
inline quint16 readUInt16(const void *buffer, int offset, int bigEndian = 0)
{
    const auto *p = static_cast<const uchar *>(buffer) + offset;
    return bigEndian ? quint16((p[0] << 8) | p[1]) : quint16(p[0] | (p[1] << 8));
}

inline quint32 readUInt32(const void *buffer, int offset, int bigEndian = 0)
{
    const auto *p = static_cast<const uchar *>(buffer) + offset;
    if (bigEndian)
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

inline void writeUInt16(void *buffer, int offset, quint16 value, int bigEndian = 0)
{
    auto *p = static_cast<uchar *>(buffer) + offset;
    if (bigEndian) {
        p[0] = uchar(value >> 8);
        p[1] = uchar(value);
    } else {
        p[0] = uchar(value);
        p[1] = uchar(value >> 8);
    }
}

inline void writeUInt32(void *buffer, int offset, quint32 value, int bigEndian = 0)
{
    auto *p = static_cast<uchar *>(buffer) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(value >> (bigEndian ? 8 * (3 - i) : 8 * i));
}
