// The project window's edit commands: the clipboard, deleting rows and
// settings, renaming in place, drops, adding files and folders, copying
// files into the project and dynamic folders.
#include "projectwindow/projectwindow.h"

#include "foundation/path.h"
#include "foundation/savefile.h"
#include "foundation/zorvancheckedfile.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/macropaths.h"
#include "project/projectsystem.h"
#include "projectwindow/cfilekinds.h"
#include "projectwindow/newfiledialog.h"
#include "projectwindow/newfiletemplate.h"
#include "projectwindow/newfolderdialog.h"
#include "projectwindow/projectitem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace {

// The main window's build configuration; "Common" while it names none.
QString projectwindoweditingActiveConfiguration()
{
    const QString configuration = mainWindow ? mainWindow->buildConfiguration() : QString();
    return configuration.isEmpty() ? commonConfiguration() : configuration;
}

// Leads from an element to its row through listItem, which is set where rows are made. Null comes
// back for a null element and for one without a row, so callers must check.
ProjectItem *itemOf(ProjectElement *element)
{
    return element ? dynamic_cast<ProjectItem *>(element->listItem) : nullptr;
}

// The row is dereferenced without a check, so callers test for null first.
bool isSettingRow(const ProjectItem *item)
{
    return item->kind() == ProjectItem::PropertyKind || item->kind() == ProjectItem::ConfigurationKind;
}

// The element's folder in "Common": its project's, else its solution's.
QString commonDirectoryOf(ProjectElement *element)
{
    if (!element)
        return QString();
    if (ProjectElement *project = element->kind == ProjectElement::Project
            ? element
            : element->nearest(ProjectElement::Project))
        return project->getCommonPath();
    return ProjectSystem::elementDirectory(element);
}

// Without environment settings the list is empty, and storedPathForm then has no macro names to
// try.
QStringList pathMacroNames()
{
    return environmentSettings && environmentSettings->pathMacroNames
        ? environmentSettings->pathMacroNames->toStringList()
        : QStringList();
}

// No is both the default and the Escape answer, so only a deliberate Yes lets a caller go on. The
// message goes to the box as given: callers escape names before putting them in. A showAgain
// setting adds the option tied to that setting.
int askYesNo(QWidget *parent, const QString &caption, const QString &heading,
             const QString &message, PropertyValue *showAgain = nullptr)
{
    return ZorvanMessageBox::popup(
        ZorvanMessageBox::Warning, parent, caption, heading, message,
        int(ZorvanDialog::Yes) | (showAgain ? int(ZorvanDialog::AnswerWhenFalse) : 0),
        int(ZorvanDialog::No) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton, 0,
        showAgain);
}

// Heading and message are passed on unescaped, so callers escape file and row names first.
void tellError(QWidget *parent, const QString &caption, const QString &heading,
               const QString &message)
{
    ZorvanMessageBox::popup(ZorvanMessageBox::Error, parent, caption, heading, message,
                            int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                | ZorvanDialog::EscapeButton);
}

// Copies the whole file: the target's owner is asked before an existing
// file is replaced, and the copy replaces it whole or not at all (a full
// disk leaves the old file, never a cut one). False when either side
// refused; *reason then holds the system's reason for a failed write.
bool copyChecked(const QString &source, const QString &target, bool &sourceFailed,
                 QString *reason)
{
    sourceFailed = false;
    ZorvanCheckedFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        sourceFailed = true;
        return false;
    }
    const QByteArray content = in.readAll();
    // readAll reports no failure itself and may return only part of the file. Without this check a
    // cut copy could replace a good target.
    if (in.error() != QFileDevice::NoError) {
        sourceFailed = true;
        return false;
    }
    // The question comes after the source has been read, so the user is not asked about a copy
    // that could not be made. A refusal leaves *reason untouched, which lets
    // copyFileToProjectDirectory tell it from a failed write.
    if (!ZorvanCheckedFile::confirmWrite(target, QIODevice::WriteOnly, false))
        return false;
    return QTx::writeFileSafely(target, content, reason);
}

} // namespace

// ---- shared helpers ----

bool ProjectWindow::hasChildNamed(ProjectElement *element, const QString &name)
{
    // A null element counts as having no children. itemRenamed relies on this for an element
    // without a parent, whose new name then clashes with nothing.
    if (!element)
        return false;
    for (ProjectElement *child = element->firstChildElement(); child;
         child = child->nextSiblingElement())
        if (child->name() == name)
            return true;
    return false;
}

