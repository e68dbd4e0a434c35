// The active project and configuration menus with their choosers, and the
// project commands: which editor or dialog each opens, what an accepted
// editor stores, and files added to the active project.
#include "gui/fontscale.h"
#include "solutionfixture.h"

#include "common/qtprinters.h"
#include "common/whenmodal.h"
#include "editor/codeedit.h"
#include "gui/filedialog.h"
#include "gui/lists/match.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/menutitle.h"
#include "gui/texticonlabel.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/windowactionlookup.h"
#include "mainwindow/zorvanaction.h"
#include "project/projectsystem.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "projectwindow/checklisteditor.h"
#include "projectwindow/inheritedconfigurationeditor.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"
#include "projectwindow/configurationselector.h"
#include "projectwindow/projectdependencyeditor.h"
#include "projectwindow/projectselector.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

using testsupport::SolutionFixture;

namespace {

// Each test built on this fixture starts with a solution of two projects, A and B, already open,
// so a choice between projects has something to switch to. The window comes from SolutionFixture
// and is made anew for every test.
class ProjectCommands : public ::testing::Test, public SolutionFixture
{
protected:
    void SetUp() override
    {
        window.openSolution(writeSolution(QStringLiteral("s.hvProject"), {"A", "B"}), true);
        // A fatal failure here keeps googletest from running the test body, so the tests may use
        // the solution without checking for null again.
        ASSERT_NE(projectSystem->solution(), nullptr);
    }

    // The widget of every entry of the menu as it is about to show.
    static QList<QWidget *> entryWidgets(QMenu *menu)
    {
        QList<QWidget *> widgets;
        // Plain actions and separators fail the cast and are left out, so a size check on the
        // result counts embedded widgets alone. The order is that of the menu, and callers index
        // into it.
        for (QAction *action : menu->actions())
            if (auto *entry = qobject_cast<QWidgetAction *>(action))
                widgets.append(entry->defaultWidget());
        return widgets;
    }

    // Makes a choice the way a click does: it looks for the row whose text equals the wanted one
    // exactly and hands that row to the chooser's own itemClicked, so the chooser's handler does
    // the rest.
    static void choose(ChoiceNarrowingWidget *chooser, const QString &text)
    {
        ZorvanListBox *list = chooser->listBox();
        for (int i = 0; i < list->count(); ++i) {
            // Rows of another item type give null here and are passed over instead of being read
            // as matches.
            auto *row = dynamic_cast<MatchListBoxItem *>(list->item(i));
            if (row && row->match().text == text) {
                chooser->itemClicked(row);
                return;
            }
        }
        // This failure is not fatal and choose returns normally, so the caller goes on and its
        // later expectations will usually fail too; the text printed here names the real cause.
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
};

TEST_F(ProjectCommands, TheProjectMenuHoldsTheChooserAndNamesTheQuickKey)
{
    // The slot is called directly, so the menu is filled without being shown and no popup has to
    // be closed afterwards.
    window.activeProjectMenuAboutToShow();
    QList<QWidget *> widgets = entryWidgets(window.activeProjectMenu());
    ASSERT_EQ(widgets.size(), 1); // no key, no tip
    auto *chooser = qobject_cast<ProjectSelector *>(widgets.first());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->minimumWidth(), scaledToFont(370, chooser));
    // With the chooser as focus proxy, focus given to the menu lands in the chooser, where the
    // user can type at once.
    EXPECT_EQ(window.activeProjectMenu()->focusProxy(), chooser);
    choose(chooser, QStringLiteral("B"));
    EXPECT_EQ(window.activeProjectName(), QStringLiteral("B"));

