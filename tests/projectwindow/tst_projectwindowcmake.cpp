/*
 * Exercises the project window's commands on a solution linked to a marked section of a
 * CMakeLists.txt. The fixture writes the files and opens the solution; a test then scripts the
 * dialog answers, selects a row by name, runs a command and compares the bytes on disk with the
 * expected text. Answers have to be in place before the command runs, because the command itself
 * brings up the dialog. A second, parameterised fixture reuses the same setup with damaged or
 * deleted files and expects a message instead of a write.
 */
#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "gui/filedialog.h"
#include "gui/fileselectorcombobox.h"
#include "project/projectsystem.h"
#include "projectwindow/cmakelistsdialog.h"
#include "projectwindow/newfiledialog.h"
#include "recordingloadprogress.h"
#include "treefixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

// A solution linked to CMakeLists.txt beside it, whose row "app" stands for
// the CMake project; src/a.c and src/b.c are listed in the section.
class CMakeCommands : public ::testing::Test, public TreeFixture
{
protected:
    // The files have to exist before openSolution, which reads the section. A constructor cannot
    // use the ASSERT macros, so the result is kept in opened for a test to check.
    CMakeCommands()
    {
        // src/a.c is listed twice on purpose, so that a removal can be seen to take one entry and
        // leave the other.
        cmake = write("CMakeLists.txt",
                      "project(p)\n# BEGIN\ntarget_sources(app PRIVATE src/a.c src/b.c src/a.c)\n"
                      "# END\n");
        write("src/a.c", "int a;\n");
        write("src/b.c", "int b;\n");
        QString path = write("s.hvProject",
                             "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\""
                             " cmakelists_file_name=\"CMakeLists.txt\" cmakelists_start_section=\"# BEGIN\""
                             " cmakelists_end_section=\"# END\" cmakelists_project=\";s;;app\">\n"
                             "  <project Name=\"app\">\n    <file file_name=\"src/a.c\"/>\n"
                             "    <file file_name=\"src/b.c\"/>\n  </project>\n</solution>\n");
        opened = window.openSolution(path, &progress, false);
    }

