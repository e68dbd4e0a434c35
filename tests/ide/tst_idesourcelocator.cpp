/*
 * Checks how the IDE window turns a source path known to the debugger into a file on this machine,
 * and a local file back into the debugger's name for it. locateSourceFile is tried against its
 * sources of an answer: the path itself, the path map, folder rules learnt from it, the session
 * and global search folders, and the user. File dialogs and questions are answered from scripts
 * that also record what was asked, so a test can show that nothing was. debugFileName runs against
 * a simulated engine whose journal counts the queries for its source list.
 */
#include "solutionfixture.h"
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "simdebugger.h"

#include "debugviews/debugsearchpathdialog.h"
#include "gui/filedialog.h"
#include "projectwindow/qpathlistedit.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QCheckBox>
#include <QDir>
#include <QTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The IDE window with the simulated engine as its debugger.
class LocatorWindow : public TestIdeWindow
{
public:
    // Not owned. Tests point it at a local engine and set it back to null before they return,
    // since the window is a fixture member and outlives that local.
    SimDebugger *debugger = nullptr;
    DebuggerInterface *debuggerInterface() override { return debugger; }
};

// Counts the file dialogs and answers each with the next file (an empty
// text cancels).
struct ScriptedFileDialog
{
    // The runner is installed through a free function and captures this, so the object has to stay
    // where it is until its destructor takes the runner out again.
    explicit ScriptedFileDialog(QStringList answers) : files(std::move(answers))
    {
        setFileDialogRunner([this](const FileDialogRequest &request) {
            titles << request.title;
            names << request.name;
            FileDialogAnswer answer;
            // Answers are used up from the front, and a script that has run out counts as a
            // cancel: {chosen} accepts the first dialog and cancels a second one, {} cancels from
            // the start.
            const QString file = files.isEmpty() ? QString() : files.takeFirst();
            answer.accepted = !file.isEmpty();
            if (answer.accepted)
                answer.files << file;
            return answer;
        });
    }
    ~ScriptedFileDialog() { setFileDialogRunner({}); }
    QStringList files;
    QStringList titles;
    QStringList names;
};

class SourceLocator : public ::testing::Test
{
protected:
    IdeTestSettings settings;
    LocatorWindow window;
};

TEST_F(SourceLocator, NameMappedToNothingIsIgnoredAtOnce)
{
    ScriptedFileDialog dialogs({});
    window.pathMap().add(Path("/build/gone.c"), Path(), false);
    window.setDebugSearchPath({window.files.path()});
    // The file exists in a search folder and asking is allowed, so either of these could give an
    // answer; the mapping to nothing has to win over both.
    window.writeFile(QStringLiteral("gone.c"));
    EXPECT_TRUE(window.locateSourceFile(Path("/build/gone.c"), true).isEmpty());
    EXPECT_TRUE(dialogs.titles.isEmpty());
}

TEST_F(SourceLocator, ExistingAbsoluteNameWinsOverAMapping)
{
    const QString file = window.writeFile(QStringLiteral("main.c"));
    window.pathMap().add(Path(file), Path("/nowhere/main.c"), false);
    EXPECT_EQ(window.locateSourceFile(Path(file), false), Path(file));
}

TEST_F(SourceLocator, MappingToAnExistingFileIsUsed)
{
    const QString file = window.writeFile(QStringLiteral("Src/Main.c"));
    window.pathMap().add(Path("C:/Build/Src/Main.c"), Path(file), false);
    EXPECT_EQ(window.locateSourceFile(Path("C:/Build/Src/Main.c"), false), Path(file));
}

TEST_F(SourceLocator, MatchingRootsRewriteOnlyWhenSwitchedOn)
{
    const QString first = window.writeFile(QStringLiteral("Proj/Src/a.c"));
    const QString second = window.writeFile(QStringLiteral("Proj/Src/B.c"));
    window.pathMap().add(Path("C:/Work/Proj/Src/a.c"), Path(first), true);
    // B.c has no mapping of its own and is reached through that of a.c: with C:/Work standing for
    // the scratch folder, C:/Work/Proj/Src/B.c becomes Proj/Src/B.c in it.
    const Path other("C:/Work/Proj/Src/B.c");
    EXPECT_FALSE(window.locateSourceFile(other, false).exists());
    window.setUseMatchingRootDirectories(true);
    EXPECT_EQ(window.locateSourceFile(other, false), Path(second));
}

