/*
 * Sets up a project system that can be used without a real host program. The constructor walks two
 * tables, making a property class for each listed role and naming the macros, so that code can
 * later find a class by its role. From then on the host operations answer from public fields that
 * a caller fills beforehand, and some of them also record that they were called. The tree helpers
 * build solution elements directly. Values are stored under a property class's name, so the class
 * has to exist before setValue is used with it.
 */
#include "projecthost.h"

#include "settings/propertyvaluelist.h"
#include "settings/simplepropertyvalue.h"

#include <memory>

namespace {

struct RoleSpec
{
    ProjectSystem::PropertyRole role;
    const char *name;
    int type;
    const char *defaultValue;
};

// The host's own names for the built-in roles.
const RoleSpec roleSpecs[] = {
    { ProjectSystem::ProjectDirectoryRole, "project_directory", PropertyClass::Directory, "" },
    { ProjectSystem::ProjectTypeRole, "project_type", PropertyClass::Enumeration, "Executable" },
    { ProjectSystem::ProjectDependenciesRole, "project_dependencies", PropertyClass::Text, "" },
    { ProjectSystem::PackageDependenciesRole, "package_dependencies", PropertyClass::Text, "" },
    { ProjectSystem::BuildInParallelRole, "build_in_parallel", PropertyClass::Enumeration,
      "Default" },
    { ProjectSystem::ExcludeFromBuildRole, "exclude_from_build", PropertyClass::Boolean, "No" },
    { ProjectSystem::BrowseExclusionRole, "exclude_from_browsing", PropertyClass::Boolean, "No" },
    { ProjectSystem::ConfigurationSelectionRole, "configuration_selection", PropertyClass::Text,
      "" },
    { ProjectSystem::BuildConfigurationsRole, "build_configurations", PropertyClass::Text,
      "Common" },
    { ProjectSystem::EnvironmentRole, "environment_variables", PropertyClass::AccumulatingList,
      "" },
    { ProjectSystem::SolutionDirectoryRole, "solution_directory_macro", PropertyClass::Text,
      "SolutionDir" },
    { ProjectSystem::TextEncodingRole, "file_codec", PropertyClass::Enumeration, "" },
    { ProjectSystem::FolderFilterRole, "filter", PropertyClass::Text, "" },
    { ProjectSystem::DynamicFolderPathRole, "dynamic_path", PropertyClass::Directory, "" },
    { ProjectSystem::DynamicFolderFilterRole, "dynamic_filter", PropertyClass::Text, "*" },
    { ProjectSystem::DynamicFolderRecurseRole, "dynamic_recurse", PropertyClass::Boolean, "No" },
    { ProjectSystem::DynamicFolderExcludeRole, "dynamic_exclude", PropertyClass::Text, "" },
    { ProjectSystem::PropertyGroupsFileRole, "property_groups_file", PropertyClass::ExistingFile,
      "" },
    { ProjectSystem::PreBuildCommandRole, "pre_build_command", PropertyClass::Text, "" },
    { ProjectSystem::PreBuildWorkingDirectoryRole, "pre_build_directory",
      PropertyClass::Directory, "" },
    { ProjectSystem::PreBuildConditionRole, "pre_build_condition", PropertyClass::Enumeration,
      "Always Run" },
    { ProjectSystem::PostBuildCommandRole, "post_build_command", PropertyClass::Text, "" },
    { ProjectSystem::PostBuildWorkingDirectoryRole, "post_build_directory",
      PropertyClass::Directory, "" },
    { ProjectSystem::PostBuildConditionRole, "post_build_condition", PropertyClass::Enumeration,
      "Always Run" },
    { ProjectSystem::StagingRole, "staging_value", PropertyClass::Text, "" },
    { ProjectSystem::MacrosRole, "macros", PropertyClass::AccumulatingList, "" },
    { ProjectSystem::FirstDirectoryRole, "output_directory", PropertyClass::Directory, "" },
    { ProjectSystem::FileRole, "output_file", PropertyClass::NewFileName, "" },
    { ProjectSystem::SecondDirectoryRole, "intermediate_directory", PropertyClass::Directory,
      "" },
    { ProjectSystem::ExtraMacroRole, "output_kind", PropertyClass::Text, "" },
    { ProjectSystem::FilePathRole, "fact_file_path", PropertyClass::Text, "" },
    { ProjectSystem::SolutionPathRole, "fact_solution_path", PropertyClass::Text, "" },
    { ProjectSystem::FileNameRole, "fact_file_name", PropertyClass::Text, "" },
    { ProjectSystem::CreatedRole, "fact_created", PropertyClass::Text, "" },
    { ProjectSystem::ModifiedRole, "fact_modified", PropertyClass::Text, "" },
    { ProjectSystem::ProjectPathRole, "fact_project_path", PropertyClass::Text, "" },
};

// Indexed by MacroRole, so a name's position must equal its role's value; swapping two entries
// silently swaps two macros. The array is sized by MacroRoleCount: a surplus name does not
// compile, while a shortfall leaves null pointers at the end, which become null names in the
// constructor.
const char *const macroNames[ProjectSystem::MacroRoleCount] = {
    "ElementName", "ParentFolder", "FolderPath", "ProjectDir", "ProjectName",
    "SolutionDir", "SolutionName", "SolutionFileName", "SolutionPath", "SolutionExt",
    "FileDir", "FileName", "FileFullName", "FileExt", "FilePath",
    "RelFileName", "RelFileDir", "Configuration", "HostA", "HostB",
    "HostC", "PackageExt", "OutDir", "OutFile", "IntDir",
    "RelOutFile", "OutKind",
};

} // namespace

