/*
 * Checks the import commands, which bring settings and files from a packages folder into a project
 * and point the project at its own copies. The fixture defines PackagesDir, gives the list
 * properties their roles and builds the tree; a test then sets a property to a package path,
 * imports, and looks at the property as well as the disk. The rule behind many of the tests is
 * that an entry is changed once its copy is written, so a refused or failed copy leaves the entry
 * alone and brings up a box. Further tests cover property groups, dynamic folders and links to
 * other solutions.
 */
#include "common/keptfile.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "foundation/xml/macroexpander.h"
#include "gui/filedialog.h"
#include "project/projectsystem.h"
#include "project/propertyvaluegroupfile.h"
#include "treefixture.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

// The project "app" (folder app) of a solution in the temporary folder, with
// the list roles the imports write and a packages folder "packages".
class ImportTest : public ::testing::Test, public TreeFixture
{
protected:
    ImportTest()
    {
        // The macros are shared by the whole test program, so the full map is kept before the
        // first change and put back by the destructor.
        saved = MacroExpander::instance()->systemMacros;
        MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"),
                                                       root + QStringLiteral("/packages"));
        const struct
        {
            ProjectSystem::PropertyRole role;
            const char *name;
        } roles[] = { { ProjectSystem::PreprocessorDefinitionsRole, "c_preprocessor_definitions" },
                      { ProjectSystem::UserIncludeDirectoriesRole, "c_user_include_directories" },
                      { ProjectSystem::AdditionalLibrariesRole, "link_additional_libraries" } };
        // The imports find these properties by role, and they are lists, so values are joined with
        // semicolons.
        for (const auto &role : roles)
            project.setRoleClass(role.role,
                                 project.newClass(role.name, PropertyClass::AccumulatingList));
        solution = project.newSolution(root + QStringLiteral("/s.hvProject"), QStringLiteral("S"));
        ProjectHost::addConfiguration(solution, QStringLiteral("Debug"));
        app = ProjectHost::addProject(solution, QStringLiteral("app"));
        ProjectHost::setValue(app, QStringLiteral("Common"),
                              project.roleClass(ProjectSystem::ProjectDirectoryRole),
                              QStringLiteral("app"));
        // The project folder must be there before the imports copy into it, since the fixture
        // writes no file that would create it.
        QDir().mkpath(root + QStringLiteral("/app"));
        project.mapProjects();
        int count = 0;
        window.buildItems(solution, nullptr, nullptr, 0, count);
    }
    // Clearing the dialog runner matters as much as the macros: the one installed by the solution
    // test refers to local variables of that test.
    ~ImportTest() override
    {
        MacroExpander::instance()->systemMacros = saved;
        setFileDialogRunner({});
    }

    static ProjectItem *itemOf(ProjectElement *element)
    {
        return element ? dynamic_cast<ProjectItem *>(element->listItem) : nullptr;
    }

    // Reads what app itself holds for the configuration. The result of the lookup is ignored, so a
    // missing property reads as an empty string; a test that needs to tell the two apart calls
    // configurationValue itself.
    QString own(const char *name, const QString &configuration = QStringLiteral("Common"))
    {
        QString value;
        app->configurationValue(configuration, QString::fromLatin1(name), value);
        return value;
    }

    MacroMap saved;
    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
};

struct GroupRow
{
    const char *name;
    const char *setting; // one child of the chosen entry
    const char *property;
    // Where the result is looked up, which need not be the configuration the import was made for.
    const char *configuration;
    const char *expected;
};

class GroupImportTest : public ImportTest, public ::testing::WithParamInterface<GroupRow>
{
};

// No entry is chosen explicitly, so the group's default, Small, applies. Its setting is written
// into app, the choice is kept as the macro Heap=Small, and the reference to the groups file is
// removed, so the project no longer depends on that file.
TEST_P(GroupImportTest, TheChosenEntryIsFrozenIntoTheProject)
{
    const QString file = write(QStringLiteral("groups.xml"),
                               QByteArray("<groups><group name=\"Heap\" default=\"Small\">"
                                          "<groupEntry name=\"Small\">")
                                   + GetParam().setting
                                   + "</groupEntry></group></groups>");
    ProjectHost::setValue(app, QStringLiteral("Common"),
                          project.roleClass(ProjectSystem::PropertyGroupsFileRole), file);
    window.importFiles(app, false, false);
    EXPECT_EQ(own(GetParam().property, GetParam().configuration), GetParam().expected);
    EXPECT_TRUE(own("macros").contains("Heap=Small"));
    QString left;
    EXPECT_FALSE(app->configurationValue("Common", "property_groups_file", left));
}

