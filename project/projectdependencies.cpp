// The project system's dependency operations: the projects a project names,
// the transitive closure, the build order, the packages a solution needs and
// the C and C++ files a build compiles.

#include "project/projectsystem.h"

#include "foundation/wildcard.h"
#include "project/propertyvaluegroupfile.h"
#include "settings/propertyclass.h"

#include <QSet>

namespace {

// A depth-first walk over projects and their dependencies that keeps its
// own stack: dependency chains come from files and may be long.
struct DependencyFrame
{
    ProjectElement *project;
    QList<ProjectElement *> next;
    // Position in next of the dependency to look at when the walk comes back to this frame; equal
    // to the size of next once all are done.
    qsizetype index = 0;
};

// The comparison is exact, so an empty type or one in other letter case does not count as
// compiled.
bool isCompiledProjectType(const QString &type)
{
    return type == QLatin1String("Executable") || type == QLatin1String("Externally Built Executable")
            || type == QLatin1String("Library")
            || type == QLatin1String("Externally Built Library");
}

// The language of a source by its name's extension ("C", "C++", "Header",
// "Assembly"); empty for any other file.
QString projectdependenciesLanguageByExtension(const QString &name)
{
    // Only the text after the last dot counts, and case matters: "a.b.c" and "a.c" are C, "a.C" is
    // C++, and "a.CPP" has no language here.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString suffix = name.mid(dot + 1);
    if (suffix == QLatin1String("c"))
        return QStringLiteral("C");
    if (suffix == QLatin1String("cpp") || suffix == QLatin1String("cc")
        || suffix == QLatin1String("cxx") || suffix == QLatin1String("C"))
        return QStringLiteral("C++");
    if (suffix == QLatin1String("h") || suffix == QLatin1String("hpp")
        || suffix == QLatin1String("hh") || suffix == QLatin1String("hxx"))
        return QStringLiteral("Header");
    if (suffix == QLatin1String("s") || suffix == QLatin1String("S")
        || suffix == QLatin1String("asm"))
        return QStringLiteral("Assembly");
    return {};
}

// The defaults that answer through another virtual (a file's language
// through its type, the parser's arguments through the compile arguments)
// are entered again when the host's override of that virtual falls back on
// the first one; the second entry answers on its own instead of going round
// until the stack runs out. One flag per default and thread.
class ProjectdependenciesReentry
{
public:
    // m_entered takes the flag's old value before the body sets it, so it is true only for the
    // outermost guard on this thread.
    explicit ProjectdependenciesReentry(bool &inside) : m_inside(inside), m_entered(!inside)
    {
        m_inside = true;
    }
    ~ProjectdependenciesReentry()
    {
        // A nested guard must leave the flag set, since the outer call is still running; clearing
        // it here would let a third entry recurse again.
        if (m_entered)
            m_inside = false;
    }
    // Whether the default was already running on this thread.
    bool again() const { return !m_entered; }

private:
    bool &m_inside;
    bool m_entered;
};

// The flags belong to the thread and not to an element or a ProjectSystem, so a nested call for a
// different file counts as a second entry too.
thread_local bool projectdependenciesInFileLanguage = false;
thread_local bool projectdependenciesInParserArguments = false;
thread_local bool projectdependenciesInOutputFiles = false;

} // namespace

QString ProjectSystem::fileType(ProjectElement *, const QString &) const
{
    return {};
}

// Normally answers with fileType(). Only the nested entry looks at the file's extension, and it
// gives an empty text for a null file.
QString ProjectSystem::fileLanguage(ProjectElement *file, const QString &configuration) const
{
    const ProjectdependenciesReentry reentry(projectdependenciesInFileLanguage);
    // A host's fileType that asks fileLanguage gets the language of the
    // file's name.
    if (reentry.again())
        return file ? projectdependenciesLanguageByExtension(file->getFileName()) : QString();
    return fileType(file, configuration);
}

