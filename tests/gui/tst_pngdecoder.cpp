#include "gui/images/pngdecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(value >> (24 - 8 * i));
    return out;
}

QByteArray chunk(const char *type, const QByteArray &body)
{
    const QByteArray typed = QByteArray(type, 4) + body;
    return bigEndian(quint32(body.size())) + typed + bigEndian(crc32Of(typed));
}

QByteArray header(int width, int height, int depth, int colourType, int interlace = 0)
{
    return bigEndian(quint32(width)) + bigEndian(quint32(height)) + char(depth)
        + char(colourType) + char(0) + char(0) + char(interlace);
}

// The zlib stream alone: qCompress puts the inflated size in front of it.
QByteArray zlibStream(const QByteArray &raw)
{
    return qCompress(raw, 9).mid(4);
}

int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// The filtered rows of an image, each row filtered as filterOf(row) says.
QByteArray filteredRows(const QImage &image, bool alpha, int (*filterOf)(int))
{
    const int bytes = alpha ? 4 : 3;
    const int rowBytes = image.width() * bytes;
    QByteArray out;
    QByteArray previous(rowBytes, '\0');
    for (int y = 0; y < image.height(); ++y) {
        QByteArray row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            row += char(qRed(p));
            row += char(qGreen(p));
            row += char(qBlue(p));
            if (alpha)
                row += char(qAlpha(p));
        }
        const int filter = filterOf(y);
        out += char(filter);
        for (int i = 0; i < rowBytes; ++i) {
            const int left = i >= bytes ? quint8(row[i - bytes]) : 0;
            const int up = quint8(previous[i]);
            const int upLeft = i >= bytes ? quint8(previous[i - bytes]) : 0;
            const int predictor = filter == 1 ? left
                : filter == 2                 ? up
                : filter == 3                 ? (left + up) / 2
                : filter == 4                 ? paeth(left, up, upLeft)
                                              : 0;
            out += char(quint8(row[i]) - predictor);
        }
        previous = row;
    }
    return out;
}

QImage noisyImage(int width, int height, bool alpha, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs of smooth colour with noise between, so every filter has
            // both to work on; alpha runs from clear to opaque.
            const int a = alpha ? int(random.bounded(256)) : 255;
            image.setPixel(x, y,
                qRgba((x * 16) & 255, int(random.bounded(256)), (x + y) * 7 & 255, a));
        }
    }
    return image;
}

const QByteArray signature("\x89PNG\r\n\x1a\n", 8);

// An image data stream split over chunks of at most `split` bytes.
QByteArray dataChunks(const QByteArray &compressed, int split)
{
    QByteArray out;
    for (qsizetype at = 0; at < compressed.size(); at += split)
        out += chunk("IDAT", compressed.mid(at, split));
    return out;
}

struct StreamCase
{
    const char *name;
    int width;
    int height;
    bool alpha;
    int (*filterOf)(int);
    int split;              // bytes of compressed data per IDAT chunk
    const char *extraChunk; // an ancillary chunk before the data, or null
};

class PngDecoderAgrees : public ::testing::TestWithParam<StreamCase>
{
};

// Our streams read the same as through Qt's own reader, for every row filter.
TEST_P(PngDecoderAgrees, WithQtsReader)
{
    const StreamCase &c = GetParam();
    const QImage source = noisyImage(c.width, c.height, c.alpha, quint32(c.width * 131 + c.height));
    QByteArray png = signature + chunk("IHDR", header(c.width, c.height, 8, c.alpha ? 6 : 2));
    if (c.extraChunk)
        png += chunk(c.extraChunk, QByteArray(9, '\1'));
    png += dataChunks(zlibStream(filteredRows(source, c.alpha, c.filterOf)), c.split);
    png += chunk("IEND", {});

    const QImage ours = PngDecoder::decode(reinterpret_cast<const uchar *>(png.constData()),
                                           png.size());
    const QImage qts = QImage::fromData(png, "PNG");
    ASSERT_FALSE(qts.isNull());
    ASSERT_FALSE(ours.isNull());
    EXPECT_EQ(ours.format(), qts.format());
    EXPECT_EQ(ours, qts);
    EXPECT_EQ(ours, source.convertToFormat(ours.format()));
}

