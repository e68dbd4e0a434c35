// The project system's element state queries and the editing operations with
// their change log.

#include "project/projectsystem.h"

#include "settings/propertyclass.h"

#include <QSet>

namespace {

const QString &nameKey()
{
    static const QString key = QStringLiteral("Name");
    return key;
}

// The value under this key is a list of configuration names separated by semicolons;
// renameConfiguration() edits it and inheritanceChanged() watches for it.
const QString &inheritedKey()
{
    static const QString key = QStringLiteral("inherited_configurations");
    return key;
}

// Child solutions are imports; they count only when asked for.
bool entersChild(const ProjectElement *start, const ProjectElement *element, bool includeImports)
{
    return element == start || includeImports || element->kind != ProjectElement::Solution;
}

// Searches by pointer and not by key, so it works whatever name the child is filed under. It must
// run before the child is deleted, or the map would keep a dangling pointer.
void dropFromConfigurationMap(ProjectElement *parent, const ProjectElement *child)
{
    for (auto it = parent->configurations.begin(); it != parent->configurations.end();) {
        if (it.value() == child)
            it = parent->configurations.erase(it);
        else
            ++it;
    }
}

} // namespace

// ---- element state ----

bool ProjectSystem::isModifiable(const ProjectElement *element)
{
    if (!element || !element->canModify)
        return false;
    // A writable element still counts as read-only if its nearest solution is, or if it belongs to
    // no solution at all.
    const ProjectElement *solution = element->nearest(ProjectElement::Solution);
    return solution && solution->canModify;
}

bool ProjectSystem::isHidden(const ProjectElement *element)
{
    return element && element->property(QStringLiteral("hidden")) == QLatin1String("Yes");
}

bool ProjectSystem::isModified(const ProjectElement *element, bool includeImports)
{
    bool modified = false;
    auto *start = const_cast<ProjectElement *>(element);
    walkSubtree(start, [&](ProjectElement *e) {
        // Returning false only keeps the walk out of the children; it still visits the siblings.
        // Without the test of modified, a later unmodified sibling would overwrite a true result.
        if (modified || !entersChild(start, e, includeImports))
            return false;
        modified = e->modified;
        return !modified;
    });
    return modified;
}

// Uses the same rule as isModified(), so without includeImports the flags inside child solutions
// stay as they are, while a solution passed as the start element is cleared itself.
void ProjectSystem::clearModified(ProjectElement *element, bool includeImports)
{
    walkSubtree(element, [&](ProjectElement *e) {
        if (!entersChild(element, e, includeImports))
            return false;
        e->modified = false;
        return true;
    });
}

// For a file any child counts as settings. Other kinds can have ordinary children such as files
// and folders, so there a configuration child is looked for.
bool ProjectSystem::hasConfigurationSettings(const ProjectElement *element)
{
    if (!element)
        return false;
    const ProjectElement *child = element->firstChildElement();
    if (element->kind == ProjectElement::File)
        return child != nullptr;
    for (; child; child = child->nextSiblingElement()) {
        if (child->kind == ProjectElement::Configuration)
            return true;
    }
    return false;
}

// The presence of the path property decides, not its content: a folder with an empty path is still
// dynamic. If no property class has the path role, no folder is.
bool ProjectSystem::isDynamicFolder(const ProjectElement *element) const
{
    const PropertyClass *path = roleClass(DynamicFolderPathRole);
    return element && path && element->kind == ProjectElement::Folder
            && element->hasProperty(path->name());
}

// When the folder isn't dynamic the result is false and the four output arguments keep their old
// values. Otherwise all four are set, with a null string for a role that has no property class.
bool ProjectSystem::dynamicFolderSettings(const ProjectElement *folder, QString &path,
                                          QString &filter, bool &recurse, QString &exclude) const
{
    if (!isDynamicFolder(folder))
        return false;
    // Reads the property straight from the folder, not through propertyValue(), so only what is
    // stored on the folder itself is returned.
    const auto own = [&](PropertyRole role) {
        const PropertyClass *cls = roleClass(role);
        return cls ? folder->property(cls->name()) : QString();
    };
    path = own(DynamicFolderPathRole);
    filter = own(DynamicFolderFilterRole);
    recurse = own(DynamicFolderRecurseRole) == QLatin1String("Yes");
    exclude = own(DynamicFolderExcludeRole);
    return true;
}

QString ProjectSystem::fileEncoding(ProjectElement *element) const
{
    const PropertyClass *encoding = roleClass(TextEncodingRole);
    if (!element || !encoding)
        return {};
    return propertyValue(element, encoding, commonConfiguration());
}