    window.findProjectCommand()->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    // The second call must refill the menu, not add to it. With a key set, the chooser is joined
    // by a title and a tip, which makes 3 widgets; had the first chooser stayed there would be 4.
    window.activeProjectMenuAboutToShow();
    widgets = entryWidgets(window.activeProjectMenu());
    ASSERT_EQ(widgets.size(), 3);
    EXPECT_TRUE(qobject_cast<ProjectSelector *>(widgets.at(0)));
    auto *title = dynamic_cast<MenuTitle *>(widgets.at(1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Tip"));
    auto *tip = dynamic_cast<TextIconLabel *>(widgets.at(2));
    ASSERT_NE(tip, nullptr);
    // The tip spells out the key that was just set on the command, so it has to be built when the
    // menu is filled and cannot be a fixed text. The leading space belongs to the expected
    // segment.
    EXPECT_EQ(tip->segmentText(0), QStringLiteral(" You can access this quickly using Ctrl+Alt+P"));
}

// One quick chooser: the suffix for the test's name, the command name used for both the key map
// and the lookup, the key as text, and the class of the popup expected. The pointers refer to
// string literals, so copying a row is cheap and nothing has to be freed.
struct QuickKeyCase
{
    const char *name;
    const char *command;
    const char *key;
    const char *chooserClass;
};

class QuickChooserKeys : public ProjectCommands, public ::testing::WithParamInterface<QuickKeyCase>
{
};

// The user's key map, applied at start, gives a quick chooser's command its
// key before the command was made; the host then places the command by name
// in its menu, and the key pressed in the editor opens the chooser, the menu
// never opened.
TEST_P(QuickChooserKeys, OpenTheirChooserBeforeAnyMenuWasOpened)
{
    // The order matters: the map is applied before mainWindowAction asks for the command, so the
    // key has to be remembered until the action exists. For the first row the entry is
    // "FindProject.primary" with Ctrl+Alt+P.
    KeyboardMap keys;
    keys.insert(QLatin1String(GetParam().command) + QStringLiteral(".primary"),
                QKeySequence(QLatin1String(GetParam().key)));
    applyKeyboardMap(&window, keys);
    QAction *command = mainWindowAction(GetParam().command);
    ASSERT_NE(command, nullptr);
    // Qt matches an action's shortcut only once the action sits in some widget of the window, so
    // the command is put into a menu of the menu bar. That menu is never opened.
    window.menuBar()->addMenu(QStringLiteral("&Project"))->addAction(command);
    window.show();
    // A window shortcut fires only in the active window, and the editor can only take focus there,
    // so the window is shown and activated before the editor is opened and the key is sent.
    QApplication::setActiveWindow(&window);
    CodeEdit *edit = window.openTextFile(Path(window.writeFile(QStringLiteral("main.c"))), 0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Lets the pending show and focus events arrive; the assertion below then makes sure that a
    // failure further down is about the key and not about focus.
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    QTest::keySequence(edit, QKeySequence(QLatin1String(GetParam().key)));
    // The chooser is found as the application's active popup and not through a window accessor, so
    // the check holds only if the key really brought it up.
    QWidget *chooser = QApplication::activePopupWidget();
    ASSERT_NE(chooser, nullptr) << "the key opened no chooser";
    EXPECT_STREQ(chooser->metaObject()->className(), GetParam().chooserClass);
    // Closes the popup so that it doesn't stay open and keep taking input after the test has made
    // its checks.
    chooser->close();
}

// The last argument turns each row's name into the test's suffix, so a failure reads ".../Project"
// or ".../Configuration" instead of an index. The names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, QuickChooserKeys,
    ::testing::Values(
        QuickKeyCase {"Project", "FindProject", "Ctrl+Alt+P", "ProjectSelector"},
        QuickKeyCase {"Configuration", "FindBuildConfiguration", "Ctrl+Alt+K",
                      "ConfigurationSelector"}),
    [](const auto &info) { return std::string(info.param.name); });

// A host that places the commands by name gets them, and the menus the
// window hands out fill themselves as they open.
TEST_F(ProjectCommands, TheQuickChoosersAndTheirMenusAreThereWhenAskedFor)
{
    // The lookup by name comes before the window's accessor is used, so the lookup alone has to
    // bring the action into being. The accessor must then return the same object and not a second
    // one.
    QAction *findProject = mainWindowAction("FindProject");
    ASSERT_NE(findProject, nullptr);
    EXPECT_EQ(findProject, window.findProjectCommand());
    QAction *findConfiguration = mainWindowAction("FindBuildConfiguration");
    ASSERT_NE(findConfiguration, nullptr);
    EXPECT_EQ(findConfiguration, window.findConfigurationCommand());
    EXPECT_EQ(window.activeProjectMenu()->objectName(), QStringLiteral("ActiveProjectMenu"));
    // Two calls must give one menu, since a host may keep the pointer from the first.
    EXPECT_EQ(window.activeProjectMenu(), window.activeProjectMenu());
    EXPECT_EQ(window.logMenu()->objectName(), QStringLiteral("LogWindowMenu"));

    for (QMenu *menu : {window.activeProjectMenu(), window.configurationMenu()}) {
        // Here the menus are really popped up, so it is their own signal that fills them and not a
        // direct call to the slot. One widget is expected because no key was set in this test, so
        // there is no tip.
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(entryWidgets(menu).size(), 1) << menu->objectName().toStdString();
        menu->hide();
    }
}

// The boxes are made when a host first asks for them or a project fills
// them: hidden, named, and choosing in them selects as before.
TEST(ProjectBoxes, AreMadeWhenAskedForAndChooseAsBefore)
{
    // A plain TEST with a local fixture is used because the first checks need a window before any
    // solution is open, while ProjectCommands opens one in SetUp.
    SolutionFixture fixture;
    TestIdeWindow &window = fixture.window;
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("ActiveProjectComboBox")), nullptr);
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("BuildConfigurationComboBox")), nullptr);
    // The qualified call skips virtual dispatch and gets the base class's answer. As long as no
    // box exists, the window must report the same configuration as its base, and asking must work
    // without a box.
    EXPECT_EQ(window.buildConfiguration(), window.ZorvanWindow::buildConfiguration());

    QComboBox *projects = window.activeProjectComboBox();
    QComboBox *configurations = window.configurationComboBox();
    ASSERT_NE(projects, nullptr);
    ASSERT_NE(configurations, nullptr);
    EXPECT_EQ(projects, window.activeProjectComboBox());
    EXPECT_EQ(configurations, window.configurationComboBox());
    EXPECT_EQ(projects->objectName(), QStringLiteral("ActiveProjectComboBox"));
    EXPECT_EQ(configurations->objectName(), QStringLiteral("BuildConfigurationComboBox"));
    // As a child of the window the box is deleted together with it, so a host that takes the
    // pointer does not own it.
    EXPECT_EQ(projects->parentWidget(), &window);
    EXPECT_TRUE(projects->isHidden());
    EXPECT_TRUE(configurations->isHidden());

    window.openSolution(fixture.writeSolution(QStringLiteral("s.hvProject"), {"A", "B"}), true);
    ASSERT_NE(projectSystem->solution(), nullptr);
    // Opening the solution fills the box that was handed out earlier. A new box at this point
    // would leave the host showing an empty one.
    EXPECT_EQ(window.activeProjectComboBox(), projects);
    EXPECT_EQ(projects->count(), 2);
    window.setBuildConfiguration(QStringLiteral("Debug"));
    const int release = configurations->findText(QStringLiteral("Release"));
    ASSERT_GE(release, 0);
    // As a choice by the user: the box shows it, then reports it.
    configurations->setCurrentIndex(release);
    // Qt sends activated for a user's choice and not for setCurrentIndex, so the test emits it by
    // hand; the window listens to this signal for the choice.
    emit configurations->activated(release);
    EXPECT_EQ(window.buildConfiguration(), QStringLiteral("Release"));
    // The index is left alone here: the text carried by the signal is enough to pick the project.
    emit projects->textActivated(QStringLiteral("B"));
    EXPECT_EQ(window.activeProjectName(), QStringLiteral("B"));
}

