/*
 * Drives the hex editor as a user would, with keys, slots, mouse, wheel and dialogs on a shown
 * widget over a temporary file, then checks the bytes, caret, anchor, undo history and the file on
 * disk. The table suites run rows through a shared body, with the row's name as the test name.
 * Insert mode is static and so outlives an editor, which is why the fixture resets it at both
 * ends. A modal dialog blocks the call that opens it, so its answers are queued before that call.
 */
#include "binaryedit/binaryedit.h"
#include "binaryedit/binaryeditfinddialog.h"
#include "binaryedit/filebinaryedit.h"
#include "common/childsave.h"
#include "common/nextchangetime.h"
#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "gui/qt3/q3action.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include "gui/filedialog.h"
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An editor on a real file, sized to show `rows` whole rows.
struct Editor
{
    explicit Editor(const QByteArray &bytes, int rows = 8)
    {
        // Cleared before the editor exists, because a test sets insert mode after construction and
        // may not rely on what an earlier one left.
        BinaryEdit::setInsertMode(false);
        path = testsupport::writeFile(dir.filePath("data.bin"), bytes);
        edit = std::make_unique<BinaryEdit>(nullptr, Qt::WindowFlags(), Path(path));
        // The last text cell ends at 72 characters plus 50 pixels, so this width shows both
        // columns. The height sets the page size: 4 rows make a page of 64 bytes.
        edit->resize(80 * edit->characterWidth() + 120, rows * edit->lineHeight());
        edit->show();
    }
    // Some tests build a BinaryEdit without this struct and would otherwise start in the mode left
    // here.
    ~Editor() { BinaryEdit::setInsertMode(false); }

    // Reads the store, unsaved edits included; for the disk use testsupport::readFile(path). The
    // cast is unchecked, so the store must be a FileBinaryEdit.
    QByteArray bytes() const { return static_cast<FileBinaryEdit *>(edit->store())->data(); }
    // The centre of byte k's hex digit (0 high, 1 low) or character cell, on
    // visible row r.
    QPoint hexPoint(int r, int k, int digit) const
    {
        // A byte takes three cells, two digits and a gap, after the 8 address cells and 35 pixels.
        // Row 1, byte 3, low digit gives x = 18 * cw + 35 + cw / 2.
        const int cw = edit->characterWidth();
        return { (8 + 3 * k + digit) * cw + 35 + cw / 2, r * edit->lineHeight() + 2 };
    }
    QPoint textPoint(int r, int k) const
    {
        // Cell 56 is where the 16 hex bytes end (8 + 3 * 16); the text column then takes one cell
        // a byte.
        const int cw = edit->characterWidth();
        return { (56 + k) * cw + 50 + cw / 2, r * edit->lineHeight() + 2 };
    }

    // Declared before the editor so that it is destroyed after it: the directory is still there
    // while the editor goes.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<BinaryEdit> edit;
};

