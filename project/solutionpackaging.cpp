// Packing a solution with its files into one archive, and the file and
// platform queries around it.

#include "project/projectsystem.h"

#include "foundation/archive/packagearchive.h"

#include <QDir>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

// The archive name of a file below the base directory; null for a file
// outside it, so that no member name ever climbs out of the folder it is
// unpacked into.
QString memberName(const QString &baseDirectory, const QString &file)
{
    // Without a base directory QDir would fall back to the current directory and build names from
    // wherever the program runs, so an empty base gives null.
    if (baseDirectory.isEmpty() || file.isEmpty())
        return {};
    // cleanPath folds "." and ".." segments first. Below "/work/app", the file
    // "/work/app/x/../src/a.c" becomes "src/a.c", while "/work/lib/b.c" becomes "../lib/b.c" and
    // is refused below.
    const QString relative = QDir(baseDirectory).relativeFilePath(QDir::cleanPath(file));
    // A file on another Windows drive has no relative form and comes back absolute. The test for
    // "../" includes the slash, so a folder named "..data" inside the base still passes.
    if (relative.isEmpty() || QFileInfo(relative).isAbsolute() || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")))
        return {};
    return relative;
}

// The first file to claim a name keeps it, and later ones are skipped without notice, as are files
// whose null name marks them as outside the base.
void addOnce(PackageArchive &archive, const QString &diskPath, const QString &name)
{
    if (!name.isNull() && !archive.findFile(name))
        archive.addFile(diskPath, name);
}

// Display names of the target codes 1 to 20.
constexpr std::array<const char *, 20> targetPlatformNames {
        "ARM",          "AVR",          "MSP430",         "8051",
        "RISC-V",       "MIPS",         "PowerPC",        "Linux",
        "Windows",      "macOS",        "Xtensa",         "x86",
        "x86-64",       "AArch64",      "Smart card",     "Java Card",
        "Secure element", "Virtual machine", "Bytecode machine", "Simulator",
};

} // namespace

QString targetPlatformName(int code)
{
    // Only the low byte counts: 0x109 gives 9, index 8, "Windows". Code 0 gives index -1 and codes
    // from 21 up run past the table, so both ends are checked.
    const int index = (code & 0xff) - 1;
    if (index < 0 || index >= int(targetPlatformNames.size()))
        return {};
    return QString::fromLatin1(targetPlatformNames[index]);
}

// The element itself is never in the result, even when it is a file; null gives an empty list.
QList<ProjectElement *> ProjectSystem::sourceFiles(ProjectElement *element)
{
    QList<ProjectElement *> files;
    if (element)
        collectFiles(files, element->firstChildElement());
    return files;
}

// Appends the files among first, its later siblings and everything below them, without clearing
// the list. A subtree comes before its root: for a file A with a child file B, followed by C, the
// order is B, A, C.
void ProjectSystem::collectFiles(QList<ProjectElement *> &list, ProjectElement *first)
{
    // An explicit stack, so that a deeply nested tree read from a file cannot
    // exhaust the call stack; an entry is taken off once its subtree is done.
    struct Entry
    {
        ProjectElement *element;
        // False until the children have been pushed. An entry on top with this set has its whole
        // subtree behind it.
        bool entered;
    };
    QVarLengthArray<Entry, 64> pending;
    QVarLengthArray<ProjectElement *, 16> chain;
    // Siblings link forwards only, so they are gathered first and pushed in reverse, which leaves
    // the first sibling on top.
    const auto pushChain = [&](ProjectElement *start) {
        chain.clear();
        for (ProjectElement *e = start; e; e = e->nextSiblingElement())
            chain.append(e);
        for (qsizetype i = chain.size(); i-- > 0;)
            pending.append({chain[i], false});
    };
    pushChain(first);
    while (!pending.isEmpty()) {
        if (!pending.last().entered) {
            // Marked before the push, because afterwards last() may be a child. A leaf pushes
            // nothing and is taken off on the next turn.
            pending.last().entered = true;
            pushChain(pending.last().element->firstChildElement());
            continue;
        }
        ProjectElement *element = pending.last().element;
        pending.removeLast();
        if (element->kind == ProjectElement::File)
            list.append(element);
    }
}

QStringList ProjectSystem::dependencyFiles(ProjectElement *, const QString &)
{
    return {};
}

// Names come in the order of collectFiles and may repeat; fileNames sorts them and removes the
// repeats.
void ProjectSystem::collectFileNames(QStringList &list, ProjectElement *first,
                                     const QString &configuration, bool withDependencies)
{
    QList<ProjectElement *> files;
    collectFiles(files, first);
    for (ProjectElement *file : std::as_const(files)) {
        list.append(elementPath(file, configuration).absFilePath());
        if (withDependencies)
            list.append(dependencyFiles(file, configuration));
    }
}

QStringList ProjectSystem::fileNames(ProjectElement *element, const QString &configuration,
                                     bool withDependencies)
{
    QStringList names;
    if (!element)
        return names;
    collectFileNames(names, element->firstChildElement(), configuration, withDependencies);
    // std::unique removes only neighbouring repeats, so the sort has to come first: b, a, b
    // becomes a, b, b and then a, b. Paths that differ only in case both stay.
    names.sort(Qt::CaseSensitive);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Walks element and its later siblings, each parent before its children, unlike collectFiles. Only
// solutions, projects and folders are descended into, so a file below another file is not packed.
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
        // An element without a file name, or with "$" in it, is not packed itself, but its
        // children are still visited.
        if (packed && e->hasProperty(QStringLiteral("file_name"))
            && !e->getFileName().contains(QLatin1Char('$'))) {
            // Must run before resolvedPath is read on the next line.
            e->resolvePath(commonConfiguration());
            const QString path = e->resolvedPath.absFilePath();
            addOnce(archive, path, memberName(baseDirectory, path));
        }
        if (e->kind == ProjectElement::Solution || e->kind == ProjectElement::Project
            || e->kind == ProjectElement::Folder) {
            QList<ProjectElement *> children;
            for (ProjectElement *c = e->firstChildElement(); c; c = c->nextSiblingElement())
                children.append(c);
            // Pushed last to first, since takeLast works from the end and the first child should
            // come next.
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
    // The solution file goes in first under its bare name, without memberName, so it sits at the
    // top of the archive and addOnce turns away a later file that claims the same name.
    archive.addFile(solution->resolvedPath.absFilePath(), solution->resolvedPath.fileName());
    const QString directory = solutionDirectory();
    if (ProjectElement *first = solution->firstChildElement())
        addFilesToArchive(directory, first, archive);
    // The absolute path serves only to work out the member name. An extra file outside the
    // solution's directory is left out.
    if (!extraFile.isNull())
        addOnce(archive, extraFile, memberName(directory, QFileInfo(extraFile).absoluteFilePath()));
    archive.write(archivePath, -1);
}
