// Opening and closing solutions: the missing file, nested opens, the close
// question, the report of a successful load, the unsaved-edits question.
#include "solutionfixture.h"
#include "scriptedcodeedit.h"

#include "common/qtprinters.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "editor/codeedit.h"
#include "editortools/historymanager.h"
#include "foundation/productidentity.h"
#include "gui/filedialog.h"
#include "mainwindow/hud.h"
#include "mainwindow/zorvanaction.h"
#include "projectwindow/projectitem.h"
#include "project/projectsystem.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using testsupport::SolutionFixture;

namespace {

// Drives a real window through opening, closing and saving solutions, then checks the result in
// the project system, the solution history, the log, the open editors and the files on disk. The
// shared state, such as window, projects and projectSystem, comes from SolutionFixture, and the
// parameterised classes further down build on this one. Two orders matter throughout: a
// ScriptedAnswers or QSignalSpy has to exist before the call it observes, and the tests deliver
// deferred deletions themselves where they need closed objects to be gone.
class SolutionTest : public ::testing::Test, public SolutionFixture
{
protected:
    // Counts matches rather than stopping at the first, so a duplicate entry shows up as 2. The
    // path goes through Path first, so both sides of the comparison have the form Path gives them.
    int historyEntries(const QString &path)
    {
        int count = 0;
        for (const Bookmark &entry : window.solutionHistory()->entries())
            if (entry.location() == Path(path).toString())
                ++count;
        return count;
    }
};

TEST_F(SolutionTest, AMissingFileIsReportedAndLeavesTheHistory)
{
    const QString path = writeSolution(QStringLiteral("s.hvProject"), {"A"});
    Bookmark visit {Path(path)};
    // The entry is planted by hand because nothing has been opened yet. The assertion that follows
    // proves there is an entry to remove; without it the final count of 0 could pass for the wrong
    // reason.
    window.solutionHistory()->visit(visit);
    ASSERT_EQ(historyEntries(path), 1);
    QFile::remove(path);
    ScriptedAnswers answers("OK");
    window.openSolution(path, true);
    ASSERT_EQ(answers.headings, QStringList {"Can't load project file"});
    // The message is matched in two pieces, before and after the folder, so the check does not
    // depend on where the scratch files live.
    EXPECT_TRUE(answers.messages.first().contains("The project file '")) << answers.messages.first().toStdString();
    EXPECT_TRUE(answers.messages.first().contains("s.hvProject' cannot be read."));
    EXPECT_EQ(historyEntries(path), 0);
    EXPECT_EQ(projectSystem->solution(), nullptr);
    EXPECT_TRUE(window.solutionFileName().isEmpty());
}

TEST_F(SolutionTest, ASuccessfulOpenIsReportedOnce)
{
    const QString path = writeSolution(QStringLiteral("s.hvProject"), {"A", "B"});
    // A HUD that no perspective uses is hidden and goes.
    QPointer<HUD> unusedHud = new HUD(QStringLiteral("HUD Spare"), &window);
    QSignalSpy loaded(&window, &ZorvanWindow::solutionLoaded);
    window.openSolution(path, true);
    // Discarding happens in two stages: the HUD is marked at once, but the object lives until its
    // deferred deletion is delivered. The QPointer is tested first so that an early deletion fails
    // the check instead of crashing it.
    EXPECT_TRUE(unusedHud && unusedHud->isDiscarded());
    // DeferredDelete has to be asked for by name, since Qt does not deliver these events on an
    // ordinary pass outside the event loop that posted them. The null receiver covers all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(unusedHud.isNull());
    ASSERT_NE(projectSystem->solution(), nullptr);
    EXPECT_EQ(window.solutionFileName(), path);
    EXPECT_EQ(window.perspective(), QStringLiteral("Standard"));
    ASSERT_EQ(loaded.size(), 1);
    // The first first() picks the emission and the second its first argument, a QVariant that is
    // unpacked as a Path.
    EXPECT_EQ(loaded.first().first().value<Path>(), Path(path));
    EXPECT_TRUE(logTexts().contains(QString::fromUtf8(productName()) + " is ready to use"));
    EXPECT_EQ(historyEntries(path), 1);
    EXPECT_FALSE(window.activeProjectName().isEmpty());
    EXPECT_TRUE(window.displayEnabled());
    EXPECT_EQ(window.debugState(), ZorvanWindow::Idle);
}

// Only a solution with a session left by an earlier run has state to
// restore; the log of a first open does not claim any.
TEST_F(SolutionTest, RestoringASessionIsLoggedOnlyWhenThereIsOne)
{
    const QString restoring = QStringLiteral("Restoring state from previous session");
    const QString path = writeSolution(QStringLiteral("s.hvProject"), {"A"});
    window.openSolution(path, true);
    ASSERT_NE(projectSystem->solution(), nullptr);
    // Opening alone writes no session file, which is why the first open has nothing to restore.
    EXPECT_FALSE(QFile::exists(window.sessionPath()));
    EXPECT_FALSE(logTexts().contains(restoring)) << logTexts().join(", ").toStdString();
    EXPECT_TRUE(logTexts().contains(QString::fromUtf8(productName()) + " is ready to use"));

    // Closing is what writes the session that the second open finds. The log had no restoring line
    // before this point, so one found later must come from the second open.
    window.closeSolution();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.openSolution(path, true);
    ASSERT_NE(projectSystem->solution(), nullptr);
    EXPECT_TRUE(QFile::exists(window.sessionPath()));
    EXPECT_TRUE(logTexts().contains(restoring)) << logTexts().join(", ").toStdString();
}

TEST_F(SolutionTest, AnOpenRequestedDuringAnOpenDoesNothing)
{
    const QString first = writeSolution(QStringLiteral("s.hvProject"), {"A"});
    const QString second = writeSolution(QStringLiteral("t.hvProject"), {"B"});
    QSignalSpy loaded(&window, &ZorvanWindow::solutionLoaded);
    // The connection is direct, as sender and receiver share a thread, so the nested request runs
    // inside the outer openSolution. Had it been honoured, the signal would have come a second
    // time and the file name would be that of the second solution.
    QObject::connect(&window, &ZorvanWindow::solutionLoaded, &window,
                     [&] { window.openSolution(second, true); });
    window.openSolution(first, true);
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(window.solutionFileName(), first);
}

TEST_F(SolutionTest, DecliningTheCloseQuestionKeepsTheOldSolution)
{
    const QString first = writeSolution(QStringLiteral("s.hvProject"), {"A"});
    window.openSolution(first, true);
    ProjectElement *old = projectSystem->solution();
    ASSERT_NE(old, nullptr);
    CodeEdit *edit = window.openTextFile(Path(window.writeFile(QStringLiteral("x.c"))), 0);
    edit->setText(QStringLiteral("changed"));
    // The edit is flagged as modified explicitly, and the assertion after it makes sure there is
    // something to ask about. With no unsaved edit, opening the second solution would not raise
    // this question.
    edit->setModified();
    ASSERT_TRUE(edit->modified());
    QSignalSpy loaded(&window, &ZorvanWindow::solutionLoaded);
    ScriptedAnswers answers("Cancel");
    window.openSolution(writeSolution(QStringLiteral("t.hvProject"), {"B"}), true);
    // Comparing the whole list also proves that exactly one question was asked.
    EXPECT_EQ(answers.headings, QStringList {"Unsaved edits"});
    // Compares pointers, so closing and reloading the same file would not pass as keeping it.
    EXPECT_EQ(projectSystem->solution(), old);
    EXPECT_EQ(window.solutionFileName(), first);
    // An abandoned open must also turn the display back on, or the window would stay frozen for
    // the user.
    EXPECT_TRUE(window.displayEnabled());
    EXPECT_EQ(loaded.size(), 0);
}

TEST_F(SolutionTest, ReloadingWithoutASolutionDoesNothing)
{
    QSignalSpy loaded(&window, &ZorvanWindow::solutionLoaded);
    window.reloadProject();
    EXPECT_EQ(loaded.size(), 0);
}

TEST_F(SolutionTest, ClosingWritesTheSessionAndShowsWelcome)
{
    const QString path = writeSolution(QStringLiteral("s.hvProject"), {"A"});
    window.openSolution(path, true);
    window.openTextFile(Path(window.files.path() + "/A.c"), 0);
    window.closeSolution();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(projectSystem->solution(), nullptr);
    EXPECT_TRUE(window.openEditors().isEmpty());
    EXPECT_EQ(window.perspective(), QStringLiteral("Welcome"));
    // The session sits beside the solution under the same base name: s.hvProject gives
    // s.hvSession.
    EXPECT_TRUE(QFile::exists(window.files.path() + "/s.hvSession"));
    // Opening again brings the editor back.
    window.openSolution(path, true);
    // Asserted rather than expected, because first() on an empty list is not allowed.
    ASSERT_EQ(window.openEditors().size(), 1);
    EXPECT_EQ(window.openEditors().first()->fileName(), Path(window.files.path() + "/A.c"));
}

TEST_F(SolutionTest, TheOpenLastCommandFollowsTheHistory)
{
    auto *command = new ZorvanAction(&window, "openLastProject");
    // The %1 is the part that follows the history: with no entry it becomes " Project", and after
    // s.hvProject has been opened it becomes " s".
    command->setMenuText(QStringLiteral("Open &Last%1"));
    // Refreshes the command by hand for the empty history. After openSolution no such call is
    // made, so opening has to refresh it by itself.
    window.projectHistoryChanged();
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->menuText(), QStringLiteral("Open &Last Project"));
    const QString path = writeSolution(QStringLiteral("s.hvProject"), {"A"});
    window.openSolution(path, true);
    EXPECT_TRUE(command->isEnabled());
    EXPECT_EQ(command->menuText(), QStringLiteral("Open &Last s"));
    window.closeSolution();
    // Created only after the first open and the close, so the single emission counted belongs to
    // openLastProject.
    QSignalSpy loaded(&window, &ZorvanWindow::solutionLoaded);
    window.openLastProject();
    EXPECT_EQ(loaded.size(), 1);
}

