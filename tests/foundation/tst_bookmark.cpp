/*
 * Checks the in-memory side of Bookmark: how records get serial numbers, which defaults and titles
 * the constructors set, and how its fields turn into the text of numbered history columns. Most
 * column cases run one setter on a fresh record and read the result through fieldText. Two pieces
 * of state are shared between records, the running serial number and the table of file type names,
 * so the order of construction and the clearing of that table matter here.
 */
#include "foundation/bookmark.h"

#include <QMap>

#include <functional>

#include <gtest/gtest.h>

// The expected numbers are relative to the first record, since other tests in the same program may
// already have used some up. Another Bookmark constructed between these lines would shift them.
TEST(Bookmark, RecordsMadeOneAfterTheOtherGetConsecutiveSerialNumbers)
{
    const Bookmark first;
    const Bookmark second(QStringLiteral("/src/a.c"), 3);
    const Bookmark third(Path("/src/b.c"));
    EXPECT_EQ(second.serialNumber(), first.serialNumber() + 1);
    EXPECT_EQ(third.serialNumber(), second.serialNumber() + 1);

    // Copies and assignments are the same place.
    const Bookmark copy(second);
    EXPECT_EQ(copy.serialNumber(), second.serialNumber());
    Bookmark assigned;
    // Even a default record that is about to be overwritten takes a number of its own.
    const int ownSerial = assigned.serialNumber();
    EXPECT_EQ(ownSerial, third.serialNumber() + 1);
    assigned = first;
    EXPECT_EQ(assigned.serialNumber(), first.serialNumber());
    // The number lost in the assignment is not handed out again: the next record gets ownSerial +
    // 1.
    EXPECT_EQ(Bookmark().serialNumber(), ownSerial + 1);
}

// Line and column use -1 for "not set", while severity, hits and rating start at 0. Code that
// tests for a known line must not compare with 0.
TEST(Bookmark, DefaultRecord)
{
    const Bookmark record;
    EXPECT_EQ(record.line(), -1);
    EXPECT_EQ(record.column(), -1);
    EXPECT_EQ(record.severity(), 0);
    EXPECT_EQ(record.hits(), 0);
    EXPECT_EQ(record.rating(), 0);
    EXPECT_FALSE(record.isPinned());
    EXPECT_TRUE(record.location().isEmpty());
    EXPECT_TRUE(record.uuid().isNull());
    EXPECT_FALSE(record.published().isValid());
    EXPECT_EQ(record.cachedIcon(), nullptr);
    EXPECT_EQ(record.cachedIconColumn(), 0);
}

// An empty title asks for the fallback; expected is what title() then returns.
struct TitleCase
{
    const char *name;
    QString location;
    QString title;
    QString expected;
};

class BookmarkTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(BookmarkTitle, EmptyTitleBecomesTheFileName)
{
    // The numbers all differ, so two constructor arguments stored in each other's place would show
    // up below.
    const Bookmark record(GetParam().location, 12, 4, GetParam().title, Bookmark::Warning, 7,
                          "proj", 9);
    EXPECT_EQ(record.title(), GetParam().expected);
    EXPECT_EQ(record.location(), GetParam().location);
    EXPECT_EQ(record.line(), 12);
    EXPECT_EQ(record.column(), 4);
    EXPECT_EQ(record.severity(), Bookmark::Warning);
    EXPECT_EQ(record.iconIndex(), 7);
    EXPECT_EQ(record.project(), "proj");
    EXPECT_EQ(record.firstExtra(), 9);
}

// Slashes and backslashes both separate folders, whatever platform the test runs on. A name
// without a separator is used whole, and a given title wins over the file name.
INSTANTIATE_TEST_SUITE_P(
    Table, BookmarkTitle,
    ::testing::Values(TitleCase{"drive_path", "C:/src/main.c", "", "main.c"},
                      TitleCase{"backslashes", "C:\\src\\util.h", "", "util.h"},
                      TitleCase{"linux_path", "/home/u/x.cpp", "", "x.cpp"},
                      TitleCase{"bare_name", "README", "", "README"},
                      TitleCase{"given_title", "/home/u/x.cpp", "Entry", "Entry"}),
    [](const auto &info) { return std::string(info.param.name); });

// The location is compared with Path's own output rather than a literal, so this test does not fix
// the rules of normalisation, just that the record uses them.
TEST(Bookmark, FromAPathTakesItsNormalForm)
{
    const Bookmark record(Path("/src//lib/./a.c"));
    EXPECT_EQ(record.location(), Path("/src//lib/./a.c").toString());
    EXPECT_EQ(record.title(), "a.c");
}

// The key is a history column number, and ascending is the order asked for.
struct SortKeyCase
{
    const char *name;
    int key;
    bool ascending;
    bool expected;
};

class SortKeyDescending : public ::testing::TestWithParam<SortKeyCase> {};

// For a negated key the result is the opposite of ascending; for the others it is ascending
// itself. Title (1) with false therefore gives true, whereas hits (2) with false stays false.
TEST_P(SortKeyDescending, NegatesOnlyTheTextLikeKeys)
{
    EXPECT_EQ(sortKeyDescending(GetParam().key, GetParam().ascending), GetParam().expected);
}

