/*
 * Owns the loaded solution tree and answers questions about it: finding elements, listing
 * configurations, looking up property values and building macro maps. setSolution installs a tree
 * and empties the name maps; mapProjects then fills them, along with the project maps on the
 * solutions that findProject reads. propertyValue walks from an element up through its parents,
 * and the configuration lists, value lists and macro maps are built on that walk. buildMacros
 * reads raw property values and expands them itself, while replaceMacros and expandListMacros
 * apply the finished map to text. Resolved paths are stored on the elements, so queries call
 * resolvePath for the wanted configuration before reading one.
 */
#include "project/projectsystem.h"

#include "foundation/wildcard.h"
#include "project/projectloadprogress.h"
#include "project/propertyvaluegroupfile.h"
#include "settings/propertyclass.h"

#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>

ProjectSystem *projectSystem = nullptr;

namespace {

// Starts at the parent, so a solution passed in is not returned as its own outer solution. The
// loops that climb through nested solutions rely on this to move up a level each time and to end
// with null at the root.
ProjectElement *nearestSolutionAbove(ProjectElement *element)
{
    ProjectElement *parent = element ? element->parentElement() : nullptr;
    return parent ? parent->nearest(ProjectElement::Solution) : nullptr;
}

} // namespace

ProjectSystem::ProjectSystem(QObject *parent)
    : QObject(parent)
    , m_groupFiles(std::make_unique<PropertyGroupFileCache>())
{
    // The first instance claims the global pointer; one made while another holds it works as an
    // object but is not reachable through the pointer.
    if (!projectSystem)
        projectSystem = this;
    // Default hook, in place until setGroupMacroHook replaces it. It captures the non-const this,
    // which lets the const buildMacros reach findPropertyGroupFile, a non-const method that may
    // read a file into the cache. A group file that cannot be read adds no macros.
    m_groupMacroHook = [this](const QString &groupFileName, ProjectElement *element,
                              const QString &configuration, MacroMap &macros) {
        if (PropertyValueGroupFile *file = findPropertyGroupFile(groupFileName))
            file->addMacros(element, configuration, macros);
    };
}

ProjectSystem::~ProjectSystem()
{
    // An instance that never became the global one must leave the pointer to the instance that
    // did.
    if (projectSystem == this)
        projectSystem = nullptr;
}

void ProjectSystem::setSolution(std::unique_ptr<ProjectElement> root)
{
    // The assignment deletes the former tree, so element pointers the caller kept from it are
    // invalid from here on.
    m_root = std::move(root);
    // The value lists that showed the old tree's groups went with it.
    m_groupFiles->dropStale();
    // The solution map holds raw pointers into the deleted tree. The maps are only emptied here;
    // mapProjects has to run on the new tree to fill them.
    m_solutionMap.clear();
    m_projectNames.clear();
    m_solutionNames.clear();
}

// Hands the tree to the caller, who then owns it, and leaves this object with no solution. The
// name maps are emptied first because the caller may delete the elements they refer to.
std::unique_ptr<ProjectElement> ProjectSystem::takeSolution()
{
    m_solutionMap.clear();
    m_projectNames.clear();
    m_solutionNames.clear();
    return std::move(m_root);
}

QString ProjectSystem::solutionDirectory()
{
    if (!m_root)
        return {};
    // The solution file's own path is resolved in the common configuration, so the folder does not
    // depend on which configuration is active.
    m_root->resolvePath(commonConfiguration());
    return m_root->resolvedPath.isEmpty() ? QString() : m_root->resolvedPath.dirPath(true);
}

void ProjectSystem::registerPropertyClass(PropertyClass *propertyClass)
{
    // A class registered under a name already in use replaces the earlier entry. Null is ignored,
    // which setRoleClass relies on when it clears a role.
    if (propertyClass)
        m_classes.insert(propertyClass->name(), propertyClass);
}

void ProjectSystem::unregisterPropertyClass(const PropertyClass *propertyClass)
{
    if (!propertyClass)
        return;
    const auto it = m_classes.constFind(propertyClass->name());
    // The entry is erased only when it still belongs to this class. If another class has since
    // been registered under the same name, that one stays findable.
    if (it != m_classes.cend() && it.value() == propertyClass)
        m_classes.erase(it);
}