TEST_F(SolutionTest, SaveAllWritesTheProjectFilesToo)
{
    const QString path = writeSolution(QStringLiteral("s.hvProject"), {"A"});
    window.openSolution(path, true);
    ProjectElement *file = ProjectSystem::sourceFiles(projectSystem->solution()).first();
    // Changes the element in memory. The name can reach the file read below only through the save.
    ProjectSystem::setFileName(file, QStringLiteral("renamed.c"), true);
    window.fileSaveAllClicked();
    QFile read(path);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_TRUE(read.readAll().contains("renamed.c"));
}

TEST_F(SolutionTest, AFocusedEditorSelectsItsFileInTheTree)
{
    window.openSolution(writeSolution(QStringLiteral("s.hvProject"), {"A", "B"}), true);
    CodeEdit *edit = window.openTextFile(Path(window.files.path() + "/B.c"), 0);
    // Reports the focus directly, so the test does not depend on the platform giving keyboard
    // focus to the window.
    window.editorFocused(edit);
    ASSERT_NE(projects.selectedElement(), nullptr);
    EXPECT_EQ(projects.selectedElement()->resolvedPath, Path(window.files.path() + "/B.c"));
}

TEST_F(SolutionTest, TheDisplayComingBackSelectsTheCurrentEditorsFile)
{
    window.openSolution(writeSolution(QStringLiteral("s.hvProject"), {"A", "B"}), true);
    CodeEdit *a = window.openTextFile(Path(window.files.path() + "/A.c"), 0);
    CodeEdit *b = window.openTextFile(Path(window.files.path() + "/B.c"), 0);
    window.editorFocused(a);
    window.setDisplayEnabled(false);
    // Makes the second editor the current one while the display is off. The tree must hold A.c
    // until the display returns and then move to B.c, without another focus report.
    window.setTrackedFocusWidget(b);
    window.editorFocused(b);
    ASSERT_NE(projects.selectedElement(), nullptr);
    EXPECT_EQ(projects.selectedElement()->resolvedPath, Path(window.files.path() + "/A.c"))
        << "held while the display is off";
    window.setDisplayEnabled(true);
    ASSERT_NE(projects.selectedElement(), nullptr);
    EXPECT_EQ(projects.selectedElement()->resolvedPath, Path(window.files.path() + "/B.c"));
    // Takes back the widget set by hand, so the window does not carry it into its teardown.
    window.setTrackedFocusWidget(nullptr);
}