TEST_F(ProjectCommands, TheConfigurationMenuChooserAppliesTheChoice)
{
    // Debug is set first so that the later Release is a real change and cannot be the value the
    // window started with.
    window.setBuildConfiguration(QStringLiteral("Debug"));
    window.activeConfigurationMenuAboutToShow();
    const QList<QWidget *> widgets = entryWidgets(window.configurationMenu());
    ASSERT_EQ(widgets.size(), 1);
    auto *chooser = qobject_cast<ConfigurationSelector *>(widgets.first());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->minimumWidth(), scaledToFont(350, chooser));
    choose(chooser, QStringLiteral("Release"));
    EXPECT_EQ(window.buildConfiguration(), QStringLiteral("Release"));
    // The menu's chooser and the combo box are two views of one setting, so a choice in the menu
    // has to move the box as well.
    EXPECT_EQ(window.configurationComboBox()->currentText(), QStringLiteral("Release"));
}

// A command given as a pointer to a member function of IdeWindow, with the class name of the
// dialog it must open. The test calls it on the fixture's window, so the signature has to stay
// free of arguments.
struct CommandCase
{
    const char *name;
    void (IdeWindow::*command)();
    const char *dialogClass;
};

class CommandDialogs : public ProjectCommands, public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(CommandDialogs, EachCommandOpensItsEditor)
{
    QStringList opened;
    // The answer must be in place before the command is called: the modal dialog blocks the
    // command until something closes it. Rejecting it ends the command without storing anything
    // from the dialog.
    WhenModal<QDialog> answer([&](QDialog *dialog) {
        opened.append(QString::fromLatin1(dialog->metaObject()->className()));
        dialog->reject();
    });
    (window.*GetParam().command)();
    // Comparing the whole list, and not just its last entry, also fails when no dialog came up or
    // when a second one followed the first.
    EXPECT_EQ(opened, QStringList {QString::fromLatin1(GetParam().dialogClass)});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandDialogs,
    ::testing::Values(
        CommandCase {"Configurations", &IdeWindow::editProjectConfigurations,
                     "ConfigurationEditor"},
        CommandCase {"Dependencies", &IdeWindow::editProjectDependencies,
                     "ProjectDependencyEditor"},
        CommandCase {"BatchBuild", &IdeWindow::editBatchBuildConfigurations,
                     "BatchBuildConfigurationsEditor"},
        CommandCase {"Macros", &IdeWindow::viewProjectMacrosClicked, "StringListPropertyEditor"},
        CommandCase {"Properties", &IdeWindow::viewProjectProperties, "PropertyListDialog"},
        CommandCase {"NewFileInActiveProject", &IdeWindow::addNewFileToActiveProject,
                     "NewFileDialog"},
        CommandCase {"NewProject", &IdeWindow::newProject, "NewProjectDialog"},
        CommandCase {"NewProjectInSolution", &IdeWindow::addNewProjectToSolution,
                     "NewProjectDialog"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProjectCommands, AnAcceptedDependencyEditorStoresTheTickedProjects)
{
    // B is made active so that A is another project and can be ticked as its dependency.
    window.setActiveProject(QStringLiteral("B"));
    WhenModal<ProjectDependencyEditor> answer([](ProjectDependencyEditor *editor) {
        EXPECT_TRUE(toggleCheckRow(editor->row(QStringLiteral("A"))));
        editor->accept();
    });
    window.editProjectDependencies();
    // The expectation inside the callback counts only if the callback ran. Without this check, a
    // command that opened no editor would skip it silently.
    ASSERT_EQ(answer.seen, 1);
    ProjectElement *b = ProjectSystem::findProject(projectSystem->solution(), QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    // The value is read back through the property lookup, for B in the current configuration, with
    // the property class the host assigns to the dependency role. One ticked project gives just
    // its name.
    EXPECT_EQ(projectSystem->propertyValue(
                      b, host.roleClass(ProjectSystem::ProjectDependenciesRole),
                      window.buildConfiguration()),
              QStringLiteral("A"));
}

TEST_F(ProjectCommands, TheGridEditsAConfigurationsInheritanceAndTheLookupFollows)
{
    ProjectElement *solution = projectSystem->solution();
    ProjectHost::addConfiguration(solution, QStringLiteral("Board A"), QString(), true);
    ProjectHost::addConfiguration(solution, QStringLiteral("Board B"), QString(), true);
    solution->updateInheritedConfigurations();
    PropertyClass *inherited =
            host.newClass(QStringLiteral("inherited_configurations"), PropertyClass::Text);
    inherited->setShortText(QStringLiteral("Inherited Configurations"));
    PropertyClass *defines = host.newClass(QStringLiteral("defines"), PropertyClass::Text);
    defines->setShortText(QStringLiteral("Defines"));
    // The two boards get different values for the same property, so the value that Release ends up
    // with tells which board was looked up first.
    ProjectHost::setValue(solution, QStringLiteral("Board B"), defines, QStringLiteral("BOARD=2"));
    ProjectHost::setValue(solution, QStringLiteral("Board A"), defines, QStringLiteral("BOARD=1"));
    // Only the inheritance has an editor of the window's own.
    EXPECT_TRUE(window.hasPropertyEditor(inherited));
    EXPECT_FALSE(window.hasPropertyEditor(defines));

    PropertyValueList values;
    // Binds the value to the solution and its Release configuration; the editor opened from the
    // grid takes both from here, and the labels read below show them.
    values.append(new ProjectPropertyValue(inherited, QStringLiteral("Release"), solution));
    PropertyListView grid;
    fillPropertyListView(&grid, &values, QString(), QString(), true, QString(), false);
    PropertyListViewItem *row = grid.itemForClass(inherited);
    ASSERT_NE(row, nullptr);
    QStringList offered;
    QString scope;
    WhenModal<InheritedConfigurationEditor> answer([&](InheritedConfigurationEditor *editor) {
        // Collects the rows in the list's own order. Just the two boards are expected, so Release
        // is not offered to itself.
        for (Q3ListViewItem *item = editor->listView()->firstChild(); item;
             item = item->nextSibling())
            offered.append(item->text(0));
        // Laid out for the value it was bound to: its solution and
        // configuration above the list.
        for (int line = 0; line < 2; ++line) {
            QLayoutItem *item = editor->grid()->itemAtPosition(line, 1);
            auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
            scope += (label ? label->text() : QStringLiteral("<none>")) + QLatin1Char('|');
        }
        scope += editor->propertyValue()->propertyClass()->name();
        // Ticked in this order, looked up in this order.
        editor->doubleClicked(editor->row(QStringLiteral("Board B")));
        // Board A stands first in the list but is ticked second, so a result in list order would
        // differ from one in ticking order.
        editor->doubleClicked(editor->row(QStringLiteral("Board A")));
        editor->accept();
    });
    row->editPropertyUsingDialog();
    ASSERT_EQ(answer.seen, 1);
    EXPECT_EQ(offered, QStringList({ "Board A", "Board B" }));
    EXPECT_EQ(scope, QStringLiteral("s|Release|inherited_configurations"));
    // This is the stored form, names joined by semicolons in ticking order; the check after it
    // covers the list parsed from it.
    EXPECT_EQ(solution->configurations.value(QStringLiteral("Release"))
                      ->property(QStringLiteral("inherited_configurations")),
              QStringLiteral("Board B;Board A"));
    EXPECT_EQ(solution->inheritedConfigurations(QStringLiteral("Release")),
              QStringList({ "Board B", "Board A" }));
    // Release has no defines of its own, so the lookup goes to the inherited configurations. Board
    // B comes first and gives BOARD=2; in list order the answer would have been BOARD=1.
    EXPECT_EQ(projectSystem->propertyValue(solution, defines, QStringLiteral("Release")),
              QStringLiteral("BOARD=2"));
}

TEST_F(ProjectCommands, ChosenFilesJoinTheActiveProject)
{
    window.setActiveProject(QStringLiteral("B"));
    const QString file = window.writeFile(QStringLiteral("extra.c"), "int x;\n");
    // Stands in for the file dialog: it checks that existing files are asked for, then accepts
    // with the one file written above.
    setFileDialogRunner([&](const FileDialogRequest &request) {
        EXPECT_TRUE(request.mustExist);
        FileDialogAnswer answer;
        answer.accepted = true;
        answer.files = {file};
        return answer;
    });
    window.addExistingFileToActiveProject();
    // The runner is set for the whole program and its lambda refers to a local of this test, so it
    // is cleared before anything below can leave the test early.
    setFileDialogRunner({});
    ProjectElement *element = projects.findFileElement(file);
    ASSERT_NE(element, nullptr);
    // Walks up from the file to the project that holds it, which shows that the file went to the
    // active project B and not to A, the first one.
    EXPECT_EQ(ProjectSystem::elementName(element->nearest(ProjectElement::Project)),
              QStringLiteral("B"));
}

} // namespace

TEST_F(ProjectCommands, ThePropertiesCommandIsOnExactlyInThePropertiesPerspective)
{
    ZorvanAction *command = window.projectPropertiesCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->objectName(), QStringLiteral("ProjectProperties"));
    int dialogs = 0;
    // Every dialog is counted and dismissed, so the count tells a mere change of the command's
    // state from a run of its handler.
    WhenModal<QDialog> answer([&](QDialog *dialog) {
        ++dialogs;
        dialog->reject();
    });

    // A switch by the perspective buttons only sets the command: its
    // handler does not run, so no properties are shown.
    window.setPerspective(QStringLiteral("Standard"));
    window.setPerspective(QStringLiteral("Properties"));
    EXPECT_TRUE(command->isOn());
    window.setPerspective(QStringLiteral("Debug"));
    EXPECT_FALSE(command->isOn());
    EXPECT_EQ(dialogs, 0);

    // The command itself switches, and back to where it came from.
    command->setOn(true);
    EXPECT_EQ(window.perspective(), QStringLiteral("Properties"));
    // Turning the command on switches the perspective and shows the properties, hence one dialog;
    // rejecting that dialog does not undo the switch.
    EXPECT_EQ(dialogs, 1);
    command->setOn(false);
    // The command returns to Debug, the perspective in use when it was turned on, and not to
    // Standard, which was set earlier.
    EXPECT_EQ(window.perspective(), QStringLiteral("Debug"));
    EXPECT_FALSE(command->isOn());
}
