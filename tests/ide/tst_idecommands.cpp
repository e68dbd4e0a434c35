/*
 * Runs IDE windows against throwaway user folders and checks which keyboard map, tools file and
 * options page they end up using. The folders are redirected through process-wide state: an
 * environment variable with a cached result, the installation directory and a system macro. Tests
 * that change these put them back, since later tests share the process. Dialogs that would wait
 * for a user are handled by an object created before the call that opens them, either WhenModal or
 * ScriptedAnswers.
 */
#include "testidewindow.h"

#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "editor/codeedit.h"
#include "foundation/xml/macroexpander.h"
#include "common/whenmodal.h"
#include "foundation/directories.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listviewitem.h"
#include "mainwindow/keyboardmapdialog.h"
#include "mainwindow/keyboardshortcutswidget.h"
#include "mainwindow/zorvanaction.h"
#include "projectwindow/environmentoptionsdialog.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(IdeCommands, KeyboardMapsAppliedInstallationThenUser)
{
    // Declared before the window so that it is destroyed after it.
    IdeTestSettings settings;
    TestIdeWindow window;
    QTemporaryDir dir;
    const QString previousInstallation = installationDirectory();
    QDir().mkpath(dir.filePath("install/bin"));
    setInstallationDirectories(dir.filePath("install/bin/ide"), 1);
    qputenv("TAMSOLIN_ROOT_USER_DIR", dir.filePath("user").toLocal8Bit());
    // The user directory is cached, so a change of the variable takes effect only once the cache
    // is cleared. The same pair of steps is needed when the variable is unset.
    clearRootUserDirectoryCache();
    ZorvanAction *close = window.windowCommand("WindowCloseAll");
    ZorvanAction *sort = window.windowCommand("WindowSortTabs");
    // The installation's map sets both commands and the user's map only WindowSortTabs. Applied in
    // that order, F8 replaces F7, while WindowCloseAll keeps Ctrl+Shift+W because the user's map
    // does not mention it.
    testsupport::writeFile(dir.filePath("install/bin/keyboard.xml"),
                           "<keyboard><item name=\"WindowCloseAll\"><key>Ctrl+Shift+W</key></item>"
                           "<item name=\"WindowSortTabs\"><key>F7</key></item></keyboard>");
    QDir().mkpath(QFileInfo(userKeyboardMapFile()).absolutePath());
    testsupport::writeFile(userKeyboardMapFile(),
                           "<keyboard><item name=\"WindowSortTabs\"><key>F8</key>"
                           "<alt>Ctrl+F8</alt></item></keyboard>");
    window.applyKeyboardMaps();
    EXPECT_EQ(close->accel(), QKeySequence("Ctrl+Shift+W"));
    EXPECT_EQ(sort->accel(), QKeySequence("F8"));
    EXPECT_EQ(sort->alternateAccel(), QKeySequence("Ctrl+F8"));

    QStringList commands;
    // Has to be in place before keyboardMapClicked(), which does not return until the dialog is
    // closed. The callback copies the rows out while the dialog is open and then accepts it.
    WhenModal<KeyboardMapDialog> reader([&](KeyboardMapDialog *dialog) {
        // Joins the command's name in column 0 with the key in column 2. A command with an
        // alternate key has a row for each, here "WindowSortTabs=F8" and "WindowSortTabs=Ctrl+F8".
        for (Q3ListViewItem *item = dialog->listView()->firstChild(); item;
             item = item->nextSibling())
            commands.append(item->text(0).trimmed() + '=' + item->text(2));
        dialog->accept();
    });
    window.keyboardMapClicked();
    // Native text is used because the list shows keys in the platform's own spelling.
    EXPECT_TRUE(commands.contains("WindowSortTabs="
                                  + QKeySequence("Ctrl+F8").toString(QKeySequence::NativeText)));
    EXPECT_TRUE(commands.contains("WindowSortTabs=" + QKeySequence("F8").toString(QKeySequence::NativeText)));
    qunsetenv("TAMSOLIN_ROOT_USER_DIR");
    clearRootUserDirectoryCache();
    // The setter is given a program's path, so a file name is appended to the saved folder. If
    // none was set before, a folder that does not exist is used, as an empty one would turn into
    // "/ide" in the root.
    setInstallationDirectories((previousInstallation.isEmpty() ? QStringLiteral("/nonexistent-installation") : previousInstallation) + "/ide", 0);
}

} // namespace