// A file row stands for its open editor: saving the row saves the editor,
// so that what is compared or merged next is what the user sees.
TEST_F(SolutionTest, SavingAFileRowSavesItsOpenEditor)
{
    window.openSolution(writeSolution(QStringLiteral("s.hvProject"), {"A"}), true);
    const Path file(window.files.path() + "/A.c");
    CodeEdit *edit = window.openTextFile(file, 0);
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("int changed;\n"));
    edit->setModified();
    ProjectItem *row = nullptr;
    // The kind is checked as well as the path, so a row of another kind with the same path is not
    // taken. If nothing matches, row stays null and the assertion ends the test.
    for (ProjectItem *item : projects.allItems())
        if (item->kind() == ProjectItem::FileKind && item->getPath() == file)
            row = item;
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(projects.saveProjectItem(row));
    EXPECT_FALSE(edit->modified());
    QFile read(file.toString());
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_TRUE(read.readAll().startsWith("int changed;"));
}

struct UnsavedCase
{
    const char *name;
    int modified;
    bool listsNames;
};

// Takes only the parameter interface from gtest, because SolutionTest already brings in
// ::testing::Test. Using TestWithParam here would add a second copy of that base.
class UnsavedEdits : public SolutionTest, public ::testing::WithParamInterface<UnsavedCase>
{
};

