// The text log: its line store and control codes, trimming with a selection
// and a drag, find, copy, scrolling by wheel and keys, the context menu and
// the blinking cursor, on real widgets offscreen.
#include "foundation/textsearch.h"
#include "gui/popupmenuchooser.h"
#include "gui/textlog/consolewidget.h"
#include "gui/textlog/textlogwidget.h"
#include "gui/textlog/textview.h"
#include "gui/zorvanclipboard.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/textlog/textlogwidget_p.h"

#include <QApplication>
#include <QClipboard>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString TextlogwidgetEsc = QString(QChar(27));

// Gives the lines as stored, so colour codes still in the store appear in the result and must be
// part of the expected text.
QStringList storedLines(const TextLogWidget &log)
{
    QStringList lines;
    for (int i = 0; i < log.lineCount(); ++i)
        lines << log.lineText(i);
    return lines;
}

// ---- control characters and codes --------------------------------------------

struct ControlCase
{
    const char *name;
    QStringList appends;
    // Lines as stored, with the codes that stay in the store.
    QStringList expected;
    int attributeLine = -1; // -1: no attribute checked
    // Low three bits are the text colour, the next three the background, 0x40 is bold and 0x80
    // underline. The default is 0x38, background 7 with text colour 0; after "[1;32m" it is 0x40 +
    // 0x38 + 2 = 0x7a.
    int expectedAttribute = 0;
};

class ControlCharacters : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(ControlCharacters, StoreReadsAsExpected)
{
    const ControlCase &c = GetParam();
    TextLogWidget log;
    for (const QString &text : c.appends)
        log.append(text);
    EXPECT_EQ(storedLines(log), c.expected);
    // This is the attribute a line starts with, carried over from what came before it, not the one
    // its own codes lead to.
    if (c.attributeLine >= 0)
        EXPECT_EQ(int(log.lineStartAttribute(c.attributeLine)), c.expectedAttribute);
    // After an append the cursor stands behind the last stored character; its column is an index
    // into the stored text, codes counted.
    EXPECT_EQ(log.cursorPosition().line, log.lineCount() - 1);
    EXPECT_EQ(log.cursorPosition().column, log.lineText(log.lineCount() - 1).size());
}

// A carriage return only marks the line for replacement: "50%\r" still reads 50% until more text
// comes, and an empty append does not count as text. Replacing or erasing removes the codes with
// the text, so the colour in force moves into the line's start attribute: "[31mred\rxyz" stores
// "xyz" with 0x39. Erase codes act only with the number 2, even when split between two appends;
// with 0 or no number they stay in the text. Erasing the display drops the earlier lines too.
INSTANTIATE_TEST_SUITE_P(
    TextLog, ControlCharacters,
    ::testing::Values(
        ControlCase{"ReturnThenText", {"50%\r", "60%"}, {"60%"}},
        ControlCase{"ReturnThenEmptyKeepsLine", {"50%\r", ""}, {"50%"}},
        ControlCase{"ReturnInsideText", {"10%\r20%\r30%\nnext"}, {"30%", "next"}},
        ControlCase{"ReturnKeepsTheColourInForce", {TextlogwidgetEsc + "[31mred\rxyz"}, {"xyz"}, 0, 0x39},
        ControlCase{"ReturnAcrossAppendsKeepsTheColourInForce", {TextlogwidgetEsc + "[1;32m 10%\r", " 20%"},
                    {" 20%"}, 0, 0x40 | 0x38 | 2},
        ControlCase{"Backspace", {"ab\bc"}, {"ac"}},
        ControlCase{"BackspaceFirstDropped", {"\bx"}, {"x"}},
        ControlCase{"TwoBackspaces", {"x\b\bY"}, {"Y"}},
        ControlCase{"BackspaceAcrossAppends", {"ab", "\bc"}, {"ac"}},
        ControlCase{"LineFeedEndsLine", {"abc\n"}, {"abc", ""}},
        ControlCase{"ColourCarriesToNextLine", {TextlogwidgetEsc + "[31mred\nnext"},
                    {TextlogwidgetEsc + "[31mred", "next"}, 1, 0x39},
        ControlCase{"ResetWithZero", {TextlogwidgetEsc + "[31m" + TextlogwidgetEsc + "[0m\n"},
                    {TextlogwidgetEsc + "[31m" + TextlogwidgetEsc + "[0m", ""}, 1, 0x38},
        ControlCase{"ResetWithNoParameter", {TextlogwidgetEsc + "[31m" + TextlogwidgetEsc + "[m\n"},
                    {TextlogwidgetEsc + "[31m" + TextlogwidgetEsc + "[m", ""}, 1, 0x38},
        ControlCase{"ResetWithEmptyParameter", {TextlogwidgetEsc + "[31;;m\n"}, {TextlogwidgetEsc + "[31;;m", ""}, 1,
                    0x38},
        ControlCase{"BoldUnderlineBackground", {TextlogwidgetEsc + "[1;4;42;33m\n"},
                    {TextlogwidgetEsc + "[1;4;42;33m", ""}, 1, 0x80 | 0x40 | (2 << 3) | 3},
        ControlCase{"EraseLineKeepsColours",
                    {"abc" + TextlogwidgetEsc + "[31mdef" + TextlogwidgetEsc + "[2Kghi"}, {"ghi"}, 0, 0x39},
        ControlCase{"EraseDisplay", {"one\ntwo" + TextlogwidgetEsc + "[2Jthree"}, {"three"}, 0, 0x38},
        ControlCase{"EraseDisplayThenMoreLines",
                    {"one\ntwo" + TextlogwidgetEsc + "[32m" + TextlogwidgetEsc + "[2Jthree\nfour"}, {"three", "four"},
                    0, 0x3a},
        ControlCase{"EraseCodeSplitBetweenAppends", {"abc" + TextlogwidgetEsc + "[2", "Kdef"}, {"def"}},
        ControlCase{"EraseWithoutNumberStays", {"a" + TextlogwidgetEsc + "[Jb"}, {"a" + TextlogwidgetEsc + "[Jb"}},
        ControlCase{"EraseWithZeroStays", {"a" + TextlogwidgetEsc + "[0Kb"}, {"a" + TextlogwidgetEsc + "[0Kb"}}),
    [](const ::testing::TestParamInfo<ControlCase> &info) { return info.param.name; });