namespace {

// The user folder macro aimed at a temporary folder while it lives.
struct UserFolderMacro
{
    UserFolderMacro()
    {
        MacroMap &macros = MacroExpander::instance()->systemMacros;
        // value() gives an empty string for a missing macro, so this flag is what tells "not
        // defined" from "defined as empty" when the destructor restores it.
        hadOne = macros.contains(QStringLiteral("ZorvanUserDir"));
        previous = macros.value(QStringLiteral("ZorvanUserDir"));
        macros.insert(QStringLiteral("ZorvanUserDir"), folder.filePath(QStringLiteral("user")));
    }
    ~UserFolderMacro()
    {
        MacroMap &macros = MacroExpander::instance()->systemMacros;
        if (hadOne)
            macros.insert(QStringLiteral("ZorvanUserDir"), previous);
        else
            macros.remove(QStringLiteral("ZorvanUserDir"));
    }
    // As a member it exists before the constructor's body runs and is deleted after the
    // destructor's body, so the macro never names a folder already removed.
    QTemporaryDir folder;
    bool hadOne = false;
    QString previous;
};

} // namespace

TEST(IdeCommands, ToolsFileIsWrittenOnceAndOpenedAfterwards)
{
    IdeTestSettings settings;
    UserFolderMacro macro;
    const QString file = macro.folder.filePath(QStringLiteral("user/tools.xml"));
    EXPECT_EQ(IdeWindow::userToolsFile(), file);
    {
        TestIdeWindow window;
        window.openToolsDotXML();
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        EXPECT_EQ(text, QByteArray(IdeWindow::defaultToolsText));
        const QList<QByteArray> lines = text.split('\n');
        // Splitting at 19 line feeds gives 20 pieces, the last one empty. A missing final line
        // feed would give 19.
        ASSERT_EQ(lines.size(), 20); // nineteen lines, each ended by a line feed
        EXPECT_TRUE(lines.last().isEmpty());
        EXPECT_EQ(lines[0], "<tools>");
        EXPECT_EQ(lines[4], "  <if host_os=\"win\">");
        EXPECT_TRUE(lines[13].startsWith("        &quot;$(LINTDIR)/lint-nt&quot; -v "));
        EXPECT_TRUE(lines[13].endsWith(
                "&quot;-format=%f:%l:%C:\\s%t:\\s%m [-e%n]&quot; &quot;$(InputPath)&quot;"));
        EXPECT_EQ(lines[18], "</tools>");
        CodeEdit *shown = window.findCodeEdit(Path(file));
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->modified());
        EXPECT_EQ(window.openCodeEditors().size(), 1);
        // Opening the file again must reuse the editor already showing it, so the count stays at
        // 1.
        window.openToolsDotXML();
        EXPECT_EQ(window.openCodeEditors().size(), 1);
    }
    // A later window opens the file the first one wrote, as it is.
    {
        // The appended line marks the file as the user's own. If a later window wrote the default
        // text again, the mark would be gone.
        QFile edited(file);
        ASSERT_TRUE(edited.open(QIODevice::Append));
        edited.write("<!-- mine -->\n");
    }
    TestIdeWindow window;
    window.openToolsDotXML();
    CodeEdit *shown = window.findCodeEdit(Path(file));
    ASSERT_NE(shown, nullptr);
    // Either ending is accepted, so the check does not depend on how the editor treats the final
    // line feed.
    EXPECT_TRUE(shown->text().endsWith(QStringLiteral("<!-- mine -->\n"))
                || shown->text().endsWith(QStringLiteral("<!-- mine -->")));
}

