// The project window's new-folder command and dialog, flag colours, the
// perspective switch, the clean of outputs after tree edits and the quick
// view's window group.
#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "editor/codeedit.h"
#include "gui/fileselectorcombobox.h"
#include "gui/qt3/q3action.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/windowgroup.h"
#include "project/projectsystem.h"
#include "projectwindow/newfolderdialog.h"
#include "treefixture.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using testsupport::TestOption;
using testsupport::TreeFixture;

namespace {

// The solution S with project app (folder app) holding the folder src with
// src/a.c; every clean build the tree asks for is recorded.
class CommandsTest : public ::testing::Test, public TreeFixture
{
protected:
    // The tree is filled once the elements exist, so that they get rows. The record of builds is
    // cleared last, so that a test sees just the builds it caused itself.
    CommandsTest()
    {
        // The settings keep a pointer to the option's value, so a test can change cleanFlag later
        // and the window sees the new value.
        env.settings.projectTree.cleanAddsFlag1024 = &cleanFlag.value;
        solution = project.newSolution(root + QStringLiteral("/s.hvProject"), QStringLiteral("S"));
        app = ProjectHost::addProject(solution, QStringLiteral("app"));
        ProjectHost::setValue(app, QStringLiteral("Common"),
                              project.roleClass(ProjectSystem::ProjectDirectoryRole),
                              QStringLiteral("app"));
        folder = ProjectHost::addFolder(app, QStringLiteral("src"));
        file = ProjectHost::addFile(folder, QStringLiteral("src/a.c"));
        write(QStringLiteral("app/src/a.c"), "int a;\n");
        fillTree(solution);
        project.built.clear();
    }

