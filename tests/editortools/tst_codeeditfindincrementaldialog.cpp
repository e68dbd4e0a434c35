/*
 * Runs the incremental find bar on a real CodeEdit and reads the outcome from the editor's
 * selection, the status text and the bar's buttons. Setting the text searches from the position
 * where the bar opened, while keys sent to the line edit step through the matches or close the
 * bar. Closing deletes the bar later through the event queue, so the tests flush that queue before
 * checking that it is gone. The last tests open the bar through the editor's own commands.
 */
#include "editortools/codeeditfindincrementaldialog.h"

#include "common/findoptions.h"
#include "editor/codeedit.h"
#include "gui/fontscale.h"
#include "gui/zorvanlineedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Pos = CodeEditBufferPosition;

class IncrementalFindTest : public ::testing::Test
{
protected:
    IncrementalFindTest() { edit.resize(600, 400); }

    // The text and caret must be in place before the bar is built, because the place where it
    // opens is the start of each later search.
    CodeEditFindIncrementalDialog *open(const QStringList &lines, Pos caret)
    {
        edit.setText(lines.join('\n'));
        edit.setCaret(caret);
        bar = new CodeEditFindIncrementalDialog(&edit, &edit);
        bar->show();
        return bar;
    }

    QString selected() const { return edit.selectedText(); }

    // sendEvent() delivers at once and straight to the line edit, so the result can be checked on
    // the next line and keyboard focus does not matter.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(bar->lineEdit(), &event);
    }
    void release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(bar->lineEdit(), &event);
    }
    // Deferred deletions run only when their events are processed, so they are flushed here. The
    // QPointer becomes null once the bar is destroyed, which makes this false for a bar still
    // open.
    bool closed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return bar.isNull();
    }

    testsupport::FindOptions env;
    CodeEdit edit;
    QPointer<CodeEditFindIncrementalDialog> bar;
};

TEST_F(IncrementalFindTest, EveryKeystrokeSearchesFromWhereTheBarOpened)
{
    // "ab" starts at columns 1, 4 and 7, and only the last is followed by "c". The match may
    // therefore stay at 1 for "a" and "ab" and must jump to 7 for "abc".
    open({"xab ab abc"}, {0, 0});
    bar->lineEdit()->setText("a");
    EXPECT_EQ(edit.core().selectionFirst(), Pos(0, 1));
    bar->lineEdit()->setText("ab");
    // Not one column on from the last match, which would skip it.
    EXPECT_EQ(edit.core().selectionFirst(), Pos(0, 1));
    bar->lineEdit()->setText("abc");
    EXPECT_EQ(edit.core().selectionFirst(), Pos(0, 7));
    EXPECT_EQ(bar->lineEdit()->statusText(), "1 of 1");
    EXPECT_EQ(bar->startPosition(), Pos(0, 0));
}

TEST_F(IncrementalFindTest, EmptyingTheTextRestoresTheCaretAndClearsTheHighlight)
{
    open({"one ab", "two ab"}, {0, 2});
    bar->lineEdit()->setText("ab");
    EXPECT_EQ(edit.core().selectionFirst(), Pos(0, 4));
    EXPECT_FALSE(edit.occurrencePattern().pattern().isEmpty());
    EXPECT_TRUE(bar->nextButton()->isEnabled());
    // Clearing goes back to column 2, where the bar opened, and not to the match at column 4.
    bar->lineEdit()->clear();
    EXPECT_EQ(edit.caret(), Pos(0, 2));
    EXPECT_FALSE(edit.hasSelection());
    EXPECT_TRUE(edit.occurrencePattern().pattern().isEmpty());
    EXPECT_FALSE(bar->nextButton()->isEnabled());
    EXPECT_FALSE(bar->previousButton()->isEnabled());
}

TEST_F(IncrementalFindTest, AMissSaysNoMatchAndLeavesTheCaretAtTheStart)
{
    // The caret starts at column 1 so that a jump to the start of the document would be noticed.
    open({"abc"}, {0, 1});
    bar->lineEdit()->setText("zz");
    EXPECT_EQ(bar->lineEdit()->statusText(), "No match");
    EXPECT_EQ(edit.caret(), Pos(0, 1));
    EXPECT_TRUE(edit.occurrencePattern().pattern().isEmpty());
}

TEST_F(IncrementalFindTest, OneMatchDisablesTheArrowsButTabStillSteps)
{
    open({"only one"}, {0, 0});
    bar->lineEdit()->setText("one");
    EXPECT_FALSE(bar->nextButton()->isEnabled());
    // The keys work even with the arrow buttons disabled. With a single match the step wraps onto
    // the same one, but it still turns navigating() on.
    press(Qt::Key_Tab);
    EXPECT_TRUE(bar->navigating());
    EXPECT_EQ(selected(), "one");
    EXPECT_EQ(edit.core().selectionFirst(), Pos(0, 5));
    EXPECT_FALSE(closed());
}

