/*
 * Drives the IDE window's searches and its keystroke recording, mostly through the commands, keys
 * and dialogs a user has. The first tests replace the start of a search with a recorder and
 * compare the parameters handed over. Later ones open a solution on disk, let the search run into
 * a real find window and compare the lines it lists. The recording tests work on global macro
 * state, which their fixture puts back to idle around each test.
 */
#include "solutionfixture.h"
#include "testidewindow.h"

#include "common/whenmodal.h"

#include "editor/codeedit.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditline.h"
#include "editor/keyboardmacro.h"
#include "foundation/bookmark.h"
#include "editortools/findcombobox.h"
#include "editortools/findfilesdialog.h"
#include "editortools/findwindow.h"
#include "editortools/gotosymboldialog.h"
#include "gui/fontscale.h"
#include "ide/ideoptions.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanstatusbar.h"
#include "mainwindow/actionkinds.h"
#include "mainwindow/zorvanaction.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The IDE window with the searches its caret commands start recorded
// instead of run.
class FindIdeWindow : public TestIdeWindow
{
public:
    // Empty until a command starts a search, then holds the latest one. It is not cleared between
    // commands, so a test that runs two must tell them apart by their contents.
    std::optional<FindParameters> search;

protected:
    // Stops the path just before the results window, so these tests need neither a FindWindow nor
    // files to search.
    void startFindInFiles(const FindParameters &parameters) override { search = parameters; }
};