int none(int) { return 0; }
int sub(int) { return 1; }
int up(int) { return 2; }
int average(int) { return 3; }
int paethFilter(int) { return 4; }
int eachInTurn(int row) { return row % 5; }

INSTANTIATE_TEST_SUITE_P(Streams, PngDecoderAgrees,
    ::testing::Values(
        StreamCase {"RgbaNone", 16, 16, true, none, 1 << 20, nullptr},
        StreamCase {"RgbaSub", 16, 16, true, sub, 1 << 20, nullptr},
        StreamCase {"RgbaUp", 16, 16, true, up, 1 << 20, nullptr},
        StreamCase {"RgbaAverage", 16, 16, true, average, 1 << 20, nullptr},
        StreamCase {"RgbaPaeth", 16, 16, true, paethFilter, 1 << 20, nullptr},
        StreamCase {"RgbEachInTurn", 33, 9, false, eachInTurn, 1 << 20, nullptr},
        StreamCase {"RgbPaeth", 7, 5, false, paethFilter, 1 << 20, nullptr},
        StreamCase {"OnePixel", 1, 1, true, average, 1 << 20, nullptr},
        StreamCase {"DataInManyChunks", 40, 30, true, eachInTurn, 7, nullptr},
        StreamCase {"DataInOneByteChunks", 5, 4, true, eachInTurn, 1, nullptr},
        StreamCase {"WithPhysicalSize", 16, 16, true, eachInTurn, 1 << 20, "pHYs"},
        StreamCase {"WithUnknownAncillaryChunk", 16, 16, true, sub, 1 << 20, "zzZz"}),
    [](const ::testing::TestParamInfo<StreamCase> &info) { return std::string(info.param.name); });

// What the image catalogue's generator writes: Qt's writer at its strongest
// compression, which picks each row's filter itself.
TEST(PngDecoder, ReadsQtsOwnWriterAsQtReadsIt)
{
    for (const QSize size : {QSize(16, 16), QSize(26, 16), QSize(566, 350), QSize(7, 5)}) {
        const QImage source = noisyImage(size.width(), size.height(), true, 7);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(source.save(&buffer, "PNG", 9));
        const QImage ours
            = PngDecoder::decode(reinterpret_cast<const uchar *>(png.constData()), png.size());
        EXPECT_EQ(ours, QImage::fromData(png, "PNG")) << size.width() << "x" << size.height();
        EXPECT_EQ(ours.format(), QImage::Format_ARGB32);
    }
}

struct DeclinedCase
{
    const char *name;
    QByteArray header;
    const char *extraChunk;
    QByteArray extraBody;
    QByteArray raw; // the unfiltered data
};

class PngDecoderLeaves : public ::testing::TestWithParam<DeclinedCase>
{
};

// Streams another reader must take: ours declines them (a null image), and
// Qt's reader, which the picture store falls back on, reads them.
TEST_P(PngDecoderLeaves, ToQtsReader)
{
    const DeclinedCase &c = GetParam();
    QByteArray png = signature + chunk("IHDR", c.header);
    if (c.extraChunk)
        png += chunk(c.extraChunk, c.extraBody);
    png += chunk("IDAT", zlibStream(c.raw)) + chunk("IEND", {});
    EXPECT_TRUE(
        PngDecoder::decode(reinterpret_cast<const uchar *>(png.constData()), png.size()).isNull());
    EXPECT_FALSE(QImage::fromData(png, "PNG").isNull());
}