TEST_F(SourceLocator, SessionFoldersAreSearchedBeforeGlobalOnes)
{
    PropertyValue *global = settings.addOption(nullptr, IdeWindow::globalSearchPathOption,
                                               PropertyClass::Text, QString());
    // The cast is unchecked and relies on addOption handing back an EnvironmentPropertyValue.
    settings.settings.addPropertyValue(EnvironmentSettings::environmentPageName(),
                                       static_cast<EnvironmentPropertyValue *>(global));
    const QString inGlobal = window.writeFile(QStringLiteral("global/x.c"));
    const QString inSession = window.writeFile(QStringLiteral("session/x.c"));
    global->setValue(QFileInfo(inGlobal).path());
    // The global folder answers first, which shows that it is searched at all; then the session
    // folder is set and takes over the same name.
    EXPECT_EQ(window.locateSourceFile(Path("/old/tree/x.c"), false), Path(inGlobal));
    window.setDebugSearchPath({QFileInfo(inSession).path()});
    EXPECT_EQ(window.locateSourceFile(Path("/old/tree/x.c"), false), Path(inSession));
}

TEST_F(SourceLocator, WithoutAskingAMissingFileGivesAPathThatDoesNotExist)
{
    ScriptedFileDialog dialogs({});
    ScriptedAnswers answers(QStringList{});
    window.setDebugSearchPath({window.files.path()});
    const Path found = window.locateSourceFile(Path("/old/tree/missing.c"), false);
    // Not found and ignored are told apart by the result: a missing file gives a path that does
    // not exist, an ignored one an empty path.
    EXPECT_FALSE(found.isEmpty());
    EXPECT_FALSE(found.exists());
    EXPECT_TRUE(dialogs.titles.isEmpty());
    EXPECT_TRUE(answers.headings.isEmpty());
}

TEST_F(SourceLocator, ChosenFileIsRememberedWithItsFolderRule)
{
    const QString chosen = window.writeFile(QStringLiteral("here/Drivers/uart.c"));
    const QString sibling = window.writeFile(QStringLiteral("here/Drivers/spi.c"));
    window.setUseMatchingRootDirectories(true);
    ScriptedFileDialog dialogs({chosen});
    // The two names agree from Drivers/uart.c on, so /old is learnt as the here folder, and
    // /old/Drivers/spi.c below leads to here/Drivers/spi.c.
    EXPECT_EQ(window.locateSourceFile(Path("/old/Drivers/uart.c"), true), Path(chosen));
    EXPECT_EQ(dialogs.titles, QStringList{"Locate /old/Drivers/uart.c"});
    EXPECT_EQ(dialogs.names, QStringList{"uart.c"});
    // The next file of the moved folder needs no question.
    EXPECT_EQ(window.locateSourceFile(Path("/old/Drivers/spi.c"), true), Path(sibling));
    EXPECT_EQ(window.locateSourceFile(Path("/old/Drivers/uart.c"), true), Path(chosen));
    EXPECT_EQ(dialogs.titles.size(), 1);
}

TEST_F(SourceLocator, CancelledThenYesIgnoresTheFileUnasked)
{
    ScriptedFileDialog dialogs({});
    ScriptedAnswers answers("Yes");
    EXPECT_TRUE(window.locateSourceFile(Path("/old/lost.c"), true).isEmpty());
    EXPECT_EQ(answers.headings, QStringList{"Can't find source file"});
    EXPECT_TRUE(answers.messages.first().contains("Ignore searches for '/old/lost.c' in future?"));
    // The Yes stored the file as ignored, so neither the dialog nor the question comes back and
    // both counts stay at 1.
    EXPECT_TRUE(window.locateSourceFile(Path("/old/lost.c"), true).isEmpty());
    EXPECT_EQ(dialogs.titles.size(), 1);
    EXPECT_EQ(answers.headings.size(), 1);
}

TEST_F(SourceLocator, CancelledThenNoAsksAgainNextTime)
{
    ScriptedFileDialog dialogs({});
    ScriptedAnswers answers({"No", "No"});
    EXPECT_TRUE(window.locateSourceFile(Path("/old/lost.c"), true).isEmpty());
    EXPECT_TRUE(window.locateSourceFile(Path("/old/lost.c"), true).isEmpty());
    EXPECT_EQ(dialogs.titles.size(), 2);
}