PropertyClass *ProjectSystem::addPropertyClass(std::unique_ptr<PropertyClass> propertyClass)
{
    // The raw pointer is taken before the move, which leaves the unique_ptr empty. An owned class
    // stays alive until the project system is destroyed, even if its name is later taken by
    // another class.
    PropertyClass *added = propertyClass.get();
    if (!added)
        return nullptr;
    m_ownedClasses.push_back(std::move(propertyClass));
    registerPropertyClass(added);
    return added;
}

PropertyClass *ProjectSystem::findPropertyClass(const QString &name) const
{
    // An unknown name gives null, the default value of the map's pointer type.
    return m_classes.value(name);
}

void ProjectSystem::setRoleClass(PropertyRole role, PropertyClass *propertyClass)
{
    // Null clears the role, and roleClass then returns null, which the callers here treat as "no
    // such property". The class that held the role before stays registered by name.
    m_roleClasses[role] = propertyClass;
    registerPropertyClass(propertyClass);
}

QString ProjectSystem::selectionText(const ProjectElement *) const
{
    // With this empty text, a configuration is offered when its selection property is empty or
    // when no selection class is set.
    return {};
}

QString ProjectSystem::computedMacroValue(int, ProjectElement *, const QString &) const
{
    return {};
}

void ProjectSystem::addHostMacros(MacroMap &, ProjectElement *, const QString &) const
{
}

// ---- queries ----

bool ProjectSystem::isFile(const ProjectElement *element)
{
    return element && element->kind == ProjectElement::File;
}

QString ProjectSystem::elementName(const ProjectElement *element)
{
    return element ? element->name() : QString();
}

// The search stops at the first match, and the starting element itself is a candidate. Names need
// not be unique, so an element of any kind may be returned.
ProjectElement *ProjectSystem::findElement(ProjectElement *element, const QString &name)
{
    return findInSubtree(element, [&](ProjectElement *e) { return e->name() == name; });
}

ProjectElement *ProjectSystem::findElementForFile(ProjectElement *element,
                                                  const QString &configuration, const Path &file)
{
    return findInSubtree(element,
                          [&](ProjectElement *e) { return e->equalsFileName(file, configuration); });
}

ProjectElement *ProjectSystem::findFileByName(ProjectElement *element,
                                              const QString &configuration,
                                              const QString &fileName)
{
    const QString wanted = fileName.toUpper();
    return findInSubtree(element, [&](ProjectElement *e) {
        if (e->kind != ProjectElement::File)
            return false;
        // expandedFileName belongs to the last resolution, so the path is resolved for this
        // configuration before the comparison.
        e->resolvePath(configuration);
        return e->expandedFileName.toUpper() == wanted;
    });
}

bool ProjectSystem::containsFile(ProjectElement *element, const QString &configuration,
                                 const Path &path)
{
    if (!element)
        return false;
    return findInSubtree(element, [&](ProjectElement *e) {
        // The walk also visits the starting element, which must not count as containing itself.
        if (e == element || e->kind != ProjectElement::File)
            return false;
        e->resolvePath(configuration);
        return e->resolvedPath == path;
    }) != nullptr;
}

// Looks at direct children only and compares getFileName exactly, without resolving a path, so it
// takes no configuration.
ProjectElement *ProjectSystem::findFileChild(ProjectElement *element, const QString &fileName)
{
    if (!element)
        return nullptr;
    for (ProjectElement *child = element->firstChildElement(); child;
         child = child->nextSiblingElement()) {
        if (child->kind == ProjectElement::File && child->getFileName() == fileName)
            return child;
    }
    return nullptr;
}

ProjectElement *ProjectSystem::findChild(ProjectElement *element, const QString &name)
{
    if (!element)
        return nullptr;
    for (ProjectElement *child = element->firstChildElement(); child;
         child = child->nextSiblingElement()) {
        // Files, projects and configurations of the same name are passed over; only a direct child
        // folder matches.
        if (child->kind == ProjectElement::Folder && child->name() == name)
            return child;
    }
    return nullptr;
}

