/*
 * Checks the load file writers by fixed expected text, by reading random images back, and by
 * exchanging files with srec_cat. Most tests describe an image as runs of an address and its
 * bytes, pass it through writeImage, and compare either the file's text or the address-to-byte map
 * that flatten makes of the reader's result. Random images come from fixed seeds, so a failing
 * round repeats on the next run. Each test writes into its own temporary folder, which goes when
 * the test ends.
 */
#include "loadfiletestsupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace loadfiletest;

namespace {

QByteArray writeImage(const QString &type, const QString &path,
                      const std::vector<std::pair<uint32_t, QByteArray>> &runs, uint32_t entry = 0)
{
    {
        // The inner block destroys the writer before readFile opens the same path, so the two
        // never hold the file at once.
        auto writer = openWriter(type, path);
        for (const auto &[address, bytes] : runs) {
            writer->setAddress(address);
            for (char b : bytes)
                writer->putByte(uint8_t(b));
        }
        writer->finish(entry);
        // EXPECT, because gtest's ASSERT macros return without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(writer->ok());
    }
    return readFile(path);
}

QByteArray twenty()
{
    // Built in a loop because the first byte is zero, which would end a string literal at once.
    // Twenty bytes fill one line of 16 and leave a short one of 4.
    QByteArray b;
    for (int i = 0; i < 20; ++i)
        b += char(i);
    return b;
}

TEST(LoadFileWriters, IntelHexRecords)
{
    QTemporaryDir dir;
    // The last byte makes the record sum to zero modulo 256: 10+01+00+00 plus the data's 78 is 89
    // in hex, and 100-89 gives 77.
    EXPECT_EQ(writeImage("hex", dir.filePath("a.hex"), {{0x100, twenty()}}),
              ":10010000000102030405060708090A0B0C0D0E0F77\n"
              ":0401100010111213A5\n"
              ":00000001FF\n");
    // A record never crosses 64 KiB: the linear address record comes between.
    EXPECT_EQ(writeImage("hex", dir.filePath("b.hex"), {{0xFFF8, QByteArray(16, '\x55')}}),
              ":08FFF8005555555555555555" "59\n"
              ":020000040001F9\n"
              ":080000005555555555555555" "50\n"
              ":00000001FF\n");
}

TEST(LoadFileWriters, SRecordRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.srec");
    const QByteArray text = writeImage("srec", path, {{0x100, twenty()}});
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("S0"));
    // The count 13 (19) covers two address bytes, 16 data bytes and the checksum. The checksum is
    // the ones' complement of the low byte of the sum: 13+01+00+78 is 8C, giving 73.
    EXPECT_EQ(lines[1], "S1130100000102030405060708090A0B0C0D0E0F73");
    EXPECT_EQ(lines[2], "S107011010111213A1");
    EXPECT_EQ(lines[3], "S9030000FC");
    // Record types follow the line start.
    const QByteArray wide = writeImage("srec", path, {{0x10000, "A"}, {0xFFFFFF, "B"}});
    EXPECT_TRUE(wide.contains("\nS20501000041B8"));
    // FFFFFF would still fit three address bytes, but the expected record is an S3 with four.
    EXPECT_TRUE(wide.contains("\nS30600FFFFFF42BA"));
    // The header holds the path, with a checksum the reader accepts.
    SRecordLoadFile back(path.toStdString());
    // The path now holds the second image, so just the bytes A and B may come back and nothing of
    // the header.
    EXPECT_EQ(flatten(back).size(), 2u);
}

TEST(LoadFileWriters, TIHexLines)
{
    QTemporaryDir dir;
    EXPECT_EQ(writeImage("txt", dir.filePath("a.txt"), {{0x100, twenty()}}),
              "@00000100\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n10 11 12 13\nq\n");
    EXPECT_EQ(writeImage("txt", dir.filePath("b.txt"), {{0x100, "\x01\x02"}, {0x200, "\x03"}}),
              "@00000100\n01 02\n@00000200\n03\nq\n");
    // setAddress with the current address keeps the line together.
    EXPECT_EQ(writeImage("txt", dir.filePath("c.txt"), {{0x100, "\x01"}, {0x101, "\x02"}}),
              "@00000100\n01 02\nq\n");
}

TEST(LoadFileWriters, HexDumpLines)
{
    QTemporaryDir dir;
    const QByteArray text = writeImage("lst", dir.filePath("a.lst"), {{0x100, twenty()}});
    EXPECT_EQ(text, "00000100 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
                    "00000110 10 11 12 13\n");
    // Eight address digits, then a space and two digits for each byte, with no space at the end.
    EXPECT_EQ(text.split('\n')[0].size(), 8 + 16 * 3);
}