TEST_P(UnsavedEdits, TheQuestionListsUpToTwentyFiles)
{
    const UnsavedCase &row = GetParam();
    for (int i = 0; i < row.modified; ++i) {
        // The number is padded to two digits, so the files run from f00.c to f19.c or f20.c. The
        // check for f00.c below relies on this.
        CodeEdit *edit = window.openTextFile(
            Path(window.writeFile(QStringLiteral("f%1.c").arg(i, 2, 10, QLatin1Char('0')))), 0);
        edit->setText(QStringLiteral("changed"));
        edit->setModified();
    }
    ScriptedAnswers answers("Cancel");
    // Cancel makes the call return false, and every editor must still be open afterwards.
    EXPECT_FALSE(window.closeAllEditors(true));
    ASSERT_EQ(answers.messages.size(), 1);
    const QString text = answers.messages.first();
    if (row.listsNames) {
        EXPECT_TRUE(text.contains("The following files have been edited but not saved:"));
        EXPECT_TRUE(text.contains("   " + window.files.path() + "/f00.c")) << text.toStdString();
        EXPECT_FALSE(text.contains("Their are"));
    } else {
        EXPECT_TRUE(text.contains(QStringLiteral("Their are %1 files that have been edited but "
                                                 "not saved").arg(row.modified)));
    }
    EXPECT_EQ(window.openEditors().size(), row.modified);
}

// The two rows sit on either side of the limit: 20 files are still listed by name, 21 are only
// counted. The name becomes the end of the test's name, so it must be unique and made of
// characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(Counts, UnsavedEdits,
                         ::testing::Values(UnsavedCase {"Twenty", 20, true},
                                           UnsavedCase {"TwentyOne", 21, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SolutionTest, SaveNoneClosesEveryEditorWithoutSaving)
{
    const QString file = window.writeFile(QStringLiteral("x.c"), "old\n");
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    edit->setText(QStringLiteral("new"));
    edit->setModified();
    ScriptedAnswers answers("Save None");
    // Save None counts as consent: the call returns true as it would after a save, but the file
    // must still hold its old bytes.
    EXPECT_TRUE(window.closeAllEditors(true));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.openEditors().isEmpty());
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("old\n"));
}

// A session that cannot be written (a read-only folder, a full disk): the
// question's Ignore closes the solution without its session and the next one
// opens; Cancel keeps the first one; Retry asks again.
struct UnwritableSessionCase
{
    const char *name;
    // Chooses the obstacle: true fills the scratch disk, false makes it read-only.
    bool fullDisk;
    // One button per question, in order, so the length is also the number of questions expected:
    // Retry then Ignore means two.
    QStringList buttons;
    bool closes;
};

class UnwritableSession : public SolutionTest,
                          public ::testing::WithParamInterface<UnwritableSessionCase>
{
};

