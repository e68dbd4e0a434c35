// The project commands of the main window: adding files to the selection or
// the active project, new files and projects, and the editors of the
// project's properties, configurations, dependencies, batch list and macros.
// Each hands the work to the project explorer or to the editor of the
// solution's setting; a host may replace any of them.
#include "ide/idewindow.h"

#include "gui/filedialog.h"
#include "mainwindow/zorvanaction.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"
#include "settings/propertyclass.h"
#include "projectwindow/batchbuildconfigurationseditor.h"
#include "projectwindow/configurationeditor.h"
#include "projectwindow/inheritedconfigurationeditor.h"
#include "projectwindow/newprojectdialog.h"
#include "projectwindow/projectdependencyeditor.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectlistview.h"
#include "projectwindow/projectwindow.h"
#include "projectwindow/propertyeditor.h"

#include <memory>

namespace {

ProjectItem *activeProjectItem()
{
    return projectWindow ? projectWindow->getActiveProjectItem() : nullptr;
}

// Makes the active project's row the project explorer's current one and
// runs the explorer's command on it.
void runOnActiveProject(void (ProjectWindow::*command)())
{
    ProjectItem *active = activeProjectItem();
    if (!active)
        return;
    projectWindow->tree()->setCurrentItem(active);
    (projectWindow->*command)();
}

// The value of the role's setting of the element in the configuration; null
// when the host gave the role no class.
std::unique_ptr<ProjectPropertyValue> roleValue(ProjectSystem::PropertyRole role,
                                                ProjectElement *element,
                                                const QString &configuration)
{
    if (!projectSystem || !element)
        return nullptr;
    PropertyClass *propertyClass = projectSystem->roleClass(role);
    if (!propertyClass)
        return nullptr;
    return std::make_unique<ProjectPropertyValue>(propertyClass, configuration, element);
}

// Runs the editor of the value and stores what it gave when accepted.
void runValueEditor(PropertyEditor &editor, PropertyValue &value)
{
    if (editor.exec() != QDialog::Accepted)
        return;
    const QString text = editor.editedValue();
    if (text != value.value())
        value.setValue(text);
}

} // namespace

void IdeWindow::addExistingFileToSelection()
{
    addExistingFiles(projectWindow ? projectWindow->selectedItem() : nullptr);
}

void IdeWindow::addExistingFileToActiveProject()
{
    addExistingFiles(activeProjectItem());
}

void IdeWindow::addExistingFiles(ProjectItem *target)
{
    if (!projectWindow || !target || !target->element())
        return;
    FileDialogRequest request;
    request.multiple = true;
    request.mustExist = true;
    request.title = tr("Add Existing File");
    request.filters = {tr("All Files (*)")};
    request.owner = this;
    ProjectElement *project = target->element()->nearest(ProjectElement::Project);
    if (project && projectSystem)
        request.folder = ProjectSystem::elementDirectory(project);
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.accepted)
        return;
    for (const QString &file : answer.files)
        if (!file.isEmpty())
            projectWindow->addFileToProject(target, file, false);
}

void IdeWindow::addNewFileToSelection()
{
    if (projectWindow && projectWindow->newFileAllowed())
        projectWindow->newFile();
}

void IdeWindow::addNewFileToActiveProject()
{
    runOnActiveProject(&ProjectWindow::newFile);
}

void IdeWindow::newFile()
{
    // Without a row the dialog makes a file outside any project.
    if (projectWindow)
        projectWindow->newFile();
}

void IdeWindow::newProject()
{
    // The dialog's first page offers a new solution or the loaded one.
    NewProjectDialog dialog(this);
    dialog.exec();
}

void IdeWindow::addNewProjectToSolution()
{
    newProject();
}

void IdeWindow::viewProjectProperties()
{
    runOnActiveProject(&ProjectWindow::focusProperties);
}

void IdeWindow::projectPropertiesToggled(bool on)
{
    const QString properties = QStringLiteral("Properties");
    if (on) {
        if (perspective() != properties)
            m_perspectiveBeforeProperties = perspective();
        setPerspective(properties);
    } else {
        setPerspective(m_perspectiveBeforeProperties.isEmpty() ? QStringLiteral("Standard")
                                                               : m_perspectiveBeforeProperties);
    }
    // A switch refused while the display is off leaves the command showing
    // the perspective that is still current.
    const bool inProperties = perspective() == properties;
    if (m_projectPropertiesCommand->isOn() != inProperties) {
        const bool blocked = m_projectPropertiesCommand->blockSignals(true);
        m_projectPropertiesCommand->setOn(inProperties);
        m_projectPropertiesCommand->blockSignals(blocked);
    }
    if (on && inProperties)
        viewProjectProperties();
}

void IdeWindow::refreshWindowActions(QWidget *editor)
{
    ZorvanWindow::refreshWindowActions(editor);
    if (projectWindow)
        projectWindow->setPerspective(perspective());
}

void IdeWindow::editProjectConfigurations()
{
    ProjectElement *solution = projectSystem ? projectSystem->solution() : nullptr;
    const auto value = roleValue(ProjectSystem::ConfigurationSelectionRole, solution,
                                 commonConfiguration());
    if (!solution || !value)
        return;
    // The editor stores every change as it is made.
    ConfigurationEditor editor(value.get(), this);
    editor.exec();
}

void IdeWindow::editProjectDependencies()
{
    ProjectElement *project = projectWindow ? projectWindow->getActiveProject() : nullptr;
    const auto value = roleValue(ProjectSystem::ProjectDependenciesRole, project,
                                 buildConfiguration());
    if (!value)
        return;
    ProjectDependencyEditor editor(value.get(), this);
    runValueEditor(editor, *value);
}

PropertyEditor *IdeWindow::propertyEditor(PropertyClass *propertyClass)
{
    // A solution's configuration keeps the configurations it inherits under
    // this name, so a class of that name edits the inheritance itself: the
    // user ticks the solution's private configurations in lookup order.
    // The editor is laid out when the grid binds it to the value.
    if (propertyClass && propertyClass->name() == QLatin1String("inherited_configurations"))
        return new InheritedConfigurationEditor(nullptr, this);
    return ZorvanWindow::propertyEditor(propertyClass);
}

void IdeWindow::editBatchBuildConfigurations()
{
    const auto value = roleValue(ProjectSystem::BuildConfigurationsRole,
                                 projectSystem ? projectSystem->solution() : nullptr,
                                 commonConfiguration());
    if (!value)
        return;
    BatchBuildConfigurationsEditor editor(value.get(), this);
    runValueEditor(editor, *value);
}

void IdeWindow::viewProjectMacrosClicked()
{
    ProjectElement *project = projectWindow ? projectWindow->getActiveProject() : nullptr;
    const auto value = roleValue(ProjectSystem::MacrosRole, project, buildConfiguration());
    if (!value)
        return;
    // The value's own editor, as the property grid would open it.
    QString text;
    bool accepted = false;
    value->edit(text, accepted);
    if (accepted && text != value->value())
        value->setValue(text);
}

void IdeWindow::solutionLoadClicked()
{
    fileOpenSolutionClicked();
}