// Makes the row for an element and, through buildItems, the rows below it. A configuration or
// hidden element gets no row and the result is null; a null parent puts the row at the top of the
// tree.
ProjectItem *ProjectWindow::makeElementItem(ProjectItem *parent, ProjectElement *element)
{
    if (element->kind == ProjectElement::Configuration || ProjectSystem::isHidden(element))
        return nullptr;
    auto *item = parent ? new ProjectItem(parent, nullptr, element)
                        : new ProjectItem(m_tree, nullptr, element);
    item->setDragEnabled(element->kind == ProjectElement::Project
                         || element->kind == ProjectElement::Folder
                         || element->kind == ProjectElement::File);
    item->setDropEnabled(true);
    // Without this link itemOf could not find the row from its element.
    element->listItem = item;
    int count = 0;
    buildItems(element->firstChildElement(), item, nullptr, 0, count);
    return item;
}

// Picks the form in which a path is stored. A path that is not absolute stays as it is; otherwise
// a macro form is preferred, then one relative to baseFolder, and the absolute path remains when
// there is no base folder. With base "/work/app" and no fitting macro, the directory
// "/work/app/src" becomes "src".
QString ProjectWindow::storedPathForm(const QString &path, const QString &baseFolder,
                                      bool directory)
{
    if (!QDir::isAbsolutePath(path))
        return path;
    QString form;
    if (directory ? macroFormOfDirectory(pathMacroNames(), path, form)
                  : macroFormOfFile(pathMacroNames(), path, form))
        return form;
    if (baseFolder.isEmpty())
        return path;
    if (directory) {
        QString relative;
        if (!relativePath(baseFolder, path, relative))
            return path;
        // The base folder itself has an empty relative path; "." keeps it from looking like no
        // folder at all.
        return relative.isEmpty() ? QStringLiteral(".") : relative;
    }
    return relativeFilePath(baseFolder, path);
}

void ProjectWindow::normaliseFolderPath(QString &path)
{
    // One pass turns three slashes into two, hence the loop: "//a///b/" becomes "/a//b/", then
    // "/a/b/". The steps below take off the outer slashes and leave "a/b". A lone "/" ends up
    // empty.
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
}

// The value is set on the project around the element, not on the element itself. False means that
// a project, the property class or the project system was missing and nothing was changed.
bool ProjectWindow::setProjectProperty(ProjectElement *element, const PropertyClass *propertyClass,
                                       const QString &configuration, const QString &value)
{
    ProjectElement *project = element ? element->nearest(ProjectElement::Project) : nullptr;
    if (!project || !propertyClass || !projectSystem)
        return false;
    projectSystem->setPropertyValue(project, propertyClass, configuration, value);
    setRefreshFlags(itemOf(project), ProjectItem::PropertyGroupRefresh);
    if (mainWindow)
        mainWindow->checkPackageDependencies();
    return true;
}

// ---- clipboard ----

void ProjectWindow::copy()
{
    ProjectItem *item = selectedItem();
    if (!item || !item->element())
        return;
    ProjectElement *element = item->element();
    // The clipboard holds its own clone, so later changes to the row, or its removal by cut, do
    // not reach it.
    m_clipboardElement = ProjectSystem::cloneElement(element);
    element->resolvePath(commonConfiguration());
    // Relative file names inside the copy are read against this folder
    // when they are pasted elsewhere.
    m_clipboardDirectory = element->kind == ProjectElement::File
            || element->kind == ProjectElement::Folder || element->kind == ProjectElement::Project
        ? commonDirectoryOf(element)
        : QString();
    refresh(false);
}

void ProjectWindow::cut()
{
    // Refused here as well as by the command's state: removeSelectedItem
    // keeps the row, and a copy alone would not be what was asked.
    if (isLoadedSolutionRow(selectedItem()))
        return;
    // The copy must come first, because it is taken from the row that the next call removes.
    copy();
    removeSelectedItem();
    refresh(false);
}

// Gives the relative file names of a pasted copy a new base. With the clipboard folder "/work/a"
// and the target "/work/b", "src/x.c" stands for "/work/a/src/x.c" and becomes "../a/src/x.c". The
// files themselves stay where they are.
void ProjectWindow::rebaseFiles(ProjectElement *clone, const QString &targetDirectory)
{
    // Every file of the copy is expressed again from its new project's
    // folder; macro and absolute names do not depend on that folder.
    walkSubtree(clone, [&](ProjectElement *element) {
        if (element->kind != ProjectElement::File)
            return element->kind == ProjectElement::Folder || element == clone;
        const QString name = element->getFileName();
        if (name.isEmpty() || name.contains(QLatin1String("$(")) || QDir::isAbsolutePath(name))
            return false;
        const QString source
            = QDir::cleanPath(m_clipboardDirectory + QLatin1Char('/') + name);
        // Outside a project there is no folder to be relative to, so the full path is stored.
        const QString rebased
            = targetDirectory.isEmpty() ? source : relativeFilePath(targetDirectory, source);
        // A name that comes out the same, as when pasting within one project, is not set again.
        if (rebased != name)
            ProjectSystem::setFileName(element, rebased, true);
        return false;
    });
}