// Copies the whole subtree with a work list in place of recursion, so a deep tree doesn't use up
// the stack. Each child is copied and attached to its new parent before its own children are
// queued, which keeps the siblings in order. The caller owns the copy; a null element gives null.
std::unique_ptr<ProjectElement> ProjectSystem::cloneElement(const ProjectElement *element)
{
    if (!element)
        return nullptr;
    auto copy = std::make_unique<ProjectElement>(*element);
    // Pairs of (original, its copy) whose children are still to be copied.
    QList<std::pair<const ProjectElement *, ProjectElement *>> pending{ { element, copy.get() } };
    while (!pending.isEmpty()) {
        const auto [original, target] = pending.takeLast();
        for (const ProjectElement *child = original->firstChildElement(); child;
             child = child->nextSiblingElement()) {
            auto *childCopy = new ProjectElement(*child);
            target->appendChild(childCopy);
            pending.append({ child, childCopy });
        }
    }
    return copy;
}

// An existing child of that name is returned untouched, so the filter is applied only to a newly
// created folder. The new folder belongs to the parent.
ProjectElement *ProjectSystem::findOrCreateFolder(ProjectElement *parent, const QString &name,
                                                  const QString &filter)
{
    if (!parent)
        return nullptr;
    if (ProjectElement *existing = findChild(parent, name))
        return existing;
    auto *folder = new ProjectElement(QByteArrayLiteral("folder"));
    folder->properties.insert(nameKey(), name);
    folder->modified = true;
    parent->appendChild(folder);
    const PropertyClass *filterClass = roleClass(FolderFilterRole);
    // The filter is stored on the folder's common configuration, and that child is created only
    // when there is a filter to keep.
    if (!filter.isEmpty() && filterClass) {
        ProjectElement *common = createConfiguration(folder, commonConfiguration());
        common->properties.insert(filterClass->name(), filter);
        common->modified = true;
    }
    return folder;
}

// ---- editing ----

void ProjectSystem::setConfigurationProperty(ProjectElement *element, const QString &propertyName,
                                             const QString &configuration, const QString &value)
{
    if (!element)
        return;
    ProjectElement *child = element->configurations.value(configuration);
    if (!child)
        child = createConfiguration(element, configuration);
    // Saved before the write raises the flag; logChange() picks it up from the member once the
    // change has run, so that a revert can restore it.
    m_lastConfigurationWasModified = child->modified;
    child->setProperty(propertyName, value);
    child->modified = true;
    inheritanceChanged(element, propertyName);
}

void ProjectSystem::inheritanceChanged(ProjectElement *element, const QString &propertyName)
{
    // A solution's configuration lists what it inherits under this name,
    // however the text got there (the property grid, undo): the lookup
    // follows at once.
    if (propertyName != inheritedKey() || element->kind != ProjectElement::Solution)
        return;
    // The lookup is brought up to date before the signal, so that receivers already see the new
    // inheritance.
    element->updateInheritedConfigurations();
    emit configurationsChanged(element);
}

void ProjectSystem::setPropertyValue(ProjectElement *element, const PropertyClass *propertyClass,
                                     const QString &configuration, const QString &value)
{
    // The lambda uses both pointers unchecked, because logChange() runs it only after it has found
    // neither to be null.
    logChange(element, propertyClass, configuration, [&] {
        setConfigurationProperty(element, propertyClass->name(), configuration, value);
    });
}

// Wraps a change in a record for revertPropertyChangesSince(). The old value and the element's
// flag must be read before the change and the configuration child's flag after it, since the
// change itself stores that one in m_lastConfigurationWasModified.
template <typename Change>
void ProjectSystem::logChange(ProjectElement *element, const PropertyClass *propertyClass,
                              const QString &configuration, Change change)
{
    if (!element || !propertyClass)
        return;
    PropertyChange record;
    record.element = element;
    record.propertyClass = propertyClass;
    record.configuration = configuration;
    record.oldValue = configurationPropertyValue(element, propertyClass, configuration);
    record.elementWasModified = element->modified;
    change();
    record.configurationWasModified = m_lastConfigurationWasModified;
    record.time = QDateTime::currentDateTime();
    // New records go to the front; undoing depends on this newest-first order.
    m_changeLog.prepend(record);
    emit propertyChanged(element, configuration, propertyClass);
}

void ProjectSystem::removeProperty(ProjectElement *element, const QString &propertyName,
                                   const QString &configuration)
{
    ProjectElement *child = element ? element->configurations.value(configuration) : nullptr;
    if (!child)
        return;
    m_lastConfigurationWasModified = child->modified;
    child->properties.remove(propertyName);
    child->modified = true;
    // This may delete the child, so it must not be touched afterwards; the next call works on the
    // element alone.
    removeConfigurationChildIfBare(element, child);
    inheritanceChanged(element, propertyName);
}

