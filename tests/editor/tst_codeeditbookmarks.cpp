/*
 * Checks delimiter matching and its highlight boxes, bookmarks, breakpoint clicks in the margin,
 * and the recording and playback of keyboard macros. The tests share a fixture with an editor
 * whose buffer uses a small quote-aware parser; each sets the text, places the caret, runs editor
 * commands and compares caret, selection, marks or box. The highlight tests also change the
 * process-wide editor options, and the macro test fills global recording state, so the fixtures
 * put both back after each test. Options have to be set and announced to the editor before the
 * caret moves or keys that depend on them.
 */
#include "editor/codeedit.h"
#include "editor/codeeditline.h"
#include "editor/codeeditparser.h"
#include "editor/editorcolorscheme.h"
#include "editor/keyboardmacro.h"
#include "gui/zorvanclipboard.h"
#include "gui/zorvanpopupmenu.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using CodeeditbookmarksPos = CodeEditBufferPosition;

// Brackets and parentheses as delimiters; text between double quotes is not
// code.
class QuotingParser : public CodeEditParser
{
public:
    void colourLine(const QString &text, QString &out, int &delta) override
    {
        out = text;
        delta = 0;
    }
    // Each delimiter has a backslash before it. The curly brackets belong to the set too; the lone
    // pair and off-screen tests depend on them.
    QString delimiterSet() const override { return QStringLiteral("\\(\\)\\[\\]\\{\\}"); }
    bool isCode(const QString &text, int column) const override
    {
        // An even number of quotes to the left means the column is outside a string, and a quote
        // itself is not code. In (a")"[i]) column 3 has one quote before it and is text, column 5
        // has two and is code. The size check keeps at() in range for a column at or past the end.
        return text.left(column).count(QLatin1Char('"')) % 2 == 0
            && (column >= text.size() || text.at(column) != QLatin1Char('"'));
    }
};

// Records the breakpoint states the margin hands over.
class BreakpointEdit : public CodeEdit
{
public:
    QMap<int, int> states;
    QList<QPair<int, int>> set;

    // A line without an entry reports state 1, and asking does not add an entry.
    int breakpointState(int line) override { return states.value(line, 1); }
    // Storing the state as well as recording the call lets a later breakpointState() see the
    // change.
    void setBreakpointState(int line, int state) override
    {
        set << qMakePair(line, state);
        states[line] = state;
    }
    void clickMargin(int line, Qt::KeyboardModifiers modifiers)
    {
        // Two pixels from the left edge and halfway down the line, relative to the first visible
        // line. The press goes straight to marginClicked(), without passing through the event
        // system.
        const QPointF at(2, (line - topLine()) * lineHeight() + lineHeight() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        marginClicked(&press);
    }
};

class MarksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit.resize(600, 400);
        // The parser goes in before a test sets its text, so that text is handled with these
        // delimiters and quotes from the start.
        edit.core().buffer().setParser(&parser);
    }
    void TearDown() override
    {
        // The macro state and steps are globals; left alone, a recording would leak into the next
        // test.
        keyboardMacroState = KeyboardMacroIdle;
        keyboardMacroSteps.clear();
    }
    void setLines(const QStringList &lines) { edit.setText(lines.join(QLatin1Char('\n'))); }
    bool isMarked(const CodeEdit &e, int line) const
    {
        return e.core().buffer().lineAt(line)->flags() & CodeEditLine::Bookmark;
    }

    // Declared before the editor because the buffer is given its address: members are destroyed in
    // reverse order, so the parser outlives the editor.
    QuotingParser parser;
    BreakpointEdit edit;
};

struct DelimiterCase
{
    const char *name;
    QString line;
    int column;
    bool found;
    int caretAfter;
};

class MatchDelimiter : public MarksTest, public ::testing::WithParamInterface<DelimiterCase>
{
};