TEST(TextLogWidget, EmptyAppendChangesNothing)
{
    TextLogWidget log;
    QSignalSpy appended(&log, &TextLogWidget::textAppended);
    log.append("50%\r");
    // The return from the first append is still pending here. An empty append must neither carry
    // it out, which would lose the "50%", nor emit textAppended.
    log.append(QString());
    EXPECT_EQ(appended.count(), 1);
    EXPECT_EQ(storedLines(log), QStringList{"50%"});
}

TEST(TextLogWidget, WidestFollowsDroppedLinesWithoutRescan)
{
    TextLogWidget log;
    log.setMaximumLines(2);
    // Three lines against a limit of two, so the first, widest one is dropped at once. The width
    // counts one column beyond the text: 2 + 1 for "ab", and 8 + 1 once the tab has taken "cd" to
    // column 8.
    log.append(QString(50, 'x') + "\nab\ncd");
    EXPECT_EQ(log.widest(), 3); // the 50-column line went; widest is ab's
    log.append("\t");
    EXPECT_EQ(log.widest(), 9); // "cd" and a tab to the stop at column 8
}

// ---- trimming -----------------------------------------------------------------

class Trimming : public ::testing::Test
{
protected:
    // Fills the log exactly to its limit, so that each line added later drops one from the top. It
    // is shown because the tests depend on a real number of visible lines and on mouse positions.
    void SetUp() override
    {
        log.resize(400, 200);
        log.setMaximumLines(100);
        QStringList lines;
        for (int i = 0; i < 100; ++i)
            lines << QStringLiteral("line %1 word").arg(i);
        log.append(lines.join('\n'));
        log.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    }

    // Turns a text position into a widget point: a margin of 2 pixels, one pixel into the
    // character cell and half way down the row. It takes the stored column for the screen column,
    // which holds here because the lines have no codes or tabs, and the line must be in view.
    QPoint pointOf(TextPosition p) const
    {
        return QPoint(2 + (p.column - log.leftColumn()) * log.characterWidth() + 1,
                      2 + (p.line - log.topLine()) * log.lineSpacing() + log.lineSpacing() / 2);
    }

    TextLogWidget log;
};

TEST_F(Trimming, SelectionMovesUpWithItsText)
{
    ASSERT_EQ(log.lineCount(), 100);
    log.selectLineRange(0, 0);
    log.selectLine(10);
    EXPECT_EQ(log.selectionFrom(), (TextPosition{10, 0}));
    log.append("\nnew");
    EXPECT_EQ(log.lineCount(), 100);
    EXPECT_EQ(log.lineText(0), "line 1 word");
    EXPECT_EQ(log.selectionFrom(), (TextPosition{9, 0}));
    EXPECT_EQ(log.selectionTo(), (TextPosition{10, 0}));
}