ProjectElement *ProjectSystem::configurationElement(ProjectElement *element,
                                                    const QString &configuration)
{
    return element ? element->configurations.value(configuration) : nullptr;
}

// Each solution's map is tried from the inside out, so a project of the nearest solution wins over
// one of the same name further up. Project "App" of an imported solution "Lib" is "App" in Lib's
// map but "App(Lib)" in the map of the solution around it, so starting from the outer solution the
// plain name does not reach it.
ProjectElement *ProjectSystem::findProject(ProjectElement *element, const QString &projectName)
{
    for (ProjectElement *solution = element ? element->nearest(ProjectElement::Solution) : nullptr;
         solution; solution = nearestSolutionAbove(solution)) {
        if (ProjectElement *project = solution->projects.value(projectName))
            return project;
    }
    return nullptr;
}

Path ProjectSystem::elementPath(ProjectElement *element, const QString &configuration)
{
    if (!element)
        return {};
    // resolvePath stores its result on the element, so it must run just before the read; a call
    // for another configuration may have left a different path there. The three functions below
    // follow the same order.
    element->resolvePath(configuration);
    return element->resolvedPath;
}

QString ProjectSystem::elementDirPath(ProjectElement *element, const QString &configuration,
                                      bool absolute)
{
    if (!element)
        return {};
    element->resolvePath(configuration);
    return element->resolvedPath.dirPath(absolute);
}

QString ProjectSystem::elementBaseName(ProjectElement *element, const QString &configuration,
                                       bool complete)
{
    if (!element)
        return {};
    element->resolvePath(configuration);
    return element->resolvedPath.baseName(complete);
}

QString ProjectSystem::expandedFileName(ProjectElement *element, const QString &configuration)
{
    if (!element)
        return {};
    element->resolvePath(configuration);
    return element->expandedFileName;
}

QString ProjectSystem::elementDirectory(ProjectElement *element)
{
    if (!element)
        return {};
    if (ProjectElement *project = element->nearest(ProjectElement::Project))
        return project->getCommonPath();
    // A solution, or an element outside every project: the folder of the
    // nearest solution's own file.
    ProjectElement *solution = element->nearest(ProjectElement::Solution);
    // A null string means there was no element; an empty but non-null one means the element exists
    // and has no folder. Callers can tell the two apart with isNull.
    if (!solution)
        return QLatin1String("");
    solution->resolvePath(commonConfiguration());
    return solution->resolvedPath.isEmpty() ? QLatin1String("")
                                            : solution->resolvedPath.dirPath(true);
}

// ---- configurations ----

QStringList ProjectSystem::configurationNames(ProjectElement *element, int flags) const
{
    QStringList names;
    if (flags & WithCommon)
        names.append(commonConfiguration());
    // With no element the list is that of the loaded root solution.
    ProjectElement *solution =
            element ? element->nearest(ProjectElement::Solution) : m_root.get();
    collectConfigurationNames(solution, names, flags);
    // Sorting comes after all names are in, so the common configuration takes its alphabetical
    // place rather than staying first.
    names.sort(Qt::CaseSensitive);
    // The result is never empty: when nothing qualifies, the common configuration stands in even
    // if WithCommon was not asked for.
    if (names.isEmpty())
        names.append(commonConfiguration());
    return names;
}

