// The owner of the loaded solution tree, the registry of property classes,
// the built-in property roles and macro names, and the queries, configuration
// operations, inheriting property lookup and macros over the tree. The host
// derives from it to create its role classes and macro names and to supply
// the operations that only it can answer.
#pragma once

#include "foundation/path.h"
#include "foundation/xml/macroexpander.h"
#include "project/projectelement.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class Builder;
class Idler;
class ProjectFileNotFoundErrorHandler;
class ProjectLoadProgressInterface;
class TemplateNotFoundErrorHandler;
class PackageArchive;
class ProjectTemplates;
struct BuildStep;
class PropertyClass;
class PropertyValueGroupFile;
class PropertyValueList;
class XMLElement;
class XMLNode;
struct PropertyGroupFileCache;

// One logged property write or removal, enough to take it back.
struct PropertyChange
{
    ProjectElement *element = nullptr;
    const PropertyClass *propertyClass = nullptr;
    QString configuration;
    QDateTime time;
    QString oldValue; // null when the configuration held no value
    bool elementWasModified = false;
    bool configurationWasModified = false;
};

class ProjectSystem : public QObject
{
    Q_OBJECT
public:
    // The property classes the tree code itself reads; the host creates them
    // under names of its own and enters them with setRoleClass.
    enum PropertyRole {
        ProjectDirectoryRole,
        ProjectTypeRole,
        ProjectDependenciesRole,
        PackageDependenciesRole,
        BuildInParallelRole,
        ExcludeFromBuildRole,
        BrowseExclusionRole,
        ConfigurationSelectionRole,
        BuildConfigurationsRole,
        EnvironmentRole,
        SolutionDirectoryRole,
        TextEncodingRole,
        FolderFilterRole,
        DynamicFolderPathRole,
        DynamicFolderFilterRole,
        DynamicFolderRecurseRole,
        DynamicFolderExcludeRole,
        PropertyGroupsFileRole,
        PreBuildCommandRole,
        PreBuildWorkingDirectoryRole,
        PreBuildConditionRole,
        PostBuildCommandRole,
        PostBuildWorkingDirectoryRole,
        PostBuildConditionRole,
        // A staging project with a staging value set builds as one step.
        StagingRole,
        // Read by the element macros: the user's "name=value" list, two
        // directories, a file and one further value.
        MacrosRole,
        FirstDirectoryRole,
        FileRole,
        SecondDirectoryRole,
        ExtraMacroRole,
        // Shown in the property lists as facts of a file or solution.
        FilePathRole,
        SolutionPathRole,
        FileNameRole,
        CreatedRole,
        ModifiedRole,
        ProjectPathRole,
        // The linker files a project uses, and whether a linker script
        // ("Yes") or a section placement file ("No") is in use.
        LinkerScriptInUseRole,
        SectionPlacementFileRole,
        MemoryMapFileRole,
        LinkerScriptFileRole,
        RegisterDefinitionsFileRole,
        ThreadsScriptFileRole,
        // The most threads the threads script may list under one parent.
        ThreadMaximumRole,
        // The file an externally built executable's build leaves, whose
        // symbols the debugger loads.
        ExternalBuildFileRole,
        // Lists that a property-group file's entries append to.
        PreprocessorDefinitionsRole,
        UserIncludeDirectoriesRole,
        AdditionalLibrariesRole,
        // A colour name ("Common"): the solution's swatch, a file's flag.
        SolutionColorRole,
        FileFlagColorRole,
        // The target family a project is built for ("Common").
        TargetFamilyRole,
        PropertyRoleCount
    };

