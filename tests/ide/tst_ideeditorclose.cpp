// Closing a code editor with unsaved edits in the IDE window asks on every
// way it can close: File > Close, the edit group's close and close-all, the
// Window menu's commands, and the editor's own window close.
#include "scriptedcodeedit.h"
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "gui/filedialog.h"
#include "mainwindow/windowgroup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

using CloseEditorPath = std::function<void(TestIdeWindow &, CodeEdit *)>;

struct EditorCloseRow
{
    const char *name;
    CloseEditorPath close;
    const char *answer; // the button of the save question
    bool written;       // the edit reached the file
    bool stays;         // the editor is still open, and modified
};

class EditorClose : public testing::TestWithParam<EditorCloseRow>
{
};

QByteArray readEditorCloseFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shows the window and opens a new file of that name ("text\n") in an
// editor, which gets the focus and an "x" typed at its start; null unless
// the editor holds the edit.
QPointer<CodeEdit> openTyped(TestIdeWindow &window, const QString &name, QString *file)
{
    *file = window.writeFile(name, "text\n");
    window.show();
    QApplication::setActiveWindow(&window);
    QPointer<CodeEdit> edit = window.openTextFile(Path(*file), 0);
    if (!edit)
        return edit;
    edit->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(edit, QStringLiteral("x"));
    return edit->modified() ? edit : QPointer<CodeEdit>();
}

TEST_P(EditorClose, AsksAboutUnsavedEdits)
{
    const EditorCloseRow &row = GetParam();
    IdeTestSettings settings;
    TestIdeWindow window;
    QString file;
    QPointer<CodeEdit> edit = openTyped(window, QStringLiteral("edited.c"), &file);
    ASSERT_TRUE(edit);

    {
        ScriptedAnswers answers(row.answer);
        row.close(window, edit);
        EXPECT_EQ(answers.headings, QStringList({"File edited.c is modified"}));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(readEditorCloseFile(file), row.written ? QByteArray("xtext\n") : QByteArray("text\n"));
    if (row.stays) {
        ASSERT_TRUE(edit);
        EXPECT_TRUE(edit->modified());
        EXPECT_FALSE(edit->isClosing());
        EXPECT_EQ(window.openCodeEditors(), QList<CodeEdit *>({edit.data()}));
        EXPECT_EQ(edit->lineText(0), QStringLiteral("xtext"));
    } else {
        EXPECT_FALSE(edit);
        EXPECT_TRUE(window.openCodeEditors().isEmpty());
    }
}

const CloseEditorPath fileCloseCommand = [](TestIdeWindow &window, CodeEdit *) {
    window.fileCloseClicked();
};
// File > Close chosen while another window of the application has the
// focus (a floating tool window, a find box): it still closes the editor.
const CloseEditorPath fileCloseFocusElsewhere = [](TestIdeWindow &window, CodeEdit *) {
    QLineEdit elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    elsewhere.setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &elsewhere);
    window.fileCloseClicked();
};
const CloseEditorPath groupCloseActive = [](TestIdeWindow &window, CodeEdit *) {
    window.edit->closeActive();
};
const CloseEditorPath groupCloseAll = [](TestIdeWindow &window, CodeEdit *) {
    window.edit->closeAllWindows();
};
const CloseEditorPath windowCloseWindows = [](TestIdeWindow &window, CodeEdit *edit) {
    window.closeWindows({edit});
};
const CloseEditorPath windowMenuCloseAll = [](TestIdeWindow &window, CodeEdit *) {
    window.windowCloseAllClicked();
};
const CloseEditorPath windowMenuClose = [](TestIdeWindow &window, CodeEdit *) {
    window.windowCloseFocused();
};
// What the window system sends when the editor's own window is closed.
const CloseEditorPath ownWindowClose = [](TestIdeWindow &, CodeEdit *edit) {
    QCloseEvent event;
    event.setAccepted(false);
    QApplication::sendEvent(edit, &event);
    if (event.isAccepted())
        edit->deleteLater();
};

INSTANTIATE_TEST_SUITE_P(
    Paths, EditorClose,
    testing::Values(
        EditorCloseRow {"FileCloseSave", fileCloseCommand, "Yes", true, false},
        EditorCloseRow {"FileCloseDontSave", fileCloseCommand, "No", false, false},
        EditorCloseRow {"FileCloseCancel", fileCloseCommand, "Cancel", false, true},
        EditorCloseRow {"FileCloseFocusElsewhereSave", fileCloseFocusElsewhere, "Yes", true, false},
        EditorCloseRow {"FileCloseFocusElsewhereDontSave", fileCloseFocusElsewhere, "No", false, false},
        EditorCloseRow {"GroupCloseActiveSave", groupCloseActive, "Yes", true, false},
        EditorCloseRow {"GroupCloseActiveDontSave", groupCloseActive, "No", false, false},
        EditorCloseRow {"GroupCloseActiveCancel", groupCloseActive, "Cancel", false, true},
        EditorCloseRow {"GroupCloseAllSave", groupCloseAll, "Yes", true, false},
        EditorCloseRow {"GroupCloseAllDontSave", groupCloseAll, "No", false, false},
        EditorCloseRow {"GroupCloseAllCancel", groupCloseAll, "Cancel", false, true},
        EditorCloseRow {"CloseWindowsSave", windowCloseWindows, "Yes", true, false},
        EditorCloseRow {"CloseWindowsDontSave", windowCloseWindows, "No", false, false},
        EditorCloseRow {"CloseWindowsCancel", windowCloseWindows, "Cancel", false, true},
        EditorCloseRow {"WindowMenuCloseAllSave", windowMenuCloseAll, "Yes", true, false},
        EditorCloseRow {"WindowMenuCloseAllDontSave", windowMenuCloseAll, "No", false, false},
        EditorCloseRow {"WindowMenuCloseAllCancel", windowMenuCloseAll, "Cancel", false, true},
        EditorCloseRow {"WindowMenuCloseSave", windowMenuClose, "Yes", true, false},
        EditorCloseRow {"WindowMenuCloseDontSave", windowMenuClose, "No", false, false},
        EditorCloseRow {"WindowMenuCloseCancel", windowMenuClose, "Cancel", false, true},
        EditorCloseRow {"OwnWindowCloseSave", ownWindowClose, "Yes", true, false},
        EditorCloseRow {"OwnWindowCloseDontSave", ownWindowClose, "No", false, false},
        EditorCloseRow {"OwnWindowCloseCancel", ownWindowClose, "Cancel", false, true}),
    [](const testing::TestParamInfo<EditorCloseRow> &info) { return info.param.name; });