TEST_F(Trimming, EndOnDroppedLineGoesToOrigin)
{
    log.selectLineRange(0, 3);
    log.append("\nnew");
    EXPECT_EQ(log.selectionFrom(), (TextPosition{0, 0}));
    EXPECT_EQ(log.selectionTo(), (TextPosition{2, 0}));
}

TEST_F(Trimming, ViewAtEndStaysAtEndOtherwiseKeepsItsText)
{
    EXPECT_TRUE(log.isAtEnd());
    log.append("\nnew");
    EXPECT_TRUE(log.isAtEnd());
    // At the end means that the last line is the lowest visible one, so the top line is the line
    // count less the visible lines.
    EXPECT_EQ(log.topLine(), log.lineCount() - log.visibleLines());

    log.setTopLine(20);
    ASSERT_FALSE(log.isAtEnd());
    // Once a line is dropped this text has index 19, so the top line must go down by one as well
    // for the view to stand still.
    const QString shown = log.lineText(20);
    log.append("\nnewer");
    EXPECT_EQ(log.lineText(log.topLine()), shown);
}

TEST_F(Trimming, DragInProgressKeepsSelectingTheSameText)
{
    log.setTopLine(0);
    ASSERT_FALSE(log.isAtEnd());
    // Double-click "word" on line 10, then hold the mouse there while a
    // line is dropped: the word selection stays on the same word.
    const TextPosition word{10, 9};
    QTest::mouseDClick(&log, Qt::LeftButton, Qt::NoModifier, pointOf(word));
    ASSERT_TRUE(log.isSelecting());
    QTest::mouseMove(&log, pointOf(TextPosition{10, 10}));
    // Called directly, so that the selection is brought up to date without waiting for the timer.
    log.mouseTick();
    EXPECT_EQ(log.textBetween(log.selectionFrom(), log.selectionTo()), "word");

    log.append("\nnew");
    log.mouseTick();
    // The two ends of a selection are not in text order while dragging, so the earlier one is
    // looked up. Only that end is checked, because the view is already at the top and cannot
    // follow: the unmoved pointer now lies over other text.
    const TextPosition first = std::min(log.selectionFrom(), log.selectionTo());
    EXPECT_EQ(first, (TextPosition{9, 8}));
    EXPECT_EQ(log.lineText(first.line).mid(first.column, 4), "word");
    QTest::mouseRelease(&log, Qt::LeftButton, Qt::NoModifier, pointOf(word));
    EXPECT_FALSE(log.isSelecting());
}

TEST(TextLogWidget, RemovingTheLimitDropsNothing)
{
    TextLogWidget log;
    log.append("a\nb\nc");
    // Zero stands for no limit, not for keeping no lines.
    log.setMaximumLines(0);
    EXPECT_EQ(log.lineCount(), 3);
}

// ---- search -------------------------------------------------------------------

struct SearchCase
{
    const char *name;
    const char *pattern;
    const char *text;
    // Index to start at. Forwards a match must begin there or later, backwards there or earlier.
    int from;
    bool forwards;
    bool wholeWords;
    int expected;
    // Stays "untouched" where no match is expected.
    const char *matched;
};

class SearchRegExp : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(SearchRegExp, FindsTheRightMatch)
{
    const SearchCase &c = GetParam();
    // Preset so that a failed search can be seen to leave the caller's string alone.
    QString matched = "untouched";
    EXPECT_EQ(searchRegExp(QRegularExpression(c.pattern), c.text, c.from, c.forwards,
                           c.wholeWords, &matched),
              c.expected);
    EXPECT_EQ(matched, c.matched);
}

