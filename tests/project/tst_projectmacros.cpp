/*
 * Checks the macro map that a project system builds for an element and a configuration, and the
 * text replacement that rests on it. The fixture builds a small tree through the host in a
 * temporary directory. A table then looks up one macro per row, while the single tests set
 * property values or host values first and check the order of expansion, which source wins for a
 * name, and when a map is built. The host both makes the tree and builds the macros, so values
 * must be set on its role classes before buildMacros runs.
 */
#include "project/projectsystem.h"

#include "project/host/projecthost.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// x.y.hvProject with project fw; folders A/B holding src/a.b.c and an
// absolute file.
class MacroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with
        // the pointers below unset.
        ASSERT_TRUE(dir.isValid());
        // canonicalPath resolves symbolic links in the temp path. Expected paths are built from
        // this one spelling, so a link in the temp location cannot make equal places compare as
        // different strings.
        root = QDir(dir.path()).canonicalPath();
        // The two dots matter: SolutionExt splits at the first one and gives y.hvProject, while
        // FileExt splits src/a.b.c at the last one and gives c. A name with a single dot could not
        // tell the two rules apart.
        solution = host.newSolution(root + "/x.y.hvProject", "x");
        ProjectHost::addConfiguration(solution, "Debug");
        project = ProjectHost::addProject(solution, "fw");
        folderA = ProjectHost::addFolder(project, "A");
        folderB = ProjectHost::addFolder(folderA, "B");
        file = ProjectHost::addFile(folderB, "src/a.b.c");
        absolute = ProjectHost::addFile(folderB, root + "/abs/x.c");
        // Mapping comes last because it works on the tree as it stands at that moment.
        host.mapProjects();
    }

    // The table is set up without a fixture object, so its rows can't hold element pointers; they
    // carry a word that is resolved here after SetUp. A word not listed gives null, as "none"
    // does, so a new element needs its own branch before a row can use it.
    ProjectElement *pick(const char *which) const
    {
        const QByteArray w(which);
        return w == "solution" ? solution
                : w == "project" ? project
                : w == "folderB" ? folderB
                : w == "file"    ? file
                : w == "absolute" ? absolute
                                  : nullptr;
    }

    // Members are destroyed in reverse order, so the host goes away before the temporary directory
    // is removed from disk.
    QTemporaryDir dir;
    QString root;
    ProjectHost host;
    // Pointers into the tree built by SetUp. They hold no value before it has run, and the fixture
    // does not delete them.
    ProjectElement *solution, *project, *folderA, *folderB, *file, *absolute;
};

struct MacroCase
{
    // Becomes part of the test's name, so it must be unique in the table and use letters, digits
    // and underscores.
    const char *name;
    const char *element; // see pick; "none" for no element
    const char *macro;
    const char *expected; // "@" stands for the temp dir; null: the macro is absent
};

// MacroTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ElementMacros : public MacroTest, public ::testing::WithParamInterface<MacroCase> {};

} // namespace

TEST_P(ElementMacros, HoldTheElementsNamesAndPaths)
{
    const auto &c = GetParam();
    const MacroMap macros = host.buildMacros(pick(c.element), "Debug");
    if (!c.expected) {
        // An absent macro and an empty one are different results, and only contains() separates
        // them: FolderPath of a project is expected empty, ParentFolder of a project is expected
        // not to exist.
        EXPECT_FALSE(macros.contains(c.macro)) << macros.value(c.macro).toStdString();
        return;
    }
    QString expected = QString::fromUtf8(c.expected);
    // The temp path is known only at run time. With root /tmp/t, the row "@/src/a.b.c" becomes
    // /tmp/t/src/a.b.c.
    expected.replace('@', root);
    EXPECT_EQ(macros.value(c.macro), expected);
}