void ProjectWindow::paste()
{
    auto *target = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!m_clipboardElement || !target || isSettingRow(target) || !target->element())
        return;
    // Cloned once more so that the clipboard keeps its element and can be pasted again; each paste
    // adds an element of its own.
    std::unique_ptr<ProjectElement> clone = ProjectSystem::cloneElement(m_clipboardElement.get());
    // Nothing goes inside a file: the file's folder takes it.
    if (target->kind() == ProjectItem::FileKind && target->parent())
        target = dynamic_cast<ProjectItem *>(target->parent());
    if (!target || !target->element())
        return;
    ProjectElement *targetElement = target->element();
    ProjectElement *project = targetElement->kind == ProjectElement::Project
        ? targetElement
        : targetElement->nearest(ProjectElement::Project);
    // Stays empty when the target lies outside any project, which makes rebaseFiles store full
    // paths.
    const QString targetDirectory = project ? project->getCommonPath() : QString();

    if (clone->kind == ProjectElement::File) {
        const QString name = clone->getFileName();
        // Worked out only for the duplicate check, which compares full paths. The name kept in the
        // clone is adjusted later by rebaseFiles.
        QString source = name;
        if (name.contains(QLatin1String("$(")) && projectSystem && project)
            source = projectSystem->replaceMacros(project, name, projectwindoweditingActiveConfiguration());
        else if (!QDir::isAbsolutePath(name))
            source = QDir::cleanPath(m_clipboardDirectory + QLatin1Char('/') + name);
        if (project && ProjectSystem::containsFile(project, projectwindoweditingActiveConfiguration(), Path(source))
            && askYesNo(mainWindow, QString(), QStringLiteral("File exists in project"),
                        QStringLiteral("The file '%1' exists in the project.\n\nContinue and add "
                                       "the file to the project?")
                            .arg(clone->name().toHtmlEscaped()))
                != ZorvanDialog::Yes)
            return;
    } else {
        const QString name = clone->name();
        QString chosen = name;
        // Tries names until one is free: with "core" taken it is "Copy of core", then "Copy (2)
        // core", then "Copy (3) core". Files skip this, as they are checked by path above.
        if (hasChildNamed(targetElement, chosen)) {
            chosen = QStringLiteral("Copy of ") + name;
            for (int number = 2; hasChildNamed(targetElement, chosen); ++number)
                chosen = QStringLiteral("Copy (%1) ").arg(number) + name;
            clone->setProperty(QStringLiteral("Name"), chosen);
            clone->modified = true;
        }
    }
    // Done while the clone still stands alone, before its outputs are cleaned and its row is built
    // from the new names.
    if (clone->kind == ProjectElement::File || clone->kind == ProjectElement::Folder)
        rebaseFiles(clone.get(), targetDirectory);

    // From here the unique_ptr no longer deletes the element, so it must be handed to the target
    // at once.
    ProjectElement *element = clone.release();
    targetElement->appendChild(element);
    target->setCaption();
    if (element->kind == ProjectElement::File || element->kind == ProjectElement::Folder) {
        cleanElementOutputs(element, false);
        if (project)
            setRefreshFlags(itemOf(project), ProjectItem::OutputRefresh);
    }
    // The project map is renewed once the new project is in the tree; itemRenamed does the same
    // after a changed name.
    if (projectSystem && element->kind == ProjectElement::Project)
        projectSystem->mapProjects();

    // Column -1 turns sorting off while the rows are built; they are sorted by the first column
    // afterwards.
    m_tree->setSorting(-1);
    ProjectItem *item = makeElementItem(target, element);
    m_tree->setSorting(0, true);
    refresh(false);
    // A hidden element has no row, and an undo record needs one to point to.
    if (item)
        m_undoList.append(UndoRecord { target, item, QString(), UndoRecord::Insertion });
}

// ---- delete ----

void ProjectWindow::remove()
{
    del();
}