// A pattern such as "x*" also matches the empty string, and those matches are passed over: in
// "aaxa" it matches nothing at 0 and 1, so the answer is 2. For whole words the underscore counts
// as a letter, so "foobar_foo" has no match, while "foobar foo" has one at 7. Backwards from 5,
// the foo at 2 is taken, as the one at 6 begins too late.
INSTANTIATE_TEST_SUITE_P(
    TextLog, SearchRegExp,
    ::testing::Values(
        SearchCase{"Forwards", "foo", "a foo foo", 0, true, false, 2, "foo"},
        SearchCase{"ForwardsFromIndex", "foo", "a foo foo", 3, true, false, 6, "foo"},
        SearchCase{"Backwards", "foo", "a foo foo", 8, false, false, 6, "foo"},
        SearchCase{"BackwardsStartsAtOrBefore", "foo", "a foo foo", 5, false, false, 2, "foo"},
        SearchCase{"FromMinusOne", "foo", "foo", -1, true, false, -1, "untouched"},
        SearchCase{"EmptyMatchesSkipped", "x*", "aaxa", 0, true, false, 2, "x"},
        SearchCase{"EmptyMatchesSkippedBackwards", "x*", "axaa", 3, false, false, 1, "x"},
        SearchCase{"WholeWordSkipsPart", "foo", "foobar foo", 0, true, true, 7, "foo"},
        SearchCase{"WholeWordBackwards", "foo", "foo foobar", 9, false, true, 0, "foo"},
        SearchCase{"WholeWordNone", "foo", "foobar_foo", 0, true, true, -1, "untouched"},
        SearchCase{"NoMatch", "zz", "abc", 0, true, false, -1, "untouched"}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

TEST(TextLogWidget, FindWrapsOnceAndStopsWhenNoOtherMatch)
{
    TextLogWidget log;
    // The append leaves the cursor at the end of the last line, so a forward search finds nothing
    // ahead and has to wrap.
    log.append("alpha\nbeta foo\ngamma\nfoo delta");
    const QRegularExpression foo("foo");
    ASSERT_TRUE(log.search(foo, false, false)); // from the end: wraps to the top
    EXPECT_EQ(log.selectionFrom(), (TextPosition{1, 5}));
    EXPECT_EQ(log.selectionTo(), (TextPosition{1, 8}));
    // Goes on from the end of the selected match with the pattern of the last search, so none is
    // given.
    log.findNext();
    EXPECT_EQ(log.selectionFrom(), (TextPosition{3, 0}));
    log.findPrev(); // from column 0: goes on in the previous line
    EXPECT_EQ(log.selectionFrom(), (TextPosition{1, 5}));

    TextLogWidget single;
    single.append("x foo\ny");
    ASSERT_TRUE(single.search(foo, false, false));
    // The search comes round to the match already selected. That counts as no other match, so it
    // returns false and leaves the selection as it was.
    EXPECT_FALSE(single.search(foo, false, false));
    EXPECT_EQ(single.selectionFrom(), (TextPosition{0, 2}));
    EXPECT_FALSE(single.search(QRegularExpression("zzz"), true, false));
    EXPECT_EQ(single.selectionFrom(), (TextPosition{0, 2}));
}

TEST(TextLogWidget, FindWithoutDialogFactoryDoesNothing)
{
    // The library registers the editor tools' dialog as it loads.
    const TextLogWidget::FindDialogFactory registered = TextLogWidget::findDialogFactory();
    TextLogWidget::setFindDialogFactory(nullptr);
    // The factory is shared by all logs. The guard puts it back however the test ends.
    const auto restore = qScopeGuard([registered] { TextLogWidget::setFindDialogFactory(registered); });
    TextLogWidget log;
    log.find();
    log.findNext(); // no earlier search: nothing
    EXPECT_FALSE(log.hasSelection());
}

// ---- copy ---------------------------------------------------------------------

TEST(TextLogWidget, CopySpanningThreeLinesHoldsTwoLineFeeds)
{
    TextLogWidget log;
    log.append("one\ntwo\nthree");
    // Marks the clipboard as holding a block, as if from an earlier copy. Copying from the log has
    // to clear the mark, since its text is made of plain lines.
    ZorvanClipboard::instance()->setBlock(true);
    log.selectAll();
    log.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "one\ntwo\nthree");
    EXPECT_FALSE(ZorvanClipboard::instance()->isBlock());
}

TEST(TextLogWidget, CopyWithoutStoredCodes)
{
    TextLogWidget log;
    log.append(TextlogwidgetEsc + "[31mred");
    // Only what copy writes changes; the store keeps its codes, so the same selection later copies
    // with them.
    log.setCopyAsStored(false);
    log.selectAll();
    log.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "red");
    log.setCopyAsStored(true);
    log.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), TextlogwidgetEsc + "[31mred");
}

// ---- scrolling ----------------------------------------------------------------

class Scrolling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log.resize(300, 150);
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("line %1").arg(i);
        log.append(lines.join('\n'));
        log.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
        // Starts well away from both ends, so that scrolling up or down is not cut short.
        log.setTopLine(50);
    }

    // Qt reports 120 for one notch of a usual wheel, negative for scrolling down. The pixel delta
    // is left empty, so the angle is all the log has to go by. The event is sent directly and has
    // been handled by the time this returns.
    void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(10, 10);
        QWheelEvent event(at, log.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&log, &event);
    }

    TextLogWidget log;
};

TEST_F(Scrolling, NotchScrollsFourLines)
{
    wheel(-120);
    EXPECT_EQ(log.topLine(), 54);
    wheel(120);
    EXPECT_EQ(log.topLine(), 50);
}