// An empty expected value means that the entry was passed over: D is meant for Debug alone, and P
// asks for a project_type of Library, which app does not have. In the Macro row the choice comes
// first and the entry's own macro after it, giving Heap=Small;A=1.
INSTANTIATE_TEST_SUITE_P(
    Settings, GroupImportTest,
    ::testing::Values(
        GroupRow { "DefineWithValue", "<cdefine name=\"N\" value=\"V\"/>",
                   "c_preprocessor_definitions", "Common", "N=V" },
        GroupRow { "DefineAlone", "<cdefine name=\"N\"/>", "c_preprocessor_definitions", "Common",
                   "N" },
        GroupRow { "Include", "<cinclude value=\"$(PackagesDir)/inc\"/>",
                   "c_user_include_directories", "Common", "$(PackagesDir)/inc" },
        GroupRow { "Library", "<library name=\"m\"/>", "link_additional_libraries", "Common", "m" },
        GroupRow { "Macro", "<macro name=\"A\" value=\"1\"/>", "macros", "Common", "Heap=Small;A=1" },
        GroupRow { "OtherConfigurationSkipped",
                   "<cdefine name=\"D\" configuration=\"Debug\"/>",
                   "c_preprocessor_definitions", "Debug", "" },
        GroupRow { "PropertyNotMatching",
                   "<cdefine name=\"P\" property=\"project_type\" property_value=\"Library\"/>",
                   "c_preprocessor_definitions", "Common", "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportTest, AnInheritedConfigurationsEntryIsKept)
{
    ProjectHost::addConfiguration(solution, QStringLiteral("Flash"), QStringLiteral("Debug"));
    // Brings the inherited configurations up to date, so that Flash is known to include Debug
    // before the group is applied.
    solution->updateInheritedConfigurations();
    const QString file = write(QStringLiteral("groups.xml"),
                               "<groups><group name=\"Heap\" default=\"Small\">"
                               "<groupEntry name=\"Small\"><cdefine name=\"D\" "
                               "configuration=\"Debug\"/></groupEntry></group></groups>");
    ProjectHost::setValue(app, QStringLiteral("Common"),
                          project.roleClass(ProjectSystem::PropertyGroupsFileRole), file);
    // Applied for "Flash", which inherits "Debug".
    project.findPropertyGroupFile(file)->applyToProject(app, QStringLiteral("Flash"));
    // The define is kept because Flash inherits Debug, and it is stored under the configuration
    // the entry names, not the one it was applied for.
    EXPECT_EQ(own("c_preprocessor_definitions", QStringLiteral("Debug")), "D");
}

TEST_F(ImportTest, PackageIncludeFoldersAreCopiedAndRepointed)
{
    write(QStringLiteral("packages/x/inc/board.h"), "#define BOARD\n");
    write(QStringLiteral("packages/x/inc/sub/more.h"), "\n");
    const PropertyClass *includes = project.roleClass(ProjectSystem::UserIncludeDirectoriesRole);
    // Three kinds of entry: mine does not refer to the packages and stays, x/inc is copied with
    // its subfolder and repointed, and the last climbs out of the packages folder and stays as it
    // is.
    ProjectHost::setValue(app, QStringLiteral("Common"), includes,
                          QStringLiteral("mine;$(PackagesDir)/x/inc;$(PackagesDir)/../escape"));
    window.importFiles(app, true, true);
    EXPECT_EQ(own("c_user_include_directories"),
              "mine;$(ProjectDir)/x/inc;$(PackagesDir)/../escape");
    EXPECT_TRUE(QFileInfo::exists(root + "/app/x/inc/board.h"));
    EXPECT_TRUE(QFileInfo::exists(root + "/app/x/inc/sub/more.h"));
    // Placed below root/app, ../escape would end up at root/escape, outside the project.
    EXPECT_FALSE(QFileInfo::exists(root + "/escape"));
}

// A package include folder that holds the project's own folder: its copy
// into the project made a copy in the copy until the disk was full. It is
// refused before anything is written, the entry keeps pointing at the
// package, and the user is told why.
struct IntoItselfRow
{
    const char *name;
    const char *packagesDir; // below the temporary folder; empty: the fixture's "packages"
    const char *link;        // made as packages/up -> link, when given
    // The entry to be refused; the test adds a second, harmless one after it.
    const char *entry;
    const char *source;      // what the message names, below the temporary folder
    const char *target;
};

class IncludeFolderHoldingTheProject : public ImportTest, public ::testing::WithParamInterface<IntoItselfRow>
{
};

TEST_P(IncludeFolderHoldingTheProject, IsRefusedAndSaid)
{
    const IntoItselfRow &row = GetParam();
    write(QStringLiteral("app/main.c"), "int main;\n");
    // Gives the second entry something to copy, and creates the packages folder in which the link
    // is made below.
    write(QLatin1String(*row.packagesDir ? row.packagesDir : "packages") + QStringLiteral("/x/inc/board.h"),
          "#define BOARD\n");
    // With "." the macro becomes root/., so the packages folder is the temporary folder itself and
    // contains app. The fixture's destructor restores the old value.
    if (*row.packagesDir)
        MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"),
                                                       root + QLatin1Char('/') + QLatin1String(row.packagesDir));
    if (*row.link)
        ASSERT_TRUE(QFile::link(QLatin1String(row.link), root + QStringLiteral("/packages/up")));
    const PropertyClass *includes = project.roleClass(ProjectSystem::UserIncludeDirectoriesRole);
    const QString entries = QStringLiteral("%1;$(PackagesDir)/x/inc").arg(QLatin1String(row.entry));
    ProjectHost::setValue(app, QStringLiteral("Common"), includes, entries);
    // The project's folder is listed before and after, hidden entries included, so that leftovers
    // of a refused copy would show up.
    QStringList before;
    for (QDirIterator it(root + "/app", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        before.append(it.next());
    // The iterator promises no order, so both lists are sorted before they are compared.
    before.sort();

    ScriptedAnswers answers("OK");
    window.importFiles(app, true, true);
    const QString source = root + QLatin1Char('/') + QLatin1String(row.source);
    const QString target = root + QLatin1Char('/') + QLatin1String(row.target);
    // One box for two entries: the refusal of the first does not stop the second, which is copied
    // without a question.
    EXPECT_EQ(answers.headings, QStringList { "Import Failed" });
    EXPECT_EQ(answers.messages,
              QStringList { QStringLiteral("Cannot copy a directory, '%1', into itself, '%2'.").arg(source, target) });
    // The other entry is still copied and repointed.
    EXPECT_EQ(own("c_user_include_directories"),
              QStringLiteral("%1;$(ProjectDir)/x/inc").arg(QLatin1String(row.entry)));
    QStringList after;
    for (QDirIterator it(root + "/app", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        after.append(it.next());
    after.sort();
    // The second entry accounts for exactly these three additions; anything else would come from
    // the refused copy.
    before << root + "/app/x" << root + "/app/x/inc" << root + "/app/x/inc/board.h";
    before.sort();
    EXPECT_EQ(after, before);
}

// In all three rows the source is root/app reached by another path. The link is relative to
// packages, so with up leading to .. the path packages/up/app is root/app, and the target
// app/up/app lies inside it. The first two paths do not show this as written; the link has to be
// followed.
INSTANTIATE_TEST_SUITE_P(
    Spellings, IncludeFolderHoldingTheProject,
    ::testing::Values(
        IntoItselfRow { "TheProjectsOwnFolder", "", "..", "$(PackagesDir)/up/app", "packages/up/app", "app/up/app" },
        IntoItselfRow { "AFolderAboveTheProject", "", "../app", "$(PackagesDir)/up", "packages/up", "app/up" },
        IntoItselfRow { "PackagesFolderHoldingTheProject", ".", "", "$(PackagesDir)/app", "./app", "app/app" }),
    [](const auto &info) { return std::string(info.param.name); });

// A package include folder whose copy cannot make a folder, because a file
// or a dangling link of the user's holds its name: the user is told which
// folder and why, the entry keeps pointing at the package, and what stood
// there is left as it was.
struct FolderNotMadeRow
{
    const char *name;
    const char *blocked; // below app/: a file "mine", or a link to "nowhere"
    bool link;
    const char *folder;  // the folder the message names, below app/
    // The system's own wording for the error, expected at the end of the message.
    const char *why;
};

class IncludeFolderNotMade : public ImportTest, public ::testing::WithParamInterface<FolderNotMadeRow>
{
};

TEST_P(IncludeFolderNotMade, IsSaidAndTheEntryStays)
{
    const FolderNotMadeRow &row = GetParam();
    write(QStringLiteral("packages/x/inc/sub/more.h"), "#define MORE\n");
    const QString blocked = root + QStringLiteral("/app/") + QLatin1String(row.blocked);
    // Makes the folders above the obstacle. For x/inc/sub that is app/x/inc, so the copy gets past
    // the outer folders and fails at the inner one.
    QDir().mkpath(QFileInfo(blocked).absolutePath());
    if (row.link)
        ASSERT_TRUE(QFile::link(QStringLiteral("nowhere"), blocked));
    else
        write(QStringLiteral("app/") + QLatin1String(row.blocked), "mine");
    const PropertyClass *includes = project.roleClass(ProjectSystem::UserIncludeDirectoriesRole);
    ProjectHost::setValue(app, QStringLiteral("Common"), includes, QStringLiteral("$(PackagesDir)/x/inc"));

    ScriptedAnswers answers("OK");
    window.importFiles(app, true, true);
    EXPECT_EQ(answers.headings, QStringList { "Import Failed" });
    EXPECT_EQ(answers.messages,
              QStringList { QStringLiteral("Cannot copy %1/packages/x/inc to %1/app/x/inc: cannot create "
                                           "directory '%1/app/%2': %3.")
                                .arg(root, QLatin1String(row.folder), QLatin1String(row.why)) });
    EXPECT_EQ(own("c_user_include_directories"), "$(PackagesDir)/x/inc");
    if (row.link) {
        // symLinkTarget gives an absolute path, so the relative target nowhere reads as the link's
        // folder followed by /nowhere.
        EXPECT_EQ(QFileInfo(blocked).symLinkTarget(), QFileInfo(blocked).absolutePath() + "/nowhere");
        // A folder made through the link would have appeared at its target.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(blocked).absolutePath() + "/nowhere"));
    } else {
        QFile kept(blocked);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "mine");
    }
}

// A file at x/inc occupies the name itself, hence File exists. A file at x stands in the middle of
// the path, so making x/inc fails with Not a directory, and the message names x/inc although the
// obstacle is x.
INSTANTIATE_TEST_SUITE_P(
    Blocks, IncludeFolderNotMade,
    ::testing::Values(
        FolderNotMadeRow { "AFileWhereTheFolderGoes", "x/inc", false, "x/inc", "File exists" },
        FolderNotMadeRow { "AFileWhereItsParentGoes", "x", false, "x/inc", "Not a directory" },
        FolderNotMadeRow { "AFileWhereAFolderInsideGoes", "x/inc/sub", false, "x/inc/sub", "File exists" },
        FolderNotMadeRow { "ADanglingLinkWhereAFolderInsideGoes", "x/inc/sub", true, "x/inc/sub",
                           "File exists" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportTest, ASettingsFileIsCopiedAndOnlyAWrittenCopyRepoints)
{
    PropertyClass *script = project.newClass(QStringLiteral("linker_script"),
                                             PropertyClass::ExistingFile);
    write(QStringLiteral("packages/x/board.ld"), "MEMORY {}\n");
    ProjectHost::setValue(app, QStringLiteral("Common"), script,
                          QStringLiteral("$(PackagesDir)/x/board.ld"));
    // A folder stands where the copy would go: nothing changes, and the
    // user is told why.
    QDir().mkpath(root + "/app/board.ld");
    {
        ScriptedAnswers answers(QStringList { "OK" });
        EXPECT_FALSE(window.importPropertyFile(app, script, QStringLiteral("Common")));
        EXPECT_EQ(answers.headings, QStringList { "Import Failed" });
        // The rest of the message is the system's reason, so the comparison stops at the colon.
        EXPECT_TRUE(answers.messages.value(0).startsWith("Cannot write " + root + "/app/board.ld: "))
            << answers.messages.value(0).toStdString();
    }
    EXPECT_EQ(own("linker_script"), "$(PackagesDir)/x/board.ld");
    QDir(root + "/app/board.ld").removeRecursively();
    // With the folder out of the way the same import succeeds. The copy goes straight into the
    // project folder: x/board.ld becomes $(ProjectDir)/board.ld, whereas an include folder keeps
    // its path below the packages.
    window.importFiles(app, true, false);
    EXPECT_EQ(own("linker_script"), "$(ProjectDir)/board.ld");
    EXPECT_TRUE(QFileInfo(root + "/app/board.ld").isFile());
}

// Importing a settings file and copying a file into the project, over
// copies the user keeps behind a link with mode 0640 and a group of their
// own: the link, the mode and the group stay. Then onto a full disk: the
// copies are never cut, and the question whether to use the existing copy
// first says why the new one could not be written.
TEST_F(ImportTest, CopiesKeepTheUsersFilesAndAFullDiskNeverCutsThem)
{
    testsupport::ScratchFileSystem disk(root);
    // The fixture's folder has to go first, since a link cannot be made under a name in use. From
    // then on whatever is written below app lands on the scratch disk.
    ASSERT_TRUE(QDir(root + "/app").removeRecursively());
    ASSERT_TRUE(QFile::link(disk.path(), root + "/app"));
    PropertyClass *script = project.newClass(QStringLiteral("linker_script"),
                                             PropertyClass::ExistingFile);
    write(QStringLiteral("packages/x/board.ld"), "MEMORY { new }\n");
    // Created after the link, so that the user's old copies lie on the disk that is filled later.
    testsupport::KeptFile ld(root + "/app/board.ld", "MEMORY { old }\n");
    ProjectHost::setValue(app, QStringLiteral("Common"), script,
                          QStringLiteral("$(PackagesDir)/x/board.ld"));
    const QString outside = write(QStringLiteral("packages/z.c"), "int z = 1;\n");
    testsupport::KeptFile copy(root + "/app/z.c", "int z = 0;\n");
    ProjectElement *file = ProjectHost::addFile(app, outside);
    {
        // The user is asked before each of their files is replaced.
        ScriptedAnswers yes("Yes");
        EXPECT_TRUE(window.importPropertyFile(app, script, QStringLiteral("Common")));
        EXPECT_TRUE(window.copyFileToProjectDirectory(file));
        EXPECT_EQ(yes.headings, QStringList({ "File 'board.ld' exists", "File 'z.c' exists" }));
    }
    EXPECT_TRUE(ld.keptWith("new"));
    EXPECT_TRUE(copy.keptWith("int z = 1;"));

    // Much larger than the few bytes of the existing copies, so the new contents cannot fit once
    // the disk is full.
    write(QStringLiteral("packages/x/board.ld"), QByteArray(64 * 1024, '#'));
    write(QStringLiteral("packages/z.c"), QByteArray(64 * 1024, '/'));
    // The first round repointed the setting and the file at their copies. Both are turned back to
    // the package sources, or there would be nothing to import again.
    ProjectHost::setValue(app, QStringLiteral("Common"), script,
                          QStringLiteral("$(PackagesDir)/x/board.ld"));
    ProjectSystem::setFileName(file, outside, true);
    ASSERT_TRUE(disk.fill());
    QStringList messages;
    {
        // Replace, then decline the old file in place of the copy not written.
        ScriptedAnswers answers(QStringList { "Yes", "No", "Yes", "No" });
        EXPECT_FALSE(window.importPropertyFile(app, script, QStringLiteral("Common")));
        EXPECT_FALSE(window.copyFileToProjectDirectory(file));
        messages = answers.messages;
        // Messages 0 and 2 are the replace questions. The later one is removed first so that index
        // 0 still fits, which leaves the two that give the reason.
        messages.removeAt(2);
        messages.removeAt(0);
    }
    disk.empty();
    EXPECT_EQ(ld.bytes(), "MEMORY { new }\n");
    EXPECT_EQ(copy.bytes(), "int z = 1;\n");
    // The system's error depends on how the scratch disk is provided: a mounted file system runs
    // out of space, otherwise the write hits a size limit.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.at(0).startsWith(
            QStringLiteral("Cannot write %1/app/board.ld: %2.").arg(root, reason)))
        << messages.at(0).toStdString();
    EXPECT_TRUE(messages.at(1).startsWith(QStringLiteral("Cannot write %1/app/z.c: %2.").arg(root, reason)))
        << messages.at(1).toStdString();
}

TEST_F(ImportTest, AMissingSettingsFileIsReported)
{
    PropertyClass *script = project.newClass(QStringLiteral("linker_script"),
                                             PropertyClass::ExistingFile);
    ProjectHost::setValue(app, QStringLiteral("Common"), script,
                          QStringLiteral("$(PackagesDir)/gone.ld"));
    ScriptedAnswers answers(QStringList { "OK" });
    EXPECT_FALSE(window.importPropertyFile(app, script, QStringLiteral("Common")));
    // A source that cannot be read has its own heading, distinct from the Import Failed of a copy
    // that cannot be written.
    EXPECT_EQ(answers.headings, QStringList({ "Open Failed" }));
}

TEST_F(ImportTest, ADynamicFolderBecomesAnOrdinaryFolderOfCopies)
{
    write(QStringLiteral("packages/src/one.c"), "1");
    ProjectElement *folder = ProjectHost::addFolder(app, QStringLiteral("pkg"));
    window.addFileItems(itemOf(app));
    // Turns the plain folder pkg into a dynamic one that shows the *.c files of packages/src,
    // giving the import something to convert.
    window.rebuildDynamicFolder(itemOf(folder), root + "/packages/src", QStringLiteral("*.c"), false,
                                QString());
    ASSERT_TRUE(project.isDynamicFolder(folder));
    window.tree()->setCurrentItem(itemOf(folder));
    window.importDynamicFolder();
    EXPECT_FALSE(project.isDynamicFolder(folder));
    ProjectElement *copied = folder->firstChildElement();
    ASSERT_NE(copied, nullptr);
    // The name is relative to the project directory, not to the folder pkg: the copy is
    // root/app/one.c.
    EXPECT_EQ(copied->getFileName(), "one.c");
    EXPECT_TRUE(QFileInfo(root + "/app/one.c").isFile());
}

// The question comes before any work, so after No the element still names the package's file and
// no copy exists.
TEST_F(ImportTest, DecliningTheQuestionChangesNothing)
{
    const QString outside = write(QStringLiteral("packages/z.c"), "z");
    ProjectElement *file = ProjectHost::addFile(app, outside);
    window.tree()->setCurrentItem(itemOf(app));
    ScriptedAnswers answers(QStringList { "No" });
    window.importPackageFiles();
    EXPECT_EQ(answers.headings, QStringList({ "Import Files" }));
    EXPECT_EQ(file->getFileName(), outside);
    EXPECT_FALSE(QFileInfo::exists(root + "/app/z.c"));
}

TEST_F(ImportTest, LinkingASolutionTwiceSelectsTheExistingLink)
{
    write(QStringLiteral("other/o.hvProject"),
          "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"O\" version=\"2\">"
          "<project Name=\"tool\"/></solution>\n");
    int asked = 0;
    // Takes the place of the file dialog and picks the same solution on both calls. It uses the
    // test's variables by reference and must not outlive the test.
    setFileDialogRunner([&](const FileDialogRequest &request) {
        ++asked;
        EXPECT_EQ(request.title, "Insert Link To Existing Solution");
        EXPECT_EQ(request.folder, root);
        FileDialogAnswer answer;
        answer.accepted = true;
        answer.files = QStringList { root + "/other/o.hvProject" };
        return answer;
    });
    ScriptedAnswers answers(QStringList {});
    window.tree()->setCurrentItem(itemOf(app));
    window.importSolution();
    // Moves the current row off the link again, so that the checks at the end prove that the
    // second import selected it.
    window.tree()->setCurrentItem(itemOf(app));
    window.importSolution();
    EXPECT_EQ(asked, 2);
    int links = 0;
    // Counts the solution rows apart from the loaded solution, which has the same kind.
    for (ProjectItem *item : window.allItems())
        if (item->kind() == ProjectItem::SolutionKind && item->element() != solution)
            ++links;
    EXPECT_EQ(links, 1);
    auto *current = dynamic_cast<ProjectItem *>(window.tree()->currentItem());
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->element()->imported);
    // The link is stored relative to the solution's folder, so root/other/o.hvProject becomes
    // other/o.hvProject.
    EXPECT_EQ(current->element()->getFileName(), "other/o.hvProject");
}

} // namespace