    // Matches on the element's own name, so the file src/a.c is found as "a.c". Property rows are
    // skipped because they can carry an element too. With no match the result is null, and
    // select() would then leave the tree without a current row.
    ProjectItem *row(const QString &name) const
    {
        for (ProjectItem *item : window.allItems())
            if (item->element() && item->kind() != ProjectItem::PropertyKind
                && item->element()->name() == name)
                return item;
        return nullptr;
    }
    void select(const QString &name) { window.tree()->setCurrentItem(row(name)); }
    // The new-file dialog makes src/made.c.
    void answerNewFileDialog()
    {
        // The runner stands in for showing the dialog, so it fills in the fields and returns the
        // result code itself. The name is given without a suffix, yet the file made is made.c.
        window.setNewFileDialogRunner([this](NewFileDialog &dialog) {
            dialog.location()->setText(root + QStringLiteral("/src"));
            dialog.nameEdit()->setText(QStringLiteral("made"));
            dialog.accept();
            return int(QDialog::Accepted);
        });
    }
    // Reads the raw bytes from disk on each call, not what the window holds. If the file is
    // missing, open fails and the result is empty, which the deleted-file case relies on.
    QByteArray cmakeText() const
    {
        QFile file(cmake);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QString cmake;
    bool opened = false;
    RecordingLoadProgress progress;
};

TEST_F(CMakeCommands, OpeningReadsTheSectionAndMarksTheProjectRow)
{
    ASSERT_TRUE(opened);
    // The list keeps the written order and the duplicate.
    EXPECT_EQ(window.cmakeLists().sources, QStringList({ "src/a.c", "src/b.c", "src/a.c" }));
    ASSERT_NE(row("app"), nullptr);
    // The project row's path is the CMakeLists.txt itself, not a folder.
    EXPECT_EQ(row("app")->getPath().toString(), cmake);
    EXPECT_EQ(ProjectWindow::projectItemOf(row("a.c")), row("app"));
    EXPECT_EQ(ProjectWindow::projectItemOf(row("s")), row("s"));
}

// From "a.c b.c a.c" the leading entry goes and "b.c a.c" remains, so the order of the rest is
// kept as well.
TEST_F(CMakeCommands, RemovalDropsOnlyTheFirstMatch)
{
    select("a.c");
    window.removeFileFromCMakeLists();
    EXPECT_EQ(cmakeText(), QByteArray("project(p)\n# BEGIN\ntarget_sources(app PRIVATE src/b.c src/a.c)\n# END\n"));
}

TEST_F(CMakeCommands, AnUnlistedFileLeavesTheFileUntouched)
{
    write("src/c.c", "int c;\n");
    ProjectHost::addFile(row("app")->element(), root + QStringLiteral("/src/c.c"));
    // The element was added behind the tree's back, so its row has to be made before select() can
    // find it. Here c.c is in the solution but not in the section.
    window.addFileItems(row("app"));
    const QByteArray before = cmakeText();
    select("c.c");
    window.removeFileFromCMakeLists();
    EXPECT_EQ(cmakeText(), before);
}

TEST_F(CMakeCommands, AnExistingFileFromASubfolderIsAddedRelative)
{
    const QString file = write("src/deep/c.c", "int c;\n");
    answerFileDialog(file);
    select("b.c");
    window.addExistingFileToCMakeLists();
    ASSERT_EQ(fileRequests.size(), 1);
    EXPECT_EQ(fileRequests.first().title, "Add File");
    // The dialog starts in the folder of CMakeLists.txt although the selected file lies in src,
    // and the chosen path is written relative to that same folder.
    EXPECT_EQ(fileRequests.first().folder, root);
    EXPECT_TRUE(cmakeText().contains("src/a.c src/b.c src/a.c src/deep/c.c)"));
}

// Quoted names, generator expressions, UTF-8 names and the commands the
// lists do not hold stay as they were written; the added name is quoted.
TEST_F(CMakeCommands, AddingAFileLeavesTheRestOfTheSectionAsWritten)
{
    const QByteArray section = "target_sources(app PRIVATE \"src/my file.c\" "
                               "$<$<CONFIG:Debug>:src/dbg.c> src/caf\xC3\xA9.c)\n"
                               "target_link_libraries(app PRIVATE m)\n";
    write("CMakeLists.txt", "project(p)\n# BEGIN\n" + section + "# END\n");
    // The fixture read the earlier text on opening, so the replaced section has to be read again.
    // A generator expression counts as one source, which gives three.
    window.readCMakeLists();
    EXPECT_EQ(window.cmakeLists().sources.size(), 3);
    answerFileDialog(write(QString::fromUtf8("src/n\xC3\xA9w file.c"), "int n;\n"));
    select("app");
    window.addExistingFileToCMakeLists();
    EXPECT_EQ(cmakeText(), "project(p)\n# BEGIN\ntarget_sources(app PRIVATE \"src/my file.c\" "
                           "$<$<CONFIG:Debug>:src/dbg.c> src/caf\xC3\xA9.c \"src/n\xC3\xA9w file.c\")\n"
                           "target_link_libraries(app PRIVATE m)\n# END\n");
}

TEST_F(CMakeCommands, CommandsOnTheSolutionRowChangeNothing)
{
    const QByteArray before = cmakeText();
    // A copy of the solution file is taken as well, since a command that wrongly took the solution
    // row could change either file.
    const QByteArray solution = [this] {
        QFile file(root + "/s.hvProject");
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // An answer is ready although none should be asked for; the empty request list shows that the
    // dialog never came up.
    answerFileDialog(write("x.c", ""));
    select("s");
    window.addExistingFileToCMakeLists();
    window.removeFileFromCMakeLists();
    EXPECT_TRUE(fileRequests.isEmpty());
    EXPECT_EQ(cmakeText(), before);
    QFile file(root + "/s.hvProject");
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), solution);
}

TEST_F(CMakeCommands, ANewFileIsAddedToTheSources)
{
    answerNewFileDialog();
    select("app");
    window.addNewFileToCMakeLists();
    EXPECT_TRUE(QFileInfo::exists(root + "/src/made.c"));
    EXPECT_TRUE(cmakeText().contains("src/a.c src/b.c src/a.c src/made.c)"));
}

TEST_F(CMakeCommands, ACancelledNewFileChangesNothing)
{
    const QByteArray before = cmakeText();
    window.setNewFileDialogRunner([](NewFileDialog &dialog) {
        dialog.reject();
        return int(QDialog::Rejected);
    });
    select("app");
    window.addNewFileToCMakeLists();
    EXPECT_EQ(cmakeText(), before);
}

TEST_F(CMakeCommands, BlankDefineLinesAreDropped)
{
    // The handler has to exist before editCMakeListsOptions, which does not return until the
    // dialog closes. The text holds an empty line, a line of spaces and a trailing newline, and
    // two definitions come out of it.
    WhenModal<CMakeListsDialog> answer([](CMakeListsDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle().contains("CMakeLists.txt Options"), true);
        dialog->definitionsEdit()->setPlainText(QStringLiteral("A=1\n\n  \nB\n"));
        dialog->optionsEdit()->setPlainText(QStringLiteral("-O2"));
        dialog->accept();
    });
    select("app");
    window.editCMakeListsOptions();
    EXPECT_EQ(window.cmakeLists().definitions, QStringList({ "A=1", "B" }));
    EXPECT_TRUE(cmakeText().contains("target_compile_definitions(app PRIVATE A=1 B)\n"
                                     "target_compile_options(app PRIVATE -O2)\n"));
}