TEST_F(Scrolling, SmallDeltasAddUp)
{
    // Eight times 15 make one notch of 120 and so four lines. Each event alone is worth half a
    // line, so the log must carry the rest over instead of rounding it away.
    for (int i = 0; i < 8; ++i)
        wheel(-15);
    EXPECT_EQ(log.topLine(), 54);
}

TEST_F(Scrolling, CtrlWheelScrollsAPage)
{
    ASSERT_GT(log.visibleLines(), 1);
    // With Ctrl one notch moves by the number of visible lines in place of four.
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(log.topLine(), 50 + log.visibleLines());
}

TEST_F(Scrolling, PageUpAtTopAndPageDownAtEndDoNotMove)
{
    log.setTopLine(0);
    QSignalSpy moving(&log, &TextLogWidget::contentsMoving);
    QTest::keyClick(&log, Qt::Key_PageUp);
    // The signal announces a real move only; a key press that leaves the top line where it is must
    // not emit it.
    EXPECT_EQ(moving.count(), 0);
    QTest::keyClick(&log, Qt::Key_PageDown);
    EXPECT_EQ(moving.count(), 1);
    EXPECT_EQ(log.topLine(), log.visibleLines());
    // Far past the last line, so the top line is held at the last full page and the page down that
    // follows has nowhere to go.
    log.setTopLine(1000);
    moving.clear();
    log.pageDown();
    EXPECT_EQ(moving.count(), 0);
}

TEST_F(Scrolling, BarsFollowTheStore)
{
    EXPECT_TRUE(log.verticalBar()->isVisible());
    EXPECT_FALSE(log.horizontalBar()->isVisible());
    // Goes onto the last line, which has no line feed, and makes it far wider than the 300 pixels.
    // The corner box fills the gap where the two bars meet, so it appears with the second bar.
    log.append(QString(200, 'w'));
    EXPECT_TRUE(log.horizontalBar()->isVisible());
    EXPECT_TRUE(log.cornerBox()->isVisible());
    // The scroll bar's value is a top line, so its largest value is the top line that puts the
    // last line at the bottom.
    EXPECT_EQ(log.verticalBar()->maximum(), log.lineCount() - log.visibleLines());
}

// What a log is given before it first shows.
struct BeforeShowingCase
{
    const char *name;
    bool clear;
    int lines;
    // Number of letters added to each line, to make it wider than the log or not.
    int width;
};

class BeforeShowing : public ::testing::TestWithParam<BeforeShowingCase>
{
protected:
    // Puts one log through the row's steps; all three logs get exactly the same, so any difference
    // in layout comes from when the font was loaded.
    static void give(TextLogWidget &log)
    {
        const BeforeShowingCase &row = GetParam();
        log.resize(300, 150);
        if (row.clear)
            log.clear();
        QStringList lines;
        for (int i = 0; i < row.lines; ++i)
            lines << QStringLiteral("line %1 ").arg(i) + QString(row.width, QLatin1Char('w'));
        // A row without lines makes no append at all, so "Cleared" stands for a log that was only
        // emptied.
        if (!lines.isEmpty())
            log.append(lines.join('\n'));
    }
};

} // namespace