TEST_P(MatchDelimiter, GoesToThePartnerOfTheNearestDelimiter)
{
    // Columns count from zero, and the caret stands between characters: column 1 is after the
    // first character and before the second.
    const DelimiterCase &c = GetParam();
    setLines({c.line});
    edit.setCaret({0, c.column});
    edit.matchDelimiter();
    EXPECT_EQ(edit.caret(), CodeeditbookmarksPos(0, c.caretAfter));
}

// The caret ends outside the pair. In (a[i]) the opener at 0 leads to the closer at 5 and the
// caret goes behind it, to 6; in x(a[i]) the closer at 6 leads to the opener at 1 and the caret
// stops before it. In the quoted case the parenthesis at 3 is skipped for the one at 8, giving 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchDelimiter,
    ::testing::Values(
        // The tie between "(" and "[" goes to the one before the caret.
        DelimiterCase {"tieGoesBefore", "(a[i])", 1, true, 6},
        DelimiterCase {"parenthesisInAStringCountsNot", "(a\")\"[i])", 1, true, 9},
        DelimiterCase {"closingGoesBeforeItsPartner", "x(a[i])", 7, true, 1},
        DelimiterCase {"noPartnerStays", "(a", 1, false, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// The delimiter boxes shown while the caret moves and while typing.
class DelimiterHighlight : public MarksTest
{
protected:
    // Mode 0 shows no boxes, mode 1 only after a delimiter is typed, and mode 2 also after the
    // caret moves. Call this before the action under test, as the editor is told of the options
    // here.
    void useOptions(int highlighting, bool offScreen)
    {
        CodeEditOptions options;
        options.delimiterHighlighting = highlighting;
        options.delimiterHighlightOffScreen = offScreen;
        CodeEdit::environmentOptions() = options;
        edit.settingChanged();
        edit.show();
    }
    void TearDown() override
    {
        CodeEdit::environmentOptions() = CodeEditOptions();
        // This override replaces the one in MarksTest, so the macro cleanup there has to be called
        // explicitly.
        MarksTest::TearDown();
    }
    static QColor entry(int index) { return currentColorScheme().style(index).foreground; }
};

struct CaretMoveCase
{
    const char *name;
    int highlighting;
    int columnBefore; // charRight moves one on
    bool shown;
    CodeeditbookmarksPos first;
    CodeeditbookmarksPos second;
};

class DelimiterAfterAMove : public DelimiterHighlight,
                            public ::testing::WithParamInterface<CaretMoveCase>
{
};

TEST_P(DelimiterAfterAMove, BoxesThePairAtTheCaretOnlyWhenItFollowsTheCaret)
{
    const CaretMoveCase &c = GetParam();
    useOptions(c.highlighting, true);
    // The delimiters outside the string are at 1, 3, 5, 6 and 12. The parenthesis at 9 is quoted,
    // although a closer follows it at 12.
    setLines({QStringLiteral("f(a[i]) \"(\" )")});
    edit.setCaret({0, c.columnBefore});
    // The move itself is what triggers the check, so the caret starts one column short of the
    // place to be tested.
    edit.charRight();
    const CodeEdit::DelimiterMatch &match = edit.delimiterMatch();
    EXPECT_EQ(match.shown, c.shown);
    // The positions count only while a box is shown; rows that expect none leave them at their
    // defaults.
    if (c.shown) {
        EXPECT_EQ(match.first, c.first);
        EXPECT_EQ(match.second, c.second);
        EXPECT_EQ(match.colour, entry(EditorColorScheme::DelimiterMatch));
    }
}

// The first position is the opener even when the caret is at the closer: from 4 the caret moves to
// 5 and the pair is 3 and 5. At the letter in column 2 nothing shows, though an opener stands
// directly before the caret. The last row repeats the first one's move in mode 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DelimiterAfterAMove,
    ::testing::Values(CaretMoveCase {"OpenerAtTheCaret", 2, 0, true, CodeeditbookmarksPos(0, 1), CodeeditbookmarksPos(0, 6)},
                      CaretMoveCase {"CloserAtTheCaret", 2, 4, true, CodeeditbookmarksPos(0, 3), CodeeditbookmarksPos(0, 5)},
                      CaretMoveCase {"LetterAtTheCaret", 2, 1, false, CodeeditbookmarksPos(), CodeeditbookmarksPos()},
                      CaretMoveCase {"InsideAString", 2, 8, false, CodeeditbookmarksPos(), CodeeditbookmarksPos()},
                      CaretMoveCase {"OnlyAfterTypingInModeOne", 1, 0, false, CodeeditbookmarksPos(), CodeeditbookmarksPos()}),
    [](const auto &info) { return std::string(info.param.name); });

class DelimiterTyped : public DelimiterHighlight, public ::testing::WithParamInterface<int>
{
};

TEST_P(DelimiterTyped, TypedCloserBoxesItsPartnerUntilTheNextCommand)
{
    const int highlighting = GetParam();
    useOptions(highlighting, true);
    setLines({QStringLiteral("f(a[i]")});
    edit.setCaret({0, 6});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_ParenRight, Qt::NoModifier, QStringLiteral(")"));
    QCoreApplication::sendEvent(&edit, &press);
    // Makes sure the key really inserted the closer at column 6; otherwise a missing box would say
    // nothing about the highlighting.
    ASSERT_EQ(edit.core().lineTextRef(0), QStringLiteral("f(a[i])"));
    EXPECT_EQ(edit.delimiterMatch().shown, highlighting != 0);
    if (highlighting != 0) {
        EXPECT_EQ(edit.delimiterMatch().first, CodeeditbookmarksPos(0, 1));
        EXPECT_EQ(edit.delimiterMatch().second, CodeeditbookmarksPos(0, 6));
    }
    // Column 0 holds the letter f, so the box must go in modes 1 and 2, and mode 0 still has none.
    edit.lineStart();
    EXPECT_FALSE(edit.delimiterMatch().shown) << "the caret now stands on a letter";
}

