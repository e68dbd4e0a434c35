// The project system's property-group files (found by name, cached, with the
// groups of installed packages) and the value lists of the property views.

#include "project/projectsystem.h"

#include "foundation/textformatting.h"
#include "foundation/xml/macroexpander.h"
#include "project/dynamicfolderpropertyvalue.h"
#include "project/propertyvaluegroupclass.h"
#include "project/propertyvaluegroupfile.h"
#include "project/propertyvaluegroupvalue.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"
#include "settings/simplepropertyvalue.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The package folders scanned for group files: a macro and the folder
// below it. A macro that is not set names no folder, so nothing relative to
// the working directory or the root is ever scanned.
const std::pair<const char *, const char *> packageFolders[] = {
    { "PackagesDir", "libraries" },
    { "ZorvanDir", "targets" },
    { "ZorvanDir", "samples" },
};

// Compares the whole text, case included, so "executable" does not count. The answer decides
// whether createPropertyValues shows a project the groups meant for executables only.
bool isExecutableType(const QString &type)
{
    return type == QLatin1String("Executable")
            || type == QLatin1String("Externally Built Executable");
}

// Takes the value into the list, or deletes it when the list already shows
// its class.
void appendValue(PropertyValueList &list, PropertyValue *value)
{
    list.appendUnique(value);
    // Only membership tells whether the value was taken; a refused one has no owner, so the
    // unique_ptr frees it here. Callers must not use the value after this call. The first value of
    // a class stays, so the order of the calls decides which of two is shown.
    if (!list.contains(value))
        std::unique_ptr<PropertyValue> refused(value);
}

// Wraps finished text as a row, with no element or configuration behind it. The ownership flag has
// to be set here, whereas ProjectPropertyValue sets it in its own constructor.
PropertyValue *factValue(PropertyClass *propertyClass, const QString &text)
{
    auto *value = new SimplePropertyValue(propertyClass, text);
    value->setOwnedByList(true);
    return value;
}

} // namespace

// Does nothing by default. propertyGroupValues calls it before it walks the configuration's
// properties; createPropertyValues does not call it.
void ProjectSystem::preparePropertyValues(ProjectElement *, const QString &)
{
}

// Adds nothing by default. createPropertyValues calls it ahead of its own rows, so a value
// appended here wins over a later one of the same class.
void ProjectSystem::appendHostPropertyValues(PropertyValueList &, ProjectElement *,
                                             const QString &)
{
}

// Answering true keeps a class out of propertyGroupValues; createPropertyValues does not ask.
bool ProjectSystem::isNeverListed(const PropertyClass *) const
{
    return false;
}

// The classes that createPropertyValues adds after the fixed rows of an element's kind; none by
// default.
QList<PropertyClass *> ProjectSystem::listedClasses(ProjectElement::Kind) const
{
    return {};
}

// ---- property-group files ----

PropertyValueGroupFile *ProjectSystem::findPropertyGroupFile(const QString &name)
{
    PropertyGroupFileCache &cache = *m_groupFiles;
    PropertyValueGroupFile *file = nullptr;
    // An empty name and "None" share one file that is never loaded from disk and holds just the
    // package groups. It is built on first use and then returned without an up-to-date check.
    if (name.isEmpty() || name == QLatin1String("None")) {
        if (cache.unnamed)
            return cache.unnamed.get();
        cache.unnamed = std::make_unique<PropertyValueGroupFile>(QString());
        file = cache.unnamed.get();
    } else {
        for (auto it = cache.files.begin(); it != cache.files.end(); ++it) {
            if ((*it)->path() != name)
                continue;
            if ((*it)->isUpToDate())
                return it->get();
            // Retired, not freed, because values handed out earlier may still point at its groups.
            // The move has to precede the erase, which would otherwise destroy the file, and the
            // loop must end here because the erase invalidates its iterator.
            cache.stale.push_back(std::move(*it));
            cache.files.erase(it);
            break;
        }
        // A file that fails to load is not cached, so the next call tries again. An outdated
        // predecessor has already left the cache by now, so the caller gets null and not the old
        // groups.
        auto loaded = std::make_unique<PropertyValueGroupFile>(name);
        if (!loaded->load(false))
            return nullptr;
        // Taken before the move empties the unique_ptr. The file object itself stays where it is,
        // so the pointer remains valid when the cache grows.
        file = loaded.get();
        cache.files.push_back(std::move(loaded));
    }
    // Reached only when a file was newly built, so cache hits do not raise the count.
    ++cache.scans;
    for (const auto &[macro, below] : packageFolders) {
        // The table order is the order in which groups are appended. With ZorvanDir set to /opt/z,
        // /opt/z/targets is scanned before /opt/z/samples.
        const QString base = lookupGlobalMacro(QString::fromLatin1(macro));
        if (!base.isEmpty())
            scanPackagePropertyGroups(file, base + QLatin1Char('/') + QLatin1String(below));
    }
    return file;
}