INSTANTIATE_TEST_SUITE_P(Streams, PngDecoderLeaves,
    ::testing::Values(
        // 2x2 each; a row is its filter byte and its pixels.
        DeclinedCase {"Grey", header(2, 2, 8, 0), nullptr, {}, QByteArray("\0\1\2\0\3\4", 6)},
        DeclinedCase {"GreyAlpha", header(2, 2, 8, 4), nullptr, {}, QByteArray(10, '\0')},
        DeclinedCase {"Palette", header(2, 2, 8, 3), "PLTE", QByteArray(3, '\x7f'),
            QByteArray(6, '\0')},
        DeclinedCase {"SixteenBits", header(2, 2, 16, 6), nullptr, {}, QByteArray(34, '\0')},
        DeclinedCase {"Interlaced", header(2, 2, 8, 6, 1), nullptr, {},
            QByteArray(1 + 4 + 1 + 4 + 1 + 8, '\0')},
        // Black is the transparent colour.
        DeclinedCase {"TransparentColour", header(2, 2, 8, 2), "tRNS", QByteArray(6, '\0'),
            QByteArray(14, '\0')},
        // 1/2.2, written as 100000 times the gamma.
        DeclinedCase {"Gamma", header(2, 2, 8, 6), "gAMA", QByteArray("\0\0\xb1\x8f", 4),
            QByteArray(18, '\0')}),
    [](const ::testing::TestParamInfo<DeclinedCase> &info) { return std::string(info.param.name); });

QByteArray smallStream()
{
    const QImage source = noisyImage(12, 10, true, 3);
    return signature + chunk("IHDR", header(12, 10, 8, 6))
        + chunk("IDAT", zlibStream(filteredRows(source, true, eachInTurn))) + chunk("IEND", {});
}

// Every cut of a stream, and each of its bytes changed, reads as the picture
// or as nothing: never past its end, never a crash.
TEST(PngDecoder, BrokenStreamsGiveNoPicture)
{
    const QByteArray png = smallStream();
    const QImage whole = PngDecoder::decode(reinterpret_cast<const uchar *>(png.constData()),
                                            png.size());
    ASSERT_FALSE(whole.isNull());
    for (qsizetype cut = 0; cut < png.size(); ++cut) {
        // A copy of exactly `cut` bytes, so that a read past it is caught by
        // the address sanitizer of the fuzz build.
        const QByteArray prefix(png.constData(), cut);
        EXPECT_TRUE(PngDecoder::decode(reinterpret_cast<const uchar *>(prefix.constData()),
                                       prefix.size())
                        .isNull())
            << cut;
    }
    const qsizetype dataStart = png.indexOf("IDAT") + 4;
    for (qsizetype at = 0; at < png.size(); ++at) {
        QByteArray changed = png;
        changed[at] = char(changed[at] ^ 0x5a);
        const QImage image = PngDecoder::decode(
            reinterpret_cast<const uchar *>(changed.constData()), changed.size());
        // A changed byte inside the compressed pictures fails zlib's checksum.
        if (at >= dataStart && at < png.indexOf("IEND") - 8)
            EXPECT_TRUE(image.isNull()) << at;
        else
            EXPECT_TRUE(image.isNull() || image.size() == whole.size()) << at;
    }
    EXPECT_TRUE(PngDecoder::decode(nullptr, 0).isNull());
}

// More data than the header's size promises, or less, is a broken stream.
TEST(PngDecoder, DataOfTheWrongSizeGivesNoPicture)
{
    const QImage source = noisyImage(8, 8, true, 5);
    const QByteArray rows = filteredRows(source, true, none);
    for (const QByteArray &raw : {rows + QByteArray(1, '\0'), rows.chopped(1),
                                  rows + QByteArray(1 << 16, '\0')}) {
        const QByteArray png = signature + chunk("IHDR", header(8, 8, 8, 6))
            + chunk("IDAT", zlibStream(raw)) + chunk("IEND", {});
        EXPECT_TRUE(
            PngDecoder::decode(reinterpret_cast<const uchar *>(png.constData()), png.size())
                .isNull())
            << raw.size();
    }
    QByteArray badFilter = rows;
    badFilter[0] = 5;
    const QByteArray png = signature + chunk("IHDR", header(8, 8, 8, 6))
        + chunk("IDAT", zlibStream(badFilter)) + chunk("IEND", {});
    EXPECT_TRUE(
        PngDecoder::decode(reinterpret_cast<const uchar *>(png.constData()), png.size()).isNull());
}

} // namespace
