/*
 * Exercises the editor's text core without an editor widget: edits at given positions, the undo
 * steps they leave, and caret moves and scrolling over a plain viewport object. A typical test
 * fills the buffer directly, calls one or more commands, and compares the lines, the caret and the
 * number of undo steps. Typing mode, overwrite mode and the keyboard macro are shared beyond a
 * single core, so fixtures put back what their tests change. Tables of cases run against a new
 * core for each row, and a seeded random script checks that undo and redo are exact over long
 * mixed edits.
 */
#include "editor/codeeditcore.h"
#include "editor/keyboardmacro.h"
#include "editortestsupport.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using CodeeditcorePos = CodeEditBufferPosition;

QStringList textsOf(const CodeEditCore &core)
{
    return editortest::textsOf(core.buffer());
}

// Writes to the buffer past the core's editing commands, so it adds no undo step: a test that
// fills and then inserts once counts one step.
void fill(CodeEditCore &core, const QStringList &lines)
{
    editortest::fill(core.buffer(), lines);
}

// Sends one character per call, as keys arrive, so the core decides for each of them whether it
// joins the current undo step.
void typeEach(CodeEditCore &core, const QString &text)
{
    for (const QChar c : text)
        core.typeText(QString(c));
}

class CoreTest : public ::testing::Test
{
protected:
    // These settings outlive the core under test. Left as they are, a recording macro or overwrite
    // mode would change the results of later tests.
    void TearDown() override
    {
        CodeEditCore::setTypingUndoGrouping(1);
        core.setOverwrite(false);
        keyboardMacroState = KeyboardMacroIdle;
        keyboardMacroSteps.clear();
    }
    CodeEditCore core;
};

struct PadCase
{
    const char *name;
    bool useTabs;
    QString line;
    // The column to insert at, counted on screen once it lies beyond the line: with tabs of 4,
    // column 9 after "ab" is reached by tabs to 4 and 8 and one space.
    int column;
    QString after;
};

class CorePadding : public ::testing::TestWithParam<PadCase>
{
};

TEST_P(CorePadding, InsertBeyondTheLinePadsAndOneUndoTakesBoth)
{
    const PadCase &c = GetParam();
    CodeEditCore core;
    core.setTabSize(4);
    core.setUseTabs(c.useTabs);
    fill(core, {c.line});
    core.insertText({0, c.column}, QStringLiteral("X"));
    EXPECT_EQ(core.buffer().lineText(0), c.after);
    EXPECT_EQ(core.undoCount(), 1);
    // The padding and the inserted text are two actions of one step, which is why a single undo
    // removes both.
    EXPECT_EQ(core.undoTransaction(0)->actions.size(), 2u);
    core.undo();
    EXPECT_EQ(core.buffer().lineText(0), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorePadding,
    ::testing::Values(PadCase {"spaces", false, "abcd", 10, "abcd      X"},
                      PadCase {"tabsThenSpace", true, "ab", 9, "ab\t\t X"},
                      PadCase {"oneTabToTheStop", true, "ab", 4, "ab\tX"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CoreTest, ReplaceAndDeleteBeyondTheLineWithTabsWorkWhereThePaddingEnds)
{
    core.setTabSize(4);
    core.setUseTabs(true);
    fill(core, {"cd", "next"});
    // Column 4 is a screen column. The padding turns "cd" into "cd" and a tab, only 3 characters
    // long, so the replacement must go in at character 3, where the padding ends.
    core.replaceText({0, 4}, QString(), QStringLiteral("X\nY"));
    EXPECT_EQ(textsOf(core), QStringList({"cd\tX", "Y", "next"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"cd", "next"}));
    // The first line is padded with a tab and a space up to screen column 5. Then the line break
    // and the "n" of "next" are deleted, leaving "ext" behind the padding.
    core.deleteText({0, 5}, {1, 1});
    EXPECT_EQ(textsOf(core), QStringList({"cd\t ext"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"cd", "next"}));
}

// Undo and redo put back the recorded text exactly, carriage returns at a
// line's end or the span's end included.
TEST_F(CoreTest, UndoAndRedoKeepCarriageReturns)
{
    fill(core, {"a\r", "b"});
    // The deleted span holds the carriage return as well as the line break, and undo must bring
    // back both.
    core.deleteText({0, 0}, {1, 0});
    EXPECT_EQ(textsOf(core), QStringList({"b"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"a\r", "b"}));
    core.redo();
    EXPECT_EQ(textsOf(core), QStringList({"b"}));
    core.undo();

    fill(core, {"x\ry", "z"});
    // Here the span is just the carriage return in the middle of a line; undo has to put it back
    // without splitting the line.
    core.deleteText({0, 1}, {0, 2});
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"x\ry", "z"}));

    fill(core, {"", ""});
    core.insertText({0, 0}, QStringLiteral("p\r\nq\r"), true); // a paste drops the CRs
    EXPECT_EQ(textsOf(core), QStringList({"p", "q", ""}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"", ""}));
    core.redo();
    EXPECT_EQ(textsOf(core), QStringList({"p", "q", ""}));
}

// A replace is undone and redone to the exact text, a carriage return that
// ended a replaced line included.
TEST_F(CoreTest, UndoAndRedoOfAReplaceKeepCarriageReturns)
{
    fill(core, {"a\r", "b"});
    // The text to replace is given with its carriage return, so the span reaches over both lines
    // and nothing but "X" is left.
    core.replaceText({0, 0}, QStringLiteral("a\r\nb"), QStringLiteral("X"));
    EXPECT_EQ(textsOf(core), QStringList({"X"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"a\r", "b"}));
    core.redo();
    EXPECT_EQ(textsOf(core), QStringList({"X"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"a\r", "b"}));

    fill(core, {"key\r", "z"});
    // The old text ends in a carriage return but holds no line break, so the second line must not
    // be joined to the first.
    core.replaceText({0, 0}, QStringLiteral("key\r"), QStringLiteral("value"));
    EXPECT_EQ(textsOf(core), QStringList({"value", "z"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"key\r", "z"}));

    // A replacement whose CR the insert dropped is redone as the buffer held
    // it after the replace.
    fill(core, {"old", "z"});
    core.replaceText({0, 0}, QStringLiteral("old"), QStringLiteral("p\r\nq\r"));
    EXPECT_EQ(textsOf(core), QStringList({"p", "q", "z"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"old", "z"}));
    core.redo();
    EXPECT_EQ(textsOf(core), QStringList({"p", "q", "z"}));
}

