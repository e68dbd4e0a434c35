/*
 * Checks how project templates are read from XML files and expanded into a project. A template set
 * is loaded from a list of files and looked up by name; the host then writes a template's
 * properties, folders, files and configurations into an existing solution and project. The central
 * rule is that expansion fills gaps and leaves existing values alone, so tests often set a value
 * first and expand afterwards, or expand twice. Other tests cover the choice of a folder by its
 * filter when a file is added. Results are mostly read from one configuration of one element, so
 * inherited values cannot hide a missing one.
 */
#include "project/projecttemplates.h"
#include "project/propertyvaluegroupclass.h"
#include "project/propertyvaluegroupfile.h"
#include "settings/propertyclass.h"

#include "../common/debugprintcapture.h"
#include "grouptestsupport.h"

namespace {

// Direct children only, in tree order. Configurations are children too, so names such as Common
// appear in the lists next to folders and files.
QStringList childNames(ProjectElement *element)
{
    QStringList names;
    for (ProjectElement *child = element->firstChildElement(); child;
         child = child->nextSiblingElement())
        names.append(child->name());
    return names;
}

TEST_F(GroupTreeTest, TemplateSetRegistersProjectsAndConfigurationsLastOneWins)
{
    // Blinky occurs twice, the second time inside a group. Nested templates are registered as
    // well, and the later one in the document replaces the earlier, which gives a2 when this file
    // is loaded alone.
    write("t/a.xml", R"xml(<templates>
        <project template_name="Blinky" type="Executable" tag="a1"/>
        <configurations><configuration name="ARM" tag="a"/><configuration name="Debug"/></configurations>
        <group><project template_name="Blinky" tag="a2"/></group>
    </templates>)xml");
    write("t/b.xml", R"xml(<templates><project template_name="Blinky" tag="b"/>
        <configurations><configuration name="ARM" tag="b"/></configurations></templates>)xml");
    // The project element is never closed, so the XML is malformed. The file still counts as one
    // of the set's files, but Broken is not registered.
    write("t/c.xml", "<templates><project template_name=\"Broken\"></templates>");
    // The list also has an empty entry and a wildcard that matches nothing. Neither adds a file,
    // so a, b and c make three.
    ProjectTemplates templates(root + "/t/a.xml;;" + root + "/t/b.xml;" + root + "/none/*.xml;"
                               + root + "/t/c.xml");
    EXPECT_EQ(templates.files().size(), 3u);
    // b.xml is later in the list than a.xml, so its tag replaces a2; the same holds for ARM, while
    // Debug stays from a.xml.
    EXPECT_EQ(templates.projects.find("Blinky")->attribute("tag"), "b");
    EXPECT_EQ(templates.configurations.find("ARM")->attribute("tag"), "b");
    EXPECT_EQ(templates.projects.names(), QList<QString>{ "Blinky" });
    EXPECT_EQ(templates.configurations.names(), (QList<QString>{ "ARM", "Debug" }));
    EXPECT_EQ(templates.projects.find("blinky"), nullptr);
    EXPECT_EQ(templates.projects.find("Broken"), nullptr);

    ProjectTemplates one(root + "/t/a.xml");
    EXPECT_EQ(one.projects.find("Blinky")->attribute("tag"), "a2");
    ProjectTemplates nothing(root + "/none/*.xml");
    EXPECT_TRUE(nothing.files().empty());
    EXPECT_EQ(ProjectTemplates(root + "/t/*.xml").files().size(), 3u);
}

TEST_F(GroupTreeTest, TemplatePreprocessorWarningsGoToTheDebugPrint)
{
    // Has to exist before the template set, because the warning is printed while the constructor
    // reads the file.
    DebugPrintCapture capture(DebugPrint::Warnings);
    write("t.xml", R"xml(<templates><define/></templates>)xml");
    ProjectTemplates templates(root + "/t.xml");
    EXPECT_TRUE(capture.output().startsWith("warning: XmlPP::processConditionals(): missing name"))
            << capture.output().constData();
}

// ---- adding files by folder filter ----

struct AddFileCase
{
    const char *name;
    const char *filter;
    const char *file;
    // False means the file stays directly below the project element it was added to.
    bool intoFolder;
};

class AddFileByFilter : public GroupTreeTest, public ::testing::WithParamInterface<AddFileCase> {};

TEST_P(AddFileByFilter, LandsInTheFirstFolderListingTheExtension)
{
    // This folder comes first and lists only h, so a file that ends up in Sources was placed by
    // its extension and not by folder order.
    ProjectElement *headers = host.findOrCreateFolder(app, "Headers", "h");
    ProjectElement *sources = host.findOrCreateFolder(app, "Sources", GetParam().filter);
    // Qualified because ProjectHost has an addFile of its own that hides the base class function
    // under test.
    ProjectElement *file = host.ProjectSystem::addFile(app, GetParam().file);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->parentElement(), GetParam().intoFolder ? sources : app);
    EXPECT_EQ(file->getFileName(), GetParam().file);
    EXPECT_FALSE(file->resolved);
    // A folder given directly takes the file even though its filter does not list the extension.
    EXPECT_EQ(host.ProjectSystem::addFile(headers, GetParam().file)->parentElement(), headers);
}

