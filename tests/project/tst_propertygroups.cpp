/*
 * Exercises property groups from their XML to their effect on a project: parsing, conditions on
 * packages and macros, the cache of group files, and values that apply a chosen entry to the tree.
 * Tests write files under a root folder, then ask the host for the parsed file and work with the
 * groups it returns. The cache tests depend on order: a file is rewritten, its time is moved on,
 * and only then is it looked up again. Package groups are shared between files by pointer, so
 * replaced files stay alive until the solution is replaced.
 */
#include "project/projectxml.h"
#include "project/propertyvaluegroupclass.h"
#include "project/propertyvaluegroupfile.h"
#include "project/propertyvaluegroupvalue.h"
#include "settings/propertyvaluelist.h"

#include "grouptestsupport.h"

#include <malloc.h>

namespace {

// Keeps file order and repeated names, so comparing the result checks order and duplicates as well
// as presence.
QStringList groupNames(const PropertyValueGroupFile *file)
{
    QStringList names;
    for (const PropertyValueGroupClass *group : file->groups())
        names.append(group->name());
    return names;
}

// ---- group classes ----

struct GroupCase
{
    const char *name;
    const char *xml;
    const char *page;
    int rank;
    // Expected as enumerates() returns them: a family that was not split off is still joined to
    // its name with "~~".
    QStringList choices;
    // Runs parallel to the choices when families are split, with an empty string for an entry that
    // has none; otherwise the list is empty.
    QStringList notes;
};

class GroupClasses : public GroupTreeTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupClasses, ReadFromTheGroupElement)
{
    PropertyValueGroupFile file(write("g.xml", QByteArray("<groups>") + GetParam().xml + "</groups>"));
    // The argument decides what isPackage() answers for the groups: false here, while the
    // preprocessor test below loads with true.
    ASSERT_TRUE(file.load(false));
    ASSERT_EQ(file.groups().size(), 1);
    const PropertyValueGroupClass *group = file.groups().first();
    EXPECT_EQ(group->page(), GetParam().page);
    EXPECT_EQ(group->sortRank(), GetParam().rank);
    EXPECT_EQ(group->enumerates(), GetParam().choices);
    EXPECT_EQ(group->enumerateNotes(), GetParam().notes);
    EXPECT_EQ(group->type(), PropertyClass::Enumeration);
    EXPECT_TRUE(group->perConfiguration());
    EXPECT_FALSE(group->isPackage());
}

// The first entry decides how the whole group treats families. With F on a, the names split into
// a, b, c and the notes into F, "", G. With no family on a, the later b stays joined as "b~~F" and
// there are no notes. The order attribute follows its prefix: 0x10 gives 16, 010 gives 8 and 12
// stays 12. Children other than groupEntry, such as other, add no choice.
INSTANTIATE_TEST_SUITE_P(
    Table, GroupClasses,
    ::testing::Values(
            GroupCase{ "no_page_is_code", R"xml(<group name="g"><groupEntry name="a"/></group>)xml",
                       "Code", 0, { "a" }, {} },
            GroupCase{ "page_kept", R"xml(<group name="g" page="Board"/>)xml", "Board", 0, {}, {} },
            GroupCase{ "debugging_page", R"xml(<group name="g" page="Debugging"/>)xml", "Debug", 0, {},
                       {} },
            GroupCase{ "order_hexadecimal", R"xml(<group name="g" order="0x10"/>)xml", "Code", 16, {},
                       {} },
            GroupCase{ "order_octal", R"xml(<group name="g" order="010"/>)xml", "Code", 8, {}, {} },
            GroupCase{ "order_decimal", R"xml(<group name="g" order="12"/>)xml", "Code", 12, {}, {} },
            GroupCase{ "first_with_family_splits_all",
                       R"xml(<group name="g"><groupEntry name="a" family="F"/><groupEntry name="b"/>)xml"
                       R"xml(<groupEntry name="c" family="G"/></group>)xml",
                       "Code", 0, { "a", "b", "c" }, { "F", "", "G" } },
            GroupCase{ "first_without_family_keeps_later_whole",
                       R"xml(<group name="g"><groupEntry name="a"/><groupEntry name="b" family="F"/>)xml"
                       R"xml(<other name="x"/></group>)xml",
                       "Code", 0, { "a", "b~~F" }, {} }),
    [](const auto &info) { return std::string(info.param.name); });

