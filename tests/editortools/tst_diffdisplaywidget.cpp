/*
 * Drives the two-pane difference display with small texts and checks what it shows, selects and
 * reports. Most tests call compare() on a fresh widget and then read back the panes' row texts,
 * the row ranges of the differences, the summary label and the message and note signals. Padding
 * rows keep both panes aligned, so one row range serves both sides while line numbers may differ.
 * The first jump to a difference is queued: a test must either run the event loop or call a
 * navigation method before it can rely on a selection. The last display test uses the installed
 * diff program as its reference.
 */
#include "editortools/diffdisplaywidget.h"
#include "editortools/difftextview.h"

#include "gui/qt3/q3popupmenu.h"
#include "gui/popupmenuchooser.h"
#include "gui/textlog/textlogwidget_p.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A changed stretch is wrapped in kRed and kReset on the left. On the right kPink follows kRed and
// kBase follows kReset, because the background is set by its own code and needs its own return.
const QString kRed = QStringLiteral("\x1b[31m");
const QString kReset = QStringLiteral("\x1b[30m");
const QString kPink = QStringLiteral("\x1b[45m");
const QString kBase = QStringLiteral("\x1b[47m");

// Builds the expected text of a numbered row. The code is 30 for an equal line, 32 for an inserted
// one, 34 for a deleted one and 31 for a surplus line of a change; row(2, 34, "b") gives "   2
// \x1b[34mb\x1b[30m".
QString row(int number, int code, const QString &text)
{
    // The text goes in last, so a percent sign in it is not taken for a placeholder. This matches
    // the widget for the small numbers used here; for 1234 the widget puts a space in front, which
    // a field width of 4 does not.
    return QStringLiteral("%1 \x1b[%2m%3\x1b[30m").arg(number, 4).arg(code).arg(text);
}

// The rows of a pane, without the empty line after the last line break.
QStringList rows(const TextLogWidget *pane)
{
    QStringList out;
    for (int i = 0; i + 1 < pane->lineCount(); ++i)
        out << pane->lineText(i);
    return out;
}

struct LayoutCase
{
    const char *name;
    QStringList left;
    QStringList right;
    QStringList leftRows;
    QStringList rightRows;
    // Rows counted from 0, with endRow one past the last: {2, 4} covers rows 2 and 3.
    std::vector<DiffDisplayWidget::Range> ranges;
    // An empty message marks the identical case. A case with a message needs at least one range,
    // since the test reads the front one.
    QString message;
    QString summary;
};

class DiffDisplayLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(DiffDisplayLayout, AlignsBothPanesAndLocatesTheFirstDifference)
{
    const LayoutCase &c = GetParam();
    DiffDisplayWidget display;
    // A spy records from its construction on, so both are attached before compare().
    QSignalSpy messages(&display, &DiffDisplayWidget::message);
    QSignalSpy notes(&display, &DiffDisplayWidget::note);
    display.compare(c.left, c.right);
    EXPECT_EQ(rows(display.leftPane()), c.leftRows);
    EXPECT_EQ(rows(display.rightPane()), c.rightRows);
    EXPECT_EQ(display.ranges(), c.ranges);
    EXPECT_EQ(display.summaryLabel()->text(), c.summary);
    // Everything checked above must be in place when compare() returns; the message and the
    // selection are checked after the event loop has run.
    QCoreApplication::processEvents(); // the queued locate
    if (c.message.isEmpty()) {
        ASSERT_EQ(notes.size(), 1);
        EXPECT_EQ(notes.at(0).at(0).toString(), "Files are identical");
        EXPECT_TRUE(messages.isEmpty());
    } else {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.at(0).at(0).toString(), c.message);
        const DiffDisplayWidget::Range first = c.ranges.front();
        for (const TextLogWidget *pane : {(TextLogWidget *)display.leftPane(), (TextLogWidget *)display.rightPane()}) {
            // Selecting from column 0 of the first row to column 0 of the end row takes in whole
            // rows. Both panes get the same rows, even where one of them holds just padding.
            EXPECT_EQ(pane->selectionFrom(), (TextPosition{first.firstRow, 0}));
            EXPECT_EQ(pane->selectionTo(), (TextPosition{first.endRow, 0}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DiffDisplayLayout,
    ::testing::Values(
        LayoutCase{"Identical", {"a", "b"}, {"a", "b"}, {row(1, 30, "a"), row(2, 30, "b")},
            {row(1, 30, "a"), row(2, 30, "b")}, {}, {}, "Files are identical"},
        LayoutCase{"InsertedAtTheEnd", {"a", "b"}, {"a", "b", "c", "d"},
            {row(1, 30, "a"), row(2, 30, "b"), "", ""},
            {row(1, 30, "a"), row(2, 30, "b"), row(3, 32, "c"), row(4, 32, "d")}, {{2, 4}},
            "Lines inserted", "Files have 1 difference"},
        LayoutCase{"DeletedInTheMiddle", {"a", "b", "c"}, {"a", "c"},
            {row(1, 30, "a"), row(2, 34, "b"), row(3, 30, "c")},
            {row(1, 30, "a"), "", row(2, 30, "c")}, {{1, 2}}, "Lines deleted",
            "Files have 1 difference"},
        LayoutCase{"InsertedInTheMiddle", {"a", "c"}, {"a", "b", "c"},
            {row(1, 30, "a"), "", row(2, 30, "c")},
            {row(1, 30, "a"), row(2, 32, "b"), row(3, 30, "c")}, {{1, 2}}, "Lines inserted",
            "Files have 1 difference"},
        LayoutCase{"InsertedAtTheTopHasNoAnchor", {"b"}, {"a", "b"}, {"", row(1, 30, "b")},
            {row(1, 32, "a"), row(2, 30, "b")}, {{0, 1}}, "Lines inserted",
            "Files have 1 difference"},
        LayoutCase{"DeletedAtTheTopHasNoAnchor", {"a", "b"}, {"b"}, {row(1, 34, "a"), row(2, 30, "b")},
            {"", row(1, 30, "b")}, {{0, 1}}, "Lines deleted", "Files have 1 difference"},
        LayoutCase{"OneLineChangedIntoThree", {"x", "ab", "y"}, {"x", "aB", "c", "d", "y"},
            {row(1, 30, "x"), row(2, 30, "a" + kRed + "b" + kReset), "", "", row(3, 30, "y")},
            {row(1, 30, "x"), row(2, 30, "a" + kRed + kPink + "B" + kReset + kBase),
                row(3, 31, "c"), row(4, 31, "d"), row(5, 30, "y")},
            {{1, 4}}, "Lines changed", "Files have 1 difference"},
        LayoutCase{"ThreeLinesChangedIntoOne", {"p", "q", "r"}, {"s"},
            {row(1, 30, kRed + "p" + kReset), row(2, 31, "q"), row(3, 31, "r")},
            {row(1, 30, kRed + kPink + "s" + kReset + kBase), "", ""}, {{0, 3}}, "Lines changed",
            "Files have 1 difference"},
        LayoutCase{"TwoDifferences", {"a", "b", "c", "d"}, {"b", "c", "e", "d"},
            {row(1, 34, "a"), row(2, 30, "b"), row(3, 30, "c"), "", row(4, 30, "d")},
            {"", row(1, 30, "b"), row(2, 30, "c"), row(3, 32, "e"), row(4, 30, "d")},
            {{0, 1}, {3, 4}}, "Lines deleted", "Files have 2 differences"}),
    [](const auto &info) { return std::string(info.param.name); });

struct PairCase
{
    const char *name;
    QString left;
    QString right;
    QString markedLeft;
    QString markedRight;
};

class ChangedPair : public ::testing::TestWithParam<PairCase>
{
};

TEST_P(ChangedPair, MarksOnlyTheChangedCharacters)
{
    const PairCase &c = GetParam();
    QString left;
    QString right;
    DiffDisplayWidget::markChangedPair(c.left, c.right, &left, &right);
    EXPECT_EQ(left, c.markedLeft);
    EXPECT_EQ(right, c.markedRight);
}

// A pure insertion leaves the left text unmarked and a pure deletion leaves the right one
// unmarked: "ac" against "abbc" marks "bb" on the right and nothing on the left.
INSTANTIATE_TEST_SUITE_P(Characters, ChangedPair,
    ::testing::Values(
        PairCase{"OneCharacter", "int x;", "int y;", "int " + kRed + "x" + kReset + ";",
            "int " + kRed + kPink + "y" + kReset + kBase + ";"},
        PairCase{"InsertedCharacters", "ac", "abbc", "ac",
            "a" + kRed + kPink + "bb" + kReset + kBase + "c"},
        PairCase{"InsertedAtTheStart", "bc", "abc", "bc", kRed + kPink + "a" + kReset + kBase + "bc"},
        PairCase{"DeletedCharacters", "abbc", "ac", "a" + kRed + "bb" + kReset + "c", "ac"},
        PairCase{"DeletedAtTheEnd", "abc", "ab", "ab" + kRed + "c" + kReset, "ab"},
        PairCase{"InsertThenDelete", "axbc", "aybzc",
            // a + x->y changed, b kept, z inserted, c kept
            "a" + kRed + "x" + kReset + "bc",
            "a" + kRed + kPink + "y" + kReset + kBase + "b" + kRed + kPink + "z" + kReset + kBase + "c"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiffDisplayWidget, StepsThroughDifferencesAndSaysWhenThereAreNoMore)
{
    DiffDisplayWidget display;
    QSignalSpy notes(&display, &DiffDisplayWidget::note);
    QSignalSpy messages(&display, &DiffDisplayWidget::message);
    display.compare({"a", "b", "c", "d"}, {"b", "c", "e", "d"});
    // No events have run, so the queued jump is still pending; the step goes from difference 0 to
    // 1 all the same.
    display.nextDifference();
    EXPECT_EQ(display.currentDifference(), 1);
    EXPECT_EQ(messages.last().at(0).toString(), "Lines inserted");
    // Row 3 is padding on the left, opposite the inserted "e", and is selected nonetheless.
    EXPECT_EQ(display.leftPane()->selectionFrom(), (TextPosition{3, 0}));
    display.nextDifference();
    EXPECT_EQ(notes.last().at(0).toString(), "No more differences");
    EXPECT_EQ(display.currentDifference(), 1);
    EXPECT_EQ(display.rightPane()->selectionFrom(), (TextPosition{3, 0}));
    // The first step returns to difference 0; the second finds nothing before it and stays there.
    display.prevDifference();
    display.prevDifference();
    EXPECT_EQ(notes.last().at(0).toString(), "No previous differences");
    EXPECT_EQ(display.currentDifference(), 0);

    display.compare({"a"}, {"a"});
    // Drops the notes of the earlier steps and of this comparison, so that exactly the two below
    // remain.
    notes.clear();
    display.nextDifference();
    display.prevDifference();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes.at(0).at(0).toString(), "No more differences");
    EXPECT_EQ(notes.at(1).at(0).toString(), "No previous differences");
}

TEST(DiffDisplayWidget, ScrollingOnePaneScrollsTheOtherAndSelectionsStayInOne)
{
    DiffDisplayWidget display;
    // 200 lines in a widget this low leave enough to scroll.
    display.resize(400, 200);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    display.compare(lines, lines);
    display.show();
    display.rightPane()->setContentsPos(3, 50);
    EXPECT_EQ(display.leftPane()->topLine(), 50);
    // Compared with the other pane's column rather than with 3, so the check does not depend on
    // how far such short lines let a pane scroll.
    EXPECT_EQ(display.leftPane()->leftColumn(), display.rightPane()->leftColumn());
    display.leftPane()->setContentsPos(0, 20);
    EXPECT_EQ(display.rightPane()->topLine(), 20);

    // A selection the user makes in one pane clears the other's.
    display.leftPane()->selectLine(25);
    display.rightPane()->selectLine(26);
    // Emitted by hand to play the user's selection: the sender keeps its own and the other pane
    // loses its.
    emit display.rightPane()->selectionChanged();
    EXPECT_FALSE(display.leftPane()->hasSelection());
    EXPECT_TRUE(display.rightPane()->hasSelection());
    // The left pane has no selection any more, yet its signal still clears the right one.
    emit display.leftPane()->selectionChanged();
    EXPECT_FALSE(display.rightPane()->hasSelection());
}

// The middle pane assembles a merged text; padding rows must not shift which
// lines it takes.
TEST(DiffDisplayWidget, MiddlePaneKeepsTheLinesOfTheHunkNotOfItsRows)
{
    // The fourth argument asks for the middle pane.
    DiffDisplayWidget display(nullptr, nullptr, {}, true);
    ASSERT_NE(display.middlePane(), nullptr);
    // Two inserted lines first put padding rows in the left pane, so rows
    // and line numbers differ for the change that follows.
    display.compare({"a", "b", "old", "c"}, {"a", "n1", "n2", "b", "new", "c"});
    ASSERT_EQ(display.differenceCount(), 2);
    display.locateDifference();
    // Takes the common lines before the difference as well, so the middle pane then holds a, n1
    // and n2.
    display.keepRightChange();
    display.nextDifference();
    display.keepLeftChange();
    // Rows keep the numbers of the side they came from: "b" is 2 as on the left, not 4 as on the
    // right. The final "c" lies after the last kept difference and is absent.
    EXPECT_EQ(rows(display.middlePane()),
        (QStringList{row(1, 30, "a"), row(2, 30, "n1"), row(3, 30, "n2"), row(2, 30, "b"),
            row(3, 30, "old")}));
    EXPECT_EQ(display.middleRows(), 5);
}

// Notes the entries instead of opening the menu, so the test does not wait for a user.
class MenuRecorder : public PopupMenuChooser
{
public:
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        // Texts are looked up by id, so each position is turned into one first. Separators show up
        // as empty strings in the expected lists.
        for (int i = 0; i < menu->count(); ++i)
            texts << menu->text(menu->idAt(i));
        return -1;
    }
    QStringList texts;
};

TEST(DiffDisplayWidget, ContextMenuOffersTheDifferenceCommands)
{
    struct Case
    {
        QStringList left;
        QStringList right;
        bool middle;
        QStringList tail;
    };
    // No difference adds nothing, one adds the locate command, and two add the stepping commands
    // as well. The middle pane brings the keep command.
    const Case cases[] = {
        {{"a"}, {"a"}, false, {"Select &All"}},
        {{"a"}, {"b"}, false, {"Select &All", "", "&Locate Difference"}},
        {{"a", "b", "c"}, {"x", "b", "y"}, false,
            {"Select &All", "", "&Next Difference", "P&revious Difference", "&Locate Difference"}},
        {{"a"}, {"b"}, true, {"Select &All", "", "&Locate Difference", "", "&Keep Change"}},
    };
    for (const Case &c : cases) {
        DiffDisplayWidget display(nullptr, nullptr, {}, c.middle);
        display.compare(c.left, c.right);
        MenuRecorder recorder;
        setTextLogMenuChooser(&recorder);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        // sendEvent() delivers directly, so the recorder is filled when it returns.
        QApplication::sendEvent(display.leftPane(), &event);
        // The recorder lives for one round of the loop, so the chooser must be reset before it is
        // destroyed.
        setTextLogMenuChooser(nullptr);
        // Entries before "Select &All" are left out of the comparison.
        const QStringList tail = recorder.texts.mid(recorder.texts.indexOf("Select &All"));
        EXPECT_EQ(tail, c.tail);
    }
}

// GNU diff is the reference: the left lines the display shows inside its
// differences are the lines diff reports as removed.
TEST(DiffDisplayWidget, ShowsAsManyChangedLeftLinesAsGnuDiff)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fixed seed gives the same texts on every run.
    QRandomGenerator rng(61);
    const QStringList words = {"int a;", "}", "{", "", "return 0;", "x++;", "if (x)"};
    for (int round = 0; round < 40; ++round) {
        QStringList left;
        QStringList right;
        for (int i = 0; i < 80; ++i)
            left << words.at(rng.bounded(words.size()));
        right = left;
        // Eight edits remove at most 8 of 80 lines, so the right side never runs empty and
        // bounded() gets a positive limit.
        for (int e = 0; e < 8; ++e) {
            const int at = int(rng.bounded(right.size()));
            if (rng.bounded(2))
                right.removeAt(at);
            else
                right.insert(at, words.at(rng.bounded(words.size())));
        }
        for (const auto &[name, lines] : {std::pair{"a", &left}, std::pair{"b", &right}}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The closing line feed ends the last line too, even an empty one, so the file has
            // exactly as many lines as the list.
            f.write(lines->join('\n').toUtf8() + '\n');
        }
        QProcess diff;
        // Without --minimal, diff may settle for more changes than needed and the counts could
        // differ.
        diff.start("diff", {"--minimal", dir.filePath("a"), dir.filePath("b")});
        ASSERT_TRUE(diff.waitForFinished(300000));
        int removed = 0;
        int added = 0;
        for (const QByteArray &l : diff.readAllStandardOutput().split('\n')) {
            removed += l.startsWith("< ");
            added += l.startsWith("> ");
        }
        DiffDisplayWidget display;
        display.compare(left, right);
        int shownLeft = 0;
        int shownRight = 0;
        for (const DiffDisplayWidget::Range &r : display.ranges())
            for (int i = r.firstRow; i < r.endRow; ++i) {
                // A real line is never empty here, even when its text is, because its row carries
                // a number and colour codes. An empty row is therefore padding.
                shownLeft += !display.leftPane()->lineText(i).isEmpty();
                shownRight += !display.rightPane()->lineText(i).isEmpty();
            }
        // Counts are compared, not positions: with so many repeated lines, several equally short
        // differences can exist.
        EXPECT_EQ(shownLeft, removed) << "round " << round;
        EXPECT_EQ(shownRight, added) << "round " << round;
        EXPECT_EQ(display.leftPane()->lineCount(), display.rightPane()->lineCount());
    }
}

TEST(DiffTextView, NumberedRowsWidenForLargeNumbers)
{
    EXPECT_EQ(DiffTextView::numberedRow(7, 34, "x"), "   7 \x1b[34mx\x1b[30m");
    // Numbers up to three digits fill a field of four; 1234 still gets a space in front and makes
    // the row one column wider. An empty text keeps both colour codes.
    EXPECT_EQ(DiffTextView::numberedRow(1234, 30, ""), " 1234 \x1b[30m\x1b[30m");
    EXPECT_EQ(DiffTextView::numberedRow(12345, 30, ""), " 12345 \x1b[30m\x1b[30m");
    // The minus sign counts towards the field of four.
    EXPECT_EQ(DiffTextView::numberedRow(-7, 31, "ab"), "  -7 \x1b[31mab\x1b[30m");
}

} // namespace
