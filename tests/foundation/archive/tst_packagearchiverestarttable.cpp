// The restart table behind a zlib archive's stream: written where asked,
// invisible to a reader that decodes the stream alone, used to reach each
// entry, and never trusted where it does not fit the archive.
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/hexception.h"

#include "archivetestsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace archivetest;

namespace {

constexpr int FooterSize = 24;
constexpr int RecordSize = 8;
constexpr int OuterHeaderSize = 12;

// Text that compresses about as symbol files do, different in every entry.
QByteArray symbolLikeText(int bytes, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray text;
    while (text.size() < bytes) {
        text += "FUNC " + QByteArray::number(rng.bounded(0x100000), 16) + " 37 0 function_"
                + QByteArray::number(rng.bounded(50000)) + "(int, char const *)\n";
    }
    text.resize(bytes);
    return text;
}

struct Contents
{
    QString name;
    QByteArray data;
};

class RestartTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Empty entries between others, one past the archive's transfer step
        // of 1 MB, and one at the end.
        m_contents = {{QStringLiteral("a/first.sym"), symbolLikeText(70000, 1)},
                      {QStringLiteral("a/empty.sym"), QByteArray()},
                      {QStringLiteral("a/empty2.sym"), QByteArray()},
                      {QStringLiteral("b/large.sym"), symbolLikeText(1500000, 2)},
                      {QStringLiteral("b/small.sym"), QByteArray("MODULE x\n")},
                      {QStringLiteral("c/last.sym"), symbolLikeText(30000, 3)}};
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QString write(const QString &name, bool table, int level = 9)
    {
        PackageArchive archive;
        for (const Contents &c : m_contents) {
            const QString source = path(QStringLiteral("source/") + c.name);
            QDir().mkpath(QFileInfo(source).path());
            EXPECT_TRUE(writeBytes(source, c.data));
            // Entries carry their file's time: two archives written from the
            // same contents must not differ because a second ticked between.
            QFile stamped(source);
            EXPECT_TRUE(stamped.open(QIODevice::ReadWrite)
                        && stamped.setFileTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)),
                                               QFileDevice::FileModificationTime));
            stamped.close();
            archive.addFile(source, c.name);
        }
        archive.setWritesRestartTable(table);
        archive.write(path(name), level);
        return path(name);
    }

    // Every entry read back, last first, then first to last again, so that
    // seeks go both ways.
    void expectEveryEntry(PackageArchive &archive)
    {
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = 0; k < int(m_contents.size()); ++k) {
                const Contents &c = m_contents[pass == 0 ? m_contents.size() - 1 - k : k];
                const PackageArchiveFile *file = archive.findFile(c.name);
                ASSERT_NE(file, nullptr) << qPrintable(c.name);
                EXPECT_EQ(archive.readFileData(file), c.data) << qPrintable(c.name);
            }
        }
    }

    QTemporaryDir m_dir;
    std::vector<Contents> m_contents;
};

TEST_F(RestartTableTest, StreamDecodesAloneToThePayloadOfAnArchiveWithoutTable)
{
    const QByteArray with = readBytes(write(QStringLiteral("with.pkg"), true));
    const QByteArray without = readBytes(write(QStringLiteral("without.pkg"), false));
    // The same container header, and a stream that a plain zlib decoder reads
    // to its end without meeting the table behind it.
    EXPECT_EQ(with.left(OuterHeaderSize), without.left(OuterHeaderSize));
    const QByteArray payload = zlibUncompress(without.mid(OuterHeaderSize));
    ASSERT_FALSE(payload.isEmpty());
    EXPECT_EQ(zlibUncompress(with.mid(OuterHeaderSize)), payload);

    const qsizetype tableSize = qsizetype(m_contents.size()) * RecordSize + FooterSize;
    z_stream stream = {};
    inflateInit(&stream);
    QByteArray out(payload.size() + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(with.constData() + OuterHeaderSize));
    stream.avail_in = uInt(with.size() - OuterHeaderSize);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(qsizetype(stream.avail_in), tableSize);
    inflateEnd(&stream);
}

TEST_F(RestartTableTest, EntriesAreReadThroughTheTableInAnyOrder)
{
    PackageArchive archive(write(QStringLiteral("with.pkg"), true));
    EXPECT_TRUE(archive.usesRestartTable());
    expectEveryEntry(archive);
    EXPECT_TRUE(archive.usesRestartTable());
    EXPECT_TRUE(archive.restartTableError().isEmpty());
}

TEST_F(RestartTableTest, StoredEntriesAreReadThroughTheTable)
{
    PackageArchive archive(write(QStringLiteral("stored.pkg"), true, 0));
    EXPECT_TRUE(archive.usesRestartTable());
    expectEveryEntry(archive);
}