void ProjectWindow::del()
{
    auto *item = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    if (!item)
        return;
    const QString text = item->text(0);
    const auto confirmRemoval = [this](const QString &message) {
        return askYesNo(this, QString(), QStringLiteral("Confirm removal"), message)
            == ZorvanDialog::Yes;
    };
    switch (item->kind()) {
    case ProjectItem::SolutionKind:
        // Only an imported solution can go, and what is removed is the link to it. Any other
        // solution row is left alone without a message.
        if (!item->element() || !item->element()->imported)
            return;
        if (!confirmRemoval(QStringLiteral("Are you sure you want to remove the link to solution "
                                           "'%1'?")
                                .arg(text.toHtmlEscaped())))
            return;
        break;
    case ProjectItem::ProjectKind:
        if (!confirmRemoval(QStringLiteral("Are you sure you want to remove the project '%1'%2")
                                .arg(text.toHtmlEscaped(),
                                     item->firstChild() ? QStringLiteral(" and all its contents?")
                                                        : QStringLiteral("?"))))
            return;
        break;
    case ProjectItem::FolderKind:
        // An empty folder goes without a question, as a file does; only contents make it worth
        // asking.
        if (item->firstChild()
            && !confirmRemoval(QStringLiteral("Are you sure you want to remove the folder '%1' and "
                                              "all its contents?")
                                   .arg(text.toHtmlEscaped())))
            return;
        break;
    case ProjectItem::FileKind:
        break;
    case ProjectItem::PropertyKind:
        // Returns instead of breaking, because removePropertyItem deletes the row and refreshes by
        // itself. The removal after the switch would act on another row.
        removePropertyItem(item);
        return;
    case ProjectItem::ConfigurationKind: {
        // The setting behind the box's option. Null without environment settings, and the question
        // is then asked without that option.
        PropertyValue *confirm = environmentSettings
            ? environmentSettings->projectTree.confirmPropertyRemoval
            : nullptr;
        if (askYesNo(this, QString(), QStringLiteral("Confirm multiple property removal"),
                     QStringLiteral("Are you sure you wish to remove all properties set in "
                                    "configuration '%1'?")
                         .arg(text.toHtmlEscaped()),
                     confirm)
            != ZorvanDialog::Yes)
            return;
        // The group row goes with its last setting.
        while (ProjectItem *child = dynamic_cast<ProjectItem *>(item->firstChild())) {
            // Looked up before the removal, which deletes the child. With the last child
            // removePropertyItem also deletes this configuration row, so item must not be touched
            // again and the loop has to stop.
            const bool last = !child->nextSibling();
            removePropertyItem(child);
            if (last)
                break;
        }
        return;
    }
    default:
        return;
    }
    removeSelectedItem();
    refresh(false);
}

// Takes one setting out of the project and deletes its row, then any group rows this leaves empty.
// Neither item nor an emptied group may be used by the caller afterwards.
void ProjectWindow::removePropertyItem(ProjectItem *item)
{
    if (!item || item->kind() != ProjectItem::PropertyKind)
        return;
    auto *parent = dynamic_cast<ProjectItem *>(item->parent());
    // The configuration's name is read from the caption of the group row; a setting outside such a
    // group belongs to the common configuration.
    const QString configuration = parent && parent->kind() == ProjectItem::ConfigurationKind
        ? parent->text(0)
        : commonConfiguration();
    ProjectItem *owner = parent;
    // Relies on the order of the kinds: group and setting kinds must have values above FileKind. A
    // new kind placed on the wrong side would make this climb stop too early or too late.
    while (owner && owner->kind() > ProjectItem::FileKind)
        owner = dynamic_cast<ProjectItem *>(owner->parent());
    // Done while the row still exists, since the property class is read from it.
    if (owner && owner->element() && projectSystem && item->propertyValue())
        projectSystem->removePropertyValue(owner->element(),
                                           item->propertyValue()->propertyClass(), configuration);
    // Noted before the delete, after which the pointer must not be compared with the current row.
    const bool wasCurrent = m_tree->currentItem() == item;
    forgetItem(item);
    delete item;
    // Group rows left without settings go as well.
    while (parent && parent != owner && !parent->firstChild()
           && (parent->kind() == ProjectItem::OptionsKind
               || parent->kind() == ProjectItem::DependenciesKind
               || parent->kind() == ProjectItem::ConfigurationKind
               || parent->kind() == ProjectItem::OutputFilesKind)) {
        // The next row up is fetched before its child is deleted. A configuration group that loses
        // its last setting can thus take an emptied options group with it, but the climb ends at
        // the owner.
        auto *up = dynamic_cast<ProjectItem *>(parent->parent());
        forgetItem(parent);
        delete parent;
        parent = up;
    }
    // After the loop parent is the nearest row that survived, so the current position stays close
    // to the removed setting.
    if (wasCurrent || !m_tree->currentItem()) {
        if (parent)
            m_tree->setCurrentItem(parent);
    }
    if (Q3ListViewItem *current = m_tree->currentItem())
        m_tree->setSelected(current, true);
    refresh(false);
}