ProjectHost::ProjectHost(QObject *parent)
    : ProjectSystem(parent)
{
    for (const RoleSpec &spec : roleSpecs)
        setRoleClass(spec.role, newClass(QString::fromLatin1(spec.name), spec.type,
                                         QString::fromLatin1(spec.defaultValue)));
    for (int role = 0; role < MacroRoleCount; ++role)
        setMacroName(MacroRole(role), QString::fromLatin1(macroNames[role]));
    // Bound to no role, so the pointer is kept for appendHostPropertyValues, which needs the class
    // for its values.
    hostNote = newClass("host_note", PropertyClass::Text);
    // The editor a file element opens with, under the name the project
    // window looks for.
    newClass("file_open_with", PropertyClass::Text);
}

ProjectHost::~ProjectHost() = default;

QString ProjectHost::selectionText(const ProjectElement *) const
{
    return selection;
}

// The index runs from 0 to 2; another value, such as -1 or 3, gives a null string instead of
// reading outside computedValues.
QString ProjectHost::computedMacroValue(int which, ProjectElement *, const QString &) const
{
    return which >= 0 && which < 3 ? computedValues[which] : QString();
}

// Counts the call even when hostMacros is empty, so a test can tell a freshly built map from a
// reused one. The counter is mutable because this operation is const.
void ProjectHost::addHostMacros(MacroMap &macros, ProjectElement *, const QString &) const
{
    ++macroMapsBuilt;
    for (auto it = hostMacros.cbegin(); it != hostMacros.cend(); ++it)
        macros.insert(it.key(), it.value());
}

// Looks at what follows the last dot, without regard to case: in "main.test.CPP" the last dot is
// at 9, "cpp" is looked up and the answer is "C++". A null file, a name without a dot and an
// unlisted extension give a null string.
QString ProjectHost::fileType(ProjectElement *file, const QString &) const
{
    static const QMap<QString, QString> types{
        { "c", "C" },        { "cpp", "C++" },    { "cc", "C++" }, { "cxx", "C++" },
        { "h", "Header" },   { "hpp", "Header" }, { "s", "Assembly" },
    };
    const QString name = file ? file->getFileName() : QString();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : types.value(name.mid(dot + 1).toLower());
}

// The list in prepared is left as it is, so after this call its entries may point to elements of
// the dropped solution and should not be dereferenced.
void ProjectHost::resetSolution()
{
    takeSolution();
}

void ProjectHost::preparePropertyValues(ProjectElement *element, const QString &)
{
    prepared.append(element);
}

// Adds one note showing the element's name, or a null text for a null element. The ownership mark
// is set before the list receives the note, since no pointer is kept here to delete it by.
void ProjectHost::appendHostPropertyValues(PropertyValueList &list, ProjectElement *element,
                                           const QString &)
{
    auto *note = new SimplePropertyValue(hostNote, element ? element->name() : QString());
    note->setOwnedByList(true);
    list.appendUnique(note);
}

