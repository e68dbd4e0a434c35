/*
 * Exercises the project tree window on a small solution: its refresh queues, the generated output
 * and option rows, undo, navigation, session state and the property dialog. Project elements form
 * the model and each has a tree row, reached with itemOf. Flags set on a row put it on one of two
 * lists, which refreshNext works off. Tests either drain those lists or call the rebuild methods
 * directly. Effects on the main window are read from the recording host.
 */
#include "common/scriptedanswers.h"
#include "foundation/punctuationprovider.h"
#include "project/projectsystem.h"
#include "treefixture.h"

#include <QApplication>
#include <QDomDocument>
#include <QKeyEvent>

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

// Builds solution S with the projects app and lib, where app holds folder src with the file a.c.
// The tests rely on this shape, such as lib having no files.
class ProjectWindowTest : public ::testing::Test, public TreeFixture
{
protected:
    ProjectWindowTest()
    {
        solution = project.newSolution(root + QStringLiteral("/s.hvProject"), QStringLiteral("S"));
        app = ProjectHost::addProject(solution, QStringLiteral("app"));
        lib = ProjectHost::addProject(solution, QStringLiteral("lib"));
        folder = ProjectHost::addFolder(app, QStringLiteral("src"));
        file = ProjectHost::addFile(folder, root + QStringLiteral("/src/a.c"));
        // The rows are made from the elements that exist at this point, so the model is built
        // first. Sorting comes last, once there are rows to order.
        fillTree(solution);
        window.tree()->sort();
    }

    // Works the lists off as the timer would.
    void drain()
    {
        // The limit of 100 passes keeps a row that queues itself again from hanging the test;
        // callers check that the queues are empty where it matters.
        for (int pass = 0; pass < 100 && !window.queuesEmpty(); ++pass)
            window.refreshNext();
    }

    // Looks at direct children only and returns the first whose caption matches. Null means no
    // such child, or one that is not a ProjectItem.
    static ProjectItem *childNamed(Q3ListViewItem *item, const QString &text)
    {
        for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling())
            if (child->text(0) == text)
                return dynamic_cast<ProjectItem *>(child);
        return nullptr;
    }

    // Captions of the direct children in display order, so comparisons check the sorting too.
    static QStringList childTexts(Q3ListViewItem *item)
    {
        QStringList texts;
        for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling())
            texts.append(child->text(0));
        return texts;
    }

    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
    ProjectElement *lib = nullptr;
    ProjectElement *folder = nullptr;
    ProjectElement *file = nullptr;
};

// ---- refresh lists ----

TEST_F(ProjectWindowTest, NewRowsWaitForTheirFirstPaint)
{
    // A new row has its flags set while both lists are still empty. Pending flags alone therefore
    // do not mean that a row is queued.
    EXPECT_EQ(itemOf(file)->refreshFlags, 3);
    EXPECT_TRUE(window.queuesEmpty());
    window.queueRefresh(itemOf(file));
    EXPECT_TRUE(window.isOnRefreshList(itemOf(file)));
}

TEST_F(ProjectWindowTest, FlagsAlreadySetDoNotRequeue)
{
    ProjectItem *item = itemOf(file);
    // A new row already has flags set, and setting a flag that is present does nothing, so they
    // are cleared to make the first call count.
    item->refreshFlags = 0;
    window.setRefreshFlags(item, ProjectItem::OutputRefresh);
    EXPECT_EQ(window.queuedCount(), 1);
    // The timer is stopped by hand so that a restart by the second, redundant call would be
    // noticed.
    window.statusRefreshTimer()->stop();
    window.setRefreshFlags(item, ProjectItem::OutputRefresh);
    EXPECT_EQ(window.queuedCount(), 1);
    EXPECT_FALSE(window.statusRefreshTimer()->isActive());
}

// A folder takes no source control flag. Given alone it leaves the row unqueued; combined with the
// property group flag, only the latter is kept and the row is queued.
TEST_F(ProjectWindowTest, StatusFlagOnAFolderIsDropped)
{
    ProjectItem *item = itemOf(folder);
    item->refreshFlags = 0;
    window.setRefreshFlags(item, ProjectItem::SourceControlRefresh);
    EXPECT_EQ(item->refreshFlags, 0);
    EXPECT_TRUE(window.queuesEmpty());
    window.setRefreshFlags(item, ProjectItem::SourceControlRefresh | ProjectItem::PropertyGroupRefresh);
    EXPECT_EQ(item->refreshFlags, ProjectItem::PropertyGroupRefresh);
    EXPECT_TRUE(window.isOnRefreshList(item));
}