TEST_F(SourceLocator, IgnoreMissingFilesOptionAnswersWithoutAsking)
{
    PropertyValue *ignore = settings.addOption(nullptr, IdeWindow::ignoreMissingFilesOption,
                                               PropertyClass::Boolean, QStringLiteral("Yes"));
    settings.settings.addPropertyValue(EnvironmentSettings::environmentPageName(),
                                       static_cast<EnvironmentPropertyValue *>(ignore));
    ScriptedFileDialog dialogs({});
    EXPECT_TRUE(window.locateSourceFile(Path("/old/lost.c"), true).isEmpty());
    EXPECT_TRUE(dialogs.titles.isEmpty());
    // Starts non-empty, so that the check for an empty path proves lookup wrote the stored value
    // into it. Found and empty together mean a remembered ignored file.
    Path mapped("x");
    EXPECT_TRUE(window.pathMap().lookup(Path("/old/lost.c"), mapped));
    EXPECT_TRUE(mapped.isEmpty());
}

TEST_F(SourceLocator, DebugNameWithoutSourceListIsTheLocalPathUncached)
{
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    window.debugger = &debugger;
    const QString file = window.writeFile(QStringLiteral("main.c"));
    EXPECT_EQ(window.debugFileName(Path(file), false), Path(file));
    debugger.sourceFileList = {QStringLiteral("/build/main.c")};
    window.pathMap().add(Path("/build/main.c"), Path(file), false);
    // Not cached the first time: the engine's list is asked again.
    EXPECT_EQ(window.debugFileName(Path(file), false), Path("/build/main.c"));
    EXPECT_EQ(debugger.journal.count(QStringLiteral("sourceFiles()")), 2);
    // This time the name was found in the engine's list and is kept, so the third call adds no
    // query: 1 + 1 + 0 = 2.
    EXPECT_EQ(window.debugFileName(Path(file), false), Path("/build/main.c"));
    EXPECT_EQ(debugger.journal.count(QStringLiteral("sourceFiles()")), 2);
    window.debugger = nullptr;
}

TEST_F(SourceLocator, DebugNameOfAnUnknownFileIsTheLocalPath)
{
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    window.debugger = &debugger;
    debugger.sourceFileList = {QStringLiteral("/build/other.c")};
    const QString file = window.writeFile(QStringLiteral("main.c"));
    EXPECT_EQ(window.debugFileName(Path(file), false), Path(file));
    // Unlike an empty list, a list that lacks the file settles the matter: the local path is
    // cached and the second call asks nothing.
    EXPECT_EQ(window.debugFileName(Path(file), false), Path(file));
    EXPECT_EQ(debugger.journal.count(QStringLiteral("sourceFiles()")), 1);
    window.debugger = nullptr;
}

TEST_F(SourceLocator, SearchPathsDialogOkStoresEverythingAndForgetsLearntNames)
{
    PropertyValue *global = settings.addOption(nullptr, IdeWindow::globalSearchPathOption,
                                               PropertyClass::Text, QStringLiteral("/usr/src"));
    settings.settings.addPropertyValue(EnvironmentSettings::environmentPageName(),
                                       static_cast<EnvironmentPropertyValue *>(global));
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    window.debugger = &debugger;
    debugger.sourceFileList = {QStringLiteral("/build/other.c")};
    const QString file = window.writeFile(QStringLiteral("main.c"));
    // Fills the name cache with one query, so that the count of 2 at the end shows that OK emptied
    // it.
    window.debugFileName(Path(file), false);
    window.setDebugSearchFileMap({"/build/a/x.c", "/home/x/a/x.c"});
    {
        // Must stand before debugEditSearchPaths, which runs the dialog modally and does not
        // return until the dialog is closed; the callback works the dialog from inside.
        WhenModal<DebugSearchPathDialog> edit([](DebugSearchPathDialog *dialog) {
            EXPECT_EQ(dialog->globalPaths(), QStringList{"/usr/src"});
            dialog->globalPathEdit()->textEdit()->setPlainText("/opt/src\n\n/srv/src\n");
            dialog->sessionPathEdit()->textEdit()->setPlainText("/mine\n");
            dialog->matchingRootsBox()->setChecked(true);
            dialog->button(0)->click();
        });
        window.debugEditSearchPaths();
        EXPECT_EQ(edit.seen, 1);
    }
    // One folder a line goes in and a semicolon list comes out, with the blank line between
    // /opt/src and /srv/src dropped.
    EXPECT_EQ(global->value(), QStringLiteral("/opt/src;/srv/src"));
    EXPECT_EQ(window.debugSearchPath(), QStringList{"/mine"});
    EXPECT_TRUE(window.useMatchingRootDirectories());
    EXPECT_EQ(window.debugSearchFileMap(), QStringList({"/build/a/x.c", "/home/x/a/x.c"}));
    // The cached name is asked for again.
    window.debugFileName(Path(file), false);
    EXPECT_EQ(debugger.journal.count(QStringLiteral("sourceFiles()")), 2);
    window.debugger = nullptr;
}