    // The names under which the element macros are entered; a role without
    // a name is left out of the map.
    enum MacroRole {
        ElementNameMacro,
        ParentFolderNameMacro,
        FolderPathMacro,
        ProjectDirectoryMacro,
        ProjectNameMacro,
        SolutionDirectoryMacro,
        SolutionBaseNameMacro,
        SolutionFileNameMacro,
        SolutionPathMacro,
        SolutionExtensionMacro,
        FileDirectoryMacro,
        FileBaseNameMacro,
        FileNameMacro,
        FileExtensionMacro,
        FilePathMacro,
        ExpandedFileNameMacro,
        ExpandedFileDirectoryMacro,
        ConfigurationMacro,
        FirstComputedMacro,
        SecondComputedMacro,
        ThirdComputedMacro,
        PackageFileKindMacro,
        FirstDirectoryMacro,
        FileMacro,
        SecondDirectoryMacro,
        RelativeFileMacro,
        ExtraMacro,
        MacroRoleCount
    };

    // Flag bits of the configuration-name lists.
    enum ConfigurationNameFlag {
        WithCommon = 1,
        WithHidden = 2,
        WithSelected = 4,
    };

    // Fills the group macros of the element's property-group file, if one of
    // that name is known.
    using GroupMacroHook = std::function<void(const QString &groupFileName, ProjectElement *element,
                                              const QString &configuration, MacroMap &macros)>;

    explicit ProjectSystem(QObject *parent = nullptr);
    ~ProjectSystem() override;

    // The loaded root solution, or null.
    ProjectElement *solution() const { return m_root.get(); }
    bool hasSolution() const { return m_root != nullptr; }
    // Takes the tree; the former one is deleted.
    void setSolution(std::unique_ptr<ProjectElement> root);
    std::unique_ptr<ProjectElement> takeSolution();
    // The folder of the loaded solution file; empty when none is loaded.
    QString solutionDirectory();

    // Property classes by name. Registered classes are not owned; added ones
    // are owned and live as long as the project system.
    void registerPropertyClass(PropertyClass *propertyClass);
    void unregisterPropertyClass(const PropertyClass *propertyClass);
    PropertyClass *addPropertyClass(std::unique_ptr<PropertyClass> propertyClass);
    PropertyClass *findPropertyClass(const QString &name) const;

    PropertyClass *roleClass(PropertyRole role) const { return m_roleClasses[role]; }
    void setRoleClass(PropertyRole role, PropertyClass *propertyClass);
    QString macroName(MacroRole role) const { return m_macroNames[role]; }
    void setMacroName(MacroRole role, const QString &name) { m_macroNames[role] = name; }
    void setGroupMacroHook(GroupMacroHook hook) { m_groupMacroHook = std::move(hook); }

    // Host operations; the defaults answer as a host without them would.
    // The text that a configuration's selection property must equal for the
    // configuration to be offered in this solution.
    virtual QString selectionText(const ProjectElement *solution) const;
    // One of the three host-computed macro values (0, 1 or 2).
    virtual QString computedMacroValue(int which, ProjectElement *element,
                                       const QString &configuration) const;
    // Lets the host add its own macros for the element and configuration.
    virtual void addHostMacros(MacroMap &macros, ProjectElement *element,
                               const QString &configuration) const;
    // The kind of a file in the configuration ("C", "C++", "Header",
    // "Assembly", ...); empty when the host does not know it.
    virtual QString fileType(ProjectElement *file, const QString &configuration) const;
    // The language a file is written in, for its picture in the project
    // tree ("C", "C++", "Header", "Assembly"); by default its file type. A
    // host overrides fileType; one whose fileType asks fileLanguage gets the
    // language of the file's name's extension there, not its own fileType
    // again.
    virtual QString fileLanguage(ProjectElement *file, const QString &configuration) const;
    // The file that building the element in the configuration produces
    // (absolute when asked); empty when it produces none, as by default.
    virtual QString outputFileName(ProjectElement *element, const QString &configuration,
                                   bool absolute);
    // One region of an element's memory map: its first and last address
    // (inclusive) and its name.
    struct MemorySegment
    {
        quint32 first = 0;
        quint32 last = 0;
        QByteArray name;
    };
    // The regions of the element's memory map in the configuration; false
    // when it gives none, as by default.
    virtual bool memorySegments(ProjectElement *element, const QString &configuration,
                                std::vector<MemorySegment> &segments);
    // Every file that building the element produces, its output file first;
    // by default the output file alone when there is one (none when the
    // host's outputFileName asks this).
    virtual QStringList outputFiles(ProjectElement *element, const QString &configuration);
    // Whether the element is built by a step of its own (a file that is
    // compiled, a project that is linked); by default projects and files.
    virtual bool hasOwnBuildStep(ProjectElement *element, const QString &configuration);
    // Drops the loaded solution when the user closes it; by default the
    // tree is deleted and the name maps emptied.
    virtual void unloadSolution();
    // Called before a configuration element's values are listed.
    virtual void preparePropertyValues(ProjectElement *element, const QString &configuration);
    // The host's own values of an element, listed first.
    virtual void appendHostPropertyValues(PropertyValueList &list, ProjectElement *element,
                                          const QString &configuration);
    // Classes that a configuration element's list never shows.
    virtual bool isNeverListed(const PropertyClass *propertyClass) const;
    // The further classes every element of the kind lists after its facts.
    virtual QList<PropertyClass *> listedClasses(ProjectElement::Kind kind) const;