// A row sits on one list at a time. The output flag moves it from the status list to the refresh
// list, and draining then handles both flags in one go.
TEST_F(ProjectWindowTest, StatusListedRowGivenARebuildBitIsRebuilt)
{
    ProjectItem *item = itemOf(file);
    item->refreshFlags = 0;
    window.setRefreshFlags(item, ProjectItem::SourceControlRefresh);
    ASSERT_TRUE(window.isOnStatusList(item));
    project.outputs.insert(file, write("out/a.o", "o"));
    window.setRefreshFlags(item, ProjectItem::OutputRefresh);
    EXPECT_TRUE(window.isOnRefreshList(item));
    EXPECT_FALSE(window.isOnStatusList(item));
    drain();
    EXPECT_EQ(childTexts(item), QStringList({ "Output Files" }));
    EXPECT_EQ(item->refreshFlags, 0);
    EXPECT_TRUE(window.queuesEmpty());
}

TEST_F(ProjectWindowTest, DependenciesAreSortedOnceEachInTheirFolder)
{
    ProjectItem *item = itemOf(file);
    options.dependencies.value.setValue(QStringLiteral("2"));
    project.outputs.insert(file, write("out/a.o", "o"));
    // The input is unsorted and names a.h twice; the rows must come out as a.h, b.h, showing file
    // names without their folder.
    project.dependencies.insert(file, { QStringLiteral("/inc/b.h"), QStringLiteral("/inc/a.h"),
                                        QStringLiteral("/inc/a.h") });
    window.rebuildOutputItems(item);
    ProjectItem *dependencies = childNamed(item, QStringLiteral("Dependencies"));
    ASSERT_NE(dependencies, nullptr);
    EXPECT_EQ(dependencies->kind(), ProjectItem::DependenciesKind);
    EXPECT_EQ(childTexts(dependencies), QStringList({ "a.h", "b.h" }));
    ProjectItem *outputs = childNamed(item, QStringLiteral("Output Files"));
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(childTexts(outputs), QStringList({ "a.o" }));
    // The output folder sorts last.
    EXPECT_EQ(item->firstChild(), dependencies);
}

TEST_F(ProjectWindowTest, VanishedOutputDropsItsRows)
{
    ProjectItem *item = itemOf(file);
    const QString output = write("out/a.o", "o");
    project.outputs.insert(file, output);
    project.dependencies.insert(file, { QStringLiteral("/inc/a.h") });
    window.rebuildOutputItems(item);
    ASSERT_EQ(childTexts(item), QStringList({ "Dependencies", "Output Files" }));
    // The project still reports the output name, but the file is gone from disk. That is enough to
    // drop the dependency rows along with the output rows.
    QFile::remove(output);
    window.rebuildOutputItems(item);
    EXPECT_EQ(childTexts(item), QStringList());
    // Both size records go only when there is no output name at all.
    item->setPreviousSizes({ 1, 1, 1, 2 });
    project.outputs.remove(file);
    window.rebuildOutputItems(item);
    EXPECT_EQ(item->previousSizes().state, 0);
}

TEST_F(ProjectWindowTest, OptionRowsListEachConfigurationsSettings)
{
    PropertyClass *cls = project.newClass(QStringLiteral("defines"), PropertyClass::Text);
    cls->setShortText(QStringLiteral("Defines"));
    // Debug is set before Common, yet Common must be listed first, so the rows do not follow the
    // order of setting.
    ProjectHost::setValue(folder, QStringLiteral("Debug"), cls, QStringLiteral("X=1"));
    ProjectHost::setValue(folder, QStringLiteral("Common"), cls, QStringLiteral("Y"));
    ProjectItem *item = itemOf(folder);
    window.rebuildPropertyGroupItems(item);
    ProjectItem *options = ProjectWindow::findItemOfKind(item->firstChild(), ProjectItem::OptionsKind);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->text(0), "Folder Options");
    EXPECT_EQ(childTexts(options), QStringList({ "Common", "Debug" }));
    EXPECT_EQ(childTexts(options->firstChild()), QStringList({ "Defines: Y" }));
    // A rebuild keeps the open state of the rows it makes again.
    options->setOpen(true);
    // Only the second configuration row, Debug, is opened, so the check below can tell a state
    // kept per row from one applied to all.
    options->firstChild()->nextSibling()->setOpen(true);
    window.rebuildPropertyGroupItems(item);
    // The rebuild replaces the rows, so the options row has to be looked up again before it is
    // used.
    options = ProjectWindow::findItemOfKind(item->firstChild(), ProjectItem::OptionsKind);
    EXPECT_TRUE(options->isOpen());
    EXPECT_FALSE(options->firstChild()->isOpen());
    EXPECT_TRUE(options->firstChild()->nextSibling()->isOpen());
}

