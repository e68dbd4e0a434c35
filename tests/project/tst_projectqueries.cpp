/*
 * Checks how the project system answers questions about a tree: finding elements, files and
 * projects, naming projects across imported solutions, counting, resolving paths, and listing or
 * choosing configurations. A shared fixture builds two nested solutions through the host and maps
 * them; derived fixtures add configurations to that tree before a table runs. Much of the
 * behaviour depends on where a search starts and whether it goes down the tree or climbs out to
 * the importing solution. The name maps reflect the tree at the last mapProjects call, so tests
 * that add or remove projects map again before reading them.
 */
#include "project/projectsystem.h"

#include "project/host/projecthost.h"
#include "project/host/recordingloadprogress.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// app.hvProject with projects "fw" (folders src and src/drivers) and "tool",
// and an imported solution "lib" with its own project "fw" and "core".
class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).canonicalPath();
        solution = host.newSolution(root + "/app.hvProject", "app");
        // Added before lib, which has a project of the same name, so searches from the root can
        // show that the earlier branch wins.
        fw = ProjectHost::addProject(solution, "fw");
        src = ProjectHost::addFolder(fw, "src");
        mainC = ProjectHost::addFile(src, "src/main.c");
        drivers = ProjectHost::addFolder(src, "drivers");
        uartC = ProjectHost::addFile(drivers, "src/drivers/uart.c");
        tool = ProjectHost::addProject(solution, "tool");
        ProjectHost::addFile(tool, "tool.c");
        lib = ProjectHost::addSolution(solution, root + "/lib/lib.hvProject", "lib");
        libFw = ProjectHost::addProject(lib, "fw");
        core = ProjectHost::addProject(lib, "core");
        coreFile = ProjectHost::addFile(core, "core.c");
        // Must follow the last addProject, since the qualified names used by the tests come from
        // this pass.
        host.mapProjects();
    }

    QTemporaryDir dir;
    QString root;
    ProjectHost host;
    ProjectElement *solution, *fw, *src, *mainC, *drivers, *uartC, *tool, *lib, *libFw, *core,
            *coreFile;
};

} // namespace

TEST_F(QueryTest, SolutionAndNames)
{
    EXPECT_EQ(host.solution(), solution);
    EXPECT_TRUE(host.hasSolution());
    // The global pointer leads to the fixture's host, so code that goes through it reaches this
    // tree.
    EXPECT_EQ(projectSystem, &host);
    EXPECT_EQ(host.solutionDirectory(), root);
    EXPECT_TRUE(ProjectSystem::isFile(mainC));
    EXPECT_FALSE(ProjectSystem::isFile(src));
    EXPECT_FALSE(ProjectSystem::isFile(nullptr));
    EXPECT_EQ(ProjectSystem::elementName(mainC), "main.c");
    EXPECT_TRUE(ProjectSystem::elementName(nullptr).isEmpty());
}

TEST_F(QueryTest, FindElementIsDepthFirstAndCaseSensitive)
{
    EXPECT_EQ(ProjectSystem::findElement(solution, "fw"), fw); // before lib's fw
    EXPECT_EQ(ProjectSystem::findElement(lib, "fw"), libFw);
    // The match is on the element's name, uart.c, not on the stored file name src/drivers/uart.c.
    EXPECT_EQ(ProjectSystem::findElement(solution, "uart.c"), uartC);
    EXPECT_EQ(ProjectSystem::findElement(solution, "FW"), nullptr);
    EXPECT_EQ(ProjectSystem::findElement(nullptr, "fw"), nullptr);
}

TEST_F(QueryTest, FindingFiles)
{
    // The comparison is between resolved absolute paths, so the file is found from the root
    // although it sits two folders deep.
    EXPECT_EQ(ProjectSystem::findElementForFile(solution, "Debug", Path(root + "/src/drivers/uart.c")),
              uartC);
    // A project without a directory of its own lives in its solution's folder.
    EXPECT_EQ(ProjectSystem::findElementForFile(solution, "Debug", Path(root + "/lib/core.c")),
              coreFile);
    EXPECT_EQ(ProjectSystem::findElementForFile(solution, "Debug", Path(root + "/core.c")),
              nullptr);
    EXPECT_EQ(ProjectSystem::findElementForFile(nullptr, "Debug", Path(root + "/src/main.c")),
              nullptr);
    // This lookup compares the file name as stored in the project, ignoring letter case. Neither
    // the last part alone nor the absolute path matches src/main.c, in contrast to
    // findElementForFile, which needs the absolute path.
    EXPECT_EQ(ProjectSystem::findFileByName(solution, "Debug", "SRC/MAIN.C"), mainC);
    EXPECT_EQ(ProjectSystem::findFileByName(solution, "Debug", "main.c"), nullptr);
    EXPECT_EQ(ProjectSystem::findFileByName(solution, "Debug", root + "/src/main.c"), nullptr);
    EXPECT_EQ(ProjectSystem::findFileByName(nullptr, "Debug", "main.c"), nullptr);
}