TEST_F(CoreTest, PaddingCreatesMissingLines)
{
    fill(core, {"a"});
    core.insertText({3, 2}, QStringLiteral("x"));
    EXPECT_EQ(textsOf(core), QStringList({"a", "", "", "  x"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"a"}));
    core.redo();
    EXPECT_EQ(textsOf(core), QStringList({"a", "", "", "  x"}));
}

TEST_F(CoreTest, InsertIntoAnEmptyBufferMakesOneLine)
{
    // The buffer has had no lines put into it here, so the insert has to make the first one and
    // leave the caret behind the text.
    core.insertText({0, 0}, QStringLiteral("abc"));
    EXPECT_EQ(textsOf(core), QStringList({"abc"}));
    EXPECT_EQ(core.caret(), CodeeditcorePos(0, 3));
}

struct PositionCase
{
    const char *name;
    QString line;
    CodeeditcorePos from;
    CodeeditcorePos toDisplay;
    CodeeditcorePos backToCharacter;
};

class CorePositions : public ::testing::TestWithParam<PositionCase>
{
};

// The way back starts from the screen position and not from the original one, so each row names
// its own result for it. With tabs of 4, character 5 of a tab and "ab" is two past the end: the
// text ends at screen column 6, so the result is 8, and 8 maps back to 5.
TEST_P(CorePositions, CharacterAndDisplayColumns)
{
    const PositionCase &c = GetParam();
    CodeEditCore core;
    core.setTabSize(4);
    fill(core, {c.line});
    EXPECT_EQ(core.displayPosition(c.from), c.toDisplay);
    EXPECT_EQ(core.characterPosition(c.toDisplay), c.backToCharacter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorePositions,
    ::testing::Values(PositionCase {"afterTab", "\tab", {0, 1}, {0, 4}, {0, 1}},
                      PositionCase {"insideTabSpan", "\tab", {0, 0}, {0, 0}, {0, 0}},
                      PositionCase {"pastTheEnd", "\tab", {0, 5}, {0, 8}, {0, 5}},
                      PositionCase {"noTabs", "abc", {0, 2}, {0, 2}, {0, 2}},
                      PositionCase {"negativeColumn", "abc", {0, -1}, {-1, -1}, {-1, -1}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CoreTest, DisplayColumnInsideATabMapsToTheCharacterAfterIt)
{
    core.setTabSize(4);
    fill(core, {"\tab", "  \tx"});
    // Screen column 2 lies within the tab, which spans columns 0 to 3, and so maps to character 1
    // behind it.
    EXPECT_EQ(core.characterPosition({0, 2}), CodeeditcorePos(0, 1));
    // Two spaces followed by a tab reach the stop at 4, so the width is 4 and not 6. A line that
    // does not exist counts as 0.
    EXPECT_EQ(core.indentWidth(1), 4);
    EXPECT_EQ(core.indentWidth(-1), 0);
}

TEST_F(CoreTest, LineCountSignalsCarryTheFirstLineAndTheChange)
{
    // The line is the first (from 1) whose text moves or goes: from column 0
    // the position's own line, from within a line the one after it.
    fill(core, {"l0", "l1", "l2", "l3", "l4", "l5", "l6"});
    QSignalSpy spy(&core, &CodeEditCore::numberOfLinesChanged);
    core.insertText({5, 0}, QStringLiteral("\n\n"));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0), QVariantList({6, 2}));
    core.insertText({1, 1}, QStringLiteral("\n"));
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(1), QVariantList({3, 1}));
    core.deleteText({1, 1}, {4, 1});
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy.at(2), QVariantList({3, -3}));
    core.deleteText({1, 0}, {3, 0});
    ASSERT_EQ(spy.size(), 4);
    EXPECT_EQ(spy.at(3), QVariantList({2, -2}));
}

TEST_F(CoreTest, ReplacingAMultiLineSpanTakesItsEndFromTheText)
{
    fill(core, {"abcd", "efgh", "ijkl"});
    core.replaceText({0, 1}, QStringLiteral("bcd\nef"), QStringLiteral("XY"));
    EXPECT_EQ(textsOf(core), QStringList({"aXYgh", "ijkl"}));
    EXPECT_EQ(core.caret(), CodeeditcorePos(0, 3));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"abcd", "efgh", "ijkl"}));
    core.redo();
    EXPECT_EQ(textsOf(core), QStringList({"aXYgh", "ijkl"}));
    core.replaceText({0, 1}, QStringLiteral("XY"), QStringLiteral("1\n2"));
    EXPECT_EQ(textsOf(core), QStringList({"a1", "2gh", "ijkl"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"aXYgh", "ijkl"}));
}

TEST_F(CoreTest, OneLineReplaceAndOvertype)
{
    fill(core, {"abcdef"});
    core.replaceText({0, 1}, QStringLiteral("bc"), QStringLiteral("XYZ"));
    EXPECT_EQ(textsOf(core), QStringList({"aXYZdef"}));
    core.setCaret({0, 6});
    // Overtyping starts on the last character: "1" replaces the "f", and "2" and "3" are appended.
    // The undo takes back all three but leaves the earlier replacement alone.
    core.overtype(QStringLiteral("123"));
    EXPECT_EQ(textsOf(core), QStringList({"aXYZde123"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"aXYZdef"}));
}

