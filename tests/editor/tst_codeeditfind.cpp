/*
 * Drives a real CodeEdit widget through its search, replace, mark, go-to and function-jump
 * commands, then checks the text, caret, selection and emitted signals. The shared fixture holds
 * the widget and a find-options environment whose histories feed the commands that take no
 * explicit parameters. Parameterised suites build on that fixture and take their inputs and
 * expected results from tables of cases. Positions are zero-based line and column pairs, while the
 * go-to commands and bookmarks count lines from one. Signal spies have to be attached before the
 * command under test, because they record only what is emitted afterwards.
 */
#include "common/findoptions.h"
#include "editor/codeedit.h"
#include "editortools/codeeditfinddialog.h"
#include "editortools/findcombobox.h"
#include "editortools/historymanager.h"
#include "gui/inputdialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using CodeeditfindPos = CodeEditBufferPosition;

class FindTest : public ::testing::Test
{
protected:
    void SetUp() override { edit.resize(600, 400); }
    void setLines(const QStringList &lines) { edit.setText(lines.join(QLatin1Char('\n'))); }
    QStringList lines() const { return edit.text().split(QLatin1Char('\n')); }
    static FindParameters parameters(const QString &text, int flags,
                                     const QString &replacement = QString())
    {
        FindParameters p;
        p.findText = text;
        p.replaceText = replacement;
        p.flags = flags;
        return p;
    }

    // Declared before the editor, so it is constructed first and destroyed last; the editor can
    // rely on it for its whole life.
    testsupport::FindOptions env;
    CodeEdit edit;
};

// After the first hit the caret is at column 2, yet the second search, although given that caret,
// must find columns 1 to 3. The search therefore has to start one column past the start of the
// selected match, not at the position passed in; starting at column 2 would give 2 to 4 and skip
// the overlapping match.
TEST_F(FindTest, ASelectedMatchMovesTheNextSearchOneColumnOnSoMatchesOverlap)
{
    setLines({"aaaa"});
    edit.setCaret({0, 0});
    const FindParameters p = parameters(QStringLiteral("aa"), 0);
    ASSERT_TRUE(edit.find(edit.caret(), p.findText, p));
    EXPECT_EQ(edit.core().selectionFirst(), CodeeditfindPos(0, 0));
    EXPECT_EQ(edit.core().selectionLast(), CodeeditfindPos(0, 2));
    ASSERT_TRUE(edit.find(edit.caret(), p.findText, p));
    EXPECT_EQ(edit.core().selectionFirst(), CodeeditfindPos(0, 1));
    EXPECT_EQ(edit.core().selectionLast(), CodeeditfindPos(0, 3));
    EXPECT_EQ(edit.caret(), CodeeditfindPos(0, 3));
}

// One search from a given start, with the exact note and error texts expected in order; an empty
// list means that signal must stay silent.
struct WrapCase
{
    const char *name;
    int flags;
    CodeeditfindPos start;
    bool found;
    QStringList notes;
    QStringList errors;
};

class FindWrapping : public FindTest, public ::testing::WithParamInterface<WrapCase>
{
};

