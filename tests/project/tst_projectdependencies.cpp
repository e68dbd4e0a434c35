/*
 * Checks how a project's dependency text becomes names, then projects, then a build order, and how
 * packages and source files are gathered through those dependencies. A fixture builds one small
 * solution tree through ProjectHost's helpers, tests write property values onto it, and the host's
 * answers are compared as lists, so order counts as well as content. The table tests derive from
 * the same fixture, so their rows start from an identical tree.
 */
#include "project/projectsystem.h"

#include "project/host/projecthost.h"

#include <gtest/gtest.h>

namespace {

// Keeps order and duplicates, so the comparisons below still see both, and a failed one prints
// names rather than addresses.
QStringList names(const QList<ProjectElement *> &elements)
{
    QStringList list;
    for (const ProjectElement *e : elements)
        list.append(e->name());
    return list;
}

// s: configurations Debug and Release; projects App, Lib, LibA, LibB, Util;
// an imported solution sub with project Core.
class DependencyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        solution = host.newSolution("/tmp/none/s.hvProject", "s");
        ProjectHost::addConfiguration(solution, "Debug");
        ProjectHost::addConfiguration(solution, "Release");
        // These are added in alphabetical order and Core comes later. Where a result puts Core
        // between App and Lib, it is therefore sorted by name and not by order of adding.
        for (const char *name : { "App", "Lib", "LibA", "LibB", "Util" })
            projects[name] = ProjectHost::addProject(solution, name);
        sub = ProjectHost::addSolution(solution, "/tmp/none/sub.hvProject", "sub");
        core = ProjectHost::addProject(sub, "Core");
        // Runs after the last addProject(), since the name lookups in the tests have to find Core
        // as well.
        host.mapProjects();
    }

    // Stores the text under whichever property class holds the dependency role. Common is the
    // value that Debug and Release fall back on. The project must be one of the five from SetUp:
    // operator[] on the map would insert a null pointer for another name, Core included.
    void depend(const char *project, const QString &value, const QString &configuration = "Common")
    {
        ProjectHost::setValue(projects[project], configuration,
                              host.roleClass(ProjectSystem::ProjectDependenciesRole), value);
    }

    ProjectHost host;
    ProjectElement *solution;
    ProjectElement *sub;
    ProjectElement *core;
    QMap<QString, ProjectElement *> projects;
};

// The name becomes part of the generated test's name, so it has to be unique in the table and made
// of letters, digits and underscores.
struct NamesCase
{
    const char *name;
    const char *value;
    QStringList expected;
};

class DependencyNames : public DependencyTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(DependencyNames, SplitsAndExpandsPatterns)
{
    depend("App", QString::fromUtf8(GetParam().value));
    // depend() wrote to Common, so the last argument must be false here; with true, just Debug's
    // own child would be read and the list would be empty.
    EXPECT_EQ(host.dependencyNames(projects["App"], "Debug", false), GetParam().expected);
}