// ---- rename ----

void ProjectWindow::itemRenamed(Q3ListViewItem *listItem, int column)
{
    auto *item = dynamic_cast<ProjectItem *>(listItem);
    ProjectElement *element = item ? item->element() : nullptr;
    // Only the first column holds the name. An edit elsewhere, or a row without an element,
    // changes nothing in the project.
    if (!element || column != 0) {
        refresh(false);
        return;
    }
    const QString text = item->text(0);
    // The row already shows the typed text while the element still has the old name, which serves
    // both the comparison and the undo record.
    const QString before = element->name();
    // An empty or unchanged name changes nothing and leaves no record.
    if (text.isEmpty() || text == before) {
        item->setCaption();
        refresh(false);
        return;
    }
    // Names must differ among the children of one parent. On a clash setCaption replaces the typed
    // text and no undo record is made.
    if (hasChildNamed(element->parentElement(), text)) {
        tellError(this, QString(), QStringLiteral("Rename error"),
                  text.toHtmlEscaped() + QStringLiteral(" is already in use"));
        item->setCaption();
        refresh(false);
        return;
    }
    // Recorded with the old name before the element changes, so that undo can put it back.
    m_undoList.append(UndoRecord { item, nullptr, before, UndoRecord::Rename });
    element->setProperty(QStringLiteral("Name"), text);
    element->modified = true;
    if (projectSystem
        && (element->kind == ProjectElement::Solution || element->kind == ProjectElement::Project))
        projectSystem->mapProjects();
    item->setCaption();
    refresh(false);
}

// ---- drops ----

void ProjectWindow::itemDropped(ProjectItem *item, QDropEvent *event)
{
    if (event)
        dropOn(item, event->mimeData());
}

void ProjectWindow::dropOn(ProjectItem *target, const QMimeData *data)
{
    if (!target || !data)
        return;
    // Files from outside are tested first; data that has both URLs and the row format is treated
    // as files.
    if (data->hasUrls()) {
        dropFiles(target, data->urls());
        return;
    }
    if (!data->hasFormat(itemMimeType()))
        return;
    // The dragged row is taken from the tree's current item; the data is only checked for its
    // format.
    auto *moved = dynamic_cast<ProjectItem *>(m_tree->currentItem());
    // A row cannot go into itself or below itself.
    if (!moved || isItemOrDescendant(moved, target))
        return;
    // Moving a row is a cut followed by a paste, so it also replaces what the clipboard held.
    if (!isSettingRow(moved) && moved->element())
        cut();
    if (target->element() && target->element()->kind == ProjectElement::File && target->parent())
        target = dynamic_cast<ProjectItem *>(target->parent());
    // paste reads its target from the current item, so the drop target has to be made current
    // first.
    m_tree->setCurrentItem(target);
    paste();
}

void ProjectWindow::dropFiles(ProjectItem *target, const QList<QUrl> &urls)
{
    ProjectElement *element = target->element();
    if (!element)
        return;
    // A drop on a file goes to the row that holds the file. Apart from that only folders and
    // projects take files; a drop on a solution row is ignored.
    if (element->kind == ProjectElement::File) {
        target = dynamic_cast<ProjectItem *>(target->parent());
        if (!target || !target->element())
            return;
    } else if (element->kind != ProjectElement::Folder && element->kind != ProjectElement::Project) {
        return;
    }
    QStringList paths;
    // Addresses that do not name a local file are skipped, and the rest are still added.
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    // Sorted so that the result does not depend on the order in which the drag source lists the
    // files.
    std::sort(paths.begin(), paths.end());
    m_tree->setSorting(-1);
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        // A dropped directory becomes a dynamic folder of the same name that takes "*.*" without
        // going into subfolders. Dropped files are added quietly, so one already in the project is
        // passed over without a question.
        if (info.isDir())
            addFolderToProject(target, info.fileName(), info.absoluteFilePath(),
                               QStringLiteral("*.*"), false, QString());
        else
            addFileToProject(target, info.absoluteFilePath(), true);
    }
    m_tree->setSorting(0, true);
}

// ---- adding ----