// Appends to names without sorting, climbing from the nearest solution outwards, so configurations
// of outer solutions are offered to imported ones too.
void ProjectSystem::collectConfigurationNames(ProjectElement *solution, QStringList &names,
                                              int flags) const
{
    const PropertyClass *selection = roleClass(ConfigurationSelectionRole);
    for (ProjectElement *s = solution ? solution->nearest(ProjectElement::Solution) : nullptr; s;
         s = nearestSolutionAbove(s)) {
        // The wanted text is asked for at each level, since a host may answer differently for each
        // solution.
        const QString wanted = selectionText(s);
        for (auto it = s->configurations.cbegin(); it != s->configurations.cend(); ++it) {
            const QString &name = it.key();
            // Only names already appended are skipped, so a name defined at several levels is
            // listed once, while one rejected at an inner level can still be added by an outer
            // solution.
            if (names.contains(name))
                continue;
            if (it.value()->property(QStringLiteral("hidden")) == QLatin1String("Yes")) {
                if (flags & WithHidden)
                    names.append(name);
                continue;
            }
            // The common configuration is not chosen through the selection property; it enters a
            // list through WithCommon or through the callers' fallback.
            if (!(flags & WithSelected) || name == commonConfiguration())
                continue;
            // The full inheriting lookup is used, so a selection value set in the common
            // configuration applies to the configurations that do not set their own.
            const QString value = selection ? propertyValue(s, selection, name) : QString();
            if (value == wanted)
                names.append(name);
        }
    }
}

// The element must not be null. The new child is marked modified; the caller gets a pointer into
// the tree, not ownership.
ProjectElement *ProjectSystem::createConfiguration(ProjectElement *element, const QString &name)
{
    auto *configuration = new ProjectElement(QByteArrayLiteral("configuration"));
    configuration->properties.insert(QStringLiteral("Name"), name);
    configuration->modified = true;
    element->appendChild(configuration);
    return configuration;
}

void ProjectSystem::setInheritedConfigurations(ProjectElement *element,
                                               const QString &configuration,
                                               const QStringList &names)
{
    ProjectElement *solution = element ? element->nearest(ProjectElement::Solution) : nullptr;
    // An unchanged list returns before anything is created, marked modified or announced.
    if (!solution || solution->inheritedConfigurations(configuration) == names)
        return;
    ProjectElement *child = solution->configurations.value(configuration);
    if (!child)
        child = createConfiguration(solution, configuration);
    // The list is stored as one string: the names "Base" and "Debug" become "Base;Debug". A name
    // containing a semicolon would therefore read back as two.
    child->properties.insert(QStringLiteral("inherited_configurations"),
                             names.join(QLatin1Char(';')));
    child->modified = true;
    // The solution's inheritance map is refreshed before the signal, so that receivers which look
    // up property values already see the new list.
    solution->updateInheritedConfigurations();
    emit configurationsChanged(solution);
}

bool ProjectSystem::isConfiguration(ProjectElement *element, const QString &name)
{
    if (!element)
        return false;
    for (ProjectElement *s = element->nearest(ProjectElement::Solution); s;
         s = nearestSolutionAbove(s)) {
        if (s->configurations.contains(name))
            return true;
    }
    // The common configuration counts as existing for any element, even when no solution defines
    // it; a null element has none.
    return name == commonConfiguration();
}

// The result follows the order of the patterns, not of the candidates: with candidates Debug and
// Release, "release;D*" gives Release, then Debug. A candidate that matches two patterns is listed
// twice, and no patterns give an empty list.
QStringList ProjectSystem::configurationsToBuild(ProjectElement *element,
                                                 const QString &configuration) const
{
    const PropertyClass *buildConfigurations = roleClass(BuildConfigurationsRole);
    const QStringList patterns = buildConfigurations
            ? propertyValue(element, buildConfigurations, configuration)
                      .split(QLatin1Char(';'), Qt::SkipEmptyParts)
            : QStringList();

    QStringList candidates;
    // The common configuration is a candidate when it is the sole pattern, or when there is
    // nothing else to build. With "Common;Debug" and a Debug configuration present, only Debug is
    // returned.
    if (patterns == QStringList(commonConfiguration())) {
        candidates = configurationNames(element, WithCommon | WithSelected);
    } else {
        collectConfigurationNames(element ? element->nearest(ProjectElement::Solution) : nullptr,
                                  candidates, WithSelected);
        candidates.sort(Qt::CaseSensitive);
        if (candidates.isEmpty())
            candidates.append(commonConfiguration());
    }

    QStringList result;
    for (const QString &pattern : patterns) {
        if (pattern.contains(QLatin1Char('*'))) {
            const QRegularExpression matcher = wildcardRegularExpression(pattern);
            for (const QString &candidate : std::as_const(candidates)) {
                if (matcher.match(candidate).hasMatch())
                    result.append(candidate);
            }
            continue;
        }
        for (const QString &candidate : std::as_const(candidates)) {
            // A plain name ignores letter case and takes the first match only, and the result
            // carries the configuration's own spelling, not the pattern's.
            if (candidate.compare(pattern, Qt::CaseInsensitive) == 0) {
                result.append(candidate);
                break;
            }
        }
    }
    return result;
}

