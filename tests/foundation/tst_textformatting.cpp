/*
 * Pins the exact text that the formatting helpers give for sizes, counts, date-times, paths,
 * quotes and relative dates. Two tables hold the single cases: each row becomes its own test,
 * named from the row, so a new case needs only a new row. Format rows carry a callable that the
 * test body runs, while date rows carry plain inputs measured against one fixed day. The remaining
 * tests cover what a row cannot show, such as ordering across many days, overridden punctuation
 * and changes made to a list in place.
 */
#include "foundation/punctuationprovider.h"
#include "foundation/textformatting.h"

#include <QDomDocument>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

struct FormatCase
{
    // Becomes part of the GoogleTest name through the lambda at the end of the table, so it must
    // be unique there and hold only letters, digits and underscores.
    const char *name;
    // Run inside the test body, not while the table is built, so helpers with different signatures
    // can share one table.
    std::function<QString()> format;
    // Compared exactly, commas and signs included. For thousands, the sign flag also decides
    // whether a negative is grouped: -1,234,567 with it, -1234567 without. Zero gets no plus sign.
    // The smallest int has no positive int counterpart, so its row fails if the sign is simply
    // flipped in int.
    QString expected;
};

class TextFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextFormatting, GivesTheExpectedText)
{
    EXPECT_EQ(GetParam().format(), GetParam().expected);
}

// Stands between name and folder in the name-first path rows. There the folder gets the width less
// the name: with width 30 and the 6 characters of main.c, 24 are left, which
// /.../user/projects/alpha fills exactly. The dash and its two spaces are not counted, so the
// whole text is 33 long.
const QString emDash = QString(QChar(0x2014));

