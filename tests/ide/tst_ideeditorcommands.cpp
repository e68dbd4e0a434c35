// The main window's editor commands: cycling through the editors and the
// tabs of a group, quitting, the clipboard, the current file's path and
// folder, new documents, page setup, preview and printing, and following a
// location.
#include "scriptedcodeedit.h"
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "common/shellopenerrecorder.h"
#include "editor/codeedit.h"
#include "gui/pagesetupdialog.h"
#include "gui/previewdocument.h"
#include "gui/printpreviewdialog.h"
#include "mainwindow/windowgroup.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The IDE window with the dialogs answered by the test and the focus and
// location requests recorded.
class CommandWindow : public TestIdeWindow
{
public:
    // Records the request first, then forwards it, so focus really moves and later commands start
    // from the right editor.
    void focusWindow(QWidget *window) override
    {
        focused.append(window);
        TestIdeWindow::focusWindow(window);
    }
    // Records the request as "path:line" and doesn't forward it, so a test can name a file that
    // doesn't exist.
    void locateBookmark(const Bookmark &location) override
    {
        located.append(QStringLiteral("%1:%2").arg(location.location()).arg(location.line()));
    }
    QList<QWidget *> focused;
    QStringList located;
    // The dialogs in the order they were run. The tests count them afterwards; reading a dialog's
    // contents belongs inside answer, while it is still being run.
    QList<QDialog *> dialogs;
    // Rejects unless a test sets its own answer, so a forgotten one cancels the dialog instead of
    // leaving the test waiting for input.
    std::function<int(QDialog *)> answer = [](QDialog *) { return int(QDialog::Rejected); };

protected:
    // Stands in for running the dialog: answer may change its widgets or printer, and the int it
    // returns is taken as the dialog's result code. Page setup, preview and print all come through
    // here.
    int runPrintDialog(QDialog *dialog) override
    {
        dialogs.append(dialog);
        return answer(dialog);
    }
};

// Editors a and b in the main edit group and c in a second one.
struct TwoGroups
{
    TwoGroups()
    {
        // The second group has to be in the window before c.c is opened into it below.
        window.addWindowGroup(right);
        window.show();
        for (const char *name : {"a.c", "b.c"})
            editors.append(window.openTextFile(Path(window.writeFile(QLatin1String(name))), 0));
        editors.append(window.openTextFile(Path(window.writeFile(QStringLiteral("c.c"))), 0,
                                           QString(), QPixmap(), right));
    }
    // Makes the editor the one the commands act on.
    void start(int index)
    {
        // Focus is moved and the tracked widget set explicitly, then the record is cleared, so
        // that focused afterwards holds just the requests made by the command under test.
        window.focusWindow(editors.at(index));
        window.setTrackedFocusWidget(editors.at(index));
        window.focused.clear();
    }

    // Declaration order matters here: settings are built before the window and destroyed after it,
    // and right needs the window's address, so it follows window.
    IdeTestSettings settings;
    CommandWindow window;
    WindowGroup *right = new WindowGroup(&window, "Edit2");
    QList<CodeEdit *> editors;
};

// start and expected are indexes into TwoGroups::editors: 0 is a.c and 1 is b.c in the main group,
// 2 is c.c in the second group.
struct CycleRow
{
    const char *name;
    int start;
    void (IdeWindow::*command)();
    int expected;
};

class EditorCycle : public testing::TestWithParam<CycleRow>
{
};

} // namespace

