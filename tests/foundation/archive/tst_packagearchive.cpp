#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/hexception.h"
#include "foundation/savefile.h"

#include "archivetestsupport.h"
#include "common/scratchfilesystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace archivetest;

namespace {

class ArchiveTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A disk file with the given contents, mode and modification time.
    QString makeFile(const QString &name, const QByteArray &data, quint32 mode = 0644, qint64 time = 1600000000)
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        EXPECT_TRUE(writeBytes(p, data));
        const struct timespec times[2] = {{time_t(time), 0}, {time_t(time), 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0);
        ::chmod(QFile::encodeName(p).constData(), mode);
        return p;
    }

    static quint32 fileMode(const QString &p)
    {
        struct stat st;
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? quint32(st.st_mode) : 0;
    }

    static std::string errorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const HException &e) {
            return e.message();
        }
        return "(no error)";
    }

    QTemporaryDir m_dir;
};

TEST_F(ArchiveTest, EmptyNewArchiveHasTheVersion1Bytes)
{
    PackageArchive archive;
    archive.write(path("empty.pkg"), -1);
    const QByteArray inner = u32(0x4152C3C8) + u32(0);
    // Level -1 means 7; the size estimate of no entries is 13, big-endian.
    const QByteArray expected = u32(0xB231F47A) + u32(1) + u32(13, 1) + zlibCompress(inner, 7);
    EXPECT_EQ(readBytes(path("empty.pkg")).toHex(), expected.toHex());

    PackageArchive reread(path("empty.pkg"));
    EXPECT_TRUE(reread.files().isEmpty());
    EXPECT_TRUE(PackageArchive::isPackageArchive(path("empty.pkg")));
}

TEST_F(ArchiveTest, LevelAboveNineCompressesAtNine)
{
    PackageArchive archive;
    archive.write(path("nine.pkg"), 12);
    const QByteArray expected = u32(0xB231F47A) + u32(1) + u32(13, 1) + zlibCompress(u32(0x4152C3C8) + u32(0), 9);
    EXPECT_EQ(readBytes(path("nine.pkg")).toHex(), expected.toHex());
}