TEST_F(SourceLocator, SearchPathsDialogCancelChangesNothing)
{
    window.setDebugSearchPath({QStringLiteral("/kept")});
    {
        WhenModal<DebugSearchPathDialog> cancel([](DebugSearchPathDialog *dialog) {
            dialog->sessionPathEdit()->textEdit()->setPlainText("/other\n");
            dialog->button(1)->click();
        });
        window.debugEditSearchPaths();
    }
    EXPECT_EQ(window.debugSearchPath(), QStringList{"/kept"});
}

class SolutionLocator : public ::testing::Test, public testsupport::SolutionFixture
{
};

TEST_F(SolutionLocator, ProjectDirectoryMacroExpandsForTheActiveProject)
{
    const QString solution = writeSolution(QStringLiteral("s.hvProject"), {"A"});
    window.openSolution(solution, true);
    ASSERT_NE(projectSystem->solution(), nullptr);
    const QString header = window.writeFile(QStringLiteral("inc/util.h"));
    // The macro stands for the folder of the active project, here the scratch folder, so the
    // search finds inc/util.h by its bare file name.
    window.setDebugSearchPath({QStringLiteral("$(ProjectDir)/inc")});
    EXPECT_EQ(window.locateSourceFile(Path("/build/tree/util.h"), false), Path(header));
}

TEST_F(SolutionLocator, RelativeNameOfASolutionFileIsItsElementPath)
{
    const QString solution = writeSolution(QStringLiteral("s.hvProject"), {"A"});
    window.openSolution(solution, true);
    ASSERT_NE(projectSystem->solution(), nullptr);
    EXPECT_EQ(window.locateSourceFile(Path("A.c"), false),
              Path(window.files.path() + QStringLiteral("/A.c")));
}

struct SetterCase
{
    const char *name;
    QStringList given;
    QStringList kept;
};

class SearchPathSetter : public ::testing::TestWithParam<SetterCase>
{
};

TEST_P(SearchPathSetter, OneEmptyTextEmptiesTheList)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    window.setDebugSearchPath(GetParam().given);
    // A single empty text counts as no folders, and it is also what QString::split makes of an
    // empty string; two empty texts are kept as they are.
    EXPECT_EQ(window.debugSearchPath(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SearchPathSetter,
    ::testing::Values(SetterCase{"OneEmpty", {""}, {}}, SetterCase{"TwoEmpty", {"", ""}, {"", ""}},
                      SetterCase{"Folders", {"/a", "b"}, {"/a", "b"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SearchFileMap, PairsAreMappedAndAnOddLastEntryIgnored)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    // An earlier mapping that the setter has to drop, as the list read back holds just the new
    // pair.
    window.pathMap().add(Path("/stale.c"), Path("/x.c"), false);
    window.setDebugSearchFileMap({"C:/work/proj/src/main.c", "/home/ann/proj/src/main.c", "/odd.c"});
    EXPECT_EQ(window.debugSearchFileMap(),
              QStringList({"C:/work/proj/src/main.c", "/home/ann/proj/src/main.c"}));
    ASSERT_EQ(window.pathMap().directoryMappings.size(), 1);
    // Both names of the pair end in proj/src/main.c, which leaves C:/work standing for /home/ann.
    // So C:/work/lib/a.c becomes /home/ann/lib/a.c although nothing in lib was mapped.
    EXPECT_EQ(window.pathMap().rewrite(Path("C:/work/lib/a.c")), QStringLiteral("/home/ann/lib/a.c"));
}

} // namespace