// ---- commands ----

TEST_F(ProjectWindowTest, UndoOfARemovalAppendsTheElementLast)
{
    // With b.c behind a.c, the position after undo becomes visible: a.c was first, is removed, and
    // comes back behind b.c.
    ProjectHost::addFile(folder, root + QStringLiteral("/src/b.c"));
    window.tree()->setCurrentItem(itemOf(file));
    window.removeSelectedItem();
    EXPECT_EQ(folder->firstChildElement()->name(), "b.c");
    ASSERT_EQ(window.undoList().size(), 1);
    // The undo record keeps the removed row outside the tree, where undo can take it from again.
    EXPECT_TRUE(window.isDetached(window.undoList().first().second));
    window.undo();
    EXPECT_EQ(folder->firstChildElement()->name(), "b.c");
    EXPECT_EQ(folder->firstChildElement()->nextSiblingElement(), file);
    EXPECT_EQ(file->listItem->parent(), folder->listItem);
    EXPECT_TRUE(folder->modified);
    // Redo removes a.c once more, which leaves b.c without a sibling and moves the record back to
    // the undo side.
    window.redo();
    EXPECT_EQ(folder->firstChildElement()->nextSiblingElement(), nullptr);
    EXPECT_TRUE(window.canUndo());
    EXPECT_FALSE(window.canRedo());
}

TEST_F(ProjectWindowTest, RenameUndoRedoUndoRestoresTheName)
{
    // Captions are compared with straight quotes, so typographic ones are switched off. The
    // provider is shared by the whole process, which is why the last line of the test switches
    // them on again.
    PunctuationProvider::instance().setTypographic(false);
    ProjectItem *item = itemOf(app);
    app->setProperty(QStringLiteral("Name"), QStringLiteral("renamed"));
    item->setCaption();
    // The record holds the old name, app, while the element is already called renamed. Each undo
    // or redo has to leave the other name in the record, or the second undo could not bring back
    // app.
    window.appendUndoRecord({ item, nullptr, QStringLiteral("app"), ProjectWindow::UndoRecord::Rename });
    window.undo();
    EXPECT_EQ(app->name(), "app");
    window.redo();
    EXPECT_EQ(app->name(), "renamed");
    window.undo();
    EXPECT_EQ(app->name(), "app");
    EXPECT_EQ(item->text(0), "Project 'app'");
    PunctuationProvider::instance().setTypographic(true);
}

TEST_F(ProjectWindowTest, RemovingTheActiveProjectActivatesTheFirst)
{
    // Making lib active first matters: removing it forces a new choice, which falls on app, and
    // the host must be told of it.
    window.setActiveProjectItem(itemOf(lib));
    window.tree()->setCurrentItem(itemOf(lib));
    window.removeSelectedItem();
    EXPECT_EQ(window.activeProject(), itemOf(app));
    EXPECT_TRUE(itemOf(app)->isBold());
    EXPECT_EQ(host.activeProjects.last(), app);
    // The debug state went through Reset and back to where it was.
    EXPECT_EQ(host.debugState(), ZorvanWindow::Idle);
}

// The current row stays the same for both key presses, so only the debug state can explain why the
// first leaves app active and the second activates lib.
TEST_F(ProjectWindowTest, ReturnOnAProjectWhileDebuggingDoesNothing)
{
    window.setActiveProjectItem(itemOf(app));
    window.tree()->setCurrentItem(itemOf(lib));
    host.setDebugState(ZorvanWindow::TargetStopped);
    window.returnPressed(nullptr);
    EXPECT_EQ(window.activeProject(), itemOf(app));
    host.setDebugState(ZorvanWindow::Idle);
    window.returnPressed(nullptr);
    EXPECT_EQ(window.activeProject(), itemOf(lib));
}

TEST_F(ProjectWindowTest, ReturnOnAFileOpensIt)
{
    window.tree()->setCurrentItem(itemOf(file));
    window.returnPressed(nullptr);
    EXPECT_EQ(host.opened, QStringList({ root + "/src/a.c" }));
    EXPECT_EQ(window.recentItems().first(), itemOf(file));
}

