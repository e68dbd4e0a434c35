// The CMakeLists link driven from the IDE window: the file open in a code
// editor, saved or still being typed in, while the project explorer adds a
// file to its managed section.
#include "solutionfixture.h"

#include "common/qtprinters.h"
#include "common/scriptedanswers.h"
#include "editor/codeedit.h"
#include "gui/filedialog.h"
#include "projectwindow/projectitem.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::SolutionFixture;

namespace {

const QByteArray cmakeText = "cmake_minimum_required(VERSION 3.16)\nproject(p C)\nadd_executable(app)\n"
                             "# BEGIN\ntarget_sources(app PRIVATE src/main.c)\n# END\n";

class CMakeListsInTheIde : public ::testing::Test, public SolutionFixture
{
protected:
    void SetUp() override
    {
        window.show();
        QApplication::setActiveWindow(&window);
        cmake = window.writeFile(QStringLiteral("CMakeLists.txt"), cmakeText);
        QDir().mkpath(window.files.filePath(QStringLiteral("src")));
        window.writeFile(QStringLiteral("src/main.c"), "int main(void) { return 0; }\n");
        added = window.writeFile(QStringLiteral("src/added.c"), "int added;\n");
        // The project lists only src/main.c. src/added.c is on disk but in neither the project nor
        // the CMakeLists file, so its name in the result can only come from the add under test.
        const QString solution = window.writeFile(
            QStringLiteral("s.hvProject"),
            "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\""
            " cmakelists_file_name=\"CMakeLists.txt\" cmakelists_start_section=\"# BEGIN\""
            " cmakelists_end_section=\"# END\" cmakelists_project=\";s;;app\">\n"
            "  <project Name=\"app\">\n    <file file_name=\"src/main.c\"/>\n  </project>\n"
            "  <configuration Name=\"Debug\"/>\n</solution>\n");
        window.openSolution(solution, true);
        ASSERT_NE(projectSystem->solution(), nullptr);
        // Stands in for the file dialog: it accepts with src/added.c and counts the call, so a
        // test can tell whether the dialog was reached at all.
        setFileDialogRunner([this](const FileDialogRequest &) {
            ++fileDialogs;
            FileDialogAnswer answer;
            answer.accepted = true;
            answer.files = { added };
            return answer;
        });
        edit = window.openTextFile(Path(cmake), 0);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Lets the pending show and focus events be handled before a test starts typing.
        QCoreApplication::processEvents();
    }
    // The runner captures this fixture, which is destroyed after each test, so it must not stay
    // installed.
    void TearDown() override { setFileDialogRunner({}); }

    // Types a new line after the 0-based line, as the user does.
    void typeLineAfter(int line, const QString &text)
    {
        edit->setCaret({ line, int(edit->text().split(QLatin1Char('\n')).at(line).size()) });
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, text);
    }
    // The project explorer's Add Existing File on the CMake project's row.
    void addExistingFile()
    {
        // The kind is tested along with the name because the tree holds other rows too. The
        // matching row becomes the current one before the command is called.
        for (ProjectItem *item : projects.allItems())
            if (item->kind() == ProjectItem::ProjectKind && item->element()
                && item->element()->name() == QLatin1String("app"))
                projects.tree()->setCurrentItem(item);
        projects.addExistingFileToCMakeLists();
    }
    // Reads the bytes from disk, not the editor's text, with line ends untouched. A file that
    // cannot be opened gives an empty array, which fails the comparisons.
    QByteArray fileText() const
    {
        QFile file(cmake);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString cmake;
    QString added;
    CodeEdit *edit = nullptr;
    int fileDialogs = 0;
};

TEST_F(CMakeListsInTheIde, ALineSavedInTheEditorIsKept)
{
    typeLineAfter(4, QStringLiteral("target_compile_definitions(app PRIVATE SAVED_EDIT=1)"));
    ASSERT_TRUE(edit->save());
    addExistingFile();
    const QByteArray expected = "cmake_minimum_required(VERSION 3.16)\nproject(p C)\nadd_executable(app)\n"
                                "# BEGIN\ntarget_sources(app PRIVATE src/main.c src/added.c)\n"
                                "target_compile_definitions(app PRIVATE SAVED_EDIT=1)\n# END\n";
    EXPECT_EQ(fileText(), expected);
    // The explorer's parsed view has to include the typed definition too, not just the file's
    // text.
    EXPECT_EQ(projects.cmakeLists().definitions, QStringList { QStringLiteral("SAVED_EDIT=1") });
    // The editor shows the file as it now is.
    EXPECT_FALSE(edit->modified());
    EXPECT_EQ(edit->text().toUtf8(), expected);
}

struct UnsavedRow
{
    const char *name;
    const char *answer;
    bool saved;
};

class UnsavedTyping : public CMakeListsInTheIde, public ::testing::WithParamInterface<UnsavedRow>
{
};

// Typing not yet saved is never thrown away: saved first when the user
// agrees, else nothing changes and the editor keeps it.
TEST_P(UnsavedTyping, IsSavedFirstOrKept)
{
    const UnsavedRow &row = GetParam();
    // The note goes right below "# BEGIN", ahead of the sources, so the section's first line is
    // one that the update has to carry over.
    typeLineAfter(3, QStringLiteral("# my note"));
    ASSERT_TRUE(edit->modified());
    const QString typed = edit->text();
    {
        ScriptedAnswers answers(QStringList { QLatin1String(row.answer) });
        addExistingFile();
        // The scripted answer is used for exactly one question, and this heading shows that it was
        // the one about unsaved text.
        ASSERT_EQ(answers.headings, QStringList { QStringLiteral("CMakeLists file is modified") });
    }
    if (row.saved) {
        const QByteArray expected = "cmake_minimum_required(VERSION 3.16)\nproject(p C)\n"
                                    "add_executable(app)\n# BEGIN\n# my note\n"
                                    "target_sources(app PRIVATE src/main.c src/added.c)\n# END\n";
        EXPECT_EQ(fileText(), expected);
        EXPECT_FALSE(edit->modified());
        EXPECT_EQ(edit->text().toUtf8(), expected);
        EXPECT_EQ(fileDialogs, 1);
    } else {
        EXPECT_EQ(fileText(), cmakeText);
        EXPECT_TRUE(edit->modified());
        EXPECT_EQ(edit->text(), typed);
        // Zero calls show that the question comes before the file dialog: after Cancel the user is
        // not asked to pick a file.
        EXPECT_EQ(fileDialogs, 0);
    }
}

// The row's name becomes the end of the test's name, as in IsSavedFirstOrKept/Save, so names must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Answers, UnsavedTyping,
                         ::testing::Values(UnsavedRow { "Save", "Save", true },
                                           UnsavedRow { "Cancel", "Cancel", false }),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
