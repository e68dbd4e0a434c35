/*
 * Runs CodeEdit's text commands (case changes, casts, quoting, alignment, markup, pasting) on
 * small documents and compares the whole text afterwards. Commands that need only a selection are
 * table rows run by two parameterized fixtures; those that depend on the caret, a block, the
 * clipboard, macro recording or read-only mode have tests of their own. Each test gets a fresh
 * editor from the fixture, while the installed clipboard ring and the macro state are global and
 * are reset after it.
 */
#include "editor/clipboardring.h"
#include "editor/codeedit.h"
#include "editor/keyboardmacro.h"
#include "gui/zorvanclipboard.h"

#include "editortestsupport.h"
#include "common/qtprinters.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

using CodeedittransformsPos = CodeEditBufferPosition;

// A ring whose entries are fixed when it is built, so a paste does not depend on what was copied
// before. It takes effect only after ClipboardRing::install(), which is given a plain pointer: the
// ring must live as long as commands may use it.
class FixedRing : public ClipboardRing
{
public:
    explicit FixedRing(QStringList entries) : m_entries(std::move(entries)) { }
    // value(0) gives an empty string for an empty ring, where at(0) would be out of range.
    QString currentText() const override { return m_entries.value(0); }
    // No position is kept, so stepping stays on the first entry.
    QString stepToPrevious() override { return currentText(); }
    QStringList allTexts() const override { return m_entries; }

private:
    QStringList m_entries;
};

class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override { edit.resize(600, 400); }
    void TearDown() override
    {
        // The rings are locals of the tests, so the pointer to one must not stay installed for the
        // next test. The macro state must go back to idle as well: left recording, it would make
        // commands such as cast() do nothing there.
        ClipboardRing::install(nullptr);
        keyboardMacroState = KeyboardMacroIdle;
        keyboardMacroSteps.clear();
    }
    void setLines(const QStringList &lines) { edit.setText(lines.join(QLatin1Char('\n'))); }
    // An empty document gives a list with one empty string, not an empty list.
    QStringList lines() const { return edit.text().split(QLatin1Char('\n')); }
    void selectBlock(CodeedittransformsPos a, CodeedittransformsPos b)
    {
        edit.core().setSelectionMode(CodeEditCore::BlockSelection);
        edit.core().setAnchors(a, b);
    }

    CodeEdit edit;
};

// One selected text through one command.
struct SelectionCase
{
    const char *name;
    const char *text;
    std::function<void(CodeEdit &)> command;
    const char *expected;
};

class SelectionTransform : public TransformTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(SelectionTransform, TurnsTheSelectedText)
{
    const SelectionCase &row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    setLines({text});
    // The end column is counted in the decoded QString, not in the bytes of the row: the middle
    // dot in the HTML row is two bytes but one column.
    edit.setSelection({0, 0}, {0, int(text.size())});
    row.command(edit);
    EXPECT_EQ(edit.text(), QString::fromUtf8(row.expected));
    // Every transform is one undo step.
    edit.undo();
    EXPECT_EQ(edit.text(), text);
}

void camel(CodeEdit &e) { e.camelcase(); }
void split(CodeEdit &e) { e.splitcase(); }

