/*
 * Checks the line editing of CodeEditCore from outside: a test fills a small document, places a
 * caret or selection, runs one command or a few, and compares the resulting text, caret,
 * selection, marks or undo count. Most groups are tables of rows fed to one parameterized test
 * body, so a new case normally needs only a new row. They share a fixture that gives each test its
 * own core, while the keyboard macro state and the editor's environment options are global and
 * have to be put back after use. The last group goes through CodeEdit instead and compares the
 * bytes that a save writes.
 */
#include "editor/codeedit.h"
#include "editor/codeeditcore.h"
#include "editor/codeeditline.h"
#include "foundation/linechange.h"
#include "editor/keyboardmacro.h"
#include "editortestsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using CodeeditcorelinesPos = CodeEditBufferPosition;

QStringList codeeditcorelinesTextsOf(const CodeEditCore &core)
{
    return editortest::textsOf(core.buffer());
}

void codeeditcorelinesFill(CodeEditCore &core, const QStringList &lines)
{
    editortest::fill(core.buffer(), lines);
}

// GoogleTest builds a new fixture object for each test and each table row, so text, undo history
// and selection in core never carry over. Anything kept outside core does carry over and has to be
// reset in TearDown.
class LinesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Expected strings and columns below assume a tab stop every 4 columns and indents made of
        // spaces. Changing either value here shifts the results of the tabify, tab and indent rows
        // together.
        core.setTabSize(4);
        core.setUseTabs(false);
    }
    void TearDown() override
    {
        core.setOverwrite(false);
        // These two are globals, not members of core. Without the reset, a test that turns
        // recording on would leave later tests recording into the same list.
        keyboardMacroState = KeyboardMacroIdle;
        keyboardMacroSteps.clear();
    }
    void setIndentation(int mode, int size)
    {
        // Starts from a default-constructed Indentation, so a call replaces the whole set and not
        // just the two values passed in. A test that needs another field changed has to set it
        // after this call, as the smart indentation tests do by reading the settings back first.
        CodeEditCore::Indentation indentation;
        indentation.autoIndent = mode;
        indentation.indentSize = size;
        core.setIndentation(indentation);
    }
    CodeEditCore core;
};

// ---------------------------------------------------------------------------
// Editing commands: one table of start text, caret, command and result.

struct EditCase
{
    // Becomes the last part of the GoogleTest name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char *name;
    QStringList before;
    CodeeditcorelinesPos caret;
    // A std::function rather than a member pointer, so that a row can prepare the core before the
    // command, as the row that sets the argument to 3 does.
    std::function<void(CodeEditCore &)> command;
    QStringList after;
    CodeeditcorelinesPos caretAfter;
};

class EditCommands : public LinesTest, public ::testing::WithParamInterface<EditCase>
{
};

// Undo has to bring back the start text in a single step, however many lines the command touched.
// This also relies on filling the document leaving no step of its own, since the count is compared
// with exactly 1 or 0. The caret after the undo is not checked here; the moving test does that.
TEST_P(EditCommands, ChangeTheTextAndPlaceTheCaretInOneUndoStep)
{
    const EditCase &c = GetParam();
    // Mode 1 with an indent size of 2 differs from the tab size of 4 on purpose: a command that
    // mixed up the two would give the wrong number of spaces, as in the lineIndent row, where "x"
    // must become "  x".
    setIndentation(1, 2);
    codeeditcorelinesFill(core, c.before);
    core.setCaret(c.caret, true);
    c.command(core);
    EXPECT_EQ(codeeditcorelinesTextsOf(core), c.after);
    EXPECT_EQ(core.caret(), c.caretAfter);
    // A row whose text stays the same expects no undo step at all, so that a command with nothing
    // to do does not add an Undo that appears to do nothing.
    if (c.after != c.before) {
        EXPECT_EQ(core.undoCount(), 1);
        core.undo();
        EXPECT_EQ(codeeditcorelinesTextsOf(core), c.before);
    } else {
        EXPECT_EQ(core.undoCount(), 0);
    }
}

const QStringList sixLines = {"zero", "one", "two", "three", "four", "five"};