struct FindFixture : ::testing::Test
{
    // The option is added with the value "No", so a test that wants dependencies searched has to
    // switch it on itself.
    void SetUp() override
    {
        dependencies = settings.addOption(&EnvironmentSettings::findInFilesDependencies,
                                          QStringLiteral("Find/Dependencies"),
                                          PropertyClass::Boolean, QStringLiteral("No"));
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Writes the file, opens it and gives it the focus. The events are processed so that the focus
    // change has been delivered before a caret command asks for the current editor.
    CodeEdit *open(const char *name, const QByteArray &text)
    {
        CodeEdit *edit = window.openTextFile(Path(window.writeFile(QString::fromLatin1(name), text)), 0);
        edit->setFocus();
        QCoreApplication::processEvents();
        return edit;
    }

    // Declared before the window, so the settings exist while the window is built and are still
    // there when it is destroyed.
    IdeTestSettings settings;
    EnvironmentPropertyValue *dependencies = nullptr;
    FindIdeWindow window;
};

// Where the caret or selection is, and what each command then hands over.
struct FindRow
{
    const char *name;
    CodeEditBufferPosition first;
    CodeEditBufferPosition second; // equal to first: no selection
    // A FindWindow scope. It picks the command to run and is also the value expected in lookIn.
    int scope;
    bool dependencies;
    const char *text;
    int flags;
    const char *fileTypes;
};

// Joins the plain fixture with a parameter. FindFixture already derives from Test, so
// WithParamInterface is used here, as TestWithParam would bring in Test a second time.
class CaretFind : public FindFixture, public ::testing::WithParamInterface<FindRow>
{
};

TEST_P(CaretFind, HandsTheCaretTextToTheResultsWindow)
{
    const FindRow &row = GetParam();
    dependencies->setValue(row.dependencies);
    CodeEdit *edit = open("a.c", "int uart_init(void);\nstatic int counter;\n");
    // Equal positions mean a bare caret. The selection is made from first to second, which leaves
    // the caret at second, and the two-line row depends on that.
    if (row.first.line == row.second.line && row.first.column == row.second.column)
        edit->setCaret(row.first);
    else
        edit->setSelection(row.first, row.second);
    switch (row.scope) {
    case FindWindow::CurrentDocument: window.findInDocument(); break;
    case FindWindow::CurrentProject: window.findInProject(); break;
    default: window.findInSolution(); break;
    }
    // Stops here if no search was started, since the lines below read through the optional.
    ASSERT_TRUE(window.search);
    EXPECT_EQ(window.search->findText, row.text);
    EXPECT_EQ(window.search->flags, row.flags);
    EXPECT_EQ(window.search->lookIn, row.scope);
    EXPECT_EQ(window.search->fileTypes, row.fileTypes);
    EXPECT_TRUE(window.search->replaceText.isEmpty());
    EXPECT_TRUE(window.search->folder.isEmpty());
}

// Columns count from zero. In "int uart_init(void);" the name fills columns 4 to 12, so column 6
// is inside it and 13 is the "(". The selection from 7 to 18 on the second line is "int counter",
// the end column being excluded. The two-line selection ends at column 8 of the second line,
// inside "int", and that word is searched instead of the selected text. Bit 2 is expected only
// where the text is a word taken at the caret, and 0x80 only with dependencies on and a scope
// wider than the document.
INSTANTIATE_TEST_SUITE_P(
        Commands, CaretFind,
        ::testing::Values(
                FindRow { "CaretWordInProject", { 0, 6 }, { 0, 6 }, FindWindow::CurrentProject,
                          false, "uart_init", 2 | 4, "*.*" },
                FindRow { "DependenciesOptionSetsItsBit", { 0, 6 }, { 0, 6 },
                          FindWindow::CurrentProject, true, "uart_init", 2 | 4 | 0x80, "*.*" },
                FindRow { "OneLineSelectionInSolution", { 1, 7 }, { 1, 18 }, FindWindow::Solution,
                          false, "int counter", 4, "*.*" },
                FindRow { "TwoLineSelectionTakesTheCaretWord", { 0, 15 }, { 1, 8 },
                          FindWindow::Solution, false, "int", 2 | 4, "*.*" },
                FindRow { "DocumentSearchHasNoTypesNorDependencies", { 1, 14 }, { 1, 14 },
                          FindWindow::CurrentDocument, true, "counter", 2 | 4, "" },
                // A lone punctuation character is no word: searched as text.
                FindRow { "PunctuationAsText", { 0, 13 }, { 0, 13 }, FindWindow::Solution, false,
                          "(", 4, "*.*" }),
        [](const auto &info) { return std::string(info.param.name); });

// Covers both ways of having no text: no editor at all, and a caret between blanks. One check at
// the end is enough, because any of the three calls would have filled the optional.
TEST_F(FindFixture, NothingToSearchForStartsNothing)
{
    window.findInProject(); // no editor
    CodeEdit *edit = open("blank.c", "   \n");
    edit->setCaret({ 0, 1 });
    window.findInSolution();
    window.findInDocument();
    EXPECT_FALSE(window.search);
}

TEST_F(FindFixture, TagsSearchTheSolutionForCommentsStartingWithOne)
{
    dependencies->setValue(true);
    window.findTags({ QStringLiteral("FIXME"), QStringLiteral("HACK") });
    ASSERT_TRUE(window.search);
    EXPECT_EQ(window.search->findText, QStringLiteral("(//|/\\*)\\s*\\b(FIXME|HACK)\\b"));
    EXPECT_EQ(window.search->flags, 1 | 4 | 0x80);
    EXPECT_EQ(window.search->lookIn, FindWindow::Solution);
    EXPECT_EQ(window.search->fileTypes, QStringLiteral("*.*"));
    const QRegularExpression pattern(window.search->findText);
    EXPECT_TRUE(pattern.match(QStringLiteral("x = 1; // FIXME later")).hasMatch());
    EXPECT_TRUE(pattern.match(QStringLiteral("/*HACK*/")).hasMatch());
    EXPECT_FALSE(pattern.match(QStringLiteral("// FIXMELATER")).hasMatch());
    EXPECT_FALSE(pattern.match(QStringLiteral("FIXME without a comment")).hasMatch());
}

TEST_F(FindFixture, TagCommandsReadTheirOptionsLists)
{
    IdeOptions::lintTags()->setValue(QStringLiteral("lint;NOLINT"));
    window.findLintTags();
    ASSERT_TRUE(window.search);
    EXPECT_EQ(window.search->findText, QStringLiteral("(//|/\\*)\\s*\\b(lint|NOLINT)\\b"));
    IdeOptions::fixmeTags()->setValue(QStringLiteral("TODO"));
    window.findFixmeTags();
    EXPECT_EQ(window.search->findText, QStringLiteral("(//|/\\*)\\s*\\b(TODO)\\b"));
}

TEST_F(FindFixture, FindInFilesPresetsTheDialogAndKeepsItsTextWithoutAnEditor)
{
    CodeEdit *edit = open("a.c", "int uart_init(void);\n");
    edit->setCaret({ 0, 7 });
    QStringList dialogTexts;
    // Read as it shows, then closed with Escape: nothing is searched.
    const auto readAndEscape = [&dialogTexts](FindFilesDialog *dialog) {
        dialogTexts << dialog->findCombo()->currentText();
        QTest::keyClick(dialog->findCombo()->comboBox(), Qt::Key_Escape);
    };
    {
        // Set up before the command, because the dialog has to be answered while findInFiles is
        // still running. Each block has its own answer for its own dialog.
        WhenModal<FindFilesDialog> answer(readAndEscape);
        window.findInFiles();
    }
    // With the editor gone there is no caret word to preset, so the second "uart_init" can only be
    // text kept from the first dialog, although that one was closed with Escape.
    delete edit;
    QCoreApplication::processEvents();
    {
        WhenModal<FindFilesDialog> answer(readAndEscape);
        window.findInFiles();
    }
    EXPECT_EQ(dialogTexts, (QStringList { "uart_init", "uart_init" }));
}

// Uses the plain TestIdeWindow, whose startFindInFiles is not replaced, so the parameters reach
// the FindWindow that registered itself as the instance. The fields are read straight after the
// call: they are filled before any result could arrive.
TEST(FindCommands, TheResultsWindowReceivesTheSearch)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    FindWindow results;
    ASSERT_EQ(FindWindow::instance(), &results);
    window.findTags({ QStringLiteral("NOTE") });
    EXPECT_EQ(results.findCombo()->currentText(), QStringLiteral("(//|/\\*)\\s*\\b(NOTE)\\b"));
    EXPECT_EQ(results.lookInCombo()->currentIndex(), int(FindWindow::Solution));
}