// Random images through every writer and back through the matching reader.
TEST(LoadFileWriters, RandomImagesRoundTrip)
{
    QTemporaryDir dir;
    QRandomGenerator rng(1234);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::pair<uint32_t, QByteArray>> runs;
        std::map<uint32_t, uint8_t> expected;
        uint32_t address = rng.bounded(0x2000000u);
        for (int r = 0; r < 3; ++r) {
            // The length may be 0, so a run can set an address and write nothing.
            QByteArray bytes(int(rng.bounded(5000)), Qt::Uninitialized);
            for (char &b : bytes)
                b = char(rng.bounded(256));
            runs.push_back({address, bytes});
            for (int i = 0; i < bytes.size(); ++i)
                expected[address + uint32_t(i)] = uint8_t(bytes[i]);
            // The added 1 leaves a gap of at least one byte, so runs neither touch nor overlap and
            // no address in expected is written twice.
            address += uint32_t(bytes.size()) + rng.bounded(100000u) + 1;
        }
        for (const char *type : {"lst", "hex", "srec", "txt"}) {
            const QString path = dir.filePath(QStringLiteral("r.") + type);
            writeImage(type, path, runs);
            auto reader = openReader(type, path);
            ASSERT_EQ(flatten(*reader), expected) << type << " round " << round;
        }
    }
}

// srec_cat (Debian's srecord) is an independent reader and writer of Intel hex
// and S-records: our files must load there with the same bytes at the same
// addresses, and its files must load here.
class SrecCat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing tool fails the
        // test instead of skipping it.
        ASSERT_FALSE(QStandardPaths::findExecutable("srec_cat").isEmpty())
                << "srec_cat is missing (scripts/install-deps.sh installs srecord)";
    }

    static bool run(const QStringList &args)
    {
        QProcess p;
        p.start("srec_cat", args);
        // Waits up to five minutes. A program that did not start, timed out, crashed or returned a
        // nonzero code all count as failure.
        return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
};

TEST_F(SrecCat, AgreesWithOurReadersAndWriters)
{
    QTemporaryDir dir;
    QRandomGenerator rng(99);
    for (int round = 0; round < 12; ++round) {
        QByteArray image(int(rng.bounded(5001)), Qt::Uninitialized);
        for (char &b : image)
            b = char(rng.bounded(256));
        if (image.isEmpty())
            image = "x";
        // Even rounds stay below 0x30000, close to the 64 KiB boundaries; odd rounds range over
        // the whole 24-bit space.
        const uint32_t base = round % 2 ? rng.bounded(0x1000000u) : rng.bounded(0x30000u);
        const QString offset = QStringLiteral("0x%1").arg(base, 0, 16);
        const QString bin = dir.filePath("image.bin");
        writeFile(bin, image);
        std::map<uint32_t, uint8_t> expected;
        for (int i = 0; i < image.size(); ++i)
            expected[base + uint32_t(i)] = uint8_t(image[i]);

        for (const auto &[type, format] : {std::pair{"hex", "-Intel"}, std::pair{"srec", "-Motorola"}}) {
            // srec_cat writes, we read.
            const QString theirs = dir.filePath(QStringLiteral("theirs.") + type);
            ASSERT_TRUE(run({bin, "-Binary", "-offset", offset, "-o", theirs, format}));
            auto reader = openReader(type, theirs);
            EXPECT_EQ(flatten(*reader), expected) << type << " round " << round;

            // We write, srec_cat reads back to raw bytes from our base address.
            const QString ours = dir.filePath(QStringLiteral("ours.") + type);
            writeImage(type, ours, {{base, image}});
            const QString back = dir.filePath("back.bin");
            // The negative offset moves the image back to address 0. Without it the raw file would
            // have base bytes of filler ahead of the image.
            ASSERT_TRUE(run({ours, format, "-offset", "-" + offset, "-o", back, "-Binary"}));
            EXPECT_EQ(readFile(back), image) << type << " round " << round;
        }
    }
}

// Over 65,535 data records srec_cat ends the file with a 24-bit S6 count.
TEST_F(SrecCat, LargeImageWithItsCountRecordLoads)
{
    QTemporaryDir dir;
    // At 32 bytes a record, 2 MiB makes 65,536 data records, one more than a 16-bit count can
    // hold.
    QByteArray image(2 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char &b : image)
        b = char(rng.bounded(256));
    const QString bin = dir.filePath("large.bin");
    writeFile(bin, image);
    const QString theirs = dir.filePath("large.srec");
    ASSERT_TRUE(run({bin, "-Binary", "-o", theirs, "-Motorola"}));
    // Makes sure the file really has the S6 record; otherwise the load below would prove nothing
    // about it.
    ASSERT_TRUE(readFile(theirs).contains("\nS6"));
    auto reader = openReader("srec", theirs);
    const auto &list = reader->sections().sections;
    // The records must join into one section. This has to be fatal, as the lines below use
    // list[0].
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->address(), 0u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(list[0]->data()), list[0]->length()), image);
}

} // namespace
