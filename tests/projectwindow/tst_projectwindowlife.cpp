/*
 * Runs a real project window through a solution's life: opening it from plain text or from a
 * package, reloading, saving, saving under another name and closing. A test writes its input below
 * a scratch root, puts its answers to file dialogs and message boxes in place, calls the window,
 * then checks what reached the disk, the tree, the message signal and the fake host. Answers must
 * be set before the call that raises the dialog, because the call returns after the dialog has
 * been answered. A scripted answer list that is empty stands for "no question expected". A
 * separate table checks how file, line and column are read from tool output.
 */
#include "common/childsave.h"
#include "common/keptfile.h"
#include "common/picturechecks.h"
#include "common/qtprinters.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditline.h"
#include "foundation/archive/packagearchive.h"
#include "foundation/productidentity.h"
#include "foundation/savefile.h"
#include "foundation/punctuationprovider.h"
#include "gui/filedialog.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3header.h"
#include "project/projectsystem.h"
#include "recordingloadprogress.h"
#include "treefixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

// The attributes are pasted straight after Name="s", so they must start with a space, as in "
// load_command=\"...\"". The body lands after the "app" project and before the closing tag, so it
// must be whole elements. With neither, the solution has one project holding one file, src/a.c.
QByteArray solutionText(const QByteArray &attributes = {}, const QByteArray &body = {})
{
    return "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\"" + attributes + ">\n"
        "  <project Name=\"app\">\n    <file file_name=\"src/a.c\"/>\n  </project>\n" + body
        + "</solution>\n";
}

// Sets access and modification time together, in whole seconds. Callers move a time by at least a
// minute or an hour, so that the order of two files does not hang on fractions of a second.
void setTime(const QString &path, qint64 seconds)
{
    const struct utimbuf times { time_t(seconds), time_t(seconds) };
    ::utime(QFile::encodeName(path).constData(), &times);
}

// The root folder, write(), the window, the project and the host come from TreeFixture; this class
// adds the file dialog answers, package building and the opening call.
class ProjectWindowLife : public ::testing::Test, public TreeFixture
{
protected:
    // The installed runner holds this fixture's address and is kept outside it, so it has to be
    // taken out before the fixture is gone.
    ~ProjectWindowLife() override { setFileDialogRunner({}); }

    // Answers the file dialogs with these paths in turn (an empty one
    // cancels), recording their titles.
    void answerFileDialogs(QStringList answers)
    {
        // The lambda is mutable and owns its copy of the answers, using them up from the front. A
        // second call to answerFileDialogs() replaces the runner and whatever answers were left,
        // while dialogTitles goes on growing over the whole test.
        setFileDialogRunner([this, answers](const FileDialogRequest &request) mutable {
            dialogTitles.append(request.title);
            FileDialogAnswer answer;
            if (answers.isEmpty() || answers.first().isEmpty()) {
                // A cancelling entry is used up too, so the next dialog gets the entry after it.
                // Once the list has run out there is nothing to remove, and further dialogs get
                // the same unaccepted answer.
                if (!answers.isEmpty())
                    answers.removeFirst();
                return answer;
            }
            answer.accepted = true;
            answer.files = { answers.takeFirst() };
            return answer;
        });
    }

    // An archive of the named files (written under "pack/" first).
    QString package(const QMap<QString, QByteArray> &files)
    {
        // The sources are stored on disk as pack/0, pack/1 and so on, in the key order of the
        // QMap, and the key becomes just the entry name. Entry names such as "../evil" or "/abs"
        // can therefore be packed without being used as a path here.
        PackageArchive archive;
        int number = 0;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            archive.addFile(write(QStringLiteral("pack/%1").arg(number++), it.value()), it.key());
        const QString path = root + QStringLiteral("/s.tzp");
        archive.write(path, 6);
        return path;
    }

    bool open(QString path)
    {
        // The path goes in through a member because openSolution() may change it: after a package
        // is unpacked, it names the solution file in the chosen folder, which the tests read back
        // from here.
        opened = path;
        return window.openSolution(opened, &progress, false);
    }