// One setting on app and one on src give exactly two stops. Going forward from the solution visits
// app's, then src's, then stays there with a message.
TEST_F(ProjectWindowTest, PropertyStepsReachCollapsedRowsAndStopAtTheEnds)
{
    PropertyClass *cls = project.newClass(QStringLiteral("defines"), PropertyClass::Text);
    ProjectHost::setValue(app, QStringLiteral("Debug"), cls, QStringLiteral("A"));
    ProjectHost::setValue(folder, QStringLiteral("Debug"), cls, QStringLiteral("B"));
    window.rebuildPropertyGroupItems(itemOf(app));
    window.rebuildPropertyGroupItems(itemOf(folder));
    // With every row closed, the steps must find settings by walking the tree itself and not only
    // its visible rows.
    for (ProjectItem *item : window.allItems())
        item->setOpen(false);
    window.tree()->setCurrentItem(itemOf(solution));
    window.nextProperty();
    auto *first = dynamic_cast<ProjectItem *>(window.tree()->currentItem());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind(), ProjectItem::PropertyKind);
    EXPECT_EQ(first->ownerElement(), app);
    window.nextProperty();
    auto *second = dynamic_cast<ProjectItem *>(window.tree()->currentItem());
    EXPECT_EQ(second->ownerElement(), folder);
    window.nextProperty();
    EXPECT_EQ(window.tree()->currentItem(), second);
    EXPECT_EQ(host.messages.last(), "No more options");
    // Backwards from a row in a collapsed branch.
    for (ProjectItem *item : window.allItems())
        item->setOpen(false);
    // The file row comes after the setting row of its folder, so the first step back lands on the
    // setting of src and the next on that of app.
    window.tree()->setCurrentItem(itemOf(file));
    window.previousProperty();
    EXPECT_EQ(window.tree()->currentItem(), second);
    window.previousProperty();
    EXPECT_EQ(window.tree()->currentItem(), first);
    window.previousProperty();
    EXPECT_EQ(host.messages.last(), "No previous options");
}

TEST_F(ProjectWindowTest, SelectionSkipsSettingRows)
{
    PropertyClass *cls = project.newClass(QStringLiteral("defines"), PropertyClass::Text);
    ProjectHost::setValue(app, QStringLiteral("Debug"), cls, QStringLiteral("A"));
    window.rebuildPropertyGroupItems(itemOf(app));
    window.tree()->setCurrentItem(itemOf(app));
    EXPECT_EQ(window.selectedElement(), app);
    // The step moves the current row to a setting. Such a row counts as no selection, so both
    // queries give null although the tree has a current item.
    window.nextProperty();
    EXPECT_EQ(window.selectedItem(), nullptr);
    EXPECT_EQ(window.selectedElement(), nullptr);
}

// Collapsing to files opens app and src, which lead to a.c, and leaves lib closed as it has no
// files. Collapsing to projects closes app again and makes the solution the current row.
TEST_F(ProjectWindowTest, CollapseOpensOnlyThePathsToTheKind)
{
    window.collapseToFiles();
    EXPECT_TRUE(itemOf(folder)->isOpen());
    EXPECT_TRUE(itemOf(app)->isOpen());
    EXPECT_FALSE(itemOf(lib)->isOpen());
    window.collapseToProjects();
    EXPECT_FALSE(itemOf(app)->isOpen());
    EXPECT_TRUE(itemOf(solution)->isOpen());
    EXPECT_EQ(window.tree()->currentItem(), itemOf(solution));
}

// The path begins with the name of the starting row itself, at index 0. Parts are element names:
// app is found although its caption reads like Project 'app'.
TEST_F(ProjectWindowTest, FindsRowsByNamePath)
{
    EXPECT_EQ(ProjectWindow::findItemByNamePath(window.tree()->firstChild(),
                                                { "S", "app", "src", "a.c" }, 0),
              itemOf(file));
    EXPECT_EQ(ProjectWindow::findItemByNamePath(window.tree()->firstChild(), { "S", "x" }, 0),
              nullptr);
}

