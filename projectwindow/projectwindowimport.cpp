// The project window's import commands: they make a project built from a
// package self-contained (files and include folders copied into the project,
// property groups frozen into settings), turn dynamic folders into ordinary
// ones, copy the file one setting names, and link another solution in.
#include "projectwindow/projectwindow.h"

#include "foundation/fileoperations.h"
#include "foundation/hexception.h"
#include "foundation/xml/macroexpander.h"
#include "foundation/savefile.h"
#include "foundation/zorvancheckedfile.h"
#include "gui/filedialog.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"
#include "project/propertyvaluegroupfile.h"
#include "project/solutionloaderror.h"
#include "projectwindow/projectitem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Falls back to the common configuration when there is no main window or it names no
// configuration. importSolution resolves the solution's path with the result.
QString projectwindowimportActiveConfiguration()
{
    const QString configuration = mainWindow ? mainWindow->buildConfiguration() : QString();
    return configuration.isEmpty() ? commonConfiguration() : configuration;
}

// Null for a null element and for an element without a row; importSolution uses the latter to tell
// a newly linked solution from one that is linked already.
ProjectItem *projectwindowimportItemOf(ProjectElement *element)
{
    return element ? dynamic_cast<ProjectItem *>(element->listItem) : nullptr;
}

// The folder that $(ProjectDir) stands for in the imports: that of the project itself or of the
// nearest project around the element, and without a project the element's own directory. Copies
// are placed by this folder while the stored values use the macro, so the two have to agree.
QString baseDirectoryOf(ProjectElement *element)
{
    ProjectElement *project = element->kind == ProjectElement::Project
        ? element
        : element->nearest(ProjectElement::Project);
    return project ? project->getCommonPath() : ProjectSystem::elementDirectory(element);
}

// Picks out the property types whose value is a path; importFiles looks for links to the packages
// in these alone.
bool isLocationProperty(const PropertyClass *cls)
{
    return cls->type() == PropertyClass::ExistingFile
        || cls->type() == PropertyClass::ExistingFileAlternative
        || cls->type() == PropertyClass::Directory;
}

// Serves both as the prefix to look for and, by its length, as the part that is cut off or
// replaced.
const QString packagesMacro = QStringLiteral("$(PackagesDir)");

// Linking a solution: a file that is missing is not looked for.
class DecliningNotFoundHandler : public ProjectFileNotFoundErrorHandler
{
public:
    bool fileNotFound(const QString &) override { return false; }
};

} // namespace

void ProjectWindow::importPackageFiles()
{
    // No is both the default and the escape button, so pressing Enter or Escape without thinking
    // changes nothing.
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Warning, mainWindow, QStringLiteral("Project System"),
        QStringLiteral("Import Files"),
        QStringLiteral("The action will copy non-local files into the project directory and "
                       "modify the project to break links to the packages directory.\n\nAre you "
                       "sure you wish to do this?"),
        int(ZorvanDialog::Yes),
        int(ZorvanDialog::No) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
    if (answer != ZorvanDialog::Yes)
        return;
    ProjectElement *element = selectedElement();
    if (!element)
        return;
    importFiles(element, true, true);
    // The row is flagged and the package dependencies are checked again after the import, when the
    // settings have changed, and before the tree is refreshed.
    setRefreshFlags(projectwindowimportItemOf(element), ProjectItem::PropertyGroupRefresh);
    if (mainWindow)
        mainWindow->checkPackageDependencies();
    refresh(true);
}

void ProjectWindow::importDynamicFolder()
{
    ProjectElement *element = selectedElement();
    if (!element || element->kind != ProjectElement::Folder || !projectSystem)
        return;
    // Freezing comes first, so that importFiles finds ordinary children to walk through. Include
    // folders are left alone, as the false in the next call says.
    projectSystem->freezeDynamicFolder(element, true);
    importFiles(element, true, false);
    refresh(false);
}