    QString opened;
    RecordingLoadProgress progress;
    QStringList dialogTitles;
};

TEST_F(ProjectWindowLife, OpensASolutionIntoASortedTree)
{
    ASSERT_TRUE(open(write("s.hvProject", solutionText())));
    // The cast gives null both for an empty tree and for a row of another type, so the assertion
    // below covers both before top is used.
    auto *top = dynamic_cast<ProjectItem *>(window.tree()->firstChild());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->kind(), ProjectItem::SolutionKind);
    // Row and element point at each other, and both directions are checked; other code, such as
    // the picture check at the end, goes from an element to its row through listItem.
    EXPECT_EQ(top->element(), project.solution());
    EXPECT_EQ(project.solution()->listItem, top);
    EXPECT_TRUE(progress.calls.contains(QStringLiteral("begin -1 Preparing project ")
                                        + PunctuationProvider::instance().quoted("app")));
    EXPECT_TRUE(progress.calls.contains(QStringLiteral("progress 1/1")));
}

TEST_F(ProjectWindowLife, PackagedSolutionOpensFromTheChosenFolder)
{
    const QString archive = package({ { "s.hvProject", solutionText() }, { "src/a.c", "int a;\n" } });
    const QString target = root + QStringLiteral("/unpacked");
    QDir().mkpath(target);
    answerFileDialogs({ target });
    ASSERT_TRUE(open(archive));
    EXPECT_EQ(opened, target + "/s.hvProject");
    EXPECT_TRUE(QFileInfo::exists(target + "/src/a.c"));
    // One title means one dialog: with a single .hvProject in the package there is no choice of
    // solution to make.
    EXPECT_EQ(dialogTitles, QStringList({ "Directory for solution" }));
}

// Unpacking over a folder where the user keeps copies beside a file of the
// package: "notes.txt.backup" and "notes.txt.old001", 0600 as a umask of 077
// makes every file, and smaller than the entry, looked like what earlier
// extractions left and were deleted without a word. They stay; what a
// killed write of the library's own left beside notes.txt goes.
TEST_F(ProjectWindowLife, UnpackingKeepsTheUsersFilesNamedLikeLeftovers)
{
    const QString archive = package({ { "s.hvProject", solutionText() },
                                      { "notes.txt", "the packaged notes, longer than the user's copies\n" } });
    const QString target = root + QStringLiteral("/unpacked");
    const QString notes = write("unpacked/notes.txt", "old notes\n");
    // An old date makes notes.txt older than the packaged entry, so it is replaced without the
    // question that a newer file on disk would raise.
    setTime(notes, 1500000000);
    const QString backup = write("unpacked/notes.txt.backup", "my notes\n");
    const QString numbered = write("unpacked/notes.txt.old001", "older notes\n");
    for (const QString &own : { backup, numbered })
        ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0600), 0);
    // A save of notes.txt killed before its rename.
    const pid_t child = ::fork();
    // The child leaves through _exit(), which runs no destructors, and without committing the
    // save. The SaveFile therefore gets no chance to tidy up, and its unfinished file stays in the
    // folder as after a kill.
    if (child == 0) {
        QTx::SaveFile killed(notes);
        killed.open(QIODevice::WriteOnly);
        killed.write(QByteArray(20000, 'k'));
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // Shows that the leftover is really there before unpacking; otherwise the listing at the end
    // would prove nothing. Hidden is needed because the name starts with a dot.
    ASSERT_EQ(QDir(target).entryList({ QStringLiteral(".~*") }, QDir::Files | QDir::Hidden).size(), 1);

    answerFileDialogs({ target });
    ScriptedAnswers answers(QStringList {});
    ASSERT_TRUE(open(archive));
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join('|').toStdString();
    EXPECT_EQ(testsupport::fileBytes(notes), "the packaged notes, longer than the user's copies\n");
    EXPECT_EQ(testsupport::fileBytes(backup), "my notes\n");
    EXPECT_EQ(testsupport::fileBytes(numbered), "older notes\n");
    // The listing includes hidden names, so a remaining ".~" file would show up as an extra entry.
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({ "notes.txt", "notes.txt.backup", "notes.txt.old001", "s.hvProject" }));
}