TEST_F(ArchiveTest, OneEntryRoundTripKeepsModeTimeAndData)
{
    const QByteArray data("hello archive\n", 14);
    const QString source = makeFile("src/readme.txt", data, 0444, 1234567890);
    {
        PackageArchive archive;
        PackageArchiveFile *entry = archive.addFile(source, QStringLiteral("docs/readme.txt"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind(), PackageArchiveFile::DiskFile);
        EXPECT_EQ(entry->size(), 14u);
        EXPECT_EQ(entry->mode(), 0x8000u | 0444);
        EXPECT_TRUE(entry->isReadOnly());
        archive.write(path("one.pkg"), 9);
    }
    const QByteArray bytes = readBytes(path("one.pkg"));
    // The size estimate: h = 2080 + 14, h + h / 100 + 13.
    EXPECT_EQ(bytes.mid(8, 4).toHex(), u32(2094 + 20 + 13, 1).toHex());
    const QByteArray payload = zlibUncompress(bytes.mid(12));
    ASSERT_EQ(payload.size(), 8 + 1040 + 14);
    EXPECT_EQ(readUInt32(payload.constData(), 8 + 1024), 1048u);
    EXPECT_EQ(payload.mid(8, 16), QByteArray("docs/readme.txt") + '\0');

    PackageArchive archive(path("one.pkg"));
    ASSERT_EQ(archive.files().size(), 1);
    const PackageArchiveFile *entry = archive.files().first();
    EXPECT_EQ(entry->name(), QStringLiteral("docs/readme.txt"));
    EXPECT_EQ(entry->kind(), PackageArchiveFile::InArchive);
    EXPECT_EQ(entry->mode(), 0444u);
    EXPECT_EQ(entry->modificationTime().toSecsSinceEpoch(), 1234567890);
    EXPECT_EQ(archive.readFileData(entry), data);

    archive.extractTo(entry, path("out"), false);
    const QString extracted = path("out/docs/readme.txt");
    EXPECT_EQ(readBytes(extracted), data);
    EXPECT_EQ(fileMode(extracted) & 07777, 0444u);
    EXPECT_EQ(QFileInfo(extracted).lastModified().toSecsSinceEpoch(), 1234567890);
}

struct ModeCase
{
    const char *name;
    quint32 diskMode;
    quint32 readBack;
};

class Version1Mode : public ArchiveTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Version1Mode, KeepsOnlyTheReadOnlyFlag)
{
    const ModeCase &c = GetParam();
    PackageArchive archive;
    archive.addFile(makeFile(QStringLiteral("f"), "x", c.diskMode), QStringLiteral("f"));
    archive.write(path("m.pkg"), 6);
    PackageArchive reread(path("m.pkg"));
    ASSERT_EQ(reread.files().size(), 1);
    EXPECT_EQ(reread.files().first()->mode(), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(Modes, Version1Mode,
                         ::testing::Values(ModeCase{"Writable0644", 0644, 0666}, ModeCase{"ReadOnly0444", 0444, 0444},
                                           ModeCase{"GroupWritable0464", 0464, 0666},
                                           ModeCase{"Executable0755", 0755, 0666}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, HandBuiltVersion2Bzip2OpensExtractsAndWritesBack)
{
    const QList<Entry> entries = {
        {"bin/tool", QByteArray(3000, 'x') + "end", 0x8000 | 0755, 1500000000},
        {"share/a_package.xml", "<package/>", 0x8000 | 0644, 1500000001},
        {"empty", QByteArray(), 0x8000 | 0600, 1500000002},
    };
    const QByteArray payload = version2Payload(entries);
    const QByteArray file = version2Header(1) + bzip2Compress(payload, 9);
    ASSERT_TRUE(writeBytes(path("v2.pkg"), file));

    PackageArchive archive(path("v2.pkg"));
    const QList<PackageArchiveFile *> files = archive.files();
    ASSERT_EQ(files.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files[i]->name(), QString::fromLatin1(entries[i].name));
        EXPECT_EQ(files[i]->mode(), entries[i].mode);
        EXPECT_EQ(files[i]->modificationTime().toSecsSinceEpoch(), entries[i].time);
    }
    // Out of order, so that the decoder has to start over.
    EXPECT_EQ(archive.readFileData(files[1]), entries[1].data);
    EXPECT_EQ(archive.readFileData(files[0]), entries[0].data);
    EXPECT_EQ(archive.findPackageDescription(), files[1]);

    for (const PackageArchiveFile *f : files)
        archive.extractTo(f, path("out"), false);
    EXPECT_EQ(readBytes(path("out/bin/tool")), entries[0].data);
    EXPECT_EQ(fileMode(path("out/bin/tool")) & 07777, 0755u);
    EXPECT_EQ(QFileInfo(path("out/empty")).size(), 0);

    archive.write(path("copy.pkg"), 9);
    const QByteArray copy = readBytes(path("copy.pkg"));
    EXPECT_EQ(copy.left(8).toHex(), version2Header(1).toHex());
    EXPECT_EQ(bzip2Uncompress(copy.mid(8), unsigned(payload.size())).toHex(), payload.toHex());
    // bzip2 is deterministic, so the whole file comes back byte for byte.
    EXPECT_EQ(copy.toHex(), file.toHex());
}

} // namespace

namespace {

// ---- Malformed archives: each gets its exact message and leaves the archive closed.

struct ErrorCase
{
    const char *name;
    std::function<QByteArray()> bytes; // null: no file at all
    std::string message;               // "%p" stands for the path
};

class OpenError : public ArchiveTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(OpenError, GivesItsMessageAndLeavesTheArchiveClosed)
{
    const ErrorCase &c = GetParam();
    const QString file = path(QStringLiteral("bad.pkg"));
    if (c.bytes)
        ASSERT_TRUE(writeBytes(file, c.bytes()));
    PackageArchive archive;
    archive.addFile(makeFile(QStringLiteral("keep.txt"), "k"), QStringLiteral("added-before-open"));
    std::string expected = c.message;
    if (const auto at = expected.find("%p"); at != std::string::npos)
        expected.replace(at, 2, file.toStdString());
    EXPECT_EQ(errorOf([&] { archive.open(file, 0, 0); }), expected);
    EXPECT_TRUE(archive.files().isEmpty());
    EXPECT_EQ(archive.findFile(QStringLiteral("added-before-open")), nullptr);
}

const Entry sample{"a.txt", "alpha", 0x8000 | 0644, 1000};

INSTANTIATE_TEST_SUITE_P(
    Table, OpenError,
    ::testing::Values(
        ErrorCase{"MissingFile", nullptr, "%p does not exist"},
        ErrorCase{"EmptyFile", [] { return QByteArray(); }, "unsupported package file format"},
        ErrorCase{"ShorterThanAHeader", [] { return QByteArray("\xB1\xC6\xF5", 3); },
                  "unsupported package file format"},
        ErrorCase{"NotAnArchive", [] { return QByteArray(200, 'z'); }, "unsupported package file format"},
        ErrorCase{"UnsupportedCompression",
                  [] { return version2Header(2) + zlibCompress(version2Payload({sample}), 6); },
                  "unsupported compression algorithm"},
        ErrorCase{"CompressionNibble15",
                  [] { return version2Header(15) + zlibCompress(version2Payload({sample}), 6); },
                  "unsupported compression algorithm"},
        ErrorCase{"WrongVersionNibble",
                  [] { return u32(0x71F5C6B1) + u16(3) + u16(0) + zlibCompress(version2Payload({sample}), 6); },
                  "unsupported package file format"},
        ErrorCase{"Version1WithoutInnerMagic",
                  [] { return u32(0xB231F47A) + u32(1) + u32(0) + zlibCompress(u32(0x12345678) + u32(0), 6); },
                  "unsupported package file format"},
        ErrorCase{"Version1PayloadNotZlib",
                  [] { return u32(0xB231F47A) + u32(1) + u32(0) + QByteArray(64, '\x55'); },
                  "unsupported package file format"},
        ErrorCase{"PlainFormCutInsideARecord",
                  [] { return version1Payload({sample}).left(8 + 100); }, "bad table of contents"},
        ErrorCase{"Version1ForgedCount",
                  [] { return u32(0xB231F47A) + u32(1) + u32(0) + zlibCompress(u32(0x4152C3C8) + u32(0xFFFFFFFF), 6); },
                  "bad table of contents"},
        ErrorCase{"Version1StreamEndsInTheTable",
                  [] {
                      QByteArray payload = version1Payload({sample, sample});
                      return u32(0xB231F47A) + u32(1) + u32(0) + zlibCompress(payload.left(8 + 1040 + 10), 6);
                  },
                  "bad table of contents"},
        ErrorCase{"Version1FileCutInsideTheStream",
                  [] {
                      // Stored blocks decode byte for byte, so the cut falls
                      // inside the table of contents.
                      return version1Archive({sample, sample}, 0).left(12 + 7 + 500);
                  },
                  "error reading stream"},
        ErrorCase{"Version1CorruptStream",
                  [] {
                      return u32(0xB231F47A) + u32(1) + u32(0)
                             + zlibBrokenAfter(u32(0x4152C3C8) + u32(1) + QByteArray(20, 'n'));
                  },
                  "error reading from compressed stream"},
        ErrorCase{"Version2ShortHeader",
                  [] { return version2Header(0) + zlibCompress(u32(1) + QByteArray(6, '\0'), 6); }, "bad header"},
        ErrorCase{"Version2ForgedCount",
                  [] { return version2Header(1) + bzip2Compress(u32(0x7FFFFFFF) + QByteArray(16, '\0'), 9); },
                  "bad table of contents"},
        ErrorCase{"Version2NameCutShort",
                  [] {
                      const QByteArray payload = version2Payload({Entry{"a-long-name", "", 0644, 1}});
                      return version2Header(0) + zlibCompress(payload.left(20 + 18 + 4), 6);
                  },
                  "bad table of contents"},
        ErrorCase{"Version2Bzip2Damaged",
                  [] { return version2Header(1) + QByteArray("BZh9", 4) + QByteArray(60, '\x21'); },
                  "error reading from compressed stream"}),
    [](const auto &info) { return std::string(info.param.name); });

// A member whose payload cannot be inflated: its read error carries the
// stream's own reason, so that the caller can tell a cut file from a damaged one.
struct DamagedMemberCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    const char *message;
};

class DamagedMember : public ArchiveTest, public ::testing::WithParamInterface<DamagedMemberCase> {};

TEST_P(DamagedMember, ReadErrorSaysWhichStreamFault)
{
    ASSERT_TRUE(writeBytes(path("damaged.pkg"), GetParam().bytes()));
    PackageArchive archive(path("damaged.pkg"));
    const PackageArchiveFile *entry = archive.findFile(QStringLiteral("m.txt"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(errorOf([&] { archive.readFileData(entry); }), GetParam().message);
}

const Entry member{"m.txt", QByteArray(4000, 'm'), 0644, 1};

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedMember,
    ::testing::Values(
        // Stored blocks: the cut falls inside the member's bytes.
        DamagedMemberCase{"TruncatedPayload", [] { return version1Archive({member}, 0).left(12 + 7 + 8 + 1040 + 1000); },
                          "cannot read file m.txt from archive: error reading stream"},
        DamagedMemberCase{"CorruptPayload",
                          [] {
                              return u32(0xB231F47A) + u32(1) + u32(0)
                                  + zlibBrokenAfter(version1Payload({member}).left(8 + 1040 + 10));
                          },
                          "cannot read file m.txt from archive: error reading from compressed stream"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, PlainFormOpensWithFileOffsets)
{
    const QList<Entry> entries = {sample, Entry{"b/c.txt", "charlie", 0x8000 | 0444, 2000}};
    ASSERT_TRUE(writeBytes(path("plain.pkg"), version1Payload(entries)));
    EXPECT_TRUE(PackageArchive::isPackageArchive(path("plain.pkg")));
    PackageArchive archive(path("plain.pkg"));
    ASSERT_EQ(archive.files().size(), 2);
    EXPECT_EQ(archive.readFileData(archive.findFile(QStringLiteral("b/c.txt"))), "charlie");
    EXPECT_EQ(archive.readFileData(archive.findFile(QStringLiteral("a.txt"))), "alpha");
    EXPECT_EQ(archive.files()[1]->mode(), 0444u);
}

// A size claimed by the table of contents that the payload does not hold gives
// the entry's read error, without reserving the claimed size first.
struct ForgedEntryCase
{
    const char *name;
    std::function<QByteArray()> bytes;
};

class ForgedEntry : public ArchiveTest, public ::testing::WithParamInterface<ForgedEntryCase> {};

TEST_P(ForgedEntry, CannotBeReadNorExtracted)
{
    ASSERT_TRUE(writeBytes(path("forged.pkg"), GetParam().bytes()));
    PackageArchive archive(path("forged.pkg"));
    const PackageArchiveFile *entry = archive.findFile(QStringLiteral("big"));
    ASSERT_NE(entry, nullptr);
    // The entry's read error, followed by the stream's own reason where the
    // stream gave one (a bzip2 payload that ends early, say).
    const std::string readError = errorOf([&] { archive.readFileData(entry); });
    const std::string extractError = errorOf([&] { archive.extractTo(entry, path("out"), false); });
    EXPECT_EQ(readError.rfind("cannot read file big from archive", 0), 0u) << readError;
    EXPECT_EQ(extractError, readError);
    EXPECT_FALSE(QFileInfo::exists(path("out/big")));
    // The archive stays usable for the entries that are whole.
    EXPECT_EQ(archive.readFileData(archive.findFile(QStringLiteral("ok"))), "fine");
}

QByteArray forgedPayload(int version, quint32 bigSize)
{
    const QList<Entry> entries = {Entry{"ok", "fine", 0644, 1}, Entry{"big", "tiny", 0644, 1}};
    QByteArray payload = version == 1 ? version1Payload(entries) : version2Payload(entries);
    const int sizeAt = version == 1 ? 8 + 1040 + 1028 : 20 + 18 + 2 + 6;
    writeUInt32(payload.data(), sizeAt, bigSize);
    return payload;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForgedEntry,
    ::testing::Values(
        ForgedEntryCase{"PlainForm", [] { return forgedPayload(1, 0xFFFFFFF0); }},
        ForgedEntryCase{"Version1Zlib",
                        [] { return u32(0xB231F47A) + u32(1) + u32(0) + zlibCompress(forgedPayload(1, 3000000000u), 6); }},
        ForgedEntryCase{"Version2ZlibTrailingBytes",
                        [] { return version2Header(0) + zlibCompress(forgedPayload(2, 0x7FFFFFFF), 6) + "trailer"; }},
        ForgedEntryCase{"Version2Bzip2",
                        [] { return version2Header(1) + bzip2Compress(forgedPayload(2, 2000000000u), 9); }},
        ForgedEntryCase{"OffsetBeyondThePayload",
                        [] {
                            QByteArray payload = forgedPayload(2, 4);
                            writeUInt32(payload.data(), 20 + 18 + 2 + 2, 0x40000000);
                            return version2Header(0) + zlibCompress(payload, 6);
                        }}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Lookup

TEST_F(ArchiveTest, FindFileIsExactAndCaseSensitive)
{
    const QList<Entry> entries = {Entry{"dir/File.txt", "1", 0644, 1}, Entry{"dup", "first", 0644, 1},
                                  Entry{"dup", "second", 0644, 1}};
    ASSERT_TRUE(writeBytes(path("find.pkg"), version2Header(0) + zlibCompress(version2Payload(entries), 6)));

    PackageArchive scanned(path("find.pkg"));
    EXPECT_NE(scanned.findFile(QStringLiteral("dir/File.txt")), nullptr);
    EXPECT_EQ(scanned.findFile(QStringLiteral("dir/file.txt")), nullptr);
    EXPECT_EQ(scanned.findFile(QStringLiteral("File.txt")), nullptr);
    EXPECT_EQ(scanned.findFile(QStringLiteral("dir/File.txt ")), nullptr);
    // Without an index the first in archive order is found...
    EXPECT_EQ(scanned.readFileData(scanned.findFile(QStringLiteral("dup"))), "first");

    // ...with one the entry added last.
    PackageArchive indexed;
    indexed.open(path("find.pkg"), 0, PackageArchive::BuildNameIndex);
    EXPECT_EQ(indexed.readFileData(indexed.findFile(QStringLiteral("dup"))), "second");
    EXPECT_EQ(indexed.findFile(QStringLiteral("dir/file.txt")), nullptr);
    EXPECT_EQ(indexed.findFile(QStringLiteral("zzz")), nullptr);
    EXPECT_EQ(indexed.files().size(), 3); // archive order is kept
    EXPECT_EQ(indexed.files()[0]->name(), QStringLiteral("dir/File.txt"));
}

struct DescriptionCase
{
    const char *name;
    QList<QByteArray> names;
    int found; // index into names, -1 for none
};

class PackageDescription : public ArchiveTest, public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(PackageDescription, MatchesTheWholeNameCaseSensitively)
{
    const DescriptionCase &c = GetParam();
    QList<Entry> entries;
    for (const QByteArray &n : c.names)
        entries.append(Entry{n, n, 0644, 1});
    ASSERT_TRUE(writeBytes(path("d.pkg"), version2Header(0) + zlibCompress(version2Payload(entries), 6)));
    PackageArchive archive(path("d.pkg"));
    const PackageArchiveFile *found = archive.findPackageDescription();
    if (c.found < 0)
        EXPECT_EQ(found, nullptr);
    else
        EXPECT_EQ(found, archive.files().at(c.found));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PackageDescription,
    ::testing::Values(DescriptionCase{"TopLevel", {"readme.txt", "Vendor_Board_package.xml"}, 1},
                      DescriptionCase{"InsideASubfolder", {"a/b/x_package.xml"}, 0},
                      DescriptionCase{"BareSuffix", {"_package.xml"}, 0},
                      DescriptionCase{"FirstInArchiveOrder", {"z_package.xml", "a_package.xml"}, 0},
                      DescriptionCase{"UpperCaseSuffix", {"x_PACKAGE.xml"}, -1},
                      DescriptionCase{"UpperCaseExtension", {"x_package.XML"}, -1},
                      DescriptionCase{"FurtherExtension", {"x_package.xml.bak"}, -1},
                      DescriptionCase{"NoUnderscore", {"package.xml"}, -1},
                      DescriptionCase{"Empty", {}, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Extraction

struct EscapeCase
{
    const char *name;
    QByteArray entryName;
};

class PathEscape : public ArchiveTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(PathEscape, IsRefusedAndWritesNothing)
{
    const QByteArray entryName = GetParam().entryName;
    QDir().mkpath(path("jail/inner"));
    // A link planted inside the target folder that leads out of it.
    ASSERT_TRUE(QFile::link(m_dir.path(), path("jail/link")));
    const QList<Entry> entries = {Entry{entryName, "payload", 0644, 1}};
    ASSERT_TRUE(writeBytes(path("evil.pkg"), version2Header(0) + zlibCompress(version2Payload(entries), 6)));
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    PackageArchive archive(path("evil.pkg"));
    ASSERT_EQ(archive.files().size(), 1);
    for (bool overwrite : {false, true}) {
        const std::string message = errorOf([&] { archive.extractTo(archive.files().first(), path("jail/inner"), overwrite); });
        EXPECT_NE(message.find("leads outside the target folder"), std::string::npos) << message;
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_TRUE(QDir(path("jail/inner")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

INSTANTIATE_TEST_SUITE_P(Table, PathEscape,
                         ::testing::Values(EscapeCase{"ParentComponent", "../evil"},
                                           EscapeCase{"ParentTwoLevelsDown", "a/../../evil"},
                                           EscapeCase{"ParentAtTheEnd", "a/.."},
                                           EscapeCase{"Absolute", "/tmp/evil"},
                                           EscapeCase{"BackslashParent", "..\\evil"},
                                           EscapeCase{"BackslashMixed", "a\\..\\../evil"},
                                           EscapeCase{"BackslashRoot", "\\tmp\\evil"},
                                           EscapeCase{"DrivePrefix", "C:/evil"},
                                           EscapeCase{"DriveRelative", "c:evil"},
                                           EscapeCase{"EmptyName", ""},
                                           EscapeCase{"EmbeddedNul", QByteArray("ok\0/../../evil", 14)},
                                           EscapeCase{"ThroughALinkUpwards", "../link/evil"},
                                           EscapeCase{"ThroughAnOutsideLink", "../../jail/link/evil"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, LinkInsideTheTargetLeadingOutIsNotFollowed)
{
    QDir().mkpath(path("target"));
    QDir().mkpath(path("elsewhere"));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("target/sub")));
    ASSERT_TRUE(QFile::link(path("elsewhere/victim"), path("target/dangling")));
    const QList<Entry> entries = {Entry{"sub/evil", "x", 0644, 1}, Entry{"dangling", "x", 0644, 1}};
    ASSERT_TRUE(writeBytes(path("l.pkg"), version2Header(0) + zlibCompress(version2Payload(entries), 6)));
    PackageArchive archive(path("l.pkg"));
    for (const PackageArchiveFile *f : archive.files()) {
        EXPECT_NE(errorOf([&] { archive.extractTo(f, path("target"), true); }).find("outside the target folder"),
                  std::string::npos);
    }
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
}

TEST_F(ArchiveTest, HarmlessDotsAndBackslashesAreExtractedInside)
{
    const QList<Entry> entries = {Entry{"a/./b..c", "1", 0644, 1}, Entry{"..hidden", "2", 0644, 1},
                                  Entry{"win\\style.txt", "3", 0644, 1}, Entry{"lnk/inside", "4", 0644, 1}};
    QDir().mkpath(path("out/real"));
    ASSERT_TRUE(QFile::link(path("out/real"), path("out/lnk")));
    ASSERT_TRUE(writeBytes(path("ok.pkg"), version2Header(0) + zlibCompress(version2Payload(entries), 6)));
    PackageArchive archive(path("ok.pkg"));
    for (const PackageArchiveFile *f : archive.files())
        archive.extractTo(f, path("out"), false);
    EXPECT_EQ(readBytes(path("out/a/b..c")), "1");
    EXPECT_EQ(readBytes(path("out/..hidden")), "2");
    EXPECT_EQ(readBytes(path("out/win/style.txt")), "3");
    EXPECT_EQ(readBytes(path("out/real/inside")), "4");
}

TEST_F(ArchiveTest, ExtractOntoAnExistingFileNeedsTheOverwriteFlag)
{
    PackageArchive archive;
    archive.addFile(makeFile(QStringLiteral("new.txt"), "new content", 0644, 1700000000), QStringLiteral("x/y/f.txt"));
    archive.write(path("o.pkg"), 9);
    archive.open(path("o.pkg"), 0, 0);
    const PackageArchiveFile *entry = archive.findFile(QStringLiteral("x/y/f.txt"));
    ASSERT_NE(entry, nullptr);

    // Two missing folder levels are created.
    archive.extractTo(entry, path("dest"), false);
    const QString target = path("dest/x/y/f.txt");
    EXPECT_EQ(readBytes(target), "new content");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Version 1 keeps only the read-only flag; the umask takes its share.
    EXPECT_EQ(fileMode(target) & 07777, 0666u & ~mask);

    ASSERT_TRUE(writeBytes(target, "old"));
    ::chmod(QFile::encodeName(target).constData(), 0444);
    EXPECT_EQ(errorOf([&] { archive.extractTo(entry, path("dest"), false); }),
              "cannot overwrite file " + target.toStdString());
    EXPECT_EQ(readBytes(target), "old");
    // Nor with the flag, while its owner keeps it read-only: the reason is
    // given and the file stays.
    EXPECT_EQ(errorOf([&] { archive.extractTo(entry, path("dest"), true); }),
              QTx::cannotWriteText(target, QStringLiteral("Permission denied")).toStdString());
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(fileMode(target) & 07777, 0444u);

    ::chmod(QFile::encodeName(target).constData(), 0644);
    archive.extractTo(entry, path("dest"), true);
    EXPECT_EQ(readBytes(target), "new content");
    EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), 1700000000);
}

TEST_F(ArchiveTest, ExtractDoesNotTakeSpecialBitsFromTheArchive)
{
    const QList<Entry> entries = {Entry{"suid", "x", 0x8000 | 06755, 1}};
    ASSERT_TRUE(writeBytes(path("s.pkg"), version2Header(0) + zlibCompress(version2Payload(entries), 6)));
    PackageArchive archive(path("s.pkg"));
    archive.extractTo(archive.files().first(), path("out"), false);
    EXPECT_EQ(fileMode(path("out/suid")) & 07777, 0755u);
}

// An extracted file is never world-writable because the archive says 0666:
// a new one gets the entry's permissions less the umask, a replaced one
// keeps the mode its owner gave it.
struct ExtractModeCase
{
    const char *name;
    int version;
    quint32 entryMode;
    mode_t umask;
    int existingMode; // -1: no file there
    quint32 expected;
};

class ExtractMode : public ArchiveTest, public ::testing::WithParamInterface<ExtractModeCase>
{
protected:
    void TearDown() override { ::umask(m_savedMask); }
    mode_t m_savedMask = ::umask(022);
};

TEST_P(ExtractMode, HonoursTheUmaskAndTheReplacedFilesMode)
{
    const ExtractModeCase &c = GetParam();
    const QList<Entry> entries = {Entry{"f.c", "new", 0x8000 | c.entryMode, 1600000000}};
    ASSERT_TRUE(writeBytes(path("m.pkg"), c.version == 1 ? version1Archive(entries)
                                                         : version2Header(0) + zlibCompress(version2Payload(entries), 6)));
    if (c.existingMode >= 0)
        makeFile(QStringLiteral("out/f.c"), "old", quint32(c.existingMode));
    ::umask(c.umask);
    PackageArchive archive(path("m.pkg"));
    archive.extractTo(archive.files().first(), path("out"), true);
    EXPECT_EQ(readBytes(path("out/f.c")), "new");
    EXPECT_EQ(fileMode(path("out/f.c")) & 07777, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractMode,
    ::testing::Values(ExtractModeCase{"Version1NewFile", 1, 0666, 022, -1, 0644},
                      ExtractModeCase{"Version1NewFileUmask077", 1, 0666, 077, -1, 0600},
                      ExtractModeCase{"Version1ReadOnlyNewFile", 1, 0444, 022, -1, 0444},
                      ExtractModeCase{"Version2ExecutableNewFile", 2, 0755, 027, -1, 0750},
                      ExtractModeCase{"Version1OverA0600File", 1, 0666, 022, 0600, 0600},
                      ExtractModeCase{"Version2OverA0640File", 2, 0777, 0, 0640, 0640}),
    [](const auto &info) { return std::string(info.param.name); });

// Names as long as the file system allows (255 bytes) come out whole, new
// or over a file that is there: nothing is named after the entry plus a
// suffix on the way.
struct LongNameCase
{
    const char *name;
    int bytes;
    bool existing;
};

class LongName : public ArchiveTest, public ::testing::WithParamInterface<LongNameCase> {};

TEST_P(LongName, IsExtracted)
{
    const QByteArray name = QByteArray(GetParam().bytes - 2, 'n') + ".c";
    const QList<Entry> entries = {Entry{"src/" + name, "long", 0x8000 | 0644, 1600000000}};
    ASSERT_TRUE(writeBytes(path("l.pkg"), version2Header(0) + zlibCompress(version2Payload(entries), 6)));
    const QString target = path(QStringLiteral("out/src/") + QString::fromLatin1(name));
    if (GetParam().existing)
        makeFile(QStringLiteral("out/src/") + QString::fromLatin1(name), "older");
    PackageArchive archive(path("l.pkg"));
    EXPECT_EQ(errorOf([&] { archive.extractTo(archive.files().first(), path("out"), true); }), "(no error)");
    EXPECT_EQ(readBytes(target), "long");
    EXPECT_EQ(QDir(path("out/src")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongName,
                         ::testing::Values(LongNameCase{"Bytes249", 249, false}, LongNameCase{"Bytes250", 250, false},
                                           LongNameCase{"Bytes255", 255, false},
                                           LongNameCase{"Bytes255OverAFile", 255, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// What an extraction killed half-way left beside its target, the one
// writer's temporary file, goes with the next extraction; one a write still
// running holds stays. Nothing goes for its name alone: files of the user's
// named as earlier versions named theirs ("f.c" and six letters or digits),
// 0600 as every file is under a umask of 077, no larger than the entry or of
// its very size and time, are the user's and stay.
TEST_F(ArchiveTest, OnlyTheWritersDeadTemporaryGoesAndTheUsersFilesStay)
{
    const QList<Entry> entries = {Entry{"f.c", "the new contents", 0x8000 | 0644, 1600000000}};
    ASSERT_TRUE(writeBytes(path("x.pkg"), version1Archive(entries)));
    makeFile(QStringLiteral("out/f.c"), "old", 0644, 1500000000);
    makeFile(QStringLiteral("out/f.c.Xy12Ab"), "the new c", 0600);
    makeFile(QStringLiteral("out/f.c.backup"), "short", 0600);
    makeFile(QStringLiteral("out/f.c.old001"), "the new contents", 0600, 1600000000);
    makeFile(QStringLiteral("out/f.c.review"), "the user's copy of f.c, longer than the entry", 0644);
    // One killed inside the one writer, before its rename.
    const pid_t child = ::fork();
    if (child == 0) {
        QTx::SaveFile killed(path("out/f.c"));
        killed.open(QIODevice::WriteOnly);
        killed.write(QByteArray(100000, 'k'));
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const QStringList users = {"f.c.Xy12Ab", "f.c.backup", "f.c.old001", "f.c.review"};
    const QDir out(path("out"));
    const QStringList killed = out.entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(killed.size(), 1);
    // And one running.
    QTx::SaveFile running(path("out/f.c"));
    ASSERT_TRUE(running.open(QIODevice::WriteOnly));

    PackageArchive archive(path("x.pkg"));
    archive.extractTo(archive.files().first(), path("out"), true);
    EXPECT_EQ(readBytes(path("out/f.c")), "the new contents");
    QStringList left = out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left = left.filter(QRegularExpression(QStringLiteral("^f\\.c")));
    left.sort();
    EXPECT_EQ(left, QStringList({"f.c"}) + users);
    const QStringList temporaries = out.entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(temporaries.size(), 1) << temporaries.join(' ').toStdString();
    EXPECT_NE(temporaries.first(), killed.first());
    for (const QString &name : users)
        EXPECT_EQ(fileMode(out.filePath(name)) & 07777, name == "f.c.review" ? 0644u : 0600u) << name.toStdString();
    running.cancel();
}

// Names that Latin-1 cannot hold were all stored as "?": "файл.c" and
// "тест.c" became one "????.c". They are kept whole now, in both versions,
// and archives of Latin-1 names keep the bytes older readers know.
class NonLatin1Names : public ArchiveTest, public ::testing::WithParamInterface<int> {};

TEST_P(NonLatin1Names, StayWholeAndDistinct)
{
    const QString first = QString::fromUtf8("src/файл.c");
    const QString second = QString::fromUtf8("src/тест.c");
    const QString third = QString::fromUtf8("src/café.c");
    PackageArchive archive;
    if (GetParam() == 2) {
        ASSERT_TRUE(writeBytes(path("empty2.pkg"), version2Header(0) + zlibCompress(version2Payload({}), 6)));
        archive.open(path("empty2.pkg"), 0, 0);
    }
    archive.addFile(makeFile(QStringLiteral("1"), "one"), first);
    archive.addFile(makeFile(QStringLiteral("2"), "two"), second);
    archive.addFile(makeFile(QStringLiteral("3"), "three"), third);
    archive.write(path("names.pkg"), 6);

    PackageArchive reread(path("names.pkg"));
    ASSERT_EQ(reread.files().size(), 3);
    EXPECT_EQ(reread.files()[0]->name(), first);
    EXPECT_EQ(reread.files()[1]->name(), second);
    EXPECT_EQ(reread.files()[2]->name(), third);
    for (const PackageArchiveFile *f : reread.files())
        reread.extractTo(f, path("out"), false);
    EXPECT_EQ(readBytes(path("out/") + first), "one");
    EXPECT_EQ(readBytes(path("out/") + second), "two");
    EXPECT_EQ(readBytes(path("out/") + third), "three");
}

INSTANTIATE_TEST_SUITE_P(Versions, NonLatin1Names, ::testing::Values(1, 2),
                         [](const auto &info) { return "Version" + std::to_string(info.param); });

TEST_F(ArchiveTest, ArchivesOfLatin1NamesKeepTheirBytesAndOlderOnesReadAsEver)
{
    // Written by readers before UTF-8 names: "café.c" as the Latin-1 byte E9.
    const QList<Entry> entries = {Entry{"caf\xE9.c", "old", 0x8000 | 0644, 1500000000}};
    ASSERT_TRUE(writeBytes(path("v1.pkg"), version1Archive(entries)));
    ASSERT_TRUE(writeBytes(path("v2.pkg"), version2Header(0) + zlibCompress(version2Payload(entries), 6)));
    for (const char *name : {"v1.pkg", "v2.pkg"}) {
        PackageArchive archive(path(QLatin1String(name)));
        ASSERT_EQ(archive.files().size(), 1);
        EXPECT_EQ(archive.files().first()->name(), QString::fromUtf8("café.c")) << name;
    }
    PackageArchive archive;
    archive.addFile(makeFile(QStringLiteral("c"), "x"), QString::fromUtf8("café.c"));
    archive.write(path("latin1.pkg"), 6);
    const QByteArray payload = zlibUncompress(readBytes(path("latin1.pkg")).mid(12));
    EXPECT_EQ(payload.mid(8, 7), QByteArray("caf\xE9.c\0", 7));
    EXPECT_EQ(payload.at(8 + 1033), '\0');
}

// ---- Filling and writing

TEST_F(ArchiveTest, AddFileOfAPresentNameKeepsItsPlace)
{
    PackageArchive archive;
    archive.addFile(makeFile(QStringLiteral("1"), "one", 0644, 100), QStringLiteral("a"));
    archive.addFile(makeFile(QStringLiteral("2"), "two!", 0644, 200), QStringLiteral("b"));
    PackageArchiveFile *replaced = archive.addFile(makeFile(QStringLiteral("3"), "three", 0600, 300), QStringLiteral("a"));
    ASSERT_EQ(archive.files().size(), 2);
    EXPECT_EQ(archive.files().first(), replaced);
    EXPECT_EQ(replaced->size(), 5u);
    EXPECT_EQ(replaced->mode(), 0x8000u | 0600);
    EXPECT_EQ(replaced->modificationTime().toSecsSinceEpoch(), 300);
    EXPECT_EQ(replaced->sourcePath(), path("3"));
    EXPECT_EQ(archive.readFileData(replaced), "three");
    EXPECT_EQ(errorOf([&] { archive.addFile(path("missing"), QStringLiteral("m")); }),
              "cannot read " + path("missing").toStdString());
}

TEST_F(ArchiveTest, Version1NameLengthLimit)
{
    const QString source = makeFile(QStringLiteral("f"), "x");
    {
        PackageArchive archive;
        archive.addFile(source, QString(1023, QLatin1Char('n')));
        archive.write(path("ok.pkg"), 1);
        PackageArchive reread(path("ok.pkg"));
        ASSERT_EQ(reread.files().size(), 1);
        EXPECT_EQ(reread.files().first()->name(), QString(1023, QLatin1Char('n')));
    }
    PackageArchive archive;
    archive.addFile(source, QString(1024, QLatin1Char('n')));
    EXPECT_EQ(errorOf([&] { archive.write(path("long.pkg"), 1); }), "filename too long");
    EXPECT_FALSE(QFileInfo::exists(path("long.pkg"))); // a failed write leaves no archive behind
}

TEST_F(ArchiveTest, WriteRefusesToTruncateTheArchiveItReadsFrom)
{
    PackageArchive archive;
    archive.addFile(makeFile(QStringLiteral("f"), "data"), QStringLiteral("f"));
    archive.write(path("self.pkg"), 9);
    const QByteArray before = readBytes(path("self.pkg"));
    archive.open(path("self.pkg"), 0, 0);
    EXPECT_EQ(errorOf([&] { archive.write(path("self.pkg"), 9); }), "cannot open output file");
    EXPECT_EQ(readBytes(path("self.pkg")), before);
}

TEST_F(ArchiveTest, WriteRefusesADiskFileThatChangedSize)
{
    PackageArchive archive;
    const QString source = makeFile(QStringLiteral("grow"), "short");
    archive.addFile(source, QStringLiteral("grow"));
    ASSERT_TRUE(writeBytes(source, "much longer now"));
    EXPECT_EQ(errorOf([&] { archive.write(path("g.pkg"), 9); }),
              "cannot write " + path("g.pkg").toStdString() + ": grow changed since it was added");
}

// Packaging or extracting onto a full disk: the error names the file and
// the system's reason, and every file that was there keeps its bytes.
struct FullDiskCase {
    const char *name;
    bool packaging;
    bool targetExists;
};

class FullDisk : public ArchiveTest, public ::testing::WithParamInterface<FullDiskCase>
{
};

TEST_P(FullDisk, NamesTheFileAndTheReasonAndKeepsTheOldBytes)
{
    testsupport::ScratchFileSystem disk(path(QStringLiteral("disk")));
    const QString target = disk.filePath(QStringLiteral("out"));
    PackageArchive archive;
    archive.addFile(makeFile(QStringLiteral("source"), QByteArray(8192, 's')), QStringLiteral("out"));
    if (!GetParam().packaging) {
        archive.write(path(QStringLiteral("in.pkg")), 9);
        archive.open(path(QStringLiteral("in.pkg")), 0, 0);
    }
    if (GetParam().targetExists)
        ASSERT_TRUE(writeBytes(target, "the user's own bytes"));
    ASSERT_TRUE(disk.fill());
    const std::string message = errorOf([&] {
        if (GetParam().packaging)
            archive.write(target, 9);
        else
            archive.extractTo(archive.files().first(), disk.path(), true);
    });
    disk.empty();
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    EXPECT_EQ(message, QStringLiteral("Cannot write %1: %2.").arg(target, reason).toStdString());
    if (GetParam().targetExists) {
        EXPECT_EQ(disk.entries(), QStringList({ QStringLiteral("out") }));
        EXPECT_EQ(readBytes(target), QByteArray("the user's own bytes"));
    } else {
        EXPECT_EQ(disk.entries(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDisk,
                         ::testing::Values(FullDiskCase { "PackagingANewArchive", true, false },
                                           FullDiskCase { "PackagingOverAnArchive", true, true },
                                           FullDiskCase { "ExtractingANewFile", false, false },
                                           FullDiskCase { "ExtractingOverAFile", false, true }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, Bzip2LevelZeroCannotStart)
{
    const QList<Entry> entries = {sample};
    ASSERT_TRUE(writeBytes(path("bz.pkg"), version2Header(1) + bzip2Compress(version2Payload(entries), 9)));
    PackageArchive archive(path("bz.pkg"));
    EXPECT_EQ(errorOf([&] { archive.write(path("zero.pkg"), 0); }), "cannot initialise deflate");
    archive.write(path("one.pkg"), 1);
    PackageArchive reread(path("one.pkg"));
    EXPECT_EQ(reread.readFileData(reread.findFile(QStringLiteral("a.txt"))), "alpha");
}

TEST_F(ArchiveTest, IsPackageArchiveProbesWithoutThrowingForNonArchives)
{
    ASSERT_TRUE(writeBytes(path("text"), "just some text, long enough"));
    ASSERT_TRUE(writeBytes(path("v2z"), version2Header(0) + zlibCompress(version2Payload({sample}), 6)));
    EXPECT_FALSE(PackageArchive::isPackageArchive(path("text")));
    EXPECT_FALSE(PackageArchive::isPackageArchive(path("missing")));
    EXPECT_TRUE(PackageArchive::isPackageArchive(path("v2z")));
}

} // namespace