// Adds behind the entries already in segments. The result speaks of memoryMap alone, so it is
// false for an empty map even when segments came in filled.
bool ProjectHost::memorySegments(ProjectElement *, const QString &,
                                 std::vector<MemorySegment> &segments)
{
    segments.insert(segments.end(), memoryMap.begin(), memoryMap.end());
    return !memoryMap.empty();
}

// Compares pointers, so a second class of the same name does not match an entry.
bool ProjectHost::isNeverListed(const PropertyClass *propertyClass) const
{
    return neverListed.contains(propertyClass);
}

QList<PropertyClass *> ProjectHost::listedClasses(ProjectElement::Kind kind) const
{
    return furtherClasses.value(kind);
}

// Gives a null string for an element that is not a file, whereas compileArguments answers without
// looking at the element.
QString ProjectHost::compilerProgram(ProjectElement *file, const QString &)
{
    return isFile(file) ? compiler : QString();
}

QStringList ProjectHost::compileArguments(ProjectElement *, const QString &)
{
    return compilerArguments;
}

// An empty name leaves the "Name" property out, whereas addSolution stores the name as given.
ProjectElement *ProjectHost::newSolution(const QString &fileName, const QString &name)
{
    auto root = std::make_unique<ProjectElement>(QByteArrayLiteral("solution"));
    if (!name.isEmpty())
        root->properties.insert(QStringLiteral("Name"), name);
    if (!fileName.isEmpty()) {
        root->resolvedPath = Path(fileName);
        root->resolved = true;
    }
    // Taken before the move, which leaves root null.
    ProjectElement *solution = root.get();
    setSolution(std::move(root));
    return solution;
}

// Hangs the solution into an existing tree, so parent must not be null; the imported mark tells it
// from a root made by newSolution.
ProjectElement *ProjectHost::addSolution(ProjectElement *parent, const QString &fileName,
                                         const QString &name)
{
    auto *solution = new ProjectElement(QByteArrayLiteral("solution"));
    solution->properties.insert(QStringLiteral("Name"), name);
    solution->imported = true;
    if (!fileName.isEmpty()) {
        solution->resolvedPath = Path(fileName);
        solution->resolved = true;
    }
    parent->appendChild(solution);
    return solution;
}

ProjectElement *ProjectHost::addProject(ProjectElement *parent, const QString &name)
{
    auto *project = new ProjectElement(QByteArrayLiteral("project"));
    project->properties.insert(QStringLiteral("Name"), name);
    parent->appendChild(project);
    return project;
}

ProjectElement *ProjectHost::addFolder(ProjectElement *parent, const QString &name)
{
    auto *folder = new ProjectElement(QByteArrayLiteral("folder"));
    folder->properties.insert(QStringLiteral("Name"), name);
    parent->appendChild(folder);
    return folder;
}

// The path goes into "file_name", not into "Name" as with projects and folders.
ProjectElement *ProjectHost::addFile(ProjectElement *parent, const QString &fileName)
{
    auto *file = new ProjectElement(QByteArrayLiteral("file"));
    file->properties.insert(QStringLiteral("file_name"), fileName);
    parent->appendChild(file);
    return file;
}

ProjectElement *ProjectHost::addConfiguration(ProjectElement *solution, const QString &name,
                                              const QString &inherits, bool hidden)
{
    ProjectElement *configuration = createConfiguration(solution, name);
    // A null string, the default, leaves the property out; an empty but non-null one is written as
    // an explicit empty value.
    if (!inherits.isNull())
        configuration->properties.insert(QStringLiteral("inherited_configurations"), inherits);
    if (hidden)
        configuration->properties.insert(QStringLiteral("hidden"), QStringLiteral("Yes"));
    return configuration;
}

// Finds or makes the element's child for the configuration and stores the value there under the
// class's name. A later call for the same configuration uses the same child, which is how a test
// changes a value halfway through.
void ProjectHost::setValue(ProjectElement *element, const QString &configuration,
                           const PropertyClass *propertyClass, const QString &value)
{
    ProjectElement *child = configurationElement(element, configuration);
    if (!child)
        child = createConfiguration(element, configuration);
    child->properties.insert(propertyClass->name(), value);
}

// The class is handed over to the project system, so the returned pointer is for use, not for
// deletion.
PropertyClass *ProjectHost::newClass(const QString &name, int type, const QString &defaultValue)
{
    return addPropertyClass(std::make_unique<PropertyClass>(name, QStringLiteral("(Internal)"),
                                                            QString(), QString(), QString(),
                                                            defaultValue, type));
}