// The name of the root element does not matter, and a child such as note is passed over. The
// define sets two to 1 ahead of the if, so the condition holds and B lands between the two groups
// called A.
TEST_F(GroupTreeTest, GroupFileReadsGroupsThroughThePreprocessor)
{
    PropertyValueGroupFile file(write("g.xml", R"xml(<anything>
        <define name="two" value="1"/>
        <group name="A" long="first" hidden="Yes"><groupEntry name="x"/><groupEntry name="x" long="second"/></group>
        <note/>
        <if two="1"><group name="B" executables_only="Yes"/></if>
        <group name="A" long="shadowed"/>
    </anything>)xml"));
    // A file that has not been loaded counts as out of date, even though it exists on disk.
    EXPECT_FALSE(file.isUpToDate());
    ASSERT_TRUE(file.load(true));
    EXPECT_TRUE(file.isUpToDate());
    // A repeated group name is not merged or dropped. Both stay in the list and findGroup()
    // answers the earlier one, hence "first" and not "shadowed" as the long text below.
    EXPECT_EQ(groupNames(&file), (QStringList{ "A", "B", "A" }));
    PropertyValueGroupClass *a = file.findGroup("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->longText(), "first");
    EXPECT_TRUE(a->isPackage());
    EXPECT_TRUE(a->isHidden());
    EXPECT_FALSE(a->isExecutablesOnly());
    ASSERT_NE(file.findGroup("B"), nullptr);
    EXPECT_TRUE(file.findGroup("B")->isExecutablesOnly());
    // Names are matched with case, for groups here and for entries further down.
    EXPECT_EQ(file.findGroup("a"), nullptr);
    // Of two entries with one name the first is the one found.
    const XMLElement *entry = a->findGroupEntry("x");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->tagName(), "groupEntry");
    EXPECT_EQ(attributeText(entry, "name"), "x");
    // Only the second x carries the long attribute, so its absence shows which of the two was
    // returned.
    EXPECT_FALSE(entry->hasAttribute("long"));
    EXPECT_EQ(a->findGroupEntry("X"), nullptr);

    // A missing file and a mismatched end tag both make load() fail. The broken file opens group a
    // before the error, yet no half-read group is left in the list.
    PropertyValueGroupFile missing(root + "/none.xml");
    EXPECT_FALSE(missing.load(false));
    EXPECT_TRUE(missing.groups().isEmpty());
    PropertyValueGroupFile broken(write("broken.xml", "<groups><group name=\"a\"></groups>"));
    EXPECT_FALSE(broken.load(false));
    EXPECT_TRUE(broken.groups().isEmpty());
}

// ---- conditions of packages and macros ----

const char *const conditionalGroups = R"xml(<groups>
  <group name="Board" default="A">
    <groupEntry name="A">
      <package name="pkgDebug" configuration="Debug"/>
      <package name="pkgCommon" configuration="Common"/>
      <package name="pkg_$(ProjectName)"/>
      <package name="pkgFast" property="speed" property_value="fast"/>
      <package name="pkgUnknown" property="nothing" property_value=""/>
      <macro name="M" value="debug" configuration="Debug"/>
      <macro name="N" value="one"/>
      <macro name="N" value="two"/>
      <macro name="F" value="fast" property="speed" property_value="fast"/>
    </groupEntry>
    <groupEntry name="B"><package name="pkgB"/></groupEntry>
  </group>
</groups>)xml";

struct ConditionCase
{
    const char *name;
    const char *configuration;
    // Stored on Common, while the rows ask for other configurations: the property conditions have
    // to see the inherited value.
    const char *speed;
    QStringList packages;
    // Only the names listed here are checked. The value "(unset)" is the fallback of the lookup,
    // so it demands that the macro is absent.
    MacroMap macros;
};

class GroupConditions : public GroupTreeTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(GroupConditions, PackagesAndMacrosApplyByConfigurationAndProperty)
{
    useGroupFile(write("groups.xml", conditionalGroups));
    PropertyClass *speed = host.newClass("speed", PropertyClass::Text, "slow");
    ProjectHost::setValue(app, "Common", speed, GetParam().speed);
    PropertyValueGroupFile *file = host.propertyGroupFile(app, GetParam().configuration);
    ASSERT_NE(file, nullptr);
    // The list starts with a package that the group names as well. packages() appends without
    // looking for repeats, so pkgCommon is expected twice in each row; packageDependencies(),
    // tested below, gives it once.
    QStringList packages{ "pkgCommon" };
    file->packages(app, GetParam().configuration, packages);
    EXPECT_EQ(packages, QStringList{ "pkgCommon" } + GetParam().packages);

