/*
 * Drives the narrowing list, its search box and the match helpers as a user would: text or keys go
 * into a widget, then rows, the current entry and signals are read back. Typed text passes from
 * the line edit through the chooser to a stub matcher, whose matches return as list rows. The stub
 * keeps the last text it was asked for, and a recording subclass captures what the chooser reports
 * to its virtual hooks. The chooser's key tests type nothing, so they call refreshMatches() first
 * to fill the list before any key arrives.
 */
#include "gui/lists/choicenarrowingwidget.h"
#include "gui/lists/match.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvantoolbutton.h"
#include "settings/guitexttable.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every candidate whose lower-cased text holds the search text, in order.
class ListMatcher : public MatchIterator
{
public:
    // The counter is written from the destructor, so it must outlive the matcher; null turns the
    // counting off.
    explicit ListMatcher(QStringList candidates, int *destroyed = nullptr)
        : m_candidates(std::move(candidates)), m_destroyed(destroyed)
    {
    }
    ~ListMatcher() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    // Only the candidate is lower-cased, so an upper-case letter in the search text never matches;
    // the chooser has to lower the text first. For "Printf" and "int" the match starts at 2 and
    // its range is {2, 3}, a start and a length. An empty text matches each candidate at 0 with a
    // range of length 0.
    QList<Match> matches(const QString &text) override
    {
        lastText = text;
        QList<Match> result;
        for (const QString &candidate : m_candidates) {
            // The position is found in the lowered copy but marks a range in the original text, so
            // lowering must not change the length, as holds for the ASCII names used here.
            const qsizetype at = candidate.toLower().indexOf(text);
            if (at >= 0) {
                Match match;
                match.text = candidate;
                match.ranges.append({ int(at), int(text.size()) });
                result.append(match);
            }
        }
        // Duplicates and order are kept, which leaves dropping duplicates to the chooser.
        return result;
    }
    // Holds the text exactly as the chooser passed it, so a test can see how typed text was
    // normalised.
    QString lastText;

private:
    QStringList m_candidates;
    // Borrowed from the test, never deleted here.
    int *m_destroyed;
};

// Both overrides record their argument and do not call the base class, so a test sees which hook
// ran and in what order. The recorded items are plain pointers into the list box and can be used
// only while its rows exist.
class RecordingChooser : public ChoiceNarrowingWidget
{
public:
    using ChoiceNarrowingWidget::ChoiceNarrowingWidget;
    void itemClicked(Q3ListBoxItem *item) override { clicked.append(item); }
    void syncItem(int index) override { synced.append(index); }
    QList<Q3ListBoxItem *> clicked;
    QList<int> synced;
};

QString currentText(ChoiceNarrowingWidget &chooser)
{
    return chooser.listBox()->currentText();
}

// sendEvent() delivers at once and does not take ownership, so the event can live on the stack and
// the caller can check the result on its next line. The widget needs no focus. The event carries
// no text, so it suits command keys, not typing.
void press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

struct CurrentCase
{
    // Becomes part of the generated test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    const char *typed;
    const char *current;
};

class ChooserCurrent : public ::testing::TestWithParam<CurrentCase>
{
};

} // namespace