// The rows also fix the fallbacks. A directory role with no value gives ".", a file role with no
// value gives an empty string, and then RelOutFile is left out altogether. FolderPath of a folder
// includes the folder itself, so folderB and the file inside it both give A/B.
INSTANTIATE_TEST_SUITE_P(
    Table, ElementMacros,
    ::testing::Values(
        MacroCase{ "element_name", "file", "ElementName", "a.b.c" },
        MacroCase{ "parent_folder", "file", "ParentFolder", "B" },
        MacroCase{ "no_parent_folder", "project", "ParentFolder", nullptr },
        MacroCase{ "folder_path", "file", "FolderPath", "A/B" },
        MacroCase{ "folder_path_of_folder", "folderB", "FolderPath", "A/B" },
        MacroCase{ "folder_path_empty", "project", "FolderPath", "" },
        MacroCase{ "project_dir", "file", "ProjectDir", "@" },
        MacroCase{ "project_name", "file", "ProjectName", "fw" },
        MacroCase{ "no_project", "solution", "ProjectName", nullptr },
        MacroCase{ "solution_dir", "file", "SolutionDir", "@" },
        MacroCase{ "solution_base_name", "file", "SolutionName", "x" },
        MacroCase{ "solution_extension", "file", "SolutionExt", "y.hvProject" },
        MacroCase{ "solution_file_name", "project", "SolutionFileName", "x.y.hvProject" },
        MacroCase{ "solution_path", "project", "SolutionPath", "@/x.y.hvProject" },
        MacroCase{ "file_base_name", "file", "FileName", "a.b" },
        MacroCase{ "file_extension", "file", "FileExt", "c" },
        MacroCase{ "file_full_name", "file", "FileFullName", "a.b.c" },
        MacroCase{ "file_dir", "file", "FileDir", "@/src" },
        MacroCase{ "file_path", "file", "FilePath", "@/src/a.b.c" },
        MacroCase{ "file_macros_not_for_projects", "project", "FileName", nullptr },
        MacroCase{ "relative_file_name", "file", "RelFileName", "src/a.b.c" },
        MacroCase{ "relative_file_dir", "file", "RelFileDir", "src" },
        MacroCase{ "absolute_file_dir_is_dot", "absolute", "RelFileDir", "." },
        MacroCase{ "absolute_file_name_as_written", "absolute", "RelFileName", "@/abs/x.c" },
        MacroCase{ "configuration", "file", "Configuration", "Debug" },
        MacroCase{ "package_kind", "file", "PackageExt", "hvPackage" },
        MacroCase{ "empty_first_directory", "file", "OutDir", "." },
        MacroCase{ "empty_second_directory", "file", "IntDir", "." },
        MacroCase{ "empty_file", "file", "OutFile", "" },
        MacroCase{ "no_relative_file", "file", "RelOutFile", nullptr },
        MacroCase{ "without_element_configuration", "none", "Configuration", "Debug" },
        MacroCase{ "without_element_no_names", "none", "ElementName", nullptr },
        MacroCase{ "without_element_directory_default", "none", "OutDir", "." }),
    [](const auto &info) { return std::string(info.param.name); });

// The four values form a chain, so the order of expansion shows in the results. OutDir becomes
// root/out/Debug, OutFile builds on it to give root/out/Debug/fw.elf, and the extra macro appends
// .map to that.
TEST_F(MacroTest, LaterValuesSeeEarlierOnesAndTheRelativeFile)
{
    ProjectHost::setValue(project, "Common", host.roleClass(ProjectSystem::FirstDirectoryRole),
                          "$(ProjectDir)/out/$(Configuration)");
    ProjectHost::setValue(project, "Common", host.roleClass(ProjectSystem::FileRole),
                          "$(OutDir)/$(ProjectName).elf");
    // This directory is the base for RelOutFile: seen from root/obj, the file
    // root/out/Debug/fw.elf is ../out/Debug/fw.elf.
    ProjectHost::setValue(project, "Common", host.roleClass(ProjectSystem::SecondDirectoryRole),
                          "$(ProjectDir)/obj");
    ProjectHost::setValue(project, "Common", host.roleClass(ProjectSystem::ExtraMacroRole),
                          "$(OutFile).map");
    const MacroMap macros = host.buildMacros(file, "Debug");
    EXPECT_EQ(macros.value("OutDir"), root + "/out/Debug");
    EXPECT_EQ(macros.value("OutFile"), root + "/out/Debug/fw.elf");
    EXPECT_EQ(macros.value("IntDir"), root + "/obj");
    EXPECT_EQ(macros.value("RelOutFile"), "../out/Debug/fw.elf");
    EXPECT_EQ(macros.value("OutKind"), root + "/out/Debug/fw.elf.map");
}