bool ProjectSystem::removeConfigurationChildIfBare(ProjectElement *element, ProjectElement *child)
{
    // A solution's configuration children declare its configurations, so
    // they stay even when they carry nothing else.
    if (element->kind == ProjectElement::Solution || child->properties.size() != 1
        || !child->hasProperty(nameKey()))
        return false;
    // The child is unlinked and its own change records are dropped before gone deletes it at the
    // end of the scope. Records of the owning element stay, so a revert can still create the
    // configuration again.
    detachElement(element, child);
    forgetChangesOf(child);
    std::unique_ptr<ProjectElement> gone(child);
    return true;
}

void ProjectSystem::removePropertyValue(ProjectElement *element,
                                        const PropertyClass *propertyClass,
                                        const QString &configuration)
{
    // Without the configuration child nothing is removed, and the record
    // keeps the child flag of the last write as the project system has it.
    logChange(element, propertyClass, configuration,
              [&] { removeProperty(element, propertyClass->name(), configuration); });
}

// Undoes changes from the newest back to the given time, inclusive. If a value went from a to b to
// c, the records hold b and then a, so it is set to b first and ends as a. The writes bypass
// logChange() and so leave no new records.
void ProjectSystem::revertPropertyChangesSince(const QDateTime &time)
{
    while (!m_changeLog.isEmpty() && m_changeLog.first().time >= time) {
        const PropertyChange change = m_changeLog.takeFirst();
        ProjectElement *element = change.element;
        const QString &name = change.propertyClass->name();
        // A null old value means there was nothing to restore, so the property is removed; an
        // empty but non-null one is written back as an empty text.
        if (change.oldValue.isNull())
            removeProperty(element, name, change.configuration);
        else
            setConfigurationProperty(element, name, change.configuration, change.oldValue);
        // The flags are restored last, because the write or removal above has just raised them.
        // The configuration child may be gone by now, hence the lookup.
        element->modified = change.elementWasModified;
        if (ProjectElement *child = element->configurations.value(change.configuration))
            child->modified = change.configurationWasModified;
        emit propertyChanged(element, change.configuration, change.propertyClass);
    }
}

void ProjectSystem::clearChangeLog()
{
    m_changeLog.clear();
}

// Change records hold plain pointers to elements, so this has to run before a subtree is deleted,
// and while it can still be walked. The pointers are gathered in a set first, so the log is
// filtered in a single pass.
void ProjectSystem::forgetChangesOf(const ProjectElement *subtree)
{
    if (m_changeLog.isEmpty() || !subtree)
        return;
    QSet<const ProjectElement *> gone;
    walkSubtree(const_cast<ProjectElement *>(subtree), [&](ProjectElement *e) {
        gone.insert(e);
        return true;
    });
    m_changeLog.removeIf([&](const PropertyChange &change) { return gone.contains(change.element); });
}

// Renames the configuration on the element and on the elements below it, including its mentions in
// inheritance lists. The result says whether the top element was processed, not whether it had a
// configuration called oldName.
bool ProjectSystem::renameConfiguration(ProjectElement *element, const QString &oldName,
                                        const QString &newName)
{
    if (!element)
        return false;
    bool renamedHere = false;
    walkSubtree(element, [&](ProjectElement *x) {
        // Configurations are handled through the map of the element that owns them, so the walk
        // itself passes over them.
        if (x->kind == ProjectElement::Configuration && x != element)
            return false;
        if (oldName == newName) {
            renamedHere = renamedHere || x == element;
            return false;
        }
        // A name already in use, or that of the common configuration, is refused. Refusing also
        // keeps the walk out of everything below that element.
        if (newName == commonConfiguration() || x->configurations.contains(newName))
            return false;
        x->modified = true;
        ProjectElement *renamed = nullptr;
        for (auto it = x->configurations.cbegin(); it != x->configurations.cend(); ++it) {
            ProjectElement *configuration = it.value();
            if (configuration->property(nameKey()) == oldName)
                renamed = configuration;
            const auto inherited = configuration->properties.constFind(inheritedKey());
            if (inherited == configuration->properties.cend())
                continue;
            QStringList names = inherited.value().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // Whole names are compared: renaming Debug to Dev turns "Debug;DebugBase" into
            // "Dev;DebugBase".
            for (QString &inheritedName : names) {
                if (inheritedName == oldName)
                    inheritedName = newName;
            }
            configuration->properties.insert(inheritedKey(), names.join(QLatin1Char(';')));
            configuration->modified = true;
        }
        // The map is changed only after the loop, since erasing or inserting during it would
        // invalidate the iterator. The map key and the Name property have to change together.
        if (renamed) {
            dropFromConfigurationMap(x, renamed);
            renamed->properties.insert(nameKey(), newName);
            renamed->modified = true;
            x->configurations.insert(newName, renamed);
        }
        x->updateInheritedConfigurations();
        renamedHere = renamedHere || x == element;
        return true;
    });
    return renamedHere;
}