// Report is added to the flags of each case, so a case without notes or errors shows silence
// despite reporting being on. The first message must be "Ready" whether or not the search
// succeeds.
TEST_P(FindWrapping, ReportsPassingTheEndAndFailures)
{
    const WrapCase &c = GetParam();
    setLines({"x foo", "y", "zfoo"});
    QSignalSpy notes(&edit, &CodeEdit::note);
    QSignalSpy errors(&edit, &CodeEdit::error);
    QSignalSpy messages(&edit, &CodeEdit::message);
    const FindParameters p = parameters(QStringLiteral("foo"), c.flags | FindParameters::Report);
    EXPECT_EQ(edit.find(c.start, p.findText, p), c.found);
    QStringList noteTexts;
    for (const QList<QVariant> &args : notes)
        noteTexts << args.at(0).toString();
    QStringList errorTexts;
    for (const QList<QVariant> &args : errors)
        errorTexts << args.at(0).toString();
    EXPECT_EQ(noteTexts, c.notes);
    EXPECT_EQ(errorTexts, c.errors);
    ASSERT_GE(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("Ready"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindWrapping,
    ::testing::Values(
        WrapCase {"forwardWrapsToTheMatchBeforeTheStart", FindParameters::Wrap, {2, 2}, true,
                  {"Passed the end of file"}, {}},
        WrapCase {"backwardWrapsToTheLastLine", FindParameters::Wrap | FindParameters::Backwards,
                  {0, 0}, true, {"Passed the start of file"}, {}},
        WrapCase {"withoutWrapFailsSilently", 0, {2, 2}, false, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// With Wrap set the search covers the whole text, so here failure means the text is absent, and
// exactly one error quoting it is expected.
TEST_F(FindTest, AMissingTextIsReportedAsAnError)
{
    setLines({"abc", "def"});
    QSignalSpy errors(&edit, &CodeEdit::error);
    const FindParameters p =
        parameters(QStringLiteral("zz"), FindParameters::Report | FindParameters::Wrap);
    EXPECT_FALSE(edit.find({1, 1}, p.findText, p));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Can't find 'zz'"));
}

struct ReplaceCase
{
    const char *name;
    QStringList before;
    FindParameters parameters;
    QStringList after;
    QString message;
};

class ReplaceAll : public FindTest, public ::testing::WithParamInterface<ReplaceCase>
{
};

// The undo count is read after the text is loaded, so loading does not affect the comparison.
// However many matches are replaced, the count must rise by exactly one, and a single undo must
// restore the original lines.
TEST_P(ReplaceAll, ReplacesEveryMatchInOneUndoStep)
{
    const ReplaceCase &c = GetParam();
    setLines(c.before);
    const int undoBefore = edit.core().undoCount();
    QSignalSpy messages(&edit, &CodeEdit::message);
    edit.replaceAll(c.parameters);
    EXPECT_EQ(lines(), c.after);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().at(0).toString(), c.message);
    ASSERT_EQ(edit.core().undoCount(), undoBefore + 1);
    edit.undo();
    EXPECT_EQ(lines(), c.before);
}

// A free function because the case table below sits at namespace scope, where the fixture's
// protected helper is not accessible.
FindParameters replacing(const char *text, const char *replacement, int flags)
{
    FindParameters p;
    p.findText = QString::fromUtf8(text);
    p.replaceText = QString::fromUtf8(replacement);
    p.flags = flags;
    return p;
}

// Replaced text is not searched again, and the message counts matches, not lines: "x x" and "ax"
// give 3. In "abab" the two matches "ab" each become "ba". The last case covers the singular
// wording and an empty replacement, which deletes the match.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAll,
    ::testing::Values(
        ReplaceCase {"literalEverywhere", {"x x", "ax"}, replacing("x", "yy", 0),
                     {"yy yy", "ayy"}, "3 occurrences have been replaced."},
        ReplaceCase {"capturesSwap", {"abab"},
                     replacing("(a)(b)", "\\2\\1", FindParameters::RegularExpression), {"baba"},
                     "2 occurrences have been replaced."},
        ReplaceCase {"wholeWordsOnly", {"a ab a"},
                     replacing("a", "c", FindParameters::WholeWord | FindParameters::MatchCase),
                     {"c ab c"}, "2 occurrences have been replaced."},
        ReplaceCase {"oneOccurrence", {"q", "xyz"}, replacing("y", "", 0), {"q", "xz"},
                     "1 occurrence has been replaced."}),
    [](const auto &info) { return std::string(info.param.name); });

// Runs the real replace dialog over the editor: the script ticks "Replace in
// selection", presses Replace All and closes the dialog.
TEST_F(FindTest, ReplaceAllInASelectionWhoseLastLineGrowsKeepsItCovered)
{
    setLines({"x1 x", "x2 x", "x3 x"});
    edit.setSelection({0, 1}, {1, 3}, true);
    env.findHistory.value.addToHistory(QStringLiteral("x"));
    env.replaceHistory.value.addToHistory(QStringLiteral("long"));
    bool ran = false;
    // Queued before the dialog opens, because the call that opens it does not return until the
    // dialog closes; the timer fires inside the dialog's own event loop. A failed assertion leaves
    // only the lambda, so the flag tells the outer test whether the script got through the
    // replacement.
    QTimer::singleShot(0, &edit, [&] {
        auto *dialog = edit.findChild<CodeEditFindDialog *>(QStringLiteral("find-dialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->inSelectionBox(), nullptr);
        dialog->inSelectionBox()->setChecked(true);
        dialog->replaceAllClicked();
        ran = true;
        dialog->reject();
    });
    edit.replace();
    ASSERT_TRUE(ran);
    EXPECT_EQ(lines(), QStringList({"x1 long", "long2 x", "x3 x"}));
    EXPECT_EQ(edit.core().selectionFirst(), CodeeditfindPos(0, 1));
    // The end moves with the replacement on its line: "x" to "long" adds three characters, so
    // column 3 becomes 6.
    EXPECT_EQ(edit.core().selectionLast(), CodeeditfindPos(1, 6));
}

// The selected "abc" does not match "x" but is replaced all the same. The line shrinks by two
// characters, which moves the following "x" from column 4 to column 2, where it ends up selected.
TEST_F(FindTest, ReplaceNextReplacesASelectionThatIsNoMatchThenFindsTheNext)
{
    setLines({"abc x", "x"});
    env.findHistory.value.addToHistory(QStringLiteral("x"));
    env.replaceHistory.value.addToHistory(QStringLiteral("Y"));
    edit.setSelection({0, 0}, {0, 3}, true);
    edit.replaceNext();
    EXPECT_EQ(lines(), QStringList({"Y x", "x"}));
    EXPECT_EQ(edit.core().selectionFirst(), CodeeditfindPos(0, 2));
    EXPECT_EQ(edit.core().selectionLast(), CodeeditfindPos(0, 3));
}

// The reported number counts lines, not matches: four "a" characters on two lines give 2. A search
// without matches still reports, with a count of 0.
TEST_F(FindTest, MarkAllBookmarksEachLineWithAMatchOnce)
{
    setLines({"a a a", "b", "xa"});
    QSignalSpy messages(&edit, &CodeEdit::message);
    edit.markAll(parameters(QStringLiteral("a"), 0));
    auto marked = [this](int line) {
        return (edit.core().buffer().lineAt(line)->flags() & CodeEditLine::Bookmark) != 0;
    };
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2));
    EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("2 occurrences have been marked."));
    edit.markAll(parameters(QStringLiteral("zz"), 0));
    EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("0 occurrences have been marked."));
}

// ---------------------------------------------------------------------------
// Go to

TEST_F(FindTest, GotoLineWithATextFindsItOnTheLineOrTheNext)
{
    setLines({"zero", "  one", "two here", "three"});
    edit.gotoLine(2, QStringLiteral("here"));
    EXPECT_EQ(edit.caret(), CodeeditfindPos(2, 4));
    // Neither the requested line nor the next holds the text, so the caret goes to the requested
    // line itself.
    edit.gotoLine(1, QStringLiteral("absent"));
    EXPECT_EQ(edit.caret(), CodeeditfindPos(0, 0));
    // Without a text the caret skips the indentation and lands on the first non-blank column.
    edit.gotoLine(2);
    EXPECT_EQ(edit.caret(), CodeeditfindPos(1, 2));
    edit.gotoLineAndSelect(3, QStringLiteral("here"));
    EXPECT_EQ(edit.core().selectionFirst(), CodeeditfindPos(2, 4));
    EXPECT_EQ(edit.core().selectionLast(), CodeeditfindPos(2, 8));
}

struct PutCursorCase
{
    const char *name;
    CodeeditfindPos caret;
    const char *text; // null: the position form
    int position;
    int length;
    CodeeditfindPos after;
    const char *pattern; // the occurrence pattern's text afterwards; null: not asked
};

class PutCursorOn : public FindTest, public ::testing::WithParamInterface<PutCursorCase>
{
};

// The pattern is preset to "old" so a case can tell whether the call replaced it or left it alone.
// The comparison uses the escaped text, since the highlighted text is matched literally.
TEST_P(PutCursorOn, PutsTheCaretOnTheTextAndHighlightsIt)
{
    const PutCursorCase &c = GetParam();
    setLines({"int alpha = 1;", "  beta(alpha);", "  (x)"});
    edit.setCaret(c.caret);
    edit.setOccurrencePattern(QRegularExpression(QStringLiteral("old")), false);
    if (c.text)
        edit.putCursorOn(QString::fromLatin1(c.text));
    else
        edit.putCursorOn(c.position, c.length);
    EXPECT_EQ(edit.caret(), c.after);
    if (c.pattern)
        EXPECT_EQ(edit.occurrencePattern().pattern(),
                  QRegularExpression::escape(QString::fromLatin1(c.pattern)));
}

// The caret line is tried first, then the line above: "alpha" is on both, and the caret line wins
// at column 7. "(x)" on the line below is not found, so caret and pattern stay as they were. A
// position is a column on the caret line, and a length of -2 counts as zero, leaving an empty
// pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, PutCursorOn,
    ::testing::Values(
        PutCursorCase {"OnTheCaretLine", CodeeditfindPos(1, 0), "alpha", 0, 0, CodeeditfindPos(1, 7), "alpha"},
        PutCursorCase {"OnTheLineAbove", CodeeditfindPos(1, 0), "= 1", 0, 0, CodeeditfindPos(0, 10), nullptr},
        PutCursorCase {"InNeitherLine", CodeeditfindPos(1, 5), "(x)", 0, 0, CodeeditfindPos(1, 5), "old"},
        PutCursorCase {"PunctuationLeadsToo", CodeeditfindPos(2, 0), "(x)", 0, 0, CodeeditfindPos(2, 2), nullptr},
        PutCursorCase {"PositionAndLength", CodeeditfindPos(1, 0), nullptr, 7, 5, CodeeditfindPos(1, 7), "alpha"},
        PutCursorCase {"NegativeLengthIsNone", CodeeditfindPos(0, 3), nullptr, 4, -2, CodeeditfindPos(0, 4), ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FindTest, TheLineDialogGoesThroughTheInputRunner)
{
    setLines({"a", "b", "  c"});
    InputDialogRequest asked;
    // Stands in for the dialog, recording the request and answering as accepted with 3, which is
    // the third line, index 2.
    InputDialog::setRunner([&asked](const InputDialogRequest &request) {
        asked = request;
        return InputDialogAnswer {true, QString(), 3};
    });
    edit.gotoLine();
    // The runner is shared by the whole process and captures a local by reference, so it must be
    // cleared before this test returns.
    InputDialog::setRunner(nullptr);
    EXPECT_EQ(asked.title, QStringLiteral("Go To Line"));
    EXPECT_EQ(asked.label, QStringLiteral("Enter line number"));
    EXPECT_EQ(asked.value, 1);
    // One more than the three lines of text.
    EXPECT_EQ(asked.maximum, 4);
    EXPECT_EQ(edit.caret(), CodeeditfindPos(2, 2));
}

struct FunctionCase
{
    const char *name;
    int caretLine;
    bool next;
    int line; // -1: the message
};

class AdjacentFunction : public FindTest, public ::testing::WithParamInterface<FunctionCase>
{
};

TEST_P(AdjacentFunction, GoesToTheNearestEntryOrSaysThereIsNone)
{
    const FunctionCase &c = GetParam();
    QStringList text;
    for (int i = 0; i < 40; ++i)
        text << QStringLiteral("line");
    setLines(text);
    edit.functionList() = {{10, "a"}, {20, "b"}, {30, "c"}};
    edit.setCaret({c.caretLine, 0});
    QSignalSpy messages(&edit, &CodeEdit::message);
    if (c.next)
        edit.findNextFunction();
    else
        edit.findPrevFunction();
    if (c.line < 0) {
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("No next procedure"));
        EXPECT_EQ(edit.caret().line, c.caretLine);
    } else {
        EXPECT_EQ(edit.caret().line, c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AdjacentFunction,
                         ::testing::Values(FunctionCase {"nextFromInside", 15, true, 20},
                                           FunctionCase {"previousFromInside", 15, false, 10},
                                           FunctionCase {"nextFromAnEntry", 20, true, 30},
                                           FunctionCase {"noneBeyond", 30, true, -1},
                                           FunctionCase {"noneBefore", 10, false, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

// Matching ignores case, as "main" finds "Main.c", and the query "other" adds nothing. The line of
// -1 marks a result that names the editor without a place in it.
TEST_F(FindTest, SpotlightOffersTheEditorWhoseFileNameHoldsTheText)
{
    edit.setFileName(QStringLiteral("/src/Main.c"));
    HistoryManager results(QStringLiteral("spotlight"));
    edit.spotlightFind(QStringLiteral("main"), &results);
    edit.spotlightFind(QStringLiteral("other"), &results);
    ASSERT_EQ(results.count(), 1);
    const Bookmark &result = results.entries().first();
    EXPECT_EQ(result.category(), QStringLiteral("Open Editors"));
    EXPECT_EQ(result.line(), -1);
    EXPECT_EQ(result.title(), QStringLiteral("/src/Main.c"));
}

// Line index 1 is reported as 2 and the text is trimmed at both ends. The column is -1 although
// the caret is at column 2.
TEST_F(FindTest, TheLocationIsTheCaretLineOneBasedWithItsText)
{
    edit.setFileName(QStringLiteral("/src/a.c"));
    setLines({"x", "   int y;  "});
    edit.setCaret({1, 2});
    const Bookmark where = edit.location();
    EXPECT_EQ(where.line(), 2);
    EXPECT_EQ(where.column(), -1);
    EXPECT_EQ(where.title(), QStringLiteral("int y;"));
}

} // namespace