TEST_F(ProjectWindowTest, SessionStateKeepsOpenRowsAndTheCurrentOne)
{
    itemOf(solution)->setOpen(true);
    itemOf(app)->setOpen(true);
    window.tree()->setCurrentItem(itemOf(folder));
    QDomDocument document;
    QDomElement state = document.createElement(QStringLiteral("ProjectWindow"));
    document.appendChild(state);
    window.writeSessionState(document, state, QString());
    // Everything is closed and the current row moved away, so the state checked after reading can
    // only come from the saved element.
    for (ProjectItem *item : window.allItems())
        item->setOpen(false);
    window.tree()->setCurrentItem(itemOf(lib));
    window.readSessionState(document, state, QString());
    EXPECT_TRUE(itemOf(app)->isOpen());
    EXPECT_FALSE(itemOf(lib)->isOpen());
    EXPECT_EQ(window.tree()->currentItem(), itemOf(folder));
}

// The solution file lies directly in root, so the relative value tools/run.js must open as root +
// "/tools/run.js".
TEST_F(ProjectWindowTest, RelativeSolutionSettingOpensBesideTheSolution)
{
    PropertyClass *cls = project.newClass(QStringLiteral("script"), PropertyClass::Text);
    ProjectHost::setValue(solution, QStringLiteral("Common"), cls, QStringLiteral("tools/run.js"));
    window.openPropertyFile(solution, cls, QStringLiteral("Common"));
    EXPECT_EQ(host.opened, QStringList({ root + "/tools/run.js" }));
}


// ---- property dialog ----

struct ForgetCase
{
    const char *name;
    bool change;
    const char *answer; // null: no question
    const char *value; // the value afterwards
};

// The three cases cover a cancelled dialog without a change, one whose change is given up, and one
// whose change is kept.
class ForgetChanges : public ProjectWindowTest, public ::testing::WithParamInterface<ForgetCase> { };

TEST_P(ForgetChanges, CancelledDialogAsksOnlyAfterAChange)
{
    PropertyClass *cls = project.newClass(QStringLiteral("defines"), PropertyClass::Text);
    window.tree()->setCurrentItem(itemOf(folder));
    // The runner replaces the real dialog: it may change a value and then returns false, which
    // stands for Cancel.
    window.setPropertyDialogRunner([&](ProjectElement *element, const QString &) {
        if (GetParam().change)
            project.setPropertyValue(element, cls, QStringLiteral("Common"), QStringLiteral("X"));
        return false;
    });
    // The answers must be in place before focusProperties, because the question is asked during
    // that call. A null answer gives an empty script, and the count of headings then has to be
    // zero.
    ScriptedAnswers answers(GetParam().answer ? QStringList { GetParam().answer } : QStringList {});
    window.focusProperties();
    EXPECT_EQ(answers.headings.size(), GetParam().answer ? 1 : 0);
    if (GetParam().answer)
        EXPECT_EQ(answers.headings.first(), "Confirm forget changes");
    // "Yes" to forgetting puts the value back to empty, while "No" leaves X in place although the
    // dialog was cancelled.
    EXPECT_EQ(project.propertyValue(folder, cls, QStringLiteral("Common")), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForgetChanges,
    ::testing::Values(ForgetCase { "nothingChanged", false, nullptr, "" },
                      ForgetCase { "forgotten", true, "Yes", "" },
                      ForgetCase { "kept", true, "No", "X" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProjectWindowTest, AcceptedDialogRefreshesTheOptionRows)
{
    window.tree()->setCurrentItem(itemOf(folder));
    // Cleared so that the flag found afterwards must have been set by accepting the dialog.
    itemOf(folder)->refreshFlags = 0;
    QString asked;
    window.setPropertyDialogRunner([&](ProjectElement *element, const QString &configuration) {
        asked = element->name() + QLatin1Char(' ') + configuration;
        return true;
    });
    window.focusProperties();
    // The runner receives the selected element and the host's current build configuration.
    EXPECT_EQ(asked, "src " + host.buildConfiguration());
    EXPECT_EQ(itemOf(folder)->refreshFlags, ProjectItem::PropertyGroupRefresh);
    EXPECT_TRUE(window.isOnRefreshList(itemOf(folder)));
}

// Run acts on a file row and does nothing on a folder. Opening all goes down through nested rows,
// so a.c is opened once from src and once more from app, which gives two equal entries.
TEST_F(ProjectWindowTest, FileCommandsGoToTheMainWindow)
{
    window.tree()->setCurrentItem(itemOf(file));
    window.run();
    window.tree()->setCurrentItem(itemOf(folder));
    window.run();
    EXPECT_EQ(host.ran, QStringList({ root + "/src/a.c" }));
    window.openAll();
    window.tree()->setCurrentItem(itemOf(app));
    window.openAll();
    EXPECT_EQ(host.opened, QStringList({ root + "/src/a.c", root + "/src/a.c" }));
}

} // namespace