// Positions are zero-based {line, column}. A caret may stand beyond the text: insertLineBelow
// opens an empty line yet expects the caret at column 2, the indent of "  abc". In the second
// enter row the caret at 5 splits eight spaces into 5 and 3; the new line then gets 5 more, so
// "abc" stays at column 8 while the caret is at 5. The deleteSentence row removes three lines, the
// blank one at the caret and the paragraph "b", "c" after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditCommands,
    ::testing::Values(
        EditCase {"deleteBackJoinsWithTheLineAbove", sixLines, {5, 0},
                  [](CodeEditCore &c) { c.deleteBack(); },
                  {"zero", "one", "two", "three", "fourfive"}, {4, 4}},
        EditCase {"deleteBackAtTheStartDoesNothing", {"ab"}, {0, 0},
                  [](CodeEditCore &c) { c.deleteBack(); }, {"ab"}, {0, 0}},
        EditCase {"deleteForwardRepeatsByTheArgument", {"abcdef"}, {0, 1},
                  [](CodeEditCore &c) {
                      c.setArgument(3);
                      c.deleteForward();
                  },
                  {"aef"}, {0, 1}},
        EditCase {"deleteForwardAtALineEndJoinsTheNext", {"ab", "cd"}, {0, 2},
                  [](CodeEditCore &c) { c.deleteForward(); }, {"abcd"}, {0, 2}},
        EditCase {"deleteForwardAtTheDocumentEndDoesNothing", {"ab"}, {0, 2},
                  [](CodeEditCore &c) { c.deleteForward(); }, {"ab"}, {0, 2}},
        EditCase {"joinLinesLeavesOneSpace", {"abc", "   def", "x"}, {0, 1},
                  [](CodeEditCore &c) { c.joinLines(); }, {"abc def", "x"}, {0, 1}},
        EditCase {"joinLinesAddsNoSecondSpace", {"abc ", "   def"}, {0, 0},
                  [](CodeEditCore &c) { c.joinLines(); }, {"abc def"}, {0, 0}},
        EditCase {"joinLinesWithoutSpaceLeavesNone", {"abc", "   def"}, {0, 0},
                  [](CodeEditCore &c) { c.joinLinesWithoutSpace(); }, {"abcdef"}, {0, 0}},
        EditCase {"joinLinesOnTheLastLineDoesNothing", {"abc", "def"}, {1, 0},
                  [](CodeEditCore &c) { c.joinLines(); }, {"abc", "def"}, {1, 0}},
        EditCase {"enterCopiesTheIndentUpToTheCaretColumn", {"        abcdef"}, {0, 10},
                  [](CodeEditCore &c) { c.enter(); }, {"        ab", "        cdef"}, {1, 8}},
        EditCase {"enterNearTheIndentIndentsByTheCaretColumn", {"        abc"}, {0, 5},
                  [](CodeEditCore &c) { c.enter(); }, {"     ", "        abc"}, {1, 5}},
        EditCase {"duplicateLineLeavesTheCaretOnTheLowerCopy", {"abc", "x"}, {0, 2},
                  [](CodeEditCore &c) { c.duplicateLine(); }, {"abc", "abc", "x"}, {1, 2}},
        EditCase {"breakLineKeepsTheCaret", {"abcd"}, {0, 2},
                  [](CodeEditCore &c) { c.breakLine(); }, {"ab", "cd"}, {0, 2}},
        EditCase {"insertLineBelowOpensAnEmptyLine", {"  abc", "x"}, {0, 1},
                  [](CodeEditCore &c) { c.insertLineBelow(); }, {"  abc", "", "x"}, {1, 2}},
        EditCase {"deleteLineRemovesTheCaretLine", {"a", "b", "c"}, {1, 0},
                  [](CodeEditCore &c) { c.deleteLine(); }, {"a", "c"}, {1, 0}},
        EditCase {"deleteEndOfLine", {"abcdef"}, {0, 2},
                  [](CodeEditCore &c) { c.deleteEndOfLine(); }, {"ab"}, {0, 2}},
        EditCase {"deleteSentenceTakesTheNextParagraph", {"a", "", "b", "c", "", "d"}, {1, 0},
                  [](CodeEditCore &c) { c.deleteSentence(); }, {"a", "", "d"}, {1, 0}},
        EditCase {"transposeLinesSwapsWithTheLineAbove", {"a", "b", "c"}, {1, 0},
                  [](CodeEditCore &c) { c.transposeLines(); }, {"b", "a", "c"}, {1, 0}},
        EditCase {"transposeWordsSwapsTwoWords", {"one two"}, {0, 5},
                  [](CodeEditCore &c) { c.transposeWords(); }, {"two one"}, {0, 4}},
        EditCase {"lineIndentAddsTheIndentSize", {"x"}, {0, 0},
                  [](CodeEditCore &c) { c.lineIndent(); }, {"  x"}, {0, 2}},
        EditCase {"lineOutdentWithoutIndentLeavesNoStep", {"x"}, {0, 0},
                  [](CodeEditCore &c) { c.lineOutdent(); }, {"x"}, {0, 0}},
        EditCase {"lineOutdentRemovesUpToTheIndentSize", {"   x"}, {0, 3},
                  [](CodeEditCore &c) { c.lineOutdent(); }, {" x"}, {0, 1}},
        EditCase {"deleteWordLeftTakesTheWordBefore", {"abc def"}, {0, 7},
                  [](CodeEditCore &c) { c.deleteWordLeft(); }, {"abc "}, {0, 4}},
        EditCase {"deleteTrailingWhitespaceEmptiesABlankLine", {"ab  ", " \t "}, {0, 0},
                  [](CodeEditCore &c) { c.deleteTrailingWhitespace(); }, {"ab", ""}, {0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Moving lines

struct MoveCase
{
    const char *name;
    CodeeditcorelinesPos first;
    // Also the end whose column can decide whether its line takes part: at column 0 the line may
    // be left out, depending on the column of the first anchor.
    CodeeditcorelinesPos second;
    QStringList after;
};

class MovingLines : public LinesTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(MovingLines, TheSelectedLinesMoveUpAndOneUndoRestoresTextCaretAndSelection)
{
    const MoveCase &c = GetParam();
    const QStringList before = {"0", "1", "2", "3", "4", "5", "6"};
    codeeditcorelinesFill(core, before);
    core.setSelection(c.first, c.second, true);
    // Read back instead of assumed, because setSelection decides at which end the caret stands;
    // the checks below hold for either end.
    const CodeeditcorelinesPos caret = core.caret();
    core.moveSelectedLineUp();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), c.after);
    EXPECT_EQ(core.anchorStart(), CodeeditcorelinesPos(c.first.line - 1, c.first.column));
    EXPECT_EQ(core.anchorEnd(), CodeeditcorelinesPos(c.second.line - 1, c.second.column));
    EXPECT_EQ(core.caret(), CodeeditcorelinesPos(caret.line - 1, caret.column));
    // An ASSERT, since the undo that follows would mean nothing if the move had been stored as
    // several steps or none.
    ASSERT_EQ(core.undoCount(), 1);
    core.undo();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), before);
    EXPECT_EQ(core.caret(), caret);
    EXPECT_EQ(core.anchorStart(), c.first);
    EXPECT_EQ(core.anchorEnd(), c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovingLines,
    ::testing::Values(
        // The earlier anchor's column counts: line 5 moves too.
        MoveCase {"columnAboveZeroTakesTheLastLine", {3, 1}, {5, 0},
                  {"0", "1", "3", "4", "5", "2", "6"}},
        MoveCase {"bothAtColumnZeroLeaveTheLastLine", {3, 0}, {5, 0},
                  {"0", "1", "3", "4", "2", "5", "6"}},
        // The document's last line, which ends without a break, moves up
        // whole; it is not glued to the line it passes.
        MoveCase {"theLastLineMovesUpWhole", {6, 0}, {6, 1},
                  {"0", "1", "2", "3", "4", "6", "5"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LinesTest, MovingStopsAtTheDocumentsEdges)
{
    codeeditcorelinesFill(core, {"a", "b", "c"});
    core.setCaret({0, 0});
    core.moveSelectedLineUp();
    core.setCaret({1, 0});
    core.moveSelectedLineDown();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), QStringList({"a", "b", "c"}));
    EXPECT_EQ(core.undoCount(), 0);
}

// ---------------------------------------------------------------------------
// Tabs and white space (tab size 4)

struct TabifyCase
{
    const char *name;
    // Chooses the direction: true runs tabify, false runs untabify.
    bool toTabs;
    QString before;
    QString after;
};

class Tabify : public LinesTest, public ::testing::WithParamInterface<TabifyCase>
{
};

// Compares the caret by display column, because its character column has to change when a run
// changes length. In "\t\tx" the caret at the end is character 3 but display column 9; after
// untabify it is character 9 and still display column 9.
TEST_P(Tabify, ConvertsRunsKeepingDisplayColumns)
{
    const TabifyCase &c = GetParam();
    codeeditcorelinesFill(core, {c.before});
    // At the end of the line, so the whole conversion happens to the left of the caret and any
    // error in the width of a run shows up in its display column.
    core.setCaret({0, int(c.before.size())});
    const int display = core.displayPosition(core.caret()).column;
    if (c.toTabs)
        core.tabify();
    else
        core.untabify();
    EXPECT_EQ(core.buffer().lineText(0), c.after);
    EXPECT_EQ(core.displayPosition(core.caret()).column, display);
}

// A run turns into a tab only if it reaches a stop. In "ab  c" the spaces fill columns 2 and 3 and
// end at stop 4, so one tab replaces them; in "a b" the space ends at column 2 and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tabify,
    ::testing::Values(TabifyCase {"eightSpacesBecomeTwoTabs", true, "        x", "\t\tx"},
                      TabifyCase {"twoSpacesEndingAtAStop", true, "ab  c", "ab\tc"},
                      TabifyCase {"oneSpaceShortOfAStopStays", true, "a b", "a b"},
                      TabifyCase {"trailingWhiteSpaceToo", true, "abcd    ", "abcd\t"},
                      TabifyCase {"tabsBecomeSpaces", false, "\t\tx", "        x"},
                      TabifyCase {"aTabAfterTextFillsToTheStop", false, "ab\tc", "ab  c"}),
    [](const auto &info) { return std::string(info.param.name); });