    // The compiler's arguments for the element in the configuration (its
    // defines, include folders, language options), as the C code model reads
    // them; none by default.
    virtual QStringList compileArguments(ProjectElement *element, const QString &configuration);
    // The arguments a file of the element is parsed with in the
    // configuration (its defines, include folders, language options), by the
    // source indexer and the code editor's code model; by default its
    // compile arguments (none when the host's compileArguments asks this).
    virtual QStringList parserArguments(ProjectElement *element, const QString &configuration);
    // The compiler program that builds the file element in the
    // configuration (a path, or a name looked up on PATH); empty when the
    // host does not say, as by default. The syntax check runs it with the
    // compile arguments.
    virtual QString compilerProgram(ProjectElement *file, const QString &configuration);

    // The host's build steps. The generator describes through the builder
    // and idler what building the element in the configuration takes and
    // answers whether the step had work; it is never asked for a begin step.
    virtual bool generateBuildStep(ProjectElement *element, const QString &configuration,
                                   Builder *builder, Idler *idler, unsigned flags);
    // A 16-bit value carried by a begin step to Idler::beginStep.
    virtual unsigned stepFlags(ProjectElement *element, const QString &configuration,
                               unsigned flags);
    virtual bool isBuiltAsOneStep(ProjectElement *element, const QString &configuration,
                                  bool option);
    // The files the file's build in the configuration also reads (headers,
    // included sources), as absolute paths; none by default.
    virtual QStringList dependencyFiles(ProjectElement *file, const QString &configuration);
    // What an exported makefile knows of an element: the name of its build
    // target (by default the element's name), the dependency file a file's
    // target writes (none by default) and the prerequisites of a target
    // (none by default).
    virtual QString targetName(ProjectElement *element, const QString &configuration);
    virtual QString dependencyFileName(ProjectElement *file, const QString &configuration,
                                       const QString &target);
    virtual QStringList targetDependencies(ProjectElement *element, const QString &configuration,
                                           bool dependencyMode);