TEST_F(ProjectWindowLife, NewerFileOnDiskIsAskedAbout)
{
    const QString archive = package({ { "s.hvProject", solutionText() }, { "src/a.c", "int a;\n" } });
    const QString target = root + QStringLiteral("/unpacked");
    const QString mine = write("unpacked/src/a.c", "mine\n");
    // One hour past the archive's own time puts the user's copy clearly after the packaged one.
    // The solution file is not yet in the folder, so a.c is the one file to ask about.
    setTime(mine, QFileInfo(archive).lastModified().toSecsSinceEpoch() + 3600);
    answerFileDialogs({ target });
    ScriptedAnswers answers("No");
    ASSERT_TRUE(open(archive));
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains(
        mine + " exists and is dated later than package file - overwrite?"));
    QFile kept(mine);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine\n");
}

TEST_F(ProjectWindowLife, EntriesLeavingTheFolderWriteNothingOutside)
{
    const QString archive =
        package({ { "s.hvProject", solutionText() }, { "../evil", "x" }, { "/abs", "y" } });
    // The target lies two levels below the root, so "../evil" would land at deep/evil, still
    // inside the scratch tree, where the check below can look for it.
    const QString target = root + QStringLiteral("/deep/unpacked");
    QDir().mkpath(target);
    answerFileDialogs({ target });
    ScriptedAnswers answers("OK");
    ASSERT_TRUE(open(archive));
    EXPECT_FALSE(QFileInfo::exists(root + "/deep/evil"));
    EXPECT_FALSE(QFileInfo::exists("/abs"));
    // Two boxes for the two refused entries; the good entry is still unpacked and the solution
    // opens.
    EXPECT_EQ(answers.messages.size(), 2);
    EXPECT_EQ(opened, target + "/s.hvProject");
}

TEST_F(ProjectWindowLife, CancellingTheSolutionChoiceEndsQuietly)
{
    // Two solutions in one package bring up a second dialog to choose between them. The empty
    // second answer cancels that one, after the folder has already been chosen.
    const QString archive = package({ { "a.hvProject", solutionText() }, { "b.hvProject", solutionText() } });
    const QString target = root + QStringLiteral("/unpacked");
    QDir().mkpath(target);
    answerFileDialogs({ target, QString() });
    ScriptedAnswers answers(QStringList {});
    EXPECT_FALSE(open(archive));
    EXPECT_EQ(dialogTitles, QStringList({ "Directory for solution", "Open Solution" }));
    EXPECT_TRUE(answers.messages.isEmpty());
}

TEST_F(ProjectWindowLife, UnpackedLoadCommandIsShownAndAsked)
{
    // The load command would create this file, so its absence shows that the command did not run
    // before or in spite of the "No".
    const QString marker = root + QStringLiteral("/ran");
    const QString archive = package(
        { { "s.hvProject", solutionText(" load_command=\"touch " + marker.toUtf8() + "\"") } });
    const QString target = root + QStringLiteral("/unpacked");
    QDir().mkpath(target);
    answerFileDialogs({ target });
    ScriptedAnswers answers("No");
    EXPECT_FALSE(open(archive));
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains("touch " + marker));
    EXPECT_FALSE(QFileInfo::exists(marker));
    // Declining makes the whole open fail, and no half-loaded solution is left behind.
    EXPECT_EQ(project.solution(), nullptr);
}

