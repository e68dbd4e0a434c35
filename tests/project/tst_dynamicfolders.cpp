/*
 * Checks project folders whose children are generated from what lies on the disk. The folder tests
 * write files below the fixture's root, add a folder element, let setDynamicFolder fill it and
 * compare the flattened tree from contents() with the expected names. They cover filters,
 * exclusions, macros, the base folder of relative paths, a second call with new settings, and
 * symbolic links. The last test checks the wildcard matching by itself.
 */
#include "settings/propertyclass.h"

#include "grouptestsupport.h"

namespace {

// Names of the element's generated children, folders with their content.
QStringList contents(ProjectElement *element)
{
    // A subfolder is written as its name with its own list in braces, so a whole tree fits one
    // flat list that also fixes the order: "lib{deep{src/lib/deep/d.c},src/lib/Lib.c}".
    QStringList names;
    for (ProjectElement *child = element->firstChildElement(); child;
         child = child->nextSiblingElement()) {
        // Configurations hang below the folder as children too, but they hold settings and do not
        // come from the scan.
        if (child->kind == ProjectElement::Configuration)
            continue;
        // Every test that lists a folder thus also checks that its generated entries are
        // read-only; a failure is reported and the walk goes on.
        EXPECT_FALSE(child->canModify) << child->name().toStdString();
        if (child->kind == ProjectElement::Folder)
            names.append(child->name() + "{" + contents(child).join(',') + "}");
        else
            names.append(child->getFileName());
    }
    return names;
}

struct ScanCase
{
    const char *name;
    const char *paths;
    const char *filter;
    bool recurse;
    const char *exclude;
    // ROOT stands for the fixture's folder, which is not known yet when the table is built; the
    // test body fills it in.
    QStringList expected;
};

class DynamicFolderScan : public GroupTreeTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(DynamicFolderScan, FilesFromTheDisk)
{
    for (const char *file : { "src/main.c", "src/util.h", "src/test_main.c", "src/tests/t.c",
                              "src/lib/Lib.c", "src/lib/deep/d.c", "src/.hidden.c", "one.txt" })
        write(file, "");
    ProjectElement *folder = ProjectHost::addFolder(app, "Disk");
    host.setDynamicFolder(folder, QString::fromUtf8(GetParam().paths), GetParam().filter,
                          GetParam().recurse, GetParam().exclude);
    QStringList expected = GetParam().expected;
    expected.replaceInStrings("ROOT", root);
    EXPECT_EQ(contents(folder), expected);
    EXPECT_TRUE(host.isDynamicFolder(folder));
}

// Folders are listed before files, and .hidden.c appears in no result, even when the filter admits
// every name. Paths, filters and exclusions are lists separated by semicolons, where blank parts
// as in ";src;" count for nothing. Excluding "lib" drops its whole subtree, deep/d.c included. A
// path that names a file is taken although "*.c" does not match one.txt, and it gets its full
// path; missing.c, which does not exist, leaves no entry.
INSTANTIATE_TEST_SUITE_P(
    Table, DynamicFolderScan,
    ::testing::Values(
            ScanCase{ "filter_and_exclude", "src", "*.c;*.h", true, "test*",
                      { "lib{deep{src/lib/deep/d.c},src/lib/Lib.c}", "src/main.c",
                        "src/util.h" } },
            ScanCase{ "without_recursion", "src", "*.c;*.h", false, "test*",
                      { "src/main.c", "src/util.h" } },
            ScanCase{ "empty_filter_takes_all", ";src;", "", false, "",
                      { "src/main.c", "src/test_main.c", "src/util.h" } },
            ScanCase{ "filter_is_case_sensitive", "src", "*.C", false, "", {} },
            ScanCase{ "exclusion_applies_to_folders", "src", "*.c", true, "lib;test*",
                      { "src/main.c" } },
            ScanCase{ "macro_kept_in_names", "$(ProjectDir)/src", "*.h", false, "",
                      { "$(ProjectDir)/src/util.h" } },
            ScanCase{ "single_file_whatever_the_filter", "one.txt;missing.c", "*.c", false, "",
                      { "ROOT/one.txt" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GroupTreeTest, DynamicFolderEntriesExpandWithGlobalMacros)
{
    write("src/main.c", "");
    MacroExpander::instance()->systemMacros.insert("Here", root);
    ProjectElement *folder = ProjectHost::addFolder(app, "Disk");
    host.setDynamicFolder(folder, "$(Here)/src", "", false, "");
    EXPECT_EQ(contents(folder), QStringList{ "$(Here)/src/main.c" });
    ProjectElement *file = folder->firstChildElement();
    // The entry keeps the macro in its name; only resolving it for a configuration yields the real
    // path.
    file->resolvePath("Debug");
    EXPECT_EQ(file->resolvedPath.toString(), root + "/src/main.c");
}

TEST_F(GroupTreeTest, DynamicFolderOutsideProjectsUsesTheSolutionFolder)
{
    write("src/a.c", "");
    ProjectElement *folder = ProjectHost::addFolder(solution, "Loose");
    host.setDynamicFolder(folder, "src", "", false, "");
    EXPECT_EQ(contents(folder), QStringList{ "src/a.c" });

    // A solution without a file name has no folder to start from, so the relative path gives no
    // children.
    ProjectHost unsaved;
    ProjectElement *nowhere = ProjectHost::addFolder(unsaved.newSolution(QString()), "Loose");
    unsaved.setDynamicFolder(nowhere, "src", "", false, "");
    EXPECT_TRUE(contents(nowhere).isEmpty());
}

TEST_F(GroupTreeTest, NewSettingsReplaceGeneratedChildrenButKeepConfigurations)
{
    write("a/x.c", "");
    write("b/y.c", "");
    ProjectElement *folder = ProjectHost::addFolder(app, "Disk");
    // This creates a configuration child before the first scan, which both scans must leave in
    // place.
    ProjectHost::setValue(folder, "Debug", host.roleClass(ProjectSystem::ExcludeFromBuildRole), "Yes");
    host.setDynamicFolder(folder, "a", "", false, "");
    EXPECT_EQ(contents(folder), QStringList{ "a/x.c" });
    host.setDynamicFolder(folder, "b", "", false, "");
    EXPECT_EQ(contents(folder), QStringList{ "b/y.c" });
    EXPECT_NE(folder->configurations.value("Debug"), nullptr);
    EXPECT_EQ(folder->property("dynamic_recurse"), "No");
    EXPECT_TRUE(folder->modified);
}

TEST_F(GroupTreeTest, LinkBackToAnAncestorEndsTheScan)
{
    write("loop/a.c", "");
    ASSERT_TRUE(QFile::link(root + "/loop", root + "/loop/again"));
    // The link is made while its target is still missing; the next write creates loop/sub.
    ASSERT_TRUE(QFile::link(root + "/loop/sub", root + "/loop/sub2"));
    write("loop/sub/s.c", "");
    ProjectElement *folder = ProjectHost::addFolder(app, "Disk");
    host.setDynamicFolder(folder, "loop", "", true, "");
    // "again" leads back to loop itself and is left out, as following it would never end. "sub2"
    // points to a sibling, not to an ancestor, so its content is listed a second time under the
    // link's name.
    EXPECT_EQ(contents(folder),
              (QStringList{ "loop/a.c", "sub{loop/sub/s.c}", "sub2{loop/sub2/s.c}" }));
}

TEST(Wildcards, WholeNameAgainstAnyPattern)
{
    EXPECT_TRUE(matchesAnyWildcard("main.c", { "*.h", "*.c" }));
    EXPECT_TRUE(matchesAnyWildcard("a1.c", { "a[0-9].?" }));
    // A pattern has to cover the whole name, so a bare prefix is not enough.
    EXPECT_FALSE(matchesAnyWildcard("main.c", { "main" }));
    EXPECT_FALSE(matchesAnyWildcard("Main.c", { "main.c" }));
    // No patterns means no match, unlike the empty filter of a folder, which takes all files.
    EXPECT_FALSE(matchesAnyWildcard("main.c", {}));
}

} // namespace