    // Queries over the tree; every one accepts a null element.
    static bool isFile(const ProjectElement *element);
    static QString elementName(const ProjectElement *element);
    static ProjectElement *findElement(ProjectElement *element, const QString &name);
    static ProjectElement *findElementForFile(ProjectElement *element,
                                              const QString &configuration, const Path &file);
    // Compares the expanded file name ignoring letter case.
    static ProjectElement *findFileByName(ProjectElement *element, const QString &configuration,
                                          const QString &fileName);
    static bool containsFile(ProjectElement *element, const QString &configuration,
                             const Path &path);
    static ProjectElement *findFileChild(ProjectElement *element, const QString &fileName);
    static ProjectElement *findChild(ProjectElement *element, const QString &name);
    static ProjectElement *configurationElement(ProjectElement *element,
                                                const QString &configuration);
    // Through the solutions' project maps, from the nearest solution up.
    static ProjectElement *findProject(ProjectElement *element, const QString &projectName);
    static Path elementPath(ProjectElement *element, const QString &configuration);
    static QString elementDirPath(ProjectElement *element, const QString &configuration,
                                  bool absolute);
    static QString elementBaseName(ProjectElement *element, const QString &configuration,
                                   bool complete);
    static QString expandedFileName(ProjectElement *element, const QString &configuration);
    // Resolved in "Common": the project's folder for a project or an element
    // in one, else the folder of the nearest solution's file; null for none.
    static QString elementDirectory(ProjectElement *element);

    // Configurations.
    QStringList configurationNames(ProjectElement *element, int flags) const;
    void collectConfigurationNames(ProjectElement *solution, QStringList &names, int flags) const;
    static ProjectElement *createConfiguration(ProjectElement *element, const QString &name);
    static bool isConfiguration(ProjectElement *element, const QString &name);
    // Stores the configurations that the nearest solution's configuration
    // inherits from (made when missing) and announces the change; the same
    // list as now changes nothing.
    void setInheritedConfigurations(ProjectElement *element, const QString &configuration,
                                    const QStringList &names);
    QStringList configurationsToBuild(ProjectElement *element, const QString &configuration) const;

    // Dependencies between projects. The names come from the project's
    // dependencies property ('*' patterns match the projects of its nearest
    // solution); with ownConfiguration only that configuration child is read.
    QStringList dependencyNames(ProjectElement *project, const QString &configuration,
                                bool ownConfiguration) const;
    // The named projects that exist, in the order named.
    QList<ProjectElement *> dependencyProjects(ProjectElement *project,
                                               const QString &configuration) const;
    // The project first, then everything it depends on, directly or not, once each.
    QList<ProjectElement *> dependencies(ProjectElement *project,
                                         const QString &configuration) const;
    // Every project after the projects it depends on; cycles are cut, so each
    // project is listed once. A solution lists all its projects.
    QList<ProjectElement *> buildOrder(ProjectElement *element,
                                       const QString &configuration) const;
    // Appends the packages the solution's projects (imported ones too) need,
    // each once.
    void packageDependencies(ProjectElement *solution, const QString &configuration,
                             QStringList &packages);
    // The file elements below the element, in tree order; empty for none.
    static QList<ProjectElement *> sourceFiles(ProjectElement *element);
    // Appends the file elements of the chain that starts at first (each
    // element's subtree before the element itself), all levels entered.
    static void collectFiles(QList<ProjectElement *> &list, ProjectElement *first);
    // The absolute paths of the files below the element in the configuration,
    // with the host's dependency files when asked; sorted, each once.
    QStringList fileNames(ProjectElement *element, const QString &configuration,
                          bool withDependencies);
    // Appends the paths for the chain that starts at first, unsorted.
    void collectFileNames(QStringList &list, ProjectElement *first, const QString &configuration,
                          bool withDependencies);
    // The C and C++ files that building the project and its dependencies
    // compiles, projects in dependency order.
    QList<ProjectElement *> compiledSourceFiles(ProjectElement *project,
                                                const QString &configuration) const;
    // The C and C++ files the source browser indexes and the references
    // window searches: as compiledSourceFiles, each file's language as
    // fileLanguage gives it. Where the host names no project types every
    // project counts, and a file whose language it does not give counts by
    // its extension (c; cpp, cc, cxx).
    QList<ProjectElement *> browsedSourceFiles(ProjectElement *project,
                                               const QString &configuration) const;