struct TabCase
{
    const char *name;
    int column;
    int columnAfter;
};

class TabAtCaret : public LinesTest, public ::testing::WithParamInterface<TabCase>
{
};

// The caret moves to the next multiple of the indent size, not by a fixed amount: from 3 one space
// is enough to reach 4, while from 4, already on a stop, two are needed to reach 6.
TEST_P(TabAtCaret, FillsToTheNextIndentStop)
{
    setIndentation(1, 2);
    codeeditcorelinesFill(core, {"abcdef"});
    core.setCaret({0, GetParam().column});
    core.tab();
    EXPECT_EQ(core.caret().column, GetParam().columnAfter);
    // The six characters are kept and the line grows by exactly the distance the caret moved,
    // which gives 7 for the first row and 8 for the second. Moving the caret without inserting
    // would fail here.
    EXPECT_EQ(core.lineLength(0), 6 + GetParam().columnAfter - GetParam().column);
}

INSTANTIATE_TEST_SUITE_P(Cases, TabAtCaret,
                         ::testing::Values(TabCase {"fromThreeToFour", 3, 4},
                                           TabCase {"fromFourToSix", 4, 6}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LinesTest, TabOverSelectedLinesSkipsPreprocessorLinesUnlessAsked)
{
    for (const bool indentPreprocessor : {false, true}) {
        CodeEditCore::Indentation indentation;
        indentation.indentSize = 2;
        indentation.indentPreprocessorLines = indentPreprocessor;
        core.setIndentation(indentation);
        codeeditcorelinesFill(core, {"a", "#include <x>", "", "b", "c"});
        core.setSelection({0, 0}, {4, 0}, true);
        core.tab();
        EXPECT_EQ(codeeditcorelinesTextsOf(core),
                  QStringList({"  a", indentPreprocessor ? "  #include <x>" : "#include <x>", "",
                               "  b", "c"}));
        EXPECT_EQ(core.selectionFirst(), CodeeditcorelinesPos(0, 0));
        EXPECT_EQ(core.selectionLast(), CodeeditcorelinesPos(4, 0));
    }
}

TEST_F(LinesTest, BacktabOutdentsTheSelectedLinesAndKeepsThemSelected)
{
    setIndentation(1, 2);
    codeeditcorelinesFill(core, {"    a", "  b", "c", "    d"});
    core.setSelection({0, 2}, {3, 0}, true);
    core.backtab();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), QStringList({"  a", "b", "c", "    d"}));
    EXPECT_EQ(core.selectionFirst(), CodeeditcorelinesPos(0, 0));
    EXPECT_EQ(core.selectionLast(), CodeeditcorelinesPos(3, 0));
    EXPECT_EQ(core.undoCount(), 1);
}