// Key 99 belongs to no known column and passes through unchanged instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Table, SortKeyDescending,
    ::testing::Values(SortKeyCase{"pinned_negated", 20, true, false},
                      SortKeyCase{"date_kept", 7, true, true},
                      SortKeyCase{"title_negated", 1, false, true},
                      SortKeyCase{"file_type_negated", 25, true, false},
                      SortKeyCase{"hits_kept", 2, false, false},
                      SortKeyCase{"unknown_kept", 99, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- history columns ----

namespace {

// A case changes a fresh record through set and names the column whose text is then read.
struct ColumnCase
{
    const char *name;
    std::function<void(Bookmark &)> set;
    int column;
    QString text;
};

class BookmarkColumns : public ::testing::TestWithParam<ColumnCase>
{
};

// Cases with an empty setter rely on this path: column 11 takes the folder "/src" from it.
TEST_P(BookmarkColumns, DisplayText)
{
    Bookmark record(QStringLiteral("/src/a.c"));
    GetParam().set(record);
    EXPECT_EQ(record.fieldText(GetParam().column), GetParam().text);
}

// Builds a setter for the table. The rating is captured by value because the setter runs long
// after this call has returned.
const auto rating = [](int r) { return [r](Bookmark &b) { b.setRating(r); }; };

INSTANTIATE_TEST_SUITE_P(Columns, BookmarkColumns,
    ::testing::Values(ColumnCase{"ImportanceOfRatingFour", rating(4), 2, "High"},
        ColumnCase{"StarsOfRatingFour", rating(4), 3, "4 Stars"},
        ColumnCase{"UnratedIsNormalImportance", rating(0), 2, "Normal"},
        ColumnCase{"UnratedStars", rating(0), 3, "Unrated"},
        ColumnCase{"RatingOutOfRangeHasNoText", rating(9), 3, ""},
        ColumnCase{"SeverityError", [](Bookmark &b) { b.setSeverity(4); }, 19, "Error"},
        ColumnCase{"SeverityNone", [](Bookmark &) {}, 19, "(None)"},
        ColumnCase{"SiteWithoutWww",
            [](Bookmark &b) { b.setLocation(QStringLiteral("https://www.a.b.c/x")); }, 11, "a.b.c"},
        ColumnCase{"SiteKeepsOtherHosts",
            [](Bookmark &b) { b.setLocation(QStringLiteral("https://docs.a.b/x")); }, 11, "docs.a.b"},
        ColumnCase{"SiteOfALocalFileIsItsFolder", [](Bookmark &) {}, 11, "/src"},
        ColumnCase{"Hits", [](Bookmark &b) { b.setHits(3); }, 26, "3 hits"},
        ColumnCase{"VisitCount", [](Bookmark &b) { b.setHits(12); }, 6, "12"},
        ColumnCase{"Pinned", [](Bookmark &b) { b.setPinned(true); }, 10, "Pinned"},
        ColumnCase{"PinnedAsBoolean", [](Bookmark &b) { b.setPinned(true); }, 21, "true"},
        ColumnCase{"EmptyCategory", [](Bookmark &) {}, 9, "Uncategorized"},
        ColumnCase{"FileOfAWebAddress",
            [](Bookmark &b) { b.setLocation(QStringLiteral("https://h/docs/page.html?q=1")); }, 5,
            "page.html"},
        ColumnCase{"VisitedToday",
            [](Bookmark &b) { b.setLastVisited(QDateTime::currentDateTime()); }, 7, "Today"},
        ColumnCase{"ChannelAndProject", [](Bookmark &b) { b.setProject(QStringLiteral("News")); },
            16, "News"},
        ColumnCase{"FileTypeWithoutTable", [](Bookmark &) {}, 25, "(Other Files)"},
        ColumnCase{"NoColumn", [](Bookmark &) {}, 13, ""},
        ColumnCase{"TitleColumnZeroIsEmpty", [](Bookmark &b) { b.setTitle("t"); }, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The site is worked out on the first request and then kept in the record. The first check must
// come before field(11), because that call fills the cache.
TEST(BookmarkColumns, SiteIsCachedInTheRecordAsked)
{
    Bookmark record(QStringLiteral("https://www.example.org/a"));
    EXPECT_FALSE(record.isSiteCached());
    EXPECT_EQ(record.field(11).toString(), "example.org");
    EXPECT_TRUE(record.isSiteCached());
    EXPECT_EQ(record.site(), "example.org");
}

// The table is keyed by the suffix without its dot. A suffix it lacks, here "txt", falls back to
// the same text as having no table.
TEST(BookmarkColumns, FileTypeNamesComeFromTheTable)
{
    const QMap<QString, QString> names{{QStringLiteral("c"), QStringLiteral("C Source Files")}};
    Bookmark::setFileTypeNames(&names);
    Bookmark source(QStringLiteral("/src/a.c"));
    Bookmark text(QStringLiteral("/src/a.txt"));
    EXPECT_EQ(source.fieldText(25), "C Source Files");
    EXPECT_EQ(text.fieldText(25), "(Other Files)");
    // The table is set for the whole class and would outlast this test. Clearing it keeps later
    // tests independent and lets go of the local map before it is destroyed.
    Bookmark::setFileTypeNames(nullptr);
}

// Numbers inside the range without a header (4), past its end (27) and negative ones all give an
// empty name.
TEST(BookmarkColumns, HeaderNames)
{
    EXPECT_EQ(historyColumnName(1), "Title");
    EXPECT_EQ(historyColumnName(2), "Importance");
    EXPECT_EQ(historyColumnName(26), "Relevance");
    EXPECT_EQ(historyColumnName(4), "");
    EXPECT_EQ(historyColumnName(27), "");
    EXPECT_EQ(historyColumnName(-1), "");
}

} // namespace