ProjectItem *ProjectWindow::addFileToProject(ProjectItem *target, const QString &path, bool quiet)
{
    if (!target || !target->element() || !projectSystem)
        return nullptr;
    ProjectElement *targetElement = target->element();
    ProjectElement *project = targetElement->kind == ProjectElement::Project
        ? targetElement
        : targetElement->nearest(ProjectElement::Project);
    const QString configuration = projectwindoweditingActiveConfiguration();
    if (project) {
        bool present = false;
        for (ProjectElement *child = project->firstChildElement(); child && !present;
             child = child->nextSiblingElement()) {
            // Full paths are compared, so a file counts as present even if it is stored in macro
            // or relative form. Files directly in the project are compared here; containsFile
            // looks into the other children.
            if (child->kind == ProjectElement::File)
                present = ProjectSystem::elementPath(child, configuration) == Path(path);
            else
                present = ProjectSystem::containsFile(child, configuration, Path(path));
        }
        // A quiet call gives up without a word. Otherwise Yes adds a second entry for the same
        // file.
        if (present) {
            if (quiet)
                return nullptr;
            if (askYesNo(mainWindow, QStringLiteral("Project System"),
                         QStringLiteral("File already in project"),
                         QStringLiteral("The file %1 is already in the project.\n\nDo you wish to "
                                        "duplicate this file in the project?")
                             .arg(path.toHtmlEscaped()))
                != ZorvanDialog::Yes)
                return nullptr;
        }
    }
    // The check above needs the full path; only now is it turned into the form that is stored.
    const QString stored = storedPathForm(path, project ? project->getCommonPath() : QString(), false);
    ProjectElement *element = projectSystem->addFile(targetElement, stored);
    if (!element)
        return nullptr;
    // The parent row is looked up from the new element, not taken from target, so the row goes
    // where addFile put the element.
    ProjectItem *parentItem = itemOf(element->parentElement());
    if (!parentItem)
        return nullptr;
    m_tree->setSorting(-1);
    auto *item = new ProjectItem(parentItem, nullptr, element);
    item->setDragEnabled(true);
    element->listItem = item;
    parentItem->setCaption();
    m_undoList.append(UndoRecord { parentItem, item, QString(), UndoRecord::Insertion });
    m_tree->setCurrentItem(item);
    m_tree->ensureItemVisible(item);
    m_tree->setSorting(0, true);

    // A linker file added to a program may become the configuration's.
    const PropertyClass *typeClass = projectSystem->roleClass(ProjectSystem::ProjectTypeRole);
    const QString type = typeClass ? projectSystem->propertyValue(element, typeClass, configuration)
                                   : QString();
    if (type == QLatin1String("Executable") || type == QLatin1String("Externally Built Executable")) {
        const QString kind = projectSystem->fileType(element, configuration);
        // PropertyRoleCount stands for no role: a file of any other type keeps it and no question
        // is asked.
        ProjectSystem::PropertyRole fileRole = ProjectSystem::PropertyRoleCount;
        QString inUse;
        // Section placement answers "No" to the linker script property and a linker script "Yes".
        // The other two types leave this empty, and the property is then not touched.
        if (kind == QLatin1String("Section Placement")) {
            fileRole = ProjectSystem::SectionPlacementFileRole;
            inUse = QStringLiteral("No");
        } else if (kind == QLatin1String("Memory Map")) {
            fileRole = ProjectSystem::MemoryMapFileRole;
        } else if (kind == QLatin1String("Linker Script")) {
            fileRole = ProjectSystem::LinkerScriptFileRole;
            inUse = QStringLiteral("Yes");
        } else if (kind == QLatin1String("Register Definitions")) {
            fileRole = ProjectSystem::RegisterDefinitionsFileRole;
        }
        if (fileRole != ProjectSystem::PropertyRoleCount
            && askYesNo(mainWindow, QStringLiteral("Project System"), kind + QStringLiteral(" File Detected"),
                        QStringLiteral("The file %1 is a %2 file.\n\nDo you want to use this %2 for "
                                       "the current build configuration?")
                            .arg(path.toHtmlEscaped(), kind.toLower()))
                == ZorvanDialog::Yes) {
            if (!inUse.isEmpty())
                setProjectProperty(element,
                                   projectSystem->roleClass(ProjectSystem::LinkerScriptInUseRole),
                                   configuration, inUse);
            // The value is the file name as stored in the element, so a macro or relative form is
            // kept in the property as well.
            setProjectProperty(element, projectSystem->roleClass(fileRole), configuration,
                               element->getFileName());
        }
    }
    return item;
}