TEST_F(QueryTest, ContainsFileLooksBelowTheElementOnly)
{
    const Path main(root + "/src/main.c");
    EXPECT_TRUE(ProjectSystem::containsFile(fw, "Debug", main));
    EXPECT_TRUE(ProjectSystem::containsFile(src, "Debug", main));
    // The search starts with the children, so a file does not contain itself.
    EXPECT_FALSE(ProjectSystem::containsFile(mainC, "Debug", main));
    EXPECT_FALSE(ProjectSystem::containsFile(tool, "Debug", main));
    EXPECT_FALSE(ProjectSystem::containsFile(nullptr, "Debug", main));
}

TEST_F(QueryTest, DirectChildren)
{
    // The file is added before the folder of the same name. findChild still returns the folder,
    // which shows that it passes over files, while findFileChild passes over folders.
    ProjectElement *sameNameFile = ProjectHost::addFile(fw, "drivers");
    ProjectElement *driversFolder = ProjectHost::addFolder(fw, "drivers");
    EXPECT_EQ(ProjectSystem::findChild(fw, "drivers"), driversFolder);
    EXPECT_EQ(ProjectSystem::findFileChild(fw, "drivers"), sameNameFile);
    EXPECT_EQ(ProjectSystem::findFileChild(src, "src/main.c"), mainC);
    // Direct files are compared by their stored name, directory part included, so main.c alone
    // finds nothing.
    EXPECT_EQ(ProjectSystem::findFileChild(src, "main.c"), nullptr);
    EXPECT_EQ(ProjectSystem::findChild(nullptr, "src"), nullptr);
    EXPECT_EQ(ProjectSystem::findFileChild(nullptr, "x"), nullptr);
}

TEST_F(QueryTest, FindProjectClimbsThroughImportingSolutions)
{
    // The search begins in the solution that holds the element, so lib's fw hides the outer one.
    // tool is unknown in lib, and only then does the search move to the importing solution.
    EXPECT_EQ(ProjectSystem::findProject(coreFile, "fw"), libFw);
    EXPECT_EQ(ProjectSystem::findProject(coreFile, "tool"), tool);
    EXPECT_EQ(ProjectSystem::findProject(mainC, "fw"), fw);
    EXPECT_EQ(ProjectSystem::findProject(mainC, "core(lib)"), core);
    // Climbing never turns downwards by itself: from the outer solution, a project of an import is
    // reached only by its qualified name core(lib).
    EXPECT_EQ(ProjectSystem::findProject(mainC, "core"), nullptr);
    EXPECT_EQ(ProjectSystem::findProject(nullptr, "fw"), nullptr);
}

TEST_F(QueryTest, MapsNameProjectsAndSolutions)
{
    // A solution's map holds its own projects under plain names and imported ones with the
    // import's name in brackets. That keeps the two fw projects apart in the root, while lib needs
    // no qualifier for its own.
    EXPECT_EQ(solution->projects.keys(), QStringList({ "core(lib)", "fw", "fw(lib)", "tool" }));
    EXPECT_EQ(lib->projects.keys(), QStringList({ "core", "fw" }));
    EXPECT_EQ(host.projectNames(), QStringList({ "core(lib)", "fw", "fw(lib)", "tool" }));
    EXPECT_EQ(host.solutionNames(), QStringList({ "app", "lib" }));
    EXPECT_EQ(host.solutionMap().value("lib"), lib);

    // A project removed from the imported solution leaves no entry behind.
    lib->removeChild(core);
    delete core;
    host.mapProjects();
    EXPECT_EQ(lib->projects.keys(), QStringList({ "fw" }));
    EXPECT_EQ(host.projectNames(), QStringList({ "fw", "fw(lib)", "tool" }));
}

