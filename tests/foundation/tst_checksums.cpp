/*
 * Checks CRC-32, MD5 and Base64 functions against fixed tables and, for the CRC, against a slow
 * reference computed here bit by bit. Table rows flow through parameterised fixtures into one test
 * body per fixture, and plain tests add long buffers, split updates, files on disk and failing
 * input. Random data comes from fixed seeds, so a failure repeats with the same bytes. The tests
 * share no mutable state and can run in any order.
 */
#include "foundation/checksums.h"
#include "foundation/md5sum.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The CRC bit by bit, straight from its definition, to check the tables.
quint32 bitwiseCrc32(const QByteArray &bytes)
{
    // The register starts with all bits set and is inverted on return, so no bytes at all give
    // ~0xFFFFFFFF = 0, the value of the no_bytes row.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        // The byte enters at the top of the register because the loop below takes its bits from
        // the high end: bit 31 decides whether the polynomial is mixed in after the shift.
        crc ^= quint32(quint8(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return ~crc;
}

QByteArray randomBytes(int count, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

} // namespace

struct CrcCase
{
    const char *name;
    QByteArray bytes;
    quint32 crc;
};

class Crc32 : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc32, MatchesTheBzip2ParameterSet)
{
    EXPECT_EQ(crc32(GetParam().bytes.constData(), GetParam().bytes.size()), GetParam().crc);
}

// The first two rows carry literal values. The later two take theirs from bitwiseCrc32, so a
// mistake shared by crc32 and that helper would show up only against the literals.
INSTANTIATE_TEST_SUITE_P(
    Table, Crc32,
    ::testing::Values(CrcCase{"check_value", "123456789", 0xFC891918u},
                      CrcCase{"no_bytes", "", 0u},
                      CrcCase{"one_byte", "a", bitwiseCrc32("a")},
                      CrcCase{"seventeen_bytes", "abcdefghijklmnopq", bitwiseCrc32("abcdefghijklmnopq")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Crc32, AgreesWithTheBitwiseDefinitionForEveryLengthAndSplit)
{
    const QByteArray bytes = randomBytes(70, 7);
    for (int length = 0; length <= bytes.size(); ++length) {
        const QByteArray part = bytes.left(length);
        ASSERT_EQ(crc32(part.constData(), part.size()), bitwiseCrc32(part)) << length;
        for (int split = 0; split <= length; split += 3) {
            // crc32Update works on the raw register: the caller supplies the all-ones start, hands
            // the result on to the next part and inverts it once at the end, where crc32 does both
            // itself.
            quint32 crc = crc32Update(0xFFFFFFFFu, part.constData(), split);
            crc = crc32Update(crc, part.constData() + split, length - split);
            ASSERT_EQ(~crc, bitwiseCrc32(part)) << length << " " << split;
        }
    }
}

// Long buffers are folded in lanes that are joined afterwards; lengths and
// starting registers around the lane threshold must give the bitwise result.
TEST(Crc32, LongBuffersAgreeWithTheBitwiseDefinition)
{
    const QByteArray bytes = randomBytes(20000, 13);
    for (int length : {4095, 4096, 4097, 4103, 4133, 8191, 12345, 20000}) {
        const QByteArray part = bytes.left(length);
        ASSERT_EQ(crc32(part.constData(), part.size()), bitwiseCrc32(part)) << length;
        const int split = 1000;
        // The second call starts from the register the first 1000 bytes left, not from all ones;
        // for length 4097 it covers 3097 bytes, for 20000 it covers 19000.
        quint32 crc = crc32Update(0xFFFFFFFFu, part.constData(), split);
        crc = crc32Update(crc, part.constData() + split, length - split);
        ASSERT_EQ(~crc, bitwiseCrc32(part)) << length;
    }
}

TEST(Crc32, OfAFileEqualsTheCrcOfItsBytes)
{
    QTemporaryDir dir;
    const QByteArray bytes = randomBytes(200000, 11);
    const QString path = dir.filePath("data.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    quint32 crc = 0;
    ASSERT_TRUE(fileCrc32(Path(path), crc));
    EXPECT_EQ(crc, crc32(bytes.constData(), bytes.size()));

    // The value 42 is a marker: a failed read has to return false and leave the caller's variable
    // as it was.
    quint32 untouched = 42;
    EXPECT_FALSE(fileCrc32(Path(dir.filePath("missing.bin")), untouched));
    EXPECT_EQ(untouched, 42u);
}

struct Md5Case
{
    const char *name;
    QByteArray bytes;
    const char *digest;
};

class Md5 : public ::testing::TestWithParam<Md5Case> {};

TEST_P(Md5, GivesTheRfc1321Digest)
{
    EXPECT_EQ(MD5Sum(GetParam().bytes).hexDigest(), QLatin1String(GetParam().digest));
    EXPECT_EQ(md5OfString(QString::fromLatin1(GetParam().bytes)), QLatin1String(GetParam().digest));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Md5,
    ::testing::Values(Md5Case{"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
                      Md5Case{"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
                      Md5Case{"alphabet", "abcdefghijklmnopqrstuvwxyz",
                              "c3fcd3d76192e4007dfb496cca67e13b"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Md5, OfAFileAndOfAMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("abc.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    EXPECT_EQ(md5OfFile(Path(path)), "900150983cd24fb0d6963f7d28e17f72");
    // A missing file yields an empty string, which differs from the digest of an empty input in
    // the table above.
    EXPECT_EQ(md5OfFile(Path(dir.filePath("missing.txt"))), QString());
}

// A text is hashed as its UTF-8 bytes: every character counts, also past
// Latin-1, so texts that differ there differ in their digests.
TEST(Md5, OfATextHashesItsUtf8Bytes)
{
    EXPECT_EQ(md5OfString(QString(QChar(0xE9))), MD5Sum("\xC3\xA9", 2).hexDigest());
    EXPECT_EQ(md5OfString(QStringLiteral("\u20AC 5")), MD5Sum("\xE2\x82\xAC 5", 5).hexDigest());
    EXPECT_NE(md5OfString(QStringLiteral("\u20AC")), md5OfString(QStringLiteral("\u0152")));
}

struct Base64Case
{
    const char *name;
    QByteArray bytes;
    const char *text;
};

class Base64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64, EncodesAndDecodesBack)
{
    EXPECT_EQ(base64Encode(GetParam().bytes), QLatin1String(GetParam().text));
    if (!GetParam().bytes.isEmpty())
        EXPECT_EQ(base64Decode(QLatin1String(GetParam().text)), GetParam().bytes);
}

// The bytes FB FF BF split into the six-bit groups 62, 63, 62, 63, so the high_bytes row reaches
// the last two characters of the alphabet, + and /.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64,
    ::testing::Values(Base64Case{"one_byte", "a", "YQ=="}, Base64Case{"two_bytes", "ab", "YWI="},
                      Base64Case{"three_bytes", "abc", "YWJj"},
                      Base64Case{"nothing", "", ""},
                      Base64Case{"high_bytes", QByteArray("\xFB\xFF\xBF", 3), "+/+/"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Base64, EveryByteValueRoundTrips)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // As 37 leaves 1 when divided by 3, the lengths 0, 37, 74, 111 run through the remainders 0,
    // 1, 2, 0, and with them no, two, one and again no padding characters.
    for (int length = 0; length <= 256; length += 37)
        EXPECT_EQ(base64Decode(base64Encode(all.left(length))), all.left(length)) << length;
}

struct BadBase64Case
{
    const char *name;
    QString text;
};

class BadBase64 : public ::testing::TestWithParam<BadBase64Case> {};

TEST_P(BadBase64, DecodesToNothing)
{
    EXPECT_TRUE(base64Decode(GetParam().text).isEmpty());
}

// Rows of three, five or nine characters break the rule that the length is a multiple of four.
// Four-character ones such as YW!j or Y=Jj have a valid length and must fall to the alphabet and
// padding rules.
INSTANTIATE_TEST_SUITE_P(
    Table, BadBase64,
    ::testing::Values(BadBase64Case{"empty", ""}, BadBase64Case{"three_characters", "YWJ"},
                      BadBase64Case{"five_characters", "YWJjZ"},
                      BadBase64Case{"character_outside_alphabet", "YW!j"},
                      BadBase64Case{"blank_inside", "YW Jj"},
                      BadBase64Case{"padding_inside", "Y=Jj"},
                      BadBase64Case{"padding_before_last", "YQ=a"},
                      BadBase64Case{"only_padding", "===="},
                      BadBase64Case{"three_padding", "Y==="},
                      BadBase64Case{"latin1_letter", QString::fromUtf8("YWJ\u00e9")},
                      BadBase64Case{"wide_character", QString::fromUtf8("YWJ\u4e00")},
                      BadBase64Case{"line_break", "YWJj\nYWJj"}),
    [](const auto &info) { return std::string(info.param.name); });