TEST_F(ProjectWindowLife, CMakeErrorOpensTheNamedFileAtItsLine)
{
    QByteArray lines;
    for (int i = 1; i <= 10; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    // The file lies in cm/, not beside the solution, while the error text says just
    // "CMakeLists.txt". Joining that name to the solution's folder would miss it.
    const QString cmake = write("cm/CMakeLists.txt", lines);
    // The script prints an error in CMake's form and exits with 1, so the load fails and its
    // output is searched for a location.
    const QString failing = write("fail.sh", "echo 'CMake Error at CMakeLists.txt:7 (x):'\nexit 1\n");
    const QString solution = write(
        "s.hvProject",
        solutionText(" cmakelists_file_name=\"" + cmake.toUtf8() + "\" load_command=\"sh "
                     + failing.toUtf8() + "\""));
    ScriptedAnswers answers("OK");
    EXPECT_FALSE(open(solution));
    // The list holds one heading, so this load command ran without a question first, unlike one
    // from a freshly unpacked package.
    ASSERT_EQ(answers.headings, QStringList({ "Can't load project file" }));
    ASSERT_EQ(host.textFiles, QStringList({ cmake }));
    ASSERT_EQ(host.editors.size(), 1u);
    CodeEdit *editor = host.editors.front().get();
    EXPECT_EQ(editor->caret().line, 6);
    // The flag is set on the line named by the error, and the line just above is checked to be
    // without it, which would catch a mark placed one line off.
    EXPECT_TRUE(editor->buffer().getLine(6)->flags() & 2);
    EXPECT_FALSE(editor->buffer().getLine(5)->flags() & 2);
}

// One row of the table: the tool output and what should be read from it. An empty file means that
// no location is found, and -1 stands for a line or column that the text does not give.
struct LocationCase
{
    const char *name;
    const char *text;
    const char *file;
    int line;
    int column;
};

class FileLocation : public ::testing::TestWithParam<LocationCase> { };

TEST_P(FileLocation, IsReadFromToolOutput)
{
    QString file;
    // Line and column start at 0, a value no row expects, so the -1 in the results shows that the
    // parser sets them itself, even when it finds nothing.
    int line = 0;
    int column = 0;
    // The QString built for the argument dies at the end of this statement, so rest is compared
    // with null below and not read through.
    const QChar *rest = ProjectWindow::parseFileLocation(QString::fromUtf8(GetParam().text), file,
                                                         line, column);
    EXPECT_EQ(rest == nullptr, QString::fromUtf8(GetParam().file).isEmpty());
    EXPECT_EQ(file, QString::fromUtf8(GetParam().file));
    EXPECT_EQ(line, GetParam().line);
    EXPECT_EQ(column, GetParam().column);
}

// In "drive" the colon after C belongs to the path, so the line is 9 and not a failed read of
// "/x/y.c". In "pathAfterWords" the leading "in " is left out of the file name. In "lineOnly" a
// space follows the 7, so there is no column. The row names become part of the test names, for
// which GoogleTest wants letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, FileLocation,
    ::testing::Values(LocationCase { "lineOnly", "CMakeLists.txt:7 (x):", "CMakeLists.txt", 7, -1 },
                      LocationCase { "lineAndColumn", "a.c:12:5: error", "a.c", 12, 5 },
                      LocationCase { "pathAfterWords", "in /src/b.c:3:", "/src/b.c", 3, -1 },
                      LocationCase { "drive", "C:/x/y.c:9:1", "C:/x/y.c", 9, 1 },
                      LocationCase { "noColon", "nothing here", "", -1, -1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProjectWindowLife, CloseEmptiesEveryList)
{
    ASSERT_TRUE(open(write("s.hvProject", solutionText())));
    window.setActiveProjectByName(QString());
    const QString temporary = write("compare.tmp", "x");
    // The window takes charge of this file: closing the solution must delete it from disk, not
    // just drop it from a list.
    window.addTemporaryFile(temporary);
    window.tree()->setCurrentItem(window.activeProject());
    // Removal works on the tree's current item, set just above, and gives the undo list something
    // that closing has to clear.
    window.removeSelectedItem();
    // Queued right before closing, with no event loop run in between, so closeSolution() itself
    // has to deal with the waiting refresh.
    window.queueRefresh(dynamic_cast<ProjectItem *>(window.tree()->firstChild()));
    window.closeSolution();
    EXPECT_EQ(window.tree()->firstChild(), nullptr);
    EXPECT_EQ(window.activeProject(), nullptr);
    EXPECT_TRUE(window.queuesEmpty());
    EXPECT_TRUE(window.undoList().isEmpty());
    EXPECT_TRUE(window.recentItems().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_EQ(project.solution(), nullptr);
    EXPECT_EQ(window.windowTitle(), "Project Explorer");
    EXPECT_EQ(window.tree()->emptyMessage(), "No project");
}

TEST_F(ProjectWindowLife, OutsideChangeWithUnsavedEditsNamesTheProduct)
{
    const QString path = write("s.hvProject", solutionText());
    ASSERT_TRUE(open(path));
    // Setting the flag by hand stands in for an edit. Together with the newer file time it makes a
    // conflict, because reloading would throw the edit away.
    project.solution()->firstChildElement()->modified = true;
    setTime(path, QFileInfo(path).lastModified().toSecsSinceEpoch() + 60);
    {
        ScriptedAnswers answers("No");
        window.checkProjectChanged();
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(answers.messages.first().contains(
            QStringLiteral("modified within ") + QString::fromUtf8(productName())));
    }
    // The change the user declined is not asked about again.
    ScriptedAnswers none(QStringList {});
    window.checkProjectChanged();
    EXPECT_TRUE(none.messages.isEmpty());
}

TEST_F(ProjectWindowLife, ReloadKeepsTheActiveProject)
{
    const QString path = write("s.hvProject", solutionText({}, "  <project Name=\"lib\"/>\n"));
    ASSERT_TRUE(open(path));
    // "lib" is the second project, so a reload that fell back to the first one would be noticed.
    window.setActiveProjectByName(QStringLiteral("lib"));
    setTime(path, QFileInfo(path).lastModified().toSecsSinceEpoch() + 60);
    ScriptedAnswers answers("Yes");
    // Source control is looked for again in the solution's folder.
    struct Discovery : ProjectWindowSourceControl
    {
        bool statusThreadIdle() const override { return true; }
        void refreshItem(ProjectItem *) override { }
        void queuesEmptied() override { }
        void solutionReloaded(const QString &folder) override { folders.append(folder); }
        QStringList folders;
    } discovery;
    // Set after the first open, so the recorded folders come from the reload alone.
    window.setSourceControl(&discovery);
    window.checkProjectChanged();
    // The window outlives this local object, being part of the fixture, so it must let go of the
    // pointer before the test returns.
    window.setSourceControl(nullptr);
    ASSERT_NE(window.activeProject(), nullptr);
    EXPECT_EQ(window.activeProject()->element()->name(), "lib");
    EXPECT_EQ(discovery.folders, QStringList { QFileInfo(path).absolutePath() });
}

TEST_F(ProjectWindowLife, UnwritableSolutionAsksAndIgnoreGoesOn)
{
    const QString path = write("sol/s.hvProject", solutionText());
    ASSERT_TRUE(open(path));
    project.solution()->modified = true;
    // The folder goes away, so no file can be written there.
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("sol"), QStringLiteral("gone")));
    QSignalSpy messages(&window, &ProjectWindow::message);
    {
        ScriptedAnswers answers("Ignore");
        // "Ignore" lets the caller carry on although nothing was written. The solution still
        // counts as unsaved, so the next call fails and asks again, and "Cancel" there turns the
        // result to false.
        EXPECT_TRUE(window.saveSolution());
        EXPECT_EQ(answers.headings, QStringList({ "Cannot save solution" }));
    }
    {
        ScriptedAnswers answers("Cancel");
        EXPECT_FALSE(window.saveSolution());
    }
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().first().toString(),
              "Cannot write " + path + ": No such file or directory.");
}