// What was written to the file since the solution opened, inside the
// section and after it, stays.
TEST_F(CMakeCommands, AChangeMadeSinceOpeningIsKept)
{
    const QByteArray changed = "project(p)\n# BEGIN\ntarget_sources(app PRIVATE src/a.c src/b.c src/a.c)\n"
                               "target_compile_definitions(app PRIVATE SAVED_EDIT=1)\n# END\n"
                               "add_subdirectory(lib)\n";
    write("CMakeLists.txt", changed);
    answerFileDialog(write("src/c.c", "int c;\n"));
    select("app");
    window.addExistingFileToCMakeLists();
    // "src/a.c)" with its bracket occurs once, at the end of the source list, so the replacement
    // builds the expected text without touching the first src/a.c.
    EXPECT_EQ(cmakeText(), QByteArray(changed).replace("src/a.c)", "src/a.c src/c.c)"));
    EXPECT_EQ(window.cmakeLists().definitions, QStringList { "SAVED_EDIT=1" });

    // The file changes again behind the window. Removal has to work on this text, where a.c is
    // listed once and comes last, and not on the list kept from the addition above.
    write("CMakeLists.txt", "project(p)\n# BEGIN\ntarget_sources(app PRIVATE src/b.c src/a.c)\n# END\n");
    select("a.c");
    window.removeFileFromCMakeLists();
    EXPECT_EQ(cmakeText(), "project(p)\n# BEGIN\ntarget_sources(app PRIVATE src/b.c)\n# END\n");
}

// One damaged state of the file. The text is both what is written before the commands and what
// must still be there afterwards; an empty text means the file is deleted. said is a part of the
// message that each command must show.
struct LeftAloneRow
{
    const char *name;
    QByteArray text;
    const char *said;
};

class CMakeFileLeftAlone : public CMakeCommands, public ::testing::WithParamInterface<LeftAloneRow>
{
};

// A file changed since opening so that its section is no longer known is
// never rewritten, by any command; the user is told why.
TEST_P(CMakeFileLeftAlone, SaysWhyAndWritesNothing)
{
    // This local hides the fixture's row() within the test body; select() still calls the method.
    const LeftAloneRow &row = GetParam();
    if (row.text.isEmpty())
        QFile::remove(cmake);
    else
        write("CMakeLists.txt", row.text);
    // Both file dialogs get a usable answer, so a command that wrongly went ahead could finish and
    // its write would show up in the comparison below.
    answerFileDialog(root + "/src/b.c");
    answerNewFileDialog();
    ScriptedAnswers answers("OK");
    // The options dialog is not shown over lists the file no longer holds.
    WhenModal<CMakeListsDialog> options([](CMakeListsDialog *dialog) { dialog->reject(); });
    select("app");
    window.addExistingFileToCMakeLists();
    window.addNewFileToCMakeLists();
    window.editCMakeListsOptions();
    select("a.c");
    window.removeFileFromCMakeLists();
    EXPECT_EQ(options.seen, 0);
    EXPECT_EQ(cmakeText(), row.text);
    // Four commands ran, so four messages are due, one from each. The assertion also guards the
    // call to first() below.
    ASSERT_EQ(answers.messages.size(), 4);
    for (const QString &message : std::as_const(answers.messages))
        EXPECT_TRUE(message.contains(QLatin1String(row.said))) << message.toStdString();
    EXPECT_EQ(answers.headings.first(), "Can't update CMakeLists file");
}

INSTANTIATE_TEST_SUITE_P(
    Files, CMakeFileLeftAlone,
    ::testing::Values(
        LeftAloneRow { "LostItsEndMarker", "project(p)\n# BEGIN\ntarget_sources(app PRIVATE src/a.c)\nkeep me\n",
                       "no end marker" },
        LeftAloneRow { "LostItsStartMarker", "project(p)\ntarget_sources(app PRIVATE src/a.c)\n# END\n",
                       "no start marker" },
        LeftAloneRow { "NoLongerParses",
                       "project(p)\n# BEGIN\ntarget_sources(app PRIVATE src/a.c\n# END\nkeep me\n",
                       "cannot be read as CMake" },
        LeftAloneRow { "NoLongerParsesAfterItsSection",
                       "project(p)\n# BEGIN\ntarget_sources(app PRIVATE src/a.c)\n# END\nset(X\n",
                       "from its end marker '# END' on cannot be read as CMake (line 5: 'set' has no closing ')')" },
        LeftAloneRow { "IsGone", "", "could not be read" }),
    [](const auto &info) { return std::string(info.param.name); });

// With a source file selected, the linked CMakeLists.txt is opened and not the source file.
TEST_F(CMakeCommands, EditOpensTheFileAsText)
{
    select("a.c");
    window.editCMakeLists();
    EXPECT_EQ(host.textFiles, QStringList { cmake });
}

} // namespace