QStringList ProjectSystem::compileArguments(ProjectElement *, const QString &)
{
    return {};
}

QStringList ProjectSystem::parserArguments(ProjectElement *element, const QString &configuration)
{
    const ProjectdependenciesReentry reentry(projectdependenciesInParserArguments);
    if (reentry.again())
        return {};
    return compileArguments(element, configuration);
}

QString ProjectSystem::compilerProgram(ProjectElement *, const QString &)
{
    return {};
}

QString ProjectSystem::outputFileName(ProjectElement *, const QString &, bool)
{
    return {};
}

bool ProjectSystem::memorySegments(ProjectElement *, const QString &, std::vector<MemorySegment> &)
{
    return false;
}

// Wraps the one name from outputFileName() in a list. An empty name gives an empty list, so
// callers do not meet an entry without text.
QStringList ProjectSystem::outputFiles(ProjectElement *element, const QString &configuration)
{
    const ProjectdependenciesReentry reentry(projectdependenciesInOutputFiles);
    if (reentry.again())
        return {};
    const QString output = outputFileName(element, configuration, true);
    return output.isEmpty() ? QStringList() : QStringList { output };
}

// Solutions, folders and configurations have no step of their own by default, and neither has a
// null element.
bool ProjectSystem::hasOwnBuildStep(ProjectElement *element, const QString &)
{
    return element
        && (element->kind == ProjectElement::Project || element->kind == ProjectElement::File);
}

// Splits the property's value at semicolons and replaces each entry with a "*" by the matching
// project names of the nearest solution. Duplicates stay: with projects libA and libB, "lib*;libA"
// gives libA, libB, libA. A pattern may also match the project itself; the graph walks below cope
// with both cases.
QStringList ProjectSystem::dependencyNames(ProjectElement *project, const QString &configuration,
                                           bool ownConfiguration) const
{
    const PropertyClass *dependenciesClass = roleClass(ProjectDependenciesRole);
    if (!project || !dependenciesClass)
        return {};
    QString value = ownConfiguration
            ? configurationPropertyValue(project, dependenciesClass, configuration)
            : propertyValue(project, dependenciesClass, configuration);
    // Line breaks are removed and not treated as separators, so a value wrapped over several lines
    // reads as one list, and a name broken in two is joined again.
    value.remove(QLatin1Char('\n'));
    value.remove(QLatin1Char('\r'));
    const QStringList entries = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The usual value without a wildcard is done here, before the solution is looked up or a
    // pattern compiled.
    if (!value.contains(QLatin1Char('*')))
        return entries;

    const ProjectElement *solution = project->nearest(ProjectElement::Solution);
    QStringList names;
    for (const QString &entry : entries) {
        if (!entry.contains(QLatin1Char('*'))) {
            names.append(entry);
            continue;
        }
        // Without a solution there is nothing to match against, so the pattern is dropped while
        // plain names are kept.
        if (!solution)
            continue;
        const QRegularExpression pattern = wildcardRegularExpression(entry);
        for (auto it = solution->projects.cbegin(); it != solution->projects.cend(); ++it) {
            if (pattern.match(it.key()).hasMatch())
                names.append(it.key());
        }
    }
    return names;
}

// Turns names into projects in the order of the names. Names that match no project are left out
// silently, so the result can be shorter than dependencyNames().
QList<ProjectElement *> ProjectSystem::dependencyProjects(ProjectElement *project,
                                                          const QString &configuration) const
{
    QList<ProjectElement *> projects;
    if (!project)
        return projects;
    ProjectElement *solution = project->nearest(ProjectElement::Solution);
    ProjectElement *above = solution ? solution->parentElement() : nullptr;
    for (const QString &name : dependencyNames(project, configuration, false)) {
        ProjectElement *found = solution ? solution->projects.value(name) : nullptr;
        // The project's own solution wins. Only a name it lacks is searched for from the element
        // above it, which lets an imported solution depend on projects of the solution that
        // imports it.
        if (!found && above)
            found = findProject(above, name);
        if (found)
            projects.append(found);
    }
    return projects;
}