    // Property-group files, cached by name and read again when the file
    // changes; an empty name or "None" is the unnamed file, which holds only
    // the groups of the installed packages. Null when the file cannot be read.
    PropertyValueGroupFile *findPropertyGroupFile(const QString &name);
    // The file the element's property-groups file property names, with the
    // element's macros expanded; null when it names none.
    PropertyValueGroupFile *propertyGroupFile(ProjectElement *element,
                                              const QString &configuration);
    // Appends the groups of every "propertyGroups.xml" one level below the
    // folder (the folder itself included) to the target's groups.
    void scanPackagePropertyGroups(PropertyValueGroupFile *target, const QString &folder);
    const PropertyGroupFileCache &propertyGroupFileCache() const { return *m_groupFiles; }

    // The values of a configuration element's settings, for a property list.
    std::unique_ptr<PropertyValueList> propertyGroupValues(ProjectElement *element,
                                                           ProjectElement *configurationElement);
    // Every value a property list shows for the element in the configuration.
    std::unique_ptr<PropertyValueList> createPropertyValues(ProjectElement *element,
                                                            const QString &configuration);

    // Dynamic folders: the settings are stored on the folder, whose present
    // non-configuration children are deleted and made again from the disk.
    void setDynamicFolder(ProjectElement *folder, const QString &paths, const QString &filter,
                          bool recurse, const QString &exclude);
    void populateDynamicFolder(ProjectElement *folder);
    // Adds the directory's files (and with recurse its folders) below the
    // element; the elements' names start with the stored text.
    void scanDirectory(ProjectElement *element, const QString &directory, const QString &stored,
                       const QStringList &filters, bool recurse, const QStringList &excludes);

    // Reading solution files; every failure throws SolutionLoadError and
    // leaves no tree, loading-stack entry or open progress stage behind.
    // The file's tree, imports loaded in their places. A null macro list
    // means none was given.
    std::unique_ptr<ProjectElement> loadSolutionFile(const QString &baseDirectory,
                                                     const QString &fileName,
                                                     ProjectFileNotFoundErrorHandler *notFound,
                                                     ProjectLoadProgressInterface *progress,
                                                     const QString &macroList);
    // Turns a parsed element and its descendants into the tree.
    ProjectElement *buildElementTree(const QString &baseDirectory, ProjectElement *element,
                                     ProjectFileNotFoundErrorHandler *notFound,
                                     ProjectLoadProgressInterface *progress);
    // Reads the file as the new root, checks its target, expands templated
    // projects, maps the projects, fills dynamic folders, emits solutionLoaded.
    void loadSolution(const QString &path, ProjectFileNotFoundErrorHandler *notFound,
                      TemplateNotFoundErrorHandler *chooser,
                      ProjectLoadProgressInterface *progress, bool checkTarget);
    // The imported solution of that file below the target (an existing one
    // when it is imported already).
    ProjectElement *importSolution(ProjectElement *target, const QString &fileName,
                                   ProjectFileNotFoundErrorHandler *notFound,
                                   ProjectLoadProgressInterface *progress);
    QString templatesFile() const { return m_templatesFile; }
    QString currentSolutionPath() const { return m_solutionPath; }
    QDateTime loadTime() const { return m_loadTime; }
    // Host hooks around loading: the reset drops the former solution.
    virtual void resetSolution();
    virtual void solutionReady(ProjectElement *root);
    // The template files for expanding templated projects.
    virtual QString templatesFileName() const;

    // Packs the solution file and the files of its tree that lie below the
    // loaded solution's folder (plus the extra file when given) into one
    // archive; names with macros are left out, each file is stored once.
    // Archive failures are thrown as HException.
    void packageSolution(ProjectElement *solution, const QString &archivePath,
                         const QString &extraFile);
    // Adds the files of the element, its following siblings and their
    // subtrees that lie below the base directory, named relative to it.
    void addFilesToArchive(const QString &baseDirectory, ProjectElement *element,
                           PackageArchive &archive);