TEST_F(QueryTest, MappingTellsEachProjectToTheProgressSink)
{
    RecordingLoadProgress progress;
    host.mapProjects(&progress);
    // The total of 4 is known before the first project is mapped and includes those of the import.
    // Each step reports its count and then a begin and end pair. The messages use plain names, so
    // fw appears twice.
    EXPECT_EQ(progress.calls,
              QStringList({ "progress 1/4", "begin 0 Mapping project fw", "end", "progress 2/4",
                            "begin 0 Mapping project tool", "end", "progress 3/4",
                            "begin 0 Mapping project fw", "end", "progress 4/4",
                            "begin 0 Mapping project core", "end" }));
    EXPECT_EQ(progress.depth(), 0);
    // The fixture had already mapped this tree, so the unchanged list shows that a second pass
    // adds no duplicates.
    EXPECT_EQ(host.projectNames(), QStringList({ "core(lib)", "fw", "fw(lib)", "tool" }));
}

TEST_F(QueryTest, DeeperImportsQualifyOutermostFirst)
{
    // One project is seen from three levels, and each level outwards puts one more solution in
    // front: hal in its own solution, hal(hal) in lib, hal(lib,hal) in the root. The first hal in
    // these keys is the project, the last one the solution.
    ProjectElement *inner = ProjectHost::addSolution(lib, root + "/lib/hal/hal.hvProject", "hal");
    ProjectElement *hal = ProjectHost::addProject(inner, "hal");
    host.mapProjects();
    EXPECT_EQ(inner->projects.value("hal"), hal);
    EXPECT_EQ(lib->projects.value("hal(hal)"), hal);
    EXPECT_EQ(solution->projects.value("hal(lib,hal)"), hal);
}

TEST_F(QueryTest, CountsProjectsAndFiles)
{
    // The total is the same from the root as from fw below, so the count is not limited to what
    // lies under the given element.
    EXPECT_EQ(ProjectSystem::countProjects(solution), 4);
    EXPECT_EQ(ProjectSystem::countProjects(fw), 4); // fw, tool, and lib's two
    // main.c and uart.c: nested folders are followed.
    EXPECT_EQ(ProjectSystem::countFiles(fw), 2);
    EXPECT_EQ(ProjectSystem::countFiles(solution), 0); // not through projects
    EXPECT_EQ(ProjectSystem::countFiles(nullptr), 0);
}

TEST_F(QueryTest, PathQueries)
{
    ProjectElement *file = ProjectHost::addFile(src, "src/a.b.c");
    EXPECT_EQ(ProjectSystem::elementPath(file, "Debug"), Path(root + "/src/a.b.c"));
    EXPECT_EQ(ProjectSystem::elementDirPath(file, "Debug", true), root + "/src");
    // The flag decides which dot ends the base name. For a.b.c, true cuts at the last dot and
    // gives a.b, false cuts at the first and gives a.
    EXPECT_EQ(ProjectSystem::elementBaseName(file, "Debug", true), "a.b");
    EXPECT_EQ(ProjectSystem::elementBaseName(file, "Debug", false), "a");
    EXPECT_EQ(ProjectSystem::expandedFileName(file, "Debug"), "src/a.b.c");
    // This is the directory that relative file names start from, not the one the file is in, which
    // would be root/src.
    EXPECT_EQ(ProjectSystem::elementDirectory(file), root);
    EXPECT_TRUE(ProjectSystem::elementPath(nullptr, "Debug").isEmpty());
}

TEST_F(QueryTest, PropertyClassRegistry)
{
    PropertyClass *added = host.newClass("defines", PropertyClass::Text);
    EXPECT_EQ(host.findPropertyClass("defines"), added);
    EXPECT_EQ(host.findPropertyClass("project_directory"),
              host.roleClass(ProjectSystem::ProjectDirectoryRole));
    // The registry hands back this very object, so it keeps a pointer to it. The object lives on
    // the stack and therefore has to be unregistered before the test returns.
    PropertyClass outside("group_class", {}, {}, {}, {}, {}, PropertyClass::Text);
    host.registerPropertyClass(&outside);
    EXPECT_EQ(host.findPropertyClass("group_class"), &outside);
    host.unregisterPropertyClass(&outside);
    EXPECT_EQ(host.findPropertyClass("group_class"), nullptr);
    EXPECT_EQ(host.findPropertyClass("nothing"), nullptr);
}

// ---- configurations ----