TEST_F(MacroTest, UserMacrosGiveWayToBuiltInOnes)
{
    // Entries are separated by semicolons, and a backslash keeps one as part of a value. The C++
    // literal "\\;" is the two characters \; at run time, so Board holds stm32;f4 and is not cut
    // in two.
    ProjectHost::setValue(solution, "Common", host.roleClass(ProjectSystem::MacrosRole),
                          "Configuration=mine;Board=stm32\\;f4");
    // Set on a different element and configuration than the macros above. A file of the project
    // sees both sets under Debug, so they are merged and the nearer one does not replace the
    // other.
    ProjectHost::setValue(project, "Debug", host.roleClass(ProjectSystem::MacrosRole), "Level=3");
    const MacroMap macros = host.buildMacros(file, "Debug");
    EXPECT_EQ(macros.value("Configuration"), "Debug");
    EXPECT_EQ(macros.value("Board"), "stm32;f4");
    EXPECT_EQ(macros.value("Level"), "3");
}

TEST_F(MacroTest, HostValuesHookAndGroupMacros)
{
    // Index 0 surfaces as HostA and index 2 as HostC. The slot between them is left unset to show
    // that HostB is then empty and that HostC does not move up.
    host.computedValues[0] = "one";
    host.computedValues[2] = "three";
    // The reverse of the rule for user macros: a name the host supplies replaces the built-in
    // value.
    host.hostMacros.insert("Configuration", "host wins over built-in");
    ProjectHost::setValue(project, "Common", host.roleClass(ProjectSystem::PropertyGroupsFileRole),
                          "$(ProjectName)/groups.xml");
    QString askedFor;
    // The hook runs inside buildMacros and writes into the map under construction. It captures
    // locals by reference, so it may only be called while this test is running. Its inner checks
    // count only if it is called, which the later checks on askedFor and GroupMacro prove.
    host.setGroupMacroHook([&](const QString &groupFile, ProjectElement *element,
                               const QString &configuration, MacroMap &macros) {
        askedFor = groupFile;
        EXPECT_EQ(element, file);
        EXPECT_EQ(configuration, "Debug");
        macros.insert("GroupMacro", "g");
    });
    const MacroMap macros = host.buildMacros(file, "Debug");
    EXPECT_EQ(macros.value("HostA"), "one");
    EXPECT_EQ(macros.value("HostB"), "");
    EXPECT_EQ(macros.value("HostC"), "three");
    EXPECT_EQ(macros.value("Configuration"), "host wins over built-in");
    // The group file name is expanded with the global and system macros only.
    EXPECT_EQ(askedFor, "$(ProjectName)/groups.xml");
    EXPECT_EQ(macros.value("GroupMacro"), "g");
}

TEST_F(MacroTest, ReplaceMacrosBuildsAMapOnlyForTextsWithMacros)
{
    // Reset so that the counts below cover only the calls made here.
    host.macroMapsBuilt = 0;
    EXPECT_EQ(host.replaceMacros(file, "plain/text", "Debug"), "plain/text");
    EXPECT_EQ(host.macroMapsBuilt, 0);
    EXPECT_EQ(host.replaceMacros(file, "$(FolderPath)/$(FileFullName)", "Debug"), "A/B/a.b.c");
    EXPECT_EQ(host.macroMapsBuilt, 1);
    // A macro with no entry stays in the text as written; it is not replaced by an empty string.
    EXPECT_EQ(host.replaceMacros(file, "$(Unknown)", "Debug"), "$(Unknown)");
}

TEST_F(MacroTest, ProjectSystemWithoutRolesBuildsOnlyWhatItCan)
{
    // A bare project system has no role classes and no macro names.
    ProjectSystem bare;
    // The tree handed in is complete and Configuration needs no property value, yet the map is
    // empty: without macro names there is nothing to store a value under.
    EXPECT_TRUE(bare.buildMacros(file, "Debug").isEmpty());
    EXPECT_EQ(bare.replaceMacros(file, "$(Configuration)", "Debug"), "$(Configuration)");
    EXPECT_EQ(bare.selectionText(solution), QString());
}