// ---- name maps ----

void ProjectSystem::mapProjects(ProjectLoadProgressInterface *progress)
{
    m_solutionMap.clear();
    m_projectNames.clear();
    m_solutionNames.clear();
    if (!m_root)
        return;
    // mapSubtree skips the element it is given, so the root's own project map is cleared here and
    // its solution entry and inherited configurations are handled after the walk.
    m_root->projects.clear();
    // Counting takes a walk over the whole tree, so it is done only when there is a progress sink
    // to show the total.
    m_projectsToMap = progress ? countProjects(m_root.get()) : 0;
    m_mappedProjects = 0;
    mapSubtree(m_root.get(), progress);
    // Entered after the walk, so the root wins over an imported solution of the same name.
    m_solutionMap.insert(m_root->name(), m_root.get());
    m_root->updateInheritedConfigurations();
    m_projectNames = m_root->projects.keys();
    m_solutionNames = m_solutionMap.keys();
}

void ProjectSystem::mapSubtree(ProjectElement *parent, ProjectLoadProgressInterface *progress)
{
    if (!parent)
        return;
    // Tree order below parent, without recursion.
    findInSubtree(parent, [&](ProjectElement *element) {
        // Returning false keeps the walk going; this visitor never returns true, so every element
        // below parent is reached.
        if (element == parent)
            return false;
        if (element->kind == ProjectElement::Project) {
            const QString name = element->name();
            if (progress) {
                progress->setProgress(++m_mappedProjects, m_projectsToMap);
                progress->beginStage(QStringLiteral("Mapping project ") + name, 0);
                progress->endStage();
            }
            QString qualifier;
            // parentElement cannot be null here, because the element lies below parent.
            for (ProjectElement *s = element->parentElement()->nearest(ProjectElement::Solution); s;
                 s = nearestSolutionAbove(s)) {
                // The project is entered in every enclosing solution, with the path of solutions
                // between as qualifier. For App in Lib, imported by Mid, imported by Root, the
                // keys are "App" in Lib, "App(Lib)" in Mid and "App(Mid,Lib)" in Root. This keeps
                // projects of equal name in different imports apart.
                s->projects.insert(qualifier.isEmpty() ? name
                                                       : name + QLatin1Char('(') + qualifier
                                                               + QLatin1Char(')'),
                                   element);
                qualifier = qualifier.isEmpty() ? s->name()
                                                : s->name() + QLatin1Char(',') + qualifier;
            }
        } else if (element->kind == ProjectElement::Solution) {
            // An imported solution's map is filled afresh by its projects,
            // which come after it; entries of removed projects must not stay.
            element->projects.clear();
            m_solutionMap.insert(element->name(), element);
            element->updateInheritedConfigurations();
        }
        return false;
    });
}

// Counts in the element's subtree and in those of its following siblings, so passing an element
// from the middle of a chain leaves out the siblings before it.
int ProjectSystem::countProjects(ProjectElement *element)
{
    int count = 0;
    for (ProjectElement *sibling = element; sibling; sibling = sibling->nextSiblingElement()) {
        findInSubtree(sibling, [&](ProjectElement *e) {
            if (e->kind == ProjectElement::Project)
                ++count;
            return false;
        });
    }
    return count;
}