// Lists the project first and then its dependencies, each before its own dependencies and each
// once. If A needs B and C, and B needs D, the result is A, B, D, C. This is not an order to build
// in; buildOrder() gives that.
QList<ProjectElement *> ProjectSystem::dependencies(ProjectElement *project,
                                                    const QString &configuration) const
{
    QList<ProjectElement *> list;
    if (!project)
        return list;
    QSet<const ProjectElement *> listed;
    QList<DependencyFrame> stack;
    // A project is marked when it is first met, not when its frame ends, so a cycle or a shared
    // dependency is not entered a second time.
    const auto meet = [&](ProjectElement *p) {
        list.append(p);
        listed.insert(p);
        stack.append({ p, dependencyProjects(p, configuration) });
    };
    meet(project);
    while (!stack.isEmpty()) {
        DependencyFrame &top = stack.last();
        if (top.index == top.next.size()) {
            stack.removeLast();
            continue;
        }
        // The pointer is copied and the index advanced before meet() appends to the stack: the
        // append may move the frames, after which top must not be used.
        ProjectElement *next = top.next.at(top.index++);
        if (!listed.contains(next))
            meet(next);
    }
    return list;
}

// Places a project only after its dependencies have been placed. If A needs B and C, and B needs
// D, the order is D, B, C, A. In a cycle the edge that closes it is ignored: with A and B needing
// each other, a start at A gives B, A. Elements that are neither solution nor project give an
// empty list.
QList<ProjectElement *> ProjectSystem::buildOrder(ProjectElement *element,
                                                  const QString &configuration) const
{
    QList<ProjectElement *> order;
    QList<ProjectElement *> starts;
    if (element && element->kind == ProjectElement::Solution)
        starts = element->projects.values(); // in name order
    else if (element && element->kind == ProjectElement::Project)
        starts.append(element);

    // Shared by all starts, so a project already placed as a dependency of an earlier start is not
    // repeated.
    QSet<const ProjectElement *> placed;
    // Projects whose visit has begun and not ended: met again inside their
    // own dependencies, they are a cycle and are not entered again.
    QSet<const ProjectElement *> visiting;
    QList<DependencyFrame> stack;
    const auto enter = [&](ProjectElement *p) {
        if (placed.contains(p) || visiting.contains(p))
            return;
        visiting.insert(p);
        stack.append({ p, dependencyProjects(p, configuration) });
    };
    for (ProjectElement *start : std::as_const(starts)) {
        enter(start);
        while (!stack.isEmpty()) {
            DependencyFrame &top = stack.last();
            if (top.index < top.next.size()) {
                // enter() may append and move the frames, so the loop goes round and fetches top
                // anew.
                enter(top.next.at(top.index++));
                continue;
            }
            // Copied out first, as removeLast() destroys the frame that top refers to.
            ProjectElement *done = top.project;
            stack.removeLast();
            visiting.remove(done);
            placed.insert(done);
            order.append(done);
        }
    }
    return order;
}