TEST_F(ProjectWindowLife, NothingModifiedStillReportsTheSolution)
{
    ASSERT_TRUE(open(write("s.hvProject", solutionText())));
    QSignalSpy messages(&window, &ProjectWindow::message);
    EXPECT_TRUE(window.saveSolution());
    // Exactly one message, with the bare file name and not the full path, although no element was
    // marked as modified.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().first().toString(), "s.hvProject saved");
}

// The name typed in the dialog and the file name expected on disk, both relative to the root.
struct SaveAsCase
{
    const char *name;
    const char *typed;
    const char *written;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SaveAs : public ProjectWindowLife, public ::testing::WithParamInterface<SaveAsCase> { };

TEST_P(SaveAs, AddsTheExtensionOnlyWhenMissing)
{
    const QString path = write("s.hvProject", solutionText());
    ASSERT_TRUE(open(path));
    // Save As acts on the tree's current item. The top row is the solution, which is why the
    // dialog title speaks of a solution.
    window.tree()->setCurrentItem(window.tree()->firstChild());
    answerFileDialogs({ root + QLatin1Char('/') + GetParam().typed });
    window.saveProjectFileAs();
    EXPECT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + GetParam().written));
    EXPECT_EQ(dialogTitles, QStringList({ "Save Solution As" }));
    // The new copy is handed to the host to open, while this window keeps the solution it has.
    EXPECT_EQ(host.solutionsOpened, QStringList({ root + QLatin1Char('/') + GetParam().written }));
    // The solution keeps its own file.
    EXPECT_EQ(ProjectSystem::elementPath(project.solution(), "Common").toString(), path);
}