// Counts files directly below the element and in nested folders. Projects and solutions are not
// entered, so for a solution the files of its projects are left out. A project holding a.c and a
// folder with b.c and c.c gives 3.
int ProjectSystem::countFiles(ProjectElement *element)
{
    if (!element)
        return 0;
    int count = 0;
    QVarLengthArray<ProjectElement *, 64> pending;
    pending.append(element);
    while (!pending.isEmpty()) {
        ProjectElement *current = pending.last();
        pending.removeLast();
        for (ProjectElement *child = current->firstChildElement(); child;
             child = child->nextSiblingElement()) {
            if (child->kind == ProjectElement::File)
                ++count;
            else if (child->kind == ProjectElement::Folder)
                pending.append(child);
        }
    }
    return count;
}

// ---- property lookup ----

QString configurationPropertyValue(const ProjectElement *element,
                                   const PropertyClass *propertyClass,
                                   const QString &configuration)
{
    if (!element || !propertyClass)
        return {};
    const ProjectElement *child = element->configurations.value(configuration);
    if (!child)
        return {};
    const auto it = child->properties.constFind(propertyClass->name());
    // A stored empty value comes back as it is stored; only a missing one is turned into a null
    // string.
    return it == child->properties.cend() ? QString() : it.value();
}

// At each level the configuration itself is tried first, then the ones it inherits, then the
// common one, and only then the parent. Closeness to the element thus outranks the configuration:
// for Debug, a file's common value wins over a Debug value on its project. An ordinary property
// returns at the first hit, while an accumulating list goes on to the top of the tree. A null
// element gives the class's default.
QString ProjectSystem::propertyValue(ProjectElement *element, const PropertyClass *propertyClass,
                                     const QString &configuration, PropertyTrace *trace) const
{
    if (!propertyClass)
        return {};
    const QString &name = propertyClass->name();
    const bool accumulates = propertyClass->type() == PropertyClass::AccumulatingList;
    const bool isCommon = configuration == commonConfiguration();
    QString accumulator;
    bool found = false;
    // The inherited list depends only on the nearest solution, so it is
    // looked up again only when the walk passes into another solution.
    const ProjectElement *listSolution = nullptr;
    bool listKnown = false;
    QStringList inherited;
    for (ProjectElement *x = element; x; x = x->parentElement()) {
        if (x->configurations.isEmpty())
            continue;
        if (x->configurationValue(configuration, name, accumulator, trace)) {
            found = true;
            if (!accumulates)
                return accumulator;
        }
        // The common configuration has already been read above and inherits nothing; going on
        // would add its value to an accumulating list a second time.
        if (isCommon)
            continue;
        ProjectElement *solution = x->nearest(ProjectElement::Solution);
        if (!listKnown || solution != listSolution) {
            listSolution = solution;
            listKnown = true;
            inherited.clear();
            // The nearest solution with a non-empty list decides alone; lists of inner and outer
            // solutions are not merged.
            for (ProjectElement *s = solution; s && inherited.isEmpty();
                 s = nearestSolutionAbove(s))
                inherited = s->inheritedConfigurations(configuration);
        }
        for (const QString &from : std::as_const(inherited)) {
            if (x->configurationValue(from, name, accumulator, trace)) {
                found = true;
                if (!accumulates)
                    return accumulator;
            }
        }
        if (x->configurationValue(commonConfiguration(), name, accumulator, trace)) {
            found = true;
            if (!accumulates)
                return accumulator;
        }
    }
    if (!found) {
        // The trace records the default with a null element and no configuration, since it comes
        // from the class and not from the tree.
        appendPropertyChange(trace, nullptr, QString(), propertyClass->defaultValue());
        return propertyClass->defaultValue();
    }
    // Values found empty are a value all the same, never the default.
    return accumulator.isNull() ? QStringLiteral("") : accumulator;
}

QString ProjectSystem::expandedPropertyValue(ProjectElement *element,
                                             const PropertyClass *propertyClass,
                                             const QString &configuration) const
{
    return replaceMacros(element, propertyValue(element, propertyClass, configuration),
                         configuration);
}