namespace {

struct ProjectqueriesNamesCase
{
    const char *name;
    // A bit set. In the rows, 4 brings the visible configurations, 2 the hidden ones and 1 adds
    // Common, so 5 is visible plus Common.
    int flags;
    QStringList expected;
};

class ConfigurationNames : public QueryTest, public ::testing::WithParamInterface<ProjectqueriesNamesCase>
{
protected:
    // The base SetUp has to run first, since it creates the solution and lib that receive the
    // configurations.
    void SetUp() override
    {
        QueryTest::SetUp();
        ProjectHost::addConfiguration(solution, "Release");
        ProjectHost::addConfiguration(solution, "Debug");
        ProjectHost::addConfiguration(solution, "ARM Debug");
        // The last argument hides the configuration: Internal is listed only in the rows whose
        // flags include 2.
        ProjectHost::addConfiguration(solution, "Internal", QString(), true);
        // The same name in both solutions, to show that the list offers it once.
        ProjectHost::addConfiguration(lib, "Debug");
        ProjectHost::addConfiguration(lib, "Lib Only");
    }
};

} // namespace

TEST_P(ConfigurationNames, ListsTheOfferedConfigurations)
{
    // core belongs to lib, so the names of lib and of the importing solution are combined. The
    // result is sorted by name, not by order of creation.
    EXPECT_EQ(host.configurationNames(core, GetParam().flags), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigurationNames,
    ::testing::Values(
        ProjectqueriesNamesCase{ "visible", 4, { "ARM Debug", "Debug", "Lib Only", "Release" } },
        ProjectqueriesNamesCase{ "with_common", 5, { "ARM Debug", "Common", "Debug", "Lib Only", "Release" } },
        ProjectqueriesNamesCase{ "hidden_only", 2, { "Internal" } },
        ProjectqueriesNamesCase{ "nothing_selected", 0, { "Common" } },
        ProjectqueriesNamesCase{ "all", 7, { "ARM Debug", "Common", "Debug", "Internal", "Lib Only", "Release" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QueryTest, ConfigurationNamesOfTheRootAndOfNoConfigurations)
{
    // The list is not left empty: with nothing to offer, Common stands in even though its bit is
    // not set.
    EXPECT_EQ(host.configurationNames(nullptr, 4), QStringList({ "Common" }));
    ProjectHost::addConfiguration(solution, "Release");
    ProjectHost::addConfiguration(solution, "Debug");
    ProjectHost::addConfiguration(solution, "ARM Debug");
    EXPECT_EQ(host.configurationNames(nullptr, 5),
              QStringList({ "ARM Debug", "Common", "Debug", "Release" }));
    EXPECT_EQ(host.configurationNames(nullptr, 4), QStringList({ "ARM Debug", "Debug", "Release" }));
}

TEST_F(QueryTest, SelectionTextChoosesTheOfferedConfigurations)
{
    PropertyClass *selection = host.roleClass(ProjectSystem::ConfigurationSelectionRole);
    ProjectHost::addConfiguration(solution, "ARM Debug");
    ProjectHost::addConfiguration(solution, "RISC Debug");
    // The values differ per configuration and are compared with the host's selection. "arm" leaves
    // one of the two names, "mips" fits neither, and the list falls back to Common.
    ProjectHost::setValue(solution, "ARM Debug", selection, "arm");
    ProjectHost::setValue(solution, "RISC Debug", selection, "risc");
    host.selection = "arm";
    EXPECT_EQ(host.configurationNames(fw, 4), QStringList({ "ARM Debug" }));
    host.selection = "mips";
    EXPECT_EQ(host.configurationNames(fw, 4), QStringList({ "Common" }));
}

TEST_F(QueryTest, CreateAndTestConfigurations)
{
    ProjectHost::addConfiguration(solution, "Debug");
    // Creating a configuration marks both the new element and the solution that receives it as
    // modified.
    ProjectElement *made = ProjectSystem::createConfiguration(lib, "Lib Debug");
    EXPECT_TRUE(made->modified);
    EXPECT_TRUE(lib->modified);
    EXPECT_EQ(made->property("Name"), "Lib Debug");
    EXPECT_EQ(ProjectSystem::configurationElement(lib, "Lib Debug"), made);
    // This lookup stays within the given solution, unlike isConfiguration below, which also
    // accepts a name from the importing one.
    EXPECT_EQ(ProjectSystem::configurationElement(lib, "Debug"), nullptr);
    EXPECT_EQ(ProjectSystem::configurationElement(nullptr, "Debug"), nullptr);

    EXPECT_TRUE(ProjectSystem::isConfiguration(coreFile, "Lib Debug"));
    EXPECT_TRUE(ProjectSystem::isConfiguration(coreFile, "Debug")); // from the importing one
    // The climb goes outwards only: an element of the outer solution does not see configurations
    // of an import.
    EXPECT_FALSE(ProjectSystem::isConfiguration(mainC, "Lib Debug"));
    EXPECT_TRUE(ProjectSystem::isConfiguration(mainC, "Common"));
    EXPECT_FALSE(ProjectSystem::isConfiguration(mainC, "debug"));
    EXPECT_FALSE(ProjectSystem::isConfiguration(nullptr, "Common"));
    // An element with no solution above it still accepts Common, which needs no configuration
    // element; a null element does not.
    ProjectElement loose("project");
    EXPECT_TRUE(ProjectSystem::isConfiguration(&loose, "Common"));
    EXPECT_FALSE(ProjectSystem::isConfiguration(&loose, "Debug"));
}

namespace {

struct BuildCase
{
    const char *name;
    // Null leaves the property unset, which is how the default_common row reaches the default
    // value.
    const char *patterns;
    QStringList expected;
};

class ConfigurationsToBuild : public QueryTest, public ::testing::WithParamInterface<BuildCase>
{
protected:
    void SetUp() override
    {
        QueryTest::SetUp();
        ProjectHost::addConfiguration(solution, "Debug");
        ProjectHost::addConfiguration(solution, "Release");
        ProjectHost::addConfiguration(solution, "THUMB Release");
    }
};

} // namespace

TEST_P(ConfigurationsToBuild, MatchesPatternsAgainstTheCandidates)
{
    const auto &c = GetParam();
    if (c.patterns)
        ProjectHost::setValue(fw, "Common", host.roleClass(ProjectSystem::BuildConfigurationsRole),
                              c.patterns);
    EXPECT_EQ(host.configurationsToBuild(fw, "Debug"), c.expected);
}

// An entry with * is a pattern and respects letter case; without one it is a plain name compared
// ignoring case, and ? is a wildcard only beside a *. Entries are handled in order and repeats are
// kept: "*Release;Release" gives Release and THUMB Release from the pattern, then Release again.
// Empty entries add nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigurationsToBuild,
    ::testing::Values(
        BuildCase{ "wildcard_and_name", "Debug;*Release", { "Debug", "Release", "THUMB Release" } },
        BuildCase{ "letter_case_ignored", "debug", { "Debug" } },
        BuildCase{ "wildcard_keeps_case", "*release", {} },
        BuildCase{ "overlapping", "*Release;Release", { "Release", "THUMB Release", "Release" } },
        BuildCase{ "question_mark_alone_is_a_name", "Debu?", {} },
        BuildCase{ "question_mark_in_wildcard", "*Debu?", { "Debug" } },
        BuildCase{ "unknown", "Profile;;", {} },
        BuildCase{ "default_common", nullptr, { "Common" } },
        BuildCase{ "common_among_others_is_no_candidate", "Common;*",
                   { "Debug", "Release", "THUMB Release" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QueryTest, BuildingEveryConfigurationWithCommonAlone)
{
    ProjectHost::addConfiguration(solution, "Debug");
    ProjectHost::addConfiguration(solution, "Release");
    // "Common" alone takes the candidates with "Common" in them, and picks it.
    EXPECT_EQ(host.configurationsToBuild(fw, "Debug"), QStringList({ "Common" }));
    // A pattern is matched against the real configurations only, so "*" does not bring in Common.
    ProjectHost::setValue(fw, "Common", host.roleClass(ProjectSystem::BuildConfigurationsRole), "*");
    EXPECT_EQ(host.configurationsToBuild(fw, "Debug"), QStringList({ "Debug", "Release" }));
}

TEST(ProjectSystem, SignalsKeepTheirOrder)
{
    // The static meta object is enough, so no instance is needed. methodOffset() is the index of
    // the first method this class declares itself, and signals come first in declaration order, so
    // putting a new signal ahead of these shifts their indices and fails the test.
    const QMetaObject &meta = ProjectSystem::staticMetaObject;
    // indexOfSignal expects normalised signatures, without spaces and with const references
    // written as plain types. The order here is the required order of declaration.
    const char *const signatures[] = {
        "solutionLoaded()", "fileSaved(Path)", "configurationsChanged(ProjectElement*)",
        "projectChanged(ProjectElement*)",
        "propertyChanged(ProjectElement*,QString,const PropertyClass*)",
    };
    // A signature that is not found gives -1, so a renamed signal or a changed parameter fails
    // here too. The bound must match the length of the list.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(meta.indexOfSignal(signatures[i]), meta.methodOffset() + i) << signatures[i];
}