TEST_F(IncrementalFindTest, TabAndShiftTabStepThroughTheMatchesAndWrap)
{
    // The matches are at {0, 0}, {0, 5} and {1, 0}. Tab, F3 and Ctrl+G each go one forward, the
    // third step wrapping from 3 to 1, and Shift+Tab wraps back to 3.
    open({"ab x ab", "ab"}, {0, 0});
    bar->lineEdit()->setText("ab");
    EXPECT_EQ(bar->lineEdit()->statusText(), "1 of 3");
    press(Qt::Key_Tab);
    EXPECT_EQ(bar->lineEdit()->statusText(), "2 of 3");
    press(Qt::Key_F3);
    EXPECT_EQ(bar->lineEdit()->statusText(), "3 of 3");
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(bar->lineEdit()->statusText(), "1 of 3");
    // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with a modifier.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(bar->lineEdit()->statusText(), "3 of 3");
    EXPECT_EQ(edit.core().selectionFirst(), Pos(1, 0));
    EXPECT_TRUE(env.findHistory.value.value().contains("ab"));
}

TEST_F(IncrementalFindTest, LeftMovesInTheTextUntilATabAndThenCloses)
{
    open({"ab ab"}, {0, 0});
    bar->lineEdit()->setText("ab");
    press(Qt::Key_Left);
    EXPECT_FALSE(closed());
    EXPECT_EQ(bar->lineEdit()->cursorPosition(), 1);
    press(Qt::Key_Tab);
    // After a Tab the same key closes the bar instead of moving the cursor, and the editor keeps
    // the match reached, at column 3.
    press(Qt::Key_Left);
    EXPECT_TRUE(closed());
    EXPECT_EQ(edit.core().selectionFirst(), Pos(0, 3));
}

struct AltCase
{
    const char *name;
    bool withN;
    bool closes;
};

class IncrementalFindAlt : public IncrementalFindTest, public ::testing::WithParamInterface<AltCase>
{
};

TEST_P(IncrementalFindAlt, OnlyAltAloneClosesTheBar)
{
    open({"ab"}, {0, 0});
    press(Qt::Key_Alt, Qt::AltModifier);
    if (GetParam().withN) {
        press(Qt::Key_N, Qt::AltModifier);
        release(Qt::Key_N, Qt::AltModifier);
    }
    // Sent without the modifier, since Alt is no longer down when its own release arrives.
    release(Qt::Key_Alt);
    EXPECT_EQ(closed(), GetParam().closes);
    // The condition also protects the access: bar is null once it has closed.
    if (!GetParam().closes)
        EXPECT_EQ(bar->altState(), CodeEditFindIncrementalDialog::AltNone);
}

INSTANTIATE_TEST_SUITE_P(Keys, IncrementalFindAlt,
                         ::testing::Values(AltCase {"altAlone", false, true},
                                           AltCase {"altWithN", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IncrementalFindTest, CountAndNumberFollowTheSelection)
{
    // Built by hand instead of through open(), which sets a caret, because the selection has to
    // exist before the bar does.
    edit.setText("ab ab ab\nxab");
    edit.core().setSelection({0, 3}, {0, 5}, true);
    bar = new CodeEditFindIncrementalDialog(&edit, &edit);
    env.matchCase.value.setValue(true);
    bar->setFindText("AB");
    // The opening text is counted literally and whatever the case.
    EXPECT_EQ(edit.countFindMatches(), 4);
    EXPECT_EQ(edit.currentFindMatchNumber(), 2);
    EXPECT_EQ(bar->lineEdit()->statusText(), "2 of 4");
    EXPECT_EQ(bar->lineEdit()->text(), "AB");
    EXPECT_EQ(edit.core().selectionFirst(), Pos(0, 3));
    EXPECT_TRUE(bar->nextButton()->isEnabled());
    edit.deselect();
    EXPECT_EQ(edit.currentFindMatchNumber(), 0);
}

TEST_F(IncrementalFindTest, TheEditorOpensTheBarOnTheCaretWord)
{
    edit.setText("int value;\nvalue = VALUE;");
    // Inside the second of three matches: {0, 4}, {1, 0} and, ignoring case, {1, 8}. Hence "2 of
    // 3".
    edit.setCaret({1, 2});
    edit.findIncremental();
    auto *opened = qobject_cast<CodeEditFindIncrementalDialog *>(edit.incrementalFinder());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->lineEdit()->text(), "value");
    EXPECT_EQ(opened->matchCount(), 3);
    EXPECT_EQ(opened->lineEdit()->statusText(), "2 of 3");
    EXPECT_EQ(opened->width(), scaledToFont(350, opened));
    opened->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The editor must forget the bar once it is deleted, or its pointer would dangle.
    EXPECT_EQ(edit.incrementalFinder(), nullptr);
}

} // namespace

#include "mainwindow/zorvanwindow.h"

namespace {

TEST_F(IncrementalFindTest, InFindModeTheFindCommandOpensTheBar)
{
    // The window is not handed to the editor. Its find mode alone makes find() open the bar, and
    // the caret word supplies the text.
    ZorvanWindow window;
    window.setFindMode(true);
    edit.setText("alpha beta");
    edit.find();
    ASSERT_NE(edit.incrementalFinder(), nullptr);
    EXPECT_EQ(static_cast<CodeEditFindIncrementalDialog *>(edit.incrementalFinder())
                  ->lineEdit()->text(),
              "alpha");
}

} // namespace