// Camel case drops an underscore and raises the letter after it; in "foo__bar" the first
// underscore stays and the second goes, giving "foo_Bar". Split case acts where a capital follows
// a small letter, so "URLPath" has no such place and the first F of "FooBar" stays. In the HTML
// row the ampersand must be escaped before the rest: done later, it would turn the new "&lt;" into
// "&amp;lt;".
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectionTransform,
    ::testing::Values(
        SelectionCase {"CamelUnderscoresToCapitals", "max_line_len", camel, "maxLineLen"},
        SelectionCase {"CamelLeadingRunLosesOne", "__init", camel, "_Init"},
        SelectionCase {"CamelDoubleUnderscoreInside", "foo__bar", camel, "foo_Bar"},
        SelectionCase {"CamelBeforeDigitDropsIt", "foo_1", camel, "foo1"},
        SelectionCase {"CamelTrailingStays", "a_", camel, "a_"},
        SelectionCase {"SplitCapitalsAfterSmall", "readLineCount", split, "read_line_count"},
        SelectionCase {"SplitAllCapitalsUnchanged", "URLPath", split, "URLPath"},
        SelectionCase {"SplitLeadingCapitalKept", "FooBar", split, "Foo_bar"},
        SelectionCase {"SwitchEveryLetter", "Ab-9z", [](CodeEdit &e) { e.switchcase(); }, "aB-9Z"},
        SelectionCase {"UppercaseHexKeepsSmallX", "0xab 0Xcd",
                       [](CodeEdit &e) { e.uppercaseHex(); }, "0xAB 0xCD"},
        SelectionCase {"Lowercase", "MiXeD", [](CodeEdit &e) { e.lowercase(); }, "mixed"},
        SelectionCase {"CastWrapsBoth", "x * y", [](CodeEdit &e) { e.cast(QStringLiteral("long")); },
                       "(long)(x * y)"},
        SelectionCase {"HtmlEscapesAmpersandFirst", "a&amp;<b>\"'\xC2\xB7",
                       [](CodeEdit &e) { e.convertToHTML(); },
                       "a&amp;amp;&lt;b&gt;&quot;&apos;&middot;"},
        SelectionCase {"StringLiteral", "say \"hi\"", [](CodeEdit &e) { e.convertToString(); },
                       "\"say \\\"hi\\\"\""},
        SelectionCase {"BoldWrapsSelection", "word", [](CodeEdit &e) { e.bold(); }, "<b>word</b>"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TransformTest, CaseCommandWithoutSelectionTakesTheCaretWordAndKeepsItSelected)
{
    setLines({"int some_name = 1;"});
    // Column 7 lies inside some_name, which covers columns 4 to 13; the caret ends at 13, behind
    // the word.
    edit.setCaret({0, 7});
    edit.uppercase();
    EXPECT_EQ(edit.text(), QStringLiteral("int SOME_NAME = 1;"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("SOME_NAME"));
    EXPECT_EQ(edit.caret(), CodeedittransformsPos(0, 13));
}

TEST_F(TransformTest, RecordedCaseCommandIsOneStepAndCastRecordsNothing)
{
    setLines({"abc"});
    keyboardMacroState = KeyboardMacroRecording;
    edit.setCaret({0, 1});
    edit.uppercase();
    // While a macro is recorded, cast() neither changes the text nor adds a step, whereas
    // uppercase() did both.
    edit.cast(QStringLiteral("int"));
    ASSERT_EQ(keyboardMacroSteps.size(), 1);
    EXPECT_EQ(keyboardMacroSteps.at(0).code, 93);
    EXPECT_EQ(edit.text(), QStringLiteral("ABC"));
}

TEST_F(TransformTest, CaretCharacterSteps)
{
    setLines({"ab"});
    edit.setCaret({0, 0});
    edit.switchCaseChar();
    EXPECT_EQ(edit.text(), QStringLiteral("Ab"));
    EXPECT_EQ(edit.caret(), CodeedittransformsPos(0, 1));
    // Column 2 is the end of the line, where there is no character: charAtCaret() is null and the
    // command must leave text alone.
    edit.setCaret({0, 2});
    EXPECT_TRUE(edit.charAtCaret().isNull());
    edit.uppercaseChar();
    EXPECT_EQ(edit.text(), QStringLiteral("Ab"));
}

TEST_F(TransformTest, CastWithoutSelectionInsertsTypeAndSpace)
{
    setLines({"x"});
    edit.setCaret({0, 0});
    edit.cast(QStringLiteral("char"));
    EXPECT_EQ(edit.text(), QStringLiteral("char x"));
}

TEST_F(TransformTest, CastOverTwoLinesClosesAfterTheLaterEnd)
{
    setLines({"a +", "b;"});
    // The selection ends between b and the semicolon, so the closing parenthesis belongs at column
    // 1 of the second line.
    edit.setSelection({0, 0}, {1, 1});
    edit.cast(QStringLiteral("int"));
    EXPECT_EQ(lines(), QStringList({"(int)(a +", "b);"}));
}

// Lines and the selection over them, one alignment and its result.
struct AlignCase
{
    const char *name;
    QStringList input;
    std::function<void(CodeEdit &)> command;
    QStringList expected;
};

class AlignTransform : public TransformTest, public ::testing::WithParamInterface<AlignCase>
{
};

TEST_P(AlignTransform, LinesUpTheSelectedLines)
{
    const AlignCase &row = GetParam();
    setLines(row.input);
    // Selects from the start of the first line to the end of the last, so a row needs at least one
    // input line.
    edit.setSelection({0, 0}, {int(row.input.size()) - 1, int(row.input.last().size())});
    row.command(edit);
    EXPECT_EQ(lines(), row.expected);
}

// Right alignment takes the longest end, column 5 of "  bbb", and moves "a" to column 4. Centring
// "x" in a width of 5 gives (5 - 1) / 2 = 2 spaces. Columnize pads each field to its column's
// widest plus one: with widths 3 and 2, "x yy" becomes 4 + 3 = 7 characters, trailing space
// included, and a field a line lacks adds nothing. Column tidy keeps the indent and leaves the
// last token unpadded; a quoted string or a line comment counts as one token despite its spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, AlignTransform,
    ::testing::Values(
        AlignCase {"LeftToSmallestIndent", {"    a", "        b", "      c"},
                   [](CodeEdit &e) { e.alignLeft(); }, {"    a", "    b", "    c"}},
        AlignCase {"LeftEmptyLineMeansColumnZero", {"    a", "", "        b", "      c"},
                   [](CodeEdit &e) { e.alignLeft(); }, {"a", "", "b", "c"}},
        AlignCase {"RightToLongestEnd", {"  a", "  bbb", "  cc"},
                   [](CodeEdit &e) { e.alignRight(); }, {"    a", "  bbb", "   cc"}},
        AlignCase {"CenterShortLine", {"x", "xxxxx"}, [](CodeEdit &e) { e.center(); },
                   {"  x", "xxxxx"}},
        AlignCase {"ColumnizePadsFieldsToWidthPlusOne", {"x yy", "zzz w"},
                   [](CodeEdit &e) { e.columnize(); }, {"x   yy ", "zzz w  "}},
        AlignCase {"ColumnizeThreeFields", {"a bb c", "ddd e"}, [](CodeEdit &e) { e.columnize(); },
                   {"a   bb c ", "ddd e  "}},
        AlignCase {"TidyKeepsEscapedQuoteInOneToken",
                   {"  x = \"a \\\" b\" ;", "  long_name = 1 ;"},
                   [](CodeEdit &e) { e.columnTidy(); },
                   {"  x         = \"a \\\" b\" ;", "  long_name = 1        ;"}},
        AlignCase {"TidyKeepsLineCommentWhole", {"a b c d // two words", "aaa bbb ccc ddd"},
                   [](CodeEdit &e) { e.columnTidy(); },
                   {"a   b   c   d   // two words", "aaa bbb ccc ddd"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TransformTest, AlignLeftWithTabsMakesTabAndSpaces)
{
    edit.setTabSize(4);
    edit.core().setUseTabs(true);
    setLines({"      a", "        b"});
    // The indents are 6 and 8; the smaller one, 6, is written as one tab of 4 and two spaces.
    edit.setSelection({0, 0}, {1, 9});
    edit.alignLeft();
    EXPECT_EQ(lines(), QStringList({"\t  a", "\t  b"}));
}

TEST_F(TransformTest, UpwardSelectionWidensToTheSameLines)
{
    setLines({"    a", "        b", "x"});
    edit.setSelection({1, 3}, {0, 2});
    edit.alignLeft();
    EXPECT_EQ(lines(), QStringList({"    a", "    b", "x"}));
}

TEST_F(TransformTest, MakeStringAndCommentEscape)
{
    EXPECT_EQ(edit.makeString(QStringLiteral("say \"hi\"\n")), QStringLiteral("\"say \\\"hi\\\"\\n\""));
    EXPECT_EQ(edit.makeString(QStringLiteral("a\\b")), QStringLiteral("\"a\\\\b\""));
    EXPECT_EQ(edit.makeComment(QStringLiteral("a*/b*/")), QStringLiteral("/*a**b***/"));
}

TEST_F(TransformTest, PasteAsStringConvertsTheClipboard)
{
    ZorvanClipboard::instance();
    QGuiApplication::clipboard()->setText(QStringLiteral("a\"b"));
    setLines({""});
    edit.pasteAsString();
    EXPECT_EQ(edit.text(), QStringLiteral("\"a\\\"b\""));
}

TEST_F(TransformTest, PasteAllJoinsTheRingAndAnEmptyRingOnlyDeletes)
{
    FixedRing ring({"one", "two"});
    ClipboardRing::install(&ring);
    setLines({"xy"});
    edit.setCaret({0, 1});
    edit.pasteAll();
    EXPECT_EQ(edit.text(), QStringLiteral("xonetwoy"));

    // With nothing to paste, the command still deletes the selected "x" and gives no message.
    FixedRing empty({});
    ClipboardRing::install(&empty);
    edit.setSelection({0, 0}, {0, 1});
    QString said;
    QObject::connect(&edit, &CodeEdit::message, [&said](const QString &t) { said = t; });
    edit.pasteAll();
    EXPECT_EQ(edit.text(), QStringLiteral("onetwoy"));
    EXPECT_TRUE(said.isEmpty());
}

TEST_F(TransformTest, SurroundOneLineSelectionPutsCaretAfterTheRightText)
{
    setLines({"a word b"});
    edit.setSelection({0, 2}, {0, 6});
    edit.surround(QStringLiteral("<<"), QStringLiteral(">>>"));
    EXPECT_EQ(edit.text(), QStringLiteral("a <<word>>> b"));
    // 2 columns before the selection, 2 for the left text, 4 for the word and 3 for the right text
    // make 11.
    EXPECT_EQ(edit.caret(), CodeedittransformsPos(0, 11));
}

TEST_F(TransformTest, SurroundWithoutWordLeavesCaretBetween)
{
    setLines({"a  b"});
    // The caret stands between the two spaces, touching no word, so the brackets go in empty and
    // the caret stays inside them.
    edit.setCaret({0, 2});
    edit.surround(QStringLiteral("["), QStringLiteral("]"));
    EXPECT_EQ(edit.text(), QStringLiteral("a [] b"));
    EXPECT_EQ(edit.caret(), CodeedittransformsPos(0, 3));
}

TEST_F(TransformTest, BoldTakesCaretWordAndDoesNothingWhileRecording)
{
    setLines({"say hello"});
    edit.setCaret({0, 6});
    edit.bold();
    EXPECT_EQ(edit.text(), QStringLiteral("say <b>hello</b>"));
    keyboardMacroState = KeyboardMacroRecording;
    // Unlike the case commands, which run and are recorded, this one is ignored during recording.
    edit.italic();
    EXPECT_EQ(edit.text(), QStringLiteral("say <b>hello</b>"));
}

TEST_F(TransformTest, ConvertToStringOverBlockUsesTheStreamBetweenAnchors)
{
    setLines({"abc", "def"});
    // As a block this would be just "b" and "e". The command instead takes the running text from
    // {0, 1} to {1, 2}, "bc", the line break and "de"; the break becomes \n inside the literal,
    // leaving a single line.
    selectBlock({0, 1}, {1, 2});
    edit.convertToString();
    EXPECT_EQ(edit.text(), QStringLiteral("a\"bc\\nde\"f"));
}

TEST_F(TransformTest, ReadOnlyEditorChangesNothingButStillRecords)
{
    setLines({"abc"});
    edit.core().setReadOnlyMode(CodeEditCore::Locked);
    keyboardMacroState = KeyboardMacroRecording;
    edit.setSelection({0, 0}, {0, 3});
    edit.uppercase();
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
    // The step is recorded even though the locked text refused the change.
    ASSERT_EQ(keyboardMacroSteps.size(), 1);
}

TEST_F(TransformTest, HorizontalLineDropsSelectionAndInserts)
{
    setLines({"ab"});
    // The selected "a" must survive: the selection is dropped, not replaced, and the tag goes in
    // at column 1.
    edit.setSelection({0, 0}, {0, 1});
    edit.horizontalLine();
    EXPECT_FALSE(edit.selecting());
    EXPECT_EQ(edit.text(), QStringLiteral("a<hr/>b"));
}

} // namespace