    // Writes the solution and its subtree (imports as references) to the
    // solution's own file through a temporary sibling that replaces it only
    // when every byte was written; false leaves the file and the flags as
    // they were.
    bool saveSolution(ProjectElement *solution, bool sorted);
    // Why the last saveSolution that failed could not write the file, as
    // the system said it; empty when it had no file to write.
    QString saveError() const { return m_saveError; }
    // Sets "file_name", makes the resolved path stale and sets the flag.
    static void setFileName(ProjectElement *element, const QString &fileName, bool modified);

    // Templates. A new file goes into the node when it is a folder, else into
    // the first child folder whose filter lists its extension.
    ProjectElement *addFile(ProjectElement *node, const QString &path);
    // Fills the element from the template body that starts at first.
    void expandTemplate(ProjectTemplates &templates, ProjectElement *element, XMLElement *first,
                        const QStringList &configurations);
    // Merges the template set's configuration of that name into the solution
    // (the project keeps settings that differ); false when there is none.
    bool applyTemplateConfiguration(ProjectTemplates &templates, ProjectElement *solution,
                                    ProjectElement *project, const QString &configuration);
    void expandTemplatedProject(ProjectTemplates &templates, ProjectElement *solution,
                                ProjectElement *project, XMLElement *templateElement,
                                const QStringList &configurations);

    // Name maps, rebuilt after every load and structural change. With a
    // progress sink every project is told as a stage of its own.
    void mapProjects(ProjectLoadProgressInterface *progress = nullptr);
    void mapSubtree(ProjectElement *parent, ProjectLoadProgressInterface *progress = nullptr);
    static int countProjects(ProjectElement *element);
    static int countFiles(ProjectElement *element);
    const QMap<QString, ProjectElement *> &solutionMap() const { return m_solutionMap; }
    const QStringList &projectNames() const { return m_projectNames; }
    const QStringList &solutionNames() const { return m_solutionNames; }

    // The value that applies to the element in the configuration: its own
    // configuration, the ones it inherits, "Common", then the same upwards;
    // accumulating lists gather every value, most general first.
    QString propertyValue(ProjectElement *element, const PropertyClass *propertyClass,
                          const QString &configuration, PropertyTrace *trace = nullptr) const;
    QString expandedPropertyValue(ProjectElement *element, const PropertyClass *propertyClass,
                                  const QString &configuration) const;
    QStringList propertyValueList(const QString &prefix, ProjectElement *element,
                                  const PropertyClass *propertyClass, const QString &configuration,
                                  bool expandMacros, bool escaped) const;
    QStringList expandListMacros(ProjectElement *element, const QStringList &list,
                                 const QString &configuration) const;

    MacroMap buildMacros(ProjectElement *element, const QString &configuration) const;
    QString replaceMacros(ProjectElement *element, const QString &text,
                          const QString &configuration) const;

    // Element state.
    static bool isModifiable(const ProjectElement *element);
    static bool isHidden(const ProjectElement *element);
    // Imported solutions below count only with includeImports.
    static bool isModified(const ProjectElement *element, bool includeImports);
    static void clearModified(ProjectElement *element, bool includeImports);
    static bool hasConfigurationSettings(const ProjectElement *element);
    bool isDynamicFolder(const ProjectElement *element) const;
    bool dynamicFolderSettings(const ProjectElement *folder, QString &path, QString &filter,
                               bool &recurse, QString &exclude) const;
    QString fileEncoding(ProjectElement *element) const;
    // A deep copy with no parent and nothing resolved; modified when it has
    // children.
    static std::unique_ptr<ProjectElement> cloneElement(const ProjectElement *element);
    ProjectElement *findOrCreateFolder(ProjectElement *parent, const QString &name,
                                       const QString &filter);