// Works on one level of children and calls itself for folders. copyFiles decides about file
// elements only: a file named by a configuration's property is imported either way.
// localiseIncludes decides whether the include folders are copied too.
void ProjectWindow::importFiles(ProjectElement *element, bool copyFiles, bool localiseIncludes)
{
    if (!element || !projectSystem)
        return;
    if (element->kind == ProjectElement::Project) {
        const PropertyClass *groupsClass
            = projectSystem->roleClass(ProjectSystem::PropertyGroupsFileRole);
        // The property may hold macros, so they are replaced before the file is looked up by name.
        const QString name = groupsClass
            ? projectSystem->replaceMacros(element,
                                           projectSystem->propertyValue(element, groupsClass,
                                                                        commonConfiguration()),
                                           commonConfiguration())
            : QString();
        if (!name.isEmpty()) {
            // A file that cannot be found leaves the project pointing at it.
            if (PropertyValueGroupFile *file = projectSystem->findPropertyGroupFile(name)) {
                // The groups are written into the project before the reference to their file is
                // removed; the other way round, a project could be left with neither.
                file->applyToProject(element, commonConfiguration());
                projectSystem->removePropertyValue(element, groupsClass, commonConfiguration());
            }
        }
    }
    const PropertyClass *includes
        = projectSystem->roleClass(ProjectSystem::UserIncludeDirectoriesRole);
    // The children are collected first, so the walk does not depend on sibling links while the
    // steps below change the project.
    QList<ProjectElement *> children;
    for (ProjectElement *child = element->firstChildElement(); child;
         child = child->nextSiblingElement())
        children.append(child);
    for (ProjectElement *child : std::as_const(children)) {
        switch (child->kind) {
        case ProjectElement::Configuration: {
            // A configuration child is named after the configuration it holds values for. Values
            // are read and written through its parent element with that name, not through the
            // child.
            const QString configuration = child->name();
            for (const QString &propertyName : child->propertyNames()) {
                const PropertyClass *cls = projectSystem->findPropertyClass(propertyName);
                if (!cls)
                    continue;
                if (isLocationProperty(cls)) {
                    // The prefix is tested on the value as stored, because the macro is what shows
                    // the link: "$(PackagesDir)/x/map.xml" is imported, "$(ProjectDir)/map.xml" is
                    // left alone. One property keeps its link even so and is excluded by name.
                    const QString value = projectSystem->propertyValue(element, cls, configuration);
                    if ((value.startsWith(packagesMacro)
                         || value.startsWith(QLatin1String("$(ZorvanDir)")))
                        && propertyName != QLatin1String("build_generic_options_file_name"))
                        importPropertyFile(element, cls, configuration);
                } else if (localiseIncludes && cls == includes) {
                    localiseIncludeDirectories(element, configuration);
                }
            }
            break;
        }
        case ProjectElement::File: {
            // The path is resolved just before insideBaseDirectory is read. A file inside the base
            // directory needs no copy.
            child->resolvePath(commonConfiguration());
            if (!child->insideBaseDirectory && copyFiles)
                copyFileToProjectDirectory(child);
            break;
        }
        case ProjectElement::Folder:
            // A dynamic folder is frozen and its files are copied whatever copyFiles says, while
            // an ordinary folder passes on the flags it was given.
            if (projectSystem->isDynamicFolder(child)) {
                projectSystem->freezeDynamicFolder(child, true);
                importFiles(child, true, false);
            } else {
                importFiles(child, copyFiles, localiseIncludes);
            }
            break;
        default:
            break;
        }
    }
}

