/*
 * Drives a CodeEdit through its public calls and checks what surrounding windows would see: the
 * status text, which command numbers are enabled, printed pages, file insertion and the comparison
 * with the disk copy. The fixture stores known options before it makes the editor, and the
 * parameterised suites feed rows of cases to that same fixture. Dialogs are answered by code: a
 * runner replaces the file dialog, and WhenModal acts on the difference dialog while it is open.
 */
#include "editor/codeedit.h"
#include "editor/codeeditencoding.h"
#include "editortools/diffdialog.h"
#include "editortools/diffdisplaywidget.h"
#include "gui/filedialog.h"
#include "common/scriptedanswers.h"
#include "common/whenmodal.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using CodeeditinterfacePos = CodeEditBufferPosition;

class CodeEditInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CodeEditOptions o;
        o.defaultLineEnding = CodeEditEncoding::Lf;
        // Encoding, line ending and font are fixed here so that results do not hang on the
        // defaults of the machine.
        o.defaultTextEncoding = QStringLiteral("UTF-8");
        o.editorFont = QFont(QStringLiteral("DejaVu Sans Mono"), 10).toString();
        CodeEdit::environmentOptions() = o;
        edit = std::make_unique<CodeEdit>();
        edit->settingChanged();
    }
    void TearDown() override
    {
        // The editor goes first, while the options it was made with still stand.
        edit.reset();
        CodeEdit::environmentOptions() = CodeEditOptions();
        // An empty runner drops the test's lambda, which may hold references to locals of a test
        // that has ended.
        setFileDialogRunner({});
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. The file is closed, and so flushed, when
        // f goes out of scope.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<CodeEdit> edit;
};

// ---------------------------------------------------------------------------
// Status text

struct StatusCase
{
    const char *name;
    QStringList lines;
    // The anchors are applied only when this one is valid; a row with none tests the text shown
    // without a selection.
    CodeeditinterfacePos anchorA;
    CodeeditinterfacePos anchorB;
    bool block;
    CodeeditinterfacePos caret;
    int tabSize;
    QString expected;
};

// GoogleTest calls this to show the parameter in its messages; a struct without it is printed as
// raw bytes.
void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }

class StatusText : public CodeEditInterfaceTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusText, Reads)
{
    const StatusCase &c = GetParam();
    edit->setText(c.lines);
    edit->setTabSize(c.tabSize);
    edit->setCaret(c.caret);
    if (c.anchorA.isValid()) {
        edit->core().setAnchors(c.anchorA, c.anchorB);
        if (c.block)
            edit->core().setSelectionMode(CodeEditCore::BlockSelection);
    }
    EXPECT_EQ(edit->statusText(), c.expected);
}

QStringList manyLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line");
    return lines;
}

const CodeeditinterfacePos none = CodeeditinterfacePos::none();