    // Editing. The logged writes keep the change log (newest first) and
    // announce every change with propertyChanged.
    void setConfigurationProperty(ProjectElement *element, const QString &propertyName,
                                  const QString &configuration, const QString &value);
    void setPropertyValue(ProjectElement *element, const PropertyClass *propertyClass,
                          const QString &configuration, const QString &value);
    void removeProperty(ProjectElement *element, const QString &propertyName,
                        const QString &configuration);
    void removePropertyValue(ProjectElement *element, const PropertyClass *propertyClass,
                             const QString &configuration);
    // Takes back every logged change made at or after the time, newest first.
    void revertPropertyChangesSince(const QDateTime &time);
    const QList<PropertyChange> &changeLog() const { return m_changeLog; }
    void clearChangeLog();
    bool renameConfiguration(ProjectElement *element, const QString &oldName,
                             const QString &newName);
    void removeConfiguration(ProjectElement *element, const QString &name);
    // Unlinks without deleting; the child keeps no link into the tree.
    static void detachElement(ProjectElement *parent, ProjectElement *child);
    void removeItem(ProjectElement *element, bool deleteElement);
    // The folder's present content becomes permanent.
    void freezeDynamicFolder(ProjectElement *folder, bool recursive);
    // Makes the paths of the element's project stale and emits projectChanged
    // for every folder below it and then for the project.
    void markProjectChanged(ProjectElement *element);

    // Building. Results of build(): 3 cancelled, 2 failed, 1 built, 0 up to
    // date. The builders array holds `count` slots (at most 128).
    enum BuildResult { BuildUpToDate = 0, BuildDone = 1, BuildFailedResult = 2,
                       BuildCancelledResult = 3 };
    int build(ProjectElement *element, const QString &configuration, int count,
              Builder *const *builders, Idler *idler, unsigned flags, bool batch = false,
              const QString &configurationText = QString(), bool withDependencies = true);
    // Record the project's pre- or post-build group and commands; true when
    // they recorded any.
    bool preBuild(ProjectElement *project, const QString &configuration, Builder *builder,
                  Idler *idler, bool rebuild);
    bool postBuild(ProjectElement *project, const QString &configuration, Builder *builder,
                   Idler *idler, bool built);
    bool buildsInParallel(ProjectElement *project, const QString &configuration) const;
    bool buildProjectWithDependencies(ProjectElement *element, const QString &configuration,
                                      int count, Builder *const *builders, Idler *idler,
                                      unsigned flags, bool batch,
                                      const QString &configurationText, bool withDependencies);
    void collectSteps(ProjectElement *node, const QString &configuration, unsigned flags,
                      bool batch, Builder *firstBuilder, Idler *idler, bool oneStep,
                      std::vector<BuildStep> &steps);
    void collectDependentSteps(ProjectElement *project, const QString &configuration,
                               unsigned flags, bool batch, const QString &configurationText,
                               Builder *firstBuilder, Idler *idler, bool oneStep,
                               bool withDependencies, std::vector<BuildStep> &steps);
    void collectFolderSteps(ProjectElement *node, const QString &configuration, unsigned flags,
                            std::vector<BuildStep> &steps);
    // Runs the steps on `count` slots; true when a step reported work.
    bool runBuildSteps(const std::vector<BuildStep> &steps, int count, Builder *const *builders,
                       Idler *idler);
    bool buildCancelled() const { return m_buildCancelled; }
    bool buildFailed() const { return m_buildFailed; }
    // Cancel sets the first; the caller stops the builders' processes.
    void setBuildCancelled(bool cancelled) { m_buildCancelled = cancelled; }
    void setBuildFailed(bool failed) { m_buildFailed = failed; }
    // The steps of the last build whose generator said there was work but
    // gave no command to run ("‘App’ (Debug)"): nothing was built for them.
    QStringList stepsWithoutCommand() const { return m_stepsWithoutCommand; }
    void noteStepWithoutCommand(ProjectElement *element, const QString &configuration);

signals:
    void solutionLoaded();
    void fileSaved(const Path &path);
    void configurationsChanged(ProjectElement *element);
    void projectChanged(ProjectElement *element);
    void propertyChanged(ProjectElement *element, const QString &configuration,
                         const PropertyClass *propertyClass);
    // Several properties of the element changed at once (an import of
    // settings, a property dialog's apply).
    void projectPropertiesChanged(ProjectElement *element);

private:
    bool recordPrePostBuild(ProjectElement *project, const QString &configuration,
                            Builder *builder, const QString &command, PropertyRole directoryRole,
                            const QString &verb);

