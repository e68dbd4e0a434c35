/*
 * Checks single elements of the project tree: their kind and display name, what copying and
 * appending do to properties and configurations, and how a file name becomes a full path.
 * resolvePath() takes a configuration and fills cached fields on the element from the solution's
 * folder, the project directory setting and the expanded file name. The resolved flag marks that
 * cache as current and has to be cleared when a setting behind it changes. Tests that need no
 * solution build bare elements, while path tests use a solution in a temporary directory.
 */
#include "project/projectelement.h"

#include "project/host/projecthost.h"

#include "foundation/xml/macroexpander.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A solution file in a temp dir with one project below it.
class ElementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The expected paths are built from this text, so links in the temp path are resolved
        // once, here.
        root = QDir(dir.path()).canonicalPath();
        QFile file(root + "/app.hvProject");
        // Opening for writing creates an empty file, so the solution path given to the host really
        // exists.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        solution = host.newSolution(root + "/app.hvProject", "app");
        project = ProjectHost::addProject(solution, "firmware");
    }

    QTemporaryDir dir;
    QString root;
    ProjectHost host;
    ProjectElement *solution = nullptr;
    ProjectElement *project = nullptr;
};

struct NameCase
{
    const char *name;
    QMap<QString, QString> properties;
    const char *expected;
};

class DisplayName : public ::testing::TestWithParam<NameCase> {};

} // namespace

TEST_P(DisplayName, FollowsNameThenFileName)
{
    ProjectElement element("file");
    element.properties = GetParam().properties;
    EXPECT_EQ(element.name(), QString::fromUtf8(GetParam().expected));
}

