/*
 * Feeds IncludesMatcher hand-made candidates and checks the text, order, marked ranges and line
 * numbers of its matches. Ranges are pairs of start and length, counted in the shown text and not
 * in the raw source line.
 */
#include "gui/lists/includesmatcher.h"

#include <gtest/gtest.h>

namespace {

MatchCandidate include(const QString &line, const QString &file, int at)
{
    MatchCandidate candidate;
    candidate.text = line;
    candidate.display = file;
    // Counts from 0, with -1 for a line that is not known; the match reports one more, so 3 reads
    // as 4 and -1 as 0.
    candidate.line = at;
    return candidate;
}

using Ranges = QList<QPair<int, int>>;

} // namespace

TEST(IncludesMatcher, EmptyFilterListsEveryIncludeSortedWithAnEmptyRange)
{
    IncludesMatcher matcher({ include("#include  \"uart.h\"", "uart.h", 3),
                              include("#include <Board.h>", "Board.h", 1),
                              include("stdio.h", "stdio.h", -1) });
    const QList<Match> result = matcher.matches("");
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0].text, "#include \"uart.h\"");
    EXPECT_EQ(result[1].text, "#include <Board.h>");
    EXPECT_EQ(result[2].text, "stdio.h");
    for (const Match &match : result)
        EXPECT_EQ(match.ranges, (Ranges{ { 0, 0 } }));
    EXPECT_EQ(result[0].name, "uart.h");
    EXPECT_EQ(result[0].line, 4);
    // A line that is not known reads as 0.
    EXPECT_EQ(result[2].line, 0);
}

TEST(IncludesMatcher, MarksTheFilterInTheShownText)
{
    IncludesMatcher matcher({ include("#include  \"uart.h\"", "uart.h", 3),
                              include("#include <Board.h>", "Board.h", 1) });
    const QList<Match> result = matcher.matches("board");
    ASSERT_EQ(result.size(), 1);
    // Ten characters, "#include <", come before Board, so the range starts at 10; letter case is
    // ignored.
    EXPECT_EQ(result[0].ranges, (Ranges{ { 10, 5 } }));
    const QList<Match> quoted = matcher.matches("\"uart");
    ASSERT_EQ(quoted.size(), 1);
    // Found after the doubled blank was collapsed.
    EXPECT_EQ(quoted[0].ranges, (Ranges{ { 9, 5 } }));
}
