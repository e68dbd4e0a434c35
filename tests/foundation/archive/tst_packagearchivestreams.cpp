/*
 * Checks the streams that read and write plain, zlib and bzip2 data over a C FILE handle,
 * including seeks, short reads, damaged input and failed writes. Reproducible bytes are compressed
 * into a temporary directory, reopened through a stream under test and compared with the original.
 * Two parameterised suites run the same checks over both codecs, reaching the concrete classes
 * through a table of factories. The last test lets the compressing stream mark restart points and
 * hands them to the reader. Where a written file is read back, the writing stream is ended or
 * destroyed first, since finishing it still puts out bytes.
 */
#include "foundation/archive/packagearchivecompressedbzinputfile.h"
#include "foundation/archive/packagearchivecompressedbzoutputfile.h"
#include "foundation/archive/packagearchivecompressedgzinputfile.h"
#include "foundation/archive/packagearchivecompressedgzoutputfile.h"
#include "foundation/archive/packagearchiveiofile.h"
#include "foundation/hexception.h"

#include "archivetestsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace archivetest;

namespace {

// A linear congruential generator with a fixed seed supplies each third byte, and the others
// follow the position: index 0 is generated, 1 is 'b', 2 is 'c', 3 is generated again. The data
// therefore compresses somewhat without collapsing, and bytes taken from a wrong offset show up in
// a comparison. A shorter sample is a prefix of a longer one.
QByteArray sampleBytes(int size)
{
    QByteArray bytes(size, '\0');
    quint32 state = 12345;
    for (int i = 0; i < size; ++i) {
        // The state moves on at every index, even where its byte goes unused; the unsigned
        // arithmetic wraps, which keeps the sequence the same everywhere.
        state = state * 1103515245u + 12345u;
        bytes[i] = char((i % 3 == 0) ? (state >> 24) : 'a' + i % 26);
    }
    return bytes;
}

// Turns a thrown HException into its message so that a test can compare it with one EXPECT_EQ.
// Exceptions of other types pass through, and an action that throws nothing yields a text that
// matches no expected message.
std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const HException &e) {
        return e.message();
    }
    return "(no error)";
}

// Binary mode keeps compressed bytes unaltered on platforms that translate line ends. The result
// is null if the file can't be opened; callers pass it straight to a stream and don't close it
// themselves.
FILE *openRead(const QString &path)
{
    return std::fopen(QFile::encodeName(path).constData(), "rb");
}

TEST(PackageArchiveIOFile, ShortReadAtTheEndOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(writeBytes(path, QByteArray(1100, 'p')));
    PackageArchiveIOFile stream(openRead(path));
    // The file holds 1100 bytes, so from 1000 a request for 1040 can deliver just 100: a short
    // count, not an exception.
    EXPECT_EQ(stream.seek(1000), 1000u);
    char buffer[1040];
    EXPECT_EQ(stream.read(buffer, 1040), 100);
    EXPECT_EQ(stream.read(buffer, 0), 0);
    EXPECT_EQ(stream.write("x", 0), 0);
}

// Both decoders behave alike; each row makes the compressed file.
struct CodecCase
{
    const char *name;
    std::function<QByteArray(const QByteArray &)> compress;
    std::function<std::unique_ptr<PackageArchiveIOFileInterface>(FILE *)> open;
};

class DecompressingStream : public ::testing::TestWithParam<CodecCase>
{
protected:
    // Puts skip filler bytes before the compressed data and moves the handle past them, so the
    // stream is built with the handle where its data begins. Every call rewrites the same file, so
    // a test should use one stream at a time. The check is an EXPECT because ASSERT macros need a
    // function returning void.
    std::unique_ptr<PackageArchiveIOFileInterface> streamOver(const QByteArray &bytes, int skip = 0)
    {
        const QString path = m_dir.filePath(QStringLiteral("c"));
        EXPECT_TRUE(writeBytes(path, QByteArray(skip, 'H') + bytes));
        FILE *file = openRead(path);
        std::fseek(file, skip, SEEK_SET);
        return GetParam().open(file);
    }

