// Packing a solution with its files into one archive.

#include "project/projectsystem.h"

#include "foundation/archive/packagearchive.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The archive name of a file below the base directory; null for a file
// outside it, so that no member name ever climbs out of the folder it is
// unpacked into.
QString memberName(const QString &baseDirectory, const QString &file)
{
    if (baseDirectory.isEmpty() || file.isEmpty())
        return {};
    const QString relative = QDir(baseDirectory).relativeFilePath(QDir::cleanPath(file));
    if (relative.isEmpty() || QFileInfo(relative).isAbsolute() || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")))
        return {};
    return relative;
}

void addOnce(PackageArchive &archive, const QString &diskPath, const QString &name)
{
    if (!name.isNull() && !archive.findFile(name))
        archive.addFile(diskPath, name);
}

} // namespace

void ProjectSystem::addFilesToArchive(const QString &baseDirectory, ProjectElement *element,
                                      PackageArchive &archive)
{
    QList<ProjectElement *> pending;
    for (ProjectElement *e = element; e; e = e->nextSiblingElement())
        pending.append(e);
    // Tree order on a stack of its own.
    std::reverse(pending.begin(), pending.end());
    while (!pending.isEmpty()) {
        ProjectElement *e = pending.takeLast();
        const bool packed = e->kind == ProjectElement::File || e->kind == ProjectElement::Solution;
        if (packed && e->hasProperty(QStringLiteral("file_name"))
            && !e->getFileName().contains(QLatin1Char('$'))) {
            e->resolvePath(commonConfiguration());
            const QString path = e->resolvedPath.absFilePath();
            addOnce(archive, path, memberName(baseDirectory, path));
        }
        if (e->kind == ProjectElement::Solution || e->kind == ProjectElement::Project
            || e->kind == ProjectElement::Folder) {
            QList<ProjectElement *> children;
            for (ProjectElement *c = e->firstChildElement(); c; c = c->nextSiblingElement())
                children.append(c);
            for (qsizetype i = children.size(); i-- > 0;)
                pending.append(children[i]);
        }
    }
}

void ProjectSystem::packageSolution(ProjectElement *solution, const QString &archivePath,
                                    const QString &extraFile)
{
    if (!solution)
        return;
    PackageArchive archive;
    solution->resolvePath(commonConfiguration());
    archive.addFile(solution->resolvedPath.absFilePath(), solution->resolvedPath.fileName());
    const QString directory = solutionDirectory();
    if (ProjectElement *first = solution->firstChildElement())
        addFilesToArchive(directory, first, archive);
    if (!extraFile.isNull())
        addOnce(archive, extraFile, memberName(directory, QFileInfo(extraFile).absoluteFilePath()));
    archive.write(archivePath, -1);
}
