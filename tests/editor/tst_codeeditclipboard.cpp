/*
 * Checks cut, copy, paste and the clipboard ring on a real editor widget and the application's
 * clipboard. A test sets the text, selects or places the caret, runs its commands and reads back
 * the lines or the clipboard. The ring, the options, the macro state and the clipboard are global,
 * so the fixture clears the clipboard before a test and resets the others after it. The parameter
 * tables reuse that fixture by deriving from it.
 */
#include "editor/clipboardring.h"
#include "editor/codeedit.h"
#include "editor/codeeditline.h"
#include "editor/keyboardmacro.h"
#include "gui/zorvanclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

using CodeeditclipboardPos = CodeEditBufferPosition;

// A ring of fixed entries that steps as the ring window does.
class TestRing : public ClipboardRing
{
public:
    explicit TestRing(QStringList entries) : m_entries(std::move(entries)) { }
    QString currentText() const override
    {
        return m_entries.isEmpty() ? QString() : m_entries.at(m_current);
    }
    QString stepToPrevious() override
    {
        // Adding the size before taking the remainder keeps the index from going negative: with
        // three entries 0 goes to (0 + 3 - 1) % 3 = 2.
        if (!m_entries.isEmpty())
            m_current = (m_current + int(m_entries.size()) - 1) % int(m_entries.size());
        return currentText();
    }
    QStringList allTexts() const override { return m_entries; }

private:
    QStringList m_entries;
    int m_current = 0;
};

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit.resize(600, 400);
        ZorvanClipboard::instance();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // An installed ring is local to its test and already gone here, so the pointer has to be
        // dropped before another test uses it.
        ClipboardRing::install(nullptr);
        CodeEdit::environmentOptions() = CodeEditOptions();
        keyboardMacroState = KeyboardMacroIdle;
        keyboardMacroSteps.clear();
    }
    void setLines(const QStringList &lines) { edit.setText(lines.join(QLatin1Char('\n'))); }
    QStringList lines() const { return edit.text().split(QLatin1Char('\n')); }
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }
    void selectBlock(CodeeditclipboardPos a, CodeeditclipboardPos b)
    {
        edit.core().setSelectionMode(CodeEditCore::BlockSelection);
        edit.core().setAnchors(a, b);
    }
    // Drops the selection, a column block of zero width included.
    void dropSelection()
    {
        edit.core().setSelectionMode(CodeEditCore::StreamSelection);
        edit.deselect();
    }
    bool isMarked(int line) const
    {
        return edit.core().buffer().lineAt(line)->flags() & CodeEditLine::Bookmark;
    }

    CodeEdit edit;
};

// The cut takes "bc" and "fg". Pasted at column 1 of the last line, "bc" splits "ij", and "fg"
// needs a new line padded with one blank to reach the column.
TEST_F(ClipboardTest, ACutBlockPastesBackAsARectanglePaddingShortLines)
{
    setLines({"abcd", "efgh", "ij"});
    selectBlock({0, 1}, {1, 3});
    edit.cut();
    EXPECT_EQ(lines(), QStringList({"ad", "eh", "ij"}));
    EXPECT_TRUE(ZorvanClipboard::instance()->isBlock());
    dropSelection();
    edit.setCaret({2, 1});
    edit.paste();
    EXPECT_EQ(lines(), QStringList({"ad", "eh", "ibcj", " fg"}));
}

TEST_F(ClipboardTest, AfterAnotherProgramSetsTheClipboardPasteIsPlainText)
{
    setLines({"abcd", "efgh", "xy"});
    selectBlock({0, 1}, {1, 3});
    edit.copy();
    ASSERT_TRUE(ZorvanClipboard::instance()->isBlock());
    // Setting the text without the editor stands in for another program; the block mark must go
    // with the old contents.
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2"));
    EXPECT_FALSE(ZorvanClipboard::instance()->isBlock());
    dropSelection();
    edit.setCaret({2, 1});
    edit.paste();
    EXPECT_EQ(lines(), QStringList({"abcd", "efgh", "x1", "2y"}));
}

TEST_F(ClipboardTest, CutMarkedRemovesTheMarkedLinesAndUndoBringsThemBackUnmarked)
{
    setLines({"0", "1", "2", "3", "4", "5", "6", "7"});
    // One line alone and two neighbours, so both a single line and a run are cut.
    for (int line : {2, 5, 6})
        edit.setBookmark(line, 3);
    edit.cutMarked();
    EXPECT_EQ(lines(), QStringList({"0", "1", "3", "4", "7"}));
    EXPECT_EQ(clipboardText(), QStringLiteral("2\n5\n6\n"));
    edit.undo();
    EXPECT_EQ(lines(), QStringList({"0", "1", "2", "3", "4", "5", "6", "7"}));
    for (int line = 0; line < 8; ++line)
        EXPECT_FALSE(isMarked(line)) << line;
}