// The matches are collected first and deleted afterwards, because deleting during the walk would
// remove elements it still has to step from. The element passed in is itself never removed.
void ProjectSystem::removeConfiguration(ProjectElement *element, const QString &name)
{
    QList<ProjectElement *> doomed;
    walkSubtree(element, [&](ProjectElement *x) {
        if (x != element && x->kind == ProjectElement::Configuration
            && x->property(nameKey()) == name) {
            doomed.append(x);
            return false;
        }
        return true;
    });
    for (ProjectElement *configuration : std::as_const(doomed)) {
        // The owner has to be read first, as detachElement() clears the child's parent.
        ProjectElement *owner = configuration->parentElement();
        detachElement(owner, configuration);
        forgetChangesOf(configuration);
        std::unique_ptr<ProjectElement> gone(configuration);
    }
}

// Unlinks the child without deleting it, so ownership passes to the caller. Clearing the sibling
// link keeps a later walk of the detached child from running on into its former siblings.
void ProjectSystem::detachElement(ProjectElement *parent, ProjectElement *child)
{
    if (!parent || !child)
        return;
    parent->removeChild(child);
    if (child->kind == ProjectElement::Configuration)
        dropFromConfigurationMap(parent, child);
    child->setParent(nullptr);
    child->setNextSibling(nullptr);
    parent->modified = true;
}

// Takes an element out of the tree and deletes it, or leaves it to the caller when deleteElement
// is false. Whether it holds projects is found out first, because the subtree may no longer exist
// when the name maps are rebuilt at the end.
void ProjectSystem::removeItem(ProjectElement *element, bool deleteElement)
{
    if (!element)
        return;
    // Name maps point into the subtree when it holds a project or solution
    // anywhere, not only at its top.
    const bool holdsProjects = findInSubtree(element, [](ProjectElement *e) {
                                   return e->kind == ProjectElement::Project
                                           || e->kind == ProjectElement::Solution;
                               }) != nullptr;
    // The root is owned by m_root and has no parent to be detached from, so it is taken out
    // through takeSolution(), which hands over the ownership.
    if (element == m_root.get()) {
        std::unique_ptr<ProjectElement> root = takeSolution();
        forgetChangesOf(root.get());
        if (!deleteElement)
            root.release(); // the caller keeps it
        return;
    }
    detachElement(element->parentElement(), element);
    if (deleteElement) {
        forgetChangesOf(element);
        std::unique_ptr<ProjectElement> gone(element);
    }
    if (holdsProjects)
        mapProjects();
}

// Turns a dynamic folder into an ordinary one that keeps its present content: without the path
// property isDynamicFolder() no longer recognises it, and its files become editable. With
// recursive set, nested folders are treated the same way, dynamic or not.
void ProjectSystem::freezeDynamicFolder(ProjectElement *folder, bool recursive)
{
    if (!folder || folder->kind != ProjectElement::Folder)
        return;
    const PropertyRole roles[] = { DynamicFolderPathRole, DynamicFolderFilterRole,
                                   DynamicFolderRecurseRole, DynamicFolderExcludeRole };
    walkSubtree(folder, [&](ProjectElement *f) {
        if (f->kind != ProjectElement::Folder || (f != folder && !recursive))
            return false;
        for (PropertyRole role : roles) {
            if (const PropertyClass *cls = roleClass(role))
                f->properties.remove(cls->name());
        }
        f->modified = true;
        f->canModify = true;
        for (ProjectElement *child = f->firstChildElement(); child;
             child = child->nextSiblingElement()) {
            if (child->kind == ProjectElement::File)
                child->canModify = true;
        }
        return true;
    });
}

// Clears the resolved flag on the project, its folders and its files, then emits projectChanged()
// for the folders and finally the project. The signals wait until the walk is over, so a receiver
// can't disturb it.
void ProjectSystem::markProjectChanged(ProjectElement *element)
{
    ProjectElement *project = element ? element->nearest(ProjectElement::Project) : nullptr;
    if (!project)
        return;
    // Tree order with each folder after the folders above it; told in the
    // reverse order, every folder comes after the ones below it.
    QList<ProjectElement *> folders;
    walkSubtree(project, [&](ProjectElement *e) {
        if (e->kind == ProjectElement::File) {
            e->resolved = false;
            return false;
        }
        if (e == project || e->kind == ProjectElement::Folder) {
            e->resolved = false;
            if (e != project)
                folders.append(e);
            return true;
        }
        return false;
    });
    // For folders collected as A, A/B, C the signals go out for C, A/B, A and then the project.
    // The index is tested before it is decremented, so an empty list is passed over.
    for (qsizetype i = folders.size(); i-- > 0;)
        emit projectChanged(folders.at(i));
    emit projectChanged(project);
}