void ProjectWindow::addFolderToProject(ProjectItem *target, const QString &name,
                                       const QString &directory, const QString &filter,
                                       bool recurse, const QString &exclude)
{
    if (!target || !target->element() || !projectSystem)
        return;
    // A name already taken below the target ends the call before anything is created.
    if (ProjectSystem::findChild(target->element(), name)) {
        tellError(mainWindow, QStringLiteral("Project System"), QStringLiteral("Folder Name in use"),
                  QStringLiteral("The selected folder name is already in the project."));
        return;
    }
    ProjectElement *folder = projectSystem->findOrCreateFolder(target->element(), name, QString());
    ProjectItem *item = itemOf(folder);
    // A new folder has no row yet and gets one here, with an undo record; an existing row is used
    // as it is.
    if (!item) {
        ProjectItem *parentItem = itemOf(folder->parentElement());
        if (!parentItem)
            return;
        item = new ProjectItem(parentItem, nullptr, folder);
        item->setDragEnabled(true);
        item->setDropEnabled(true);
        folder->listItem = item;
        m_undoList.append(UndoRecord { parentItem, item, QString(), UndoRecord::Insertion });
    }
    // An empty directory leaves a plain folder. Any other makes the folder dynamic, and its rows
    // are then filled from that directory.
    if (!directory.isEmpty())
        setDynamicFolder(item, directory, filter, recurse, exclude);
}