// An empty Name counts as missing, and the file name then supplies its last component: "src/x.c"
// shows as "x.c". With neither, the text is the literal "<NULL>", not an empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayName,
    ::testing::Values(
        NameCase{ "given_name", { { "Name", "Main" }, { "file_name", "src/x.c" } }, "Main" },
        NameCase{ "empty_name_uses_file", { { "Name", "" }, { "file_name", "src/x.c" } }, "x.c" },
        NameCase{ "file_only", { { "file_name", "src/x.c" } }, "x.c" },
        NameCase{ "neither", {}, "<NULL>" },
        NameCase{ "empty_name_only", { { "Name", "" } }, "<NULL>" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProjectElement, KindFollowsTheTag)
{
    const std::pair<const char *, ProjectElement::Kind> table[] = {
        { "solution", ProjectElement::Solution }, { "configuration", ProjectElement::Configuration },
        { "project", ProjectElement::Project },   { "folder", ProjectElement::Folder },
        { "file", ProjectElement::File },         { "import", ProjectElement::NoKind },
    };
    for (const auto &[tag, kind] : table) {
        ProjectElement element(tag);
        EXPECT_EQ(element.kind, kind) << tag;
        ProjectElement copy(element);
        EXPECT_EQ(copy.kind, kind) << tag;
        // A known tag survives copying, but "import" has no kind and its copy comes out with an
        // empty tag.
        EXPECT_EQ(copy.tagName(), kind == ProjectElement::NoKind ? QByteArray("") : QByteArray(tag));
    }
}

TEST(ProjectElement, CopyTakesPropertiesButNoChildren)
{
    ProjectElement original("folder");
    original.properties.insert("Name", "src");
    // Set so that the copy's false flag below means something: the flag describes changes to one
    // element and is not carried over.
    original.modified = true;
    ProjectHost::addFile(&original, "a.c");
    // The copy is shallow, so main content below an element, such as a.c here, needs
    // ProjectSystem::cloneElement() to be copied along.
    ProjectElement copy(original);
    EXPECT_EQ(copy.properties, original.properties);
    EXPECT_EQ(copy.firstChild(), nullptr);
    EXPECT_FALSE(copy.modified);
}

TEST(ProjectElement, AppendChildKeepsTheConfigurationMap)
{
    ProjectElement element("project");
    auto *first = new ProjectElement("configuration");
    first->properties.insert("Name", "Debug");
    auto *file = new ProjectElement("file");
    // If this link were kept, first would already hang behind file before its own append, and the
    // sibling chain would be wrong.
    file->setNextSibling(first); // a stale link must not survive
    element.appendChild(file);
    EXPECT_TRUE(element.modified);
    EXPECT_EQ(file->nextSibling(), nullptr);
    element.appendChild(first);
    auto *second = new ProjectElement("configuration");
    // Two configurations share one name: the map keeps the later, while the earlier stays in the
    // child list, so the two views differ in size.
    second->properties.insert("Name", "Debug");
    element.appendChild(second);
    ASSERT_EQ(element.configurations.size(), 1);
    EXPECT_EQ(element.configurations.value("Debug"), second);
    EXPECT_EQ(element.firstChildElement(), file);
    EXPECT_EQ(file->nextSiblingElement(), first);
    EXPECT_EQ(first->nextSiblingElement(), second);
}

TEST(ProjectElement, ConfigurationNamedAfterAppendIsFoundByItsName)
{
    ProjectElement element("project");
    auto *configuration = new ProjectElement("configuration");
    // At this point the child has no name, so the parent can file it just under the "<NULL>"
    // placeholder. Setting Name afterwards has to move it to the real key and leave no placeholder
    // behind.
    element.appendChild(configuration);
    configuration->setProperty("Name", "Release");
    EXPECT_EQ(element.configurations.value("Release"), configuration);
    EXPECT_FALSE(element.configurations.contains("<NULL>"));

    // If the old key stayed, one child would be found under two names and the map would count two.
    configuration->setProperty("Name", "Final"); // a rename moves the key too
    EXPECT_EQ(element.configurations.value("Final"), configuration);
    EXPECT_FALSE(element.configurations.contains("Release"));
    EXPECT_EQ(element.configurations.size(), 1);

    configuration->setProperty("Optimise", "2"); // other properties leave the key alone
    EXPECT_EQ(element.configurations.value("Final"), configuration);
}

TEST(ProjectElement, AttributesGoBothWays)
{
    XMLElement xml("file");
    // The two escaped bytes are one accented letter in UTF-8. Attributes are bytes and properties
    // are QString, so the conversion has to hold in both directions.
    xml.setAttribute("file_name", "caf\xc3\xa9.c");
    xml.setAttribute("Name", "first");
    // A repeated attribute replaces the earlier one, which is why three attributes are written out
    // later, not four.
    xml.setAttribute("Name", "second");
    xml.setAttribute("empty", QByteArray());
    ProjectElement element("file");
    element.setAttributesFromXml(xml);
    EXPECT_EQ(element.property("file_name"), QString::fromUtf8("caf\xc3\xa9.c"));
    EXPECT_EQ(element.property("Name"), "second");
    EXPECT_TRUE(element.hasProperty("empty"));
    // Names come in sorted order by character code, so the capital N precedes the lower-case
    // names.
    EXPECT_EQ(element.propertyNames(), QStringList({ "Name", "empty", "file_name" }));

    XMLElement out("file");
    element.writeAttributes(out);
    ASSERT_EQ(out.attributes().size(), 3);
    EXPECT_EQ(out.attributes().at(0).name, "Name");
    EXPECT_EQ(out.attribute("file_name"), QByteArray("caf\xc3\xa9.c"));
}

TEST(ProjectElement, GetFileNameTellsAbsentFromEmpty)
{
    ProjectElement element("file");
    // A null string means no file_name property; an empty one means the property is there without
    // text. Callers can tell the two apart with isNull() but not with isEmpty().
    EXPECT_TRUE(element.getFileName().isNull());
    element.properties.insert("file_name", "");
    EXPECT_FALSE(element.getFileName().isNull());
}

TEST_F(ElementTest, ConfigurationValuePutsTheFoundValueFirst)
{
    PropertyClass *cls = host.newClass("defines", PropertyClass::Text);
    ProjectHost::setValue(project, "Debug", cls, "a");
    // Stands for what has been gathered so far. The found "a" goes in front, giving "a;b", which
    // lets a caller walk from an element outwards and end with the outer values first.
    QString value = "b";
    PropertyTrace trace;
    EXPECT_TRUE(project->configurationValue("Debug", "defines", value, &trace));
    EXPECT_EQ(value, "a;b");
    ASSERT_EQ(trace.size(), 1);
    EXPECT_EQ(trace[0].element, project);
    EXPECT_EQ(trace[0].configuration, "Debug");
    // The trace records the part found at this element, not the joined text.
    EXPECT_EQ(trace[0].value, "a");

    value = "kept";
    // A miss, whether of the configuration or of the property, returns false and leaves the value
    // as it was.
    EXPECT_FALSE(project->configurationValue("Release", "defines", value));
    EXPECT_FALSE(project->configurationValue("Debug", "other", value));
    EXPECT_EQ(value, "kept");
    // With nothing gathered yet, the result is plain "a", without a stray semicolon.
    value.clear();
    EXPECT_TRUE(project->configurationValue("Debug", "defines", value));
    EXPECT_EQ(value, "a");
}

TEST_F(ElementTest, FilesResolveAgainstTheProjectDirectory)
{
    ProjectElement *file = ProjectHost::addFile(project, "src/main.c");
    file->resolvePath("Debug");
    EXPECT_EQ(file->resolvedPath, Path(root + "/src/main.c"));
    EXPECT_EQ(file->baseDirectory, root);
    EXPECT_EQ(file->expandedFileName, "src/main.c");
    EXPECT_TRUE(file->madeAbsolute);
    EXPECT_TRUE(file->insideBaseDirectory);
    EXPECT_TRUE(file->resolved);

    // Setting the value this way does not touch the cached path, so the next call still returns
    // the old directory until resolved is cleared by hand.
    ProjectHost::setValue(project, "Common", host.roleClass(ProjectSystem::ProjectDirectoryRole),
                          "sub");
    EXPECT_EQ(project->getCommonPath(), root); // cached until made stale
    project->resolved = false;
    EXPECT_EQ(project->getCommonPath(), root + "/sub");
    // A project supplies a base directory for its files but has no resolved path of its own.
    EXPECT_TRUE(project->resolvedPath.isEmpty());
}

TEST_F(ElementTest, InsideTheProjectFolderFollowsWhereTheNameLeads)
{
    struct Case
    {
        QString name;
        bool inside;
    };
    // What counts is where the path ends, not its text. "src/../a.c" returns to the project
    // folder, "src/../../a.c" leaves it, and "a..b.c" has dots but no step upwards. The name built
    // from root and "/../a.c" starts with the folder's path and still lies outside. An empty name
    // leads to the folder itself, which does not count as inside.
    const Case cases[] = {
        { "a.c", true },
        { "src/a.c", true },
        { "a..b.c", true },
        { "src//a.c", true },
        { "./src/a.c", true },
        { "src/../a.c", true },
        { "../a.c", false },
        { "src/../../a.c", false },
        { "..", false },
        { "", false },
        { root + "/src/a.c", true },
        { root + "/../a.c", false },
        { "/usr/include/stdio.h", false },
    };
    for (const Case &c : cases) {
        ProjectElement *file = ProjectHost::addFile(project, c.name);
        file->resolvePath("Debug");
        EXPECT_EQ(file->insideBaseDirectory, c.inside) << c.name.toStdString();
    }
}

TEST_F(ElementTest, AbsoluteProjectDirectoryAndOutsideFiles)
{
    // An absolute directory is used as it stands, where a relative one such as "sub" is joined to
    // the solution's folder.
    ProjectHost::setValue(project, "Common", host.roleClass(ProjectSystem::ProjectDirectoryRole),
                          root + "/fw");
    ProjectElement *outside = ProjectHost::addFile(project, "/usr/include/stdio.h");
    outside->resolvePath("Common");
    EXPECT_EQ(outside->baseDirectory, root + "/fw");
    // Tells whether a base directory had to be put in front; an absolute name is taken unchanged.
    EXPECT_FALSE(outside->madeAbsolute);
    EXPECT_FALSE(outside->insideBaseDirectory);
    EXPECT_EQ(outside->resolvedPath, Path("/usr/include/stdio.h"));

    ProjectElement *empty = ProjectHost::addFile(project, "");
    empty->resolvePath("Common");
    EXPECT_EQ(empty->resolvedPath, Path(root + "/fw"));
}

TEST_F(ElementTest, MacroFileNamesResolveAnewForEachConfiguration)
{
    ProjectElement *file = ProjectHost::addFile(project, "$(Configuration)/main.c");
    file->resolvePath("Debug");
    EXPECT_EQ(file->resolvedPath, Path(root + "/Debug/main.c"));
    EXPECT_TRUE(file->fileNameHasMacros);
    // Stays false on purpose: the path holds for one configuration only. If it were cached as
    // resolved, the Release call below would return the Debug path.
    EXPECT_FALSE(file->resolved);
    file->resolvePath("Release");
    EXPECT_EQ(file->resolvedPath, Path(root + "/Release/main.c"));
    EXPECT_EQ(file->name(), "main.c");
}

TEST_F(ElementTest, FileUnderTheSolutionResolvesAgainstItsFolder)
{
    ProjectElement *file = ProjectHost::addFile(solution, "notes.txt");
    // With no project above the file, the folder of the solution file serves as its base.
    file->resolvePath("Common");
    EXPECT_EQ(file->resolvedPath, Path(root + "/notes.txt"));
}

TEST_F(ElementTest, FileOfAnImportedSolutionUsesThatSolutionsFolder)
{
    ProjectElement *imported = ProjectHost::addSolution(solution, root + "/lib/lib.hvProject", "lib");
    ProjectElement *file = ProjectHost::addFile(imported, "readme.txt");
    // The nearest solution decides: the base is root's lib folder, not that of the outer solution.
    file->resolvePath("Common");
    EXPECT_EQ(file->resolvedPath, Path(root + "/lib/readme.txt"));
}

// Uses TEST rather than the fixture, whose host member would exist from the start, while the first
// part needs to run with no project system at all.
TEST(ProjectElement, TreeWithoutSolutionFileResolvesWithoutBaseDirectory)
{
    // A tree being built (or a clone) hangs under no loaded solution.
    ASSERT_EQ(projectSystem, nullptr);
    ProjectElement project("project");
    ProjectElement *file = ProjectHost::addFile(&project, "src/x.c");
    file->resolvePath("Common");
    EXPECT_TRUE(file->baseDirectory.isEmpty());
    EXPECT_EQ(file->resolvedPath, Path("src/x.c"));
    EXPECT_FALSE(file->madeAbsolute);
    EXPECT_FALSE(file->insideBaseDirectory);

    ProjectElement folder("folder");
    ProjectElement *loose = ProjectHost::addFile(&folder, "y.c");
    EXPECT_EQ(loose->name(), "y.c");

    ProjectHost host;
    // A host exists now, but the solution has no file and so no folder; the name stays relative,
    // just as without a host.
    host.newSolution(QString()); // a solution made in code, with no file
    ProjectElement *inTree = ProjectHost::addFile(host.solution(), "z.c");
    inTree->resolvePath("Common");
    EXPECT_TRUE(inTree->baseDirectory.isEmpty());
    EXPECT_EQ(inTree->resolvedPath, Path("z.c"));
}

TEST_F(ElementTest, OtherElementsResolveToNothing)
{
    ProjectElement *folder = ProjectHost::addFolder(project, "src");
    folder->resolvePath("Debug");
    // Marked as resolved although there is no path to find, so an empty path here is a finished
    // answer and not a pending one.
    EXPECT_TRUE(folder->resolved);
    EXPECT_TRUE(folder->resolvedPath.isEmpty());
    EXPECT_TRUE(folder->baseDirectory.isNull());
    EXPECT_TRUE(folder->expandedFileName.isNull());
}

// The name ends up in the generated test's name, so it must be unique in the table and free of
// spaces.
struct EqualsCase
{
    const char *name;
    const char *fileName;
    const char *path; // relative to the project directory
    bool equal;
};

class EqualsFileName : public ElementTest, public ::testing::WithParamInterface<EqualsCase> {};

TEST_P(EqualsFileName, ComparesTheResolvedFile)
{
    const auto &c = GetParam();
    ProjectElement *file = ProjectHost::addFile(project, c.fileName);
    // No resolvePath() call comes first; the comparison has to resolve the file for the given
    // configuration by itself.
    EXPECT_EQ(file->equalsFileName(Path(root + "/" + c.path), "Debug"), c.equal);
}

// Paths are compared in full and by case. For the macro rows, "$(Configuration)/main.c" becomes
// Debug/main.c, which equals the first path and differs from the Release one.
INSTANTIATE_TEST_SUITE_P(
    Table, EqualsFileName,
    ::testing::Values(EqualsCase{ "same", "src/main.c", "src/main.c", true },
                      EqualsCase{ "last_component_case", "src/main.c", "src/Main.c", false },
                      EqualsCase{ "other_folder", "src/main.c", "lib/main.c", false },
                      EqualsCase{ "macro", "$(Configuration)/main.c", "Debug/main.c", true },
                      EqualsCase{ "macro_other_configuration", "$(Configuration)/main.c",
                                  "Release/main.c", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ElementTest, OnlySolutionsMatchAmongTheOthers)
{
    EXPECT_TRUE(solution->equalsFileName(Path(root + "/app.hvProject"), "Debug"));
    EXPECT_FALSE(solution->equalsFileName(Path(root + "/other.hvProject"), "Debug"));
    // The project's directory is root, but a project is not a file, so even that path does not
    // match.
    EXPECT_FALSE(project->equalsFileName(Path(root), "Debug"));
}

TEST_F(ElementTest, InheritedConfigurationsComeFromTheConfigurations)
{
    ProjectHost::addConfiguration(solution, "Release", "A;;B");
    ProjectHost::addConfiguration(solution, "Debug");
    ProjectHost::addConfiguration(solution, "Empty", "");
    // Rebuilds the map from the configurations' stored texts; empty entries are dropped, so "A;;B"
    // gives A and B.
    solution->updateInheritedConfigurations();
    EXPECT_EQ(solution->inheritedConfigurations("Release"), QStringList({ "A", "B" }));
    // A list that was given but is empty still gets a map entry, whereas Debug, added without a
    // list, gets none. Asking for Debug's list returns an empty one all the same.
    EXPECT_TRUE(solution->inheritedConfigurationMap.contains("Empty"));
    EXPECT_FALSE(solution->inheritedConfigurationMap.contains("Debug"));
    EXPECT_TRUE(solution->inheritedConfigurations("Debug").isEmpty());
}