// The count of -4 reaches left from column 6 to column 2, but "abc" runs up to column 3, so the
// return value is 3, the columns really removed. The same 3 go from every line to keep the text on
// the right aligned: "ab    x" loses three of its four spaces and keeps one.
TEST_F(LinesTest, RemoveColumnSpacesStopsAtTheTextThatReachesFurthest)
{
    codeeditcorelinesFill(core, {"ab    x", "a     x", "abc   x"});
    // Columns 2 to 6: only what lies right of "abc" on every line goes.
    EXPECT_EQ(core.removeColumnSpaces({0, 6}, -4, 3, true), 3);
    EXPECT_EQ(codeeditcorelinesTextsOf(core), QStringList({"ab x", "a  x", "abcx"}));
}

// ---------------------------------------------------------------------------
// Smart indentation (mode 2, indent 2)

struct SmartCase
{
    const char *name;
    QStringList before;
    QString typed; // typed after Enter at the end of the last line
    int indentAfter;
};

class SmartIndent : public LinesTest, public ::testing::WithParamInterface<SmartCase>
{
};

// Both the caret and the width of the new line's indent are checked, since a caret could stand at
// the right column on a line without any white space. The expected value belongs to the line
// opened by the last Enter.
TEST_P(SmartIndent, EnterIndentsByTheBlocksAndPendingBodiesAbove)
{
    const SmartCase &c = GetParam();
    setIndentation(2, 2);
    // Taken from the core so that mode 2 and size 2, just set, survive while the two brace options
    // change. With both off, the braces belong at the column of their block, which is why the last
    // row expects 0.
    CodeEditCore::Indentation indentation = core.indentation();
    indentation.indentOpeningBrace = false;
    indentation.indentClosingBrace = false;
    core.setIndentation(indentation);
    codeeditcorelinesFill(core, c.before);
    const int last = core.buffer().lineCount() - 1;
    core.setCaret({last, core.lineLength(last)});
    core.enter();
    // Typed one character at a time, as from a keyboard, so that a closing brace is seen as it
    // arrives on a line that still holds only white space.
    for (const QChar ch : c.typed)
        core.typeText(QString(ch));
    // With nothing typed, the indent made by the first Enter is itself the result, and a second
    // Enter would measure a different line.
    if (!c.typed.isEmpty())
        core.enter();
    EXPECT_EQ(core.caret().column, c.indentAfter);
    EXPECT_EQ(core.indentWidth(core.caret().line), c.indentAfter);
}