TEST_P(UnwritableSession, OnlyCancelKeepsTheSolution)
{
    const UnwritableSessionCase &row = GetParam();
    testsupport::ScratchFileSystem disk(window.files.path());
    const QString first = writeSolution(QStringLiteral("scratch/s.hvProject"), {"A"});
    window.writeFile(QStringLiteral("scratch/A.c"), "int a;\n");
    // Kept outside the scratch folder, so the second solution can still be opened while the first
    // one's disk refuses writes.
    const QString second = writeSolution(QStringLiteral("t.hvProject"), {"B"});
    window.openSolution(first, true);
    ProjectElement *old = projectSystem->solution();
    ASSERT_NE(old, nullptr);
    window.openTextFile(Path(disk.filePath(QStringLiteral("A.c"))), 0);
    // The obstacle comes only after the first solution is open, so that opening succeeds and the
    // write that fails is the session's on closing.
    if (row.fullDisk)
        ASSERT_TRUE(disk.fill());
    else
        ASSERT_TRUE(disk.setReadOnly(true));

    ScriptedAnswers answers(row.buttons);
    QSignalSpy loaded(&window, &ZorvanWindow::solutionLoaded);
    window.openSolution(second, true);
    // Removes the filling before the folder is listed, so that entries() shows just what the
    // window left there.
    disk.empty();
    // Builds a list holding the same heading once per scripted button, so two buttons expect two
    // identical questions.
    EXPECT_EQ(answers.headings, QStringList(row.buttons.size(), "Cannot save session file"));
    if (row.closes) {
        ASSERT_NE(projectSystem->solution(), nullptr);
        EXPECT_EQ(window.solutionFileName(), second);
        EXPECT_EQ(loaded.size(), 1);
    } else {
        EXPECT_EQ(projectSystem->solution(), old);
        EXPECT_EQ(window.solutionFileName(), first);
        EXPECT_EQ(loaded.size(), 0);
        EXPECT_EQ(window.openEditors().size(), 1);
    }
    EXPECT_TRUE(window.displayEnabled());
    // No session and no half-written one was left in the folder.
    EXPECT_EQ(disk.entries(), (QStringList {"A.c", "s.hvProject"}));
    // Lifted only after the folder has been listed; until then the read-only case stays as the
    // window met it.
    disk.setReadOnly(false);
}

// The same failure reached by a plain close, with no second solution waiting. The window goes to
// Welcome only when the answer lets the solution close.
TEST_P(UnwritableSession, ClosingTheSolution)
{
    const UnwritableSessionCase &row = GetParam();
    testsupport::ScratchFileSystem disk(window.files.path());
    window.openSolution(writeSolution(QStringLiteral("scratch/s.hvProject"), {"A"}), true);
    ASSERT_NE(projectSystem->solution(), nullptr);
    if (row.fullDisk)
        ASSERT_TRUE(disk.fill());
    else
        ASSERT_TRUE(disk.setReadOnly(true));
    ScriptedAnswers answers(row.buttons);
    window.closeSolution();
    disk.empty();
    disk.setReadOnly(false);
    EXPECT_EQ(answers.headings.size(), row.buttons.size());
    // Compares two truth values, so one line covers both outcomes: a row that closes needs a null
    // solution, and a Cancel row needs one that is still there.
    EXPECT_EQ(projectSystem->solution() == nullptr, row.closes);
    EXPECT_EQ(window.perspective() == QStringLiteral("Welcome"), row.closes);
}