// "x" has no extension and gets .hvProject, while "X.HVPROJECT" is left as typed: the extension is
// compared without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveAs,
    ::testing::Values(SaveAsCase { "added", "x", "x.hvProject" },
                      SaveAsCase { "keptInOtherCase", "X.HVPROJECT", "X.HVPROJECT" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProjectWindowLife, FailedSaveAsOpensNothing)
{
    const QString path = write("s.hvProject", solutionText());
    ASSERT_TRUE(open(path));
    // The folder "missing" is not created, so the write fails before any file exists.
    const QString target = root + QStringLiteral("/missing/t.hvProject");
    window.tree()->setCurrentItem(window.tree()->firstChild());
    answerFileDialogs({ target });
    QSignalSpy messages(&window, &ProjectWindow::message);
    QStringList headings;
    QStringList boxes;
    {
        ScriptedAnswers answers("OK");
        window.saveProjectFileAs();
        // Copied out because the scripted answers end with this block, while the checks come after
        // it.
        headings = answers.headings;
        boxes = answers.messages;
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(host.solutionsOpened.isEmpty());
    const QString said = "Cannot write " + target + ": No such file or directory.";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().first().toString(), said);
    // One box, with the heading and the words Save uses.
    EXPECT_EQ(headings, QStringList({ "Cannot save solution" }));
    // The signal carries the words plain and the box has them HTML-escaped, so a path with "&" or
    // "<" in it would differ between the two.
    EXPECT_EQ(boxes, QStringList({ said.toHtmlEscaped() }));
}


// Save Solution and Save Solution As over a solution the user keeps behind a
// link, with mode 0640 and a group of its own: the link, the mode and the
// group stay; then Save As onto a full disk leaves the old file whole and
// says why.
TEST_F(ProjectWindowLife, SaveAndSaveAsKeepTheUsersFileAndSayWhyAFullDiskStopsThem)
{
    // Declared before the kept files that lie on it, so it is destroyed after them.
    testsupport::ScratchFileSystem disk(root);
    testsupport::KeptFile solution(disk.filePath(QStringLiteral("s.hvProject")), solutionText());
    ASSERT_TRUE(open(solution.link()));
    // Without the flag the save would have no change to write, and the link, mode and group would
    // not be put to the test.
    project.solution()->modified = true;
    EXPECT_TRUE(window.saveSolution());
    EXPECT_TRUE(solution.keptWith("<solution"));

    testsupport::KeptFile other(disk.filePath(QStringLiteral("t.hvProject")), "old copy\n");
    window.tree()->setCurrentItem(window.tree()->firstChild());
    answerFileDialogs({ other.link() });
    window.saveProjectFileAs();
    EXPECT_TRUE(other.keptWith("<solution"));
    EXPECT_EQ(host.solutionsOpened, QStringList({ other.link() }));

    // Taken after the successful Save As, so it holds the solution text and no longer "old copy".
    // The failed write must leave exactly these bytes.
    const QByteArray before = other.bytes();
    // The runner used up its one answer in the first Save As, so the same path has to be given
    // again. The message spy is also new here and counts the failed save alone.
    answerFileDialogs({ other.link() });
    QSignalSpy messages(&window, &ProjectWindow::message);
    QStringList boxes;
    ASSERT_TRUE(disk.fill());
    {
        ScriptedAnswers answers("OK");
        window.saveProjectFileAs();
        boxes = answers.messages;
    }
    // Space is given back before the checks, so that a failing one does not leave the disk full
    // for what follows.
    disk.empty();
    EXPECT_EQ(other.bytes(), before);
    ASSERT_EQ(messages.size(), 1);
    // The error text depends on how the scratch disk limits its size: a mounted one runs out of
    // space, while otherwise the write stops at a file size limit.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    const QString said = QStringLiteral("Cannot write %1: %2.").arg(other.link(), reason);
    EXPECT_EQ(messages.first().first().toString(), said);
    EXPECT_EQ(boxes, QStringList({ said.toHtmlEscaped() }));
}

TEST_F(ProjectWindowLife, DeclinedCMakeInputIsNotAskedAgain)
{
    const QString cmake = write("CMakeLists.txt", "project(x)\n");
    const QString path = write(
        "s.hvProject",
        solutionText(" cmakelists_file_name=\"CMakeLists.txt\" cmake_depends_on=\";;other.cmake\""));
    ASSERT_TRUE(open(path));
    // Two minutes ahead of the clock makes the input newer than the load that has just finished.
    setTime(cmake, QDateTime::currentSecsSinceEpoch() + 120);
    {
        ScriptedAnswers answers("No");
        EXPECT_FALSE(window.checkExternalChanges());
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(answers.messages.first().contains(cmake));
    }
    // The solution gives the name relative to its folder, but the declined list keeps the full
    // path. This list is what keeps the second check quiet.
    EXPECT_EQ(window.declinedCMakeInputs(), QStringList({ cmake }));
    ScriptedAnswers none(QStringList {});
    EXPECT_FALSE(window.checkExternalChanges());
    EXPECT_TRUE(none.messages.isEmpty());
}

// A newly opened solution as a user sees it: the solution and its projects
// open on their folders, the folders on their files, every size whole in the
// Code and Data columns, and the executable project drawn with a program's
// picture (in colour), not a grey warning box.
TEST_F(ProjectWindowLife, OpensTheSolutionExpandedWithWholeSizesAndProgramPictures)
{
    QByteArray body;
    const char *const names[2][5] = { { "main", "board", "clock", "leds", "uart" },
                                      { "gpio", "spi", "i2c", "adc", "timer" } };
    QByteArray text = "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"blinky\">\n";
    const char *const projects[2] = { "application", "drivers" };
    for (int p = 0; p < 2; ++p) {
        text += QByteArray("  <project Name=\"") + projects[p] + "\">\n    <folder Name=\"Source Files\">\n";
        for (const char *name : names[p]) {
            text += QByteArray("      <file file_name=\"src/") + name + ".c\"/>\n";
            // Sizes are looked up by bare file name, so the ten names must differ across both
            // projects. Code is 12345 in the first project and 13345 in the second, five digits
            // that a narrow column would cut.
            host.sizes[QString::fromLatin1(name) + QStringLiteral(".c")] = { 12345 + 1000 * p, 1234, 0 };
        }
        text += "    </folder>\n  </project>\n";
    }
    text += "</solution>\n";
    ASSERT_TRUE(open(write("blinky/blinky.hvProject", text)));
    // Lets work that was posted during opening finish before the font and size are set; the events
    // are run again after showing, so that the picture is taken of a settled tree.
    QApplication::processEvents();

    ProjectListView *tree = window.tree();
    // A fixed font and window size keep text widths, and so the column checks, comparable between
    // runs.
    window.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    window.resize(420, 520);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(QStringLiteral("projecttree-opened.png"))));

    // Open down to the files: every file row is shown.
    int files = 0;
    for (Q3ListViewItemIterator it(tree); it.current(); ++it) {
        auto *item = dynamic_cast<ProjectItem *>(it.current());
        if (!item || item->kind() != ProjectItem::FileKind)
            continue;
        ++files;
        const QRect row = tree->itemRect(item);
        // The row must lie wholly inside the viewport, so a file that could be reached just by
        // scrolling also fails.
        EXPECT_TRUE(row.isValid() && tree->viewport()->rect().contains(row))
                << item->text(0).toStdString() << " is not shown";
    }
    // Two projects of five files; without this count the loop would also pass on a tree with no
    // file rows.
    EXPECT_EQ(files, 10);

    // The sizes are whole in their columns, and so are the titles.
    EXPECT_EQ(testsupport::narrowColumns(tree).join(QLatin1Char('|')), QString());
    // The image was grabbed from the window, so tree positions must be moved into window
    // coordinates before its pixels are read.
    const QRect viewport = testsupport::rectIn(tree->viewport(), &window);
    const QColor base = tree->palette().color(QPalette::Base);
    int sizesChecked = 0;
    for (Q3ListViewItemIterator it(tree); it.current(); ++it) {
        Q3ListViewItem *item = it.current();
        const QRect row = tree->itemRect(item);
        if (!row.isValid())
            continue;
        for (int column = 1; column <= 2; ++column) {
            const QString shown = item->text(column).trimmed();
            if (shown.isEmpty())
                continue;
            // The section position is in contents coordinates: taking off contentsX gives the
            // place in the viewport, and adding viewport.left() the place in the image. One pixel
            // is left out at the top and bottom, so that neighbouring rows are not measured.
            const QRect cell(viewport.left() + tree->header()->sectionPos(column) - tree->contentsX(),
                             viewport.top() + row.top() + 1, tree->header()->sectionSize(column), row.height() - 2);
            EXPECT_LE(cell.right(), viewport.right()) << shown.toStdString() << " is past the tree's edge";
            const testsupport::TextInCell drawn
                    = testsupport::textInCell(image, cell, shown, tree->fontMetrics(), base);
            EXPECT_TRUE(drawn.whole && drawn.clearOfRightEdge)
                    << shown.toStdString() << " in column " << column << ": " << drawn.inkWidth << " of "
                    << drawn.textWidth << " pixels drawn";
            ++sizesChecked;
        }
    }
    // Ten files with two sizes each give 20. Other rows may show sizes as well, so more is
    // allowed.
    EXPECT_GE(sizesChecked, 20);

    // The executable projects show a coloured program picture.
    int projectRows = 0;
    for (ProjectElement *element = project.solution()->firstChildElement(); element;
         element = element->nextSiblingElement()) {
        if (element->kind != ProjectElement::Project)
            continue;
        auto *item = dynamic_cast<ProjectItem *>(element->listItem);
        ASSERT_NE(item, nullptr);
        ++projectRows;
        const QRect row = tree->itemRect(item);
        ASSERT_TRUE(row.isValid());
        // The picture starts after the row's indentation. A project sits at depth 1 below the
        // solution, so that is one step, or two when the root rows are decorated as well.
        const int indent = tree->treeStepSize() * (item->depth() + (tree->rootIsDecorated() ? 1 : 0));
        const QRect picture(viewport.left() + indent - tree->contentsX(), viewport.top() + row.top(), 20,
                            row.height());
        int coloured = 0;
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Grey has a saturation of 0 and drops out. The brightness limit is needed because
                // nearly black pixels can be highly saturated: (20, 0, 0) has saturation 255 but
                // value 20, so it is not counted.
                coloured += pixel.hsvSaturation() > 90 && pixel.value() > 60 ? 1 : 0;
            }
        EXPECT_GT(coloured, 12) << element->name().toStdString() << " shows a grey picture";
    }
    EXPECT_EQ(projectRows, 2);
    // Checks the source picture by itself, so a failure tells whether the picture lacks colour or
    // the tree draws another one. Here alpha is tested, as transparent pixels may carry a colour
    // nobody sees.
    const QImage program = executablePixmap()->toImage();
    int colouredInPicture = 0;
    for (int y = 0; y < program.height(); ++y)
        for (int x = 0; x < program.width(); ++x)
            colouredInPicture += program.pixelColor(x, y).hsvSaturation() > 90 && program.pixelColor(x, y).alpha() > 128;
    EXPECT_GT(colouredInPicture, 12);
}

} // namespace