// The value is split before macros are expanded, so a semicolon inside a macro's value does not
// split an item. The prefix goes on last and is not expanded itself: "inc;src" with prefix "-I"
// gives "-Iinc" and "-Isrc".
QStringList ProjectSystem::propertyValueList(const QString &prefix, ProjectElement *element,
                                             const PropertyClass *propertyClass,
                                             const QString &configuration, bool expandMacros,
                                             bool escaped) const
{
    const QString value = propertyValue(element, propertyClass, configuration);
    if (value.isEmpty())
        return {};
    QStringList items = escaped ? splitEscapedList(value, false)
                                : value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (expandMacros)
        items = expandListMacros(element, items, configuration);
    if (!prefix.isEmpty()) {
        for (QString &item : items)
            item.prepend(prefix);
    }
    return items;
}

QStringList ProjectSystem::expandListMacros(ProjectElement *element, const QStringList &list,
                                            const QString &configuration) const
{
    // Building the macro map takes many property lookups, so a list without a dollar sign is
    // returned untouched. Otherwise one map serves all items, and the result keeps their number
    // and order.
    const bool anyMacro = std::any_of(list.cbegin(), list.cend(), [](const QString &item) {
        return item.contains(QLatin1Char('$'));
    });
    if (!anyMacro)
        return list;
    const MacroMap macros = buildMacros(element, configuration);
    const MacroExpander *expander = MacroExpander::instance();
    QStringList expanded;
    expanded.reserve(list.size());
    for (const QString &item : list)
        expanded.append(expander->expand(item, macros, true, true));
    return expanded;
}

// ---- macros ----

QString ProjectSystem::roleValue(ProjectElement *element, PropertyRole role,
                                 const QString &configuration) const
{
    const PropertyClass *propertyClass = roleClass(role);
    // A role the host has not set gives a null string, so the tree code works without the class.
    if (!propertyClass)
        return {};
    return element ? propertyValue(element, propertyClass, configuration)
                   : propertyClass->defaultValue();
}

void ProjectSystem::setMacro(MacroMap &macros, MacroRole role, const QString &value) const
{
    // An unnamed role leaves the map as it is. A named one replaces any entry already there, so
    // these macros override entries of the same name from the user's list.
    const QString &name = m_macroNames[role];
    if (!name.isEmpty())
        macros.insert(name, value);
}