TEST_F(ClipboardTest, PasteRepeatsByTheArgumentInOneUndoStep)
{
    setLines({"ab"});
    QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
    edit.setCaret({0, 1});
    const int before = edit.core().undoCount();
    edit.core().setArgument(3);
    edit.paste();
    EXPECT_EQ(lines(), QStringList({"axyxyxyb"}));
    // Three copies count as one step, so a single undo takes them all back.
    EXPECT_EQ(edit.core().undoCount(), before + 1);
}

struct LineEndCase
{
    const char *name;
    const char *pasted;
};

class PastedLineEnds : public ClipboardTest, public ::testing::WithParamInterface<LineEndCase>
{
};

// Unlike the buffer's insertText, which keeps a lone return inside the line, pasting turns it into
// a line break.
TEST_P(PastedLineEnds, BecomeLineFeeds)
{
    setLines({""});
    QGuiApplication::clipboard()->setText(QString::fromLatin1(GetParam().pasted));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("a\nb\nc"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PastedLineEnds,
                         ::testing::Values(LineEndCase {"crlf", "a\r\nb\r\nc"},
                                           LineEndCase {"loneCr", "a\rb\rc"},
                                           LineEndCase {"mixed", "a\r\nb\rc"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct CopyCase
{
    const char *name;
    bool blankAllowed;
    bool append;
    QString expected;
};

class CopyBlank : public ClipboardTest, public ::testing::WithParamInterface<CopyCase>
{
};

TEST_P(CopyBlank, ReplacesTheClipboardOnlyWhenAllowedButAlwaysAppends)
{
    const CopyCase &c = GetParam();
    CodeEditOptions options;
    options.copyBlankText = c.blankAllowed;
    CodeEdit::environmentOptions() = options;
    // Makes the editor take up the options just replaced.
    edit.settingChanged();
    setLines({"    x"});
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    // Three of the four leading blanks, so the copied text holds nothing but whitespace.
    edit.setSelection({0, 0}, {0, 3});
    if (c.append)
        edit.copyAppend();
    else
        edit.copy();
    EXPECT_EQ(clipboardText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyBlank,
    ::testing::Values(CopyCase {"blankKeepsTheClipboard", false, false, "old"},
                      CopyCase {"blankAllowedReplacesIt", true, false, "   "},
                      CopyCase {"appendAlwaysAppends", false, true, "old   "}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ClipboardTest, CopyAndCutLinesTakeWholeLinesWhicheverWayTheSelectionWasMade)
{
    setLines({"one", "two", "three"});
    edit.setSelection({1, 2}, {0, 1}, true);
    edit.copyLines();
    EXPECT_EQ(clipboardText(), QStringLiteral("one\ntwo\n"));
    edit.deselect();
    edit.setCaret({1, 1});
    edit.cutLines();
    EXPECT_EQ(lines(), QStringList({"one", "three"}));
    EXPECT_EQ(clipboardText(), QStringLiteral("two\n"));
}

// The first call pastes the ring's current entry and each later one replaces it with the previous,
// so the indexes 0, 2, 1 and 0 give the order seen.
TEST_F(ClipboardTest, CyclingTheRingReplacesThePastedTextAndWraps)
{
    TestRing ring({"first", "second", "third"});
    ClipboardRing::install(&ring);
    setLines({"<>"});
    edit.setCaret({0, 1});
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        edit.cycleClipboardRing();
        seen << lines().at(0);
    }
    EXPECT_EQ(seen, QStringList({"<first>", "<third>", "<second>", "<first>"}));
    EXPECT_EQ(clipboardText(), QStringLiteral("first"));
}

TEST_F(ClipboardTest, CyclingWithoutARingOrEntriesDoesNothing)
{
    setLines({"ab"});
    edit.cycleClipboardRing();
    TestRing empty({});
    ClipboardRing::install(&empty);
    edit.cycleClipboardRing();
    EXPECT_EQ(lines(), QStringList({"ab"}));
    // Neither call, nor setLines, may leave an undo step behind.
    EXPECT_EQ(edit.core().undoCount(), 0);
}

} // namespace
