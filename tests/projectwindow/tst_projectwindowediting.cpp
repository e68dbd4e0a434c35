/*
 * Runs the project window's editing commands (copy, paste, delete, rename, drop, add) on a small
 * solution and compares the project elements, tree rows, undo records and message boxes they
 * leave. The fixture builds the elements first and fills the tree last, so a test that needs the
 * row of a later element refreshes the rows itself. Copy, paste and delete act on the current row,
 * which is why a test selects, calls and then inspects. Where a box may appear, scripted answers
 * stand in for the user and the recorded headings show what was asked. The folder path tests at
 * the end use no window.
 */
#include "common/scriptedanswers.h"
#include "editor/codeedit.h"
#include "foundation/punctuationprovider.h"
#include "foundation/xml/macroexpander.h"
#include "project/projectsystem.h"
#include "treefixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using testsupport::TestOption;
using testsupport::TreeFixture;

namespace {

// A solution in the temporary folder with the projects "app" (folder app)
// and "lib" (folder lib); app holds the folder "src" with src/a.c.
class EditingTest : public ::testing::Test, public TreeFixture
{
protected:
    // The order counts: the options are connected before any element exists, and the tree is
    // filled when the elements are complete, so that select and itemOf find a row for the
    // solution, both projects, src and a.c.
    EditingTest()
    {
        // Tests compare texts such as Project 'app' letter for letter, which needs plain quotes.
        // The provider is one object shared by the whole test program, so the destructor switches
        // it back.
        PunctuationProvider::instance().setTypographic(false);
        env.settings.projectTree.confirmPropertyRemoval = &confirmRemoval.value;
        env.settings.pathMacroNames = &macroNames.value;
        solution = project.newSolution(root + QStringLiteral("/s.hvProject"), QStringLiteral("S"));
        app = ProjectHost::addProject(solution, QStringLiteral("app"));
        lib = ProjectHost::addProject(solution, QStringLiteral("lib"));
        const PropertyClass *directory = project.roleClass(ProjectSystem::ProjectDirectoryRole);
        ProjectHost::setValue(app, QStringLiteral("Common"), directory, QStringLiteral("app"));
        ProjectHost::setValue(lib, QStringLiteral("Common"), directory, QStringLiteral("lib"));
        folder = ProjectHost::addFolder(app, QStringLiteral("src"));
        file = ProjectHost::addFile(folder, QStringLiteral("src/a.c"));
        write(QStringLiteral("app/src/a.c"), "int a;\n");
        fillTree(solution);
    }
    // Puts back state that outlives the test. MyLib is removed here and not in the one test that
    // inserts it, so that it goes even when an ASSERT ends that test early.
    ~EditingTest() override
    {
        PunctuationProvider::instance().setTypographic(true);
        MacroExpander::instance()->globalMacros.remove(QStringLiteral("MyLib"));
    }