// Later entries replace earlier ones of the same name, so the order of the steps sets precedence:
// the user's list, the element's facts, the group file, the host's macros, then the expanded
// roles. Property values are read raw through roleValue; expandedPropertyValue would call back
// into this method for any value with a dollar sign, without end.
MacroMap ProjectSystem::buildMacros(ProjectElement *element, const QString &configuration) const
{
    const MacroExpander *expander = MacroExpander::instance();
    MacroMap macros = parseMacroList(
            expander->expandAll(roleValue(element, MacrosRole, configuration)));

    // Without an element its name, folder, project, solution and file macros are left out, and
    // role values fall back to their classes' defaults.
    if (element) {
        setMacro(macros, ElementNameMacro, element->name());
        ProjectElement *parent = element->parentElement();
        if (parent && parent->kind == ProjectElement::Folder)
            setMacro(macros, ParentFolderNameMacro, parent->name());
        // Folder names are prepended while climbing, so the outermost comes first; a folder
        // includes its own name. A file in Drivers inside Source gets "Source/Drivers", and one
        // outside any folder gets an empty text.
        QStringList folders;
        for (ProjectElement *e = element; e; e = e->parentElement()) {
            if (e->kind == ProjectElement::Folder)
                folders.prepend(e->name());
        }
        setMacro(macros, FolderPathMacro, folders.join(QLatin1Char('/')));

        if (ProjectElement *project = element->nearest(ProjectElement::Project)) {
            setMacro(macros, ProjectDirectoryMacro, project->getCommonPath());
            setMacro(macros, ProjectNameMacro, project->name());
        }
        if (ProjectElement *solution = element->nearest(ProjectElement::Solution)) {
            solution->resolvePath(configuration);
            const Path &file = solution->resolvedPath;
            // With no path the macros are left unset rather than entered empty, so an entry of the
            // same name from the user's list survives.
            if (!file.isEmpty()) {
                setMacro(macros, SolutionDirectoryMacro, file.dirPath(true));
                setMacro(macros, SolutionBaseNameMacro, file.baseName(false));
                setMacro(macros, SolutionFileNameMacro, file.fileName());
                setMacro(macros, SolutionPathMacro, file.absFilePath());
                setMacro(macros, SolutionExtensionMacro, file.extension(true));
            }
        }
        if (element->kind == ProjectElement::Folder || element->kind == ProjectElement::File) {
            element->resolvePath(configuration);
            const Path &file = element->resolvedPath;
            if (!file.isEmpty()) {
                setMacro(macros, FileDirectoryMacro, file.dirPath(false));
                setMacro(macros, FileBaseNameMacro, file.baseName(true));
                setMacro(macros, FileNameMacro, file.fileName());
                setMacro(macros, FileExtensionMacro, file.extension(false));
                setMacro(macros, FilePathMacro, file.absFilePath());
            }
        }
        if (element->kind == ProjectElement::Project || element->kind == ProjectElement::Folder
            || element->kind == ProjectElement::File) {
            element->resolvePath(configuration);
            setMacro(macros, ExpandedFileNameMacro, element->expandedFileName);
            // The folder part is taken only when resolving had to make the name absolute;
            // otherwise the directory is given as a dot. madeAbsolute is read after resolvePath,
            // which has just run for this configuration.
            setMacro(macros, ExpandedFileDirectoryMacro,
                     element->madeAbsolute ? QFileInfo(element->expandedFileName).path()
                                           : QStringLiteral("."));
        }
    }

    setMacro(macros, ConfigurationMacro, configuration);
    setMacro(macros, FirstComputedMacro, computedMacroValue(0, element, configuration));
    setMacro(macros, SecondComputedMacro, computedMacroValue(1, element, configuration));
    setMacro(macros, ThirdComputedMacro, computedMacroValue(2, element, configuration));
    setMacro(macros, PackageFileKindMacro, QStringLiteral("hvPackage"));

    if (m_groupMacroHook) {
        // The group file's name is expanded without the map being built, so it cannot refer to the
        // element macros entered above.
        const QString groupFile =
                expander->expandAll(roleValue(element, PropertyGroupsFileRole, configuration));
        if (!groupFile.isEmpty())
            m_groupMacroHook(groupFile, element, configuration, macros);
    }
    addHostMacros(macros, element, configuration);

    // These may refer to anything entered above.
    const auto expanded = [&](PropertyRole role) {
        return expander->expand(roleValue(element, role, configuration), macros, true, true);
    };
    const auto orDot = [](const QString &text) {
        return text.isEmpty() ? QStringLiteral(".") : text;
    };
    // The lambda reads the map by reference, so each role also sees those entered before it: the
    // second directory may use the file macro, but not the other way round. An empty directory is
    // entered as a dot.
    if (roleClass(FirstDirectoryRole))
        setMacro(macros, FirstDirectoryMacro, orDot(expanded(FirstDirectoryRole)));
    QString file;
    if (roleClass(FileRole)) {
        file = expanded(FileRole);
        setMacro(macros, FileMacro, file);
    }
    QString secondDirectory;
    if (roleClass(SecondDirectoryRole)) {
        secondDirectory = expanded(SecondDirectoryRole);
        setMacro(macros, SecondDirectoryMacro, orDot(secondDirectory));
    }
    QString relative;
    // Tests the directory as expanded, before orDot, so an unset second directory gives no
    // relative path instead of one measured from the dot. The macro is also left out when
    // relativePath fails.
    if (!file.isEmpty() && !secondDirectory.isEmpty()
        && relativePath(secondDirectory, file, relative))
        setMacro(macros, RelativeFileMacro, relative);
    if (roleClass(ExtraMacroRole))
        setMacro(macros, ExtraMacro, expanded(ExtraMacroRole));
    return macros;
}

QString ProjectSystem::replaceMacros(ProjectElement *element, const QString &text,
                                     const QString &configuration) const
{
    // Text without a dollar sign cannot hold a macro, so the cost of building the map is avoided.
    if (!text.contains(QLatin1Char('$')))
        return text;
    return MacroExpander::instance()->expand(text, buildMacros(element, configuration), true, true);
}
