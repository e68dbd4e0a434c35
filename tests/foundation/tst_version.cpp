/*
 * Checks how exception messages carry a position and how versions are ordered. The version table
 * feeds pairs to the three-way compare and then holds the comparison operators to the same sign,
 * so the two ways of asking cannot drift apart. A part of -1 after the major number stands for
 * unspecified and equals whatever it meets.
 */
#include "foundation/hexception.h"
#include "foundation/version.h"

#include <gtest/gtest.h>

TEST(HException, LineAndColumnAreAppended)
{
    EXPECT_EQ(HException("eof", 0, 0).message(), "eof line: 0 column: 0");
    EXPECT_EQ(HException("bad data", 12, 4).message(), "bad data line: 12 column: 4");
    HException copy(HException("x"));
    EXPECT_EQ(copy.message(), "x");
}

struct VersionVersionCase
{
    const char *name;
    Version a, b;
    int sign; // expected sign of compare(a, b)
};

class VersionCompare : public ::testing::TestWithParam<VersionVersionCase> {};

TEST_P(VersionCompare, FollowsUnspecifiedPartRule)
{
    const auto &c = GetParam();
    const int r = Version::compare(c.a, c.b);
    // Reduces the result to -1, 0 or 1, as compare promises just a sign.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    EXPECT_EQ(c.a == c.b, c.sign == 0);
    EXPECT_EQ(c.a < c.b, c.sign < 0);
    EXPECT_EQ(c.a <= c.b, c.sign <= 0);
    EXPECT_EQ(c.a >= c.b, c.sign >= 0);
}

// Equality does not carry over: {5} equals {5, 99} and likewise {5, 2}, yet {5, 2} is less than
// {5, 10}. The extreme rows rule out comparing by subtraction, since 2147483647 - (-3) overflows
// an int.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionCompare,
    ::testing::Values(
        VersionVersionCase{"build_unspecified", {5, 1, 0, -1}, {5, 1, 0, 300}, 0},
        VersionVersionCase{"build_numeric", {5, 1, 0, 2}, {5, 1, 0, 10}, -1},
        VersionVersionCase{"minor_unspecified", {5}, {5, 99}, 0},
        VersionVersionCase{"minor_numeric", {5, 2}, {5, 10}, -1},
        VersionVersionCase{"default_vs_major_minus_one", {}, {-1, 3, 4, 5}, 0},
        VersionVersionCase{"major_wins", {4, 99, 99, 99}, {5}, -1},
        VersionVersionCase{"major_unspecified_still_compared", {-1}, {0}, -1},
        VersionVersionCase{"major_extremes", {-3, 0}, {2147483647, 0}, -1},
        VersionVersionCase{"major_extremes_reversed", {2147483647, 0}, {-3, 0}, 1},
        VersionVersionCase{"minor_extremes", {1, -2147483647 - 1}, {1, 2147483647}, -1},
        VersionVersionCase{"revision_extremes", {1, 0, 2147483647}, {1, 0, -2}, 1},
        VersionVersionCase{"build_extremes", {1, 0, 0, -2147483647 - 1}, {1, 0, 0, 1}, -1},
        VersionVersionCase{"text_ignored", {1, 2, 3, 4, "beta"}, {1, 2, 3, 4, "rc"}, 0}),
    [](const auto &info) { return std::string(info.param.name); });