// All three candidates contain each of the searched texts, so the count stays at 3 and only the
// current row tells the cases apart. For "pri", "Printf" is passed over because its capital P does
// not match the start, and "printf" is next.
TEST_P(ChooserCurrent, TheFirstEntryStartingWithTheLowerCasedTextIsCurrent)
{
    ChoiceNarrowingWidget chooser(new ListMatcher({ "Printf", "printf", "print" }));
    chooser.lineEdit()->setText(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(chooser.listBox()->count(), 3);
    EXPECT_EQ(currentText(chooser), QString::fromUtf8(GetParam().current));
}

// No candidate starts with "int", so the first row, "Printf", stays current. "PRI" and "  pri  "
// are lowered and trimmed before the comparison and so end up like "pri".
INSTANTIATE_TEST_SUITE_P(Table, ChooserCurrent,
    ::testing::Values(CurrentCase { "LowerCase", "pri", "printf" },
                      CurrentCase { "UpperCase", "PRI", "printf" },
                      CurrentCase { "InnerText", "int", "Printf" },
                      CurrentCase { "Blanks", "  pri  ", "printf" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChoiceNarrowingWidget, SimplifiesTheTextAndDropsDuplicatesWhenAsked)
{
    // The chooser owns the matcher; the raw pointer is kept only to read lastText while the
    // chooser lives.
    auto *matcher = new ListMatcher({ "main", "main", "malloc" });
    ChoiceNarrowingWidget chooser(matcher);
    // Outer blanks go, the inner run shrinks to one blank and the letters are lowered: "  Ma   I "
    // becomes "ma i".
    chooser.lineEdit()->setText("  Ma   I ");
    EXPECT_EQ(matcher->lastText, "ma i");
    chooser.lineEdit()->setText("ma");
    EXPECT_EQ(chooser.listBox()->count(), 3);
    // False asks for duplicates to be dropped, so the two "main" rows become one and 3 rows become
    // 2.
    chooser.refreshMatches(false);
    EXPECT_EQ(chooser.listBox()->count(), 2);
    EXPECT_EQ(chooser.setSelected("malloc"), 2);
    EXPECT_EQ(currentText(chooser), "malloc");
}

TEST(ChoiceNarrowingWidget, APopupShowsAtMostTwentyRowsAndNoMatchWhenEmpty)
{
    QStringList many;
    // Padding to two digits gives symbol00 to symbol24, five more than the popup shows at once.
    for (int i = 0; i < 25; ++i)
        many << QStringLiteral("symbol%1").arg(i, 2, 10, QChar(u'0'));
    // The last argument makes the chooser a popup.
    ChoiceNarrowingWidget chooser(new ListMatcher(many), nullptr, nullptr, {}, true);
    EXPECT_EQ(chooser.lineEdit()->statusText(), "Working");
    chooser.show();
    chooser.refreshMatches(true);
    // The row height is measured, not assumed, so the check holds for any font.
    const int rowHeight = chooser.listBox()->item(0)->height(chooser.listBox());
    EXPECT_EQ(chooser.listBox()->count(), 25);
    // The limit applies to the height alone: all 25 rows stay in the list, and 20 of them plus one
    // pixel set its height.
    EXPECT_EQ(chooser.listBox()->height(), 20 * rowHeight + 1);
    EXPECT_TRUE(chooser.listBox()->isVisible());
    EXPECT_TRUE(chooser.lineEdit()->statusText().isEmpty());

    // With no candidate left the popup hides its list and uses the status text to say why; with
    // matches present that text is empty.
    chooser.lineEdit()->setText("nothing like it");
    EXPECT_EQ(chooser.listBox()->count(), 0);
    EXPECT_FALSE(chooser.listBox()->isVisible());
    EXPECT_EQ(chooser.lineEdit()->statusText(), "No match");
    EXPECT_EQ(chooser.lineEdit()->statusFill().m_kind, 0xF01);
}

// From the last row, 2, Tab wraps to 0 and Shift+Tab wraps back to 2. Each step calls syncItem()
// with the new row, whereas the direct setCurrentItem(2) does not, hence exactly {0, 2}.
TEST(ChoiceNarrowingWidget, TabAndShiftTabWrapAndSyncTheEntry)
{
    RecordingChooser chooser(new ListMatcher({ "alpha", "beta", "gamma" }));
    chooser.refreshMatches(true);
    chooser.listBox()->setCurrentItem(2);
    press(chooser.lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(chooser.listBox()->currentItem(), 0);
    // Qt reports Shift+Tab as its own key, Key_Backtab, not as Key_Tab with a modifier.
    press(chooser.lineEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(chooser.listBox()->currentItem(), 2);
    EXPECT_EQ(chooser.synced, QList<int>({ 0, 2 }));
    press(&chooser, Qt::Key_Return);
    // A fatal check, because the next line reads element 0.
    ASSERT_EQ(chooser.clicked.size(), 1);
    EXPECT_EQ(chooser.clicked[0], chooser.listBox()->item(2));
}

// With a count of zero there is no row to wrap to and no current item to report, so none of the
// three keys may reach a hook.
TEST(ChoiceNarrowingWidget, AnEmptyChooserIgnoresTabShiftTabAndReturn)
{
    RecordingChooser chooser(new ListMatcher({}));
    chooser.refreshMatches(true);
    ASSERT_EQ(chooser.listBox()->count(), 0);
    press(chooser.lineEdit(), Qt::Key_Tab);
    press(chooser.lineEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
    press(&chooser, Qt::Key_Return);
    EXPECT_TRUE(chooser.synced.isEmpty());
    EXPECT_TRUE(chooser.clicked.isEmpty());
}

TEST(ChoiceNarrowingWidget, KeysMoveTheCurrentEntry)
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("n%1").arg(i);
    ChoiceNarrowingWidget chooser(new ListMatcher(names));
    // A page step depends on how many rows are visible, so the chooser gets a fixed size and is
    // shown before Page Down is tried.
    chooser.resize(200, 300);
    chooser.show();
    chooser.refreshMatches(true);
    press(&chooser, Qt::Key_Down);
    EXPECT_EQ(chooser.listBox()->currentItem(), 1);
    press(&chooser, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(chooser.listBox()->currentItem(), 39);
    // Unlike Tab, the arrow keys stop at the ends: Down stays on 39 and Up stays on 0.
    press(&chooser, Qt::Key_Down);
    EXPECT_EQ(chooser.listBox()->currentItem(), 39);
    press(&chooser, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(chooser.listBox()->currentItem(), 0);
    press(&chooser, Qt::Key_Up);
    EXPECT_EQ(chooser.listBox()->currentItem(), 0);
    press(&chooser, Qt::Key_PageDown);
    // How far a page reaches depends on the font, so the test only asks for more than a single
    // step.
    EXPECT_GT(chooser.listBox()->currentItem(), 1);
}

TEST(ChoiceNarrowingWidget, OwnsItsIterator)
{
    int destroyed = 0;
    {
        // The inner scope ends the chooser's life before the counter is read. A count of 0 would
        // mean the matcher leaked.
        ChoiceNarrowingWidget chooser(new ListMatcher({ "a" }, &destroyed));
    }
    EXPECT_EQ(destroyed, 1);
}

// A lower priority sorts first, so "zeta" with -1 comes before the two entries left at the
// default, which then sort by text. Ranges sort by their start alone here: 0, 3, 5.
TEST(Match, SortsByPriorityThenLowerCasedTextAndRangesByStart)
{
    QList<Match> matches(3);
    matches[0].text = "beta";
    matches[1].text = "Alpha";
    matches[2].text = "zeta";
    matches[2].priority = -1;
    sortMatches(matches);
    EXPECT_EQ(matches[0].text, "zeta");
    EXPECT_EQ(matches[1].text, "Alpha");
    EXPECT_EQ(matches[2].text, "beta");
    QList<QPair<int, int>> ranges { { 5, 1 }, { 0, 2 }, { 3, 1 } };
    sortRanges(ranges);
    EXPECT_EQ(ranges, (QList<QPair<int, int>> { { 0, 2 }, { 3, 1 }, { 5, 1 } }));
    const Match plain;
    EXPECT_EQ(plain.line, -1);
    EXPECT_EQ(plain.data, nullptr);
}

TEST(MatchListBoxItem, PaintsTheMatchedCharactersRed)
{
    Q3ListBox box;
    Match match;
    match.text = "printf";
    // Start 0 and length 3 mark "pri", the part that must be painted red.
    match.ranges.append({ 0, 3 });
    match.note = "Active";
    auto *item = new MatchListBoxItem(match);
    box.insertItem(item);
    EXPECT_EQ(box.text(0), "printf");
    // The width is the text plus 24 pixels; the note "Active" adds nothing to it.
    EXPECT_EQ(item->width(&box), box.fontMetrics().horizontalAdvance("printf") + 24);
    EXPECT_EQ(item->height(&box), box.fontMetrics().lineSpacing() + 2);
    box.resize(300, 100);
    box.show();
    const QImage image = box.viewport()->grab().toImage();
    int red = 0;
    const int pri = box.fontMetrics().horizontalAdvance("pri");
    // The text begins after the 24 leading pixels, so the scan covers just the columns of "pri".
    // Widget and image coordinates agree only at a device pixel ratio of 1.
    for (int x = 24; x < 24 + pri; ++x)
        for (int y = 0; y < item->height(&box); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Smoothed glyph edges are blends, so only clearly red pixels count; the comparison
            // adds 0 or 1.
            red += c.red() > 180 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_GT(red, 5);
}

TEST(SearchBox, ClearButtonShowsOnceTextIsTypedInClearMode)
{
    SearchBox box(nullptr, nullptr, SearchBox::ClearButton);
    box.show();
    EXPECT_FALSE(box.clearButton()->isVisible());
    QTest::keyClicks(box.lineEdit(), "x");
    EXPECT_TRUE(box.clearButton()->isVisible());
    // The click empties the text, and the empty text in turn hides the button again.
    box.clearButton()->click();
    EXPECT_TRUE(box.lineEdit()->text().isEmpty());
    EXPECT_FALSE(box.clearButton()->isVisible());

    // The spy is made after the click in clear mode, so it counts only the click in close mode.
    // There the button shows even without text.
    QSignalSpy closed(&box, &SearchBox::closeClicked);
    box.setClearButtonMode(SearchBox::CloseButton);
    EXPECT_TRUE(box.clearButton()->isVisible());
    box.clearButton()->click();
    EXPECT_EQ(closed.count(), 1);
    box.setClearButtonMode(SearchBox::NoButton);
    EXPECT_FALSE(box.clearButton()->isVisible());
}

// Text counts as a word only if something other than blanks is in it: "word" is cleared and the
// box stays open, while three blanks are treated as nothing to clear and Escape closes.
TEST(SearchBox, EscapeInModeThreeClearsAWordAndClosesOnBlanks)
{
    SearchBox box;
    box.escapeMode = SearchBox::EscapeClearsOrCloses;
    QSignalSpy closed(&box, &SearchBox::closeClicked);
    box.lineEdit()->setText("word");
    press(box.lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(box.lineEdit()->text().isEmpty());
    EXPECT_EQ(closed.count(), 0);
    box.lineEdit()->setText("   ");
    press(box.lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
}

TEST(SearchBox, ForwardsNavigationKeysToItsTarget)
{
    SearchBox box;
    ZorvanListBox list;
    for (int i = 0; i < 5; ++i)
        list.insertItem(QStringLiteral("row %1").arg(i));
    list.setCurrentItem(0);
    box.keyTarget = &list;
    press(box.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(list.currentItem(), 1);
    // selected is overloaded, so qOverload picks the version that carries the row number.
    QSignalSpy returned(&list, qOverload<int>(&Q3ListBox::selected));
    press(box.lineEdit(), Qt::Key_Return);
    // Down is forwarded by default, but Return reaches the target only once forwardReturn is set.
    EXPECT_EQ(returned.count(), 0);
    box.forwardReturn = true;
    press(box.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
}

TEST(SearchBox, NamedBoxTakesItsHintFromTheTextTable)
{
    GuiTextTable table;
    table.install();
    // The table is installed and filled before the box is built, so the hint can be found during
    // construction. The part of the name before the colon forms the key, "find-files.description";
    // ":flat" is not part of it.
    table.setEntries({ { "find-files.description", "Search in files" } });
    SearchBox box(nullptr, "find-files:flat");
    EXPECT_EQ(box.lineEdit()->hintText(), "Search in files");
}