// The first two rows are a pair: "else" at indent 2 gives its body 4, and once "x;" has completed
// that body the next line is back at 2. The for header contains semicolons and gives 2, unlike the
// bare "else". Braces inside either kind of comment must not open a block.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmartIndent,
    ::testing::Values(
        SmartCase {"controlWordIndentsTheBody", {"  y = 0;", "  else"}, "", 4},
        SmartCase {"theStatementEndsTheBody", {"  y = 0;", "  else"}, "x;", 2},
        SmartCase {"semicolonBeforeKeywords", {"  y = 0;", "  for (i = 0; i < n; i++)"}, "", 2},
        SmartCase {"braceOpensABlock", {"f()", "{"}, "", 2},
        SmartCase {"braceInACommentCountsNot", {"  y = 0; // {", "  /* { */ z = 1;"}, "", 2},
        SmartCase {"closingBraceTypedAloneMovesBack", {"f()", "{", "  a;"}, "}", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// No Enter is involved: the typed brace alone makes the line drop its four spaces to match "f() {"
// at column 0. The caret has to follow, from the column behind the brace at 5 to column 1.
TEST_F(LinesTest, ATypedClosingBraceAloneOnItsLineMovesToItsBlock)
{
    setIndentation(2, 4);
    CodeEditCore::Indentation indentation = core.indentation();
    indentation.indentClosingBrace = false;
    core.setIndentation(indentation);
    codeeditcorelinesFill(core, {"f() {", "    a;", "    "});
    core.setCaret({2, 4});
    core.typeText(QStringLiteral("}"));
    EXPECT_EQ(core.buffer().lineText(2), QStringLiteral("}"));
    EXPECT_EQ(core.caret(), CodeeditcorelinesPos(2, 1));
}

TEST_F(LinesTest, StripCommentsCarriesBlockCommentsAcrossLines)
{
    bool inComment = false;
    EXPECT_EQ(CodeEditCore::stripComments(QStringLiteral("a /* b */ c // d"), inComment),
              QStringLiteral("a  c "));
    EXPECT_EQ(CodeEditCore::stripComments(QStringLiteral("x /* y"), inComment),
              QStringLiteral("x "));
    EXPECT_TRUE(inComment);
    EXPECT_EQ(CodeEditCore::stripComments(QStringLiteral("still"), inComment), QString());
    EXPECT_EQ(CodeEditCore::stripComments(QStringLiteral("end */ z"), inComment),
              QStringLiteral(" z"));
    EXPECT_FALSE(inComment);
}

// ---------------------------------------------------------------------------
// Comments and sorting

struct CommentCase
{
    const char *name;
    QStringList before;
    CodeeditcorelinesPos first;
    CodeeditcorelinesPos second;
    QStringList after;
};

class Comments : public LinesTest, public ::testing::WithParamInterface<CommentCase>
{
};

// The selection is not set again before the toggle, so it must still cover the same lines after
// the markers went in. Comment and toggle are one undo step each, which makes 2.
TEST_P(Comments, MarkersGoAtTheSmallestIndentOfTheRange)
{
    const CommentCase &c = GetParam();
    codeeditcorelinesFill(core, c.before);
    core.setSelection(c.first, c.second, true);
    core.commentSelection();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), c.after);
    core.toggleCommentSelection();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), c.before);
    EXPECT_EQ(core.undoCount(), 2);
}