struct BadRangeCase
{
    const char *name;
    CodeeditcorePos start;
    CodeeditcorePos end;
};

class CoreBadRange : public ::testing::TestWithParam<BadRangeCase>
{
};

// An unusable range must leave the text alone and add no undo step, or the next undo would appear
// to do nothing.
TEST_P(CoreBadRange, ChangesNothingAndRecordsNothing)
{
    CodeEditCore core;
    fill(core, {"abcd", "efgh"});
    core.deleteText(GetParam().start, GetParam().end);
    // The calls that take only a start are tried just where that start is invalid. In the reversed
    // row the start is a good position, and they would change the text.
    if (!GetParam().start.isValid()) {
        core.insertText(GetParam().start, QStringLiteral("x"));
        core.replaceText(GetParam().start, QStringLiteral("ab"), QStringLiteral("z"));
        core.insertBlock(GetParam().start, 2, QStringLiteral("y"), false);
    }
    EXPECT_EQ(textsOf(core), QStringList({"abcd", "efgh"}));
    EXPECT_EQ(core.undoCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreBadRange,
                         ::testing::Values(BadRangeCase {"reversed", {1, 2}, {0, 1}},
                                           BadRangeCase {"negativeLine", {-1, 0}, {1, 0}},
                                           BadRangeCase {"negativeColumn", {0, -3}, {1, 0}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CoreTest, ReversedDeleteRecordsNoStep)
{
    fill(core, {"abcd", "efgh"});
    core.deleteText({1, 2}, {0, 1});
    EXPECT_EQ(core.undoCount(), 0);
}

struct GroupingCase
{
    const char *name;
    int mode;
    int steps;
    QString afterOneUndo;
};

class CoreTyping : public ::testing::TestWithParam<GroupingCase>
{
protected:
    void TearDown() override { CodeEditCore::setTypingUndoGrouping(1); }
};

// Types "ab cd" in each mode. Mode 1 starts a step at the space, giving "ab" and " cd"; mode 2
// keeps all five characters in one step; mode 0 makes a step of each, so one undo leaves "ab c".
TEST_P(CoreTyping, GroupsTypedCharactersIntoUndoSteps)
{
    const GroupingCase &c = GetParam();
    CodeEditCore::setTypingUndoGrouping(c.mode);
    CodeEditCore core;
    typeEach(core, QStringLiteral("ab cd"));
    EXPECT_EQ(core.buffer().lineText(0), QStringLiteral("ab cd"));
    EXPECT_EQ(core.undoCount(), c.steps);
    EXPECT_EQ(core.undoTransaction(0)->description(), QStringLiteral("Typing"));
    core.undo();
    EXPECT_EQ(core.buffer().lineText(0), c.afterOneUndo);
}

INSTANTIATE_TEST_SUITE_P(Modes, CoreTyping,
                         ::testing::Values(GroupingCase {"spaceStartsAStep", 1, 2, "ab"},
                                           GroupingCase {"allTypingMerges", 2, 1, ""},
                                           GroupingCase {"everyCharacter", 0, 5, "ab c"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Mode 2 would join all four characters. A save has to end the step, since otherwise one undo
// would jump past the saved text and the document could not become unmodified again.
TEST_F(CoreTest, TypingAfterASaveStartsAStepAndModifies)
{
    CodeEditCore::setTypingUndoGrouping(2);
    typeEach(core, QStringLiteral("ab"));
    core.resetModified();
    EXPECT_FALSE(core.isModified());
    typeEach(core, QStringLiteral("cd"));
    EXPECT_TRUE(core.isModified());
    EXPECT_EQ(core.undoCount(), 2);
    core.undo();
    EXPECT_EQ(core.buffer().lineText(0), QStringLiteral("ab"));
    EXPECT_FALSE(core.isModified());
}

TEST_F(CoreTest, TypingAfterMovingTheCaretStartsAStep)
{
    CodeEditCore::setTypingUndoGrouping(2);
    typeEach(core, QStringLiteral("abc"));
    // Moving the caret ends the typing step even in the mode that joins everything, so undo does
    // not mix edits from two places.
    core.setCaret({0, 1});
    typeEach(core, QStringLiteral("x"));
    EXPECT_EQ(core.undoCount(), 2);
}

// Typing gives one step and the insert a second, which is then undone. The new "c" must open its
// own step and not join "ab", although "ab" is again the newest one; it also empties the redo
// stack.
TEST_F(CoreTest, TypingAfterAnUndoNeverJoins)
{
    CodeEditCore::setTypingUndoGrouping(2);
    typeEach(core, QStringLiteral("ab"));
    core.insertText(core.caret(), QStringLiteral("!"));
    core.undo();
    typeEach(core, QStringLiteral("c"));
    EXPECT_EQ(core.undoCount(), 2);
    EXPECT_FALSE(core.canRedo());
}

TEST_F(CoreTest, TypingReplacesTheSelection)
{
    fill(core, {"hello world"});
    // The anchors hold the selection and the caret is placed apart from them. Typing removes the
    // selected text and inserts the new one within one step, so one undo brings back "hello".
    core.setAnchors({0, 0}, {0, 5});
    core.setCaret({0, 5});
    core.typeText(QStringLiteral("J"));
    EXPECT_EQ(core.buffer().lineText(0), QStringLiteral("J world"));
    EXPECT_FALSE(core.selecting());
    core.undo();
    EXPECT_EQ(core.buffer().lineText(0), QStringLiteral("hello world"));
}

TEST_F(CoreTest, UndoAllReportsTheCountAndReachesTheSavedState)
{
    fill(core, {"x"});
    core.resetModified();
    // Each number goes in at column 0, in front of the earlier ones, so redoing all three must
    // give "210x" and not "012x".
    for (int i = 0; i < 3; ++i)
        core.insertText({0, 0}, QString::number(i));
    EXPECT_TRUE(core.isModified());
    QSignalSpy spy(&core, &CodeEditCore::message);
    core.undoAll();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Undone 3 actions"));
    EXPECT_FALSE(core.isModified());
    EXPECT_EQ(core.redoCount(), 3);
    core.redoAll();
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("Redone 3 actions"));
    EXPECT_EQ(core.buffer().lineText(0), QStringLiteral("210x"));
}

TEST_F(CoreTest, ANewEditEmptiesTheRedoStack)
{
    core.insertText({0, 0}, QStringLiteral("a"));
    core.undo();
    EXPECT_TRUE(core.canRedo());
    core.insertText({0, 0}, QStringLiteral("b"));
    EXPECT_FALSE(core.canRedo());
}

TEST_F(CoreTest, SavedStateStaysModifiedOnceItsStepIsGone)
{
    core.insertText({0, 0}, QStringLiteral("a"));
    core.undo();
    core.resetModified(); // saved with "a" undone: the redo step holds it
    core.redo();
    EXPECT_TRUE(core.isModified());
    core.undo();
    EXPECT_FALSE(core.isModified());
    // Drops the undone step of "a" for good. Undoing "b" still leads back to the text as it was
    // saved, so the document counts as unmodified.
    core.insertText({0, 0}, QStringLiteral("b"));
    core.undo();
    EXPECT_FALSE(core.isModified());
}

// Marks the document as modified without any edit. The second call changes nothing and must not
// signal again.
TEST_F(CoreTest, ForcedModifiedStaysUntilReset)
{
    QSignalSpy finished(&core, &CodeEditCore::finished);
    core.setModified();
    core.setModified();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(core.isModified());
    core.resetModified();
    EXPECT_FALSE(core.isModified());
}

TEST_F(CoreTest, DescriptionsShowTenCharactersThenDots)
{
    core.insertText({0, 0}, QStringLiteral("abcdefghijkl"));
    const CodeEditTransaction *t = core.undoTransaction(0);
    ASSERT_NE(t, nullptr);
    // The text has 12 characters, so the first 10 are shown, followed by dots. The three deleted
    // further down fit and get none.
    EXPECT_EQ(t->actions.front()->description(), QStringLiteral("Insert \"abcdefghij...\""));
    core.deleteText({0, 0}, {0, 3});
    // Index 0 is the newest step, so it now means the deletion and no longer the insert.
    EXPECT_EQ(core.undoTransaction(0)->actions.front()->description(),
              QStringLiteral("Delete \"abc\""));
    EXPECT_EQ(CodeEditTransaction::description(17), QStringLiteral("Transpose Lines"));
    // A number without a name of its own is described as "Macro".
    EXPECT_EQ(CodeEditTransaction::description(99), QStringLiteral("Macro"));
    CodeEditCaretRestorePointAction caret({4, 7});
    EXPECT_EQ(caret.description(), QStringLiteral("Caret positioned at 7, 4"));
}

TEST_F(CoreTest, NestedBracketsMakeOneStepAndACaretMoveMakesNone)
{
    fill(core, {"abc"});
    // The outer bracket decides the step's kind and gathers both inserts. A bracket in which only
    // the caret moves leaves no step.
    core.beginTransaction(0, 23);
    core.insertText({0, 0}, QStringLiteral("1"));
    core.insertText({0, 0}, QStringLiteral("2"));
    core.endTransaction();
    EXPECT_EQ(core.undoCount(), 1);
    EXPECT_EQ(core.undoTransaction(0)->kind, 23);
    core.beginTransaction();
    core.setCaret({0, 2});
    core.endTransaction();
    EXPECT_EQ(core.undoCount(), 1);
}

TEST_F(CoreTest, RestorePointsPutCaretAndSelectionBack)
{
    fill(core, {"abc", "def"});
    core.setCaret({1, 2});
    core.setAnchors({0, 1}, {1, 2});
    core.beginTransaction(0, 4);
    // The restore points take the caret and the anchors as they are now, so they have to be added
    // before the insert and before the anchors are dropped.
    core.addCaretRestorePoint();
    core.addSelectionRestorePoint();
    core.insertText({0, 0}, QStringLiteral("x"));
    core.setAnchors(CodeeditcorePos::none(), CodeeditcorePos::none());
    core.endTransaction();
    core.undo();
    EXPECT_EQ(core.caret(), CodeeditcorePos(1, 2));
    EXPECT_EQ(core.anchorStart(), CodeeditcorePos(0, 1));
    EXPECT_EQ(core.anchorEnd(), CodeeditcorePos(1, 2));
}

struct ReadOnlyCase
{
    const char *name;
    int mode;
    bool editReadOnlyFiles;
    bool receiverUnlocks;
    bool changes;
    int signalCount;
};

class CoreReadOnly : public ::testing::TestWithParam<ReadOnlyCase>
{
};

// Counts both the changes and the signals, as the modes differ in each. Mode 2 refuses without a
// signal, even with the option that allows editing. Mode 1 signals and then goes by the option.
TEST_P(CoreReadOnly, PrimitivesAskBeforeChanging)
{
    const ReadOnlyCase &c = GetParam();
    CodeEditCore core;
    fill(core, {"abc"});
    core.setReadOnlyMode(c.mode);
    core.setOptions({c.editReadOnlyFiles, false});
    QSignalSpy spy(&core, &CodeEditCore::readOnlyFileEdit);
    if (c.receiverUnlocks) {
        // The receiver unlocks the core while the signal is being sent, so the core has to look at
        // the mode again afterwards; the insert then goes through after one signal.
        QObject::connect(&core, &CodeEditCore::readOnlyFileEdit, &core,
                         [&core] { core.setReadOnlyMode(CodeEditCore::Editable); });
    }
    core.insertText({0, 0}, QStringLiteral("x"));
    EXPECT_EQ(core.buffer().lineText(0) != QStringLiteral("abc"), c.changes);
    EXPECT_EQ(core.undoCount(), c.changes ? 1 : 0);
    EXPECT_EQ(spy.size(), c.signalCount);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CoreReadOnly,
    ::testing::Values(ReadOnlyCase {"editable", 0, false, false, true, 0},
                      ReadOnlyCase {"lockedSilently", 2, true, false, false, 0},
                      ReadOnlyCase {"readOnlyFileRefused", 1, false, false, false, 1},
                      ReadOnlyCase {"readOnlyFileAllowed", 1, true, false, true, 2},
                      ReadOnlyCase {"receiverMakesItWritable", 1, false, true, true, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// The exception leaves through the insert itself. The bracket must still be closed, or later edits
// would all fall into a step that does not end, and the line break already made stays.
TEST_F(CoreTest, BracketsCloseWhenAReceiverThrows)
{
    fill(core, {"abc"});
    QObject::connect(&core, &CodeEditCore::numberOfLinesChanged, &core,
                     [](int, int) { throw std::runtime_error("receiver failed"); });
    EXPECT_THROW(core.insertText({0, 1}, QStringLiteral("\n")), std::runtime_error);
    EXPECT_EQ(core.transactionDepth(), 0);
    EXPECT_EQ(core.buffer().lineCount(), 2);
}

TEST_F(CoreTest, TypingIntoAZeroWidthColumnBlockWritesEveryLine)
{
    fill(core, {"abc", "def", "ghi"});
    core.setSelectionMode(CodeEditCore::BlockSelection);
    core.setAnchors({0, 1}, {2, 1});
    core.setCaret({2, 1});
    core.typeText(QStringLiteral("x"));
    EXPECT_EQ(textsOf(core), QStringList({"axbc", "dxef", "gxhi"}));
    EXPECT_EQ(core.caret(), CodeeditcorePos(2, 2));
    EXPECT_EQ(core.anchorStart(), CodeeditcorePos(0, 2));
    EXPECT_EQ(core.anchorEnd(), CodeeditcorePos(2, 2));
    EXPECT_TRUE(core.multiLineBlockSelection());
    EXPECT_FALSE(core.selecting());
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"abc", "def", "ghi"}));
}

TEST_F(CoreTest, PastingARectangleLeavesItSelected)
{
    fill(core, {"abc", "def"});
    core.setSelectionMode(CodeEditCore::BlockSelection);
    core.setCaret({0, 1});
    // With the width given as -1 the block is 2 columns wide here, as its longest row. The short
    // row "3" is not padded, but the corner is still set at column 3 of the second line.
    core.insertBlock({0, 1}, -1, QStringLiteral("12\n3"), true);
    EXPECT_EQ(textsOf(core), QStringList({"a12bc", "d3ef"}));
    EXPECT_EQ(core.caret(), CodeeditcorePos(0, 3));
    EXPECT_EQ(core.anchorStart(), CodeeditcorePos(1, 3));
    // Removes columns 1 and 2 of both lines. In the second line these hold "3e", since the pasted
    // row was short, so "df" is left and not "def".
    core.deleteBlock({{0, 1}, {1, 3}});
    EXPECT_EQ(textsOf(core), QStringList({"abc", "df"}));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"a12bc", "d3ef"}));
}

TEST_F(CoreTest, DeleteBlockColumnsRemovesBeforeTheColumn)
{
    fill(core, {"abcd", "efgh", "ijkl"});
    core.setSelectionMode(CodeEditCore::BlockSelection);
    core.setCaret({0, 3});
    // Removes two columns in front of column 3 from three lines, so "abcd" loses "bc". The caret
    // and the anchor end on the first and last line at column 1.
    core.deleteBlockColumns({0, 3}, 3, 2);
    EXPECT_EQ(textsOf(core), QStringList({"ad", "eh", "il"}));
    EXPECT_EQ(core.caret(), CodeeditcorePos(0, 1));
    EXPECT_EQ(core.anchorStart(), CodeeditcorePos(2, 1));
    core.undo();
    EXPECT_EQ(textsOf(core), QStringList({"abcd", "efgh", "ijkl"}));
}

struct WhitespaceCase
{
    const char *name;
    bool useTabs;
    int width;
    // The screen column where the white space begins. It decides how far the first tab reaches:
    // from 2, a width of 7 ends at 9, which takes tabs to 4 and 8 and one space.
    int start;
    QString text;
};

class CoreWhitespace : public ::testing::TestWithParam<WhitespaceCase>
{
};

TEST_P(CoreWhitespace, MakesTheWidthFromTheStartColumn)
{
    const WhitespaceCase &c = GetParam();
    EXPECT_EQ(CodeEditCore::makeWhitespace(c.useTabs, 4, c.width, c.start), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreWhitespace,
                         ::testing::Values(WhitespaceCase {"spaces", false, 5, 3, "     "},
                                           WhitespaceCase {"tabsFrom2", true, 7, 2, "\t\t "},
                                           WhitespaceCase {"shortOfAStop", true, 1, 2, " "},
                                           WhitespaceCase {"exactStop", true, 2, 2, "\t"},
                                           WhitespaceCase {"none", true, 0, 0, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CoreTest, InsertWhitespaceRebuildsTheRunBeforeIt)
{
    core.setTabSize(4);
    fill(core, {"a  "});
    // The two spaces already there are counted in. They and the 3 new columns reach from 1 to 6,
    // which is written anew as a tab to 4 and two spaces.
    core.insertWhitespace(true, {0, 3}, 3);
    EXPECT_EQ(core.buffer().lineText(0), QStringLiteral("a\t  "));
    EXPECT_EQ(core.displayPosition({0, 4}).column, 6);
}

// The mode belongs to the class, so the toggle on the second core turns off what the first one
// turned on.
TEST_F(CoreTest, OverwriteIsSharedByEveryEditor)
{
    CodeEditCore other;
    QSignalSpy spy(&core, &CodeEditCore::finished);
    core.overwriteToggle();
    EXPECT_TRUE(CodeEditCore::overwrite());
    EXPECT_EQ(spy.size(), 1);
    other.overwriteToggle();
    EXPECT_FALSE(CodeEditCore::overwrite());
}

TEST_F(CoreTest, TypingInOverwriteModeWritesOverAndAppendsAtTheEnd)
{
    fill(core, {"abc"});
    core.setOverwrite(true);
    core.setCaret({0, 1});
    // "X" and "Y" replace "b" and "c". At the end of the line nothing is left to write over, so
    // "Z" is appended.
    typeEach(core, QStringLiteral("XYZ"));
    EXPECT_EQ(core.buffer().lineText(0), QStringLiteral("aXYZ"));
}

TEST_F(CoreTest, KeyboardMacroRecordsTypingAndUndo)
{
    keyboardMacroState = KeyboardMacroRecording;
    core.typeText(QStringLiteral("a"));
    core.undo();
    // A paused macro takes no steps, so the "b" is typed but not recorded, and two steps remain.
    keyboardMacroState = KeyboardMacroPaused;
    core.typeText(QStringLiteral("b"));
    ASSERT_EQ(keyboardMacroSteps.size(), 2);
    EXPECT_EQ(keyboardMacroSteps.at(0).code, 132);
    EXPECT_EQ(keyboardMacroSteps.at(0).text, QStringLiteral("a"));
    EXPECT_EQ(keyboardMacroSteps.at(1).code, 41);
}

TEST_F(CoreTest, LongestLineChangeIsSignalledWhenTheBracketCloses)
{
    fill(core, {"ab"});
    QSignalSpy spy(&core, &CodeEditCore::numberOfColumnsChanged);
    // Inside the bracket the line grows twice, from 2 to 4 and then to 5. One signal follows at
    // the end with the new length 5 and the total change 3.
    core.beginTransaction();
    core.insertText({0, 2}, QStringLiteral("cd"));
    core.insertText({0, 4}, QStringLiteral("e"));
    core.endTransaction();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0), QVariantList({5, 3}));
}

TEST_F(CoreTest, ClosingKeepsTheCaretInTheVisibleColumns)
{
    CodeEditPlainViewport view;
    view.setVisible(20, 10);
    core.setViewport(&view);
    core.insertText({0, 0}, QString(30, QLatin1Char('x')));
    EXPECT_GT(view.leftColumn(), 0);
    // The caret stands at column 30 and 10 columns are visible, so the view must have moved right
    // by at least 20.
    EXPECT_LE(core.caret().column - view.leftColumn(), 10);
    // The view is local and is destroyed before the fixture's core, so the core must let go of it
    // first.
    core.setViewport(nullptr);
}

class CoreUndoScript : public ::testing::TestWithParam<quint32>
{
};

// Random edits anywhere, padding with tabs or spaces included: each new step
// undoes to the text before it and redoes to the text after it, and in the
// end undo all and redo all bring back the first and the last text.
TEST_P(CoreUndoScript, UndoAllAndRedoAllRestoreTheTexts)
{
    // The seed comes from the parameter, so a failing run can be repeated exactly.
    QRandomGenerator rng(GetParam());
    // A bound of 0 or less gives 0, so a caller may pass a size without checking it.
    auto below = [&](int n) { return n > 0 ? int(rng.bounded(n)) : 0; };
    CodeEditCore core;
    core.setTabSize(4);
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QString(below(12), QLatin1Char('a' + i % 26)) + (i % 5 ? "" : "\t{");
    fill(core, lines);
    const QStringList before = textsOf(core);
    static const QString pieces[] = {"x", "\n", "ab\ncd", "\t", "  ", "\n\n\n", "line\r\nend"};
    for (int step = 0; step < 400; ++step) {
        const QStringList stepBefore = textsOf(core);
        const int stepsBefore = core.undoCount();
        core.setUseTabs(below(2));
        // May lie up to one line past the first missing one, and the column up to three past the
        // line's end, so padding is tried often.
        const int line = below(core.buffer().lineCount() + 2);
        const CodeeditcorePos p(line, below(int(core.buffer().lineText(line).size()) + 4));
        const QString &text = pieces[below(7)];
        switch (below(6)) {
        case 0:
            core.insertText(p, text);
            break;
        case 1:
            // The end may come before the start. Such a delete must do nothing, and the check
            // below is then skipped as no step was added.
            core.deleteText(p, {p.line + below(3), below(6)});
            break;
        case 2: {
            const CodeeditcorePos end(p.line + below(2), below(5));
            // Reads the old text from the buffer, so the span that replaceText derives from it
            // fits what is really there.
            core.replaceText(p, core.buffer().text(p, end), text);
            break;
        }
        case 3:
            core.setSelectionMode(below(2));
            core.setCaret(p);
            core.overtype(QStringLiteral("ov"));
            // The random mode is meant for the overtyping alone; the typing in later rounds
            // expects the stream mode.
            core.setSelectionMode(CodeEditCore::StreamSelection);
            break;
        case 4:
            core.insertBlock({p.line, below(8)}, 1 + below(3), text, below(2));
            break;
        default:
            core.setCaret(p);
            core.typeText(text.left(1));
            break;
        }
        // Only a round that added a step is checked at once. The others are covered by the
        // comparison of the whole text at the end.
        if (core.undoCount() > stepsBefore) {
            const QStringList stepAfter = textsOf(core);
            core.undo();
            ASSERT_EQ(textsOf(core), stepBefore) << "step " << step;
            // Also needed for the script to go on: it puts the edit back, so the next round builds
            // on it and the final undo has every step to take back.
            core.redo();
            ASSERT_EQ(textsOf(core), stepAfter) << "step " << step;
        }
    }
    const QStringList after = textsOf(core);
    core.undoAll();
    EXPECT_EQ(textsOf(core), before);
    EXPECT_FALSE(core.isModified());
    core.redoAll();
    EXPECT_EQ(textsOf(core), after);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CoreUndoScript, ::testing::Values(1u, 2u, 3u, 4u, 5u),
                         [](const auto &info) { return "seed" + std::to_string(info.param); });

} // namespace

// ---------------------------------------------------------------------------
// Caret placement, scrolling and movement

namespace {

// Gives the core a view of 7 lines and 80 columns, on which the expected top lines depend. Margins
// are turned off since they would keep the caret away from the view's edges and change those
// numbers.
class CaretTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core.setViewport(&view);
        view.setVisible(7, 80);
        CodeEditCore::setMarginsEnabled(false);
    }
    void TearDown() override
    {
        // Detached while both objects still exist, so the core holds no view when the members are
        // destroyed.
        core.setViewport(nullptr);
        keyboardMacroState = KeyboardMacroIdle;
        keyboardMacroSteps.clear();
    }
    void lines(int count)
    {
        QStringList l;
        for (int i = 0; i < count; ++i)
            l << QStringLiteral("line %1").arg(i);
        fill(core, l);
    }
    CodeEditPlainViewport view;
    CodeEditCore core;
};

TEST_F(CaretTest, RemembersTheAskedColumnAcrossAShortLine)
{
    fill(core, {QStringLiteral("0123456789"), QString(100, QLatin1Char('x'))});
    // Column 80 is asked for in a line of 10 characters. The caret stops at 10 but the wish is
    // kept, so moving down to the long line lands on 80.
    core.setCaret({0, 80});
    EXPECT_EQ(core.caret(), CodeeditcorePos(0, 10));
    EXPECT_EQ(core.rememberedColumn(), 80);
    core.lineDown();
    EXPECT_EQ(core.caret(), CodeeditcorePos(1, 80));
}

TEST_F(CaretTest, ScrollMiddlePutsTheCaretLineHalfAViewBelowTheTop)
{
    lines(100);
    core.setCaret({50, 0});
    core.scrollMiddle();
    // Half of 7 lines, rounded down, is 3, so the top line becomes 47.
    EXPECT_EQ(core.caret().line - core.topLine(), 3);
}

struct FarJumpCase
{
    const char *name;
    int linesAbove;
    int expectedTop;
};

class FarJump : public CaretTest, public ::testing::WithParamInterface<FarJumpCase>
{
};

TEST_P(FarJump, AboveTheViewWithoutMargins)
{
    lines(200);
    core.setTopLine(100);
    const int target = 100 - GetParam().linesAbove;
    core.beginTransaction(CodeEditCore::CentreCaret, CodeEditCore::KindMacro);
    core.setCaret({target, 0});
    core.endTransaction();
    EXPECT_EQ(core.topLine(), GetParam().expectedTop);
}

INSTANTIATE_TEST_SUITE_P(Caret, FarJump,
                         ::testing::Values(FarJumpCase{"ThreeAboveGoesToTheTop", 3, 97},
                                           FarJumpCase{"SixAboveIsCentred", 6, 94 - 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CaretTest, NearJumpBelowScrollsJustEnough)
{
    lines(200);
    core.setCaret({9, 0});
    EXPECT_EQ(core.topLine(), 3);
    core.scrollWindow(-3);
    EXPECT_EQ(core.topLine(), 0);
    EXPECT_EQ(core.caret(), CodeeditcorePos(9, 0)); // scrolling leaves the caret alone
}

TEST_F(CaretTest, WordMovesOverIdentifiersAndPunctuation)
{
    fill(core, {QStringLiteral("a = b->c;")});
    // Column 8 is the ";". Going left, the caret stops at "c" in 7, at the start of "->" in 5 and
    // at "b" in 4, and then behind the "a" in 1, not at the "=" in 2.
    core.setCaret({0, 8});
    QList<int> columns;
    for (int i = 0; i < 4; ++i) {
        core.wordLeft();
        columns << core.caret().column;
    }
    EXPECT_EQ(columns, (QList<int> {7, 5, 4, 1}));
    core.setCaret({0, 8});
    core.wordLeftEnd();
    EXPECT_EQ(core.caret().column, 6);
    core.setCaret({0, 0});
    core.wordLeft(); // at the document's start nothing happens
    EXPECT_EQ(core.caret(), CodeeditcorePos(0, 0));
}

TEST_F(CaretTest, WordRightAtTheLineEndGoesToTheNextLinesText)
{
    fill(core, {QStringLiteral("ab"), QStringLiteral("   cd")});
    core.setCaret({0, 2});
    // From the line's end the move skips the next line's indentation and stops at its first
    // letter.
    core.wordRight();
    EXPECT_EQ(core.caret(), CodeeditcorePos(1, 3));
}

TEST_F(CaretTest, LineDownAimsAtTheDisplayColumnPastATab)
{
    core.setTabSize(8);
    fill(core, {QStringLiteral("abcdefgh"), QStringLiteral("\tx")});
    core.setCaret({0, 5});
    // Screen column 5 falls within the tab of the second line, which reaches to 8, so the caret
    // goes to the character behind the tab.
    core.lineDown();
    EXPECT_EQ(core.caret(), CodeeditcorePos(1, 1));
}

TEST_F(CaretTest, CharLeftTakesTheRepeatCountAndRecordsEachStep)
{
    fill(core, {QStringLiteral("abcdef")});
    core.setCaret({0, 5});
    keyboardMacroState = KeyboardMacroRecording;
    // The count applies to the next command only: it moves three columns, then the count is 0
    // again. The macro gets three single steps, so replaying it does not need the count.
    core.setArgument(3);
    core.charLeft();
    EXPECT_EQ(core.caret(), CodeeditcorePos(0, 2));
    EXPECT_EQ(core.argument(), 0);
    EXPECT_EQ(keyboardMacroSteps.size(), 3);
}

TEST_F(CaretTest, CharRightWrapsExceptAtTheEndOfTheText)
{
    fill(core, {QStringLiteral("ab"), QStringLiteral("c")});
    core.setCaret({0, 2});
    core.charRight();
    EXPECT_EQ(core.caret(), CodeeditcorePos(1, 0));
    core.charRight();
    // The caret already stands at the end of the last line, so this call leaves it there.
    core.charRight();
    EXPECT_EQ(core.caret(), CodeeditcorePos(1, 1));
}

TEST_F(CaretTest, RecordingStoresTypingAndCommandsInOrder)
{
    fill(core, {QStringLiteral("xyz"), QStringLiteral("uvw")});
    keyboardMacroState = KeyboardMacroRecording;
    core.typeText(QStringLiteral("a"));
    core.charLeft();
    core.lineDown();
    ASSERT_EQ(keyboardMacroSteps.size(), 3);
    EXPECT_EQ(keyboardMacroSteps.at(0).code, 132);
    EXPECT_EQ(keyboardMacroSteps.at(0).text, QStringLiteral("a"));
    EXPECT_EQ(keyboardMacroSteps.at(1).code, 48);
    EXPECT_EQ(keyboardMacroSteps.at(2).code, 62);
}

TEST_F(CaretTest, LineNextEndRecordsOnlyItself)
{
    fill(core, {QStringLiteral("one"), QStringLiteral("two")});
    keyboardMacroState = KeyboardMacroRecording;
    // Moves to the next line and then to its end, but as one command, so replaying the macro must
    // not find separate steps for the two moves.
    core.lineNextEnd();
    ASSERT_EQ(keyboardMacroSteps.size(), 1);
    EXPECT_EQ(keyboardMacroSteps.at(0).code, 72);
    EXPECT_EQ(core.caret(), CodeeditcorePos(1, 3));
}

TEST_F(CaretTest, SelectBlockTakesTheInnerBracesThenTheOuter)
{
    fill(core, {QStringLiteral("f() {"), QStringLiteral("  if (x) {"), QStringLiteral("    y;"),
                QStringLiteral("  }"), QStringLiteral("}")});
    core.setCaret({2, 4});
    core.selectBlock();
    // The "{" of the inner block is at column 9, and the selection takes in both braces, ending
    // behind the "}" at column 3.
    EXPECT_EQ(core.anchorStart(), CodeeditcorePos(1, 10 - 1));
    EXPECT_EQ(core.anchorEnd(), CodeeditcorePos(3, 3));
    EXPECT_EQ(core.caret(), CodeeditcorePos(3, 3));
    core.selectBlock();
    EXPECT_EQ(core.anchorStart(), CodeeditcorePos(0, 4));
    EXPECT_EQ(core.anchorEnd(), CodeeditcorePos(4, 1));
    core.selectBlock(); // no further block: the selection stays
    EXPECT_EQ(core.anchorStart(), CodeeditcorePos(0, 4));
    EXPECT_EQ(core.anchorEnd(), CodeeditcorePos(4, 1));
}

struct SelectWordCase
{
    const char *name;
    int column;
    const char *selected;
};

class SelectWord : public CaretTest, public ::testing::WithParamInterface<SelectWordCase>
{
};

TEST_P(SelectWord, SelectsTheRunOrTheCharacter)
{
    fill(core, {QStringLiteral("foo_bar1(x)")});
    // Column 3 is the underscore, which counts as part of the word. Column 8 is the parenthesis,
    // which is selected alone.
    core.setCaret({0, GetParam().column});
    core.selectWord();
    EXPECT_EQ(core.buffer().text(core.selectionFirst(), core.selectionLast()),
              QString::fromLatin1(GetParam().selected));
    EXPECT_EQ(core.caret(), core.selectionLast());
}

INSTANTIATE_TEST_SUITE_P(Caret, SelectWord,
                         ::testing::Values(SelectWordCase{"OnTheUnderscore", 3, "foo_bar1"},
                                           SelectWordCase{"OnTheParenthesis", 8, "("}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CaretTest, PageDownStopsOnTheLastLine)
{
    lines(10);
    core.setCaret({5, 2});
    core.pageDown();
    EXPECT_EQ(core.caret().line, 9);
}

TEST_F(CaretTest, LineStartToggleSwitchesBetweenTextAndColumnZero)
{
    fill(core, {QStringLiteral("    text")});
    core.setCaret({0, 6});
    // From inside the text the first call goes to where the text begins, and only from there does
    // the next go to column 0.
    core.lineStartToggle();
    EXPECT_EQ(core.caret().column, 4);
    core.lineStartToggle();
    EXPECT_EQ(core.caret().column, 0);
}

TEST_F(CaretTest, ExtendingSelectsFromTheFormerCaret)
{
    fill(core, {QStringLiteral("hello world")});
    core.setCaret({0, 0});
    // The former caret becomes the anchor, and the selection runs to the start of "world", so it
    // includes the space.
    core.wordRightExtend();
    EXPECT_EQ(core.anchorStart(), CodeeditcorePos(0, 0));
    EXPECT_EQ(core.anchorEnd(), CodeeditcorePos(0, 6));
    EXPECT_EQ(core.getCaretWordOrSelection(), QStringLiteral("hello "));
    // With a selection the move only drops it: the caret stays at its end in column 6 and does not
    // go on to 7.
    core.charRight(); // a move drops the selection at its end
    EXPECT_FALSE(core.selecting());
    EXPECT_EQ(core.caret(), CodeeditcorePos(0, 6));
}

} // namespace