INSTANTIATE_TEST_SUITE_P(Modes, DelimiterTyped, ::testing::Values(0, 1, 2));

struct LonePairCase
{
    const char *name;
    const char *closingLine;
    bool aligned;
};

class DelimiterLonePair : public DelimiterHighlight,
                          public ::testing::WithParamInterface<LonePairCase>
{
};

TEST_P(DelimiterLonePair, APairAloneOnItsLinesShowsWhetherItIsAligned)
{
    useOptions(2, true);
    // If the scheme gave both styles the same colour, the comparison at the end could not tell
    // them apart.
    ASSERT_NE(entry(EditorColorScheme::DelimiterMatch), entry(EditorColorScheme::DelimiterMismatch));
    setLines({QStringLiteral("  {"), QStringLiteral("    x;"),
              QString::fromLatin1(GetParam().closingLine)});
    // The lambda is called at once: it copies the current indentation, changes only the step to 2
    // and hands the copy back, so the other settings stay as they are.
    edit.core().setIndentation([&] {
        CodeEditCore::Indentation indentation = edit.core().indentation();
        indentation.indentSize = 2;
        return indentation;
    }());
    edit.setCaret({0, 2});
    // Called directly with the opener at the caret, so neither a key press nor a caret move is
    // needed.
    edit.checkDelimiterMatch(QLatin1Char('{'));
    ASSERT_TRUE(edit.delimiterMatch().shown);
    EXPECT_EQ(edit.delimiterMatch().colour,
              entry(GetParam().aligned ? EditorColorScheme::DelimiterMatch
                                       : EditorColorScheme::DelimiterMismatch));
}