INSTANTIATE_TEST_SUITE_P(Editor, StatusText, ::testing::Values(
    StatusCase{"StreamOverTwoLines", {"abc", "de"}, {0, 1}, {1, 1}, false, {1, 1}, 4, "Lns 2 Chs 3"},
    StatusCase{"StreamReversed", {"abc", "de"}, {1, 1}, {0, 1}, false, {0, 1}, 4, "Lns 2 Chs 3"},
    StatusCase{"OneLine", {"0123456789"}, {0, 3}, {0, 7}, false, {0, 7}, 4, "Lns 1 Chs 4"},
    StatusCase{"EndAtLineStartNotCounted", manyLines(10), {5, 3}, {8, 0}, false, {8, 0}, 4,
               "Lns 3 Chs 9"},
    StatusCase{"CaretGrouped", manyLines(12345), none, none, false, {12344, 0}, 4,
               "Ln 12,345 Col 1"},
    StatusCase{"TabExpanded", {"\tx"}, none, none, false, {0, 1}, 4, "Ln 1 Col 5"},
    StatusCase{"Block", {"abcdef", "abcdef", "abcdef"}, {0, 1}, {2, 5}, true, {2, 5}, 4,
               "Lns 3 Cols 4"},
    StatusCase{"EmptyBlockIsNoSelection", {"abc", "abc"}, {0, 1}, {1, 1}, true, {1, 1}, 4,
               "Ln 2 Col 2"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CodeEditInterfaceTest, SelectionCountFollowsEdits)
{
    edit->setText(QStringList{"abc", "de"});
    edit->core().setAnchors({0, 0}, {1, 2});
    EXPECT_EQ(edit->statusText(), QStringLiteral("Lns 2 Chs 5"));
    edit->core().insertText({0, 1}, QStringLiteral("xy"));
    // The same anchors as before the insertion, now over "axybc" and "de": 5 + 2 = 7, so the count
    // must come from the current text and not from the earlier answer.
    edit->core().setAnchors({0, 0}, {1, 2});
    EXPECT_EQ(edit->statusText(), QStringLiteral("Lns 2 Chs 7"));
}

// ---------------------------------------------------------------------------
// Command states

TEST_F(CodeEditInterfaceTest, UndoAndRedoCommandsFollowTheHistory)
{
    const QString path = writeFile(QStringLiteral("f.txt"), "abc");
    EXPECT_FALSE(edit->isCommandEnabled(129));
    ASSERT_TRUE(edit->load(Path(path)));
    // Loading must not itself leave a step in the history, or the user could undo back to an empty
    // editor.
    EXPECT_FALSE(edit->isCommandEnabled(41));
    EXPECT_FALSE(edit->isCommandEnabled(42));
    EXPECT_TRUE(edit->isCommandEnabled(129));
    edit->core().insertText({0, 0}, QStringLiteral("x"));
    EXPECT_TRUE(edit->isCommandEnabled(41));
    EXPECT_TRUE(edit->isCommandEnabled(43));
    EXPECT_FALSE(edit->isCommandEnabled(42));
    edit->undo();
    EXPECT_TRUE(edit->isCommandEnabled(42));
    EXPECT_TRUE(edit->isCommandEnabled(44));
}

struct CommandCase
{
    const char *name;
    int command;
    // The expected state before setReadOnlyMode; locked is the expected state after it.
    bool editable;
    bool locked;
};

void PrintTo(const CommandCase &c, std::ostream *os) { *os << c.name; }

class CommandStates : public CodeEditInterfaceTest,
                      public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(CommandStates, FollowTheReadOnlyMode)
{
    const CommandCase &c = GetParam();
    EXPECT_EQ(edit->isCommandEnabled(c.command), c.editable);
    edit->setReadOnlyMode(2, true);
    EXPECT_EQ(edit->isCommandEnabled(c.command), c.locked);
}

// Commands that change the text are lost in read-only mode, Copy and SaveAs stay, and the last
// four rows are disabled in both states for this editor, which has no file.
INSTANTIATE_TEST_SUITE_P(Numbers, CommandStates, ::testing::Values(
    CommandCase{"Cut", 11, true, false}, CommandCase{"Paste", 30, true, false},
    CommandCase{"RangeStart", 89, true, false}, CommandCase{"RangeEnd", 101, true, false},
    CommandCase{"Copy", 17, true, true}, CommandCase{"SaveAs", 3, true, true},
    CommandCase{"New", 1, false, false}, CommandCase{"FindFunctions", 28, false, false},
    CommandCase{"CheckSyntax", 130, false, false}, CommandCase{"Tidy", 131, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Printing

TEST_F(CodeEditInterfaceTest, PrintsPagesOfWholeLines)
{
    edit->setText(manyLines(7));
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    PrintContext context{&painter};
    edit->setupPrintFonts(context);
    // Read after setupPrintFonts, since the spacing has to be that of the font used for printing.
    const int spacing = painter.fontMetrics().lineSpacing();
    ASSERT_GT(spacing, 0);
    PrintPageLayout layout;
    layout.left = 10;
    layout.top = 10;
    layout.right = 590;
    // The bottom edge is inclusive, so the height is three and a half lines. With a spacing of 16
    // the bottom is 65, the height 56, and 56 / 16 gives 3 whole lines; the half line stays blank.
    layout.bottom = 10 + 3 * spacing - 1 + spacing / 2;
    EXPECT_EQ(edit->beginPrintLayout(layout), (layout.bottom - layout.top + 1) / spacing);
    EXPECT_GE(edit->linesPerPage(), 3);
    const int perPage = edit->linesPerPage();
    // Rounded up, so that a partly filled last page counts: 7 lines at 3 a page make 3 pages.
    EXPECT_EQ(edit->pageCount(), (7 + perPage - 1) / perPage);
    EXPECT_EQ(edit->printPage(0), 0);
    painter.end();
    bool inked = false;
    // The scan stops at the first pixel that is not white. Font rendering varies, so the test asks
    // only for some ink and not for a certain picture.
    for (int y = 0; y < page.height() && !inked; ++y)
        for (int x = 0; x < page.width() && !inked; ++x)
            inked = page.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(inked);
}

TEST_F(CodeEditInterfaceTest, LayoutLowerThanALinePrintsOneLinePerPage)
{
    edit->setText(manyLines(5));
    QImage page(100, 100, QImage::Format_RGB32);
    QPainter painter(&page);
    PrintContext context{&painter};
    edit->setupPrintFonts(context);
    PrintPageLayout layout;
    layout.top = 0;
    // Half a line high: with a spacing of 16 the bottom is 7 and the height 8. Plain division
    // would give 0 lines a page, and the page count could not be worked out from that.
    layout.bottom = painter.fontMetrics().lineSpacing() / 2 - 1;
    EXPECT_EQ(edit->beginPrintLayout(layout), 1);
    EXPECT_EQ(edit->pageCount(), 5);
    EXPECT_EQ(edit->printPage(4), 4);
    // Page 9 lies past the last page, 4, and its index still comes back.
    EXPECT_EQ(edit->printPage(9), 9);
}

// ---------------------------------------------------------------------------
// Insert file, compare with disk

TEST_F(CodeEditInterfaceTest, InsertFileOnReadOnlyEditorOpensNoDialog)
{
    int dialogs = 0;
    setFileDialogRunner([&](const FileDialogRequest &) {
        ++dialogs;
        return FileDialogAnswer{};
    });
    edit->setReadOnlyMode(2, true);
    edit->insertFile();
    EXPECT_EQ(dialogs, 0);
}

TEST_F(CodeEditInterfaceTest, InsertingAnEmptyFileRemovesTheSelection)
{
    const QString empty = writeFile(QStringLiteral("empty.txt"), QByteArray());
    setFileDialogRunner([&](const FileDialogRequest &request) {
        EXPECT_EQ(request.title, QStringLiteral("Insert File"));
        FileDialogAnswer a;
        a.accepted = true;
        a.files << empty;
        return a;
    });
    edit->setText(QStringList{"abc def"});
    edit->setSelection({0, 0}, {0, 4});
    QSignalSpy messages(edit.get(), &CodeEdit::message);
    edit->insertFile();
    // The selected "abc " is gone although the file had nothing to put in its place.
    EXPECT_EQ(edit->getAllLines(), QStringList{"def"});
    EXPECT_EQ(messages.size(), 0);
    edit->undo();
    EXPECT_EQ(edit->getAllLines(), QStringList{"abc def"});
    EXPECT_TRUE(edit->hasSelection());
}

TEST_F(CodeEditInterfaceTest, InsertedFileIsOneUndoStep)
{
    // LF and CRLF both count as line breaks. The last break adds no line of its own, so "y" joins
    // the "def" that followed the selection.
    const QString other = writeFile(QStringLiteral("other.txt"), "\nx\r\ny\r\n");
    setFileDialogRunner([&](const FileDialogRequest &) {
        FileDialogAnswer a;
        a.accepted = true;
        a.files << other;
        return a;
    });
    edit->setText(QStringList{"abc def"});
    edit->setSelection({0, 0}, {0, 4});
    QSignalSpy messages(edit.get(), &CodeEdit::message);
    edit->insertFile();
    EXPECT_EQ(edit->getAllLines(), (QStringList{"", "x", "ydef"}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().first().toString(),
              QStringLiteral("Inserted from file '") + other + QLatin1Char('\''));
    edit->undo();
    EXPECT_EQ(edit->getAllLines(), QStringList{"abc def"});
}

TEST_F(CodeEditInterfaceTest, CompareAfterSaveShowsNoDifferenceInAnyEncoding)
{
    // UTF-16 text with a little-endian byte order mark. The length is given because the text holds
    // zero bytes, and the literal is split so that the letter a is not read as a further digit of
    // the hex escape.
    const QString path = writeFile(QStringLiteral("f.txt"), QByteArray("\xFF\xFE" "a\0\r\0\n\0b\0", 10));
    ASSERT_TRUE(edit->load(Path(path)));
    // A letter outside ASCII, so that saving and comparing have to use the same encoding to agree.
    edit->core().insertText({1, 1}, QStringLiteral("\u00e9"));
    ASSERT_TRUE(edit->save());
    // A start value that no comparison gives, so a dialog that never opened cannot pass for zero
    // differences.
    int differences = -1;
    QString heading;
    // Set up before compareToDisk, which opens the dialog modally. The values are copied out while
    // the dialog is still there.
    WhenModal<DiffDialog> answer([&](DiffDialog *dialog) {
        differences = dialog->display()->differenceCount();
        heading = dialog->headerLabel() ? dialog->headerLabel()->text() : QString();
        dialog->accept();
    });
    edit->compareToDisk();
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(heading, QStringLiteral("Comparing editor copy of f.txt and disk copy"));
}

} // namespace