// Markers share one character column so that they line up. In the tab row the smallest indent is
// the single tab, which counts as 1; the four-space line is therefore split after its first space
// into " //   b". Blank lines neither receive a marker nor lose their spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Comments,
    ::testing::Values(
        CommentCase {"spacesIndentedByFourAndEight", {"    a", "        b"}, {0, 0}, {1, 1},
                     {"    //a", "    //    b"}},
        CommentCase {"aTabCountsAsOneCharacter", {"\ta", "    b"}, {0, 0}, {1, 1},
                     {"\t//a", " //   b"}},
        CommentCase {"endAtColumnZeroLeavesThatLine", {"a", "b", "c"}, {0, 0}, {2, 0},
                     {"//a", "//b", "c"}},
        CommentCase {"blankLinesStayAsTheyAre", {"a", "  ", "b"}, {0, 0}, {2, 1},
                     {"//a", "  ", "//b"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LinesTest, CommentingBlankLinesOnlyLeavesNoUndoStep)
{
    codeeditcorelinesFill(core, {"  ", "", "x"});
    core.setSelection({0, 0}, {2, 0}, true);
    core.commentSelection();
    EXPECT_EQ(core.undoCount(), 0);
}

// A marker counts only directly after the indent, so "x//" stays. "//" becomes an empty line, and
// "/" is too short to hold a marker and must pass through unchanged.
TEST_F(LinesTest, UncommentTakesTheMarkerAfterEachLinesIndent)
{
    codeeditcorelinesFill(core, {"  //a", "//", "/", "x//"});
    core.setSelection({0, 0}, {3, 1}, true);
    core.uncommentSelection();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), QStringList({"  a", "", "/", "x//"}));
}

struct SortCase
{
    const char *name;
    bool ascending;
    QStringList after;
};

class Sorting : public LinesTest, public ::testing::WithParamInterface<SortCase>
{
};

