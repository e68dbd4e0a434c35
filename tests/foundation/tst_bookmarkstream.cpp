/*
 * Checks the binary form of a Bookmark. The helper writtenEntry turns a record into bytes, and
 * read fills a record from a stream in stored order, stopping after the last field that the given
 * entry version holds. It returns false when the data ends too early. Further tests cover what is
 * left out of the stored form, which source ranges a record accepts and how normalisedAddress
 * treats stored addresses.
 */
#include "foundation/bookmark.h"

#include "common/bookmarkstreamsupport.h"

#include <QDataStream>
#include <gtest/gtest.h>

namespace {

// Fixed to UTC so that the stored bytes and the comparisons do not depend on the time zone of the
// machine.
QDateTime utc(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

// A record with every stored field set to something other than its default.
Bookmark fullRecord()
{
    Bookmark record(QStringLiteral("/src/main.c"), 41, 7, QStringLiteral("Main"));
    record.setHits(5);
    record.setLastVisited(utc(2024, 3, 1));
    record.setLastClosed(utc(2024, 3, 2));
    record.setRating(4);
    record.setCategory(QStringLiteral("Work"));
    record.setPinned(true);
    record.setTags({ QStringLiteral("one"), QStringLiteral("two") });
    record.setPackages(QStringLiteral("a;b"));
    record.setProject(QStringLiteral("Channel"));
    record.setContent(QStringLiteral("<p>text</p>"));
    record.setContentType(QStringLiteral("html"));
    record.setPublished(utc(2024, 2, 29));
    record.setSeverity(Bookmark::Warning);
    record.setIconIndex(12);
    return record;
}

} // namespace

// The bytes are spelled out by hand so that the reader is checked without the writer; an error
// made in both alike would pass a round trip.
TEST(BookmarkStream, HandWrittenFirstVersionEntryReads)
{
    // "a", "T", 3 visits, 2020-01-02 03:04:05.006 UTC, then a null date-time:
    // strings as UTF-16 with a byte length, date-times as day, milliseconds
    // and a time-spec byte (2 is UTC).
    const QByteArray bytes = QByteArray::fromHex("00000002" "0061"
                                                 "00000002" "0054"
                                                 "00000003"
                                                 "002584e3" "00a8888e" "02"
                                                 "00000000" "ffffffff" "00");
    // The day 0x002584e3 is Julian day 2458851, 2 January 2020, and 0x00a8888e is 11045006
    // milliseconds, which is 03:04:05.006. The stream is left at its default version, so read
    // itself has to choose the encoding with four-byte days.
    QDataStream stream(bytes);
    Bookmark record;
    ASSERT_TRUE(record.read(stream, 1));
    // Version 1 ends with the second date-time, so nothing may remain.
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(record.location(), "a");
    EXPECT_EQ(record.title(), "T");
    EXPECT_EQ(record.hits(), 3);
    EXPECT_EQ(record.lastVisited(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
    EXPECT_FALSE(record.lastClosed().isValid());
}

TEST(BookmarkStream, WrittenDateTimesTakeNineBytes)
{
    Bookmark record;
    record.setLastVisited(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
    // The two strings take four bytes each for their lengths, hence the offset of 8. Four bytes of
    // visit count follow, then nine of date-time: four for the day, four for the milliseconds and
    // one for the time spec.
    const QByteArray bytes = testsupport::writtenEntry(record);
    // Empty address and title, then the visit count and the date-time.
    EXPECT_EQ(bytes.mid(8, 4 + 9).toHex(), "00000000002584e300a8888e02");
}

TEST(BookmarkStream, EveryStoredFieldComesBack)
{
    const Bookmark source = fullRecord();
    const QByteArray bytes = testsupport::writtenEntry(source);
    QDataStream stream(bytes);
    Bookmark copy;
    // A version far above the known ones is read like the newest entry rather than refused.
    ASSERT_TRUE(copy.read(stream, 9999));
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(copy.location(), source.location());
    EXPECT_EQ(copy.title(), source.title());
    EXPECT_EQ(copy.hits(), 5);
    EXPECT_EQ(copy.lastVisited(), source.lastVisited());
    EXPECT_EQ(copy.lastClosed(), source.lastClosed());
    EXPECT_EQ(copy.rating(), 4);
    EXPECT_EQ(copy.category(), "Work");
    EXPECT_TRUE(copy.isPinned());
    EXPECT_EQ(copy.tags(), source.tags());
    EXPECT_EQ(copy.packages(), "a;b");
    EXPECT_EQ(copy.project(), "Channel");
    EXPECT_EQ(copy.content(), "<p>text</p>");
    EXPECT_EQ(copy.contentType(), "html");
    EXPECT_EQ(copy.published(), source.published());
    EXPECT_EQ(copy.severity(), Bookmark::Warning);
    EXPECT_EQ(copy.iconIndex(), 12);
    EXPECT_EQ(copy.line(), 41);
    // Not stored.
    EXPECT_EQ(copy.column(), -1);
    EXPECT_FALSE(copy.hasUuid());
    // The copy took its own serial number when it was constructed, and reading does not replace
    // it.
    EXPECT_NE(copy.serialNumber(), source.serialNumber());
}

// Ranges live in memory alone: copying a record carries them along, writing and reading it does
// not.
TEST(BookmarkStream, SourceRangesLeaveTheStoredFormAsItWas)
{
    Bookmark plain = fullRecord();
    Bookmark ranged = fullRecord();
    ranged.setRanges({{41, 3, 41, 9}, {42, 1, 42, 4}});
    ASSERT_EQ(ranged.ranges().size(), 2);
    // Byte for byte what a record without ranges writes, so stores written
    // before ranges existed and those written now read alike.
    EXPECT_EQ(testsupport::writtenEntry(ranged), testsupport::writtenEntry(plain));
    // The stream keeps its own shared copy of the bytes, so the temporary may end with this
    // statement.
    QDataStream stream(testsupport::writtenEntry(ranged));
    Bookmark copy;
    ASSERT_TRUE(copy.read(stream, Bookmark::EntryVersion));
    EXPECT_TRUE(copy.ranges().isEmpty());
    // Copies keep them.
    const Bookmark kept = ranged;
    EXPECT_EQ(kept.ranges(), ranged.ranges());
}

// A range is start line, start column, end line, end column, and the line decides before the
// column: {1, 7, 4, 1} is kept although its end column is smaller. Dropped ranges do not use up
// the limit of two, and those kept stay in the order given, unsorted.
TEST(BookmarkStream, OnlyUsableRangesAreKeptUpToTwo)
{
    Bookmark record;
    record.setRanges({{0, 1, 1, 2},   // no line
                      {3, 5, 3, 4},   // ends before it starts
                      {2, 1, 2, 1},   // empty but placed
                      {1, 7, 4, 1},
                      {5, 1, 5, 3}}); // beyond the limit
    EXPECT_EQ(record.ranges(), QList<SourceRange>({{2, 1, 2, 1}, {1, 7, 4, 1}}));
    // Each call replaces the former list, so an empty one clears it.
    record.setRanges({});
    EXPECT_TRUE(record.ranges().isEmpty());
}

// An empty category does not survive the round trip: it comes back as the word, so code comparing
// a record with its stored copy must expect the difference.
TEST(BookmarkStream, EmptyCategoryIsStoredAsUncategorized)
{
    Bookmark source(QStringLiteral("/x.c"));
    QDataStream stream(testsupport::writtenEntry(source));
    Bookmark copy;
    ASSERT_TRUE(copy.read(stream, 10));
    EXPECT_EQ(copy.category(), "Uncategorized");
}

// Which fields an older entry version holds: reading the complete entry with
// that version stops where the version's fields end and leaves the rest.
namespace {

// Some flags stand for more than their name: hasPackages also covers the tags, and hasChannel the
// publishing date.
struct VersionCase
{
    const char *name;
    int version;
    bool hasRating, hasPinned, hasPackages, hasChannel, hasSeverity, hasIcon, hasLine;
};

class ReadVersion : public ::testing::TestWithParam<VersionCase> {};

} // namespace

// Title and hits belong to each version tried. Fields beyond the version must keep the defaults of
// a new record, such as 0 for the rating and -1 for the line.
TEST_P(ReadVersion, StopsAfterTheVersionsFields)
{
    const VersionCase &c = GetParam();
    const QByteArray bytes = testsupport::writtenEntry(fullRecord());
    QDataStream stream(bytes);
    Bookmark copy;
    ASSERT_TRUE(copy.read(stream, c.version));
    EXPECT_EQ(copy.title(), "Main");
    EXPECT_EQ(copy.hits(), 5);
    EXPECT_EQ(copy.rating(), c.hasRating ? 4 : 0);
    EXPECT_EQ(copy.isPinned(), c.hasPinned);
    EXPECT_EQ(copy.packages(), c.hasPackages ? "a;b" : "");
    EXPECT_EQ(copy.tags().size(), c.hasPackages ? 2 : 0);
    EXPECT_EQ(copy.project(), c.hasChannel ? "Channel" : "");
    EXPECT_EQ(copy.published().isValid(), c.hasChannel);
    EXPECT_EQ(copy.severity(), c.hasSeverity ? Bookmark::Warning : 0);
    EXPECT_EQ(copy.iconIndex(), c.hasIcon ? 12 : 0);
    EXPECT_EQ(copy.line(), c.hasLine ? 41 : -1);
    // The line is the last field stored, so the stream is used up exactly when the version
    // includes it.
    EXPECT_EQ(stream.atEnd(), c.hasLine);
}

// Versions 8 and 10 repeat the flags of 7 and 9, as they add none of the fields checked here.
INSTANTIATE_TEST_SUITE_P(Bookmark, ReadVersion,
    ::testing::Values(VersionCase { "v1", 1, false, false, false, false, false, false, false },
        VersionCase { "v2", 2, true, false, false, false, false, false, false },
        VersionCase { "v3", 3, true, true, false, false, false, false, false },
        VersionCase { "v4", 4, true, true, true, false, false, false, false },
        VersionCase { "v5", 5, true, true, true, true, false, false, false },
        VersionCase { "v6", 6, true, true, true, true, true, false, false },
        VersionCase { "v7", 7, true, true, true, true, true, true, false },
        VersionCase { "v8", 8, true, true, true, true, true, true, false },
        VersionCase { "v9", 9, true, true, true, true, true, true, true },
        VersionCase { "v10", 10, true, true, true, true, true, true, true }),
    [](const auto &info) { return std::string(info.param.name); });

// A cut at 3 falls inside the length of the address. One at 20 falls inside its text, which is 22
// bytes long and starts at byte 4. The last cut leaves out just two bytes, so nearly complete data
// must be refused as well.
TEST(BookmarkStream, DataCutInsideAnEntryIsReported)
{
    const QByteArray bytes = testsupport::writtenEntry(fullRecord());
    for (const int cut : { 3, 20, int(bytes.size()) - 2 }) {
        QDataStream stream(bytes.left(cut));
        Bookmark copy;
        EXPECT_FALSE(copy.read(stream, 10)) << cut;
    }
}

// The entry announces 0x7fffffff tags but holds one. Reading has to stop when the data runs out
// instead of looping or reserving memory by the count. The tag already read stays in the record,
// so a false result does not mean an untouched record.
TEST(BookmarkStream, ForgedTagCountEndsAtTheData)
{
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Selects the encoding with nine-byte date-times that read expects.
        out.setVersion(QDataStream::Qt_4_6);
        // The fields follow the stored order: address, title, hits, last visit, last closing,
        // rating, category, pinned state, then the tag count and the tags.
        out << QStringLiteral("/a.c") << QStringLiteral("A") << qint32(1) << QDateTime()
            << QDateTime() << qint32(0) << QStringLiteral("C") << qint32(0)
            << qint32(0x7fffffff) << QStringLiteral("only");
    }
    QDataStream stream(bytes);
    Bookmark copy;
    EXPECT_FALSE(copy.read(stream, 10));
    EXPECT_EQ(copy.tags(), QStringList { "only" });
}

namespace {

struct AddressCase
{
    const char *name;
    const char *stored;
    const char *read;
};

class StoredAddress : public ::testing::TestWithParam<AddressCase> {};

} // namespace

// Calls the function directly, without a stream or a record in between.
TEST_P(StoredAddress, ReadsBackNormalised)
{
    EXPECT_EQ(normalisedAddress(QString::fromUtf8(GetParam().stored)),
        QString::fromUtf8(GetParam().read));
}

// A file URL becomes a plain path, losing its fragment and decoding "%20" to a blank. In a plain
// path "#" is an ordinary character, so "/src/c#/main.cs" must not be cut there. A web address
// keeps its fragment.
INSTANTIATE_TEST_SUITE_P(Bookmark, StoredAddress,
    ::testing::Values(AddressCase { "plainPath", "/src/main.c", "/src/main.c" },
        AddressCase { "pathWithHash", "/src/c#/main.cs", "/src/c#/main.cs" },
        AddressCase { "drivePath", "C:/src/main.c", "C:/src/main.c" },
        AddressCase { "fileUrlFragment", "file:///src/doc.html#part", "/src/doc.html" },
        AddressCase { "fileUrlEscaped", "file:///src/a%20b.c", "/src/a b.c" },
        AddressCase { "webAddress", "http://example.org/a#b", "http://example.org/a#b" },
        AddressCase { "empty", "", "" }),
    [](const auto &info) { return std::string(info.param.name); });
