/*
 * Checks how version texts are read, shown and compared with ranges. parseVersion turns text into
 * parts in which -1 means absent, and toString builds the display form from them. VersionRange
 * uses such versions as its ends, and an absent part in an end matches whatever stands there. The
 * last test compares a range with the version in the product identity record, which is state
 * shared by the whole process.
 */
#include "packages/productidentityrecord.h"
#include "packages/versionrange.h"

#include <gtest/gtest.h>

namespace {

// The three numbers are the parts expected from text. A -1 means the part is absent, which differs
// from 0: "5" gives 5, -1, -1, but "5.68" gives 5, 68, 0.
struct ParseCase
{
    const char *name;
    const char *text;
    int major, minor, revision;
    const char *display;
};

class ParseVersion : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseVersion, ReadsPartsAndDisplaysThem)
{
    const ParseCase &c = GetParam();
    // The starting values 99 and "x" are ones that no row expects, so a part that parseVersion
    // fails to write shows up.
    int major = 99, minor = 99, revision = 99, build = 99;
    QString suffix = QStringLiteral("x");
    parseVersion(QString::fromLatin1(c.text), &major, &minor, &revision, &suffix, &build);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(revision, c.revision);
    EXPECT_TRUE(suffix.isNull());
    EXPECT_EQ(build, -1);
    EXPECT_EQ(parseVersion(QString::fromLatin1(c.text)).toString(), QString::fromLatin1(c.display));
}

// A small letter after the minor number is the revision, so "5.68b" gives 2, and revision 3 is
// shown as "c". Revision 30 lies past the 26 letters and stays a number. A part that is no number
// reads as 0, as "6A" does. A minor of one digit is padded, so 5 and 7 give "5.07".
INSTANTIATE_TEST_SUITE_P(
        Texts, ParseVersion,
        ::testing::Values(ParseCase{ "TwoParts", "5.68", 5, 68, 0, "5.68" },
                          ParseCase{ "MajorOnly", "5", 5, -1, -1, "5" },
                          ParseCase{ "Empty", "", -1, -1, -1, "" },
                          ParseCase{ "Letter", "5.68b", 5, 68, 2, "5.68b" },
                          ParseCase{ "LetterIgnoresThirdPart", "5.68b.4", 5, 68, 2, "5.68b" },
                          ParseCase{ "ThirdPart", "5.68.3", 5, 68, 3, "5.68c" },
                          ParseCase{ "UpperCaseIsNoLetter", "5.6A", 5, 0, 0, "5.00" },
                          ParseCase{ "NotNumbers", "x.y", 0, 0, 0, "0.00" },
                          ParseCase{ "EmptyPartsDropped", "5..7", 5, 7, 0, "5.07" },
                          ParseCase{ "LongMinorKept", "5.123", 5, 123, 0, "5.123" },
                          ParseCase{ "RevisionPastLetters", "5.68.30", 5, 68, 30, "5.68.30" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(VersionDisplay, SkipsPartsAfterAnAbsentOne)
{
    EXPECT_EQ(Version(5, 7, 0).toString(), "5.07");
    // The revision 3 is not shown, because the minor before it is absent.
    EXPECT_EQ(Version(5, -1, 3).toString(), "5");
    EXPECT_EQ(Version(-1, 4, 1).toString(), "");
}

struct RangeCase
{
    const char *name;
    const char *range;
    const char *display;
    std::vector<const char *> inside;
    std::vector<const char *> outside;
};

class Range : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Range, DisplaysAndContains)
{
    const RangeCase &c = GetParam();
    VersionRange range;
    range.parse(QString::fromLatin1(c.range));
    EXPECT_EQ(range.toString(), QString::fromLatin1(c.display));
    for (const char *text : c.inside)
        EXPECT_TRUE(range.contains(parseVersion(QString::fromLatin1(text)))) << text;
    for (const char *text : c.outside)
        EXPECT_FALSE(range.contains(parseVersion(QString::fromLatin1(text)))) << text;
}

// Both ends belong to the range. "5.68a" is revision 1 and so lies just above 5.68, while "5.99z"
// lies inside "5-5" because that end names no minor. An empty text contains no version at all.
INSTANTIATE_TEST_SUITE_P(
        Texts, Range,
        ::testing::Values(RangeCase{ "Closed", "5.20-5.68", "5.20 to 5.68", { "5.20", "5.30b", "5.68" },
                                     { "5.68a", "5.10", "6.00" } },
                          RangeCase{ "NoUpperBound", "5.20-", "5.20 or later", { "5.20", "9.00" }, { "5.19" } },
                          RangeCase{ "NoLowerBound", "-5.68", "5.68 or earlier", { "1.00", "5.68" }, { "5.69" } },
                          RangeCase{ "OneVersion", "5.68", "5.68 only", { "5.68" }, { "5.67", "5.68a" } },
                          RangeCase{ "Empty", "", "", {}, { "0.00", "5.68" } },
                          RangeCase{ "MajorOnlyTakesEveryMinor", "5-5", "5 only", { "5.00", "5.99z" }, { "6.00" } }),
        [](const auto &info) { return std::string(info.param.name); });

// The ends are 5 with no minor and 5.02. The absent minor matches any, so they count as equal and
// the range means all of 5. That is why 5.40 is inside, though it is above 5.02.
TEST(Range, EndsEqualByTheWildcardRuleMeanOneVersion)
{
    VersionRange range;
    range.low = parseVersion(QStringLiteral("5"));
    range.high = parseVersion(QStringLiteral("5.2"));
    EXPECT_TRUE(range.contains(parseVersion(QStringLiteral("5.40"))));
    EXPECT_EQ(range.toString(), "5 only");
}

TEST(ProductVersion, IsJudgedByTheIdentityRecord)
{
    // The record's version text is what counts: 5.30 lies within 5.20 to 5.68, and 6.10 lies above
    // it.
    setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("5.30")));
    VersionRange range;
    range.parse(QStringLiteral("5.20-5.68"));
    EXPECT_FALSE(outsideProductVersion(range));
    setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("6.10")));
    EXPECT_TRUE(outsideProductVersion(range));
    // The record outlives this test, so the one from the build is put back for the tests that
    // follow.
    setProductIdentityRecord(ProductIdentityRecord::fromBuild());
}

} // namespace