PropertyValueGroupFile *ProjectSystem::propertyGroupFile(ProjectElement *element,
                                                         const QString &configuration)
{
    const PropertyClass *groupsFile = roleClass(PropertyGroupsFileRole);
    if (!groupsFile)
        return nullptr;
    // The setting is looked up and expanded in the same configuration, so configurations can name
    // different files. Text that is empty after expansion gives null, while "None" goes on to the
    // unnamed file and its package groups.
    const QString name =
            replaceMacros(element, propertyValue(element, groupsFile, configuration), configuration);
    return name.isEmpty() ? nullptr : findPropertyGroupFile(name);
}

void ProjectSystem::scanPackagePropertyGroups(PropertyValueGroupFile *target,
                                              const QString &folder)
{
    const QDir dir(folder);
    // QDir takes an empty path for the working directory, which exists, so an empty folder has to
    // be refused by its own test.
    if (!target || folder.isEmpty() || !dir.exists())
        return;
    PropertyGroupFileCache &cache = *m_groupFiles;
    // "." finds a file in the folder itself; ".." would read the parent's
    // file again (its groups twice) and files outside the package folders.
    const QStringList entries =
            dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotDot, QDir::Name);
    for (const QString &entry : entries) {
        // Cleaning folds the "." entry: /p/libraries/./propertyGroups.xml becomes
        // /p/libraries/propertyGroups.xml. Package files are found again by comparing this text,
        // so each needs a single spelling.
        const QString path = QDir::cleanPath(dir.absolutePath() + QLatin1Char('/') + entry
                                             + QLatin1String("/propertyGroups.xml"));
        if (!QFileInfo(path).isFile())
            continue;
        // The same file may also have been loaded by name. If that copy is outdated it is retired,
        // so that the next lookup by name reads the file again. Its path is cleaned first because
        // a name may be spelled differently.
        for (auto it = cache.files.begin(); it != cache.files.end(); ++it) {
            if (QDir::cleanPath((*it)->path()) == path && !(*it)->isUpToDate()) {
                cache.stale.push_back(std::move(*it));
                cache.files.erase(it);
                break;
            }
        }
        // An unchanged package file is shared by every scan; a changed one
        // is read again and the old one retired (or freed at once when it
        // never loaded: nothing points into a file without groups).
        auto known = std::find_if(cache.packageFiles.begin(), cache.packageFiles.end(),
                                  [&path](const auto &file) { return file->path() == path; });
        if (known != cache.packageFiles.end() && !(*known)->isUpToDate()) {
            if (!(*known)->groups().isEmpty())
                cache.stale.push_back(std::move(*known));
            cache.packageFiles.erase(known);
            // The erase invalidated the iterator; the end position leads into the loading branch
            // below.
            known = cache.packageFiles.end();
        }
        if (known == cache.packageFiles.end()) {
            auto package = std::make_unique<PropertyValueGroupFile>(path);
            package->load(true);
            // Cached whether or not it loaded. Adding may invalidate iterators, so the position is
            // taken anew afterwards.
            cache.packageFiles.push_back(std::move(package));
            known = cache.packageFiles.end() - 1;
        }
        target->appendGroupsOf(**known);
    }
}

// ---- value lists ----

std::unique_ptr<PropertyValueList>
ProjectSystem::propertyGroupValues(ProjectElement *element, ProjectElement *configurationElement)
{
    auto list = std::make_unique<PropertyValueList>();
    if (!element || !configurationElement)
        return list;
    const QString configuration = configurationElement->property(QStringLiteral("Name"));
    // Runs before the loop takes its iterators, so properties changed here cannot disturb the
    // walk.
    preparePropertyValues(element, configuration);
    PropertyValueGroupFile *groupFile = nullptr;
    bool groupFileKnown = false;
    for (auto it = configurationElement->properties.cbegin();
         it != configurationElement->properties.cend(); ++it) {
        // A name with a registered class is settled here, even when it ends up unlisted; the group
        // file is asked only about names without one.
        if (PropertyClass *cls = findPropertyClass(it.key())) {
            if (isNeverListed(cls))
                continue;
            auto *group = dynamic_cast<PropertyValueGroupClass *>(cls);
            if (group && group->isHidden())
                continue;
            appendValue(*list, group ? new PropertyValueGroupValue(group, configuration, element)
                                     : new ProjectPropertyValue(cls, configuration, element));
            continue;
        }
        // Null is a valid answer, so a separate flag records that the lookup was made. The file is
        // looked up at most once per call, and not at all when every property has a class.
        if (!groupFileKnown) {
            groupFile = propertyGroupFile(element, configuration);
            groupFileKnown = true;
        }
        PropertyValueGroupClass *group = groupFile ? groupFile->findGroup(it.key()) : nullptr;
        if (group && !group->isHidden())
            appendValue(*list, new PropertyValueGroupValue(group, configuration, element));
    }
    return list;
}