// Copies the package folders in one configuration's include list into the project and repoints
// their entries. With the project in /p, "$(PackagesDir)/lib/inc" is copied to /p/lib/inc and
// stored as "$(ProjectDir)/lib/inc". Other entries stay as they are and in the same order.
void ProjectWindow::localiseIncludeDirectories(ProjectElement *element,
                                               const QString &configuration)
{
    const PropertyClass *includes
        = projectSystem->roleClass(ProjectSystem::UserIncludeDirectoriesRole);
    QString own;
    if (!includes || !element->configurationValue(configuration, includes->name(), own))
        return;
    // Empty entries are dropped, so "a;;b" becomes "a;b" if the list is written back.
    QStringList entries = own.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    bool changed = false;
    for (QString &entry : entries) {
        if (!entry.startsWith(packagesMacro))
            continue;
        // A path that climbs out of the packages folder would copy, and
        // later write, outside the project's own folder.
        const QStringList parts = entry.mid(packagesMacro.size()).split(QRegularExpression(QStringLiteral("[/\\\\]")),
                                                                      Qt::SkipEmptyParts);
        // Only a whole part equal to ".." counts, with either kind of slash as separator:
        // "/a/../b" is skipped, a folder called "a..b" is not.
        if (parts.contains(QStringLiteral("..")))
            continue;
        const QString source = MacroExpander::instance()->expandSystem(entry);
        QString local = entry;
        local.replace(0, packagesMacro.size(), QStringLiteral("$(ProjectDir)"));
        MacroMap projectDir;
        // Two forms of the new path are needed: local keeps the macro and is what gets stored,
        // target has it expanded and is where the copy goes.
        projectDir.insert(QStringLiteral("ProjectDir"), baseDirectoryOf(element));
        const QString target = MacroExpander::instance()->expand(local, projectDir, false, false);
        // A project inside the very folder it copies would get a copy in
        // the copy in the copy until the disk is full: refused before the
        // target folder is made, and said, as every copy that fails is.
        QString reason;
        const bool intoItself = copiesIntoItself(source, target, &reason);
        // The order of the tests is the order of the work: each step runs only if the one before
        // succeeded. A failure leaves this entry pointing at the packages folder, and the loop
        // goes on with the next.
        if (intoItself || !createDirectory(target, &reason) || !copyDirectoryTree(source, target, &reason)) {
            // An entry whose source folder does not exist is passed over without a message.
            if (!reason.isEmpty() && QFileInfo(source).isDir()) {
                // The reason for a copy into itself is shown as a sentence of its own, so it gets
                // a capital letter and a full stop; other reasons are put into a longer sentence.
                const QString message = intoItself
                    ? reason.left(1).toUpper() + reason.mid(1) + QLatin1Char('.')
                    : QStringLiteral("Cannot copy %1 to %2: %3.").arg(source, target, reason);
                ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                                        QStringLiteral("Import Failed"), message.toHtmlEscaped(),
                                        int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                            | ZorvanDialog::EscapeButton);
            }
            continue;
        }
        // The entry changes only after its copy is complete, so the list does not name a folder
        // that was not copied.
        entry = local;
        changed = true;
    }
    // The list is written back once, after all entries, and not at all when none was copied.
    if (changed)
        projectSystem->setPropertyValue(element, includes, configuration,
                                        entries.join(QLatin1Char(';')));
}

// Copies the file that a property names into the project folder and points the property at the
// copy. True means that the property now names the local file; on false it is unchanged.
bool ProjectWindow::importPropertyFile(ProjectElement *element, const PropertyClass *cls,
                                       const QString &configuration)
{
    if (!element || !cls || !projectSystem)
        return false;
    const QString source = projectSystem->replaceMacros(
        element, projectSystem->propertyValue(element, cls, configuration), configuration);
    // Only the file name is kept: /pkg/x/map.xml goes to /p/map.xml for a project in /p. Two
    // sources with the same name therefore share one target, and the second finds the first one's
    // copy there.
    const QString name = QFileInfo(source).fileName();
    const QString target = baseDirectoryOf(element) + QLatin1Char('/') + name;
    ZorvanCheckedFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                                QStringLiteral("Open Failed"),
                                QStringLiteral("Failed to open '%1'").arg(source.toHtmlEscaped()),
                                int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                    | ZorvanDialog::EscapeButton);
        return false;
    }
    const QByteArray content = in.readAll();
    // The owner is asked before an existing file is replaced; the copy then
    // replaces it whole or not at all, so a full disk never leaves a cut
    // file to be offered for import.
    QString reason;
    // An empty reason later tells a refused confirmation from a failed write: after a refusal the
    // second call is not made, so nothing fills it in.
    const bool written = ZorvanCheckedFile::confirmWrite(target, QIODevice::WriteOnly, false)
        && QTx::writeFileSafely(target, content, &reason);
    if (!written) {
        const QString failure = reason.isEmpty()
            ? QString()
            : QTx::cannotWriteText(target, reason).toHtmlEscaped();
        // Without a local file there is nothing to fall back on. A failed write is reported, while
        // a refusal, which the user knows about, ends quietly.
        if (!QFileInfo(target).isFile()) {
            if (!failure.isEmpty())
                ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                                        QStringLiteral("Import Failed"), failure,
                                        int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                            | ZorvanDialog::EscapeButton);
            return false;
        }
        // Only an existing copy the user accepts, whole as it was, repoints.
        if (ZorvanMessageBox::popup(
                ZorvanMessageBox::Warning, mainWindow, QString(), QStringLiteral("Import file"),
                (failure.isEmpty() ? QString() : failure + QStringLiteral("\n\n"))
                    + QStringLiteral("Do you wish to import the existing local file?"),
                int(ZorvanDialog::Yes),
                int(ZorvanDialog::No) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton)
            != ZorvanDialog::Yes)
            return false;
    }
    // Reached after a successful copy or when the user accepted the existing file; in both cases a
    // file of this name is in the project folder.
    projectSystem->setPropertyValue(element, cls, configuration,
                                    QStringLiteral("$(ProjectDir)/") + name);
    return true;
}

