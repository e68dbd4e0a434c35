#include "foundation/checksums.h"

#include <QCryptographicHash>
#include <QFile>

#include <array>

namespace {

constexpr quint32 Polynomial = 0x04C11DB7;

// Eight tables of 256 entries: the first is the classic byte-at-a-time table,
// table k advances a byte through k further zero bytes, so eight bytes are
// folded in per step (slicing by eight) instead of one.
using CrcTables = std::array<std::array<quint32, 256>, 8>;

constexpr CrcTables makeCrcTables()
{
    CrcTables tables {};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ Polynomial : c << 1;
        tables[0][n] = c;
    }
    for (size_t k = 1; k < 8; ++k)
        for (quint32 n = 0; n < 256; ++n) {
            const quint32 previous = tables[k - 1][n];
            tables[k][n] = (previous << 8) ^ tables[0][previous >> 24];
        }
    return tables;
}

constexpr CrcTables crcTables = makeCrcTables();

inline quint32 bigEndian32(const unsigned char *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// One slicing-by-eight step: eight bytes folded into the register.
inline quint32 crcStep8(quint32 crc, const unsigned char *p)
{
    const auto &t = crcTables;
    const quint32 one = crc ^ bigEndian32(p);
    const quint32 two = bigEndian32(p + 4);
    return t[7][one >> 24] ^ t[6][(one >> 16) & 0xff] ^ t[5][(one >> 8) & 0xff] ^ t[4][one & 0xff]
        ^ t[3][two >> 24] ^ t[2][(two >> 16) & 0xff] ^ t[1][(two >> 8) & 0xff] ^ t[0][two & 0xff];
}

// a * b modulo the polynomial, both as register values (bit k: x^k).
quint32 multiplyModPolynomial(quint32 a, quint32 b)
{
    quint32 r = 0;
    for (int bit = 31; bit >= 0; --bit) {
        r = (r & 0x80000000u) ? (r << 1) ^ Polynomial : r << 1;
        if (b & (1u << bit))
            r ^= a;
    }
    return r;
}

// x^(8 * bytes) modulo the polynomial: what running a register over that many
// zero bytes multiplies it by.
quint32 zeroBytesFactor(size_t bytes)
{
    quint32 result = 1;
    quint32 power = 0x100; // x^8
    for (; bytes; bytes >>= 1) {
        if (bytes & 1)
            result = multiplyModPolynomial(result, power);
        power = multiplyModPolynomial(power, power);
    }
    return result;
}

constexpr char base64Alphabet[]
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<qint8, 256> makeBase64Values()
{
    std::array<qint8, 256> values {};
    for (auto &value : values)
        value = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(base64Alphabet[i])] = qint8(i);
    return values;
}

constexpr std::array<qint8, 256> base64Values = makeBase64Values();

} // namespace

QString md5OfFile(const Path &file)
{
    QFile in(file.toString());
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&in))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString md5OfString(const QString &text)
{
    // UTF-8, so that every character counts; Latin-1 made each character
    // past U+00FF a '?', and texts that differ only there hashed alike.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

quint32 crc32Update(quint32 crc, const void *bytes, qsizetype length)
{
    auto p = static_cast<const unsigned char *>(bytes);
    const auto &t = crcTables;
    // Long buffers: four lanes run side by side, so the processor overlaps
    // four chains of table lookups instead of waiting on one. The register
    // is linear in its input, so each lane's result is moved over the bytes
    // that follow it (multiplied by x^(8 * lane)) and added in.
    constexpr qsizetype laneThreshold = 4096;
    if (length >= laneThreshold) {
        const size_t lane = size_t(length / 4) & ~size_t(7);
        const unsigned char *p1 = p + lane, *p2 = p1 + lane, *p3 = p2 + lane;
        quint32 c0 = crc, c1 = 0, c2 = 0, c3 = 0;
        for (size_t i = 0; i < lane; i += 8) {
            c0 = crcStep8(c0, p + i);
            c1 = crcStep8(c1, p1 + i);
            c2 = crcStep8(c2, p2 + i);
            c3 = crcStep8(c3, p3 + i);
        }
        const quint32 factor = zeroBytesFactor(lane);
        crc = multiplyModPolynomial(c0, factor) ^ c1;
        crc = multiplyModPolynomial(crc, factor) ^ c2;
        crc = multiplyModPolynomial(crc, factor) ^ c3;
        p += 4 * lane;
        length -= qsizetype(4 * lane);
    }
    for (; length >= 8; length -= 8, p += 8)
        crc = crcStep8(crc, p);
    for (; length > 0; --length, ++p)
        crc = (crc << 8) ^ t[0][(crc >> 24) ^ *p];
    return crc;
}

quint32 crc32(const void *bytes, qsizetype length)
{
    return ~crc32Update(0xFFFFFFFFu, bytes, length);
}

bool fileCrc32(const Path &file, quint32 &crc)
{
    QFile in(file.toString());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    quint32 value = 0xFFFFFFFFu;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        value = crc32Update(value, chunk.constData(), n);
    }
    crc = ~value;
    return true;
}

QString base64Encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray base64Decode(const QString &text)
{
    const qsizetype count = text.size();
    if (count == 0 || count % 4 != 0)
        return {};
    qsizetype padding = 0;
    if (text.at(count - 1) == u'=')
        padding = text.at(count - 2) == u'=' ? 2 : 1;

    QByteArray bytes(count / 4 * 3 - padding, Qt::Uninitialized);
    char *out = bytes.data();
    const QChar *in = text.constData();
    const qsizetype significant = count - padding;
    quint32 group = 0;
    int filled = 0;
    for (qsizetype i = 0; i < significant; ++i) {
        const char16_t c = in[i].unicode();
        const int value = c < 256 ? base64Values[c] : -1;
        if (value < 0)
            return {}; // "=" inside the text lands here too
        group = group << 6 | quint32(value);
        if (++filled == 4) {
            *out++ = char(group >> 16);
            *out++ = char(group >> 8);
            *out++ = char(group);
            group = 0;
            filled = 0;
        }
    }
    if (filled == 3) {
        *out++ = char(group >> 10);
        *out++ = char(group >> 2);
    } else if (filled == 2) {
        *out++ = char(group >> 4);
    }
    return bytes;
}