// Filters accept commas and semicolons, spaces around entries, and the forms c, .c and *.c; letter
// case is ignored, so X.C fits c. The extension comes from the last path part only: x.d/file has
// none and stays in the project despite the filter d.
INSTANTIATE_TEST_SUITE_P(
    Table, AddFileByFilter,
    ::testing::Values(AddFileCase{ "capital_extension", "c", "X.C", true },
                      AddFileCase{ "dotted_entry", "h;.c", "main.c", true },
                      AddFileCase{ "star_entry", "*.cpp, *.c", "src/main.c", true },
                      AddFileCase{ "comma_list", "s,c", "a.c", true },
                      AddFileCase{ "other_extension", "c", "main.cpp", false },
                      AddFileCase{ "no_extension", "c", "Makefile", false },
                      AddFileCase{ "dot_in_folder_only", "d", "x.d/file", false },
                      AddFileCase{ "empty_filter", "", "main.c", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GroupTreeTest, AddFileReadsTheFolderOwnFilterFirst)
{
    ProjectElement *folder = ProjectHost::addFolder(app, "Legacy");
    // Set on the folder itself. Folders made by findOrCreateFolder or by a template hold their
    // filter under the Common configuration instead, and both places are read.
    folder->properties.insert("filter", "asm");
    EXPECT_EQ(host.ProjectSystem::addFile(app, "boot.asm")->parentElement(), folder);
}

// ---- expansion ----

const char *const blinky = R"xml(<templates>
  <project template_name="Blinky" type="Executable">
    <property name="defines" value="BOARD" configuration="$(Configuration)"/>
    <property name="level" value="2"/>
    <property name="kept" value="template"/>
    <property name="only_win" value_win32="w"/>
    <property name="noconf" value="n" configuration="$(Configuration)"/>
    <solutionproperty name="vendor" value="$(SolutionName)" expand="yes"/>
    <property name="raw" value="$(ProjectName)"/>
    <folder name="Source Files" filter="c;h">
      <file name="$(ProjectName).c"/>
      <file name="$(ProjectName)_raw.c" expand="no"/>
      <file name="lib.c" source="lib_src.c"/>
      <folder name="Sub"><file name="sub.c"><property name="opt" value="1"/></file></folder>
    </folder>
    <folder name="Picked" path="src" choose="yes"><file name="never.c"/></folder>
    <folder name="Scripts" filter="js"/>
    <unknown name="x"/>
    <configuration name="Board $(Configuration)" inherited_configurations="$(Configuration)"/>
    <configuration name="Extra"/>
    <configuration name="Merged"/>
  </project>
  <configurations>
    <configuration name="Merged">
      <property name="level" value="3"/>
      <property name="speed" value="fast"/>
      <property name="inherited_configurations" value="Debug;Looping"/>
      <property name="empty" value=""/>
    </configuration>
    <configuration name="Looping"><property name="inherited_configurations" value="Merged"/></configuration>
  </configurations>
</templates>)xml";

class TemplateExpansion : public GroupTreeTest
{
protected:
    void SetUp() override
    {
        GroupTreeTest::SetUp();
        // Registered so that tests can set a value through a class. Other template properties,
        // such as level, have no class here and are read back by name.
        defines = host.newClass("defines", PropertyClass::Text);
        write("blinky.xml", blinky);
        templates = std::make_unique<ProjectTemplates>(root + "/blinky.xml");
        // Stops here if the template did not load, so that expand never passes null on.
        ASSERT_NE(templates->projects.find("Blinky"), nullptr);
    }

    void expand(const QStringList &configurations)
    {
        host.expandTemplatedProject(*templates, solution, app, templates->projects.find("Blinky"),
                                    configurations);
    }

    // Reads one configuration of one element without inheritance. "(none)" means the element has
    // no such configuration at all, which differs from a configuration whose property is empty.
    QString own(ProjectElement *element, const QString &configuration, const QString &name)
    {
        ProjectElement *child = element->configurations.value(configuration);
        return child ? child->property(name) : QString("(none)");
    }

    PropertyClass *defines;
    std::unique_ptr<ProjectTemplates> templates;
};

TEST_F(TemplateExpansion, PropertiesPerTemplateConfigurationAndNeverOverwritten)
{
    // Values that exist before the expansion. The template writes defines per configuration, so
    // Debug and Release get BOARD beside this untouched x, while kept has the same place as "mine"
    // and is skipped.
    ProjectHost::setValue(app, "Common", defines, "x");
    app->configurations.value("Common")->properties.insert("kept", "mine");
    expand({ "Debug", "Release" });
    EXPECT_EQ(own(app, "Common", "project_type"), "Executable");
    EXPECT_EQ(own(app, "Debug", "defines"), "BOARD");
    EXPECT_EQ(own(app, "Release", "defines"), "BOARD");
    EXPECT_EQ(own(app, "Common", "defines"), "x");
    EXPECT_EQ(own(app, "Common", "level"), "2");
    EXPECT_EQ(own(app, "Common", "kept"), "mine");
    EXPECT_EQ(own(app, "Common", "only_win"), "w");
    // A solutionproperty goes to the solution, and expand="yes" turns $(SolutionName) into s.
    // Without that attribute a property value keeps its macros, as raw shows.
    EXPECT_EQ(own(solution, "Common", "vendor"), "s");
    EXPECT_EQ(own(app, "Common", "raw"), "$(ProjectName)");
    EXPECT_TRUE(app->configurations.value("Debug")->modified);
}

TEST_F(TemplateExpansion, ConfigurationListComesFromTheProjectWhenNoneIsGiven)
{
    expand({});
    // No list was passed and the project has no configurations property, so a property bound to
    // $(Configuration) has nowhere to go and Debug is not even created.
    EXPECT_EQ(own(app, "Debug", "noconf"), "(none)");
    // The empty entry between the semicolons is skipped.
    app->properties.insert("configurations", "Debug;;Release");
    expand({});
    EXPECT_EQ(own(app, "Debug", "noconf"), "n");
    EXPECT_EQ(own(app, "Release", "noconf"), "n");
}

TEST_F(TemplateExpansion, FoldersAndFilesOnceEach)
{
    // Files with a source attribute are created only when this property is set; letter case does
    // not matter, as the capitals show.
    app->properties.insert("with_source", "YES");
    expand({ "Debug" });
    // The second run must find what the first one made, or the child lists below would hold names
    // twice. They also show that the folder marked choose="yes" and the unknown element are left
    // out.
    expand({ "Debug" });
    EXPECT_EQ(childNames(app), (QStringList{ "Common", "Debug", "Source Files", "Scripts" }));
    ProjectElement *sources = ProjectSystem::findChild(app, "Source Files");
    EXPECT_EQ(childNames(sources), (QStringList{ "Common", "App.c", "App_raw.c", "lib.c", "Sub" }));
    // expand="no" keeps the macro in the stored file name, although the element's own name reads
    // App_raw.c.
    EXPECT_NE(ProjectSystem::findFileChild(sources, "$(ProjectName)_raw.c"), nullptr);
    ProjectElement *lib = ProjectSystem::findElement(sources, "lib.c");
    // The element is named after the name attribute, but the file it refers to comes from source.
    EXPECT_EQ(lib->getFileName(), "lib_src.c");
    ProjectElement *sub = ProjectSystem::findElement(sources, "sub.c");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(own(sub, "Common", "opt"), "1");
    EXPECT_EQ(own(sources, "Common", "filter"), "c;h");
}

TEST_F(TemplateExpansion, SourceFilesOnlyWithSourceAndExistingFoldersKeepTheirFilter)
{
    // The two folders differ only in having a filter. "py" stays although the template says js,
    // while the folder without one takes c;h from the template.
    ProjectElement *existing = host.findOrCreateFolder(app, "Scripts", "py");
    ProjectElement *bare = ProjectHost::addFolder(app, "Source Files");
    expand({ "Debug" });
    EXPECT_EQ(own(existing, "Common", "filter"), "py");
    EXPECT_EQ(own(bare, "Common", "filter"), "c;h");
    // with_source is not set in this test, so the file that has a source attribute is missing.
    EXPECT_EQ(ProjectSystem::findElement(app, "lib.c"), nullptr);
}

TEST_F(TemplateExpansion, TemplateConfigurationsMergeIntoTheSolution)
{
    // Gives the solution a Merged configuration with its own level, so the template's level of 3
    // meets a conflict while speed does not.
    ProjectHost::addConfiguration(solution, "Merged");
    solution->configurations.value("Merged")->properties.insert("level", "1");
    // The name "Board $(Configuration)" is expanded once per configuration, so one template entry
    // gives two configurations.
    expand({ "Debug", "Release" });
    // Board Debug and Board Release inherit their template configuration.
    EXPECT_EQ(own(solution, "Board Debug", "inherited_configurations"), "Debug");
    EXPECT_EQ(own(solution, "Board Release", "inherited_configurations"), "Release");
    EXPECT_EQ(own(solution, "Extra", "Name"), "Extra");
    // Merged: set where the solution has nothing, kept where it differs (the
    // project gets the template's value), the cycle through Looping ends.
    EXPECT_EQ(own(solution, "Merged", "speed"), "fast");
    EXPECT_EQ(own(solution, "Merged", "level"), "1");
    EXPECT_EQ(own(app, "Merged", "level"), "3");
    EXPECT_EQ(own(solution, "Merged", "empty"), "");
    EXPECT_EQ(own(solution, "Merged", "inherited_configurations"), "Debug;Looping");
    EXPECT_EQ(own(solution, "Looping", "inherited_configurations"), "Merged");
    // Merged inherits Looping, which inherits Merged again. The walk returns each name once and
    // does not list the starting one.
    EXPECT_EQ(solution->inheritedConfigurations("Merged"), (QStringList{ "Debug", "Looping" }));

    expand({ "Debug", "Release" });
    int merged = 0;
    // Counts child elements because the configurations map has a single entry per name and could
    // not show a duplicate.
    for (ProjectElement *child = solution->firstChildElement(); child;
         child = child->nextSiblingElement())
        merged += child->name() == "Merged";
    EXPECT_EQ(merged, 1);
    EXPECT_FALSE(host.applyTemplateConfiguration(*templates, solution, app, "Nothing"));
}

TEST_F(TemplateExpansion, PropertyGroupChoicesApplyTheirEntries)
{
    // The group file has to be in use before the expansion, since the template names its groups
    // and entries.
    useGroupFile(write("groups.xml", R"xml(<groups><group name="Heap" default="Small">
        <groupEntry name="Small"><property name="heap" value="256"/></groupEntry>
        <groupEntry name="Large"><property name="heap" value="4096"/></groupEntry>
    </group></groups>)xml"));
    PropertyClass *heap = host.newClass("heap", PropertyClass::Text);
    write("g.xml", R"xml(<t><project template_name="G">
        <propertygroup name="Heap" value="Large" configuration="$(Configuration)"/>
        <propertygroup name="NoSuchGroup" value="x"/>
    </project></t>)xml");
    ProjectTemplates set(root + "/g.xml");
    // Chosen in advance for Release only. The template asks for Large in both configurations, so
    // Debug takes Large and 4096, while Release keeps Small and gets that entry's 256. The
    // properties thus follow the choice in force, not the one in the template. The unknown group
    // in the template has no effect.
    ProjectHost::setValue(app, "Release", host.propertyGroupFile(app, "Release")->findGroup("Heap"),
                          "Small");
    host.expandTemplatedProject(set, solution, app, set.projects.find("G"), { "Debug", "Release" });
    EXPECT_EQ(own(app, "Debug", "Heap"), "Large");
    EXPECT_EQ(own(app, "Debug", "heap"), "4096");
    EXPECT_EQ(own(app, "Release", "Heap"), "Small");
    EXPECT_EQ(own(app, "Release", "heap"), "256");
    EXPECT_EQ(host.propertyValue(app, heap, "Release"), "256");
}

TEST_F(TemplateExpansion, FolderWithPathIsFilledFromTheDisk)
{
    write("src/a.c", "");
    write("src/b.h", "");
    write("d.xml", R"xml(<t><project template_name="D">
        <folder name="Disk" path="src" filter="*.c" recurse="No"/>
    </project></t>)xml");
    ProjectTemplates set(root + "/d.xml");
    // The configuration list can be empty, because nothing in this template depends on a
    // configuration.
    host.expandTemplatedProject(set, solution, app, set.projects.find("D"), {});
    ProjectElement *disk = ProjectSystem::findChild(app, "Disk");
    ASSERT_NE(disk, nullptr);
    EXPECT_TRUE(host.isDynamicFolder(disk));
    EXPECT_EQ(disk->property("dynamic_recurse"), "Yes"); // present is on, whatever it says
    // b.h does not match *.c and is left out. There is no Common child either: the dynamic
    // settings are stored on the folder itself.
    EXPECT_EQ(childNames(disk), QStringList{ "a.c" });
}

} // namespace