INSTANTIATE_TEST_SUITE_P(
    Table, TextFormatting,
    ::testing::Values(
        // Kilo sizes: whole units, one more past every full unit.
        FormatCase{"kilo_zero", [] { return formatKiloSize(0, BinaryUnits, "B", true); }, "0 KB"},
        FormatCase{"kilo_1023", [] { return formatKiloSize(1023, BinaryUnits, "B", true); }, "1 KB"},
        FormatCase{"kilo_1024", [] { return formatKiloSize(1024, BinaryUnits, "B", true); }, "2 KB"},
        FormatCase{"kilo_decimal_millions", [] { return formatKiloSize(2500000, DecimalUnits, "B", true); }, "2,501 kB"},
        FormatCase{"kilo_unspaced_iec", [] { return formatKiloSize(1, IecUnits, "B", false); }, "1kiB"},
        FormatCase{"kilo_zero_unspaced", [] { return formatKiloSize(0, DecimalUnits, "B", false); }, "0kB"},
        FormatCase{"kilo_largest", [] { return formatKiloSize(0xFFFFFFFFu, BinaryUnits, "B", true); }, "4,194,304 KB"},
        // Byte counts with one decimal.
        FormatCase{"bytes_one_word", [] { return formatByteCount(1, BinaryUnits, "B", true, true, true); }, "1 byte"},
        FormatCase{"bytes_500_words", [] { return formatByteCount(500, BinaryUnits, "B", true, true, true); }, "500 bytes"},
        FormatCase{"bytes_500_bare", [] { return formatByteCount(500, BinaryUnits, "B", true, true, false); }, "500"},
        FormatCase{"bytes_500_as_kilo", [] { return formatByteCount(500, DecimalUnits, "B", true, false, true); }, "0.5 kB"},
        FormatCase{"bytes_1536", [] { return formatByteCount(1536, BinaryUnits, "B", true, true, true); }, "1.5 KB"},
        FormatCase{"bytes_three_million", [] { return formatByteCount(3000000, DecimalUnits, "B", true, true, true); }, "3.0 MB"},
        FormatCase{"bytes_exactly_kilo_squared", [] { return formatByteCount(1000000, DecimalUnits, "B", false, true, true); }, "1,000.0kB"},
        FormatCase{"bytes_beyond_4g", [] { return formatByteCount(5000000000ull, DecimalUnits, "B", true, true, true); }, "5,000.0 MB"},
        // Mega sizes.
        FormatCase{"mega_iec_whole", [] { return formatMegaSize(2097152, IecUnits, true); }, "2 MiB"},
        FormatCase{"mega_binary_tenth", [] { return formatMegaSize(1572864, BinaryUnits, true); }, "1.5 MB"},
        FormatCase{"mega_small_as_bytes", [] { return formatMegaSize(3, BinaryUnits, true); }, "3 bytes"},
        FormatCase{"mega_below_one", [] { return formatMegaSize(1536, BinaryUnits, true); }, "1.5 KB"},
        // Thousands.
        FormatCase{"thousands_millions", [] { return formatThousands(1234567); }, "1,234,567"},
        FormatCase{"thousands_1000", [] { return formatThousands(1000); }, "1,000"},
        FormatCase{"thousands_1005", [] { return formatThousands(1005); }, "1,005"},
        FormatCase{"thousands_999", [] { return formatThousands(999); }, "999"},
        FormatCase{"thousands_zero_with_sign", [] { return formatThousands(0, true); }, "0"},
        FormatCase{"thousands_negative_with_sign", [] { return formatThousands(-1234567, true); }, "-1,234,567"},
        FormatCase{"thousands_negative_plain", [] { return formatThousands(-1234567); }, "-1234567"},
        FormatCase{"thousands_positive_with_sign", [] { return formatThousands(5, true); }, "+5"},
        FormatCase{"thousands_most_negative", [] { return formatThousands(std::numeric_limits<int>::min(), true); }, "-2,147,483,648"},
        // Date-times.
        FormatCase{"date_time", [] { return formatDateTime(QDateTime(QDate(2021, 3, 5), QTime(9, 7))); }, "05/03/2021 09:07"},
        FormatCase{"date_time_invalid", [] { return formatDateTime(QDateTime()); }, "(not available)"},
        // Abbreviated paths.
        FormatCase{"path_drive_width_25", [] { return abbreviatePath("C:/Projects/Alpha/Source/main.c", 0, 25); }, "C:/.../Source/main.c"},
        FormatCase{"path_width_5_name_only", [] { return abbreviatePath("C:/Projects/Alpha/Source/main.c", 0, 5); }, "main.c"},
        FormatCase{"path_fits", [] { return abbreviatePath("C:\\src\\main.c", 0, 40); }, "C:/src/main.c"},
        FormatCase{"path_linux_root", [] { return abbreviatePath("/home/user/projects/alpha/main.c", 0, 20); }, "/.../alpha/main.c"},
        FormatCase{"path_only_name_fits_after_head", [] { return abbreviatePath("/home/user/projects/alpha/main.c", 0, 11); }, "/.../main.c"},
        FormatCase{"path_head_does_not_fit", [] { return abbreviatePath("/home/user/projects/alpha/main.c", 0, 10); }, "main.c"},
        FormatCase{"path_network_server_kept", [] { return abbreviatePath("//server/share/deep/folder/file.txt", 0, 30); }, "//server/.../folder/file.txt"},
        FormatCase{"path_relative", [] { return abbreviatePath("src/deep/folder/file.txt", 0, 19); }, ".../folder/file.txt"},
        FormatCase{"path_name_first", [] { return abbreviatePath("/home/user/projects/alpha/main.c", 1, 30); }, "main.c " + emDash + " /.../user/projects/alpha"},
        FormatCase{"path_name_first_shortened", [] { return abbreviatePath("/home/user/projects/alpha/main.c", 1, 25); }, "main.c " + emDash + " /.../projects/alpha"},
        FormatCase{"path_name_first_fits", [] { return abbreviatePath("/src/main.c", 1, 30); }, "main.c " + emDash + " /src"},
        // Punctuation.
        FormatCase{"double_quoted", [] { return PunctuationProvider::instance().doubleQuoted("x"); }, QString::fromUtf8("\u201cx\u201d")},
        FormatCase{"quoted_is_single", [] { return PunctuationProvider::instance().quoted("x"); }, QString::fromUtf8("\u2018x\u2019")},
        FormatCase{"plain_quoted", [] { return PunctuationProvider(false).doubleQuoted("x"); }, "\"x\""},
        FormatCase{"plain_dash", [] { return PunctuationProvider(false).joinWithDash("a", "b"); }, "a--b"},
        FormatCase{"typographic_dash", [] { return PunctuationProvider().joinWithDash("a", "b"); }, "a" + emDash + "b"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PunctuationProvider, CompositesFollowAnOverriddenCharacter)
{
    // The composites must fetch their characters through the virtual methods; fixed characters in
    // quoted or joinWithDash would ignore these overrides.
    struct Guillemets : PunctuationProvider
    {
        QString openingSingleQuote() const override { return QStringLiteral("<"); }
        QString closingSingleQuote() const override { return QStringLiteral(">"); }
        QString emDash() const override { return QStringLiteral("~"); }
    } provider;
    EXPECT_EQ(provider.quoted("x"), "<x>");
    EXPECT_EQ(provider.joinWithDash("a", "b"), "a~b");
}

struct DateGroupCase
{
    const char *name;
    QDate date;
    QString group;
    int key;
};

class RelativeDateGroup : public ::testing::TestWithParam<DateGroupCase> {};

// Today is Wednesday 16 December 2026; this week's Monday is the 14th.
const QDate today(2026, 12, 16);

TEST_P(RelativeDateGroup, NamesTheGroupWithItsKey)
{
    // No row uses this number, so the test fails if the key is not written.
    int key = 12345;
    EXPECT_EQ(relativeDateGroup(GetParam().date, today, &key), GetParam().group);
    EXPECT_EQ(key, GetParam().key);
}

// Day counts take precedence over weeks, which start on Monday, and weeks over months. The 10th is
// six days back and lies in last week, yet gives Last Seven Days; the 9th, seven back, gives Last
// Week. 30 November is in last month but counts as Two Weeks Ago, so Last Month is tested with the
// 1st. Older runs up to 364 days back, and day 365, 16 December 2025, starts Ancient.
INSTANTIATE_TEST_SUITE_P(
    Table, RelativeDateGroup,
    ::testing::Values(
        DateGroupCase{"tomorrow", QDate(2026, 12, 17), "Future", 1},
        DateGroupCase{"today", QDate(2026, 12, 16), "Today", 0},
        DateGroupCase{"yesterday", QDate(2026, 12, 15), "Yesterday", -1},
        DateGroupCase{"two_days_ago", QDate(2026, 12, 14), "Last Seven Days", -9},
        DateGroupCase{"six_days_ago", QDate(2026, 12, 10), "Last Seven Days", -9},
        DateGroupCase{"seven_days_ago", QDate(2026, 12, 9), "Last Week", -10},
        DateGroupCase{"monday_last_week", QDate(2026, 12, 7), "Last Week", -10},
        DateGroupCase{"sunday_two_weeks_ago", QDate(2026, 12, 6), "Two Weeks Ago", -20},
        DateGroupCase{"monday_two_weeks_ago", QDate(2026, 11, 30), "Two Weeks Ago", -20},
        DateGroupCase{"sunday_three_weeks_ago", QDate(2026, 11, 29), "Three Weeks Ago", -30},
        DateGroupCase{"monday_three_weeks_ago", QDate(2026, 11, 23), "Three Weeks Ago", -30},
        DateGroupCase{"earlier_last_month", QDate(2026, 11, 1), "Last Month", -40},
        DateGroupCase{"before_last_month", QDate(2026, 10, 31), "Older", -50},
        DateGroupCase{"364_days_ago", QDate(2025, 12, 17), "Older", -50},
        DateGroupCase{"365_days_ago", QDate(2025, 12, 16), "Ancient", -100},
        DateGroupCase{"400_days_ago", today.addDays(-400), "Ancient", -100}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RelativeDateGroup, KeysSortTheGroupsNewestFirst)
{
    // One above tomorrow's key of 1, so the first comparison can pass.
    int previous = 2;
    // Starts at -1, which is tomorrow, and walks back one day at a time to 499 days ago.
    for (int daysAgo = -1; daysAgo < 500; ++daysAgo) {
        int key = 0;
        relativeDateGroup(today.addDays(-daysAgo), today, &key);
        // Equal keys are allowed because neighbouring days often share a group; a rise would split
        // or reorder groups in a sorted list.
        EXPECT_LE(key, previous) << daysAgo;
        previous = key;
    }
    // The clock form names today's date "Today".
    EXPECT_EQ(relativeDateGroup(QDate::currentDate()), "Today");
}

TEST(RemoveAdjacentDuplicates, KeepsOneOfEachRun)
{
    // Only neighbours are compared, so the a after b stays although an a came earlier.
    QStringList list { "a", "a", "b", "a", "a" };
    removeAdjacentDuplicates(list);
    EXPECT_EQ(list, QStringList({ "a", "b", "a" }));
    QStringList empty;
    removeAdjacentDuplicates(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(DomChildrenToText, WritesEachChildWithoutIndent)
{
    QDomDocument document;
    // Stops the test on a parse failure, since the checks below need a real root element.
    ASSERT_TRUE(document.setContent(QStringLiteral("<root><a x=\"1\"/>text<b>in</b></root>")));
    EXPECT_EQ(domChildrenToText(document.documentElement()), "<a x=\"1\"/>text<b>in</b>\n");
    // The first child is the a element. Its attribute is not a child node, so the result is empty,
    // without even the closing newline.
    EXPECT_EQ(domChildrenToText(document.documentElement().firstChild()), "");
}
