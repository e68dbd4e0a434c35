// Dynamic folders: folders whose files come from the disk each time the
// solution is loaded or the folder's settings change. Their generated
// elements are marked by a cleared can-modify flag and never saved.

#include "project/projectsystem.h"

#include "foundation/wildcard.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Keeps the order of the patterns. Compiling them once lets a scan test many names without
// building the expressions again for each.
QList<QRegularExpression> compilePatterns(const QStringList &patterns)
{
    QList<QRegularExpression> compiled;
    compiled.reserve(patterns.size());
    for (const QString &pattern : patterns)
        compiled.append(wildcardRegularExpression(pattern));
    return compiled;
}

// An empty pattern list matches nothing; a caller for whom no filter means "everything" has to
// test for that itself.
bool matchesAny(const QString &name, const QList<QRegularExpression> &patterns)
{
    return std::any_of(patterns.cbegin(), patterns.cend(), [&](const QRegularExpression &p) {
        return p.match(name).hasMatch();
    });
}

QStringList splitSetting(const QString &text)
{
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace

// Compiles the patterns on every call, which suits a single name; scanDirectory() keeps compiled
// lists instead.
bool matchesAnyWildcard(const QString &name, const QStringList &patterns)
{
    return matchesAny(name, compilePatterns(patterns));
}

// Stores the settings as the folder's own properties, deletes the present children and scans the
// disk again. Pointers to the old children are invalid afterwards.
void ProjectSystem::setDynamicFolder(ProjectElement *folder, const QString &paths,
                                     const QString &filter, bool recurse, const QString &exclude)
{
    if (!folder)
        return;
    const auto set = [&](PropertyRole role, const QString &text) {
        // A role without a property class is skipped, so its setting is not stored.
        if (const PropertyClass *cls = roleClass(role))
            folder->properties.insert(cls->name(), text);
    };
    set(DynamicFolderPathRole, paths);
    set(DynamicFolderFilterRole, filter);
    set(DynamicFolderRecurseRole, recurse ? QStringLiteral("Yes") : QStringLiteral("No"));
    set(DynamicFolderExcludeRole, exclude);
    folder->modified = true;

    // Children are collected first because detaching one while walking would break the sibling
    // links the loop follows. Configurations are kept, as they hold settings and do not come from
    // the disk.
    QList<ProjectElement *> generated;
    for (ProjectElement *child = folder->firstChildElement(); child;
         child = child->nextSiblingElement()) {
        if (child->kind != ProjectElement::Configuration)
            generated.append(child);
    }
    for (ProjectElement *child : std::as_const(generated)) {
        // The child is taken out of the tree and its recorded changes are forgotten while it still
        // exists; the unique_ptr then deletes it at the end of each round.
        detachElement(folder, child);
        forgetChangesOf(child);
        std::unique_ptr<ProjectElement> gone(child);
    }
    populateDynamicFolder(folder);
}

// Adds elements without removing earlier ones, so setDynamicFolder() empties the folder before it
// calls this. A folder without dynamic settings is left alone.
void ProjectSystem::populateDynamicFolder(ProjectElement *folder)
{
    QString paths, filter, exclude;
    bool recurse = false;
    if (!dynamicFolderSettings(folder, paths, filter, recurse, exclude))
        return;
    const QStringList filters = splitSetting(filter);
    const QStringList excludes = splitSetting(exclude);
    for (const QString &entry : splitSetting(paths)) {
        // The folder's own macros too, so that an entry such as
        // "$(ProjectDir)/src" names the project's folder.
        QString path = replaceMacros(folder, entry, commonConfiguration());
        // A relative entry starts at the project's folder, or at the solution's outside a project:
        // "src" in a project at "/work/app" becomes "/work/app/src".
        if (QFileInfo(path).isRelative()) {
            ProjectElement *project = folder->nearest(ProjectElement::Project);
            const QString base = project ? project->getCommonPath() : solutionDirectory();
            // Nothing is resolved against the working directory.
            if (base.isEmpty())
                continue;
            path = base + QLatin1Char('/') + path;
        }
        const QFileInfo info(path);
        // The entry as written goes along with the real path, so names below it keep their macros:
        // "$(ProjectDir)/src" stores "$(ProjectDir)/src/main.c".
        if (info.isDir()) {
            scanDirectory(folder, path, entry, filters, recurse, excludes);
        } else if (info.isFile()) {
            // A file named directly is added without regard to filter or exclusions. A path that
            // does not exist adds nothing.
            addFile(folder, info.absoluteFilePath())->canModify = false;
        }
    }
}

void ProjectSystem::scanDirectory(ProjectElement *element, const QString &directory,
                                  const QString &stored, const QStringList &filters, bool recurse,
                                  const QStringList &excludes)
{
    const QList<QRegularExpression> filterPatterns = compilePatterns(filters);
    const QList<QRegularExpression> excludePatterns = compilePatterns(excludes);
    const PropertyClass *pathClass = roleClass(DynamicFolderPathRole);
    // Each folder is filled from its own listing, so folders can wait their
    // turn. A folder remembers the real directories above it: a link back to
    // one of them would otherwise be followed without end.
    struct Pending
    {
        ProjectElement *element;
        QString directory;
        QString stored;
        QStringList above;
    };
    QList<Pending> pending{ { element, directory, stored, {} } };
    // Without recursion directories are not even listed, so the directory branch below is not
    // reached.
    QDir::Filters kinds = QDir::Files;
    if (recurse)
        kinds |= QDir::Dirs | QDir::NoDotAndDotDot;
    while (!pending.isEmpty()) {
        Pending current = pending.takeLast();
        const QDir dir(current.directory);
        if (!dir.exists())
            continue;
        // The directory counts among its own ancestors, so a link to itself is refused too. Real
        // paths are compared, as a link's own path differs at each depth.
        current.above.append(QFileInfo(current.directory).canonicalFilePath());
        const QFileInfoList entries = dir.entryInfoList(kinds, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &info : entries) {
            const QString name = info.fileName();
            const QString storedName = current.stored + QLatin1Char('/') + name;
            if (info.isDir()) {
                // Exclusions are matched against the bare name, and an excluded folder takes its
                // whole subtree with it. Filters do not apply to folders.
                if (matchesAny(name, excludePatterns)
                    || current.above.contains(info.canonicalFilePath()))
                    continue;
                ProjectElement *sub = findOrCreateFolder(current.element, name, QString());
                sub->canModify = false;
                if (pathClass)
                    sub->properties.insert(pathClass->name(), storedName);
                sub->modified = true;
                // Each subfolder gets its own copy of the ancestors, so only links upwards are
                // refused; the same directory may appear in two separate branches.
                pending.append({ sub, info.filePath(), storedName, current.above });
                continue;
            }
            // An empty filter lets every file pass, and an exclusion wins over a matching filter.
            if ((!filterPatterns.isEmpty() && !matchesAny(name, filterPatterns))
                || matchesAny(name, excludePatterns))
                continue;
            addFile(current.element, storedName)->canModify = false;
        }
    }
}