void ProjectWindow::importFileFromProperty()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item || item->kind() != ProjectItem::PropertyKind || !item->propertyValue()
        || !projectSystem)
        return;
    auto *parent = dynamic_cast<ProjectItem *>(item->parent());
    // A property row below a configuration row belongs to the configuration in that row's text;
    // elsewhere it counts as common.
    const QString configuration = parent && parent->kind() == ProjectItem::ConfigurationKind
        ? parent->text(0)
        : commonConfiguration();
    // The class is looked up again by name in the project system, and a name unknown there ends
    // the command.
    const PropertyClass *cls
        = projectSystem->findPropertyClass(item->propertyValue()->propertyClass()->name());
    if (!cls)
        return;
    ProjectItem *owner = parent;
    // Climbs past rows that stand for no element. If the top is reached without finding one, owner
    // is null and nothing is imported.
    while (owner && !owner->element())
        owner = dynamic_cast<ProjectItem *>(owner->parent());
    if (owner)
        importPropertyFile(owner->element(), cls, configuration);
}

void ProjectWindow::importSolution()
{
    ProjectElement *element = selectedElement();
    // The link goes into the selected solution or the one around the selected element; without a
    // selection there is no place for it.
    ProjectElement *solution = element
        ? (element->kind == ProjectElement::Solution ? element
                                                     : element->nearest(ProjectElement::Solution))
        : nullptr;
    if (!solution || !projectSystem)
        return;
    FileDialogRequest request;
    request.mustExist = true;
    request.title = QStringLiteral("Insert Link To Existing Solution");
    request.filters = QStringList { QStringLiteral("Solution Files (*.hvProject)") };
    request.selectedFilter = 1;
    request.owner = this;
    if (projectwindowimportItemOf(solution) && projectwindowimportItemOf(solution)->kind() == ProjectItem::SolutionKind) {
        // resolvedPath is read right after the path has been resolved for the active
        // configuration. The dialog then opens in the solution's own folder; the solutions folder
        // from the settings is used when the element has no solution row.
        solution->resolvePath(projectwindowimportActiveConfiguration());
        request.folder = solution->resolvedPath.dirPath(true);
    } else if (environmentSettings && environmentSettings->solutionsFolder) {
        request.folder = environmentSettings->solutionsFolder->toString();
    }
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.accepted || answer.files.isEmpty() || answer.files.first().isEmpty())
        return;
    DecliningNotFoundHandler notFound;
    ProjectElement *link = nullptr;
    try {
        link = projectSystem->importSolution(solution, answer.files.first(), &notFound, nullptr);
    } catch (const SolutionLoadError &error) {
        // A solution that cannot be loaded is reported and the tree is left as it was. The message
        // is escaped because it may hold characters that rich text would take for markup.
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                                QStringLiteral("Cannot link solution"),
                                error.message.toHtmlEscaped(),
                                int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                    | ZorvanDialog::EscapeButton);
        return;
    }
    if (!link)
        return;
    // A solution linked already keeps its one row.
    if (ProjectItem *existing = projectwindowimportItemOf(link)) {
        m_tree->setCurrentItem(existing);
        m_tree->ensureItemVisible(existing);
        refresh(false);
        return;
    }
    // The new row goes below the row of the solution that holds the link, and becomes the current
    // one.
    ProjectItem *item = makeElementItem(projectwindowimportItemOf(solution), link);
    if (item)
        m_tree->setCurrentItem(item);
    refresh(false);
}