    bool m_buildCancelled = false;
    bool m_buildFailed = false;
    // A failure that keep-going let the build go past.
    bool m_failureForgiven = false;
    QStringList m_stepsWithoutCommand;

    QString roleValue(ProjectElement *element, PropertyRole role,
                      const QString &configuration) const;
    // The C and C++ files of the project and its dependencies, as built or
    // as browsed.
    QList<ProjectElement *> sourceFilesOfProjects(ProjectElement *project,
                                                  const QString &configuration,
                                                  bool browsing) const;
    void setMacro(MacroMap &macros, MacroRole role, const QString &value) const;

    std::unique_ptr<ProjectElement> m_root;
    QHash<QString, PropertyClass *> m_classes;
    std::vector<std::unique_ptr<PropertyClass>> m_ownedClasses;
    std::array<PropertyClass *, PropertyRoleCount> m_roleClasses {};
    std::array<QString, MacroRoleCount> m_macroNames;
    GroupMacroHook m_groupMacroHook;
    std::unique_ptr<PropertyGroupFileCache> m_groupFiles;
    QStringList m_loadingSolutionFiles;
    std::vector<std::unique_ptr<XMLNode>> m_pendingImports;
    QList<ProjectElement *> m_templatedProjects;
    QList<ProjectElement *> m_dynamicFolders;
    QString m_templatesFile;
    QString m_solutionPath;
    QDateTime m_loadTime;
    QString m_saveError;
    QMap<QString, ProjectElement *> m_solutionMap;
    QStringList m_projectNames;
    QStringList m_solutionNames;
    int m_mappedProjects = 0;
    int m_projectsToMap = 0;
    QList<PropertyChange> m_changeLog;
    // The configuration child's flag before the last property write.
    bool m_lastConfigurationWasModified = false;

    // Records the change that the callable makes, then announces it.
    template <typename Change>
    void logChange(ProjectElement *element, const PropertyClass *propertyClass,
                   const QString &configuration, Change change);
    // Drops the records of elements that are about to be deleted.
    void forgetChangesOf(const ProjectElement *subtree);
    bool removeConfigurationChildIfBare(ProjectElement *element, ProjectElement *child);
    // After a configuration setting of a solution changed: when it is the
    // inherited list, the inheritance map is read again and announced.
    void inheritanceChanged(ProjectElement *element, const QString &propertyName);
    bool mergeTemplateConfiguration(ProjectTemplates &templates, ProjectElement *solution,
                                    ProjectElement *project, const QString &configuration,
                                    QStringList &merging);
    void expandTemplateElement(ProjectTemplates &templates, ProjectElement *element,
                               XMLElement *body, QStringList &configurations,
                               ProjectElement *&bodyTarget);
};

// The value stored in exactly that configuration child of exactly that
// element: null when the child or the value is missing.
QString configurationPropertyValue(const ProjectElement *element,
                                   const PropertyClass *propertyClass,
                                   const QString &configuration);

// The display name of a target platform code (by its low byte); null for a
// code without one.
QString targetPlatformName(int code);

// Whether the whole name matches one of the wildcard patterns (case-sensitive).
bool matchesAnyWildcard(const QString &name, const QStringList &patterns);

// The process-wide project system, or null when there is none.
extern ProjectSystem *projectSystem;
