#include "gui/images/pngdecoder.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A picture larger than this is no icon; it is left to Qt's reader, which
// has its own limits.
constexpr quint32 maxSide = 8192;
constexpr quint64 maxPixels = quint64(1) << 24;

quint32 bigEndian32(const unsigned char *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

bool isChunk(const unsigned char *type, const char *name)
{
    return std::memcmp(type, name, 4) == 0;
}

// The chunks that make Qt's reader change the pixels or the image's colour
// space; a stream holding one is left to it, so both readers agree.
bool changesThePicture(const unsigned char *type)
{
    return isChunk(type, "PLTE") || isChunk(type, "tRNS") || isChunk(type, "gAMA")
        || isChunk(type, "sRGB") || isChunk(type, "iCCP") || isChunk(type, "cHRM")
        || isChunk(type, "sBIT");
}

int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Undoes one row's filter in place; previous is the row above, already
// undone (zeros for the first row).
bool unfilter(int filter, unsigned char *row, const unsigned char *previous, qsizetype size,
              int pixelBytes)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (qsizetype i = pixelBytes; i < size; ++i)
            row[i] = static_cast<unsigned char>(row[i] + row[i - pixelBytes]);
        return true;
    case 2:
        for (qsizetype i = 0; i < size; ++i)
            row[i] = static_cast<unsigned char>(row[i] + previous[i]);
        return true;
    case 3:
        for (qsizetype i = 0; i < size; ++i) {
            const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
            row[i] = static_cast<unsigned char>(row[i] + ((left + previous[i]) >> 1));
        }
        return true;
    case 4:
        for (qsizetype i = 0; i < size; ++i) {
            const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
            const int upLeft = i >= pixelBytes ? previous[i - pixelBytes] : 0;
            row[i] = static_cast<unsigned char>(row[i] + paeth(left, previous[i], upLeft));
        }
        return true;
    default:
        return false;
    }
}

// Inflates the image data chunk by chunk into a buffer of exactly the size
// the header promises: more or less data than that is a broken stream.
class Inflater
{
public:
    explicit Inflater(qsizetype size)
        : m_output(std::size_t(size))
    {
        m_ok = inflateInit(&m_stream) == Z_OK;
        m_stream.next_out = m_output.data();
        m_stream.avail_out = uInt(m_output.size());
    }
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    bool feed(const unsigned char *data, quint32 length)
    {
        if (!m_ok)
            return false;
        if (m_ended) // only empty chunks may follow the end of the compressed stream
            return m_ok = length == 0;
        m_stream.next_in = const_cast<unsigned char *>(data);
        m_stream.avail_in = length;
        while (m_stream.avail_in > 0) {
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                m_ended = true;
                return m_ok = m_stream.avail_in == 0;
            }
            // No room left while input remains: the data is larger than the picture.
            if (result != Z_OK)
                return m_ok = false;
        }
        return true;
    }
    // The unfiltered rows, once the compressed stream ended (its checksum
    // verified by zlib) exactly filling the buffer.
    unsigned char *rows()
    {
        return m_ok && m_ended && m_stream.avail_out == 0 ? m_output.data() : nullptr;
    }

private:
    std::vector<unsigned char> m_output;
    z_stream m_stream {};
    bool m_ok = false;
    bool m_ended = false;
};

} // namespace

namespace PngDecoder {

QImage decode(const unsigned char *data, qsizetype length)
{
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (!data || length < 8 + 25 || std::memcmp(data, signature, 8) != 0)
        return {};
    const unsigned char *header = data + 8;
    if (bigEndian32(header) != 13 || !isChunk(header + 4, "IHDR"))
        return {};
    const quint32 width = bigEndian32(header + 8);
    const quint32 height = bigEndian32(header + 12);
    const int depth = header[16], colourType = header[17];
    if (width == 0 || height == 0 || width > maxSide || height > maxSide
        || quint64(width) * height > maxPixels)
        return {};
    if (depth != 8 || (colourType != 2 && colourType != 6) || header[18] != 0 || header[19] != 0
        || header[20] != 0)
        return {};
    const int pixelBytes = colourType == 6 ? 4 : 3;
    const qsizetype rowBytes = qsizetype(width) * pixelBytes;
    Inflater inflater((rowBytes + 1) * qsizetype(height));

    // The checksums of the chunks are not checked: zlib checks that of the
    // image data, and the rest is read with every length bounded.
    qsizetype at = 8 + 25;
    bool ended = false;
    while (!ended) {
        if (length - at < 12)
            return {};
        const quint32 size = bigEndian32(data + at);
        const unsigned char *type = data + at + 4;
        if (size > quint32(length - at - 12))
            return {};
        const unsigned char *body = data + at + 8;
        if (isChunk(type, "IDAT")) {
            if (!inflater.feed(body, size))
                return {};
        } else if (isChunk(type, "IEND")) {
            ended = true;
        } else if (changesThePicture(type) || !(type[0] & 0x20)) {
            // A critical chunk this reader does not know, or one that needs Qt's reader.
            return {};
        }
        at += 12 + qsizetype(size);
    }
    unsigned char *rows = inflater.rows();
    if (!rows)
        return {};

    QImage image(int(width), int(height),
                 colourType == 6 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const std::vector<unsigned char> zeros(std::size_t(rowBytes), 0);
    const unsigned char *previous = zeros.data();
    for (quint32 y = 0; y < height; ++y) {
        unsigned char *row = rows + qsizetype(y) * (rowBytes + 1);
        unsigned char *pixels = row + 1;
        if (!unfilter(row[0], pixels, previous, rowBytes, pixelBytes))
            return {};
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        if (pixelBytes == 4) {
            for (quint32 x = 0; x < width; ++x) {
                const unsigned char *p = pixels + 4 * x;
                line[x] = qRgba(p[0], p[1], p[2], p[3]);
            }
        } else {
            for (quint32 x = 0; x < width; ++x) {
                const unsigned char *p = pixels + 3 * x;
                line[x] = qRgb(p[0], p[1], p[2]);
            }
        }
        previous = pixels;
    }
    return image;
}

} // namespace PngDecoder