// A log that has never shown (a transcript behind a build log's results,
// cleared for each solution and given its lines) loads no font for what it
// is given; read, or shown, it is laid out as a log that had its font all
// along, and stays so as more text comes.
TEST_P(BeforeShowing, TextLoadsNoFontAndLaysOutAsWithTheFont)
{
    // The first log is asked for nothing until it is shown, the second is read before showing, and
    // the third is the model that both are compared with.
    TextLogWidget untouched;
    TextLogWidget read;
    TextLogWidget eager;
    eager.lineSpacing(); // the font from the start, laid out as text comes
    for (TextLogWidget *log : { &untouched, &read, &eager })
        give(*log);
    // Gives any posted layout work its chance to run, so that a font loaded late would be noticed
    // too.
    QCoreApplication::processEvents();
    // Qt sets this attribute once a widget is given a font of its own, so it tells whether the
    // fixed-width font has been loaded.
    EXPECT_FALSE(untouched.testAttribute(Qt::WA_SetFont)) << "the text loaded the fixed-width font";
    EXPECT_FALSE(read.testAttribute(Qt::WA_SetFont));

    const auto sameLayout = [&](TextLogWidget &log, const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(log.lineCount(), eager.lineCount());
        EXPECT_EQ(log.visibleLines(), eager.visibleLines());
        EXPECT_EQ(log.visibleColumns(), eager.visibleColumns());
        // Asks whether the bar would show if the log did. Plain isVisible() is false for every
        // child of a hidden window and would make the comparison empty.
        EXPECT_EQ(log.verticalBar()->isVisibleTo(&log), eager.verticalBar()->isVisibleTo(&eager));
        EXPECT_EQ(log.verticalBar()->maximum(), eager.verticalBar()->maximum());
        EXPECT_EQ(log.horizontalBar()->isVisibleTo(&log), eager.horizontalBar()->isVisibleTo(&eager));
        EXPECT_EQ(log.horizontalBar()->maximum(), eager.horizontalBar()->maximum());
        EXPECT_EQ(log.topLine(), eager.topLine());
        EXPECT_EQ(log.sizeHint(), eager.sizeHint());
        EXPECT_TRUE(log.testAttribute(Qt::WA_SetFont));
    };
    // Only the second log is read here: reading loads the font, and the first must still be
    // without it when it is shown.
    sameLayout(read, "read before showing");

    for (TextLogWidget *log : { &untouched, &read, &eager }) {
        log->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(log));
    }
    EXPECT_GT(eager.visibleLines(), 1);
    sameLayout(untouched, "shown");
    sameLayout(read, "read, then shown");
    // Over 80 characters are wider than 300 pixels, so even the log that was only cleared gets its
    // horizontal bar.
    for (TextLogWidget *log : { &untouched, &read, &eager })
        log->append(QStringLiteral("\nmore ") + QString(80, QLatin1Char('x')));
    sameLayout(untouched, "shown, more text");
    EXPECT_TRUE(untouched.horizontalBar()->isVisible());
}

// The rows cover an empty log, lines that fit, and lines that overflow both ways, so the bars are
// compared both hidden and shown.
INSTANTIATE_TEST_SUITE_P(
    Logs, BeforeShowing,
    ::testing::Values(BeforeShowingCase { "Cleared", true, 0, 0 },
                      BeforeShowingCase { "AFewShortLines", false, 3, 2 },
                      BeforeShowingCase { "ClearedThenManyWideLines", true, 60, 90 }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// ---- mouse and cursor -----------------------------------------------------------

TEST(TextLogWidget, MouseTickExtendsAHeldSelection)
{
    TextLogWidget log;
    log.resize(300, 150);
    log.append("hello world\nsecond line");
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    const int cw = log.characterWidth();
    const int ls = log.lineSpacing();
    // Presses on column 0, half way down the first row; the 2 is the margin around the text.
    QTest::mousePress(&log, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2 + ls / 2));
    // The move alone need not change the selection. Unlike the trimming test, this one leaves it
    // to the running timer to notice the new position.
    QTest::mouseMove(&log, QPoint(2 + 5 * cw, 2 + ls / 2));
    // The 50 ms tick does the work; allow it several periods.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.selectionTo() == TextPosition{0, 5}; }, 60000));
    EXPECT_EQ(log.textBetween(log.selectionFrom(), log.selectionTo()), "hello");
    QTest::mouseRelease(&log, Qt::LeftButton, Qt::NoModifier, QPoint(2 + 5 * cw, 2 + ls / 2));
    EXPECT_FALSE(log.isSelecting());
}

TEST(TextLogWidget, DoubleClickOnSpaceSelectsTheLine)
{
    TextLogWidget log;
    log.resize(300, 150);
    log.append("ab  cd\nnext");
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    const int cw = log.characterWidth();
    // Columns 2 and 3 are the spaces. A quarter of a cell into column 2 stays on that column even
    // if the position is rounded to the nearest one. With no word there the whole line is taken,
    // up to the start of the next.
    QTest::mouseDClick(&log, Qt::LeftButton, Qt::NoModifier,
                       QPoint(2 + 2 * cw + cw / 4, 2 + log.lineSpacing() / 2));
    EXPECT_EQ(log.selectionFrom(), (TextPosition{0, 0}));
    EXPECT_EQ(log.selectionTo(), (TextPosition{1, 0}));
    QTest::mouseRelease(&log, Qt::LeftButton);
}

TEST(TextLogWidget, PositionAtSkipsCodesAndTabs)
{
    TextLogWidget log;
    log.append(TextlogwidgetEsc + "[31mab\tc");
    const int cw = log.characterWidth();
    // Column 1 on screen is "b", which is index 6 of the stored text.
    EXPECT_EQ(log.positionAt(QPoint(2 + cw, 3)), (TextPosition{0, 6}));
    // Inside the tab's span: the index after the tab.
    EXPECT_EQ(log.positionAt(QPoint(2 + 4 * cw, 3)), (TextPosition{0, 8}));
    EXPECT_EQ(log.visualWidth(log.lineText(0), log.lineText(0).size()), 9);
}

TEST(TextLogWidget, CursorBlinksWhileFocused)
{
    // A flash time of zero or less means a cursor that does not blink, and the waits below would
    // run to their limit.
    if (QApplication::cursorFlashTime() <= 0)
        QApplication::setCursorFlashTime(1000);
    TextLogWidget log;
    log.resize(200, 100);
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    log.activateWindow();
    log.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.hasFocus(); }, 60000));
    EXPECT_TRUE(log.isCursorShown());
    // Half the flash time per phase; wait several phases at most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.isCursorShown(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.isCursorShown(); }, 60000));
    // Takes effect at once, although the cursor was in its shown phase just before.
    log.setCursorStyle(TextLogWidget::NoCursor);
    EXPECT_FALSE(log.isCursorShown());
}