TEST_F(FindFixture, SymbolChooserOpensOverTheCurrentEditor)
{
    window.findSymbolClicked(); // no editor: nothing
    EXPECT_TRUE(window.findChildren<GotoSymbolDialog *>().isEmpty());
    CodeEdit *edit = open("a.c", "int x;\n");
    window.findSymbolClicked();
    const QList<GotoSymbolDialog *> choosers = window.findChildren<GotoSymbolDialog *>();
    EXPECT_TRUE(edit->isVisible());
    ASSERT_EQ(choosers.size(), 1);
    // Compared with the scaled width and not with a bare 350, so the check holds for whatever font
    // the test machine uses.
    EXPECT_EQ(choosers.first()->width(), scaledToFont(350, choosers.first()));
    EXPECT_TRUE(choosers.first()->testAttribute(Qt::WA_DeleteOnClose));
    // With WA_DeleteOnClose set, closing schedules the chooser's deletion. The pointers in the
    // list must not be used after this.
    choosers.first()->close();
}

// ---- the find-in-files dialog as the user runs it ----

// How the dialog is opened (its key or Edit > Find in Files; from an editor,
// which presets the field with the caret's word, or with no file open, the
// field empty and OK disabled until the word is typed) and ended (a click
// on OK or Cancel, Return in the find field, Escape), and the result rows
// the find window then lists ("file:line").
struct DialogRun
{
    const char *name;
    bool fromMenu;
    enum End { ClickOk, ReturnInField, ClickCancel, Escape } end;
    // Expected rows in text order. An empty list means that no search may start, and the test then
    // neither waits for one nor accepts a finished signal.
    QStringList rows;
    // Defaults to true, so only the rows that start with no file open have to name it.
    bool fromEditor = true;
};

