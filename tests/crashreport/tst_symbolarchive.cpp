/*
 * Checks the symbol archive format from outside: a small header, a free-text build description,
 * then an ordinary package container. The fixture builds files in a temporary folder, either
 * through SymbolArchive itself or by putting a handmade header in front of a plain PackageArchive.
 * Tests open them and compare the description and members, or the exact exception message for a
 * damaged header. Others call writeUserHeader on streams that refuse data, or reuse an object
 * whose first open failed.
 */
#include "crashreport/symbolarchive.h"
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/hexception.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Lays out the fields by hand, independent of the writer: magic at 0, version at 4, description
// length at 5, reserved word at 9, integers little-endian. Offsets 5 and 9 are unaligned, which
// qToLittleEndian allows for its destination.
QByteArray header(quint32 magic, quint8 version, quint32 length, quint32 reserved = 0)
{
    QByteArray bytes(SymbolArchive::headerSize, '\0');
    auto *data = reinterpret_cast<uchar *>(bytes.data());
    qToLittleEndian<quint32>(magic, data);
    data[4] = version;
    qToLittleEndian<quint32>(length, data + 5);
    qToLittleEndian<quint32>(reserved, data + 9);
    return bytes;
}

// A failed assertion leaves only this helper, not the calling test, so the caller goes on after
// it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class SymbolArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeBytes(path(QStringLiteral("member.sym")), "MODULE Linux x86_64 0123 app\nFUNC 10 4 0 main\n");
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A container with one member behind the given prefix (a symbol header
    // or nothing).
    QByteArray containerWith(const QByteArray &prefix)
    {
        PackageArchive plain;
        plain.addFile(path(QStringLiteral("member.sym")), QStringLiteral("app/0123/app.sym"));
        plain.write(path(QStringLiteral("plain.pak")), 6);
        QFile file(path(QStringLiteral("plain.pak")));
        // The ASSERT macros expand to a plain return and can't be used in a method that returns a
        // value, so a failure here is recorded and execution goes on.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return prefix + file.readAll();
    }

    QTemporaryDir m_dir;
};

TEST_F(SymbolArchiveTest, WrittenHeaderReadsBackWithItsBuildDescription)
{
    SymbolArchive written;
    written.addFile(path(QStringLiteral("member.sym")), QStringLiteral("app/0123/app.sym"));
    const QString archivePath = path(QStringLiteral("symbols.sym"));
    written.write(archivePath, 6);

    QFile file(archivePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), SymbolArchive::headerSize);
    // The explicit size keeps the zero byte that ends the magic; the byte after it is version 1.
    EXPECT_EQ(bytes.left(5), QByteArray("SyM\0\1", 5));
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + 5);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 9), 0u);
    const QByteArray description = bytes.mid(SymbolArchive::headerSize, length);
    // \A and \z make the pattern cover the whole description, so a trailing newline fails it. The
    // day has no leading zero: 7 matches, 07 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(
                                       "\\AOS: Linux x64\\nDate: [A-Z][a-z]{2} [A-Z][a-z]{2} [1-9]\\d? \\d{4} "
                                       "\\d\\d:\\d\\d:\\d\\d\\z"))
                    .match(QString::fromLatin1(description))
                    .hasMatch())
        << description.constData();

    SymbolArchive read;
    read.open(archivePath, 0, 0);
    EXPECT_EQ(read.buildDescription(), description);
    const PackageArchiveFile *member = read.findFile(QStringLiteral("app/0123/app.sym"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(read.readFileData(member), QByteArray("MODULE Linux x86_64 0123 app\nFUNC 10 4 0 main\n"));
}

TEST_F(SymbolArchiveTest, ConstructorWithPathOpensThroughTheSymbolHeader)
{
    // The length field must equal the text between header and container: 3 for abc, so the
    // container starts at headerSize + 3.
    writeBytes(path(QStringLiteral("a.sym")), containerWith(header(SymbolArchive::magic, 1, 3) + "abc"));
    SymbolArchive archive(path(QStringLiteral("a.sym")));
    EXPECT_EQ(archive.buildDescription(), QByteArray("abc"));
    EXPECT_NE(archive.findFile(QStringLiteral("app/0123/app.sym")), nullptr);
}

TEST_F(SymbolArchiveTest, ReservedWordIsNotLookedAt)
{
    writeBytes(path(QStringLiteral("a.sym")),
               containerWith(header(SymbolArchive::magic, 1, 2, 0xDEADBEEF) + "xy"));
    SymbolArchive archive;
    archive.open(path(QStringLiteral("a.sym")), 0, 0);
    EXPECT_EQ(archive.buildDescription(), QByteArray("xy"));
    EXPECT_EQ(archive.files().size(), 1);
}

// The bytes come from a function because the container is built in the fixture's temporary folder,
// which doesn't exist yet when the cases are registered. Lambdas without captures convert to this
// pointer type.
struct HeaderCase
{
    const char *name;
    QByteArray (*bytes)(const QByteArray &container);
    const char *message;
};

// Uses WithParamInterface rather than TestWithParam, which would bring in a second ::testing::Test
// base beside the fixture's.
class SymbolArchiveHeaderErrors : public SymbolArchiveTest, public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(SymbolArchiveHeaderErrors, OpenThrowsAndLeavesTheArchiveClosed)
{
    const QString archivePath = path(QStringLiteral("bad.sym"));
    writeBytes(archivePath, GetParam().bytes(containerWith({})));
    SymbolArchive archive;
    try {
        archive.open(archivePath, 0, 0);
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), GetParam().message);
    }
    EXPECT_TRUE(archive.files().isEmpty());
    EXPECT_EQ(archive.findFile(QStringLiteral("app/0123/app.sym")), nullptr);
}