void ProjectWindow::newFolderClicked()
{
    ProjectItem *target = selectedItem();
    // A folder never goes inside a file: the file's folder takes it.
    if (target && target->kind() == ProjectItem::FileKind)
        target = dynamic_cast<ProjectItem *>(target->parent());
    if (!target || !target->element())
        return;
    NewFolderDialog dialog(mainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    addFolderToProject(target, dialog.folderName(), dialog.sourceFolder(), dialog.filter(),
                       dialog.recurse(), dialog.exclude());
}

// ---- dynamic folders ----

void ProjectWindow::setDynamicFolder(ProjectItem *item, const QString &path,
                                     const QString &filter, bool recurse,
                                     const QString &exclude)
{
    // Takes a path as the user or a drop gives it, puts it into stored form and passes it on;
    // rebuildDynamicFolder expects the stored form already.
    if (!item || !item->element() || !projectSystem)
        return;
    ProjectElement *project = item->element()->nearest(ProjectElement::Project);
    // The last argument asks for the directory form, in which the project's own folder becomes
    // ".".
    const QString stored = storedPathForm(path, project ? project->getCommonPath() : QString(), true);
    rebuildDynamicFolder(item, stored, filter, recurse, exclude);
}

void ProjectWindow::rebuildDynamicFolder(ProjectItem *item, const QString &path,
                                         const QString &filter, bool recurse,
                                         const QString &exclude)
{
    if (!item || !item->element() || !projectSystem)
        return;
    // The project is changed first, because addFileItems below makes the new rows from what the
    // element then holds.
    projectSystem->setDynamicFolder(item->element(), path, filter, recurse, exclude);
    // Only the outermost rebuild switches the view's sorting back on.
    const int column = m_tree->sortColumn();
    // m_sortingOff counts nested rebuilds: the first one in turns sorting off and the last one out
    // turns it on, so an inner rebuild does not sort rows that are still being added.
    if (m_sortingOff++ == 0)
        m_tree->setSorting(-1);
    // The lists of recent and waiting rows must let go of these rows before they are deleted, or
    // they would keep dangling pointers.
    forgetRecentItems(item);
    forgetRefreshItems(item);
    // The first child is fetched anew each time, since the one just handled has been deleted.
    for (Q3ListViewItem *child = item->firstChild(); child; child = item->firstChild()) {
        forgetRecentItems(dynamic_cast<ProjectItem *>(child));
        delete child;
    }
    addFileItems(item);
    // The column is negative if a caller, such as dropFiles, had already turned sorting off; the
    // first column is then used.
    if (--m_sortingOff == 0)
        m_tree->setSorting(column < 0 ? 0 : column, true);
    refresh(true);
}

// ---- build and files ----

void ProjectWindow::excludeFromBuild(bool exclude)
{
    ProjectElement *element = selectedElement();
    const PropertyClass *cls = projectSystem
        ? projectSystem->roleClass(ProjectSystem::ExcludeFromBuildRole)
        : nullptr;
    if (!element || !cls)
        return;
    // Including writes an explicit "No" instead of removing the value. Only the active
    // configuration is changed.
    projectSystem->setPropertyValue(element, cls, projectwindoweditingActiveConfiguration(),
                                    exclude ? QStringLiteral("Yes") : QStringLiteral("No"));
    cleanElementOutputs(element, true);
    ProjectElement *project = element->nearest(ProjectElement::Project);
    // Excluding flags the project's row, including only the element's own. itemOf accepts null, so
    // an element outside a project is allowed here.
    setRefreshFlags(exclude ? itemOf(project) : itemOf(element), ProjectItem::OutputRefresh);
    refresh(false);
    if (element->kind == ProjectElement::Folder)
        repaintItems(itemOf(element));
}

// Copies the file into its project's folder and makes the element refer to that copy. True means
// that the element now names the local file, whether it was just written or was there before; on
// false its name is unchanged.
bool ProjectWindow::copyFileToProjectDirectory(ProjectElement *element)
{
    if (!element || element->kind != ProjectElement::File)
        return false;
    // Resolved for the active configuration first, since resolvedPath is read on the next line.
    element->resolvePath(projectwindoweditingActiveConfiguration());
    const QString source = element->resolvedPath.toString();
    // Only the last part of the name is kept: "/lib/src/x.c" goes to "x.c" directly in the
    // project's folder, without its subfolders.
    const QString target
        = commonDirectoryOf(element) + QLatin1Char('/') + QFileInfo(source).fileName();
    bool sourceFailed = false;
    QString reason;
    // Three cases end up here: the source could not be read, the user refused to replace the
    // target, or the write failed. Only the last one fills reason.
    if (!copyChecked(source, target, sourceFailed, &reason)) {
        if (sourceFailed) {
            tellError(mainWindow, QString(), QStringLiteral("Open Failed"),
                      QStringLiteral("Failed to open '%1'").arg(source.toHtmlEscaped()));
            return false;
        }
        // A failed write is said first; the file at the target is then the
        // one that was there before, whole.
        const QString failure = reason.isEmpty()
            ? QString()
            : QTx::cannotWriteText(target, reason).toHtmlEscaped() + QStringLiteral("\n\n");
        // Without a file at the target there is nothing to import. A failed write is reported,
        // while an empty reason ends the call quietly.
        if (!QFileInfo(target).isFile()) {
            if (!failure.isEmpty())
                tellError(mainWindow, QString(), QStringLiteral("Copy Failed"),
                          QTx::cannotWriteText(target, reason).toHtmlEscaped());
            return false;
        }
        // Only an existing copy may stand in for the one not written.
        if (askYesNo(mainWindow, QString(), QStringLiteral("Import file"),
                     failure + QStringLiteral("Do you wish to import the existing local file?"))
            != ZorvanDialog::Yes)
            return false;
    }
    // The bare name is enough, because relative names are read against the project's folder, where
    // the copy lies.
    ProjectSystem::setFileName(element, QFileInfo(source).fileName(), true);
    if (ProjectItem *item = itemOf(element)) {
        setRefreshFlags(item, ProjectItem::SourceControlRefresh);
        item->setCaption();
    }
    return true;
}

void ProjectWindow::copyFileLocally()
{
    ProjectItem *item = selectedItem();
    if (!item || !item->element())
        return;
    if (item->kind() == ProjectItem::FileKind) {
        copyFileToProjectDirectory(item->element());
    } else if (item->kind() == ProjectItem::FolderKind) {
        QList<ProjectElement *> files;
        // The files are gathered into a list first, so the walk through the folder is over before
        // copying changes any element.
        ProjectSystem::collectFiles(files, item->element()->firstChildElement());
        for (ProjectElement *file : std::as_const(files)) {
            file->resolvePath(projectwindoweditingActiveConfiguration());
            // Files already inside the base directory stay as they are. A refused or failed copy
            // does not stop the remaining files.
            if (!file->insideBaseDirectory)
                copyFileToProjectDirectory(file);
        }
    }
    refresh(false);
}

void ProjectWindow::copyFullPath()
{
    // Without a selected row the system clipboard keeps its content.
    if (ProjectItem *item = selectedItem())
        QApplication::clipboard()->setText(item->getPath().toString());
}

// ---- new file ----

void ProjectWindow::newFile()
{
    // The dialog only gets pointers to these templates, so they live here until it has closed.
    CFileKinds<NewFileTemplate> kinds;
    runNewFileDialog({ &kinds.c, &kinds.cpp });
}

// Runs the dialog with the given templates. Nothing is returned: a caller that wants the new file
// asks its template's lastFile afterwards, as addNewFileToCMakeLists does.
void ProjectWindow::runNewFileDialog(std::initializer_list<NewFileTemplate *> kinds)
{
    NewFileDialog dialog(mainWindow, selectedItem());
    for (NewFileTemplate *kind : kinds)
        dialog.addTemplate(kind);
    // When m_newFileDialog is set, it is handed the dialog with its templates filled in, and exec
    // is not called. Otherwise the dialog runs modally.
    if (m_newFileDialog) {
        dialog.fillTemplates();
        m_newFileDialog(dialog);
    } else {
        dialog.exec();
    }
}