// The results window is a member of this class while the IDE window comes from the base, so it is
// built after the IDE window and destroyed before it. It already exists when the constructor's
// body runs.
class FindFilesDialogRun : public ::testing::TestWithParam<DialogRun>,
                           public testsupport::SolutionFixture
{
protected:
    FindFilesDialogRun()
    {
        // A host's command, as the guide makes one: in the Edit menu and on
        // its key.
        auto *command = new ZorvanAction(QStringLiteral("Find in Files"), QIcon(),
                                         QStringLiteral("Find in &Files..."),
                                         QKeySequence(QStringLiteral("Ctrl+Shift+F")), &window,
                                         "EditFindInFiles");
        QObject::connect(command, &Q3Action::activated, &window, &IdeWindow::findInFiles);
        editMenu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
        command->addTo(editMenu);
        window.openSolution(writeSolution(QStringLiteral("s.hvProject"), { "A", "B" }), true);
        window.writeFile(QStringLiteral("A.c"),
                         "static int ticks;\nint main(void)\n{\n    return ticks;\n}\n");
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Gives each result as file name and line, such as "A.c:4", without the temporary folder.
    // Lines count from one here, while caret positions count from zero. The sort is by text, which
    // puts "A.c:10" before "A.c:2", and expected lists have to follow it.
    QStringList resultRows() const
    {
        QStringList found;
        for (const Bookmark &row : results.resultList()->messageBookmarks())
            found << QStringLiteral("%1:%2").arg(QFileInfo(row.location()).fileName()).arg(row.line());
        found.sort();
        return found;
    }

    FindWindow results;
    QMenu *editMenu = nullptr;
};

TEST_P(FindFilesDialogRun, SearchesTheSolutionForTheTypedWord)
{
    const DialogRun &run = GetParam();
    // The widget that receives the shortcut. With no file open it is the window itself.
    QWidget *typedIn = &window;
    if (run.fromEditor) {
        CodeEdit *edit = window.openTextFile(Path(window.files.filePath(QStringLiteral("A.c"))), 0);
        ASSERT_NE(edit, nullptr);
        typedIn = edit;
    }
    typedIn->setFocus();
    QCoreApplication::processEvents();
    // Connected before the dialog opens, so that a search finishing early is still counted.
    QSignalSpy finished(&results, &FindWindow::searchFinished);
    WhenModal<FindFilesDialog> answer([&run](FindFilesDialog *dialog) {
        QLineEdit *field = dialog->findCombo()->comboBox()->lineEdit();
        // The dialog opens in its find field.
        QWidget *focus = dialog->focusWidget();
        // A dialog remembers its focus widget even while it is not the active window, so this does
        // not depend on the window system. The focus may be reported on the combo box or on the
        // line edit inside it.
        EXPECT_TRUE(focus == field || focus == dialog->findCombo()->comboBox());
        // Selects the preset word so that typing replaces it. Without this the new text would be
        // added to the word from the editor. In an empty field it does nothing.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("ticks"));
        QPushButton *clicked = nullptr;
        // Finds the button by its code instead of a fixed slot, so the order of the buttons does
        // not matter. For Return and Escape the result is not used.
        for (int slot = 0; slot < dialog->buttonCount(); ++slot)
            if (dialog->buttonCode(slot)
                == (run.end == DialogRun::ClickOk ? ZorvanDialog::Ok : ZorvanDialog::Cancel))
                clicked = dialog->button(slot);
        switch (run.end) {
        case DialogRun::ClickOk:
        case DialogRun::ClickCancel:
            QTest::mouseClick(clicked, Qt::LeftButton);
            break;
        case DialogRun::ReturnInField:
            QTest::keyClick(field, Qt::Key_Return);
            break;
        case DialogRun::Escape:
            QTest::keyClick(field, Qt::Key_Escape);
            break;
        }
    });
    if (run.fromMenu) {
        QMenuBar *bar = window.menuBar();
        // Clicks the title on the menu bar as a user would. The check after it makes sure that the
        // Edit menu is the open popup, since the next click is aimed at that menu's coordinates.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(editMenu->menuAction()).center());
        ASSERT_EQ(QApplication::activePopupWidget(), editMenu);
        // The command is the only entry the fixture put into this menu, so it is the first.
        QAction *entry = editMenu->actions().value(0);
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(editMenu, Qt::LeftButton, {}, editMenu->actionGeometry(entry).center());
    } else {
        QTest::keyClick(typedIn, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // The dialog has been answered by the time the click or key returns. Exactly one must have
    // appeared; without it the checks below would say nothing about the dialog.
    ASSERT_EQ(answer.seen, 1);
    // The count is looked at first because wait() returns only on a further signal. A search that
    // finished earlier would otherwise run into the timeout.
    if (!run.rows.isEmpty())
        ASSERT_TRUE(finished.count() > 0 || finished.wait(120000));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), run.rows.isEmpty() ? 0 : 1);
    EXPECT_EQ(resultRows(), run.rows);
}

// The rows vary how the dialog is opened, how it is ended and whether it starts preset. The two
// without an editor go through the menu, and typing the word must enable OK before Return or a
// click can work.
INSTANTIATE_TEST_SUITE_P(
        IdeWindow, FindFilesDialogRun,
        ::testing::Values(
                DialogRun { "KeyThenOkClicked", false, DialogRun::ClickOk, { "A.c:1", "A.c:4" } },
                DialogRun { "MenuThenOkClicked", true, DialogRun::ClickOk, { "A.c:1", "A.c:4" } },
                DialogRun { "KeyThenReturnInField", false, DialogRun::ReturnInField, { "A.c:1", "A.c:4" } },
                DialogRun { "EmptyFieldTypedThenReturn", true, DialogRun::ReturnInField,
                            { "A.c:1", "A.c:4" }, false },
                DialogRun { "EmptyFieldTypedThenOkClicked", true, DialogRun::ClickOk,
                            { "A.c:1", "A.c:4" }, false },
                DialogRun { "CancelClickedSearchesNothing", false, DialogRun::ClickCancel, {} },
                DialogRun { "EscapeSearchesNothing", true, DialogRun::Escape, {} }),
        [](const auto &info) { return std::string(info.param.name); });

// Find in Solution on its key, Ctrl+Alt+F, with the caret on a lone
// punctuation character: every line that holds the character is found, as
// Find finds them, though no name stands alone beside it.
struct SolutionKeyRow
{
    const char *name;
    const char *file;
    const char *caretBefore; // the caret goes on the first character of this text
    QStringList rows;
};

// Both commands are set up here because MarkAllKey reuses the fixture and its files. Expected rows
// refer to the lines of A.c and B.c written below, so a change to those texts moves them.
class FindInSolutionKey : public ::testing::TestWithParam<SolutionKeyRow>,
                          public testsupport::SolutionFixture
{
protected:
    FindInSolutionKey()
    {
        auto *command = new ZorvanAction(QStringLiteral("Find in Solution"), QIcon(),
                                         QStringLiteral("Find in &Solution"),
                                         QKeySequence(QStringLiteral("Ctrl+Alt+F")), &window,
                                         "EditFindInSolution");
        QObject::connect(command, &Q3Action::activated, &window, &IdeWindow::findInSolution);
        command->addTo(window.menuBar()->addMenu(QStringLiteral("&Edit")));
        window.openSolution(writeSolution(QStringLiteral("s.hvProject"), { "A", "B" }), true);
        window.writeFile(QStringLiteral("A.c"),
                         "#include <stdint.h>\n#include \"board.h\"\n#define LED 5\n"
                         "static int value;\nvoid blink(int *p) { *p = LED; }\n"
                         "int main(void) { blink(&value); return value; }\n");
        window.writeFile(QStringLiteral("B.c"),
                         "extern int value;\nint *where(void) { return &value; }\n"
                         "int lit(struct led *p) { return p->on - 1; }\n"
                         "int less(int a) { return a > 1 ? a - 1 : 0; }\n"
                         "int ns::count = 2;\n"
                         "default: break;\n");
        // Mark All on the caret's word or operator, a command of the host's.
        auto *markAll = new ZorvanAction(QStringLiteral("Mark All"), QIcon(), QStringLiteral("&Mark All"),
                                         QKeySequence(QStringLiteral("Ctrl+Alt+M")), &window,
                                         "EditMarkAll");
        // The slot is run on the focused widget, so the editor needs the focus when the key is
        // pressed.
        auto *proxy = new ProxyAction(SLOT(markAllSelected()), markAll);
        QObject::connect(markAll, &Q3Action::activated, proxy, &ProxyAction::activated);
        // Takes the first menu of the bar, which has to be the Edit menu added above. A menu put
        // in front of it would receive the command instead.
        markAll->addTo(window.menuBar()->actions().first()->menu());
        window.show();
        QApplication::setActiveWindow(&window);
    }

    FindWindow results;
};

TEST_P(FindInSolutionKey, FindsEveryLineHoldingTheCaretsCharacter)
{
    const SolutionKeyRow &row = GetParam();
    CodeEdit *edit = window.openTextFile(Path(window.files.filePath(QString::fromLatin1(row.file))), 0);
    ASSERT_NE(edit, nullptr);
    const QString caretBefore = QString::fromLatin1(row.caretBefore);
    for (int line = 0; line < edit->numberOfLines(); ++line)
        if (const int column = int(edit->lineText(line).indexOf(caretBefore)); column >= 0) {
            edit->setCaret({ line, column });
            break;
        }
    edit->setFocus();
    QCoreApplication::processEvents();
    // Has to exist before the key is pressed, or a quick search could finish unseen.
    QSignalSpy finished(&results, &FindWindow::searchFinished);
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    // A hang guard only: a search takes its time on a loaded machine.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(120000));
    QCoreApplication::processEvents();
    QStringList found;
    // Same "file:line" form and text order as the rows of the dialog runs.
    for (const Bookmark &result : results.resultList()->messageBookmarks())
        found << QStringLiteral("%1:%2").arg(QFileInfo(result.location()).fileName()).arg(result.line());
    found.sort();
    EXPECT_EQ(found, row.rows);
}

INSTANTIATE_TEST_SUITE_P(
        IdeWindow, FindInSolutionKey,
        ::testing::Values(
                SolutionKeyRow { "HashOfInclude", "A.c", "#include <", { "A.c:1", "A.c:2", "A.c:3" } },
                SolutionKeyRow { "AmpersandOfAddress", "B.c", "&value", { "A.c:6", "B.c:2" } },
                SolutionKeyRow { "NameAsAWholeWord", "A.c", "LED;", { "A.c:3", "A.c:5" } },
                // An operator of two characters is searched whole, wherever
                // on it the caret is.
                SolutionKeyRow { "ArrowOperator", "B.c", "->on", { "B.c:3" } },
                SolutionKeyRow { "ArrowOperatorsSecondCharacter", "B.c", ">on", { "B.c:3" } },
                SolutionKeyRow { "ScopeOperator", "B.c", "::count", { "B.c:5" } }),
        [](const auto &info) { return std::string(info.param.name); });

// Mark All on its key with the caret on "->" or "::" marks the lines that
// hold the operator, not every line with a '-' or a ':'.
class MarkAllKey : public FindInSolutionKey
{
};

// Opens B.c whatever file the row names, because the marks are written out with that name. A row
// for another file would need this changed.
TEST_P(MarkAllKey, MarksTheLinesHoldingTheCaretsOperator)
{
    const SolutionKeyRow &row = GetParam();
    CodeEdit *edit = window.openTextFile(Path(window.files.filePath(QStringLiteral("B.c"))), 0);
    ASSERT_NE(edit, nullptr);
    const QString caretBefore = QString::fromLatin1(row.caretBefore);
    for (int line = 0; line < edit->numberOfLines(); ++line)
        if (const int column = int(edit->lineText(line).indexOf(caretBefore)); column >= 0) {
            edit->setCaret({ line, column });
            break;
        }
    edit->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(edit, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    QStringList marked;
    for (int line = 0; line < edit->numberOfLines(); ++line) {
        // The mark is a flag on the buffer's line record, and lineAt may give none. Lines are
        // visited from the top, so the list needs no sort, and one is added to match the rows.
        const CodeEditLine *record = edit->core().buffer().lineAt(line);
        if (record && (record->flags() & CodeEditLine::Bookmark))
            marked << QStringLiteral("B.c:%1").arg(line + 1);
    }
    EXPECT_EQ(marked, row.rows);
}

// The second arrow row puts the caret on the '>' and expects the same mark, so the operator must
// be recognised from either of its characters.
INSTANTIATE_TEST_SUITE_P(
        IdeWindow, MarkAllKey,
        ::testing::Values(SolutionKeyRow { "ArrowOperator", "B.c", "->on", { "B.c:3" } },
                          SolutionKeyRow { "ArrowOperatorsSecondCharacter", "B.c", ">on", { "B.c:3" } },
                          SolutionKeyRow { "ScopeOperator", "B.c", "::count", { "B.c:5" } }),
        [](const auto &info) { return std::string(info.param.name); });

// A host that made no find results window: Find in Files from its dialog
// and Find in Solution on their keys say in the status bar that there is
// none to search into, instead of doing nothing.
struct NoWindowRow
{
    const char *name;
    bool dialog; // Ctrl+Shift+F and Return in the dialog, else Ctrl+Alt+F
};

// Unlike the fixtures above it has no FindWindow member, and that is the condition under test.
class FindWithoutResultsWindow : public ::testing::TestWithParam<NoWindowRow>,
                                 public testsupport::SolutionFixture
{
};

TEST_P(FindWithoutResultsWindow, SaysSoInTheStatusBar)
{
    // Holds only while no FindWindow exists, so one left alive by another test in the same process
    // would stop this test here.
    ASSERT_EQ(FindWindow::instance(), nullptr);
    const std::pair<const char *, const char *> commands[] = {
        { "EditFindInFiles", "Ctrl+Shift+F" }, { "EditFindInSolution", "Ctrl+Alt+F" } };
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    for (const auto &[name, key] : commands) {
        auto *command = new ZorvanAction(QString::fromLatin1(name), QIcon(), QString::fromLatin1(name),
                                         QKeySequence(QString::fromLatin1(key)), &window, name);
        // The name is wrapped in a QByteArray so that == compares the text. Two plain char
        // pointers would be compared by address.
        QObject::connect(command, &Q3Action::activated, &window,
                         QByteArray(name) == "EditFindInFiles" ? &IdeWindow::findInFiles
                                                              : &IdeWindow::findInSolution);
        command->addTo(menu);
    }
    window.openSolution(writeSolution(QStringLiteral("s.hvProject"), { "A" }), true);
    window.show();
    QApplication::setActiveWindow(&window);
    CodeEdit *edit = window.openTextFile(Path(window.files.filePath(QStringLiteral("A.c"))), 0);
    ASSERT_NE(edit, nullptr);
    edit->setCaret({ 0, 5 }); // on "main"
    edit->setFocus();
    QCoreApplication::processEvents();
    // Return is enough here, with nothing typed, because the caret on "main" presets the field.
    WhenModal<FindFilesDialog> answer([](FindFilesDialog *dialog) {
        QTest::keyClick(dialog->findCombo()->comboBox()->lineEdit(), Qt::Key_Return);
    });
    if (GetParam().dialog)
        QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    else
        QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    // Find in Solution must get to its message without a dialog. Both commands end in the same
    // text, which names Find in Files either way.
    EXPECT_EQ(answer.seen, GetParam().dialog ? 1 : 0);
    EXPECT_EQ(window.zorvanStatusBar()->currentMessage(),
              QStringLiteral("Find in Files: there is no find results window to show the search in"));
}

INSTANTIATE_TEST_SUITE_P(IdeWindow, FindWithoutResultsWindow,
                         ::testing::Values(NoWindowRow { "FromTheDialog", true },
                                           NoWindowRow { "FindInSolution", false }),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- keystroke recording ----

struct RecordingFixture : ::testing::Test
{
    // The order of the names has to follow the window's action numbers, which run on from
    // StartRecordingAction. Only the first command gets a key, which the tests then watch moving,
    // and only the second is a toggle.
    void SetUp() override
    {
        const char *names[] = { "StartRecording", "PauseRecording", "StopRecording",
                                "CancelRecording", "PlayRecording" };
        for (int index = 0; index < 5; ++index) {
            auto *command = new ZorvanAction(QString::fromLatin1(names[index]), QIcon(),
                                             QString::fromLatin1(names[index]),
                                             index == 0 ? QKeySequence(QStringLiteral("Ctrl+Shift+R"))
                                                        : QKeySequence(),
                                             &window, names[index], index == 1);
            window.setAction(IdeWindow::StartRecordingAction + index, command);
        }
        QObject::connect(window.action(IdeWindow::PauseRecordingAction), &Q3Action::toggled,
                         &window, &IdeWindow::pauseRecording);
        // The macro state and steps are globals and may hold what an earlier test left. Stopping
        // also brings the commands to their idle state before the first check.
        window.stopRecording();
        keyboardMacroSteps.clear();
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Set directly, since a test may end in the middle of a recording and the globals outlive the
    // window.
    void TearDown() override
    {
        keyboardMacroState = KeyboardMacroIdle;
        keyboardMacroSteps.clear();
    }
    CodeEdit *open(const char *name)
    {
        CodeEdit *edit = window.openTextFile(Path(window.writeFile(QString::fromLatin1(name), "\n")), 0);
        focus(edit);
        return edit;
    }
    // Recording and playing act on the focused widget, so the focus change must be delivered
    // before the next command.
    void focus(QWidget *widget)
    {
        widget->setFocus();
        QCoreApplication::processEvents();
    }
    // Takes the window's action number, not a position in the list of names.
    ZorvanAction *command(int index) { return window.action(index); }
    // "SPXCY": Start, Pause, Stop, Cancel, Play each enabled (upper case) or
    // not (lower case).
    QString enabled()
    {
        QString states;
        const char letters[] = "spxcy";
        for (int index = 0; index < 5; ++index) {
            const bool on = command(IdeWindow::StartRecordingAction + index)->isEnabled();
            states += on ? QChar(letters[index]).toUpper() : QChar(letters[index]);
        }
        return states;
    }

    IdeTestSettings settings;
    TestIdeWindow window;
};

// The focus is in a plain line edit, so Start is refused although it is enabled. "SpxcY" is the
// idle state: Start and Play on, the other three off. The key must stay with Start.
TEST_F(RecordingFixture, StartOutsideAnEditorChangesNothing)
{
    auto *outside = new QLineEdit(&window);
    outside->show();
    focus(outside);
    window.startRecording();
    EXPECT_EQ(keyboardMacroState, KeyboardMacroIdle);
    EXPECT_EQ(enabled(), QStringLiteral("SpxcY"));
    EXPECT_EQ(command(IdeWindow::StartRecordingAction)->accel(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
}

// The key moves to Stop while recording, so the same keystroke starts and ends it. Both ends are
// checked each time, because a key left on two commands would be ambiguous.
TEST_F(RecordingFixture, StartGivesItsKeyToStopAndStopGivesItBack)
{
    open("a.c");
    const QKeySequence key(QStringLiteral("Ctrl+Shift+R"));
    window.startRecording();
    EXPECT_EQ(keyboardMacroState, KeyboardMacroRecording);
    EXPECT_EQ(enabled(), QStringLiteral("sPXCy"));
    EXPECT_TRUE(command(IdeWindow::StartRecordingAction)->accel().isEmpty());
    EXPECT_EQ(command(IdeWindow::StopRecordingAction)->accel(), key);
    window.startRecording(); // a second start keeps the key where it is
    EXPECT_EQ(command(IdeWindow::StopRecordingAction)->accel(), key);
    window.stopRecording();
    EXPECT_EQ(keyboardMacroState, KeyboardMacroIdle);
    EXPECT_EQ(enabled(), QStringLiteral("SpxcY"));
    EXPECT_EQ(command(IdeWindow::StartRecordingAction)->accel(), key);
    EXPECT_TRUE(command(IdeWindow::StopRecordingAction)->accel().isEmpty());
}

TEST_F(RecordingFixture, PauseAndResumeOnlyFromTheOtherState)
{
    open("a.c");
    window.pauseRecording(true); // idle stays idle
    EXPECT_EQ(keyboardMacroState, KeyboardMacroIdle);
    window.startRecording();
    window.pauseRecording(false); // resume while recording
    EXPECT_EQ(keyboardMacroState, KeyboardMacroRecording);
    // Goes through the toggle, whose signal the fixture connects to pauseRecording. The other
    // calls in this test are made directly.
    command(IdeWindow::PauseRecordingAction)->setOn(true);
    EXPECT_EQ(keyboardMacroState, KeyboardMacroPaused);
    window.pauseRecording(true);
    EXPECT_EQ(keyboardMacroState, KeyboardMacroPaused);
    // Stopped while paused. The toggle must come back off as well, and since it is connected to
    // pauseRecording, switching it off must not leave the state recording.
    window.stopRecording();
    EXPECT_EQ(keyboardMacroState, KeyboardMacroIdle);
    EXPECT_FALSE(command(IdeWindow::PauseRecordingAction)->isOn());
}

TEST_F(RecordingFixture, RecordedInOneEditorPlayedInAnother)
{
    CodeEdit *a = open("a.c");
    window.startRecording();
    QTest::keyClicks(a, QStringLiteral("ab"));
    // Were this to play, "ab" would be typed a second time and recorded along with the rest.
    window.playRecording(); // while recording: nothing
    window.stopRecording();
    const QString typed = a->text();
    EXPECT_TRUE(typed.startsWith(QStringLiteral("ab"))) << typed.toStdString();
    CodeEdit *b = open("b.c");
    // Opening b.c moved the focus there, so the steps go into it. That the first editor keeps its
    // text shows that playback follows the focus and not the editor that was recorded.
    window.playRecording();
    EXPECT_EQ(b->text(), typed);
    EXPECT_EQ(a->text(), typed);
}

// Ends a recording as Stop does, with the same commands enabled, but drops the steps. Play stays
// enabled with nothing to play and must leave the second editor unchanged.
TEST_F(RecordingFixture, CancelForgetsTheRecording)
{
    CodeEdit *a = open("a.c");
    window.startRecording();
    QTest::keyClicks(a, QStringLiteral("xy"));
    window.cancelRecording();
    EXPECT_TRUE(keyboardMacroSteps.isEmpty());
    EXPECT_EQ(enabled(), QStringLiteral("SpxcY"));
    CodeEdit *b = open("b.c");
    const QString before = b->text();
    window.playRecording();
    EXPECT_EQ(b->text(), before);
}

} // namespace
