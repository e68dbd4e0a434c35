// The File menu's save commands in the IDE window, hosted as the guide says:
// each command is a window action entered by number, placed in the File menu
// and given its key from a keyboard map, and it runs the focused widget's
// slot of its name (ProxyAction). Each is used as a user uses it, through
// its key or its menu entry, and the bytes on disk are read back.
#include "testidewindow.h"

#include "editor/codeedit.h"
#include "gui/filedialog.h"
#include "ide/commandrouting.h"
#include "mainwindow/actionkinds.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/zorvanaction.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The window's editors are the library's own code editor.
class FileCommandWindow : public TestIdeWindow
{
protected:
    CodeEdit *createCodeEdit() override { return new CodeEdit(this); }
};

struct FileCommand
{
    const char *name;
    int number;
    const char *slot; // as SLOT() writes it
    const char *key;
};

const FileCommand fileCommands[] = {
    {"FileSave", 13, "1save()", "Ctrl+S"},
    {"FileSaveAs", 14, "1saveAs()", "Ctrl+Alt+S"},
    {"FileSaveCopyAs", 15, "1saveCopyAs()", "Ctrl+Alt+C"},
    {"FileSaveAndClose", 16, "1saveAndClose()", "Ctrl+Alt+W"},
};

// The window with the File menu of the commands and their keys.
struct FileMenuHost
{
    FileMenuHost()
    {
        menu = window.menuBar()->addMenu(QStringLiteral("&File"));
        KeyboardMap keys;
        for (const FileCommand &command : fileCommands) {
            const QString text = QString::fromLatin1(command.name).mid(4);
            auto *action = new ZorvanAction(text, QIcon(), text, QKeySequence(), &window, command.name);
            window.setAction(command.number, action);
            auto *proxy = new ProxyAction(command.slot, action);
            QObject::connect(action, &Q3Action::activated, proxy, &ProxyAction::activated);
            action->addTo(menu);
            keys.insert(QString::fromLatin1(command.name) + QStringLiteral(".primary"),
                        QKeySequence(QString::fromLatin1(command.key)));
        }
        applyKeyboardMap(&window, keys);
    }
    ~FileMenuHost() { setFileDialogRunner({}); }

    // A file with "text\n" open in an editor that has the focus and an "x"
    // typed at its start.
    QPointer<CodeEdit> openTyped(const QString &name)
    {
        file = window.writeFile(name, "text\n");
        window.show();
        QApplication::setActiveWindow(&window);
        QPointer<CodeEdit> edit = window.openTextFile(Path(file), 0);
        if (!edit)
            return edit;
        edit->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClicks(edit, QStringLiteral("x"));
        QCoreApplication::processEvents();
        return edit->modified() ? edit : QPointer<CodeEdit>();
    }

    // The menu entry clicked, as the mouse does it on the open menu.
    void clickEntry(const char *name)
    {
        QAction *entry = nullptr;
        for (QAction *action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                entry = action;
        ASSERT_NE(entry, nullptr) << name;
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QCoreApplication::processEvents();
    }

    IdeTestSettings settings;
    FileCommandWindow window;
    QMenu *menu = nullptr;
    QString file;
};

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

struct SaveRow
{
    const char *name;
    const char *command;
    bool byKey; // else by the menu entry
    // What the file, the other file (the dialog's answer) and the editor
    // hold afterwards.
    const char *fileBytes;
    const char *otherBytes;
    bool editorModified;
    bool editorOpen;
};

class SaveCommands : public testing::TestWithParam<SaveRow>
{
};

TEST_P(SaveCommands, WriteTheEditorsTextToDisk)
{
    const SaveRow &row = GetParam();
    FileMenuHost host;
    QPointer<CodeEdit> edit = host.openTyped(QStringLiteral("edited.c"));
    ASSERT_TRUE(edit);
    const QString other = host.window.files.filePath(QStringLiteral("other.c"));
    QStringList asked;
    setFileDialogRunner([&](const FileDialogRequest &request) {
        asked << request.title;
        FileDialogAnswer answer;
        answer.accepted = true;
        answer.files << other;
        return answer;
    });

    int number = 0;
    const FileCommand *command = nullptr;
    for (const FileCommand &candidate : fileCommands)
        if (qstrcmp(candidate.name, row.command) == 0)
            command = &candidate;
    ASSERT_NE(command, nullptr);
    number = command->number;
    // The window enables the command for the focused, edited file.
    ASSERT_TRUE(host.window.action(number)->isEnabled());
    if (row.byKey)
        QTest::keySequence(edit.data(), QKeySequence(QString::fromLatin1(command->key)));
    else
        host.clickEntry(row.command);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(bytesOf(host.file), QByteArray(row.fileBytes));
    if (row.otherBytes)
        EXPECT_EQ(bytesOf(other), QByteArray(row.otherBytes)) << asked.join(", ").toStdString();
    else
        EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(bool(edit), row.editorOpen);
    if (edit)
        EXPECT_EQ(edit->modified(), row.editorModified);
}

INSTANTIATE_TEST_SUITE_P(
    FileMenu, SaveCommands,
    testing::Values(SaveRow{"SaveByKey", "FileSave", true, "xtext\n", nullptr, false, true},
                    SaveRow{"SaveByMenu", "FileSave", false, "xtext\n", nullptr, false, true},
                    SaveRow{"SaveAsByKey", "FileSaveAs", true, "text\n", "xtext\n", false, true},
                    SaveRow{"SaveAsByMenu", "FileSaveAs", false, "text\n", "xtext\n", false, true},
                    SaveRow{"SaveCopyAsByKey", "FileSaveCopyAs", true, "text\n", "xtext\n", true, true},
                    SaveRow{"SaveCopyAsByMenu", "FileSaveCopyAs", false, "text\n", "xtext\n", true, true},
                    SaveRow{"SaveAndCloseByKey", "FileSaveAndClose", true, "xtext\n", nullptr, false, false},
                    SaveRow{"SaveAndCloseByMenu", "FileSaveAndClose", false, "xtext\n", nullptr, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