TEST_P(EditorCycle, FocusesTheNeighbourInItsOrder)
{
    const CycleRow row = GetParam();
    TwoGroups groups;
    // Preconditions for the table: with fewer editors, or with c.c in the main group, the wrapping
    // and group rows would test something else.
    ASSERT_EQ(groups.window.editorOrder().size(), 3);
    ASSERT_EQ(WindowGroup::of(groups.editors.at(2)), groups.right);
    groups.start(row.start);
    (groups.window.*row.command)();
    // Exactly one request, and an assertion because first() on an empty list is invalid.
    ASSERT_EQ(groups.window.focused.size(), 1);
    EXPECT_EQ(groups.window.focused.first(), groups.editors.at(row.expected));
    // Focus alone isn't enough: the neighbour must also have become its group's current tab.
    EXPECT_EQ(WindowGroup::of(groups.editors.at(row.expected))->currentWindow(),
              groups.editors.at(row.expected));
}

// The same start tells the two kinds of command apart. From b.c (1), the next editor is c.c (2) in
// the other group, while the next tab wraps to a.c (0) inside the main group. A tab alone in its
// group is its own neighbour and still gets one focus request.
INSTANTIATE_TEST_SUITE_P(
    Commands, EditorCycle,
    testing::Values(
        CycleRow {"NextAcrossGroups", 1, &IdeWindow::editorNextClicked, 2},
        CycleRow {"NextWrapsToTheFirst", 2, &IdeWindow::editorNextClicked, 0},
        CycleRow {"PrevWrapsToTheLast", 0, &IdeWindow::editorPrevClicked, 2},
        CycleRow {"PrevAcrossGroups", 2, &IdeWindow::editorPrevClicked, 1},
        CycleRow {"NextTabStaysInTheGroup", 1, &IdeWindow::editorNextTabClicked, 0},
        CycleRow {"PrevTabStaysInTheGroup", 0, &IdeWindow::editorPrevTabClicked, 1},
        CycleRow {"NextTabAloneInItsGroup", 2, &IdeWindow::editorNextTabClicked, 2}),
    [](const testing::TestParamInfo<CycleRow> &info) { return info.param.name; });

TEST(EditorCommands, CyclingWithoutEditorsDoesNothing)
{
    IdeTestSettings settings;
    CommandWindow window;
    window.editorNextClicked();
    window.editorPrevTabClicked();
    EXPECT_TRUE(window.focused.isEmpty());
}

TEST(EditorCommands, ExitAsksAboutUnsavedEditsAndCancelKeepsTheWindow)
{
    TwoGroups groups;
    groups.editors.at(0)->setText(QStringLiteral("changed"));
    // Marks the edit explicitly, so the test doesn't depend on setText() setting the flag.
    groups.editors.at(0)->setModified();
    {
        // The block limits the scripted answer to this one exit() call. One heading is expected
        // because just one of the three editors is modified.
        ScriptedAnswers answers("Cancel");
        groups.window.exit();
        EXPECT_EQ(answers.headings.size(), 1);
    }
    EXPECT_FALSE(groups.window.isClosing());
    EXPECT_TRUE(groups.window.isVisible());
}

TEST(EditorCommands, ExitWithoutUnsavedEditsClosesTheWindow)
{
    TwoGroups groups;
    groups.window.exit();
    EXPECT_TRUE(groups.window.isClosing());
    EXPECT_FALSE(groups.window.restartRequested());
    EXPECT_FALSE(groups.window.isVisible());
}

TEST(EditorCommands, ClearClipboardEmptiesIt)
{
    IdeTestSettings settings;
    CommandWindow window;
    // Put there first so that an empty clipboard afterwards is the command's doing.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    window.clearClipboard();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST(EditorCommands, CopyFullPathCopiesTheCurrentEditorsFile)
{
    TwoGroups groups;
    groups.start(1);
    QApplication::clipboard()->clear();
    groups.window.copyFullPath();
    EXPECT_EQ(QApplication::clipboard()->text(), groups.editors.at(1)->fileName().toString());
    // Checks the path independently of fileName(), so two equally empty strings can't pass.
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QStringLiteral("/b.c")));
}