// Line breaks are dropped before the text is split at semicolons, so "Ap\r\np;Li\nb\n" gives App
// and Lib, and empty entries vanish. A star makes an entry a pattern that expands in place:
// "Util;*B" gives Util, then LibB. An entry without a star is kept as text even if no project
// bears that name. Core is listed as Core(sub) because it sits in an imported solution.
INSTANTIATE_TEST_SUITE_P(
    Table, DependencyNames,
    ::testing::Values(
            NamesCase{ "two_names", "App;Lib", { "App", "Lib" } },
            NamesCase{ "line_breaks", "App;\nLib", { "App", "Lib" } },
            NamesCase{ "line_breaks_inside", "Ap\r\np;Li\nb\n", { "App", "Lib" } },
            NamesCase{ "empty_entries", ";;Util;;", { "Util" } },
            NamesCase{ "pattern_in_name_order", "Lib*", { "Lib", "LibA", "LibB" } },
            NamesCase{ "pattern_among_names", "Util;*B", { "Util", "LibB" } },
            NamesCase{ "pattern_is_case_sensitive", "lib*", {} },
            NamesCase{ "question_mark_alone_is_a_name", "Lib?", { "Lib?" } },
            NamesCase{ "unknown_name_kept", "Nothing", { "Nothing" } },
            NamesCase{ "star_matches_itself", "*",
                       { "App", "Core(sub)", "Lib", "LibA", "LibB", "Util" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DependencyTest, OwnConfigurationReadsOnlyThatChild)
{
    depend("App", "Lib");
    depend("App", "Util", "Debug");
    EXPECT_EQ(host.dependencyNames(projects["App"], "Debug", true), QStringList{ "Util" });
    // Release has no value of its own, so the strict reading gives nothing, while the next line
    // falls back to Common and finds Lib.
    EXPECT_EQ(host.dependencyNames(projects["App"], "Release", true), QStringList{});
    EXPECT_EQ(host.dependencyNames(projects["App"], "Release", false), QStringList{ "Lib" });
    EXPECT_EQ(host.dependencyNames(nullptr, "Debug", false), QStringList{});
}

TEST_F(DependencyTest, ProjectsSkipMissingNamesAndLookAboveTheSolution)
{
    depend("App", "Nothing;Lib");
    // dependencyNames() keeps an unknown name, but there is no project to return for it, so it
    // drops out at this step.
    EXPECT_EQ(names(host.dependencyProjects(projects["App"], "Debug")), QStringList{ "Lib" });
    // Core's solution is imported: Util is found in the importing one.
    ProjectHost::setValue(core, "Common", host.roleClass(ProjectSystem::ProjectDependenciesRole),
                          "Util;Core");
    // A project that names itself stays in this direct list; coping with such loops is left to the
    // ordering, as DependencyCycles shows.
    EXPECT_EQ(host.dependencyProjects(core, "Debug"), (QList<ProjectElement *>{ projects["Util"], core }));
    EXPECT_TRUE(host.dependencyProjects(nullptr, "Debug").isEmpty());
}

TEST_F(DependencyTest, BuildOrderPutsDependenciesFirst)
{
    depend("App", "Lib;Util");
    depend("Lib", "Util");
    depend("LibB", "LibA");
    // Projects are taken in name order and each is placed after what it needs. App asks for Lib,
    // which asks for Util, giving Util, Lib, App; Core, LibA and LibB follow.
    EXPECT_EQ(names(host.buildOrder(solution, "Debug")),
              (QStringList{ "Util", "Lib", "App", "Core", "LibA", "LibB" }));
    // Starting from a project limits the result to what it reaches, so Core, LibA and LibB are
    // absent.
    EXPECT_EQ(names(host.buildOrder(projects["App"], "Debug")),
              (QStringList{ "Util", "Lib", "App" }));
    // dependencies() runs the other way round from buildOrder(): the starting project comes first.
    EXPECT_EQ(names(host.dependencies(projects["App"], "Debug")),
              (QStringList{ "App", "Lib", "Util" }));
    EXPECT_TRUE(host.buildOrder(nullptr, "Debug").isEmpty());
    // A configuration element is neither a solution nor a project, so there is nothing to order.
    EXPECT_TRUE(host.buildOrder(solution->configurations.value("Debug"), "Debug").isEmpty());
}

// The fields app and lib are the dependency texts of those two projects. The field order holds
// just the beginning of the build order, while dependencies is the complete list for App.
struct CycleCase
{
    const char *name;
    const char *app;
    const char *lib;
    QStringList order;
    QStringList dependencies;
};

class DependencyCycles : public DependencyTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(DependencyCycles, EveryProjectListedOnce)
{
    depend("App", GetParam().app);
    depend("Lib", GetParam().lib);
    QStringList order = names(host.buildOrder(solution, "Debug"));
    // Compares the leading part alone. The count of six, five projects plus Core, and the
    // duplicate check then show that the rest is complete.
    EXPECT_EQ(order.mid(0, GetParam().order.size()), GetParam().order);
    EXPECT_EQ(order.size(), 6);
    // removeDuplicates() returns how many entries it took out and changes the list, so the size
    // has to be checked before it.
    EXPECT_EQ(order.removeDuplicates(), 0);
    EXPECT_EQ(names(host.dependencies(projects["App"], "Debug")), GetParam().dependencies);
}

// A loop is cut where it returns to a project already being visited. With "mutual", App leads to
// Lib, whose wish for App is passed over, so Lib is placed first. With "everything", the star also
// covers App itself, yet App still ends up last, after all it asked for.
INSTANTIATE_TEST_SUITE_P(
    Table, DependencyCycles,
    ::testing::Values(CycleCase{ "mutual", "Lib", "App", { "Lib", "App" }, { "App", "Lib" } },
                      CycleCase{ "self", "App", "", { "App" }, { "App" } },
                      CycleCase{ "everything", "*", "App",
                                 { "Core", "Lib", "LibA", "LibB", "Util", "App" },
                                 { "App", "Core", "Lib", "LibA", "LibB", "Util" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DependencyTest, PackagesOnceEachFromImportedSolutionsToo)
{
    const PropertyClass *packages = host.roleClass(ProjectSystem::PackageDependenciesRole);
    ProjectHost::setValue(projects["App"], "Common", packages, "CMSIS;Board");
    ProjectHost::setValue(projects["Lib"], "Debug", packages, "Board;Trace");
    ProjectHost::setValue(core, "Common", packages, "Core;CMSIS");
    QStringList list{ "Given" };
    // Names are appended to what the list already holds, and repeats are skipped: App gives CMSIS
    // and Board, Lib adds just Trace, and Core adds Core. Trace comes before Core, so the outer
    // solution's projects are read before the imported one.
    host.packageDependencies(solution, "Debug", list);
    EXPECT_EQ(list, (QStringList{ "Given", "CMSIS", "Board", "Trace", "Core" }));
    // The call appends, so without clearing, the Debug names would still be there. Trace is then
    // missing because Lib sets its packages for Debug alone.
    list.clear();
    host.packageDependencies(solution, "Release", list);
    EXPECT_EQ(list, (QStringList{ "CMSIS", "Board", "Core" }));
}

TEST_F(DependencyTest, CompiledSourcesAreCAndCppFilesOfBuiltProjects)
{
    const PropertyClass *type = host.roleClass(ProjectSystem::ProjectTypeRole);
    const PropertyClass *exclude = host.roleClass(ProjectSystem::ExcludeFromBuildRole);
    const PropertyClass *browse = host.roleClass(ProjectSystem::BrowseExclusionRole);
    depend("App", "Lib;Util;LibA");
    ProjectElement *app = projects["App"];
    ProjectHost::addFile(app, "main.c");
    ProjectElement *src = ProjectHost::addFolder(app, "src");
    ProjectHost::addFile(src, "board.cpp");
    ProjectHost::addFile(src, "board.h");
    ProjectHost::addFile(src, "start.s");
    // Excluded in Release alone, so the two expectations below differ by exactly this file.
    ProjectHost::setValue(ProjectHost::addFile(src, "debugonly.c"), "Release", exclude, "Yes");
    ProjectHost::setValue(ProjectHost::addFile(src, "hidden.c"), "Common", browse, "Yes");
    ProjectHost::setValue(projects["Lib"], "Common", type, "Library");
    ProjectHost::addFile(projects["Lib"], "lib.cc");
    ProjectHost::setValue(projects["Util"], "Common", type, "Staging");
    ProjectHost::addFile(projects["Util"], "util.c");
    ProjectHost::setValue(projects["LibA"], "Common", browse, "Yes");
    ProjectHost::addFile(projects["LibA"], "a.c");

    const auto fileNames = [](const QList<ProjectElement *> &files) {
        QStringList list;
        for (ProjectElement *f : files)
            list.append(f->getFileName());
        return list;
    };
    // Left out are board.h and start.s by their suffix, hidden.c by its own browse exclusion,
    // util.c because Util is a Staging project, and a.c because the exclusion on LibA covers its
    // files. App sets no type and still counts as built.
    EXPECT_EQ(fileNames(host.compiledSourceFiles(app, "Debug")),
              (QStringList{ "main.c", "board.cpp", "debugonly.c", "lib.cc" }));
    EXPECT_EQ(fileNames(host.compiledSourceFiles(app, "Release")),
              (QStringList{ "main.c", "board.cpp", "lib.cc" }));
    // Counts App's files with no filter and without its dependencies: main.c, board.cpp, board.h,
    // start.s, debugonly.c and hidden.c.
    EXPECT_EQ(ProjectSystem::sourceFiles(app).size(), 6);
}

// The files the source browser reads: the compiled ones, and where the host
// names no project types, those of every project the active one reaches.
TEST_F(DependencyTest, BrowsedSourcesAreTheCompiledOnesAndWithoutTypesEveryProjects)
{
    depend("App", "Lib");
    ProjectHost::addFile(projects["App"], "main.c");
    ProjectHost::addFile(projects["App"], "notes.txt");
    ProjectHost::addFile(projects["Lib"], "lib.cc");
    ProjectHost::addFile(projects["Util"], "util.c");
    ProjectHost::setValue(projects["Lib"], "Common", host.roleClass(ProjectSystem::ProjectTypeRole),
                          "Staging");
    const auto fileNames = [](const QList<ProjectElement *> &files) {
        QStringList list;
        for (ProjectElement *f : files)
            list.append(f->getFileName());
        return list;
    };
    // Lib is reached, but its Staging type keeps lib.cc out; util.c is missing because App does
    // not depend on Util.
    EXPECT_EQ(fileNames(host.browsedSourceFiles(projects["App"], "Debug")), QStringList{ "main.c" });
    // With no class for the type role, Lib's stored Staging no longer counts and lib.cc is
    // browsed. The compiled list turns empty instead, as no project can be recognised as built.
    host.setRoleClass(ProjectSystem::ProjectTypeRole, nullptr);
    EXPECT_EQ(fileNames(host.browsedSourceFiles(projects["App"], "Debug")),
              (QStringList{ "main.c", "lib.cc" }));
    EXPECT_TRUE(host.compiledSourceFiles(projects["App"], "Debug").isEmpty());
}

TEST_F(DependencyTest, ParserArgumentsAreTheCompileArgumentsByDefault)
{
    ProjectElement *file = ProjectHost::addFile(projects["App"], "main.c");
    // The test host answers with this list as its compile arguments; parserArguments() has to pass
    // them on with content and order unchanged.
    host.compilerArguments = { "-DBOARD=1", "-I/work/include" };
    EXPECT_EQ(host.parserArguments(file, "Debug"), host.compilerArguments);
}

} // namespace