    const MacroMap macros = host.buildMacros(app, GetParam().configuration);
    for (auto it = GetParam().macros.cbegin(); it != GetParam().macros.cend(); ++it)
        EXPECT_EQ(macros.value(it.key(), "(unset)"), it.value()) << it.key().toStdString();
}

// No choice is stored for Board, so its default A applies, and the group's own name becomes a
// macro with that choice. A condition on Debug also holds for Debug Flash, and one on Common holds
// in all three rows. pkg_$(ProjectName) expands to pkg_App. The property called nothing has no
// value, which equals the empty property_value, so pkgUnknown is always taken. N is defined twice
// and the later value, two, wins.
INSTANTIATE_TEST_SUITE_P(
    Table, GroupConditions,
    ::testing::Values(
            ConditionCase{ "debug", "Debug", "slow",
                           { "pkgDebug", "pkgCommon", "pkg_App", "pkgUnknown" },
                           { { "Board", "A" }, { "M", "debug" }, { "N", "two" }, { "F", "(unset)" } } },
            ConditionCase{ "inheriting_debug", "Debug Flash", "fast",
                           { "pkgDebug", "pkgCommon", "pkg_App", "pkgFast", "pkgUnknown" },
                           { { "M", "debug" }, { "F", "fast" } } },
            ConditionCase{ "release", "Release", "slow",
                           { "pkgCommon", "pkg_App", "pkgUnknown" },
                           { { "Board", "A" }, { "M", "(unset)" } } }),
    [](const auto &info) { return std::string(info.param.name); });

// Asks the solution, which gathers from its project. The project's own list comes first and the
// packages of the chosen entry follow. In Debug that is pkgCommon and other, then entry A without
// its repeated pkgCommon: pkgDebug, pkg_App, pkgUnknown. pkgFast is missing because speed is not
// fast here.
TEST_F(GroupTreeTest, PackageDependenciesTakeGroupChoicesOnce)
{
    useGroupFile(write("groups.xml", conditionalGroups));
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::PackageDependenciesRole),
                          "pkgCommon;other");
    PropertyValueGroupFile *file = host.findPropertyGroupFile(root + "/groups.xml");
    ASSERT_NE(file, nullptr);
    // Only Release chooses B. Debug stores no choice and keeps the group's default A, so the two
    // queries below must differ.
    ProjectHost::setValue(app, "Release", file->findGroup("Board"), "B");
    QStringList packages;
    host.packageDependencies(solution, "Debug", packages);
    EXPECT_EQ(packages, (QStringList{ "pkgCommon", "other", "pkgDebug", "pkg_App", "pkgUnknown" }));
    packages.clear();
    host.packageDependencies(solution, "Release", packages);
    EXPECT_EQ(packages, (QStringList{ "pkgCommon", "other", "pkgB" }));
}

// ---- the cache and the package scan ----

TEST_F(GroupTreeTest, UnnamedFileIsMadeOnceWithThePackageGroups)
{
    write("zorvan/targets/boardA/propertyGroups.xml", R"xml(<g><group name="BoardA"/></g>)xml");
    // "None" and the empty text both mean that no file is named. The lookup still answers with a
    // file object, which holds the package groups alone.
    PropertyValueGroupFile *none = host.findPropertyGroupFile("None");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(groupNames(none), QStringList{ "BoardA" });
    EXPECT_TRUE(none->findGroup("BoardA")->isPackage());
    // Counted after the first lookup has scanned, so the two repeated lookups can be shown to come
    // from the cache without another scan.
    const int scans = host.propertyGroupFileCache().scans;
    EXPECT_EQ(host.findPropertyGroupFile("None"), none);
    EXPECT_EQ(host.findPropertyGroupFile(""), none);
    EXPECT_EQ(host.propertyGroupFileCache().scans, scans);
    // Asking through a project is different: without a named file it gives null, not the shared
    // object that holds the package groups.
    EXPECT_EQ(host.propertyGroupFile(app, "Debug"), nullptr); // App names none
}

