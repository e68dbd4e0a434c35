/*
 * Tests the side-by-side comparison of two texts, which pairs lines by index and characters by
 * position and does not shift one side to realign it. The static markLinePair is checked alone
 * with a table of pairs; the widget tests then append whole lists and read back the marked panes,
 * the indexes of the differing lines and the current line as it steps among them. A current line
 * of -1 stands for no line.
 */
#include "editortools/simpletextdiffwidget.h"

#include "gui/textlog/textview.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

const QString simpletextdiffwidgetKRed = QStringLiteral("\x1b[31m");
// This changes the text colour alone, so a background colour set earlier in a line stays in force.
const QString simpletextdiffwidgetKReset = QStringLiteral("\x1b[30m");

struct MarkCase
{
    const char *name;
    QString left;
    QString right;
    bool differs;
    QString shownLeft;
    QString shownRight;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures, not the
// raw bytes of the struct.
void PrintTo(const MarkCase &c, std::ostream *os) { *os << c.name; }

class LinePair : public ::testing::TestWithParam<MarkCase>
{
};

TEST_P(LinePair, MarksDifferingPositionsWithoutRealigning)
{
    const MarkCase &c = GetParam();
    QString left;
    QString right;
    EXPECT_EQ(SimpleTextDiffWidget::markLinePair(c.left, c.right, &left, &right), c.differs);
    EXPECT_EQ(left, c.shownLeft);
    EXPECT_EQ(right, c.shownRight);
}

// The shorter side still gets an empty run where its text has ended. For "abc" against "aXbc",
// positions 1 and 2 differ and the extra c joins the run, giving "bc" and "Xbc". Case names become
// part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Pairs, LinePair,
    ::testing::Values(MarkCase{"Equal", "abc", "abc", false, "abc", "abc"},
        MarkCase{"OneCharacter", "abcd", "abXd", true, "ab" + simpletextdiffwidgetKRed + "c" + simpletextdiffwidgetKReset + "d",
            "ab" + simpletextdiffwidgetKRed + "X" + simpletextdiffwidgetKReset + "d"},
        MarkCase{"LongerRight", "abc", "abcde", true, "abc" + simpletextdiffwidgetKRed + simpletextdiffwidgetKReset,
            "abc" + simpletextdiffwidgetKRed + "de" + simpletextdiffwidgetKReset},
        MarkCase{"InsertedCharacterShiftsTheRest", "abc", "aXbc", true,
            "a" + simpletextdiffwidgetKRed + "bc" + simpletextdiffwidgetKReset, "a" + simpletextdiffwidgetKRed + "Xbc" + simpletextdiffwidgetKReset},
        MarkCase{"TwoRuns", "a1b2c", "a9b8c", true,
            "a" + simpletextdiffwidgetKRed + "1" + simpletextdiffwidgetKReset + "b" + simpletextdiffwidgetKRed + "2" + simpletextdiffwidgetKReset + "c",
            "a" + simpletextdiffwidgetKRed + "9" + simpletextdiffwidgetKReset + "b" + simpletextdiffwidgetKRed + "8" + simpletextdiffwidgetKReset + "c"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SimpleTextDiffWidget, WholeWordsMarkEveryCharacterOfAChangedWord)
{
    QString left;
    QString right;
    // Only the first character differs, 1 against F, but with the last argument set the whole of
    // "12" is marked.
    EXPECT_TRUE(SimpleTextDiffWidget::markLinePair("0: 12 34", "0: F2 34", &left, &right, true));
    EXPECT_EQ(left, "0: " + simpletextdiffwidgetKRed + "12" + simpletextdiffwidgetKReset + " 34");
    EXPECT_EQ(right, "0: " + simpletextdiffwidgetKRed + "F2" + simpletextdiffwidgetKReset + " 34");
    // Reusing the same strings shows that they are overwritten, not appended to.
    EXPECT_TRUE(SimpleTextDiffWidget::markLinePair("0: 12", "0: 12 34", &left, &right, true));
    EXPECT_EQ(left, "0: 12" + simpletextdiffwidgetKRed + simpletextdiffwidgetKReset);
    EXPECT_EQ(right, "0: 12" + simpletextdiffwidgetKRed + " 34" + simpletextdiffwidgetKReset);
}

TEST(SimpleTextDiffWidget, ShortListsCompareWithEmptyLines)
{
    SimpleTextDiffWidget widget("L", "R");
    widget.append({"x", "y", "z"}, {"x"});
    EXPECT_EQ(widget.pairCount(), 3);
    EXPECT_EQ(widget.differingLines(), (std::vector<int>{1, 2}));
    EXPECT_EQ(widget.leftPane()->lineText(1), simpletextdiffwidgetKRed + "y" + simpletextdiffwidgetKReset);
    EXPECT_EQ(widget.rightPane()->lineText(1), simpletextdiffwidgetKRed + simpletextdiffwidgetKReset);
    EXPECT_EQ(widget.rightPane()->lineText(2), simpletextdiffwidgetKRed + simpletextdiffwidgetKReset);
}

TEST(SimpleTextDiffWidget, NavigationWalksTheDifferingLinesThroughNoLine)
{
    SimpleTextDiffWidget widget("L", "R");
    widget.append({"a", "b", "c", "d"}, {"a", "B", "c", "D"});
    QCoreApplication::processEvents(); // the queued first step
    EXPECT_EQ(widget.currentLine(), 1);
    EXPECT_EQ(widget.leftPane()->selectionFrom(), (TextPosition{1, 0}));
    EXPECT_EQ(widget.rightPane()->selectionFrom(), (TextPosition{1, 0}));
    widget.locateNextDifferentLine();
    EXPECT_EQ(widget.currentLine(), 3);
    // From 3 the next step goes to no line, and from there a step back returns to 3; two more pass
    // 1 and reach -1 again.
    widget.locateNextDifferentLine();
    EXPECT_EQ(widget.currentLine(), -1);
    EXPECT_FALSE(widget.leftPane()->hasSelection());
    widget.locatePreviousDifferentLine();
    EXPECT_EQ(widget.currentLine(), 3);
    widget.locatePreviousDifferentLine();
    widget.locatePreviousDifferentLine();
    EXPECT_EQ(widget.currentLine(), -1);
    widget.locateCurrentDifferentLine();
    EXPECT_EQ(widget.currentLine(), -1);

    SimpleTextDiffWidget same("L", "R");
    same.append({"a"}, {"a"});
    same.locateNextDifferentLine();
    EXPECT_EQ(same.currentLine(), -1);
    same.locatePreviousDifferentLine();
    EXPECT_EQ(same.currentLine(), -1);
}

} // namespace