namespace {

// Options -> OK with a changed key where the user's keyboard map cannot be
// written (a read-only file system): the user is told which file and why,
// and the map written last time stays as it was.
TEST(IdeCommands, AKeyboardMapThatCannotBeSavedIsTold)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    testsupport::ScratchFileSystem disk;
    qputenv("TAMSOLIN_ROOT_USER_DIR", disk.filePath("user").toLocal8Bit());
    clearRootUserDirectoryCache();
    const QString map = userKeyboardMapFile();
    QDir().mkpath(QFileInfo(map).absolutePath());
    // Written while the disk still accepts it, as the known content that must survive the failed
    // save.
    testsupport::writeFile(map, "<keyboard/>\n");
    ZorvanAction *sort = window.windowCommand("WindowSortTabs");
    ASSERT_NE(sort, nullptr);
    const bool readOnly = disk.setReadOnly(true);
    // GTEST_SKIP leaves the test at once, so the environment has to be restored here first.
    if (!readOnly) {
        qunsetenv("TAMSOLIN_ROOT_USER_DIR");
        clearRootUserDirectoryCache();
        GTEST_SKIP() << "needs a file system that can be made read-only";
    }
    QStringList messages;
    {
        // Answers the error message that accept() brings up, which would otherwise wait for a
        // user.
        ScriptedAnswers answers("OK");
        // The dialog comes back as a plain QObject owned by the caller. The cast pointer is only
        // for use inside this block.
        std::unique_ptr<QObject> made(window.environmentOptionsDialog(QStringLiteral("Keyboard")));
        auto *dialog = qobject_cast<EnvironmentOptionsDialog *>(made.get());
        ASSERT_NE(dialog, nullptr);
        auto *keys = dialog->findChild<KeyboardShortcutsWidget *>();
        ASSERT_NE(keys, nullptr);
        keys->selectAction(QStringLiteral("WindowSortTabs"));
        keys->keyField()->setText(QStringLiteral("Ctrl+Alt+F9"));
        keys->assignButton()->click();
        dialog->accept();
        // Copied out because the scripted answers end with this block.
        messages = answers.messages;
    }
    disk.setReadOnly(false);
    EXPECT_EQ(testsupport::readFile(map), QByteArray("<keyboard/>\n"));
    // Restored before the fatal check on the message count, so that a failure there does not leave
    // the variable set for later tests.
    qunsetenv("TAMSOLIN_ROOT_USER_DIR");
    clearRootUserDirectoryCache();
    ASSERT_EQ(messages.size(), 1);
    // The whole sentence is escaped after the path is filled in, so a path with a character such
    // as "&" still compares equal.
    EXPECT_EQ(messages.first(),
              QStringLiteral("Cannot write %1: Read-only file system.").arg(map).toHtmlEscaped());
}

// A page name to ask for and the page that must then be open; the first field only names the test.
struct OptionsPageCase
{
    const char *name;
    const char *asked;
    const char *shown;
};

class OptionsDialogPage : public ::testing::TestWithParam<OptionsPageCase>
{
};

// A host that makes the dialog itself (to show it its own way) gets it open
// on the page it asked for, never on an empty stack.
TEST_P(OptionsDialogPage, OpensOnTheAskedPageOrTheFirst)
{
    IdeTestSettings settings;
    settings.addOption(nullptr, QStringLiteral("Tools/Compiler"), PropertyClass::Text,
                       QStringLiteral("gcc"));
    // Names the "Text Editor" page that two of the rows expect. The option below is given this
    // object's address, so the class is declared first and outlives it.
    PropertyClass editorClass(QStringLiteral("Editor/TabSize"), QStringLiteral("Text Editor"),
                              QString(), QStringLiteral("Tab size"), QStringLiteral("Tab size"),
                              QStringLiteral("8"), PropertyClass::Integer);
    EnvironmentPropertyValue editorOption(&editorClass, 1);
    TestIdeWindow window;
    std::unique_ptr<QObject> made(
        window.environmentOptionsDialog(QString::fromUtf8(GetParam().asked)));
    auto *dialog = qobject_cast<EnvironmentOptionsDialog *>(made.get());
    ASSERT_NE(dialog, nullptr);
    const QString shown = QString::fromUtf8(GetParam().shown);
    EXPECT_EQ(dialog->currentPageName(), shown);
    ASSERT_NE(dialog->currentPage(), nullptr);
    ASSERT_NE(dialog->pageButton(shown), nullptr);
    // The page's button has to follow the page, so that both show the same choice.
    EXPECT_TRUE(dialog->pageButton(shown)->isChecked());
}

// Blanks around a name are ignored, so "  Text Editor " opens "Text Editor". An empty name and one
// without a page, "Debugger", both fall back to the first page, "Environment".
INSTANTIATE_TEST_SUITE_P(
    Pages, OptionsDialogPage,
    ::testing::Values(OptionsPageCase { "Keyboard", "Keyboard", "Keyboard" },
                      OptionsPageCase { "TextEditor", "Text Editor", "Text Editor" },
                      OptionsPageCase { "PaddedName", "  Text Editor ", "Text Editor" },
                      OptionsPageCase { "Environment", "Environment", "Environment" },
                      OptionsPageCase { "NoneAsked", "", "Environment" },
                      OptionsPageCase { "Unknown", "Debugger", "Environment" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