TEST(EditorCommands, SelectInFileExplorerOpensTheFilesFolder)
{
    TwoGroups groups;
    groups.start(2);
    ShellOpenerRecorder desktop;
    groups.window.selectInFileExplorer();
    // The whole list is compared: one request, for the folder and not for c.c itself.
    EXPECT_EQ(desktop.opened, QList<QUrl> {QUrl::fromLocalFile(groups.window.files.path())});
}

TEST(EditorCommands, FileCommandsWithoutAnEditorDoNothing)
{
    IdeTestSettings settings;
    CommandWindow window;
    ShellOpenerRecorder desktop;
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    window.selectInFileExplorer();
    window.copyFullPath();
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(EditorCommands, PasteNewDocumentHoldsTheClipboardsText)
{
    IdeTestSettings settings;
    CommandWindow window;
    QApplication::clipboard()->setText(QStringLiteral("one\ntwo"));
    window.pasteNewDocument();
    ASSERT_EQ(window.openCodeEditors().size(), 1);
    CodeEdit *edit = window.openCodeEditors().first();
    EXPECT_EQ(edit->text(), QStringLiteral("one\ntwo"));
    // Pasted text starts out modified, unlike the blank document in NewBlankFileNumbersItsEditors.
    EXPECT_TRUE(edit->modified());
    EXPECT_EQ(edit->fileName().fileName(), QStringLiteral("File1.txt"));
    EXPECT_EQ(window.focused.last(), edit);
}

TEST(EditorCommands, PasteNewDocumentWithAnEmptyClipboardMakesNoEditor)
{
    IdeTestSettings settings;
    CommandWindow window;
    QApplication::clipboard()->clear();
    window.pasteNewDocument();
    EXPECT_TRUE(window.openCodeEditors().isEmpty());
}

TEST(EditorCommands, NewBlankFileNumbersItsEditors)
{
    IdeTestSettings settings;
    CommandWindow window;
    window.newBlankFile();
    window.newBlankFile();
    const QList<CodeEdit *> editors = window.openCodeEditors();
    ASSERT_EQ(editors.size(), 2);
    EXPECT_EQ(editors.at(0)->fileName().fileName(), QStringLiteral("File1.txt"));
    EXPECT_EQ(editors.at(1)->fileName().fileName(), QStringLiteral("File2.txt"));
    EXPECT_TRUE(editors.at(1)->text().isEmpty());
    EXPECT_FALSE(editors.at(1)->modified());
    EXPECT_EQ(window.focused.last(), editors.at(1));
}

TEST(EditorCommands, PageSetupKeepsTheAcceptedPaperOnly)
{
    IdeTestSettings settings;
    CommandWindow window;
    // Switches the dialog to landscape and then cancels, so a page setup that stored the choice
    // regardless of the result would fail the portrait check.
    window.answer = [](QDialog *dialog) {
        static_cast<PageSetupDialog *>(dialog)->landscapeButton()->click();
        return int(QDialog::Rejected);
    };
    window.pageSetup();
    EXPECT_EQ(window.pageLayout().orientation(), QPageLayout::Portrait);
    window.answer = [](QDialog *dialog) {
        static_cast<PageSetupDialog *>(dialog)->landscapeButton()->click();
        return int(QDialog::Accepted);
    };
    window.pageSetup();
    // Both runs must have reached a dialog; otherwise the portrait check above would pass without
    // testing anything.
    ASSERT_EQ(window.dialogs.size(), 2);
    EXPECT_EQ(window.pageLayout().orientation(), QPageLayout::Landscape);
}

namespace {

// An editor of many lines, the current one.
CodeEdit *longEditor(CommandWindow &window, int lines)
{
    // Each line ends in a newline and is short, so the page count depends on the number of lines
    // and not on wrapping.
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "line " + QByteArray::number(i) + '\n';
    CodeEdit *edit = window.openTextFile(Path(window.writeFile(QStringLiteral("long.c"), text)), 0);
    window.setTrackedFocusWidget(edit);
    return edit;
}

} // namespace

TEST(EditorCommands, PrintPreviewShowsTheEditorsPagesOnTheChosenPaper)
{
    IdeTestSettings settings;
    CommandWindow window;
    longEditor(window, 400);
    int portraitPages = 0;
    // The page count is read while the preview is being run and carried out through the captured
    // reference.
    window.answer = [&portraitPages](QDialog *dialog) {
        auto *preview = qobject_cast<PrintPreviewDialog *>(dialog);
        // EXPECT and an explicit check, since ASSERT returns without a value and can't be used in
        // a lambda that returns int.
        EXPECT_NE(preview, nullptr);
        if (preview)
            portraitPages = preview->document()->pageCount();
        return int(QDialog::Accepted);
    };
    window.printPreview();
    EXPECT_GT(portraitPages, 1);

    window.answer = [](QDialog *dialog) {
        static_cast<PageSetupDialog *>(dialog)->landscapeButton()->click();
        return int(QDialog::Accepted);
    };
    window.pageSetup();
    int landscapePages = 0;
    window.answer = [&landscapePages](QDialog *dialog) {
        landscapePages = static_cast<PrintPreviewDialog *>(dialog)->document()->pageCount();
        return int(QDialog::Accepted);
    };
    window.printPreview();
    // A landscape page is shorter and holds fewer lines, so the same 400 lines need more pages.
    EXPECT_GT(landscapePages, portraitPages);
}

namespace {

// Counts page objects in the raw bytes, or gives -1 if the file can't be opened or isn't a PDF.
// The character after "/Type /Page" is matched too, so the page tree's "/Type /Pages" isn't
// counted. This relies on the page objects being stored uncompressed.
int pdfPageCount(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    return int(bytes.count("/Type /Page\n")) + int(bytes.count("/Type /Page\r"))
        + int(bytes.count("/Type /Page>")) + int(bytes.count("/Type /Page "));
}

} // namespace

TEST(EditorCommands, PrintWritesEveryPageThroughThePrintDialogsPrinter)
{
    IdeTestSettings settings;
    CommandWindow window;
    CodeEdit *edit = longEditor(window, 400);
    const QString pdf = window.files.path() + QStringLiteral("/out.pdf");
    window.answer = [&pdf](QDialog *dialog) {
        auto *print = qobject_cast<QPrintDialog *>(dialog);
        EXPECT_NE(print, nullptr);
        if (!print)
            return int(QDialog::Rejected);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    };
    window.print();
    // The editor keeps the printer's layout: its page count is the print's.
    ASSERT_GT(edit->pageCount(), 1);
    EXPECT_EQ(pdfPageCount(pdf), edit->pageCount());
}

TEST(EditorCommands, PrintCancelledWritesNothing)
{
    IdeTestSettings settings;
    CommandWindow window;
    longEditor(window, 10);
    const QString pdf = window.files.path() + QStringLiteral("/out.pdf");
    window.answer = [&pdf](QDialog *dialog) {
        // Names the output even though the dialog is cancelled, so that printing anyway would
        // leave a file where the test looks.
        static_cast<QPrintDialog *>(dialog)->printer()->setOutputFileName(pdf);
        return int(QDialog::Rejected);
    };
    window.print();
    // Shows that print() got as far as the dialog, without which the missing file would prove
    // nothing.
    EXPECT_EQ(window.dialogs.size(), 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(EditorCommands, PrintingWithoutAnEditorOpensNoDialog)
{
    IdeTestSettings settings;
    CommandWindow window;
    window.print();
    window.printPreview();
    EXPECT_TRUE(window.dialogs.isEmpty());
}

TEST(EditorCommands, ALocationLinkGoesToTheLocation)
{
    IdeTestSettings settings;
    CommandWindow window;
    window.linkClicked(Bookmark(QStringLiteral("/tmp/x.c"), 12));
    EXPECT_EQ(window.located, QStringList {QStringLiteral("/tmp/x.c:12")});
}
