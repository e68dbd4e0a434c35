// Helpers for the archive tests: byte builders for hand-made archives and the
// raw codecs to compress their payloads with.
#pragma once

#include "foundation/byteorder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <bzlib.h>
#include <zlib.h>

namespace archivetest {

inline QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    writeUInt16(bytes.data(), 0, value);
    return bytes;
}

inline QByteArray u32(quint32 value, int bigEndian = 0)
{
    QByteArray bytes(4, '\0');
    writeUInt32(bytes.data(), 0, value, bigEndian);
    return bytes;
}

inline QByteArray zlibCompress(const QByteArray &data, int level)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), level);
    out.resize(qsizetype(size));
    return out;
}

// A zlib stream that yields the prefix and then meets an invalid block type,
// so that any decoder fails at a known place.
inline QByteArray zlibBrokenAfter(const QByteArray &prefix)
{
    z_stream stream = {};
    deflateInit(&stream, 6);
    QByteArray out(qsizetype(compressBound(uLong(prefix.size())) + 64), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(prefix.constData()));
    stream.avail_in = uInt(prefix.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_SYNC_FLUSH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out + QByteArray("\x07\x00\x00\x00", 4);
}

inline QByteArray zlibUncompress(const QByteArray &data)
{
    z_stream stream = {};
    inflateInit(&stream);
    QByteArray out;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    int result = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    } while (result == Z_OK);
    inflateEnd(&stream);
    return out;
}

inline QByteArray bzip2Compress(const QByteArray &data, int blockSize)
{
    unsigned int size = unsigned(data.size() + data.size() / 100 + 600);
    QByteArray out(qsizetype(size), '\0');
    BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char *>(data.constData()), unsigned(data.size()),
                             blockSize, 0, 30);
    out.resize(qsizetype(size));
    return out;
}

inline QByteArray bzip2Uncompress(const QByteArray &data, unsigned int expected)
{
    QByteArray out(qsizetype(expected) + 1, '\0');
    unsigned int size = expected + 1;
    if (BZ2_bzBuffToBuffDecompress(out.data(), &size, const_cast<char *>(data.constData()), unsigned(data.size()),
                                   0, 0)
        != BZ_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Entry
{
    QByteArray name;
    QByteArray data;
    quint32 mode;
    quint32 time;
};

// The decompressed payload of a version-2 archive holding the entries.
inline QByteArray version2Payload(const QList<Entry> &entries)
{
    QByteArray payload = u32(quint32(entries.size())) + QByteArray(16, '\0');
    quint32 offset = 20;
    for (const Entry &e : entries)
        offset += 18 + quint32(e.name.size());
    for (const Entry &e : entries) {
        payload += u16(quint16(e.name.size())) + u32(offset) + u32(quint32(e.data.size())) + u32(e.mode)
                   + u32(e.time) + e.name;
        offset += quint32(e.data.size());
    }
    for (const Entry &e : entries)
        payload += e.data;
    return payload;
}

inline QByteArray version2Header(int compression)
{
    return u32(0x71F5C6B1) + u16(quint16(compression * 4096 + 2)) + u16(0);
}

// The decompressed payload of a version-1 archive (also the plain form when
// stored as it is, with offsets shifted by base).
inline QByteArray version1Payload(const QList<Entry> &entries, quint32 base = 0)
{
    QByteArray payload = u32(0x4152C3C8) + u32(quint32(entries.size()));
    quint32 offset = base + 8 + 1040 * quint32(entries.size());
    for (const Entry &e : entries) {
        QByteArray record(1040, '\0');
        record.replace(0, e.name.size(), e.name);
        writeUInt32(record.data(), 1024, offset);
        writeUInt32(record.data(), 1028, quint32(e.data.size()));
        writeUInt32(record.data(), 1032, (e.mode & 0222) ? 0 : 1);
        writeUInt32(record.data(), 1036, e.time);
        payload += record;
        offset += quint32(e.data.size());
    }
    for (const Entry &e : entries)
        payload += e.data;
    return payload;
}

inline QByteArray version1Archive(const QList<Entry> &entries, int level = 7)
{
    return u32(0xB231F47A) + u32(1) + u32(0, 1) + zlibCompress(version1Payload(entries), level);
}

} // namespace archivetest