// ---- context menu ----------------------------------------------------------------

class PickByText : public PopupMenuChooser
{
public:
    explicit PickByText(QString text) : m_text(std::move(text)) {}
    // Stands in for the user at the menu. A first pass records every item, and only then is the
    // wanted one looked up, so the lists are complete whichever item is picked. Returns its id, or
    // -1 if no item has the text.
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        for (int i = 0; i < menu->count(); ++i) {
            const int id = menu->idAt(i);
            texts << menu->text(id);
            enabled << menu->isItemEnabled(id);
        }
        for (int i = 0; i < menu->count(); ++i)
            if (menu->text(menu->idAt(i)) == m_text)
                return menu->idAt(i);
        return -1;
    }
    QStringList texts;
    QList<bool> enabled;

private:
    QString m_text;
};

TEST(TextLogWidget, ContextMenuOffersOwnItemsUntilSharedCommandsExist)
{
    TextLogWidget log;
    log.resize(200, 100);
    log.append("abc\ndef");
    PickByText chooser("Select &All");
    // The chooser is a local object behind a global setting, so it has to be taken out again
    // before the test returns.
    setTextLogMenuChooser(&chooser);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), log.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&log, &event);
    setTextLogMenuChooser(nullptr);
    EXPECT_EQ(chooser.texts, (QStringList{"&Copy", "&Paste", "Clea&r", "", "Select &All"}));
    // Nothing was selected when the menu was built, so Copy is off. The separator is recorded as
    // an empty text that counts as enabled.
    EXPECT_EQ(chooser.enabled, (QList<bool>{false, false, true, true, true}));
    EXPECT_EQ(log.selectionTo(), (TextPosition{1, 3})); // Select All ran
}

// ---- console ------------------------------------------------------------------

TEST(ConsoleWidget, PromptAndNewInputLines)
{
    ConsoleWidget console;
    console.setInputString("ignored"); // before startInput: nothing
    EXPECT_EQ(console.inputString(), "");
    // The empty first line takes the prompt. The second call finds a line with text in it and
    // begins a new one.
    console.startInput(">");
    EXPECT_EQ(storedLines(console), QStringList{">"});
    EXPECT_EQ(console.cursorPosition(), (TextPosition{0, 1}));
    console.startInput(">");
    EXPECT_EQ(storedLines(console), (QStringList{">", ">"}));
    console.setInputString("abc");
    EXPECT_EQ(console.lineText(1), ">abc");
    // The cursor column counts the prompt: one for ">" and three for "abc".
    EXPECT_EQ(console.cursorPosition(), (TextPosition{1, 4}));
    console.lineStart();
    // At the start of the input there is nothing to delete backwards; the prompt in front of it
    // must stay.
    console.deleteBack();
    EXPECT_EQ(console.inputString(), "abc");
    // Deletes ahead of the cursor, so "a" goes; the same call at the end of the input changes
    // nothing.
    console.del();
    EXPECT_EQ(console.inputString(), "bc");
    console.lineEnd();
    console.del();
    EXPECT_EQ(console.inputString(), "bc");
    console.deleteBack();
    EXPECT_EQ(console.inputString(), "b");
    EXPECT_EQ(console.cursorPosition(), (TextPosition{1, 2}));
}