TEST_F(RestartTableTest, ArchiveWithoutTableIsReadFromTheStart)
{
    PackageArchive archive(write(QStringLiteral("without.pkg"), false));
    EXPECT_FALSE(archive.usesRestartTable());
    EXPECT_TRUE(archive.restartTableError().isEmpty());
    expectEveryEntry(archive);
}

// An archive read through its table is written anew, with or without one.
TEST_F(RestartTableTest, RewrittenArchiveKeepsEveryEntry)
{
    PackageArchive archive(write(QStringLiteral("with.pkg"), true));
    archive.setWritesRestartTable(false);
    archive.write(path(QStringLiteral("copy.pkg")), 6);
    PackageArchive copy(path(QStringLiteral("copy.pkg")));
    EXPECT_FALSE(copy.usesRestartTable());
    expectEveryEntry(copy);
}

// Bzip2 streams have no full flush: nothing is appended.
TEST_F(RestartTableTest, Bzip2ArchiveGetsNoTable)
{
    const QList<Entry> entries = {{"one", "first contents", 0644, 1600000000}};
    ASSERT_TRUE(writeBytes(path(QStringLiteral("v2.pkg")),
                           version2Header(1) + bzip2Compress(version2Payload(entries), 9)));
    PackageArchive archive(path(QStringLiteral("v2.pkg")));
    archive.setWritesRestartTable(true);
    archive.write(path(QStringLiteral("v2copy.pkg")), 9);
    const QByteArray copy = readBytes(path(QStringLiteral("v2copy.pkg")));
    EXPECT_EQ(bzip2Uncompress(copy.mid(8), 4096), version2Payload(entries));
    PackageArchive reread(path(QStringLiteral("v2copy.pkg")));
    EXPECT_FALSE(reread.usesRestartTable());
    EXPECT_TRUE(reread.restartTableError().isEmpty());
}

struct DamageCase
{
    const char *name;
    // Changes the file's bytes; records at recordsStart, the footer last.
    std::function<void(QByteArray &bytes, qsizetype recordsStart)> damage;
    // Recomputes the records' checksum after the damage.
    bool resum;
    // What restartTableError says after open (empty: the table looks whole or
    // is not there), and after every entry was read.
    const char *errorAtOpen;
    const char *errorAfterReading;
};

void putU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    writeUInt32(bytes.data(), int(at), value);
}

void putU64(QByteArray &bytes, qsizetype at, quint64 value)
{
    writeUInt32(bytes.data(), int(at), quint32(value));
    writeUInt32(bytes.data(), int(at + 4), quint32(value >> 32));
}

quint64 getU64(const QByteArray &bytes, qsizetype at)
{
    return quint64(readUInt32(bytes.constData(), int(at))) | (quint64(readUInt32(bytes.constData(), int(at + 4))) << 32);
}

class RestartTableDamage : public RestartTableTest, public ::testing::WithParamInterface<DamageCase>
{
};

// Every damage leaves the archive readable, entry for entry, from the start
// of its stream; only a table that does not fit is refused, and it says why.
TEST_P(RestartTableDamage, ArchiveStaysReadableAndSaysWhy)
{
    const DamageCase &c = GetParam();
    const QString file = write(QStringLiteral("damaged.pkg"), true);
    QByteArray bytes = readBytes(file);
    const qsizetype recordsStart = bytes.size() - FooterSize - qsizetype(m_contents.size()) * RecordSize;
    c.damage(bytes, recordsStart);
    if (c.resum) {
        const qsizetype length = bytes.size() - FooterSize - recordsStart;
        putU32(bytes, bytes.size() - FooterSize + 12,
               quint32(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData() + recordsStart), uInt(length))));
    }
    ASSERT_TRUE(writeBytes(file, bytes));

    PackageArchive archive(file);
    EXPECT_EQ(archive.restartTableError().toStdString(), c.errorAtOpen);
    expectEveryEntry(archive);
    EXPECT_EQ(archive.restartTableError().toStdString(), c.errorAfterReading);
}

const char tail[] = "): its entries are read from the start of the payload";
std::string damaged(const char *reason)
{
    return std::string("the archive's restart table is damaged (") + reason + tail;
}

const std::string wrongVersion = damaged("unknown version");
const std::string wrongCount = damaged("it does not list every entry once");
const std::string wrongSize = damaged("its size does not match the file");
const std::string wrongSum = damaged("its checksum does not match");
const std::string outside = damaged("a place lies outside the stream");
const std::string disorder = damaged("its places are out of order");
const std::string undecodable = damaged("an entry does not decode from its place");