// The order is by character code and not by language rules: "B" is 66, "a" 97 and "b" 98, so the
// upper-case letter comes first when ascending. Afterwards the selection is widened to whole
// lines, from {1, 0} to the start of the line below the sorted ones, and "x" and "y" outside it do
// not move.
TEST_P(Sorting, OrdersByCharacterCodesInOneUndoStep)
{
    codeeditcorelinesFill(core, {"x", "b", "B", "a", "y"});
    // Starts and ends inside lines: the whole lines touched are sorted.
    core.setSelection({1, 1}, {3, 1}, true);
    if (GetParam().ascending)
        core.sortAscending();
    else
        core.sortDescending();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), GetParam().after);
    EXPECT_EQ(core.selectionFirst(), CodeeditcorelinesPos(1, 0));
    EXPECT_EQ(core.selectionLast(), CodeeditcorelinesPos(4, 0));
    ASSERT_EQ(core.undoCount(), 1);
    core.undo();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), QStringList({"x", "b", "B", "a", "y"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sorting,
    ::testing::Values(SortCase {"ascending", true, {"x", "B", "a", "b", "y"}},
                      SortCase {"descending", false, {"x", "b", "a", "B", "y"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Each line as text with the margin marks it holds.
QStringList codeeditcorelinesMarked(const CodeEditCore &core)
{
    // Writing text and marks into one string lets a single comparison show that a mark stayed with
    // its own line, even where two lines have the same text.
    QStringList out;
    for (int line = 0; line < core.buffer().lineCount(); ++line) {
        QString row = core.buffer().lineText(line);
        const int flags = core.buffer().lineAt(line)->flags();
        if (flags & CodeEditLine::Bookmark)
            row += QStringLiteral(" [bookmark]");
        if (flags & CodeEditLine::ErrorMark)
            row += QStringLiteral(" [error]");
        if (flags & CodeEditLine::WarningMark)
            row += QStringLiteral(" [warning]");
        out << row;
    }
    return out;
}

struct SortMarksCase
{
    const char *name;
    bool ascending;
    QStringList after;
    QList<int> targets; // where lines 2 .. 6 (from 1) went
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
    // in place of a dump of the struct.
    friend void PrintTo(const SortMarksCase &row, std::ostream *os) { *os << row.name; }
};

class SortingMarks : public LinesTest, public ::testing::WithParamInterface<SortMarksCase>
{
};

// The selection ends inside the last line, which has no line break: the
// sorted lines take their marks along, equal lines keep their order and so
// their marks, and the change says where each line went, through Undo and
// Redo.
TEST_P(SortingMarks, EachLineKeepsItsMarksWhereverItsTextGoes)
{
    codeeditcorelinesFill(core, {"top", "d", "b", "d", "a", "c"});
    const auto mark = [this](int line, int flag) {
        CodeEditLine *record = core.buffer().getLine(line);
        record->setFlags(record->flags() | flag);
    };
    mark(1, CodeEditLine::Bookmark);
    mark(3, CodeEditLine::ErrorMark);
    mark(4, CodeEditLine::WarningMark);
    mark(0, CodeEditLine::Bookmark);
    const QStringList before = codeeditcorelinesMarked(core);
    QList<LineChange> changes;
    // Connected only after the document is filled and marked, so that the first recorded change is
    // the sort itself.
    QObject::connect(&core, &CodeEditCore::linesEdited,
                     [&](const LineChange &change) { changes << change; });
    core.setSelection({1, 0}, {5, 1}, true);
    if (GetParam().ascending)
        core.sortAscending();
    else
        core.sortDescending();
    EXPECT_EQ(codeeditcorelinesMarked(core), GetParam().after);
    ASSERT_EQ(changes.size(), 1);
    QList<int> targets;
    for (int line = 2; line <= 6; ++line)
        targets << changes.last().map(line);
    EXPECT_EQ(targets, GetParam().targets);
    // The line above the selection must map to itself.
    EXPECT_EQ(changes.last().map(1), 1);
    ASSERT_EQ(core.undoCount(), 1);

    core.undo();
    EXPECT_EQ(codeeditcorelinesMarked(core), before);
    ASSERT_EQ(changes.size(), 2);
    for (int line = 2; line <= 6; ++line)
        EXPECT_EQ(changes.last().map(GetParam().targets[line - 2]), line) << line;
    core.redo();
    EXPECT_EQ(codeeditcorelinesMarked(core), GetParam().after);
    ASSERT_EQ(changes.size(), 3);
    // Redo must announce the same mapping as the sort did, so that a listener which follows lines
    // ends up in the same place both times.
    EXPECT_EQ(changes.last(), changes.first());
}

// The two "d" lines differ only in their marks, and the bookmarked one stays ahead of the error
// one in both directions. Descending is thus not the ascending result reversed, which would swap
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortingMarks,
    ::testing::Values(
        SortMarksCase {"ascending", true,
                       {"top [bookmark]", "a [warning]", "b", "c", "d [bookmark]", "d [error]"},
                       {5, 3, 6, 2, 4}},
        SortMarksCase {"descending", false,
                       {"top [bookmark]", "d [bookmark]", "d [error]", "c", "b", "a [warning]"},
                       {2, 5, 3, 6, 4}}),
    [](const auto &info) { return std::string(info.param.name); });

// The block covers column 2 to 3 on three lines, holding "c", "a" and "b". Just these characters
// are put in order; the digits around them stay on their own lines.
TEST_F(LinesTest, SortingABlockReordersItsSlicesOnly)
{
    codeeditcorelinesFill(core, {"1 c 1", "2 a 2", "3 b 3"});
    core.setSelectionMode(CodeEditCore::BlockSelection);
    core.setAnchors({0, 2}, {2, 3});
    core.setSelectionMode(CodeEditCore::BlockSelection);
    core.sortAscending();
    EXPECT_EQ(codeeditcorelinesTextsOf(core), QStringList({"1 a 1", "2 b 2", "3 c 3"}));
}

// Four commands give exactly four codes, in the order they were called, though a command such as
// insertLineAbove may do its work through others. Filling the document and placing the caret
// happen while recording is already on and must add nothing.
TEST_F(LinesTest, RecordedCommandsAppendTheirCodesButNotTheCommandsInside)
{
    keyboardMacroState = KeyboardMacroRecording;
    codeeditcorelinesFill(core, {"abc", "def"});
    core.setCaret({0, 1});
    core.insertLineAbove();
    core.tab();
    core.commentSelection();
    core.sortAscending();
    QList<int> codes;
    for (const KeyboardMacroStep &step : std::as_const(keyboardMacroSteps))
        codes << step.code;
    EXPECT_EQ(codes, QList<int>({100, 89, 73, 76}));
}

struct SaveCase
{
    const char *name;
    bool trailing;
    int tabs; // 0 keep, 1 spaces, 2 tabs
    QByteArray written; // a new document's lines end in CR LF
};

class SaveWhitespace : public ::testing::TestWithParam<SaveCase>
{
};

// The options are set before the editor is created and applied through settingChanged. Both
// cleanups run on the way to the file, trailing white space included on the last line, which has
// no break: "\tb\t" is written as "\tb" when it is removed.
TEST_P(SaveWhitespace, TheSavePathCleansAndConvertsBeforeItWrites)
{
    const SaveCase &c = GetParam();
    CodeEditOptions options;
    options.deleteTrailingWhitespaceOnSave = c.trailing;
    options.tabsOnSave = c.tabs;
    CodeEdit::environmentOptions() = options;
    CodeEdit edit;
    edit.settingChanged();
    edit.setTabSize(4);
    edit.setText(QStringLiteral("        a  \n\tb\t"));
    edit.setCaret({1, 1});
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("out.c")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(edit.writeToFile(file));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.written);
    // The caret keeps its character column even in the row that writes the tab before it as four
    // spaces, unlike untabify, which moves the caret to keep its display column.
    EXPECT_EQ(edit.caret(), CodeeditcorelinesPos(1, 1));
    // The options are shared by the whole process, so the defaults go back in for tests that run
    // later.
    CodeEdit::environmentOptions() = CodeEditOptions();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveWhitespace,
    ::testing::Values(SaveCase {"keptAsItIs", false, 0, "        a  \n\tb\t"},
                      SaveCase {"trailingRemoved", true, 0, "        a\n\tb"},
                      SaveCase {"tabsToSpaces", true, 1, "        a\n    b"},
                      SaveCase {"spacesToTabs", true, 2, "\t\ta\n\tb"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
