/*
 * Runs filters against a fixed list of functions and compares the shown texts and marked ranges as
 * whole lists, so order and count are checked too. A function with a scope is shown as scope, two
 * colons and name, and ranges are offsets into that shown text.
 */
#include "gui/lists/methodmatcher.h"

#include <gtest/gtest.h>

namespace {

MatchCandidate function(const QString &name, const QString &scope, int line)
{
    MatchCandidate candidate;
    candidate.key = name;
    candidate.display = name;
    candidate.scope = scope;
    candidate.line = line;
    return candidate;
}

using MethodmatcherRanges = QList<QPair<int, int>>;

struct MethodCase
{
    // Becomes the end of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char *name;
    QString filter;
    QStringList texts;
    // One entry per match, in the order of texts.
    QList<MethodmatcherRanges> ranges;
};

class MethodMatcherTest : public ::testing::TestWithParam<MethodCase>
{
};

} // namespace

TEST_P(MethodMatcherTest, ShowsScopedNamesAlphabeticallyWithTheFilterMarked)
{
    MethodMatcher matcher({ function("reset", {}, 30), function("init", "Uart", 4),
                            function("Begin", {}, 1), function("initClock", {}, 9) });
    const QList<Match> result = matcher.matches(GetParam().filter);
    QStringList texts;
    QList<MethodmatcherRanges> ranges;
    for (const Match &match : result) {
        texts << match.text;
        ranges << match.ranges;
    }
    EXPECT_EQ(texts, GetParam().texts);
    EXPECT_EQ(ranges, GetParam().ranges);
}

// In Uart::init the name starts at 6, after four letters and two colons, so the empty filter gives
// { 6, 0 } there. The order ignores case, or Uart would come before initClock.
INSTANTIATE_TEST_SUITE_P(
        Filters, MethodMatcherTest,
        ::testing::Values(
                MethodCase{ "scoped", "init", { "initClock", "Uart::init" }, { { { 0, 4 } }, { { 6, 4 } } } },
                MethodCase{ "case_insensitive", "BEG", { "Begin" }, { { { 0, 3 } } } },
                MethodCase{ "lowered_filter", "beg", { "Begin" }, { { { 0, 3 } } } },
                MethodCase{ "inside", "set", { "reset" }, { { { 2, 3 } } } },
                MethodCase{ "empty_lists_all", "",
                            { "Begin", "initClock", "reset", "Uart::init" },
                            { { { 0, 0 } }, { { 0, 0 } }, { { 0, 0 } }, { { 6, 0 } } } }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(MethodMatcher, NamesTheFunctionAndItsOneBasedLine)
{
    MethodMatcher matcher({ function("init", "Uart", 4) });
    const QList<Match> result = matcher.matches("ni");
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].name, "init");
    EXPECT_EQ(result[0].line, 5);
    // ni is at 1 in init, and 6 more for Uart:: gives 7.
    EXPECT_EQ(result[0].ranges, (MethodmatcherRanges{ { 7, 2 } }));
}