    TestOption confirmRemoval { QStringLiteral("Project Explorer/Confirm Property Removal"), true };
    TestOption macroNames { QStringLiteral("Project Explorer/Path Macros"), PropertyClass::Text };
    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
    ProjectElement *lib = nullptr;
    ProjectElement *folder = nullptr;
    ProjectElement *file = nullptr;
};

// ---- paste ----

struct PasteNameRow
{
    // Becomes part of the test's name, so it must be unique in its table and hold nothing but
    // letters, digits and underscores.
    const char *name;
    QStringList taken;
    const char *expected;
};

class PasteNameTest : public EditingTest, public ::testing::WithParamInterface<PasteNameRow>
{
};

// The first copy name carries no number and counting starts at 2: with src and Copy of src taken,
// the pasted folder is called Copy (2) src.
TEST_P(PasteNameTest, AFolderTakesTheFirstFreeName)
{
    for (const QString &name : GetParam().taken)
        ProjectHost::addFolder(lib, name);
    select(folder);
    window.copy();
    select(lib);
    window.paste();
    // A pasted element goes after the children already there, so the last name is the new one.
    EXPECT_EQ(childNames(lib).last(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PasteNameTest,
    ::testing::Values(PasteNameRow { "Free", {}, "src" },
                      PasteNameRow { "Taken", { "src" }, "Copy of src" },
                      PasteNameRow { "CopyTaken", { "src", "Copy of src" }, "Copy (2) src" },
                      PasteNameRow { "TwoTaken", { "src", "Copy of src", "Copy (2) src" },
                                     "Copy (3) src" }),
    [](const auto &info) { return std::string(info.param.name); });

// Both pastes use the same clipboard element. The first takes the name src, which forces the
// second to Copy of src, and each leaves one Insertion record, so two undos empty lib again.
TEST_F(EditingTest, PastingTwiceRenamesOnlyTheSecondAndBothUndo)
{
    select(folder);
    window.copy();
    select(lib);
    window.paste();
    window.paste(); // the current row is still lib
    EXPECT_EQ(childNames(lib), QStringList({ "src", "Copy of src" }));
    ASSERT_EQ(window.undoList().size(), 2);
    EXPECT_EQ(window.undoList().last().kind, ProjectWindow::UndoRecord::Insertion);
    window.undo();
    window.undo();
    EXPECT_TRUE(childNames(lib).isEmpty());
}

// The file on disk is not copied; the new element refers to the old file by a name that fits its
// new project. Seen from root/lib, root/app/src/a.c is ../app/src/a.c, which resolves to the same
// path as before.
TEST_F(EditingTest, AFileOfASiblingProjectIsNamedFromTheNewProject)
{
    select(file);
    window.copy();
    select(lib);
    window.paste();
    // Skips children of other kinds. Without a file among them the loop ends on null, which the
    // ASSERT catches before the pointer is used.
    ProjectElement *pasted = lib->firstChildElement();
    while (pasted && pasted->kind != ProjectElement::File)
        pasted = pasted->nextSiblingElement();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->getFileName(), "../app/src/a.c");
    EXPECT_EQ(ProjectSystem::elementPath(pasted, "Common").toString(), root + "/app/src/a.c");
}

// A file cannot hold children, so the paste goes to its parent, lib. The files inside the folder
// are renamed too: inc/b.h below root/app becomes ../app/inc/b.h below root/lib.
TEST_F(EditingTest, AFolderPastedOnAFileLandsInItsParentWithItsFilesRebased)
{
    ProjectElement *inc = ProjectHost::addFolder(app, QStringLiteral("inc"));
    ProjectHost::addFile(inc, QStringLiteral("inc/b.h"));
    ProjectElement *libFile = ProjectHost::addFile(lib, QStringLiteral("l.c"));
    int count = 0;
    // inc and l.c were added after the fixture filled the tree and need rows before they can be
    // selected. The old rows are cleared first so that the solution is not listed twice.
    window.tree()->clear();
    window.buildItems(solution, nullptr, nullptr, 0, count);
    select(inc);
    window.copy();
    select(libFile);
    window.paste();
    EXPECT_EQ(childNames(lib), QStringList({ "l.c", "inc" }));
    ProjectElement *pasted = ProjectSystem::findChild(lib, QStringLiteral("inc"));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->firstChildElement()->getFileName(), "../app/inc/b.h");
    // The row has to follow the element: it belongs under lib, not under the file row that was
    // current during the paste.
    EXPECT_EQ(itemOf(pasted)->parent(), itemOf(lib));
}

// The duplicate is looked for in the whole project: a.c lies in src, while the paste goes to app
// itself, and the question still comes. Answering No leaves neither an element nor an undo record.
TEST_F(EditingTest, PastingAFileAlreadyInTheProjectAsksAndNoKeepsItOut)
{
    select(file);
    window.copy();
    ScriptedAnswers answers(QStringList { "No" });
    select(app);
    window.paste();
    EXPECT_EQ(answers.headings, QStringList({ "File exists in project" }));
    EXPECT_EQ(childNames(app), QStringList({ "src" }));
    EXPECT_TRUE(window.undoList().isEmpty());
}

// The answer depends on the clipboard's element as well as on the current row: a solution refuses
// a folder but accepts a project.
TEST_F(EditingTest, WhatMayBePastedWhere)
{
    select(folder);
    window.copy();
    select(solution);
    EXPECT_FALSE(window.canPaste());
    select(app);
    window.copy();
    select(solution);
    EXPECT_TRUE(window.canPaste());
    EXPECT_FALSE(window.canCopy()) << "the loaded solution is not copied";
}

TEST_F(EditingTest, CopyingAgainReplacesTheClipboardElement)
{
    select(folder);
    window.copy();
    const ProjectElement *first = window.clipboardElement();
    select(file);
    window.copy();
    EXPECT_NE(window.clipboardElement(), first);
    EXPECT_EQ(window.clipboardElement()->kind, ProjectElement::File);
    // The directory of the project copied from is kept beside the element, as the starting point
    // for the element's relative file names.
    EXPECT_EQ(window.clipboardDirectory(), root + "/app");
}

// ---- delete ----

TEST_F(EditingTest, DeletingAProjectAsksAndNoKeepsIt)
{
    ScriptedAnswers answers(QStringList { "No" });
    select(app);
    window.del();
    ASSERT_EQ(answers.headings, QStringList({ "Confirm removal" }));
    // The message puts quotes around the row's label, and the label already has quotes around the
    // name, hence the doubled ones.
    EXPECT_TRUE(answers.messages.first().contains(
        "remove the project 'Project 'app'' and all its contents?"));
    EXPECT_EQ(childNames(solution), QStringList({ "app", "lib" }));
}

// The loaded solution's row holds the project system's root: cut and remove
// refuse it themselves, whatever the commands' states say, and the solution
// still closes once.
struct SolutionRowCommand
{
    const char *name;
    void (ProjectWindow::*command)();
};

class SolutionRowRefusal : public EditingTest,
                           public ::testing::WithParamInterface<SolutionRowCommand>
{
};

TEST_P(SolutionRowRefusal, TheRowAndTheRootStay)
{
    ScriptedAnswers answers(QStringList {});
    select(solution);
    (window.*GetParam().command)();
    EXPECT_EQ(project.solution(), solution);
    EXPECT_EQ(window.tree()->firstChild(), itemOf(solution));
    EXPECT_EQ(itemOf(solution)->element(), solution);
    EXPECT_FALSE(window.isDetached(itemOf(solution)));
    EXPECT_TRUE(window.undoList().isEmpty());
    EXPECT_EQ(childNames(solution), QStringList({ "app", "lib" }));
    // Closing after the refusal proves that project and tree still agree: both must end up empty.
    window.closeSolution();
    EXPECT_EQ(project.solution(), nullptr);
    EXPECT_EQ(window.tree()->firstChild(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SolutionRowRefusal,
    ::testing::Values(SolutionRowCommand { "Cut", &ProjectWindow::cut },
                      SolutionRowCommand { "Remove", &ProjectWindow::removeSelectedItem }),
    [](const auto &info) { return std::string(info.param.name); });

// The order matters: deleting a.c first leaves src empty, and an empty folder goes without a
// question. Each deletion adds one undo record.
TEST_F(EditingTest, DeletingAFileOrAnEmptyFolderAsksNothing)
{
    ScriptedAnswers answers(QStringList {});
    select(file);
    window.del();
    select(folder);
    window.del();
    EXPECT_TRUE(childNames(app).isEmpty());
    EXPECT_EQ(window.undoList().size(), 2);
}

TEST_F(EditingTest, DeletingAConfigurationRowRemovesEverySettingAndTheRow)
{
    PropertyClass *defines = project.newClass(QStringLiteral("defines"), PropertyClass::Text);
    PropertyClass *flags = project.newClass(QStringLiteral("flags"), PropertyClass::Text);
    ProjectHost::setValue(app, QStringLiteral("Debug"), defines, QStringLiteral("A"));
    ProjectHost::setValue(app, QStringLiteral("Debug"), flags, QStringLiteral("-O"));
    // The Debug values were set after the tree was filled, so app's configuration rows are made
    // anew to get one for Debug.
    window.rebuildPropertyGroupItems(itemOf(app));
    ProjectItem *group = nullptr;
    for (ProjectItem *item : window.allItems())
        if (item->kind() == ProjectItem::ConfigurationKind && item->text(0) == "Debug")
            group = item;
    ASSERT_NE(group, nullptr);
    window.tree()->setCurrentItem(group);
    EXPECT_TRUE(window.canDelete());
    // One answer is enough, because a single box covers the two settings under the row.
    ScriptedAnswers answers(QStringList { "Yes" });
    window.del();
    EXPECT_EQ(answers.headings, QStringList({ "Confirm multiple property removal" }));
    QString value;
    EXPECT_FALSE(app->configurationValue("Debug", "defines", value));
    EXPECT_FALSE(app->configurationValue("Debug", "flags", value));
    // The rows are searched again and the old pointer is left alone, since the deletion may have
    // destroyed the row it points to.
    for (ProjectItem *item : window.allItems())
        EXPECT_FALSE(item->kind() == ProjectItem::ConfigurationKind && item->text(0) == "Debug");
}

// ---- rename ----

struct RenameRow
{
    const char *name;
    const char *text;
    const char *heading; // the box shown, or none
    const char *message;
    const char *nameAfter;
    int records;
};

class RenameTest : public EditingTest, public ::testing::WithParamInterface<RenameRow>
{
};

// Plays an edit in the tree: the typed text is put into the row, then itemRenamed is told. The row
// must end up with the label built from the element's name, so typing core gives Project 'core',
// while a refused lib puts Project 'app' back.
TEST_P(RenameTest, TheNewNameIsCheckedAgainstTheSiblings)
{
    ScriptedAnswers answers(GetParam().heading ? QStringList { "OK" } : QStringList {});
    ProjectItem *item = itemOf(app);
    item->setText(0, QString::fromUtf8(GetParam().text));
    window.itemRenamed(item, 0);
    EXPECT_EQ(answers.headings,
              GetParam().heading ? QStringList { GetParam().heading } : QStringList {});
    if (GetParam().message)
        EXPECT_TRUE(answers.messages.first().contains(GetParam().message));
    EXPECT_EQ(app->name(), GetParam().nameAfter);
    EXPECT_EQ(item->text(0), QStringLiteral("Project '%1'").arg(GetParam().nameAfter));
    EXPECT_EQ(window.undoList().size(), GetParam().records);
}

// A name does not clash with its own project, so Unchanged shows no box. Empty text is dropped
// without a box as well, and neither case leaves an undo record.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(RenameRow { "Free", "core", nullptr, nullptr, "core", 1 },
                      RenameRow { "Sibling", "lib", "Rename error", "lib is already in use", "app", 0 },
                      RenameRow { "Unchanged", "app", nullptr, nullptr, "app", 0 },
                      RenameRow { "Empty", "", nullptr, nullptr, "app", 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditingTest, RenamingAProjectRemapsTheProjects)
{
    ProjectItem *item = itemOf(lib);
    item->setText(0, QStringLiteral("core"));
    window.itemRenamed(item, 0);
    // Projects are also found by name through this map, so a rename has to move the entry to the
    // new key.
    EXPECT_TRUE(solution->projects.contains("core"));
    EXPECT_FALSE(solution->projects.contains("lib"));
    window.undo();
    EXPECT_EQ(lib->name(), "lib");
}

// ---- drops ----

TEST_F(EditingTest, FilesAndAFolderDroppedOnAFileGoToItsParentInNameOrder)
{
    const QString z = write(QStringLiteral("in/z.c"), "z");
    const QString b = write(QStringLiteral("in/b.c"), "b");
    write(QStringLiteral("in/m/one.c"), "1");
    QMimeData data;
    // Listed out of order on purpose. The drop on a.c goes to its parent src, whose children must
    // come out as a.c, b.c, m, z.c.
    data.setUrls({ QUrl::fromLocalFile(z), QUrl::fromLocalFile(root + "/in/m"),
                   QUrl::fromLocalFile(b) });
    ScriptedAnswers answers(QStringList {});
    window.dropOn(itemOf(file), &data);
    EXPECT_EQ(childNames(folder), QStringList({ "a.c", "b.c", "m", "z.c" }));
    ProjectElement *dynamic = ProjectSystem::findChild(folder, QStringLiteral("m"));
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(project.isDynamicFolder(dynamic));
    // one.c was not among the dropped paths; it is there because a dynamic folder takes its
    // contents from the disk.
    EXPECT_EQ(childNames(dynamic), QStringList({ "one.c" }));
    // Dropped again: the files are there already and are skipped silently.
    data.setUrls({ QUrl::fromLocalFile(b) });
    window.dropOn(itemOf(file), &data);
    EXPECT_EQ(childNames(folder).count("b.c"), 1);
}

// Moving src into src/sub would make the folder its own descendant and cut both off from app, so
// the drop must change nothing and record nothing.
TEST_F(EditingTest, AFolderDroppedOnItsOwnSubfolderStays)
{
    ProjectElement *sub = ProjectHost::addFolder(folder, QStringLiteral("sub"));
    window.addFileItems(itemOf(folder));
    ASSERT_NE(itemOf(sub), nullptr);
    select(folder);
    QMimeData data;
    data.setData(ProjectWindow::itemMimeType(), "src");
    window.dropOn(itemOf(sub), &data);
    EXPECT_EQ(folder->parentElement(), app);
    EXPECT_TRUE(window.undoList().isEmpty());
}

TEST_F(EditingTest, ARowDraggedOntoAnotherProjectMoves)
{
    select(folder);
    QMimeData data;
    data.setData(ProjectWindow::itemMimeType(), "src");
    window.dropOn(itemOf(lib), &data);
    EXPECT_TRUE(childNames(app).isEmpty());
    EXPECT_EQ(childNames(lib), QStringList({ "src" }));
    // A move between projects leaves two undo records, where a paste leaves one.
    EXPECT_EQ(window.undoList().size(), 2);
}

// ---- adding ----

TEST_F(EditingTest, AnAbsolutePathIsStoredRelativeToTheProject)
{
    const QString path = write(QStringLiteral("app/src/b.c"), "b");
    ProjectItem *item = window.addFileToProject(itemOf(app), path, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->element()->getFileName(), "src/b.c");
    EXPECT_EQ(window.tree()->currentItem(), item);
}

TEST_F(EditingTest, APathMacroThatHoldsTheFileWins)
{
    MacroExpander::instance()->globalMacros.insert(QStringLiteral("MyLib"), root + "/opt/lib");
    // No macro called Other is defined here, so a listed name without a value has to be passed
    // over.
    macroNames.value.setValue(QStringLiteral("Other;MyLib"));
    ProjectItem *item = window.addFileToProject(itemOf(app), root + "/opt/lib/x/y.c", false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->element()->getFileName(), "$(MyLib)/x/y.c");
}

// The filter lists extensions without their dots. x.c matches the c in c;h, so the file lands in
// Sources although it was added on the row of lib.
TEST_F(EditingTest, AFileGoesToTheFolderWhoseFilterListsItsExtension)
{
    ProjectElement *sources = ProjectHost::addFolder(lib, QStringLiteral("Sources"));
    sources->setProperty(QStringLiteral("filter"), QStringLiteral("c;h"));
    window.addFileItems(itemOf(lib));
    ProjectItem *item = window.addFileToProject(itemOf(lib), root + "/lib/x.c", false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->element()->parentElement(), sources);
    EXPECT_EQ(item->parent(), itemOf(sources));
}

// The last argument decides how a duplicate is treated: true skips it silently, false asks. Both
// calls return null, and the single No is used up by the second.
TEST_F(EditingTest, ADuplicateIsSkippedQuietlyOrAskedAbout)
{
    ScriptedAnswers answers(QStringList { "No" });
    EXPECT_EQ(window.addFileToProject(itemOf(app), root + "/app/src/a.c", true), nullptr);
    EXPECT_TRUE(answers.headings.isEmpty());
    EXPECT_EQ(window.addFileToProject(itemOf(app), root + "/app/src/a.c", false), nullptr);
    EXPECT_EQ(answers.headings, QStringList({ "File already in project" }));
}

TEST_F(EditingTest, TheCodeEditorAddsItsFileToTheNamedProject)
{
    const QString path = write(QStringLiteral("lib/z.c"), "int z;\n");
    CodeEdit edit;
    edit.setFileName(path);
    edit.addFileToProject(QStringLiteral("nosuch"));
    EXPECT_TRUE(childNames(lib).isEmpty());
    edit.addFileToProject(QStringLiteral("lib"));
    EXPECT_EQ(childNames(lib), QStringList({ "z.c" }));
    auto *current = dynamic_cast<ProjectItem *>(window.tree()->currentItem());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->element()->parentElement(), lib);
}

// The contents of a dynamic folder come from the disk, so a new file cannot be put there by hand;
// a project or an ordinary folder accepts one.
TEST_F(EditingTest, NewFilesGoIntoProjectsAndPlainFoldersOnly)
{
    ProjectElement *dynamic = ProjectHost::addFolder(app, QStringLiteral("gen"));
    dynamic->setProperty(QStringLiteral("dynamic_path"), QStringLiteral("gen"));
    window.addFileItems(itemOf(app));
    const struct
    {
        ProjectElement *element;
        bool allowed;
    } rows[] = { { app, true }, { folder, true }, { dynamic, false }, { file, false },
                 { solution, false } };
    for (const auto &row : rows) {
        select(row.element);
        EXPECT_EQ(window.newFileAllowed(), row.allowed) << row.element->name().toStdString();
    }
}

TEST_F(EditingTest, AFolderNameInUseIsRefused)
{
    ScriptedAnswers answers(QStringList { "OK" });
    window.addFolderToProject(itemOf(app), QStringLiteral("src"), QString(), QString(), false,
                              QString());
    EXPECT_EQ(answers.headings, QStringList({ "Folder Name in use" }));
    EXPECT_EQ(childNames(app), QStringList({ "src" }));
}

TEST_F(EditingTest, TheProjectFolderAsDynamicFolderIsStoredAsDot)
{
    window.addFolderToProject(itemOf(app), QStringLiteral("all"), root + "/app", QStringLiteral("*.c"),
                              true, QString());
    ProjectElement *all = ProjectSystem::findChild(app, QStringLiteral("all"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->property(QStringLiteral("dynamic_path")), ".");
    // Nothing lies directly in root/app, so src shows that the search went into the subfolders and
    // found a.c there.
    EXPECT_EQ(childNames(all), QStringList({ "src" }));
}

// The element keeps its absolute name until the copy is on disk. After the failed attempt it still
// names elsewhere/c.c; after the good one it is c.c, relative to root/app.
TEST_F(EditingTest, CopyingAFileInRepointsOnlyAfterACheckedWrite)
{
    const QString outside = write(QStringLiteral("elsewhere/c.c"), "c");
    ProjectElement *element = ProjectHost::addFile(app, outside);
    // A folder where the copy would go: the write fails, and says why.
    QDir().mkpath(root + "/app/c.c");
    {
        ScriptedAnswers answers("OK");
        EXPECT_FALSE(window.copyFileToProjectDirectory(element));
        EXPECT_EQ(answers.headings, QStringList({ "Copy Failed" }));
        // What follows the colon is the system's reason, so the beginning is all that is compared.
        EXPECT_TRUE(answers.messages.value(0).startsWith("Cannot write " + root + "/app/c.c: "))
            << answers.messages.value(0).toStdString();
    }
    EXPECT_EQ(element->getFileName(), outside);
    QDir(root + "/app/c.c").removeRecursively();
    EXPECT_TRUE(window.copyFileToProjectDirectory(element));
    EXPECT_EQ(element->getFileName(), "c.c");
    QFile copied(root + "/app/c.c");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "c");
}

TEST_F(EditingTest, AMissingSourceIsReported)
{
    ProjectElement *element = ProjectHost::addFile(app, root + "/gone.c");
    ScriptedAnswers answers(QStringList { "OK" });
    EXPECT_FALSE(window.copyFileToProjectDirectory(element));
    EXPECT_EQ(answers.headings, QStringList({ "Open Failed" }));
    EXPECT_EQ(element->getFileName(), root + "/gone.c");
}

TEST_F(EditingTest, CopyFullPathUsesSlashes)
{
    select(file);
    window.copyFullPath();
    EXPECT_EQ(QApplication::clipboard()->text(), root + "/app/src/a.c");
}

struct FolderPathRow
{
    const char *name;
    const char *text;
    const char *expected;
};

class FolderPathTest : public ::testing::TestWithParam<FolderPathRow>
{
};

TEST_P(FolderPathTest, Normalised)
{
    QString text = QString::fromUtf8(GetParam().text);
    ProjectWindow::normaliseFolderPath(text);
    EXPECT_EQ(text, GetParam().expected);
}

// Slashes at either end go and runs of them shrink to one: /a//b///c/ becomes a/b/c. A lone slash
// leaves an empty string, so callers must be ready for that.
INSTANTIATE_TEST_SUITE_P(Paths, FolderPathTest,
                         ::testing::Values(FolderPathRow { "Doubled", "/a//b///c/", "a/b/c" },
                                           FolderPathRow { "Plain", "a/b", "a/b" },
                                           FolderPathRow { "Root", "/", "" }),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