    // Destroyed after the test body's local streams, so the file outlasts the stream reading it.
    QTemporaryDir m_dir;
};

TEST_P(DecompressingStream, SeeksForwardBackwardAndInPlace)
{
    const QByteArray data = sampleBytes(100000);
    // A header in front: a restart goes back to the compressed data, not to
    // the file's beginning.
    auto stream = streamOver(GetParam().compress(data), 13);
    QByteArray buffer(50000, '\0');
    EXPECT_EQ(stream->seek(40000), 40000u);
    ASSERT_EQ(stream->read(buffer.data(), 1000), 1000);
    EXPECT_EQ(buffer.left(1000), data.mid(40000, 1000));
    // The seek to 40000 and the read of 1000 bytes have left the position at exactly 41000.
    EXPECT_EQ(stream->seek(41000), 41000u); // where it is already
    ASSERT_EQ(stream->read(buffer.data(), 10), 10);
    EXPECT_EQ(buffer.left(10), data.mid(41000, 10));
    EXPECT_EQ(stream->seek(0), 0u); // backward: starts over
    ASSERT_EQ(stream->read(buffer.data(), 50000), 50000);
    EXPECT_EQ(buffer, data.left(50000));
    EXPECT_EQ(stream->read(buffer.data(), 0), 0);
}

TEST_P(DecompressingStream, ReadingPastTheEndFailsInsteadOfRepeating)
{
    const QByteArray data = sampleBytes(3000);
    // The 5000 trailing bytes follow the end of the compressed stream and must not come out as
    // contents.
    auto stream = streamOver(GetParam().compress(data) + QByteArray(5000, 'T'));
    QByteArray buffer(4000, '\0');
    // Two outcomes pass: an exception with the fixed message, which ends the test early, or a
    // short count of 3000, after which further reads give 0.
    int got = -1;
    try {
        got = stream->read(buffer.data(), 4000);
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "error reading from compressed stream");
        return;
    }
    EXPECT_EQ(got, 3000);
    EXPECT_EQ(buffer.left(3000), data);
    EXPECT_EQ(stream->read(buffer.data(), 10), 0);
    // A seek beyond the end stops there.
    EXPECT_EQ(stream->seek(10000), 3000u);
}

TEST_P(DecompressingStream, RestartsAfterAFailedRead)
{
    const QByteArray data = sampleBytes(3000);
    auto stream = streamOver(GetParam().compress(data));
    QByteArray buffer(4000, '\0');
    try {
        stream->read(buffer.data(), 4000);
    } catch (const HException &) {
        // Expected for bzip2; zlib gives a short count instead.
    }
    // The failed or short read has used up the input, so reaching 100 means going back and
    // decoding afresh; any end or error state left from before would break the next read.
    stream->seek(100);
    ASSERT_EQ(stream->read(buffer.data(), 100), 100);
    EXPECT_EQ(buffer.left(100), data.mid(100, 100));
}

// The row names become part of the test names, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Codecs, DecompressingStream,
    ::testing::Values(CodecCase{"Zlib", [](const QByteArray &d) { return zlibCompress(d, 6); },
                                [](FILE *f) -> std::unique_ptr<PackageArchiveIOFileInterface> {
                                    return std::make_unique<PackageArchiveCompressedGzInputFile>(f);
                                }},
                      CodecCase{"Bzip2", [](const QByteArray &d) { return bzip2Compress(d, 1); },
                                [](FILE *f) -> std::unique_ptr<PackageArchiveIOFileInterface> {
                                    return std::make_unique<PackageArchiveCompressedBzInputFile>(f);
                                }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PackageArchiveCompressedGzInputFile, TruncatedAndCorruptData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("z"));
    const QByteArray data = sampleBytes(20000);
    // Level 0 stores the bytes unpacked, so 5000 bytes of stream hold fewer than 5000 of the 20000
    // asked for and the file runs out in mid-stream. That has its own message, distinct from the
    // one for undecodable data below.
    ASSERT_TRUE(writeBytes(path, zlibCompress(data, 0).left(5000)));
    QByteArray buffer(20000, '\0');
    {
        PackageArchiveCompressedGzInputFile stream(openRead(path));
        EXPECT_EQ(errorOf([&] { stream.read(buffer.data(), 20000); }), "error reading stream");
    }
    ASSERT_TRUE(writeBytes(path, zlibBrokenAfter(data.left(100))));
    {
        PackageArchiveCompressedGzInputFile stream(openRead(path));
        // zlib may meet the bad block while still filling the first read.
        EXPECT_EQ(errorOf([&] {
                      stream.read(buffer.data(), 100);
                      stream.read(buffer.data(), 1);
                  }),
                  "error reading from compressed stream");
    }
}

