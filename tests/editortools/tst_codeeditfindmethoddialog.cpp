/*
 * Checks the popup choosers that list an editor's functions or includes and a project's symbols.
 * The first group fills the editor's lists by hand, moves through the rows with Tab to preview a
 * name, and clicks a row to go there. The second group installs a symbol source whose index
 * completes on demand and lets the event loop run, because the symbol chooser polls until the
 * index is ready. Window, project system and symbol source are reached without being passed to the
 * choosers, so a test creates the ones it needs before the chooser that should see them.
 */
#include "editortools/codeeditfindmethoddialog.h"
#include "editortools/gotosymboldialog.h"
#include "editortools/symbolsource.h"

#include "common/testsupport.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/menutitle.h"
#include "gui/qt3/q3action.h"
#include "gui/texticonlabel.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using CodeeditfindmethoddialogPos = CodeEditBufferPosition;

void press(QWidget *target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class FunctionChooserTest : public ::testing::Test
{
protected:
    FunctionChooserTest()
    {
        edit.resize(600, 400);
        edit.setText("#include <stdio.h>\nint alpha(void)\n{\n}\nstatic int beta(int)\n");
        edit.setFileName(folder.filePath("main.c"));
        edit.functionList() = {{1, "alpha"}, {4, "beta"}};
        edit.includeList() = {{0, "stdio.h"}};
    }

    QTemporaryDir folder;
    CodeEdit edit;
};

TEST_F(FunctionChooserTest, MovingThroughTheRowsSelectsEachNameInTheEditor)
{
    CodeEditFindMethodDialog chooser(true, &edit, edit.functionList(), nullptr);
    EXPECT_EQ(chooser.lineEdit()->hintText(), "Search Methods");
    // The list is not filled yet at this point; refreshMatches(true) fills it now, without running
    // the event loop.
    EXPECT_EQ(chooser.lineEdit()->statusText(), "Working");
    chooser.refreshMatches(true);
    ASSERT_EQ(chooser.listBox()->count(), 2);
    EXPECT_EQ(edit.caret(), CodeeditfindmethoddialogPos(0, 0)) << "opening previews nothing";
    // The first row is already current, so one Tab goes to the second, "beta", which starts at
    // column 11 after "static int ". The next Tab wraps back to "alpha".
    press(chooser.lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(edit.selectedText(), "beta");
    EXPECT_EQ(edit.core().selectionFirst(), CodeeditfindmethoddialogPos(4, 11));
    EXPECT_EQ(chooser.lineEdit()->statusText(), "2 of 2");
    press(chooser.lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(edit.selectedText(), "alpha");
    EXPECT_EQ(chooser.lineEdit()->statusText(), "1 of 2");
}

TEST_F(FunctionChooserTest, ChoosingAFunctionGoesThereAndAFilterOfNothingSaysSo)
{
    CodeEditFindMethodDialog chooser(true, &edit, edit.functionList(), nullptr);
    // Setting a filter text fills the list by itself, so no refreshMatches() is needed here.
    chooser.lineEdit()->setText("bet");
    ASSERT_EQ(chooser.listBox()->count(), 1);
    chooser.itemClicked(chooser.listBox()->item(0));
    EXPECT_EQ(edit.caret().line, 4);
    chooser.lineEdit()->setText("zzz");
    EXPECT_EQ(chooser.listBox()->count(), 0);
    EXPECT_EQ(chooser.lineEdit()->statusText(), chooser.noMatchText);
}

// A main window that opens a located file in a new editor, as the host does.
class OpeningWindow : public ZorvanWindow
{
public:
    void locateBookmark(const Bookmark &location) override
    {
        located = location;
        // Replaces and destroys an editor opened earlier. The new one is made current only after
        // it has its text and file name.
        opened = std::make_unique<CodeEdit>();
        opened->setText("/* header */");
        opened->setFileName(location.location());
        CodeEdit::setCurrentCodeEdit(opened.get());
    }
    Bookmark located;
    std::unique_ptr<CodeEdit> opened;
};

TEST_F(FunctionChooserTest, AnIncludeRowOpensTheFileAndRecordsWhoIncludedIt)
{
    OpeningWindow window;
    CodeEditFindMethodDialog chooser(false, &edit, edit.includeList(), nullptr);
    EXPECT_EQ(chooser.lineEdit()->hintText(), "Search Includes");
    chooser.refreshMatches(true);
    ASSERT_EQ(chooser.listBox()->count(), 1);
    press(chooser.lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(edit.selectedText(), "stdio.h");
    chooser.itemClicked(chooser.listBox()->item(0));
    EXPECT_EQ(window.located.location(), "stdio.h");
    EXPECT_EQ(window.located.line(), 1);
    ASSERT_TRUE(window.opened);
    // The includer is recorded on the file that was opened, and the including editor's own entry
    // stays empty.
    EXPECT_EQ(window.opened->includingFile(), edit.fileName().toString());
    EXPECT_TRUE(edit.includingFile().isEmpty());
    // The window owns the opened editor and destroys it at the end of the test, so the
    // current-editor pointer is cleared first.
    CodeEdit::setCurrentCodeEdit(nullptr);
}

TEST_F(FunctionChooserTest, TheGoToMenusHoldAChooserOfTheirList)
{
    // Called directly instead of showing the menu. The chooser is expected to be filled by then,
    // with no refreshMatches() from the test.
    edit.gotoFunctionMenuAboutToShow();
    auto *chooser = edit.gotoFunctionMenu()->findChild<CodeEditFindMethodDialog *>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->listsFunctions());
    EXPECT_EQ(chooser->listBox()->count(), 2);
    edit.includeFilesMenuAboutToShow();
    auto *includes = edit.includeFilesMenu()->findChild<CodeEditFindMethodDialog *>();
    ASSERT_NE(includes, nullptr);
    EXPECT_FALSE(includes->listsFunctions());
    EXPECT_EQ(includes->listBox()->count(), 1);
}

TEST_F(FunctionChooserTest, TheGoToMenusTipTheKeyOfTheMainWindowsCommand)
{
    edit.gotoFunctionMenuAboutToShow();
    EXPECT_EQ(edit.gotoFunctionMenu()->findChild<TextIconLabel *>(), nullptr) << "no window";
    ZorvanWindow window;
    const QKeySequence keys(QStringLiteral("Ctrl+Shift+M"));
    // The window is the parent of both actions and deletes them. Their object names tell the two
    // commands apart.
    new Q3Action(QStringLiteral("Go To Method"), QIcon(), QString(), keys, &window, "EditGoToMethod");
    new Q3Action(QStringLiteral("Go To Include"), QIcon(), QString(), QKeySequence(), &window,
                 "EditGoToInclude");
    // Asks the same menu again, now that a window and a key exist. Three rows in all show that the
    // chooser from the first call was not left behind.
    edit.gotoFunctionMenuAboutToShow();
    auto *tip = edit.gotoFunctionMenu()->findChild<TextIconLabel *>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->segmentText(0), QStringLiteral(" You can access this quickly using ")
                                       + keys.toString(QKeySequence::NativeText));
    const QList<QAction *> rows = edit.gotoFunctionMenu()->actions();
    ASSERT_EQ(rows.size(), 3) << "chooser, title, tip";
    EXPECT_NE(dynamic_cast<MenuTitleAction *>(rows.at(1)), nullptr);
    // This command exists but has no key, so the menu holds just its chooser.
    edit.includeFilesMenuAboutToShow();
    EXPECT_EQ(edit.includeFilesMenu()->findChild<TextIconLabel *>(), nullptr) << "no key, no tip";
    EXPECT_EQ(edit.includeFilesMenu()->actions().size(), 1);
}

// Symbols that become indexed when the test says so.
class IndexingSymbols : public SymbolSource
{
public:
    // Installs itself for its lifetime. The destructor uninstalls it, so no chooser is left with a
    // pointer to a destroyed source.
    IndexingSymbols() { install(this); }
    ~IndexingSymbols() override { install(nullptr); }
    QList<Row> symbolRows() const override
    {
        if (!complete)
            return {};
        // The address of marker serves as a recognisable item for the first row. The const_cast is
        // needed because members are const inside this const method.
        return {{"main()", QPixmap(), const_cast<int *>(&marker)}, {"counter", QPixmap(), nullptr}};
    }
    bool isIndexComplete() const override { return complete; }
    void goToDefinition(void *item) override { shown = item; }

    bool complete = false;
    int marker = 0;
    void *shown = nullptr;
};

// Polling timers fire only while events are processed, so this keeps processing them until the
// condition holds or 120 seconds have passed. The condition is evaluated once more at the end, so
// a timeout returns false unless it has just become true.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(GotoSymbolDialog, WithoutASolutionItSaysSoAndKeepsPolling)
{
    IndexingSymbols symbols;
    ProjectSystem system;
    GotoSymbolDialog chooser(QString(), nullptr);
    EXPECT_EQ(chooser.lineEdit()->hintText(), "Search Symbols");
    EXPECT_EQ(chooser.lineEdit()->statusText(), "No project loaded");
    EXPECT_TRUE(chooser.isPolling());
    const int before = chooser.pollCount();
    // Two more polls, not one, show that the timer repeats while no project is loaded.
    EXPECT_TRUE(waitFor([&] { return chooser.pollCount() >= before + 2; }));
    EXPECT_TRUE(chooser.isPolling());
}

TEST(GotoSymbolDialog, BeforeIndexingItSaysNotIndexedThenFillsWithoutTyping)
{
    QTemporaryDir folder;
    const QString path = testsupport::writeFile(folder.filePath("s.hvProject"),
        "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\">\n"
        "  <project Name=\"App\"/>\n  <configuration Name=\"Debug\"/>\n</solution>\n");
    ProjectSystem system;
    system.loadSolution(path, nullptr, nullptr, nullptr, false);
    ASSERT_NE(system.solution(), nullptr);
    IndexingSymbols symbols;
    GotoSymbolDialog chooser(QString(), nullptr);
    EXPECT_EQ(chooser.lineEdit()->statusText(), "Not indexed");
    EXPECT_EQ(chooser.listBox()->count(), 0);
    // Nothing is notified of this change. The next poll has to notice it, fill the rows and then
    // stop polling.
    symbols.complete = true;
    EXPECT_TRUE(waitFor([&] { return !chooser.isPolling(); }));
    EXPECT_EQ(chooser.listBox()->count(), 2);
    EXPECT_EQ(chooser.noMatchText, "No matches");
    // Matches "main()" but not "counter", so the remaining row is the one that carries the marker.
    chooser.lineEdit()->setText("mai");
    ASSERT_EQ(chooser.listBox()->count(), 1);
    chooser.itemClicked(chooser.listBox()->item(0));
    // The item must pass from the row to goToDefinition() as the same pointer.
    EXPECT_EQ(symbols.shown, &symbols.marker);
}

TEST(GotoSymbolDialog, AnIndexedSolutionNeverPolls)
{
    QTemporaryDir folder;
    const QString path = testsupport::writeFile(folder.filePath("s.hvProject"),
        "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\">\n"
        "  <project Name=\"App\"/>\n</solution>\n");
    ProjectSystem system;
    system.loadSolution(path, nullptr, nullptr, nullptr, false);
    IndexingSymbols symbols;
    // Set before the chooser is built, so the list is full from the start and there is nothing to
    // poll for.
    symbols.complete = true;
    GotoSymbolDialog chooser(QString(), nullptr);
    EXPECT_FALSE(chooser.isPolling());
    EXPECT_EQ(chooser.listBox()->count(), 2);
}

} // namespace