// Runs `act` on the next modal dialog, once it shows.
void onNextModal(std::function<void(QWidget *)> act)
{
    // The zero timer fires from the dialog's own event loop, so this must be called before the
    // dialog is opened. `act` is copied because the parameter is gone by then, and it has to close
    // the dialog or the opening call does not return.
    QTimer::singleShot(0, [act] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

// ---- typing

struct TypingRow
{
    const char *name;
    bool insert;
    bool text;
    bool lowNibble; // start on the low nibble
    uint32_t caret;
    const char *keys;
    // The whole store after the keys, not just the bytes typed.
    QByteArray expected;
    uint32_t caretAfter;
    // False where the next hex digit would go to the low nibble of the caret's byte.
    bool highAfter;
    // The history's kinds in order, one for each action; empty when the key is ignored.
    QList<int> actionKinds;
};

class Typing : public testing::TestWithParam<TypingRow>
{
};

TEST_P(Typing, ChangesBytesAndMovesTheCaret)
{
    const TypingRow &row = GetParam();
    Editor e(QByteArray(4, '\0'));
    // Comes after the Editor, whose constructor turns insert mode off.
    BinaryEdit::setInsertMode(row.insert);
    if (row.text)
        e.edit->toggleTextHex();
    e.edit->findAddress(row.caret);
    // In hex entry one step right from a high nibble goes to the low nibble of the same byte, so
    // the caret's offset stays row.caret.
    if (row.lowNibble)
        e.edit->charRight();
    for (const char *k = row.keys; *k; ++k)
        QTest::keyClick(e.edit.get(), *k);
    // Compared as hex digits, so a failure prints zero and control bytes legibly.
    EXPECT_EQ(e.bytes().toHex(), row.expected.toHex());
    EXPECT_EQ(e.edit->caret(), row.caretAfter);
    EXPECT_EQ(e.edit->highNibble(), row.highAfter);
    QList<int> kinds;
    for (const BinaryEditAction &a : e.edit->history().actions())
        kinds.append(a.kind);
    EXPECT_EQ(kinds, row.actionKinds);
}

constexpr int Ins = BinaryEditAction::Insert;
constexpr int Ovr = BinaryEditAction::Overwrite;
constexpr int Ext = BinaryEditAction::Extend;

// In InsertHexPair, A inserts a byte A0 and leaves the caret on its low nibble; 5 then overwrites
// that nibble, which gives A5, the caret on 1 and the kinds Ins, Ovr. TextAtTheEndExtends
// overwrites byte 3 and then adds a zero byte so that the caret has a place at 4. A hex digit
// typed on the last low nibble does not extend: the caret stays on byte 3.
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    testing::Values(
        TypingRow { "OverwriteHexPair", false, false, false, 0, "A5",
                    QByteArray::fromHex("a5000000"), 1, true, { Ovr, Ovr } },
        TypingRow { "InsertHexPair", true, false, false, 0, "A5",
                    QByteArray::fromHex("a500000000"), 1, true, { Ins, Ovr } },
        TypingRow { "InsertHighNibbleOnly", true, false, false, 1, "c",
                    QByteArray::fromHex("00c0000000"), 1, false, { Ins } },
        TypingRow { "LowNibbleOfTheLastByteStays", false, false, true, 3, "7",
                    QByteArray::fromHex("00000007"), 3, false, { Ovr } },
        TypingRow { "NonHexKeyIsIgnored", false, false, false, 0, "g",
                    QByteArray::fromHex("00000000"), 0, true, {} },
        TypingRow { "TextOverwrite", false, true, false, 1, "hi",
                    QByteArray::fromHex("00686900"), 3, true, { Ovr, Ovr } },
        TypingRow { "TextInsert", true, true, false, 1, "hi",
                    QByteArray::fromHex("006869000000"), 3, true, { Ins, Ins } },
        TypingRow { "TextAtTheEndExtends", false, true, false, 3, "z",
                    QByteArray::fromHex("0000007a00"), 4, true, { Ovr, Ext } }),
    [](const testing::TestParamInfo<TypingRow> &info) { return std::string(info.param.name); });

TEST(BinaryEdit, ReadOnlyStoreIgnoresTypingAndDeleting)
{
    Editor e(QByteArray("abcd"));
    e.edit->toggleReadOnly();
    // A valid hex digit, which would change byte 0 if the store were writable.
    QTest::keyClick(e.edit.get(), 'a');
    e.edit->del();
    e.edit->deleteBack();
    EXPECT_EQ(e.bytes(), QByteArray("abcd"));
    // Refused edits must leave no history either, or undo would step through changes that did not
    // happen.
    EXPECT_TRUE(e.edit->history().actions().isEmpty());
}

// ---- caret moves

struct MoveRow
{
    const char *name;
    uint32_t size;
    // In a fixed-size store a move past the end stops at the last byte where it would otherwise
    // lengthen the data.
    bool fixed;
    uint32_t caret;
    // Run by name through the meta-object, so it has to be a slot or invokable that takes no
    // arguments.
    const char *slot;
    uint32_t caretAfter;
    // Differs from size where the move itself lengthens the data.
    uint32_t sizeAfter;
    // Equals caretAfter unless the move selects, in which case it stays where the selection began.
    uint32_t anchorAfter;
};

class CaretMoves : public testing::TestWithParam<MoveRow>
{
};

TEST_P(CaretMoves, LandWhereTheKeySays)
{
    const MoveRow &row = GetParam();
    // Four visible rows of 16 bytes make the page moves in the table 64 bytes long.
    Editor e(QByteArray(int(row.size), 'x'), 4);
    if (row.fixed)
        e.edit->toggleExtendFile();
    e.edit->findAddress(row.caret);
    // Stops the row here if the start is wrong, since the results below are relative to it.
    ASSERT_EQ(e.edit->caret(), row.caret);
    // Returns false for a name that is not invokable, so a mistyped slot fails here and does not
    // pass as a move that stays put.
    ASSERT_TRUE(QMetaObject::invokeMethod(e.edit.get(), row.slot));
    EXPECT_EQ(e.edit->caret(), row.caretAfter);
    EXPECT_EQ(e.edit->store()->size(), row.sizeAfter);
    EXPECT_EQ(e.edit->anchor(), row.anchorAfter);
}

// A row holds 16 bytes. LineEnd from 33 goes to 47, the end of the row 32 to 47, so 40 bytes
// become 48; fixed, it stops at 39. PageDown adds 64: 5 becomes 69, while 60 would become 124 and
// stops at 69. A sector is 256 bytes, so 100 would become 356 and stops at 299. Upward moves that
// would pass zero do not go to 0 but stay: PageUp from 20 remains at 20. SelectAll puts the caret
// one past the last byte and adds that byte, unless the size is fixed.
INSTANTIATE_TEST_SUITE_P(
    Slots, CaretMoves,
    testing::Values(
        MoveRow { "CharLeftOnTheFirstHighNibble", 64, false, 0, "charLeft", 0, 64, 0 },
        MoveRow { "PageUpNearTheStartStays", 256, false, 20, "pageUp", 20, 256, 20 },
        MoveRow { "WordLeftBelowZeroStays", 64, false, 2, "wordLeft", 2, 64, 2 },
        MoveRow { "WordRight", 64, false, 2, "wordRight", 6, 64, 6 },
        MoveRow { "LineUpOnTheFirstRowStays", 64, false, 9, "lineUp", 9, 64, 9 },
        MoveRow { "LineDownOffTheDataStays", 40, false, 30, "lineDown", 30, 40, 30 },
        MoveRow { "LineDown", 40, false, 3, "lineDown", 19, 40, 19 },
        MoveRow { "LineEndExtends", 40, false, 33, "lineEnd", 47, 48, 47 },
        MoveRow { "LineEndFixedStopsAtTheLastByte", 40, true, 33, "lineEnd", 39, 40, 39 },
        MoveRow { "LineStart", 40, false, 37, "lineStart", 32, 40, 32 },
        MoveRow { "DocumentEnd", 40, false, 3, "documentEnd", 39, 40, 39 },
        MoveRow { "PageDown", 400, false, 5, "pageDown", 69, 400, 69 },
        MoveRow { "PageDownStopsAtTheLastByte", 70, false, 60, "pageDown", 69, 70, 69 },
        MoveRow { "SectorDownFixedStops", 300, true, 100, "sectorDown", 299, 300, 299 },
        MoveRow { "SelectAllExtendsByOne", 40, false, 3, "selectAll", 40, 41, 0 },
        MoveRow { "SelectAllFixed", 40, true, 3, "selectAll", 39, 40, 0 },
        MoveRow { "ShiftRightKeepsTheAnchor", 40, false, 3, "charRightExtend", 4, 40, 3 },
        MoveRow { "ShiftLineDownKeepsTheAnchor", 40, false, 3, "lineDownExtend", 19, 40, 3 },
        MoveRow { "ShiftPageDownDoesNothing", 400, false, 3, "pageDownExtend", 3, 400, 3 }),
    [](const testing::TestParamInfo<MoveRow> &info) { return std::string(info.param.name); });

TEST(BinaryEdit, SectorDownInExtendModeLengthensByOneUndoableAction)
{
    const uint32_t size = 1000;
    Editor e(QByteArray(int(size), '\x11'));
    e.edit->findAddress(size - 100);
    e.edit->sectorDown();
    // From 900 a sector of 256 leads to 1156, which needs 1157 bytes: 157 more than before, filled
    // with zeros.
    EXPECT_EQ(e.edit->store()->size(), size + 157);
    EXPECT_EQ(e.edit->caret(), size + 156);
    EXPECT_EQ(e.bytes().mid(int(size)), QByteArray(157, '\0'));
    // The 157 bytes count as one action, so a single undo takes them all away.
    ASSERT_EQ(e.edit->history().actions().size(), 1);
    EXPECT_EQ(e.edit->history().actions().at(0).kind, int(BinaryEditAction::Extend));
    e.edit->undo();
    EXPECT_EQ(e.edit->store()->size(), size);
    // The undo leaves the caret on the last remaining byte, 999, not at 900 where the move began.
    EXPECT_EQ(e.edit->caret(), size - 1);
}

TEST(BinaryEdit, KeysGoThroughTheKeyMap)
{
    Editor e(QByteArray(64, 'x'));
    QTest::keyClick(e.edit.get(), Qt::Key_Right);
    EXPECT_EQ(e.edit->caret(), 0u);
    // The first press only crosses from the high to the low nibble; the second reaches the next
    // byte.
    EXPECT_FALSE(e.edit->highNibble());
    QTest::keyClick(e.edit.get(), Qt::Key_Right);
    EXPECT_EQ(e.edit->caret(), 1u);
    // With Shift a press moves a whole byte, from 1 to 2, and the anchor stays behind.
    QTest::keyClick(e.edit.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e.edit->caret(), 2u);
    EXPECT_EQ(e.edit->anchor(), 1u);
    // Ctrl with an arrow scrolls the view by one row of 16 bytes.
    QTest::keyClick(e.edit.get(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(e.edit->top(), 16u);
    QTest::keyClick(e.edit.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(e.edit->top(), 0u);
    QTest::keyClick(e.edit.get(), Qt::Key_Insert);
    EXPECT_TRUE(BinaryEdit::insertMode());
    EXPECT_TRUE(e.edit->cursorShown());
}

TEST(BinaryEdit, ActionKeysWorkInTheFocusedEditor)
{
    Editor e(QByteArray(64, 'x'));
    e.edit->activateWindow();
    e.edit->setFocus();
    // Key shortcuts reach an editor whose window is active and which has the focus, so the test
    // waits for activation before the first key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(e.edit.get()));
    QTest::keyClick(e.edit.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(e.edit->textEntry());
    // Has to precede Ctrl+PgDown: with a growing store the sector step from 0 would lengthen the
    // data to 257 bytes and put the caret on 256.
    QTest::keyClick(e.edit.get(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(e.edit->store()->isFixedSize());
    QTest::keyClick(e.edit.get(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(e.edit->caret(), 63u); // Ctrl+PgDown, held in a fixed-size store
}

TEST(BinaryEdit, UndoAndRedoGoByteByByte)
{
    Editor e(QByteArray("abcdefgh"));
    BinaryEdit::setInsertMode(true);
    // Text entry, because X, Y and Z are not hex digits and would be ignored in the hex column.
    e.edit->toggleTextHex();
    e.edit->findAddress(2);
    for (const char *k = "XYZ"; *k; ++k)
        QTest::keyClick(e.edit.get(), *k);
    ASSERT_EQ(e.bytes(), QByteArray("abXYZcdefgh"));
    // The states after one, two and three undos: inserted characters are taken back singly, the
    // last one first.
    const QByteArray states[] = { "abXYcdefgh", "abXcdefgh", "abcdefgh" };
    for (const QByteArray &state : states) {
        e.edit->undo();
        EXPECT_EQ(e.bytes(), state);
    }
    EXPECT_EQ(e.edit->caret(), 2u);
    e.edit->redo();
    EXPECT_EQ(e.bytes(), QByteArray("abXcdefgh"));
    // A redo leaves the caret on the byte it put back, at 2, where typing that byte had moved it
    // on to 3.
    EXPECT_EQ(e.edit->caret(), 2u);
}

// ---- deleting

struct DeleteRow
{
    const char *name;
    // A fixed-size store cannot lose a byte, so deleting writes a zero there.
    bool fixed;
    uint32_t caret;
    const char *slot;
    QByteArray expected;
    uint32_t caretAfter;
};

class Deleting : public testing::TestWithParam<DeleteRow>
{
};

TEST_P(Deleting, RemovesOrZeroesByTheStoreMode)
{
    const DeleteRow &row = GetParam();
    Editor e(QByteArray("abcd"));
    if (row.fixed)
        e.edit->toggleExtendFile();
    e.edit->findAddress(row.caret);
    ASSERT_TRUE(QMetaObject::invokeMethod(e.edit.get(), row.slot));
    EXPECT_EQ(e.bytes(), row.expected);
    EXPECT_EQ(e.edit->caret(), row.caretAfter);
    // One undo has to restore the bytes in both modes, so a delete must be recorded as a single
    // action.
    e.edit->undo();
    EXPECT_EQ(e.bytes(), QByteArray("abcd"));
}

// Removing byte 3 of abcd leaves three bytes, so the caret steps back to 2. In a fixed-size store
// Del zeroes byte 1 and moves on to 2, while Backspace from 2 zeroes byte 1 and lands on it. The
// expected arrays with a zero inside need their length given, since the text would otherwise end
// at the zero.
INSTANTIATE_TEST_SUITE_P(
    Slots, Deleting,
    testing::Values(DeleteRow { "DelRemoves", false, 1, "del", "acd", 1 },
                    DeleteRow { "DelOnTheLastByteStepsBack", false, 3, "del", "abc", 2 },
                    DeleteRow { "DelFixedZeroesAndMovesOn", true, 1, "del",
                                QByteArray("a\0cd", 4), 2 },
                    DeleteRow { "BackspaceRemovesTheByteBefore", false, 2, "deleteBack", "acd", 1 },
                    DeleteRow { "BackspaceFixedZeroes", true, 2, "deleteBack",
                                QByteArray("a\0cd", 4), 1 }),
    [](const testing::TestParamInfo<DeleteRow> &info) { return std::string(info.param.name); });

TEST(BinaryEdit, BackspaceOnTheFirstByteChangesNothing)
{
    Editor e(QByteArray("abcd"));
    // The caret starts on byte 0, where there is no byte before it; an action recorded here would
    // be an empty step for undo.
    e.edit->deleteBack();
    EXPECT_EQ(e.bytes(), QByteArray("abcd"));
    EXPECT_TRUE(e.edit->history().actions().isEmpty());
}

// ---- search and bookmarks

struct SearchRow
{
    const char *name;
    uint32_t caret;
    const char *text;
    uint32_t caretAfter;
};

class TextSearch : public testing::TestWithParam<SearchRow>
{
};

TEST_P(TextSearch, FindsTheNextMatchRoundTheEnd)
{
    const SearchRow &row = GetParam();
    // AB stands at 2, 8 and 13, ABC at 2 and ABD at 8; there is no Q.
    Editor e(QByteArray("xxABCxxxABDxxAB"));
    e.edit->findAddress(row.caret);
    e.edit->findNextValue(QString::fromLatin1(row.text));
    EXPECT_EQ(e.edit->caret(), row.caretAfter);
    // A search that runs past the end must wrap round and not lengthen the store as caret moves
    // can.
    EXPECT_EQ(e.edit->store()->size(), 15u);
}

// The search starts after the caret: AB from 2, itself a match, goes on to 8. ABC from 9 is found
// by wrapping round to 2. ABX matches in its first two characters but nowhere in full, so the
// caret stays on 4.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextSearch,
    testing::Values(SearchRow { "Forward", 0, "ABD", 8 },
                    SearchRow { "WrapsRound", 9, "ABC", 2 },
                    SearchRow { "FirstCharacterAbsentStays", 4, "QB", 4 },
                    SearchRow { "NoFullMatchStays", 4, "ABX", 4 },
                    SearchRow { "FromTheLastMatchToTheNext", 2, "AB", 8 }),
    [](const testing::TestParamInfo<SearchRow> &info) { return std::string(info.param.name); });

TEST(BinaryEdit, ByteSearchWrapsAndBecomesTheSearchText)
{
    Editor e(QByteArray("aZbbZc"));
    // Offset 4 already holds a Z, so the search has to go past it and wrap round to the one at 1.
    e.edit->findAddress(4);
    e.edit->findNextValue(uint('Z'));
    EXPECT_EQ(e.edit->caret(), 1u);
    // The byte is kept as text, which is what lets findNext repeat the search and reach 4.
    EXPECT_EQ(e.edit->searchText(), QStringLiteral("Z"));
    e.edit->findNext();
    EXPECT_EQ(e.edit->caret(), 4u);
    // One more than the largest value of a byte; the failed search must leave the caret alone.
    e.edit->findNextValue(uint(0x100)); // never matches
    EXPECT_EQ(e.edit->caret(), 4u);
    EXPECT_EQ(e.edit->store()->size(), 6u);
}

TEST(BinaryEdit, BookmarksStepRoundInOffsetOrder)
{
    Editor e(QByteArray(0x80, 'x'));
    // The higher offset is marked first, so stepping in the order of marking would give other
    // results than stepping by offset.
    e.edit->findAddress(0x40);
    e.edit->bookmarkToggle();
    e.edit->findAddress(0x10);
    e.edit->bookmarkToggle();
    e.edit->findAddress(0x40);
    // From 0x40, the highest mark, the next one is found by wrapping round to 0x10.
    e.edit->bookmarkNext();
    EXPECT_EQ(e.edit->caret(), 0x10u);
    e.edit->bookmarkNext();
    EXPECT_EQ(e.edit->caret(), 0x40u);
    e.edit->bookmarkPrev();
    EXPECT_EQ(e.edit->caret(), 0x10u);
    e.edit->bookmarkPrev();
    EXPECT_EQ(e.edit->caret(), 0x40u);
    e.edit->bookmarkFirst();
    EXPECT_EQ(e.edit->caret(), 0x10u);
    // The caret stands on a marked byte here, so the toggle removes that mark and 0x40 is left.
    e.edit->bookmarkToggle();
    EXPECT_EQ(e.edit->bookmarks(), QList<uint32_t> { 0x40 });
    e.edit->bookmarkClearAll();
    // With no marks left there is nowhere to go, so the caret stays on 0x10.
    e.edit->bookmarkLast();
    EXPECT_EQ(e.edit->caret(), 0x10u);
}

// ---- the Edit side

TEST(BinaryEdit, IsAnEditWithItsStatusTextAndCommands)
{
    Editor e(QByteArray(64, 'x'));
    QWidget *widget = e.edit.get();
    // Starts from a plain QWidget pointer, so the cast succeeds only if the meta-object names Edit
    // as a base; code that holds the editor as a widget can then find its Edit side.
    Edit *edit = qobject_cast<Edit *>(widget);
    ASSERT_EQ(edit, static_cast<Edit *>(e.edit.get()));
    e.edit->findAddress(0x1F);
    EXPECT_EQ(edit->statusText(), QStringLiteral("At 0000001F"));
    EXPECT_EQ(edit->fileName(), Path(e.path));
    EXPECT_EQ(e.edit->objectName(), QStringLiteral("$ide_binary_edit"));
    EXPECT_EQ(e.edit->windowTitle(), QStringLiteral("data.bin"));
    // True although nothing has been changed yet: the property does not follow the history.
    EXPECT_TRUE(e.edit->property("canUndo").toBool());
    QList<int> enabled;
    // Collects the enabled commands from 0 to 199, so one gained is noticed as well as one lost.
    for (int command = 0; command < 200; ++command)
        if (edit->isCommandEnabled(command))
            enabled.append(command);
    EXPECT_EQ(enabled, (QList<int> { 2, 3, 7, 8, 17, 30, 41, 42, 48, 51, 54, 56, 66, 68, 78, 80,
                                     82, 85 }));
}

TEST(BinaryEdit, AFailedSaveKeepsTheChangesAndSaysSo)
{
    Editor e(QByteArray("abcd"));
    e.edit->toggleTextHex();
    QTest::keyClick(e.edit.get(), 'Z');
    // The directory does not exist, so the save cannot create the file, whatever rights the test
    // runs with.
    setBinaryEditorFileName(e.edit.get(), Path(e.dir.filePath("missing/data.bin")));
    ScriptedAnswers answers("OK");
    EXPECT_FALSE(e.edit->save());
    EXPECT_TRUE(e.edit->modified());
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.at(0).contains(
        QStringLiteral("Cannot write %1: No such file or directory.\nTry Save As.").arg(e.dir.filePath("missing/data.bin"))))
        << answers.messages.at(0).toStdString();
    // A failed save keeps the undo step along with the change; the good save below empties the
    // history.
    EXPECT_EQ(e.edit->history().actions().size(), 1);

    // With the old name back the same unsaved change can be written, so the failure left nothing
    // that blocks a later save.
    setBinaryEditorFileName(e.edit.get(), Path(e.path));
    QSignalSpy finished(e.edit.get(), &BinaryEdit::finished);
    EXPECT_TRUE(e.edit->save());
    EXPECT_FALSE(e.edit->modified());
    EXPECT_TRUE(e.edit->history().actions().isEmpty());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(testsupport::readFile(e.path), QByteArray("Zbcd"));
}

struct LoadRow
{
    const char *name;
    const char *file; // null: missing
    bool tooLarge;
    // Whether a message is expected: a missing or an empty file is refused silently.
    bool warned;
};

class FailedLoad : public testing::TestWithParam<LoadRow>
{
};

TEST_P(FailedLoad, KeepsTheOpenFile)
{
    const LoadRow &row = GetParam();
    Editor e(QByteArray("abcd"));
    e.edit->toggleTextHex();
    // An unsaved change, so that the test can see whether the refused load dropped it.
    QTest::keyClick(e.edit.get(), 'Z');
    const QString other = e.dir.filePath("other.bin");
    if (row.file)
        testsupport::writeFile(other, row.file);
    if (row.tooLarge) {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Sets the length without writing the bytes. The limit itself already counts as too large.
        ASSERT_TRUE(f.resize(qint64(FileBinaryEdit::sizeLimit)));
    }
    const QDateTime loadedTime = e.edit->fileTime;
    ASSERT_TRUE(loadedTime.isValid());
    // One reply for the expected message, or none where the load should fail without asking.
    ScriptedAnswers answers(row.warned ? QStringList { "OK" } : QStringList());
    EXPECT_FALSE(e.edit->load(Path(other)));
    EXPECT_EQ(answers.messages.size(), row.warned ? 1 : 0);
    EXPECT_EQ(e.edit->fileName(), Path(e.path));
    EXPECT_EQ(e.edit->windowTitle(), QStringLiteral("data.bin"));
    EXPECT_EQ(e.bytes(), QByteArray("Zbcd"));
    // What the editor knows of its own file stays that file's.
    EXPECT_EQ(e.edit->fileTime, loadedTime);
    // The four bytes of the editor's own file. Had the refused load put in the other file's time
    // or size, the next save could take its own file for one changed by another program.
    EXPECT_EQ(e.edit->fileSize, 4);
    EXPECT_TRUE(e.edit->save());
    EXPECT_EQ(testsupport::readFile(e.path), QByteArray("Zbcd"));
    // The file at the size limit is left out, since its content is no longer what the row gives.
    if (row.file && !row.tooLarge)
        EXPECT_EQ(testsupport::readFile(other), QByteArray(row.file));
}

// An empty string still creates a file; a null pointer does not. The third row creates an empty
// file first and then grows it to the limit.
INSTANTIATE_TEST_SUITE_P(
    Files, FailedLoad,
    testing::Values(LoadRow { "Missing", nullptr, false, false },
                    LoadRow { "Empty", "", false, false },
                    LoadRow { "AtTheSizeLimit", "", true, true }),
    [](const testing::TestParamInfo<LoadRow> &info) { return std::string(info.param.name); });

// ---- a file another program changed since the load

struct OutsideChangeRow
{
    const char *name;
    const char *answer;
    // What save() should return; it also tells whose bytes are on disk afterwards and whether the
    // editor stays modified.
    bool saved;
    // What the other program does to the file ($0); empty: appends
    // "appended by them.".
    const char *change = "";
    // The file's whole content after `change`; not used when `change` is empty.
    const char *theirs = "";
};

// GoogleTest finds this by argument lookup and prints the row's name where it would otherwise dump
// the struct's bytes.
void PrintTo(const OutsideChangeRow &row, std::ostream *os) { *os << row.name; }

class OutsideChange : public testing::TestWithParam<OutsideChangeRow>
{
};

// Another program appends 16 bytes; FF typed over the first byte and saved
// asks first, as the text editor does: Overwrite writes the editor's bytes,
// Cancel keeps the other program's file and the editor's change.
TEST_P(OutsideChange, TheSaveAsksBeforeReplacingIt)
{
    const OutsideChangeRow &row = GetParam();
    const QByteArray loaded = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    Editor e(loaded);
    // A write straight after the load could get the same change time as the load saw, and the
    // editor could then miss it.
    testsupport::waitForTheNextChangeTime(e.path);
    const bool appends = !*row.change;
    QProcess other;
    // After -c and the script, sh takes the next argument as $0, so the scripts can name the file
    // without its path being pasted into them.
    other.start(QStringLiteral("/bin/sh"),
                { QStringLiteral("-c"),
                  appends ? QStringLiteral("printf 'appended by them' >> \"$0\"; printf . >> \"$0\"")
                          : QString::fromLatin1(row.change),
                  e.path });
    ASSERT_TRUE(other.waitForFinished(120000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().constData();
    const QByteArray theirs = appends ? loaded + "appended by them." : QByteArray(row.theirs);
    // Makes sure the other program's write happened as meant; otherwise a save that asks nothing
    // could be blamed on the editor.
    ASSERT_EQ(testsupport::readFile(e.path), theirs);
    // Hex entry with insert mode off: the two digits overwrite both nibbles of byte 0, so 00
    // becomes FF and the size stays 16.
    QTest::keyClicks(e.edit.get(), QStringLiteral("FF"));
    ASSERT_TRUE(e.edit->modified());
    QByteArray mine = loaded;
    mine[0] = '\xff';
    ASSERT_EQ(e.bytes(), mine);

    ScriptedAnswers answers(QStringList { QString::fromLatin1(row.answer) });
    EXPECT_EQ(e.edit->save(), row.saved);
    // Exactly one question, under this heading, whichever answer is given.
    EXPECT_EQ(answers.headings, QStringList { QStringLiteral("File changed on disk") });
    EXPECT_EQ(testsupport::readFile(e.path), row.saved ? mine : theirs);
    // After Cancel the change is still unsaved, so the editor has to stay modified.
    EXPECT_EQ(e.edit->modified(), !row.saved);
}

// In the last two rows the new text is 16 bytes long, like the loaded data, and touch -r gives the
// file its old modification time. A check of size and modification time alone would see no change
// in either, so these rows hold the editor to a closer look.
INSTANTIATE_TEST_SUITE_P(
    Answers, OutsideChange,
    testing::Values(OutsideChangeRow { "Overwrite", "Overwrite", true },
                    OutsideChangeRow { "KeepTheFileOnDisk", "Cancel", false },
                    // The same 16 bytes' size, the time set back to the load's.
                    OutsideChangeRow { "SameSizeWithItsTimePutBack", "Cancel", false,
                                       "touch -r \"$0\" \"$0.time\" && printf 'sixteen by them.' > \"$0\" "
                                       "&& touch -r \"$0.time\" \"$0\" && rm \"$0.time\"",
                                       "sixteen by them." },
                    // Another file renamed over it, with the same size and time.
                    OutsideChangeRow { "ReplacedByARenameWithItsTime", "Cancel", false,
                                       "printf 'renamed over it.' > \"$0.new\" && touch -r \"$0\" \"$0.new\" "
                                       "&& mv \"$0.new\" \"$0\"",
                                       "renamed over it." }),
    [](const testing::TestParamInfo<OutsideChangeRow> &info) { return std::string(info.param.name); });

// Its own saves are not another program's change: saving again asks nothing.
TEST(BinaryEdit, TheEditorsOwnSavesAskNothing)
{
    Editor e(QByteArray(32, 'x'));
    // No replies are supplied, since no question is expected.
    ScriptedAnswers none(QStringList {});
    // Each pair of digits makes one byte, A, B, then C. The caret moves on and a save leaves it
    // there, so they land on bytes 0, 1 and 2.
    for (const char *keys : { "41", "42", "43" }) {
        QTest::keyClicks(e.edit.get(), QString::fromLatin1(keys));
        // A save has to take note of the file as it has just written it; otherwise the next round
        // would see that write as another program's.
        ASSERT_TRUE(e.edit->save());
    }
    EXPECT_TRUE(none.headings.isEmpty());
    EXPECT_EQ(testsupport::readFile(e.path), QByteArray("ABC") + QByteArray(29, 'x'));
}

TEST(BinaryEdit, LoadTakesTheNewFileAndResetsTheView)
{
    Editor e(QByteArray(64, 'x'));
    // Caret, text entry and history are all moved off their initial state, so the checks below
    // show that the load resets them.
    e.edit->findAddress(40);
    e.edit->toggleTextHex();
    QTest::keyClick(e.edit.get(), 'Z');
    const QString other = testsupport::writeFile(e.dir.filePath("other.bin"), QByteArray(100, 'y'));
    EXPECT_TRUE(e.edit->load(Path(other)));
    EXPECT_EQ(e.edit->fileName(), Path(other));
    EXPECT_EQ(e.edit->windowTitle(), QStringLiteral("other.bin"));
    EXPECT_EQ(e.edit->caret(), 0u);
    EXPECT_FALSE(e.edit->textEntry());
    EXPECT_TRUE(e.edit->history().actions().isEmpty());
    // 100 bytes fill 7 rows of 16, the last one in part, and the scroll bar's value is the row at
    // the top: 0 to 6.
    EXPECT_EQ(e.edit->scrollBar()->maximum(), 6);
    EXPECT_TRUE(e.edit->fileTime.isValid());
}

TEST(BinaryEdit, MemoryExportFillsANamedEditor)
{
    BinaryEdit edit;
    // Only gives the editor a name and title; nothing is read from this path, and the test does
    // not save to it.
    setBinaryEditorFileName(&edit, Path(QStringLiteral("/tmp/Binary3.bin")));
    QByteArray memory(100, '\x5A');
    QSignalSpy finished(&edit, &BinaryEdit::finished);
    edit.setData(&memory);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Binary3.bin"));
    EXPECT_EQ(edit.store()->size(), 100u);
    EXPECT_EQ(edit.caret(), 0u);
    // The same sum as for a loaded file: 100 bytes are 7 rows, numbered from 0.
    EXPECT_EQ(edit.scrollBar()->maximum(), 6);
    // At least once, since setData may report more than one finished step.
    EXPECT_GE(finished.count(), 1);
}

TEST(BinaryEdit, SaveAsAsksForANameAndTakesIt)
{
    Editor e(QByteArray("abcd"));
    const QString target = e.dir.filePath("copy.bin");
    FileDialogRequest asked;
    // Stands in for the file dialog and records what was asked. The lambda holds references to
    // this test's locals.
    setFileDialogRunner([&](const FileDialogRequest &request) {
        asked = request;
        return FileDialogAnswer { true, { target }, 1, QString() };
    });
    QSignalSpy renamed(e.edit.get(), &BinaryEdit::renamed);
    QSignalSpy saved(e.edit.get(), &BinaryEdit::saved);
    const bool ok = e.edit->saveAs();
    // Taken out again at once: the runner outlives the call, and its references would dangle after
    // the test.
    setFileDialogRunner({});
    EXPECT_TRUE(ok);
    EXPECT_EQ(asked.title, QStringLiteral("Choose a file"));
    EXPECT_TRUE(asked.save);
    EXPECT_TRUE(asked.filters.join(' ').contains("*.bin"));
    EXPECT_EQ(e.edit->fileName(), Path(target));
    // Taking the new name and writing the file are told apart: one signal for each.
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(testsupport::readFile(target), QByteArray("abcd"));

    // A default answer stands for a dialog that was cancelled, and saveAs must then report
    // failure.
    setFileDialogRunner([](const FileDialogRequest &) { return FileDialogAnswer {}; });
    EXPECT_FALSE(e.edit->saveAs());
    setFileDialogRunner({});
}

// ---- clipboard

struct PasteRow
{
    const char *name;
    bool fixed;
    const char *format; // null: the window is closed
    QByteArray expected;
    uint32_t caretAfter;
    // A paste records one action for each byte it puts in.
    int actions;
};

class Paste : public testing::TestWithParam<PasteRow>
{
};

TEST_P(Paste, TakesTheChosenFormatByTheStoreMode)
{
    const PasteRow &row = GetParam();
    Editor e(QByteArray("abcdef"));
    if (row.fixed)
        e.edit->toggleExtendFile();
    e.edit->findAddress(4);
    // The clipboard takes ownership in setMimeData, so the test does not delete it.
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-first"), "XY");
    mime->setData(QStringLiteral("text/plain"), "pqr");
    QApplication::clipboard()->setMimeData(mime);

    QStringList offered;
    // Queued before paste(), which does not return until the format window is closed.
    onNextModal([&](QWidget *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("popup"));
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("combo1"));
        for (int i = 0; i < combo->count(); ++i)
            offered.append(combo->itemText(i));
        // Closing the window without a choice has to leave the bytes, the caret and the history
        // alone.
        if (!row.format) {
            dialog->close();
            return;
        }
        combo->setCurrentIndex(combo->findText(QString::fromLatin1(row.format)));
        dialog->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    QSignalSpy finished(e.edit.get(), &BinaryEdit::finished);
    e.edit->paste();
    EXPECT_TRUE(offered.contains("application/x-first"));
    EXPECT_TRUE(offered.contains("text/plain"));
    EXPECT_EQ(e.bytes(), row.expected);
    EXPECT_EQ(e.edit->caret(), row.caretAfter);
    EXPECT_EQ(e.edit->history().actions().size(), row.actions);
    // Sent once even when nothing was pasted.
    EXPECT_EQ(finished.count(), 1);
}

// Pasting pqr at 4 inserts three bytes, so the caret ends on 7 with 3 actions. In the fixed-size
// store of 6 bytes p goes to 4 and q to 5, r is dropped, and the caret stays on the last byte, 5.
INSTANTIATE_TEST_SUITE_P(
    Modes, Paste,
    testing::Values(PasteRow { "ClosedPastesNothing", false, nullptr, "abcdef", 4, 0 },
                    PasteRow { "InsertFirstFormat", false, "application/x-first", "abcdXYef", 6, 2 },
                    PasteRow { "InsertSecondFormat", false, "text/plain", "abcdpqref", 7, 3 },
                    PasteRow { "FixedOverwritesUpToTheEnd", true, "text/plain", "abcdpq", 5, 2 }),
    [](const testing::TestParamInfo<PasteRow> &info) { return std::string(info.param.name); });

// ---- mouse

TEST(BinaryEdit, MousePicksNibbleAndColumnAndShiftExtends)
{
    Editor e(QByteArray(64, 'x'));
    // Row 1, byte 3 is offset 16 + 3 = 19, and digit 1 is its low nibble.
    QTest::mouseClick(e.edit.get(), Qt::LeftButton, {}, e.hexPoint(1, 3, 1));
    EXPECT_EQ(e.edit->caret(), 19u);
    EXPECT_FALSE(e.edit->highNibble());
    EXPECT_FALSE(e.edit->textEntry());
    EXPECT_TRUE(e.edit->cursorShown());

    QTest::mouseClick(e.edit.get(), Qt::LeftButton, {}, e.hexPoint(0, 2, 0));
    EXPECT_EQ(e.edit->caret(), 2u);
    EXPECT_TRUE(e.edit->highNibble());

    // A press in the text column also switches to text entry, which is why Q below is taken as a
    // character at 2 * 16 + 5 = 37.
    QTest::mouseClick(e.edit.get(), Qt::LeftButton, {}, e.textPoint(2, 5));
    EXPECT_EQ(e.edit->caret(), 37u);
    EXPECT_TRUE(e.edit->textEntry());
    QTest::keyClick(e.edit.get(), 'Q');
    EXPECT_EQ(e.bytes().at(37), 'Q');

    QTest::mouseClick(e.edit.get(), Qt::LeftButton, Qt::ShiftModifier, e.textPoint(3, 0));
    EXPECT_EQ(e.edit->caret(), 48u);
    // Typing Q moved the caret on to 38, so the selection starts there and not at the 37 that was
    // clicked.
    EXPECT_EQ(e.edit->anchor(), 38u);

    // Outside both columns a press is ignored.
    QTest::mouseClick(e.edit.get(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(e.edit->caret(), 48u);
}

TEST(BinaryEdit, WheelScrollsThreeRowsAndScrollingMayPassTheEnd)
{
    Editor e(QByteArray(1024, 'x'), 4);
    // 120 is one notch of a wheel, negative towards the user; it scrolls 3 rows of 16 bytes, to
    // offset 48.
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e.edit.get(), &down);
    EXPECT_EQ(e.edit->top(), 48u);
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e.edit.get(), &up);
    EXPECT_EQ(e.edit->top(), 0u);
    e.edit->scrollWindow(100);
    // 100 rows of 16 bytes, well past the 1024 bytes of data: the view is not held to the end as
    // the caret moves are.
    EXPECT_EQ(e.edit->top(), 1600u);
    e.edit->setTopLine(0);
    e.edit->scrollDown();
    // On the first row scrollDown has no effect, although there is more data below.
    EXPECT_EQ(e.edit->top(), 0u);
}

// ---- dialogs run from the editor

struct FindRow
{
    const char *name;
    bool text;
    const char *input;
    uint32_t caretAfter;
    const char *warning; // null: none
    // What the field shows after the search: input that is not hex is cleared, other input stays
    // for correction or repeating.
    const char *fieldAfter;
};

class FindDialog : public testing::TestWithParam<FindRow>
{
};

TEST_P(FindDialog, SearchesOrWarns)
{
    const FindRow &row = GetParam();
    // A stands at 2 and 4 and B at 5, so a search for A, for B and for AB each ends on a different
    // offset.
    Editor e(QByteArray("xxAxABxx"));
    QStringList messages;
    QString fieldAfter;
    onNextModal([&](QWidget *dialog) {
        if (row.text)
            dialog->findChild<QRadioButton *>(QStringLiteral("radioTextSearch"))->click();
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("text1"));
        field->setText(QString::fromLatin1(row.input));
        {
            // Lives just for the click, so the messages are copied out before the block ends. The
            // click returns after the search and after any warning has been answered.
            ScriptedAnswers answers(row.warning ? QStringList { "OK" } : QStringList());
            dialog->findChild<QPushButton *>(QStringLiteral("findNext"))->click();
            messages = answers.messages;
        }
        EXPECT_TRUE(dialog->isVisible()); // a search keeps the dialog open
        fieldAfter = field->text();
        // find() is still waiting in the dialog, and the checks after it run once this closes it.
        dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    });
    e.edit->find();
    EXPECT_EQ(e.edit->caret(), row.caretAfter);
    EXPECT_EQ(fieldAfter, QString::fromLatin1(row.fieldAfter));
    if (row.warning) {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.at(0).contains(row.warning));
    } else {
        EXPECT_TRUE(messages.isEmpty());
    }
}

// 41 is the byte A, first found at 2; 4142 is AB, found at 4, with or without a space between the
// pairs. An odd number of digits cannot be split into bytes, so the caret stays on 0 and the field
// is kept. The -1 gets past the hex validator because setText does not validate, and so reaches
// the dialog's own check.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FindDialog,
    testing::Values(FindRow { "HexByte", false, "41", 2, nullptr, "41" },
                    FindRow { "HexPairsAreText", false, "4142", 4, nullptr, "4142" },
                    FindRow { "HexSpacesDropped", false, "41 42", 4, nullptr, "41 42" },
                    FindRow { "OddLengthWarnsAndKeeps", false, "414",
                              0, "Please enter an even length argument.", "414" },
                    FindRow { "NotHexClearsAndWarns", false, "-1", 0, "Invalid argument.", "" },
                    FindRow { "OneCharacterIsAByteSearch", true, "B", 5, nullptr, "B" },
                    FindRow { "TextSearch", true, "AB", 4, nullptr, "AB" }),
    [](const testing::TestParamInfo<FindRow> &info) { return std::string(info.param.name); });

TEST(BinaryEdit, FindDialogTextModeDropsTheHexValidator)
{
    Editor e(QByteArray("abc"));
    onNextModal([&](QWidget *dialog) {
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("text1"));
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("m_lable1"));
        // Hex is the initial mode, and the validator belongs to it.
        EXPECT_NE(field->validator(), nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("&Value : 0x"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find"));
        dialog->findChild<QRadioButton *>(QStringLiteral("radioTextSearch"))->click();
        EXPECT_EQ(field->validator(), nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("&Value :   "));
        // Typed key by key, because a validator refuses keys but does not check text put in with
        // setText.
        QTest::keyClicks(field, "zz!");
        EXPECT_EQ(field->text(), QStringLiteral("zz!"));
        dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    });
    e.edit->find();
}

TEST(BinaryEdit, FindDialogLaysOutItsFieldsWithoutOverlap)
{
    Editor e(QByteArray("abc"));
    // Built and shown directly, not through find(), so that it can be measured without a modal
    // loop.
    BinaryEditFindDialog dialog(e.edit.get());
    dialog.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    dialog.show();
    // Smaller than the content asks for is refused; larger is allowed.
    dialog.resize(120, 40);
    // Lets the pending resize and layout events run; before that the positions below could be out
    // of date.
    QCoreApplication::processEvents();
    EXPECT_GE(dialog.width(), dialog.minimumSizeHint().width());
    EXPECT_GE(dialog.height(), dialog.minimumSizeHint().height());
    EXPECT_GT(dialog.maximumHeight(), dialog.minimumHeight());

    // The radio buttons may sit inside the group box, where their own geometry is relative to the
    // box; mapping all to the dialog makes the rectangles comparable.
    const auto inDialog = [&dialog](const QWidget *widget) {
        return QRect(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    };
    auto *group = dialog.findChild<QGroupBox *>(QStringLiteral("SearchInWhat"));
    ASSERT_NE(group, nullptr);
    const QRect text = inDialog(dialog.textButton());
    const QRect hex = inDialog(dialog.hexButton());
    EXPECT_FALSE(text.intersects(hex));
    for (const QRadioButton *button : { dialog.textButton(), dialog.hexButton() }) {
        // Below its size hint a button could cut off its label even though nothing overlaps.
        EXPECT_GE(button->height(), button->sizeHint().height());
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_TRUE(inDialog(group).contains(inDialog(button)));
    }
    // The element type is spelled out because the pointers have different classes and the list's
    // type could not be deduced.
    for (const QWidget *field : std::initializer_list<const QWidget *> {
                 dialog.valueLabel(), dialog.valueEdit(),
                 dialog.findChild<QPushButton *>(QStringLiteral("findNext")),
                 dialog.findChild<QPushButton *>(QStringLiteral("cancel")) }) {
        EXPECT_FALSE(inDialog(field).intersects(inDialog(group))) << qPrintable(field->objectName());
        EXPECT_TRUE(dialog.rect().contains(inDialog(field))) << qPrintable(field->objectName());
    }
    // Eight bytes written as hex pairs fit the field.
    const QFontMetrics metrics = dialog.valueEdit()->fontMetrics();
    EXPECT_GT(dialog.valueEdit()->width(),
              metrics.horizontalAdvance(QStringLiteral("00 11 22 33 44 55 66 77")));

    const QString dir = testsupport::binaryDir() + "/artifacts";
    QDir().mkpath(dir);
    // Keeps a picture of the dialog for viewing; the test fails if it cannot be written.
    EXPECT_TRUE(dialog.grab().save(dir + "/binaryedit-find.png"));
}

TEST(BinaryEdit, GoToDialogMovesTheCaretOrShowsARow)
{
    Editor e(QByteArray(100, 'x'), 2);
    onNextModal([&](QWidget *dialog) {
        auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("spin"));
        // 100 bytes have the addresses 0 to 99, so the box cannot lead past the data.
        EXPECT_EQ(spin->maximum(), 99);
        EXPECT_EQ(spin->prefix(), QStringLiteral("0x"));
        EXPECT_EQ(spin->displayIntegerBase(), 16);
        spin->setValue(0x42);
        dialog->findChild<QPushButton *>(QStringLiteral("Go"))->click();
        // Checked while the dialog is still open: Go acts at once and does not close it.
        EXPECT_EQ(e.edit->caret(), 0x42u);

        dialog->findChild<QRadioButton *>(QStringLiteral("radioLines"))->click();
        EXPECT_EQ(spin->minimum(), 1);
        // Rows are counted from 1 here, and 100 bytes make 7 of them.
        EXPECT_EQ(spin->maximum(), 7);
        EXPECT_EQ(spin->value(), 1);
        spin->stepDown(); // wraps round to the last row
        EXPECT_EQ(spin->value(), 7);
        spin->setValue(3);
        dialog->findChild<QPushButton *>(QStringLiteral("Go"))->click();
        // Row 3 starts at (3 - 1) * 16 = 32, while the scroll bar counts rows from 0 and so shows
        // 2.
        EXPECT_EQ(e.edit->top(), 32u);
        EXPECT_EQ(e.edit->scrollBar()->value(), 2);
        dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    });
    e.edit->gotoLine();
    // Going to a row moves the view alone, so the caret is still where the address put it.
    EXPECT_EQ(e.edit->caret(), 0x42u);
}

TEST(BinaryEdit, GoToOnAnEmptyStoreOffersAddressZeroAndOneRow)
{
    BinaryEdit edit;
    edit.toggleExtendFile(); // fixed-size: nothing may lengthen it
    // Starts at a value that no result has, so the test fails if the dialog never came up.
    int maximum = -1;
    int rows = -1;
    onNextModal([&](QWidget *dialog) {
        auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("spin"));
        maximum = spin->maximum();
        dialog->findChild<QRadioButton *>(QStringLiteral("radioLines"))->click();
        rows = spin->maximum();
        dialog->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    });
    edit.gotoLine();
    // The sizes are unsigned, so size - 1 on an empty store would wrap to a huge number; the limit
    // has to be 0 instead.
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(rows, 1);
}

// ---- context menu and painting

TEST(BinaryEdit, ContextMenuOffersTheToggleActionsWithoutTakingTheirKeys)
{
    ZorvanWindow window;
    // Not handed to the editor: the menu has to find this action by its name, as it does the Find
    // action below.
    auto *readOnly = new Q3Action(QStringLiteral("Read Only"), QIcon(), QStringLiteral("Read Only"),
                                  QKeySequence(Qt::CTRL | Qt::Key_R), &window,
                                  BinaryEdit::toggleReadOnlyActionName, true);
    auto *findAction = new Q3Action(QStringLiteral("Find"), QIcon(), QStringLiteral("&Find"),
                                    QKeySequence(Qt::CTRL | Qt::Key_F), &window,
                                    BinaryEdit::findActionName);
    Editor e(QByteArray(64, 'x'));
    e.edit->toggleTextHex();
    QStringList items;
    QList<bool> checked;
    bool shortcutsShown = false;
    // Opening the menu blocks in its own event loop, so the inspection is queued first and closes
    // the menu at the end.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *a : menu->actions()) {
            items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
            checked.append(a->isChecked());
            shortcutsShown = shortcutsShown || !a->shortcut().isEmpty();
        }
        // Item 1 is Toggle Extend File; it runs after the states were noted, so the list below
        // shows the state before it.
        menu->actions().at(1)->trigger(); // the copy runs the editor's own toggle
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(e.edit.get(), &event);
    EXPECT_EQ(items, (QStringList { "Read Only", "Toggle Extend File", "-", "&Find",
                                    "Toggle Text input mode" }));
    // Extend File is checked while the store may grow, and the text item because of the toggle
    // above.
    EXPECT_EQ(checked, (QList<bool> { false, true, false, false, true }));
    EXPECT_FALSE(shortcutsShown);
    // The originals must keep their keys. A second action with the same key would make the
    // shortcut ambiguous in Qt, and neither would run.
    EXPECT_EQ(readOnly->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(findAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(e.edit->extendFileAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_TRUE(e.edit->store()->isFixedSize());
}

TEST(BinaryEdit, PaintsAddressesSelectionBookmarksAndTheCaret)
{
    Editor e(QByteArray(40, '\0'), 4);
    QPalette pal = e.edit->palette();
    // The three roles get distinct colours, so a pixel's colour tells which part painted it.
    pal.setColor(QPalette::Midlight, QColor(200, 200, 255));
    pal.setColor(QPalette::Mid, QColor(255, 0, 255));
    pal.setColor(QPalette::Text, QColor(0, 0, 0));
    e.edit->setPalette(pal);
    const int cw = e.edit->characterWidth();
    // Rows start a font height apart; a row's fills (selection, bookmark,
    // caret) are the font's line spacing tall, which is less than its height
    // in a font with negative leading.
    const int lh = e.edit->lineHeight();
    const int ls = QFontMetrics(e.edit->font()).lineSpacing();

    e.edit->findAddress(18); // row 1, byte 2
    e.edit->bookmarkToggle();
    e.edit->findAddress(2);
    e.edit->charRightExtend(); // selects byte 2 (anchor 2, caret 3)
    // With Shift the click moves the caret to 5 and leaves the anchor on 2, so the selection now
    // covers byte 3.
    QTest::mouseClick(e.edit.get(), Qt::LeftButton, Qt::ShiftModifier, e.hexPoint(0, 5, 0));
    ASSERT_EQ(e.edit->anchor(), 2u);
    ASSERT_EQ(e.edit->caret(), 5u);

    QImage shot = e.edit->grab().toImage();
    // Holds `shot` by reference, so after a new grab it reads the new picture.
    auto pixel = [&](int x, int y) { return shot.pixelColor(x, y); };
    // The address column.
    EXPECT_EQ(pixel(1, lh / 2), QColor(200, 200, 255));
    // The selection behind byte 3's hex cell; byte 6 is past it, white.
    EXPECT_EQ(pixel((8 + 3 * 3) * cw + 35 + 2 * cw + cw / 4, 1), QColor(200, 200, 255));
    // The samples lie a quarter cell into the gap behind the two digits, where no glyph can hide
    // the background.
    EXPECT_EQ(pixel((8 + 3 * 6) * cw + 35 + 2 * cw + cw / 4, 1), QColor(255, 255, 255));
    // The bookmark behind byte 18's hex cell, in the gap after its digits.
    EXPECT_EQ(pixel((8 + 3 * 2) * cw + 35 + 2 * cw + cw / 4, lh + 1), QColor(Qt::cyan));
    // Rows past the data have no address: only the column's colour.
    bool rowThreeEmpty = true;
    // Covers the whole of row 3's address area, since a single pixel could miss a digit. The 40
    // bytes end in row 2.
    for (int x = 0; x < 8 * cw + 16; ++x)
        for (int y = 3 * lh; y < 4 * lh; ++y)
            rowThreeEmpty = rowThreeEmpty && pixel(x, y) == QColor(200, 200, 255);
    EXPECT_TRUE(rowThreeEmpty);
    // The digits of byte 7 on row 1 are drawn in the text colour; no digits
    // past the end of the data.
    const auto darkPixels = [&](int x0, int y0, int w, int h) {
        // Counts pixels dark enough to be text; the selection and bookmark colours are lighter
        // than the limit.
        int n = 0;
        for (int x = x0; x < x0 + w; ++x)
            for (int y = y0; y < y0 + h; ++y)
                n += qGray(shot.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_GT(darkPixels((8 + 3 * 7) * cw + 35, lh, 2 * cw, lh), 0);
    // Row 2 starts at 32, so its byte 9 is offset 41, past the last one, 39.
    EXPECT_EQ(darkPixels((8 + 3 * 9) * cw + 35, 2 * lh, 2 * cw, lh), 0); // byte 41

    // The caret shows on its high nibble in the hex column and as an outline
    // in the text column; in text entry the other way round.
    QTest::keyClick(e.edit.get(), Qt::Key_Right, Qt::ShiftModifier);
    // The two keys cancel out and bring the caret back to its byte, with the caret shown as the
    // next line requires.
    QTest::keyClick(e.edit.get(), Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_TRUE(e.edit->cursorShown());
    shot = e.edit->grab().toImage();
    // The caret is on row 0, so its offset is also its place in the row and can be used in the
    // column sums.
    const int caretK = int(e.edit->caret());
    EXPECT_EQ(pixel((8 + 3 * caretK) * cw + 35 + 1, ls - 2), QColor(255, 0, 255));
    EXPECT_EQ(pixel((56 + caretK) * cw + 50, ls / 2), QColor(255, 0, 255));
    // Inside the outline, just above its bottom edge.
    EXPECT_NE(pixel((56 + caretK) * cw + 50 + cw / 2, ls - 2), QColor(255, 0, 255));
    e.edit->toggleTextHex();
    shot = e.edit->grab().toImage();
    // The point that was clear inside the outline is now filled, since the text column has the
    // input.
    EXPECT_EQ(pixel((56 + caretK) * cw + 50 + cw / 2, ls - 2), QColor(255, 0, 255));
    // The outline's top edge, above the digits' glyphs.
    EXPECT_EQ(pixel((8 + 3 * caretK) * cw + 35 + cw, 0), QColor(255, 0, 255));
}

} // namespace

// The hex editor's save keeps the old file as the backup, a second name of
// it made before the new bytes come in: the path never lacks a file.
TEST(BinaryEdit, ASaveNeverLeavesThePathWithoutAFile)
{
    Editor e(QByteArray("abcd"));
    e.edit->toggleTextHex();
    QTest::keyClick(e.edit.get(), 'Z');
    // Has to be watching before the save starts, or a name that goes and comes back within the
    // save would be missed.
    testsupport::NameWatch watch(e.dir.path());
    // A watch that failed to start would report no names and let the test pass for nothing.
    ASSERT_TRUE(watch.watching());
    ScriptedAnswers none(QStringList{});
    ASSERT_TRUE(e.edit->save());
    // Moving the old file away to make the backup would show up here, even if a new data.bin
    // followed at once.
    EXPECT_FALSE(watch.namesThatLeft().contains(QStringLiteral("data.bin")))
        << watch.namesThatLeft().join(' ').toStdString();
    EXPECT_EQ(testsupport::readFile(e.path), QByteArray("Zbcd"));
    EXPECT_EQ(testsupport::readFile(e.path + ".bak"), QByteArray("abcd"));
    // Hidden files are listed too, so a temporary file left behind by the save would be found.
    EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"data.bin", "data.bin.bak"}));
}