INSTANTIATE_TEST_SUITE_P(
    Cases, RestartTableDamage,
    ::testing::Values(
        DamageCase{"NoMagic", [](QByteArray &b, qsizetype) { b[b.size() - FooterSize] ^= 0x40; }, false, "", ""},
        DamageCase{"CutShort", [](QByteArray &b, qsizetype) { b.chop(1); }, false, "", ""},
        DamageCase{"UnknownVersion", [](QByteArray &b, qsizetype) { putU32(b, b.size() - FooterSize + 4, 2); },
                   false, wrongVersion.c_str(), wrongVersion.c_str()},
        DamageCase{"CountTooLarge",
                   [](QByteArray &b, qsizetype) { putU32(b, b.size() - FooterSize + 8, 0xFFFFFFFFu); }, false,
                   wrongCount.c_str(), wrongCount.c_str()},
        DamageCase{"CountTooSmall", [](QByteArray &b, qsizetype) { putU32(b, b.size() - FooterSize + 8, 5); },
                   false, wrongCount.c_str(), wrongCount.c_str()},
        DamageCase{"StreamLengthHuge",
                   [](QByteArray &b, qsizetype) { putU64(b, b.size() - FooterSize + 16, ~quint64(0)); }, false,
                   wrongSize.c_str(), wrongSize.c_str()},
        DamageCase{"StreamLengthOffByOne",
                   [](QByteArray &b, qsizetype) {
                       putU64(b, b.size() - FooterSize + 16, getU64(b, b.size() - FooterSize + 16) - 1);
                   },
                   false, wrongSize.c_str(), wrongSize.c_str()},
        DamageCase{"RecordChanged", [](QByteArray &b, qsizetype r) { b[r + RecordSize + 1] ^= 0x01; }, false,
                   wrongSum.c_str(), wrongSum.c_str()},
        DamageCase{"PlaceInTheHeader", [](QByteArray &b, qsizetype r) { putU64(b, r, 1); }, true,
                   outside.c_str(), outside.c_str()},
        DamageCase{"PlaceBehindTheStream", [](QByteArray &b, qsizetype r) { putU64(b, r + RecordSize, 1u << 30); },
                   true, outside.c_str(), outside.c_str()},
        DamageCase{"PlacesSwapped",
                   [](QByteArray &b, qsizetype r) {
                       const quint64 first = getU64(b, r);
                       putU64(b, r, getU64(b, r + 3 * RecordSize));
                       putU64(b, r + 3 * RecordSize, first);
                   },
                   true, disorder.c_str(), disorder.c_str()},
        // The large entry pointed at the next one's place: it has contents,
        // so its place cannot be the next entry's.
        DamageCase{"PlaceOfTheNextEntry",
                   [](QByteArray &b, qsizetype r) { putU64(b, r + 3 * RecordSize, getU64(b, r + 4 * RecordSize)); },
                   true, disorder.c_str(), disorder.c_str()},
        // A place inside the first entry's compressed bytes: found out only
        // when the entry is read, which then comes from the stream's start.
        DamageCase{"PlaceInsideAnEntry",
                   [](QByteArray &b, qsizetype r) { putU64(b, r, getU64(b, r) + 3); }, true, "",
                   undecodable.c_str()}),
    [](const ::testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

// A stream damaged inside one entry fails that entry, read through the table
// as from the start, and blames the stream, not the table: the others are
// still reached through it.
TEST_F(RestartTableTest, DamagedStreamFailsItsEntryAndKeepsTheTable)
{
    const QString file = write(QStringLiteral("broken.pkg"), true);
    PackageArchive intact(file);
    const quint32 largeOffset = intact.findFile(QStringLiteral("b/large.sym"))->offset();
    intact.close();
    QByteArray bytes = readBytes(file);
    const qsizetype recordsStart = bytes.size() - FooterSize - qsizetype(m_contents.size()) * RecordSize;
    // The large entry's first block made one of the reserved type, which
    // every decoder refuses (deflate's blocks carry no checksum, so other
    // damage may decode to wrong bytes unnoticed until the stream's end).
    const qint64 from = qint64(getU64(bytes, recordsStart + 3 * RecordSize));
    bytes[qsizetype(OuterHeaderSize + from)] = char(bytes[qsizetype(OuterHeaderSize + from)] | 0x06);
    ASSERT_TRUE(writeBytes(file, bytes));

    PackageArchive archive(file);
    ASSERT_TRUE(archive.usesRestartTable());
    const PackageArchiveFile *large = archive.findFile(QStringLiteral("b/large.sym"));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->offset(), largeOffset);
    EXPECT_THROW(archive.readFileData(large), HException);
    EXPECT_TRUE(archive.usesRestartTable());
    EXPECT_TRUE(archive.restartTableError().isEmpty());
    for (const Contents &c : m_contents) {
        if (c.name != QStringLiteral("b/large.sym"))
            EXPECT_EQ(archive.readFileData(archive.findFile(c.name)), c.data) << qPrintable(c.name);
    }
}

} // namespace