struct EncoderCase
{
    const char *name;
    std::function<std::unique_ptr<PackageArchiveCompressedOutputFile>(FILE *, int)> make;
    // The second argument is the expected plain size, which the bzip2 helper needs and the zlib
    // row ignores.
    std::function<QByteArray(const QByteArray &, unsigned)> uncompress;
};

class CompressingStream : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(CompressingStream, WritesADecodableStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("o"));
    const QByteArray data = sampleBytes(70000);
    {
        auto stream = GetParam().make(std::fopen(QFile::encodeName(path).constData(), "wb"), 9);
        // An empty write must return 0 and leave the data that follows decodable.
        EXPECT_EQ(stream->write(data.constData(), 0), 0);
        EXPECT_EQ(stream->write(data.constData(), 30000), 30000);
        EXPECT_EQ(stream->write(data.constData() + 30000, 40000), 40000);
        stream->endStream();
    }
    EXPECT_EQ(GetParam().uncompress(readBytes(path), 70000), data);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, CompressingStream,
    ::testing::Values(EncoderCase{"Zlib",
                                  [](FILE *f, int level) -> std::unique_ptr<PackageArchiveCompressedOutputFile> {
                                      return std::make_unique<PackageArchiveCompressedGzOutputFile>(f, level);
                                  },
                                  [](const QByteArray &c, unsigned) { return zlibUncompress(c); }},
                      EncoderCase{"Bzip2",
                                  [](FILE *f, int level) -> std::unique_ptr<PackageArchiveCompressedOutputFile> {
                                      return std::make_unique<PackageArchiveCompressedBzOutputFile>(f, level);
                                  },
                                  [](const QByteArray &c, unsigned n) { return bzip2Uncompress(c, n); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PackageArchiveCompressedBzOutputFile, BlockSizeZeroCannotStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b"));
    // Bzip2 takes block sizes from 1 to 9, so 0 makes the constructor itself throw.
    EXPECT_EQ(errorOf([&] {
                  PackageArchiveCompressedBzOutputFile stream(std::fopen(QFile::encodeName(path).constData(), "wb"), 0);
              }),
              "cannot initialise deflate");
}

TEST(PackageArchiveCompressedGzOutputFile, DestructorFinishesAnUnendedStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d"));
    {
        PackageArchiveCompressedGzOutputFile stream(std::fopen(QFile::encodeName(path).constData(), "wb"), 6);
        // No endStream follows: leaving the scope has to write out the rest for the three bytes to
        // decode.
        stream.write("abc", 3);
    }
    EXPECT_EQ(zlibUncompress(readBytes(path)), "abc");
}

TEST(PackageArchiveCompressedOutputFile, FullDiskIsReportedByEndStream)
{
    // On Linux this device opens normally but refuses written data for lack of space.
    FILE *full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full here";
    PackageArchiveCompressedGzOutputFile stream(full, 6);
    const QByteArray data = sampleBytes(1000);
    std::string message;
    // Small output can sit in buffers until the stream is ended, so both calls are inside the try
    // and the error may come from either.
    try {
        stream.write(data.constData(), int(data.size()));
        stream.endStream();
    } catch (const HException &e) {
        message = e.message();
    }
    EXPECT_EQ(message, "error writing to compressed stream");
}

} // namespace

namespace {

// A zlib stream written through the archive's own compressing stream with a
// restart point every `step` bytes; the points as the reader takes them.
struct RestartableStream
{
    QByteArray plain;
    // Pairs of plain offset and compressed offset, in ascending order, starting with plain offset
    // 0.
    std::vector<PackageArchiveCompressedGzInputFile::RestartPoint> points;
    qint64 compressedLength = 0;
};

// Marks a point before each stretch is written. With size 300000 and step 40000 the points lie at
// 0, 40000 and so on up to 280000, and the last stretch is 20000 bytes long.
RestartableStream writeRestartable(const QString &path, int size, int step, int level)
{
    RestartableStream made;
    made.plain = sampleBytes(size);
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    PackageArchiveCompressedGzOutputFile stream(file, level);
    for (int at = 0; at < size; at += step) {
        made.points.push_back({quint32(at), stream.markRestartPoint()});
        // A second mark with nothing written between stays at the same place.
        EXPECT_EQ(stream.markRestartPoint(), made.points.back().compressedOffset);
        const int length = std::min(step, size - at);
        EXPECT_EQ(stream.write(made.plain.constData() + at, length), length);
    }
    stream.endStream();
    // Taken after endStream, because ending the stream adds to its length.
    made.compressedLength = stream.compressedSize();
    return made;
}

} // namespace

// Seeks through restart points land where seeks from the stream's start do,
// forwards, backwards, onto a point and between points, and a whole stretch
// decoded in one call equals the same bytes read through the stream.
TEST(PackageArchiveCompressedGzInputFile, SeeksThroughRestartPoints)
{
    QTemporaryDir dir;
    // Level 0 covers stored blocks, the other two compressed ones.
    for (const int level : {0, 6, 9}) {
        const QString path = dir.filePath(QStringLiteral("restartable%1").arg(level));
        const RestartableStream made = writeRestartable(path, 300000, 40000, level);
        ASSERT_EQ(zlibUncompress(readBytes(path)), made.plain) << level;

        PackageArchiveCompressedGzInputFile stream(openRead(path));
        stream.setRestartPoints(made.points, made.compressedLength);
        // Each read moves the position on by 10, so the second 80000 is a step back from 80010,
        // while 80123 lies ahead with no point between. 299990 leaves exactly the last ten bytes.
        for (const quint32 target : {250000u, 80000u, 80000u, 80123u, 5u, 299990u, 120000u, 0u}) {
            ASSERT_EQ(stream.seek(target), target) << level;
            char buffer[10];
            ASSERT_EQ(stream.read(buffer, 10), 10);
            EXPECT_EQ(QByteArray(buffer, 10), made.plain.mid(target, 10)) << level << " at " << target;
        }
        EXPECT_TRUE(stream.startedAtRestartPoint());

        QByteArray whole;
        // 120000 is the fourth point, 3 * 40000, and its stretch ends at the next point, 160000.
        ASSERT_TRUE(stream.readWholeAtRestartPoint(120000, 40000, whole)) << level;
        EXPECT_EQ(whole, made.plain.mid(120000, 40000));
        // The last stretch runs to the stream's final block.
        ASSERT_TRUE(stream.readWholeAtRestartPoint(280000, 20000, whole)) << level;
        EXPECT_EQ(whole, made.plain.mid(280000));
        // Not a point, or not the size that the stretch holds: refused,
        // the result untouched.
        whole = "kept";
        EXPECT_FALSE(stream.readWholeAtRestartPoint(120001, 40000, whole));
        EXPECT_FALSE(stream.readWholeAtRestartPoint(120000, 39999, whole));
        EXPECT_FALSE(stream.readWholeAtRestartPoint(120000, 40001, whole));
        // In 32 bits, 120000 plus this size would wrap round to 119999, so an end computed that
        // way would look small.
        EXPECT_FALSE(stream.readWholeAtRestartPoint(120000, 0xFFFFFFFFu, whole));
        EXPECT_EQ(whole, QByteArray("kept"));
        // The stream itself goes on where it stood.
        char buffer[10];
        // The last seek went to 0 and ten bytes were read, so the position must still be 10 after
        // the whole-stretch calls.
        ASSERT_EQ(stream.read(buffer, 10), 10);
        EXPECT_EQ(QByteArray(buffer, 10), made.plain.mid(10, 10)) << level;
    }
}