    // Off by default, so the flags expected in tests that leave it alone are the plain 7 and 23.
    TestOption cleanFlag { QStringLiteral("Project Explorer/Clean Adds 1024"), false };
    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
    ProjectElement *folder = nullptr;
    ProjectElement *file = nullptr;
};

// ---- new folder ----

TEST_F(CommandsTest, TheNewFolderDialogStartsWithAPlainNewFolder)
{
    NewFolderDialog dialog;
    EXPECT_EQ(dialog.windowTitle().contains(QStringLiteral("New Folder")), true);
    EXPECT_EQ(dialog.objectName(), "NewFolderDialog");
    EXPECT_EQ(dialog.folderName(), "New Folder");
    EXPECT_TRUE(dialog.nameEdit()->hasSelectedText());
    EXPECT_EQ(dialog.sourceFolder(), "");
    EXPECT_EQ(dialog.filter(), "");
    EXPECT_EQ(dialog.exclude(), "");
    EXPECT_FALSE(dialog.recurse());
    EXPECT_EQ(dialog.sourceFolderChooser()->mode(), 1);
    EXPECT_EQ(dialog.sourceFolderChooser()->objectName(), "NewDynamicFolderDir:flat");
}

// One run of the dialog: the row it starts from, what is entered, how it is closed and which
// element should hold the new folder.
struct NewFolderCase
{
    const char *name;
    bool onFile; // the current row is src/a.c, else the project
    bool accept;
    const char *folderName;
    bool dynamic; // a source folder is given
    const char *expectedParent; // "" when nothing is added
};

class NewFolder : public CommandsTest, public ::testing::WithParamInterface<NewFolderCase>
{
};

TEST_P(NewFolder, AddsWhatTheDialogSays)
{
    const NewFolderCase &c = GetParam();
    // Two files with different suffixes lie in the source folder, so that the *.c filter has
    // something to leave out: g.c is listed and g.h is not.
    write(QStringLiteral("app/gen/g.c"), "int g;\n");
    write(QStringLiteral("app/gen/g.h"), "");
    const QString sourceFolder = root + QStringLiteral("/app/gen");
    select(c.onFile ? file : app);
    WhenModal<NewFolderDialog> answer([&](NewFolderDialog *dialog) {
        dialog->nameEdit()->setText(QLatin1String(c.folderName));
        if (c.dynamic) {
            dialog->sourceFolderChooser()->setText(sourceFolder);
            dialog->filterEdit()->setText(QStringLiteral("*.c"));
        }
        c.accept ? dialog->accept() : dialog->reject();
    });
    window.newFolderClicked();
    EXPECT_EQ(answer.seen, 1);
    ProjectElement *made = nullptr;
    // Looks under all three candidates, not just the expected one, so a folder put in the wrong
    // place fails on the parent's name. The file is searched too, since a folder must not end up
    // beneath the selected file.
    for (ProjectElement *parent : { app, folder, file })
        if (ProjectElement *child = ProjectSystem::findChild(parent, QLatin1String(c.folderName)))
            if (child->kind == ProjectElement::Folder) {
                EXPECT_EQ(parent->name(), QLatin1String(c.expectedParent));
                made = child;
            }
    // After a cancel there must be no folder and also no undo step.
    if (QLatin1String(c.expectedParent).isEmpty()) {
        EXPECT_EQ(made, nullptr);
        EXPECT_TRUE(window.undoList().isEmpty());
        return;
    }
    ASSERT_NE(made, nullptr);
    ASSERT_NE(itemOf(made), nullptr);
    // A source folder makes the result dynamic, with its children taken from disk; without one the
    // folder starts empty.
    EXPECT_EQ(project.isDynamicFolder(made), c.dynamic);
    EXPECT_EQ(childNames(made), c.dynamic ? QStringList { "g.c" } : QStringList());
}

// With the file selected the folder goes into src, the file's parent, and not directly into the
// project.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewFolder,
    ::testing::Values(NewFolderCase { "PlainOnTheProject", false, true, "docs", false, "app" },
                      NewFolderCase { "DynamicOnTheProject", false, true, "gen", true, "app" },
                      NewFolderCase { "OnAFileGoesToItsFolder", true, true, "inner", false, "src" },
                      NewFolderCase { "CancelAddsNothing", false, false, "docs", false, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// Without a current row the command stops before the dialog: the handler would accept it, but it
// is never called and the project keeps its single child.
TEST_F(CommandsTest, NoNewFolderWithoutACurrentRow)
{
    window.tree()->setCurrentItem(nullptr);
    WhenModal<NewFolderDialog> answer([](NewFolderDialog *dialog) { dialog->accept(); });
    window.newFolderClicked();
    EXPECT_EQ(answer.seen, 0);
    EXPECT_EQ(childNames(app), QStringList { "src" });
}

// ---- flags and perspective ----

TEST_F(CommandsTest, FlagColoursAreSetAndClearedInCommon)
{
    PropertyClass *flag = project.newClass(QStringLiteral("flag_color"), PropertyClass::Text);
    // setFlag stores the colour in the class that holds this role, so the role has to be assigned
    // first.
    project.setRoleClass(ProjectSystem::FileFlagColorRole, flag);
    select(file);
    window.setFlag(QStringLiteral("Green"));
    EXPECT_EQ(configurationPropertyValue(file, flag, QStringLiteral("Common")), "Green");
    // The row is marked for a refresh of its property group, so the new colour does not stay in
    // the element alone.
    EXPECT_TRUE(itemOf(file)->refreshFlags & ProjectItem::PropertyGroupRefresh);
    window.setFlag(QStringLiteral("Clear"));
    // Null, not an empty string: clearing removes the value from the element.
    EXPECT_TRUE(configurationPropertyValue(file, flag, QStringLiteral("Common")).isNull());
    // Clearing what is not set changes nothing and does not fail.
    window.setFlag(QStringLiteral("Clear"));
    EXPECT_TRUE(configurationPropertyValue(file, flag, QStringLiteral("Common")).isNull());
    // No selection: nothing is set.
    window.tree()->setCurrentItem(nullptr);
    window.setFlag(QStringLiteral("Red"));
    EXPECT_TRUE(configurationPropertyValue(file, flag, QStringLiteral("Common")).isNull());
}

TEST_F(CommandsTest, ThePropertiesCommandFollowsThePerspectiveWithoutRunning)
{
    auto *properties = new Q3Action(&host, "ProjectProperties", true);
    // Counts toggled signals. The state changes several times below, and a count of zero shows
    // that the switch follows the perspective without starting the command behind it.
    int ran = 0;
    QObject::connect(properties, &Q3Action::toggled, [&ran] { ++ran; });
    // The last pair differs from the first in the case of one letter and must turn the switch off,
    // so the name is compared exactly.
    for (const auto &[perspective, on] : { std::pair { "Properties", true }, { "Debug", false },
                                           { "Properties", true }, { "properties", false } }) {
        window.setPerspective(QLatin1String(perspective));
        EXPECT_EQ(properties->isOn(), on) << perspective;
    }
    EXPECT_EQ(ran, 0);
    // Signals must not be left blocked, or a later toggle by the user would do nothing.
    EXPECT_FALSE(properties->signalsBlocked());
}

// Without source control a saved file changes nothing the tree shows: the
// tree is not refreshed (which would also set the commands' states again).
TEST_F(CommandsTest, ASaveWithoutSourceControlLeavesTheTreeAlone)
{
    select(file);
    auto *properties = new Q3Action(&host, "ProjectProperties", false);
    // The disabled action serves as a marker. A refresh would enable it, so finding it still
    // disabled after the save shows that no refresh took place; the explicit refresh at the end
    // proves that the marker works.
    properties->setEnabled(false);
    ASSERT_FALSE(window.sourceControlActive());
    emit project.fileSaved(Path(root + QStringLiteral("/app/src/a.c")));
    EXPECT_FALSE(properties->isEnabled());
    // A refresh asked for does set them.
    window.refresh(false);
    EXPECT_TRUE(properties->isEnabled());
}

// A file element names the editor it opens with; without the setting the
// file opens by its type.
TEST_F(CommandsTest, OpeningAFileUsesItsOpenWithSetting)
{
    const QString path = root + QStringLiteral("/app/src/a.c");
    select(file);
    window.open();
    ASSERT_FALSE(host.opened.isEmpty());
    EXPECT_EQ(host.opened.last(), path);
    ProjectHost::setValue(file, QStringLiteral("Common"),
                          project.findPropertyClass(QStringLiteral("file_open_with")),
                          QStringLiteral("Binary Editor"));
    // The host records the path, followed by the editor's name when one was asked for, so the same
    // file opened twice gives two different entries.
    window.open();
    EXPECT_EQ(host.opened.last(), path + QStringLiteral(" Binary Editor"));
}

// ---- cleaning outputs ----

struct CleanCase
{
    const char *name;
    bool with1024;
};

class CleanOutputs : public CommandsTest, public ::testing::WithParamInterface<CleanCase>
{
};

// A record is the element's name and its flags. With false the file is cleaned with 7 and then its
// project with 23; with true the file's own clean is left out. For the project itself, true gives
// a single entry.
TEST_P(CleanOutputs, TheElementThenItsProject)
{
    cleanFlag.value.setValue(GetParam().with1024 ? QStringLiteral("Yes") : QStringLiteral("No"));
    // Neither 7 nor 23 contains the bit 1024, so the OR simply adds it: 7 becomes 1031 and 23
    // becomes 1047.
    const unsigned extra = GetParam().with1024 ? 1024 : 0;
    const QString element = QStringLiteral("a.c ") + QString::number(7 | extra);
    const QString project23 = QStringLiteral("app ") + QString::number(23 | extra);
    window.cleanElementOutputs(file, false);
    EXPECT_EQ(project.built, QStringList({ element, project23 }));
    project.built.clear();
    window.cleanElementOutputs(file, true);
    EXPECT_EQ(project.built, QStringList({ project23 }));
    project.built.clear();
    window.cleanElementOutputs(app, true);
    EXPECT_EQ(project.built, QStringList({ project23 }));
}

INSTANTIATE_TEST_SUITE_P(Flags, CleanOutputs,
                         ::testing::Values(CleanCase { "Plain", false }, CleanCase { "With1024", true }),
                         [](const auto &info) { return std::string(info.param.name); });

// Excluding and removing the file clean just the project, while pasting cleans the file first and
// then the project. The record is emptied between the steps so that each list belongs to one edit.
TEST_F(CommandsTest, EditsCleanTheOutputsTheyChange)
{
    select(file);
    window.excludeFromBuild(true);
    EXPECT_EQ(project.built, QStringList({ "app 23" }));
    project.built.clear();
    window.copy();
    select(folder);
    {
        // The block limits the scripted answer to the paste, which asks about the duplicate
        // because the file is pasted into the folder it came from.
        ScriptedAnswers yes("&Yes"); // the file is in the project already
        window.paste();
    }
    EXPECT_EQ(project.built, QStringList({ "a.c 7", "app 23" }));
    project.built.clear();
    select(file);
    window.removeSelectedItem();
    EXPECT_EQ(project.built, QStringList({ "app 23" }));
}

// ---- quick view ----

TEST_F(CommandsTest, QuickViewShowsTheFileInTheQuickViewGroup)
{
    auto *group = new WindowGroup(&host, "QuickView");
    // The group has to be set before quickView, which puts the new editor into it.
    host.setOppositeEditorGroup(group);
    select(file);
    window.quickView();
    ASSERT_EQ(host.editors.size(), 1u);
    // Release gives up the host's ownership without deleting the editor; otherwise both the host
    // and the group would delete it. The size check above makes back() valid.
    CodeEdit *editor = host.editors.back().release(); // the group owns it now
    EXPECT_EQ(WindowGroup::of(editor), group);
    EXPECT_EQ(group->currentWindow(), editor);
    // Other rows show nothing.
    select(folder);
    window.quickView();
    // The count stays at the one file opened before, so the folder row opened nothing.
    EXPECT_EQ(host.textFiles.size(), 1);
}

} // namespace