// The opener is at column 2. A closer alone on its line at column 2 gets the match colour and one
// at column 3 the mismatch colour; with other text behind the closer the match colour is expected.
INSTANTIATE_TEST_SUITE_P(Cases, DelimiterLonePair,
                         ::testing::Values(LonePairCase {"SameStepColumn", "  }", true},
                                           LonePairCase {"OtherColumn", "   }", false},
                                           LonePairCase {"NotAlone", "  } x", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DelimiterHighlight, PartnerOffScreenIsBoxedOnlyWithItsOption)
{
    for (const bool offScreen : {false, true}) {
        useOptions(2, offScreen);
        const int shown = edit.visibleLines();
        // The filler between the brackets is two lines shorter than the view, so there must be
        // more than two visible lines to have any.
        ASSERT_GT(shown, 2);
        // The opener one line above the view, its partner near the view's
        // bottom: within the matcher's page, but half of it out of sight.
        QStringList lines(10, QStringLiteral("x"));
        lines << QStringLiteral("{");
        for (int i = 0; i < shown - 2; ++i)
            lines << QStringLiteral("x");
        lines << QStringLiteral("}");
        for (int i = 0; i < 20; ++i)
            lines << QStringLiteral("x");
        setLines(lines);
        const int closer = 10 + shown - 1;
        edit.setCaret({closer, 0});
        // Set after the caret, since placing the caret may scroll the view; the check below
        // confirms that the opener is really just out of sight.
        edit.setTopLine(11);
        ASSERT_EQ(edit.topLine(), 11);
        edit.checkDelimiterMatch(QLatin1Char('}'));
        EXPECT_EQ(edit.delimiterMatch().shown, offScreen) << offScreen;
    }
}

TEST_F(MarksTest, MatchDelimiterExtendSelectsBothDelimitersAndWhatIsBetween)
{
    setLines({"f(x,", "  y) z"});
    edit.setCaret({0, 1});
    edit.matchDelimiterExtend();
    // The selection starts before the opener and ends behind the closer: the closer is at column 3
    // of the second line, so the end is column 4.
    EXPECT_EQ(edit.core().selectionFirst(), CodeeditbookmarksPos(0, 1));
    EXPECT_EQ(edit.core().selectionLast(), CodeeditbookmarksPos(1, 4));
}

TEST_F(MarksTest, BookmarkNavigationWrapsAroundTheDocument)
{
    setLines({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    edit.setCaret({4, 0});
    edit.bookmarkToggle();
    edit.setCaret({9, 0});
    edit.bookmarkToggle();
    edit.setCaret({9, 1});
    edit.bookmarkNext();
    EXPECT_EQ(edit.caret(), CodeeditbookmarksPos(4, 0));
    edit.bookmarkPrev();
    EXPECT_EQ(edit.caret(), CodeeditbookmarksPos(9, 0));
    edit.bookmarkFirst();
    EXPECT_EQ(edit.caret(), CodeeditbookmarksPos(4, 0));
    edit.bookmarkToggle();
    EXPECT_FALSE(isMarked(edit, 4));
    edit.bookmarkNext();
    EXPECT_EQ(edit.caret(), CodeeditbookmarksPos(9, 0));
    edit.bookmarkClearAll();
    EXPECT_FALSE(isMarked(edit, 9));
}

TEST_F(MarksTest, TheBookmarkMenuListsTheMarkedLinesOneBased)
{
    setLines({"0", "1", "2", "3", "  4", "5", "6", "7", "8", "  9", "10"});
    edit.setBookmark(4, 2);
    edit.setBookmark(9, 2);
    ZorvanPopupMenu *menu = edit.gotoBookmarkMenu();
    // Fills the menu from the present bookmarks; it is called by hand because the menu is not
    // opened here.
    edit.gotoBookmarkMenuAboutToShow();
    ASSERT_EQ(menu->count(), 2);
    EXPECT_EQ(menu->text(4), QStringLiteral("Line 5"));
    EXPECT_EQ(menu->text(9), QStringLiteral("Line 10"));
    emit menu->activated(9);
    EXPECT_EQ(edit.caret(), CodeeditbookmarksPos(9, 2));

    edit.bookmarkClearAll();
    edit.gotoBookmarkMenuAboutToShow();
    // A count of one shows that the old entries were removed before the disabled placeholder went
    // in.
    ASSERT_EQ(menu->count(), 1);
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("(No Bookmarks)"));
}

struct MarginCase
{
    const char *name;
    int state;
    bool ctrl;
    int stateAfter;
};

class MarginClick : public MarksTest, public ::testing::WithParamInterface<MarginCase>
{
};

TEST_P(MarginClick, ChangesTheBreakpointState)
{
    const MarginCase &c = GetParam();
    setLines({"a", "b", "c"});
    // Written straight into the map, so the starting state does not go through
    // setBreakpointState().
    edit.states[1] = c.state;
    edit.clickMargin(1, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
    EXPECT_EQ(edit.states.value(1), c.stateAfter);
}

// State 1 is no breakpoint, 2 a set one and 3 a disabled one. A plain click sets one where there
// is none and removes a disabled one; with Ctrl it switches between 2 and 3 and leaves state 4
// alone.
INSTANTIATE_TEST_SUITE_P(Cases, MarginClick,
                         ::testing::Values(MarginCase {"plainSetsOne", 1, false, 2},
                                           MarginCase {"plainRemovesAny", 3, false, 1},
                                           MarginCase {"ctrlDisables", 2, true, 3},
                                           MarginCase {"ctrlEnablesADisabledOne", 3, true, 2},
                                           MarginCase {"ctrlLeavesOthers", 4, true, 4}),
                         [](const auto &info) { return std::string(info.param.name); });

// Every command of the macro is recorded on one editor and played back on
// another: both end with the same text, marks and caret.
TEST_F(MarksTest, AMacroOfEditingCommandsPlaysBackToTheSameResult)
{
    const QStringList start = {"(a[i]) first", "second line", "  third", "fourth"};
    setLines(start);
    // Placed before recording starts, so it is not a step of the macro; the second editor has to
    // be given the same caret by hand.
    edit.setCaret({1, 0});
    ZorvanClipboard::instance();
    keyboardMacroState = KeyboardMacroRecording;
    edit.selectWord();
    edit.cut();
    edit.lineDown();
    edit.paste();
    edit.tab();
    edit.commentSelection();
    edit.bookmarkToggle();
    edit.documentStart();
    edit.charRight();
    // The caret is at column 1 of the first line, between two equally near delimiters. The one
    // before it wins, its partner is at 5, and the caret ends at 6.
    edit.matchDelimiter();
    keyboardMacroState = KeyboardMacroIdle;
    QList<int> codes;
    for (const KeyboardMacroStep &step : std::as_const(keyboardMacroSteps))
        codes << step.code;
    // One step for each of the ten commands, in the order of the calls: selectWord() gives 88,
    // cut() 11, and so on to matchDelimiter() with 109.
    EXPECT_EQ(codes, QList<int>({88, 11, 62, 30, 89, 73, 102, 82, 51, 109}));

    // The same size, parser, text and caret as the first editor had when recording began; a
    // different start could give a different result from the same steps.
    BreakpointEdit second;
    second.resize(600, 400);
    second.core().buffer().setParser(&parser);
    second.setText(start.join(QLatin1Char('\n')));
    second.setCaret({1, 0});
    second.playKeyboardMacro();
    EXPECT_EQ(second.text(), edit.text());
    EXPECT_EQ(second.caret(), edit.caret());
    for (int line = 0; line < edit.numberOfLines(); ++line)
        EXPECT_EQ(isMarked(second, line), isMarked(edit, line)) << line;
    // The comparisons above would also hold if both editors went wrong in the same way, so the
    // caret is checked against a fixed position as well.
    EXPECT_EQ(second.caret(), CodeeditbookmarksPos(0, 6));
}

} // namespace