std::unique_ptr<PropertyValueList> ProjectSystem::createPropertyValues(ProjectElement *element,
                                                                       const QString &configuration)
{
    auto list = std::make_unique<PropertyValueList>();
    if (!element)
        return list;
    // What a dynamic folder holds comes from the disk; the host has nothing
    // to say about it.
    if (!isDynamicFolder(element->parentElement()))
        appendHostPropertyValues(*list, element, configuration);

    // A role that has no class adds no row, so a missing class shortens the list without failing.
    const auto fact = [&](PropertyRole role, const QString &text) {
        if (PropertyClass *cls = roleClass(role))
            appendValue(*list, factValue(cls, text));
    };
    const auto project = [&](PropertyRole role, const QString &inConfiguration) {
        if (PropertyClass *cls = roleClass(role))
            appendValue(*list, new ProjectPropertyValue(cls, inConfiguration, element));
    };
    // Called after the fixed rows of a kind, so a class already shown there keeps its first value.
    const auto further = [&]() {
        for (PropertyClass *cls : listedClasses(element->kind))
            appendValue(*list, new ProjectPropertyValue(cls, configuration, element));
    };
    const auto times = [&](const Path &path) {
        // The refresh has to come before the two reads, so that the times shown are not from an
        // earlier look at the file.
        path.refresh();
        fact(CreatedRole, formatDateTime(path.created()));
        fact(ModifiedRole, formatDateTime(path.lastModified()));
    };

    switch (element->kind) {
    case ProjectElement::File: {
        const Path path = elementPath(element, configuration);
        fact(FilePathRole, path.toString());
        fact(FileNameRole, element->getFileName());
        times(path);
        further();
        break;
    }
    case ProjectElement::Folder:
        if (isDynamicFolder(element)) {
            for (PropertyRole role : { DynamicFolderPathRole, DynamicFolderFilterRole,
                                       DynamicFolderRecurseRole, DynamicFolderExcludeRole }) {
                if (PropertyClass *cls = roleClass(role)) {
                    auto *value = new DynamicFolderPropertyValue(cls, element);
                    value->setOwnedByList(true);
                    appendValue(*list, value);
                }
            }
        } else {
            // A plain folder's filter is read from "Common", whichever configuration was asked
            // for.
            project(FolderFilterRole, commonConfiguration());
        }
        further();
        break;
    case ProjectElement::Project: {
        project(ProjectTypeRole, configuration);
        if (PropertyClass *cls = roleClass(ProjectDirectoryRole))
            appendValue(*list, new ProjectDirectoryProjectPropertyValue(cls, configuration, element));
        // Also resolved for "Common", so this row does not follow the requested configuration.
        fact(ProjectPathRole, element->getCommonPath());
        if (PropertyClass *cls = roleClass(MacrosRole))
            appendValue(*list, new ProjectMacrosProjectPropertyValue(cls, configuration, element));
        further();
        PropertyValueGroupFile *groupFile = propertyGroupFile(element, configuration);
        if (!groupFile)
            break;
        const PropertyClass *typeClass = roleClass(ProjectTypeRole);
        // Without a class for the project type the project counts as not executable, and groups
        // for executables only are left out.
        const bool executable =
                typeClass && isExecutableType(propertyValue(element, typeClass, configuration));
        for (PropertyValueGroupClass *group : groupFile->groups()) {
            // For a project of any other type, a visible group marked for executables only is
            // skipped, while an unmarked one is listed.
            if (group->isHidden() || (group->isExecutablesOnly() && !executable))
                continue;
            appendValue(*list, new PropertyValueGroupValue(group, configuration, element));
        }
        break;
    }
    case ProjectElement::Solution: {
        const Path path = elementPath(element, configuration);
        fact(SolutionPathRole, path.toString());
        times(path);
        if (PropertyClass *cls = roleClass(MacrosRole))
            appendValue(*list, new ProjectMacrosProjectPropertyValue(cls, configuration, element));
        further();
        break;
    }
    // A configuration, or an element of no known kind, gets just what the host appended.
    default:
        break;
    }
    return list;
}