TEST_F(GroupTreeTest, ChangedFileIsReadAgainAndUnreadableOneTriedAgain)
{
    const QString path = write("groups.xml", R"xml(<g><group name="Old"/></g>)xml");
    PropertyValueGroupFile *first = host.findPropertyGroupFile(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(host.findPropertyGroupFile(path), first);

    write("groups.xml", R"xml(<g><group name="New"/></g>)xml");
    // Two writes in quick succession can carry the same file time. Moving it on by hand makes sure
    // that the cache notices the change.
    touchLater(path, 10);
    PropertyValueGroupFile *second = host.findPropertyGroupFile(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(groupNames(second), QStringList{ "New" });
    EXPECT_EQ(host.findPropertyGroupFile(path), second);
    // The old file stays alive for the values that may still show its groups.
    EXPECT_EQ(host.propertyGroupFileCache().stale.size(), 1u);
    // The new file takes over the entry of the old one, so a path has a single entry however often
    // it is read again.
    EXPECT_EQ(host.propertyGroupFileCache().files.size(), 1u);

    const QString later = root + "/later.xml";
    // A failed lookup is not remembered. It gives null now, and the same path is read as soon as
    // the file exists.
    EXPECT_EQ(host.findPropertyGroupFile(later), nullptr);
    write("later.xml", R"xml(<g><group name="Later"/></g>)xml");
    ASSERT_NE(host.findPropertyGroupFile(later), nullptr);
}

// The groups of the named file come first, then those from packages/libraries, zorvan/targets and
// zorvan/samples. The file in targets itself goes before those of its subfolders, and a goes
// before b although b is written first. The file directly in zorvan lies above the scanned
// folders, so Parent must not show up.
TEST_F(GroupTreeTest, PackageScanFindsTheFolderItselfButNeverItsParent)
{
    write("zorvan/propertyGroups.xml", R"xml(<g><group name="Parent"/></g>)xml");
    write("zorvan/targets/propertyGroups.xml", R"xml(<g><group name="Targets"/></g>)xml");
    write("zorvan/targets/b/propertyGroups.xml", R"xml(<g><group name="B1"/><group name="B2"/></g>)xml");
    write("zorvan/targets/a/propertyGroups.xml", R"xml(<g><group name="A"/></g>)xml");
    // The mismatched tag makes this file fail to load. It must add no group and must not stop the
    // scan, since Sample is still found after it.
    write("zorvan/targets/bad/propertyGroups.xml", R"xml(<g><group name="Bad"></x></g>)xml");
    write("zorvan/targets/empty/readme.txt", "");
    write("packages/libraries/lib/propertyGroups.xml", R"xml(<g><group name="Lib"/></g>)xml");
    write("zorvan/samples/s/propertyGroups.xml", R"xml(<g><group name="Sample"/></g>)xml");
    PropertyValueGroupFile *file =
            host.findPropertyGroupFile(write("mine.xml", R"xml(<g><group name="Mine"/></g>)xml"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(groupNames(file),
              (QStringList{ "Mine", "Lib", "Targets", "A", "B1", "B2", "Sample" }));
    // Every file the scan made stays, the one that failed too.
    EXPECT_EQ(host.propertyGroupFileCache().packageFiles.size(), 6u);
}

TEST_F(GroupTreeTest, ScanRetiresAChangedNamedFileOfTheSamePath)
{
    const QString package =
            write("zorvan/targets/p/propertyGroups.xml", R"xml(<g><group name="P"/></g>)xml");
    // The file is looked up by its own path, but the lookup also scans the packages. The same path
    // is therefore read into two objects, one kept by name and one as a package file.
    ASSERT_NE(host.findPropertyGroupFile(package), nullptr);
    touchLater(package, 10);
    // Nobody asks for the changed path again. The scan made for "None" notices the new time and
    // retires both objects.
    ASSERT_NE(host.findPropertyGroupFile("None"), nullptr);
    EXPECT_TRUE(host.propertyGroupFileCache().files.empty());
    // Both the named file and the package file read from that path.
    EXPECT_EQ(host.propertyGroupFileCache().stale.size(), 2u);
}

// A property view asks for the group file after every reload of the
// solution; the group file changed on disk in between (why it was reloaded).
// Unchanged package files are shared, replaced files are freed with the tree
// they served: the count of files and the heap stay flat.
TEST_F(GroupTreeTest, ReloadsKeepFilesAndHeapFlat)
{
    // Package files large enough that one copy left behind shows in the heap.
    QByteArray packageText = "<groups>";
    // Each file holds 400 groups with 4 entries apiece, so one leaked copy means 1600 entries with
    // their child elements.
    for (int g = 0; g < 400; ++g) {
        packageText += "<group name=\"G" + QByteArray::number(g) + "\">";
        for (int e = 0; e < 4; ++e)
            packageText += "<groupEntry name=\"e" + QByteArray::number(e)
                    + "\"><property name=\"heap\" value=\"256\"/></groupEntry>";
        packageText += "</group>";
    }
    packageText += "</groups>";
    for (const char *folder : { "zorvan/targets/a", "zorvan/targets/b", "packages/libraries/c" })
        write(QString::fromLatin1(folder) + "/propertyGroups.xml", packageText);
    const QString groups = write("groups.xml", R"xml(<g><group name="Mine"/></g>)xml");
    // The file name is stored on the Common configuration; asking for Debug below finds it by
    // inheritance.
    write("s.hvProject", "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\">\n"
                         "<project Name=\"App\">\n<configuration Name=\"Common\" property_groups_file=\""
                         + groups.toUtf8() + "\"/>\n</project>\n</solution>\n");

    std::size_t files = 0;
    std::size_t heap = 0;
    for (int reload = 1; reload <= 10; ++reload) {
        // The offset grows with each round, so the group file looks newer than at the last reload
        // while the package files keep their times.
        touchLater(groups, reload * 10);
        host.loadSolution(root + "/s.hvProject", nullptr, nullptr, nullptr, false);
        ProjectElement *project = ProjectSystem::findProject(host.solution(), "App");
        ASSERT_NE(project, nullptr);
        PropertyValueGroupFile *file = host.propertyGroupFile(project, "Debug");
        ASSERT_NE(file, nullptr);
        // The group Mine and 400 groups from each of the three package files make 1201. A lower
        // count would mean that shared package groups were lost in the reload.
        ASSERT_EQ(file->groups().size(), 1 + 3 * 400);
        EXPECT_TRUE(file->isUpToDate());
        // The baseline is taken in the second round, when a first replacement has already happened
        // and the package files are loaded. Starting at the first round would count that one-time
        // growth as a leak.
        if (reload == 2) {
            files = host.propertyGroupFileCache().fileCount();
            // uordblks counts the bytes in allocated blocks. Memory that was freed but is still
            // held by the allocator does not enter into it.
            heap = mallinfo2().uordblks;
        } else if (reload > 2) {
            EXPECT_EQ(host.propertyGroupFileCache().fileCount(), files) << "reload " << reload;
        }
    }
    // One package file read again costs far more than this.
    EXPECT_LT(std::ptrdiff_t(mallinfo2().uordblks) - std::ptrdiff_t(heap), 64 * 1024);
    // The three package files were read once.
    EXPECT_EQ(host.propertyGroupFileCache().packageFiles.size(), 3u);
}

// A package file that changed is read again at the next scan; files that
// still show its old groups keep them until the solution is replaced.
TEST_F(GroupTreeTest, ChangedPackageFileIsReadAgainAndTheOldOneFreedWithTheTree)
{
    const QString package = write("zorvan/targets/p/propertyGroups.xml", R"xml(<g><group name="Old"/></g>)xml");
    const QString mine = write("mine.xml", R"xml(<g><group name="Mine"/></g>)xml");
    PropertyValueGroupFile *first = host.findPropertyGroupFile(mine);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(groupNames(first), (QStringList{ "Mine", "Old" }));

    write("zorvan/targets/p/propertyGroups.xml", R"xml(<g><group name="New"/></g>)xml");
    touchLater(package, 10);
    // A lookup of a file not yet cached starts the next scan. As "<g/>" has no groups of its own,
    // the result shows just what the packages give.
    PropertyValueGroupFile *other = host.findPropertyGroupFile(write("other.xml", "<g/>"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(groupNames(other), QStringList{ "New" });
    EXPECT_EQ(groupNames(first), (QStringList{ "Mine", "Old" })); // still whole
    // Only the package file changed on disk, so it alone is stale. The file for mine.xml stays in
    // the cache although it still lists Old.
    EXPECT_EQ(host.propertyGroupFileCache().stale.size(), 1u);

    // A new tree: the old package file goes, and with it the file that
    // shared its groups, which is read again when asked for.
    host.setSolution(host.takeSolution());
    EXPECT_TRUE(host.propertyGroupFileCache().stale.empty());
    // The one left is other.xml, which shares groups with the current package file.
    EXPECT_EQ(host.propertyGroupFileCache().files.size(), 1u);
    // From here on first points to a file that has been freed, so the groups are checked through a
    // new lookup and not through the old pointer.
    PropertyValueGroupFile *again = host.findPropertyGroupFile(mine);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(groupNames(again), (QStringList{ "Mine", "New" }));
    EXPECT_EQ(host.propertyGroupFileCache().packageFiles.size(), 1u);
}

// ---- group values ----

const char *const valueGroups = R"xml(<groups>
  <group name="Variant" default="Small" long="The variant.">
    <groupEntry name="Small">
      <property name="heap" value="256"/>
      <property name="stack" value="64" configuration="Release"/>
      <property name="no_such_property" value="x"/>
      <file name="startup.s" file_name="small_startup.s" folder="System"/>
      <file name="ghost.c" file_name="ghost.c" folder="Missing"/>
    </groupEntry>
    <groupEntry name="Large">
      <property name="heap" value="4096"/>
      <file name="startup.s" file_name="large_startup.s" folder="System"/>
      <file name="System" file_name="x" folder="System"/>
    </groupEntry>
    <groupEntry name="Bare"/>
  </group>
  <group name="Loose"><groupEntry name="one"/></group>
</groups>)xml";

// Gives the project the groups Variant and Loose, together with some of the things their settings
// refer to. Classes for heap and stack and the folder System exist; no_such_property and the
// folder Missing do not, so the tests can show that settings without a target are skipped.
class GroupValueTest : public GroupTreeTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the lines below already use the host and the
        // project.
        GroupTreeTest::SetUp();
        useGroupFile(write("groups.xml", valueGroups));
        heap = host.newClass("heap", PropertyClass::Text);
        stack = host.newClass("stack", PropertyClass::Text);
        system = ProjectHost::addFolder(app, "System");
        file = host.propertyGroupFile(app, "Debug");
        // A fatal failure in SetUp() ends it and keeps the test body from running, so no test goes
        // on with a null file.
        ASSERT_NE(file, nullptr);
        variant = file->findGroup("Variant");
        // Creating the folder and storing the group file can leave modified marks. They are
        // cleared so that a mark seen in a test comes from the test itself.
        ProjectSystem::clearModified(solution, true);
    }

    // These pointers are borrowed from the host, the project tree and the cached group file; the
    // fixture frees none of them.
    PropertyClass *heap, *stack;
    ProjectElement *system;
    PropertyValueGroupFile *file;
    PropertyValueGroupClass *variant;
};

struct ChoiceCase
{
    const char *name;
    const char *text;
    // What ends up stored can differ from the text that was set, because the group's default
    // stands in for an unknown or empty choice.
    const char *stored;
    const char *heap;
};

class GroupChoices : public GroupValueTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(GroupChoices, ApplyTheEntryThenStoreTheChoice)
{
    PropertyValueGroupValue value(variant, "Debug", app);
    value.setValue(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(configurationPropertyValue(app, variant, "Debug"), GetParam().stored);
    EXPECT_EQ(value.value(), GetParam().stored);
    EXPECT_EQ(host.propertyValue(app, heap, "Debug"), GetParam().heap);
}

// Huge is not an entry of Variant, so the default Small is stored and applied, which sets heap to
// 256. Empty text goes the same way. Bare is a real entry without settings: it is stored as it is,
// and heap stays empty instead of taking the 256 of the default.
INSTANTIATE_TEST_SUITE_P(Table, GroupChoices,
                         ::testing::Values(ChoiceCase{ "entry", "Large", "Large", "4096" },
                                           ChoiceCase{ "unknown_takes_default", "Huge", "Small", "256" },
                                           ChoiceCase{ "empty_takes_default", "", "Small", "256" },
                                           ChoiceCase{ "entry_without_settings", "Bare", "Bare", "" }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GroupValueTest, UnknownTextWithoutDefaultEntryIsStoredAlone)
{
    // Loose has the single entry one and no default, so for "two" there is nothing to apply or to
    // fall back on, and the text is kept as given.
    PropertyValueGroupValue value(file->findGroup("Loose"), "Debug", app);
    value.setValue("two");
    EXPECT_EQ(value.value(), "two");
}

TEST_F(GroupValueTest, SettingsGoToTheirConfigurationsAndFolders)
{
    PropertyValueGroupValue value(variant, "Debug", app);
    value.setValue("Small");
    // A setting that names no configuration goes to that of the value, here Debug. The stack
    // setting names Release and is stored there, though the value was made for Debug.
    EXPECT_EQ(configurationPropertyValue(app, heap, "Debug"), "256");
    EXPECT_EQ(configurationPropertyValue(app, stack, "Release"), "64");
    EXPECT_EQ(configurationPropertyValue(app, stack, "Debug"), QString());
    // A folder that is not in the project is not created for a setting. Its file is dropped as
    // well and not added somewhere else, as the search for ghost.c over the whole project
    // confirms.
    EXPECT_EQ(ProjectSystem::findChild(app, "Missing"), nullptr);
    ProjectElement *startup = ProjectSystem::findElement(system, "startup.s");
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->parentElement(), system);
    EXPECT_EQ(startup->getFileName(), "small_startup.s");
    EXPECT_TRUE(startup->modified);
    EXPECT_EQ(ProjectSystem::findElement(app, "ghost.c"), nullptr);

    // The same file name again leaves the element untouched.
    ProjectSystem::clearModified(solution, true);
    // Set by hand so that an update without need would show: applying Small again must leave both
    // this flag and the cleared modified mark alone.
    startup->resolved = true;
    value.setValue("Small");
    EXPECT_FALSE(startup->modified);
    EXPECT_TRUE(startup->resolved);
    EXPECT_EQ(ProjectSystem::sourceFiles(system).size(), 1);

    // Another file name updates it and makes its path stale; a setting named
    // like the folder itself means the folder.
    value.setValue("Large");
    EXPECT_EQ(startup->getFileName(), "large_startup.s");
    EXPECT_TRUE(startup->modified);
    EXPECT_FALSE(startup->resolved);
    EXPECT_EQ(system->getFileName(), "x");
    // Still one file: Large changed the existing startup.s and did not add a second, and its
    // setting called System did not become a file in the folder.
    EXPECT_EQ(ProjectSystem::sourceFiles(system).size(), 1);
    // The first log entry belongs to the group itself, not to heap or one of the files that its
    // entry changed.
    EXPECT_EQ(host.changeLog().first().propertyClass, variant);
}

TEST_F(GroupValueTest, DescriptionListsTheChosenEntry)
{
    PropertyValueGroupValue value(variant, "Debug", app);
    // No choice is stored yet, so the default Small is described. Its settings are listed as the
    // XML gives them, including those that cannot be applied, such as no_such_property and
    // ghost.c. A configuration is added in brackets, as in 64(Release).
    EXPECT_EQ(value.description(),
              "The variant.<ul><li><b>property</b> heap=256</li>"
              "<li><b>property</b> stack=64(Release)</li>"
              "<li><b>property</b> no_such_property=x</li>"
              "<li><b>file</b> startup.s</li><li><b>file</b> ghost.c</li></ul>");
    value.setValue("Bare");
    // An entry without settings adds no empty list; the group's long text stands alone.
    EXPECT_EQ(value.description(), "The variant.");
    // clone() hands over ownership, and the copy has to keep its dynamic type. A plain
    // PropertyValue would hold the text Bare but could no longer apply an entry.
    std::unique_ptr<PropertyValue> copy(value.clone());
    EXPECT_EQ(copy->value(), "Bare");
    EXPECT_NE(dynamic_cast<PropertyValueGroupValue *>(copy.get()), nullptr);
}

// ---- value lists ----

TEST_F(GroupValueTest, ProjectListShowsGroupsByProjectType)
{
    write("groups.xml", R"xml(<groups>
        <group name="Any"/><group name="RunOnly" executables_only="Yes"/><group name="Secret" hidden="Yes"/>
    </groups>)xml");
    // SetUp() has already read this path, so the time must move on for the new groups to be seen.
    // The members file and variant still refer to the earlier content, which is why this test goes
    // by names alone.
    touchLater(root + "/groups.xml", 10);
    const auto groupValues = [&](const char *configuration) {
        std::unique_ptr<PropertyValueList> list = host.createPropertyValues(app, configuration);
        QStringList names;
        for (PropertyValue *value : *list) {
            // The list mixes ordinary properties with groups, and only the dynamic type tells them
            // apart.
            if (dynamic_cast<PropertyValueGroupValue *>(value))
                names.append(value->propertyClass()->name());
        }
        return names;
    };
    EXPECT_EQ(groupValues("Debug"), (QStringList{ "Any", "RunOnly" }));
    // The type is changed for Release alone. RunOnly disappears there because a library is no
    // executable, which shows that the filter uses the project type of the configuration asked
    // for. Secret is hidden in both lists.
    ProjectHost::setValue(app, "Release", host.roleClass(ProjectSystem::ProjectTypeRole), "Library");
    EXPECT_EQ(groupValues("Release"), QStringList{ "Any" });
}

TEST_F(GroupValueTest, ListsByElementKind)
{
    PropertyClass *note = host.newClass("note", PropertyClass::Text);
    host.furtherClasses[ProjectElement::File] = { note };
    ProjectElement *main = ProjectHost::addFile(app, "main.c");
    // The file must exist on disk for its modification time to be shown; the last check of this
    // test relies on it.
    write("main.c", "int main;\n");
    ProjectElement *dynamic = ProjectHost::addFolder(app, "dyn");
    // This property turns the folder into a dynamic one. Its list then has four dynamic_
    // properties in place of filter, and the file below it is listed without host_note.
    dynamic->properties.insert("dynamic_path", "src");
    ProjectElement *generated = ProjectHost::addFile(dynamic, "src/a.c");

    const auto classNames = [&](ProjectElement *element) {
        std::unique_ptr<PropertyValueList> list = host.createPropertyValues(element, "Debug");
        QStringList names;
        for (PropertyValue *value : *list)
            names.append(value->propertyClass()->name());
        return names;
    };
    EXPECT_EQ(classNames(main), (QStringList{ "host_note", "fact_file_path", "fact_file_name",
                                              "fact_created", "fact_modified", "note" }));
    EXPECT_EQ(classNames(generated), (QStringList{ "fact_file_path", "fact_file_name",
                                                   "fact_created", "fact_modified", "note" }));
    EXPECT_EQ(classNames(system), (QStringList{ "host_note", "filter" }));
    EXPECT_EQ(classNames(dynamic), (QStringList{ "host_note", "dynamic_path", "dynamic_filter",
                                                 "dynamic_recurse", "dynamic_exclude" }));
    EXPECT_EQ(classNames(solution), (QStringList{ "host_note", "fact_solution_path", "fact_created",
                                                  "fact_modified", "macros" }));
    // A project's list also holds its groups, as the test above shows, so only the fixed start of
    // it is compared.
    EXPECT_EQ(classNames(app).mid(0, 5), (QStringList{ "host_note", "project_type",
                                                       "project_directory", "fact_project_path",
                                                       "macros" }));
    EXPECT_EQ(classNames(solution->configurations.value("Debug")), QStringList{ "host_note" });

    std::unique_ptr<PropertyValueList> list = host.createPropertyValues(main, "Debug");
    // The positions follow the order checked for main.c above: 1 is the path, 2 the name and 4 the
    // modification time.
    EXPECT_EQ(list->at(2)->value(), "main.c");
    EXPECT_EQ(list->at(1)->value(), root + "/main.c");
    EXPECT_NE(list->at(4)->value(), "(not available)");
}

TEST_F(GroupValueTest, ConfigurationListTakesClassesThenGroupsByName)
{
    PropertyClass *hidden = host.newClass("hidden_setting", PropertyClass::Text);
    host.neverListed = { hidden };
    PropertyClass *common = host.newClass("common_only", PropertyClass::Text);
    common->setPerConfiguration(false);
    ProjectHost::setValue(app, "Debug", heap, "1");
    ProjectHost::setValue(app, "Debug", hidden, "1");
    ProjectHost::setValue(app, "Debug", common, "1");
    ProjectHost::setValue(app, "Debug", variant, "Large");
    // No class has this name, so the stored text must be passed over and not end up as a value
    // without a class.
    ProjectSystem::configurationElement(app, "Debug")->properties.insert("nothing_at_all", "1");
    std::unique_ptr<PropertyValueList> list =
            host.propertyGroupValues(app, app->configurations.value("Debug"));
    QStringList names;
    for (PropertyValue *value : *list)
        names.append(value->propertyClass()->name());
    // The names are in order of their character codes, where the capital V comes before c and h,
    // and not in the order they were set. hidden_setting is left out through neverListed, although
    // it has a stored value.
    EXPECT_EQ(names, (QStringList{ "Variant", "common_only", "heap" }));
    EXPECT_NE(dynamic_cast<PropertyValueGroupValue *>(list->at(0)), nullptr);
    // The value was stored on Debug, but a class that is not per configuration is shown as
    // belonging to Common.
    EXPECT_EQ(static_cast<ProjectPropertyValue *>(list->at(1))->configuration(), "Common");
    EXPECT_EQ(host.prepared, QList<ProjectElement *>{ app });
}

} // namespace

// The entry undone is the group's default. Small is both the choice and the default of Variant, so
// its settings are the ones that setValue() stored.
TEST_F(GroupValueTest, RemovingTakesOffTheGroupAndTheDefaultEntrysSettings)
{
    PropertyValueGroupValue value(variant, "Debug", app);
    value.setValue("Small");
    // Not a setting the entry names for this configuration: it stays.
    ProjectHost::setValue(app, "Debug", stack, "keep");
    // Clears the choice and heap in Debug, and also stack in Release, where the entry had put it.
    // Removal goes by the configuration of each setting, so the stack value in Debug survives.
    value.remove();
    EXPECT_EQ(configurationPropertyValue(app, variant, "Debug"), QString());
    EXPECT_EQ(configurationPropertyValue(app, heap, "Debug"), QString());
    EXPECT_EQ(configurationPropertyValue(app, stack, "Release"), QString());
    EXPECT_EQ(configurationPropertyValue(app, stack, "Debug"), "keep");
}