// Adds to the caller's list and keeps what it holds, in its order; names already there are not
// added again. For each project the directly named packages come before those of its property
// groups.
void ProjectSystem::packageDependencies(ProjectElement *solution, const QString &configuration,
                                        QStringList &packages)
{
    if (!solution)
        return;
    // Mirrors packages for quick lookup; add() has to update both together.
    QSet<QString> known(packages.cbegin(), packages.cend());
    const auto add = [&](const QString &name) {
        if (!known.contains(name)) {
            known.insert(name);
            packages.append(name);
        }
    };
    const PropertyClass *packagesClass = roleClass(PackageDependenciesRole);
    const PropertyClass *groupsClass = roleClass(PropertyGroupsFileRole);
    // An imported solution is visited where it stands among the projects;
    // each entry is the next child to look at on one level.
    QList<ProjectElement *> stack{ solution->firstChildElement() };
    while (!stack.isEmpty()) {
        ProjectElement *child = stack.last();
        // A null entry marks the end of a level, which also covers a solution without children.
        if (!child) {
            stack.removeLast();
            continue;
        }
        // The level is moved on to its next sibling before an imported solution is pushed, since
        // stack.last() then means the new level.
        stack.last() = child->nextSiblingElement();
        if (child->kind == ProjectElement::Solution) {
            stack.append(child->firstChildElement());
            continue;
        }
        if (child->kind != ProjectElement::Project)
            continue;
        if (packagesClass) {
            const QStringList names = propertyValue(child, packagesClass, configuration)
                                              .split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString &name : names)
                add(name);
        }
        // An empty name is the unnamed file: the installed packages' groups.
        if (groupsClass) {
            const QString fileName = MacroExpander::instance()->expandAll(
                    propertyValue(child, groupsClass, configuration));
            QStringList fromGroups;
            // When no file is found, fromGroups stays empty and the project adds nothing from
            // groups.
            if (PropertyValueGroupFile *file = findPropertyGroupFile(fileName))
                file->packages(child, configuration, fromGroups);
            for (const QString &name : std::as_const(fromGroups))
                add(name);
        }
    }
}

QList<ProjectElement *> ProjectSystem::compiledSourceFiles(ProjectElement *project,
                                                           const QString &configuration) const
{
    return sourceFilesOfProjects(project, configuration, false);
}

QList<ProjectElement *> ProjectSystem::browsedSourceFiles(ProjectElement *project,
                                                          const QString &configuration) const
{
    return sourceFilesOfProjects(project, configuration, true);
}

// Goes through the project and its dependencies and collects their C and C++ files; headers and
// assembly are left out. The browsing flag changes two things: how a file's language is found, and
// whether projects count when there is no project type property.
QList<ProjectElement *> ProjectSystem::sourceFilesOfProjects(ProjectElement *project,
                                                             const QString &configuration,
                                                             bool browsing) const
{
    QList<ProjectElement *> files;
    const PropertyClass *typeClass = roleClass(ProjectTypeRole);
    const PropertyClass *excludeClass = roleClass(ExcludeFromBuildRole);
    const PropertyClass *browseClass = roleClass(BrowseExclusionRole);
    // A property class that does not exist excludes nothing. One that exists must read exactly
    // "No"; an empty value keeps the file out.
    const auto isNo = [&](ProjectElement *e, const PropertyClass *cls) {
        return !cls || propertyValue(e, cls, configuration) == QLatin1String("No");
    };
    const auto isCOrCpp = [&](ProjectElement *file) {
        QString language = browsing ? fileLanguage(file, configuration) : fileType(file, configuration);
        // When browsing, a file without a reported language is still judged by its extension; a
        // build relies on fileType() alone.
        if (browsing && language.isEmpty())
            language = projectdependenciesLanguageByExtension(file->getFileName());
        return language == QLatin1String("C") || language == QLatin1String("C++");
    };
    for (ProjectElement *p : dependencies(project, configuration)) {
        // With a type property only executables and libraries pass, in both modes. Without one,
        // browsing takes every project and a build takes none.
        if (typeClass ? !isCompiledProjectType(propertyValue(p, typeClass, configuration)) : !browsing)
            continue;
        // For the project itself browse exclusion is read from the common configuration, and for
        // its files below from the requested one. Both checks apply to builds as well as to
        // browsing.
        if (browseClass
            && propertyValue(p, browseClass, commonConfiguration()) == QLatin1String("Yes"))
            continue;
        for (ProjectElement *file : sourceFiles(p)) {
            if (!isNo(file, excludeClass) || !isNo(file, browseClass))
                continue;
            if (isCOrCpp(file))
                files.append(file);
        }
    }
    return files;
}