// Cancelling one editor's question stops a close of several: the editors
// after it are neither asked nor closed.
TEST(EditorCloseSeveral, CancelStopsTheRest)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    QPointer<CodeEdit> first
        = window.openTextFile(Path(window.writeFile(QStringLiteral("a.c"), "a\n")), 0);
    QPointer<CodeEdit> second
        = window.openTextFile(Path(window.writeFile(QStringLiteral("b.c"), "b\n")), 0);
    ASSERT_TRUE(first && second);
    first->core().setModified();
    second->core().setModified();
    {
        ScriptedAnswers answers("Cancel");
        window.edit->closeAllWindows();
        EXPECT_EQ(answers.headings.size(), 1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first && second);
    EXPECT_EQ(window.openCodeEditors().size(), 2);
}

// Closing the IDE window itself asks once about every unsaved editor.
struct WindowCloseRow
{
    const char *name;
    const char *answer;
    bool written;
    bool stays; // the window stays open
};

class IdeWindowClose : public testing::TestWithParam<WindowCloseRow>
{
};

TEST_P(IdeWindowClose, AsksAboutTheUnsavedEditors)
{
    const WindowCloseRow &row = GetParam();
    IdeTestSettings settings;
    TestIdeWindow window;
    window.show();
    const QString file = window.writeFile(QStringLiteral("edited.c"), "text\n");
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    edit->setCaret({0, 0});
    edit->core().typeText(QStringLiteral("x"));
    ASSERT_TRUE(edit->modified());
    {
        ScriptedAnswers answers(row.answer);
        EXPECT_EQ(window.close(), !row.stays);
        EXPECT_EQ(answers.headings, QStringList({"Unsaved edits"}));
    }
    EXPECT_EQ(window.isVisible(), row.stays);
    EXPECT_EQ(readEditorCloseFile(file), row.written ? QByteArray("xtext\n") : QByteArray("text\n"));
    EXPECT_EQ(edit->modified(), !row.written);
}

INSTANTIATE_TEST_SUITE_P(Answers, IdeWindowClose,
                         testing::Values(WindowCloseRow {"SaveAll", "Save All", true, false},
                                         WindowCloseRow {"SaveNone", "Save None", false, false},
                                         WindowCloseRow {"Cancel", "Cancel", false, true}),
                         [](const testing::TestParamInfo<WindowCloseRow> &info) {
                             return info.param.name;
                         });

// File > Close on a write-protected file with edits: Yes to saving, then
// Save As to the protection question writes a new file and closes the
// editor, as saving in place does; the protected file is left as it was.
struct ProtectedCloseRow
{
    const char *name;
    CloseEditorPath close;
};

class EditorCloseWriteProtected : public testing::TestWithParam<ProtectedCloseRow>
{
};

TEST_P(EditorCloseWriteProtected, SaveAsWritesTheNewFileAndCloses)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    QString file;
    QPointer<CodeEdit> edit = openTyped(window, QStringLiteral("locked.c"), &file);
    ASSERT_TRUE(edit);
    // Protected after the edit, as another program might.
    ::chmod(QFile::encodeName(file).constData(), 0444);
    const QString copy = window.files.path() + QStringLiteral("/copy.c");
    setFileDialogRunner([&](const FileDialogRequest &) {
        FileDialogAnswer answer;
        answer.accepted = true;
        answer.files = QStringList {copy};
        return answer;
    });
    {
        ScriptedAnswers answers(QStringList {"Yes", "Save As"});
        GetParam().close(window, edit);
        EXPECT_EQ(answers.headings,
                  QStringList({"File locked.c is modified", "File is write protected"}));
    }
    setFileDialogRunner({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(readEditorCloseFile(copy), QByteArray("xtext\n"));
    EXPECT_EQ(readEditorCloseFile(file), QByteArray("text\n"));
    EXPECT_FALSE(edit);
    EXPECT_TRUE(window.openCodeEditors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EditorCloseWriteProtected,
    testing::Values(ProtectedCloseRow {"FileClose", fileCloseCommand},
                    ProtectedCloseRow {"GroupCloseActive", groupCloseActive},
                    ProtectedCloseRow {"GroupCloseAll", groupCloseAll},
                    ProtectedCloseRow {"WindowMenuClose", windowMenuClose},
                    ProtectedCloseRow {"WindowMenuCloseAll", windowMenuCloseAll},
                    ProtectedCloseRow {"OwnWindowClose", ownWindowClose}),
    [](const testing::TestParamInfo<ProtectedCloseRow> &info) { return info.param.name; });

} // namespace