// The obstacle stays in place while the questions are answered, so a Retry fails again and needs a
// further button after it.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnwritableSession,
    ::testing::Values(
        UnwritableSessionCase {"ReadOnlyIgnore", false, {"Ignore"}, true},
        UnwritableSessionCase {"ReadOnlyRetryThenIgnore", false, {"Retry", "Ignore"}, true},
        UnwritableSessionCase {"ReadOnlyCancel", false, {"Cancel"}, false},
        UnwritableSessionCase {"FullDiskIgnore", true, {"Ignore"}, true},
        UnwritableSessionCase {"FullDiskCancel", true, {"Cancel"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Saving the solution on a full disk, by Save All and by Save As over an
// existing file: the user is told the write failed and why, not that the
// file could not be opened, and the file on disk keeps every byte.
struct FullDiskSaveCase
{
    const char *name;
    const char *target; // in the scratch folder
    QStringList headings; // the questions asked, in turn
    const char *answer;   // the button that answers each
    // A plain function pointer, which the rows fill with lambdas that capture nothing. What they
    // need arrives as arguments: the fixture and the full path of the target.
    void (*save)(SolutionFixture &fixture, const QString &target);
};

class FullDiskSolutionSave : public SolutionTest,
                             public ::testing::WithParamInterface<FullDiskSaveCase>
{
protected:
    // The dialog runner is set through a free function and outlives the test that set it.
    // Resetting it in the destructor also covers a test that an assertion ends early.
    ~FullDiskSolutionSave() override { setFileDialogRunner({}); }
};

TEST_P(FullDiskSolutionSave, SaysTheWriteFailedAndWhyAndKeepsTheFile)
{
    const FullDiskSaveCase &row = GetParam();
    testsupport::ScratchFileSystem disk(window.files.path());
    window.writeFile(QStringLiteral("scratch/A.c"), "int a;\n");
    const QString solution = writeSolution(QStringLiteral("scratch/s.hvProject"), {"A"});
    const QString target = disk.filePath(QString::fromLatin1(row.target));
    // Save All writes to the solution itself, which must not be replaced by the placeholder. Only
    // the Save As row gets a separate file with contents of its own to lose.
    if (target != solution)
        window.writeFile(QStringLiteral("scratch/") + row.target, "<!-- kept -->\n");
    window.openSolution(solution, true);
    ASSERT_NE(projectSystem->solution(), nullptr);
    ProjectElement *file = ProjectSystem::sourceFiles(projectSystem->solution()).first();
    // Makes the solution in memory differ from the file, so an unchanged file afterwards means the
    // old bytes survived and not that the new ones were the same.
    ProjectSystem::setFileName(file, QStringLiteral("renamed.c"), true);
    QFile before(target);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    before.close();
    // Taken before the disk is filled, so the filling does not count among the expected entries.
    const QStringList entries = disk.entries();

    ASSERT_TRUE(disk.fill());
    QSignalSpy messages(&projects, &ProjectWindow::message);
    // The answers live only inside the block below, so what they recorded is copied out before
    // they are destroyed.
    QStringList headings;
    QStringList questions;
    {
        ScriptedAnswers answers(row.answer);
        row.save(*this, target);
        headings = answers.headings;
        questions = answers.messages;
    }
    disk.empty();

    // A mounted scratch disk really runs out of space, while the other form reports the system's
    // text for a file that grew too large. The expected message has to follow whichever is in use.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    const QString said = QStringLiteral("Cannot write %1: %2.").arg(target, reason);
    EXPECT_EQ(headings, row.headings);
    // The question carries the text escaped for HTML, while the message signal checked below
    // carries it plain.
    if (!questions.isEmpty())
        EXPECT_EQ(questions.first(), said.toHtmlEscaped());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first().first().toString(), said);
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), kept);
    // No temporary copy was left beside it.
    EXPECT_EQ(disk.entries(), entries);
}

// Save All goes on to the session after the solution fails, so it asks two questions and the same
// Ignore answers both. Save As stops at the first.
INSTANTIATE_TEST_SUITE_P(
    Commands, FullDiskSolutionSave,
    ::testing::Values(
        FullDiskSaveCase {"SaveAll", "s.hvProject",
                          {"Cannot save solution", "Cannot save session file"}, "Ignore",
                          [](SolutionFixture &fixture, const QString &) {
                              fixture.window.fileSaveAllClicked();
                          }},
        FullDiskSaveCase {"SaveAsOverAnotherFile", "other.hvProject", {"Cannot save solution"},
                          "OK", [](SolutionFixture &fixture, const QString &target) {
                              // Stands in for the file dialog and accepts the target at once. The
                              // target is captured by value because the runner stays installed
                              // after this lambda returns.
                              setFileDialogRunner([target](const FileDialogRequest &) {
                                  FileDialogAnswer answer;
                                  answer.accepted = true;
                                  answer.files = QStringList {target};
                                  return answer;
                              });
                              // Save As is given the tree's first top-level row as the current
                              // item, so the command has something to work on.
                              fixture.projects.tree()->setCurrentItem(
                                  fixture.projects.tree()->firstChild());
                              fixture.projects.saveProjectFileAs();
                          }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