TEST(ConsoleWidget, HistoryMenuListsNewestFirst)
{
    ConsoleWidget console;
    console.startInput(">");
    for (const char *entry : {"a", "b", "c"})
        console.addToHistory(entry);
    ZorvanPopupMenu menu;
    console.addHistoryMenu(&menu);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.text(menu.idAt(0)), "History");
    auto *submenu = qobject_cast<Q3PopupMenu *>(menu.findPopup(menu.idAt(0)));
    ASSERT_TRUE(submenu);
    QStringList listed;
    for (int i = 0; i < submenu->count(); ++i)
        listed << submenu->text(submenu->idAt(i));
    EXPECT_EQ(listed, (QStringList{"c", "b", "a"}));
    // Item ids count from the newest entry: "c" is 0 and "b" is 1, which is also the history index
    // expected below.
    submenu->findActionForId(1)->trigger();
    EXPECT_EQ(console.inputString(), "b");
    EXPECT_EQ(console.inputCursor(), 1);
    EXPECT_EQ(console.historyIndex(), 1);

    console.historySelected(7); // outside the history: nothing
    console.historySelected(-1);
    EXPECT_EQ(console.inputString(), "b");
    EXPECT_EQ(console.historyIndex(), 1);

    ConsoleWidget empty;
    // With no history not even an empty submenu is added.
    ZorvanPopupMenu none;
    empty.addHistoryMenu(&none);
    EXPECT_EQ(none.count(), 0);
}

TEST(ConsoleWidget, CompletionReplacesTheWord)
{
    ConsoleWidget console;
    console.startInput(">");
    console.setInputString("x=pri");
    QWidget popup;
    popup.installEventFilter(&console);
    console.setCompletionPopup(&popup);
    // The start is the index just before the word, here that of "=". What follows, "pri", gives
    // way to the completion and a space, so the cursor ends at 2 + 6 + 1 = 9.
    console.setCompletionStart(1);
    console.completionSelected("printf");
    EXPECT_EQ(console.inputString(), "x=printf ");
    EXPECT_EQ(console.inputCursor(), 9);
    EXPECT_FALSE(popup.isVisible());
}

TEST(ConsoleWidget, OverwriteShowsInTheCursor)
{
    ConsoleWidget console;
    console.setOverwrite(true);
    // Despite its name this does not flip the mode: it brings the cursor into line with the flag
    // set before it, a block for overwriting and an underline for inserting.
    console.overwriteToggle();
    EXPECT_EQ(console.cursorStyle(), TextLogWidget::BlockCursor);
    console.setOverwrite(false);
    console.overwriteToggle();
    EXPECT_EQ(console.cursorStyle(), TextLogWidget::UnderlineCursor);
}

TEST(TextView, PlainDiffViewSettings)
{
    TextView view;
    view.append(TextlogwidgetEsc + "[36mgrey");
    EXPECT_EQ(view.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(view.cursorStyle(), TextLogWidget::NoCursor);
    EXPECT_EQ(view.colour(6), QColor(160, 160, 164));
    EXPECT_EQ(view.colour(1), QColor(224, 0, 0));
    EXPECT_EQ(view.colour(5), QColor(240, 240, 240));
    view.selectAll();
    // The codes are left out here without setCopyAsStored(false) being called, as the view starts
    // out that way.
    view.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "grey");
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The four letters fit easily, so the bar is there regardless of the width of the text.
    EXPECT_TRUE(view.horizontalBar()->isVisible());
}

// WCAG contrast ratio of two colours, from 1 (none) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b)
{
    // Undoes the gamma curve of each channel, with a straight piece near black, and weighs the
    // results by how bright each colour looks. The weights add up to 1, so white gives 1 and black
    // 0.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    // The lighter colour goes on top, so the order of the arguments does not matter: black and
    // white give 1.05 / 0.05 = 21.
    return la > lb ? la / lb : lb / la;
}

// The plain diff marks differing lines with code 1: they must read on the
// view's base colour as well as plain text does, and still stand out from it.
TEST(TextView, DifferingTextReadsOnTheBase)
{
    TextView view;
    const QColor base = view.colour(7);
    // 4.5 is the WCAG minimum for normal text. On a white base the red (224, 0, 0) has a luminance
    // of about 0.16, which gives 1.05 / 0.21, or about 5.
    EXPECT_GE(contrastRatio(view.colour(1), base), 4.5);
    EXPECT_NE(view.colour(1), view.colour(0));
    view.append(TextlogwidgetEsc + "[31mdiffers" + TextlogwidgetEsc + "[30m");
    view.resize(200, 100);
    // Grabbing paints the view without showing it, so there is no window to wait for.
    const QImage image = view.grab().toImage();
    bool marked = false;
    for (int y = 0; y < image.height() && !marked; ++y)
        for (int x = 0; x < image.width() && !marked; ++x)
        {
            const QColor c = image.pixelColor(x, y);
            // The limits leave room for smoothed letter edges, where the red blends with the base;
            // the full (224, 0, 0) lies well within them.
            marked = c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_TRUE(marked);
}

} // namespace