// ShortDescription promises 10 bytes but only 6 follow; DescriptionLongerThanTheContainer asks for
// one byte more than is left. 0x80000000 is the first length that turns negative in a signed
// 32-bit integer, so it catches a size check done in that type. MagicWithoutZeroByte differs from
// the accepted magic only in its fourth byte, 0x41 instead of 0. The final lambda makes each name
// part of a test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolArchiveHeaderErrors,
    ::testing::Values(
        HeaderCase{"EmptyFile", [](const QByteArray &) { return QByteArray(); },
                   "cannot read user header header"},
        HeaderCase{"TwelveBytes", [](const QByteArray &) { return header(SymbolArchive::magic, 1, 0).left(12); },
                   "cannot read user header header"},
        HeaderCase{"PlainContainer", [](const QByteArray &c) { return c; }, "not a symbol file"},
        HeaderCase{"MagicWithoutZeroByte",
                   [](const QByteArray &c) { return header(0x414D7953, 1, 0) + c; }, "not a symbol file"},
        HeaderCase{"VersionTwo", [](const QByteArray &c) { return header(SymbolArchive::magic, 2, 0) + c; },
                   "invalid symbol file version"},
        HeaderCase{"VersionZero", [](const QByteArray &c) { return header(SymbolArchive::magic, 0, 0) + c; },
                   "invalid symbol file version"},
        HeaderCase{"ShortDescription",
                   [](const QByteArray &) { return header(SymbolArchive::magic, 1, 10) + "OS: Li"; },
                   "cannot read build version string"},
        HeaderCase{"DescriptionLongerThanTheContainer",
                   [](const QByteArray &c) { return header(SymbolArchive::magic, 1, quint32(c.size() + 1)) + c; },
                   "cannot read build version string"},
        // Must be refused from the file size, before 4 GiB are reserved.
        HeaderCase{"HugeDescriptionLength",
                   [](const QByteArray &c) { return header(SymbolArchive::magic, 1, 0xFFFFFFFF) + c; },
                   "cannot read build version string"},
        HeaderCase{"LengthOfTwoGigabytes",
                   [](const QByteArray &c) { return header(SymbolArchive::magic, 1, 0x80000000) + c; },
                   "cannot read build version string"}),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.name); });

TEST_F(SymbolArchiveTest, HeaderThatCannotBeWrittenClosesTheFileAndThrows)
{
    writeBytes(path(QStringLiteral("ro.sym")), "x");
    // A stream opened for reading refuses every write.
    FILE *file = fopen(QFile::encodeName(path(QStringLiteral("ro.sym"))).constData(), "rb");
    ASSERT_NE(file, nullptr);
    SymbolArchive archive;
    try {
        archive.writeUserHeader(file); // closes the file before it throws
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "cannot write user header");
    }
}

TEST_F(SymbolArchiveTest, DescriptionThatCannotBeWrittenClosesTheFileAndThrows)
{
    // Room for the header and nothing more; unbuffered, so the short write
    // shows at once.
    char buffer[SymbolArchive::headerSize + 1] = {};
    // The stream ends after headerSize bytes, so the header fits and the description finds no
    // room.
    FILE *file = fmemopen(buffer, SymbolArchive::headerSize, "w");
    ASSERT_NE(file, nullptr);
    // Must come before the first write, since setvbuf is only valid on a stream that has not been
    // used yet.
    setvbuf(file, nullptr, _IONBF, 0);
    SymbolArchive archive;
    try {
        archive.writeUserHeader(file);
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "cannot write build version string");
    }
    // The header reached the buffer before the failure, which shows that it is written ahead of
    // the description.
    EXPECT_EQ(QByteArray(buffer, 5), QByteArray("SyM\0\1", 5));
}

TEST_F(SymbolArchiveTest, FailedOpenCanBeFollowedByAGoodOne)
{
    writeBytes(path(QStringLiteral("bad.sym")), containerWith({}));
    writeBytes(path(QStringLiteral("good.sym")), containerWith(header(SymbolArchive::magic, 1, 1) + "d"));
    SymbolArchive archive;
    EXPECT_THROW(archive.open(path(QStringLiteral("bad.sym")), 0, 0), HException);
    archive.open(path(QStringLiteral("good.sym")), 0, 0);
    EXPECT_EQ(archive.buildDescription(), QByteArray("d"));
    // The refused file held a member too, so a count of one shows that nothing of it was kept.
    EXPECT_EQ(archive.files().size(), 1);
}

} // namespace
