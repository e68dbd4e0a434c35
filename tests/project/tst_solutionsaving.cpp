/*
 * Checks what saving a solution puts on disk and what it changes in memory. The SavingTest cases
 * share the tree that SetUp() adds to the base fixture; they save, then compare the file's bytes
 * and, where it matters, the modified flags and the fileSaved signal. Two of them make the save
 * fail, before and during the writing, and expect the flags to stay set. The last test covers a
 * changed file name, with nothing on disk.
 */
#include "foundation/xml/xmldocument.h"
#include "project/projectsystem.h"
#include "project/solutionwriter.h"

#include "grouptestsupport.h"

#include <QSignalSpy>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The placeholder tells a file that cannot be opened from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// s: configurations Debug and Release; a project with an empty name, its
// files b.c and a.c and folder src (with a stray file name); a dynamic folder
// with a made-up file; an imported read-only solution; App with many settings.
class SavingTest : public GroupTreeTest
{
protected:
    void SetUp() override
    {
        GroupTreeTest::SetUp();
        ProjectElement *unnamed = ProjectHost::addProject(solution, "");
        ProjectHost::addFile(unnamed, "b.c");
        // Added after b.c so that sorted and unsorted saving give different texts.
        ProjectHost::addFile(unnamed, "a.c");
        ProjectElement *src = ProjectHost::addFolder(unnamed, "src");
        src->properties.insert("file_name", "stray");
        ProjectElement *dynamic = ProjectHost::addFolder(app, "disk");
        dynamic->properties.insert("dynamic_path", "src");
        ProjectHost::setValue(dynamic, "Debug", host.roleClass(ProjectSystem::ExcludeFromBuildRole), "Yes");
        ProjectHost::addFile(dynamic, "src/made.c")->canModify = false;
        ProjectElement *lib = ProjectHost::addSolution(solution, root + "/lib.hvProject", "lib");
        lib->properties.insert("file_name", "lib.hvProject");
        lib->canModify = false;
        ProjectHost::addProject(lib, "Core");
        app->properties.insert("description", QString::fromUtf8("caf\xc3\xa9 & <bar> \"q\""));
        app->properties.insert("project_directory", "firmware/application/source");
        app->properties.insert("zz_last", "1");
        // Fills the solution's projects map, where a test later looks up Core(lib).
        host.mapProjects();
        ProjectSystem::clearModified(solution, true);
    }
};

TEST_F(SavingTest, SortedSaveWritesTheFileFormat)
{
    QSignalSpy saved(&host, &ProjectSystem::fileSaved);
    ASSERT_TRUE(host.saveSolution(solution, true));
    // Sorted groups at every level, the empty name and the folder's file
    // name dropped, long attribute lists wrapped, every non-ASCII byte a
    // reference, the dynamic folder bare, the import a reference.
    EXPECT_EQ(readAll(root + "/s.hvProject"), QByteArray(R"xml(<!DOCTYPE Quilldar_Project_File>
<solution Name="s" target="8">
  <configuration Name="Debug" />
  <configuration Name="Debug Flash" inherited_configurations="Debug" />
  <configuration Name="Release" />
  <project>
    <folder Name="src" />
    <file file_name="a.c" />
    <file file_name="b.c" />
  </project>
  <project
    Name="App"
    description="caf&#xc3;&#xa9; &amp; &lt;bar&gt; &quot;q&quot;"
    project_directory="firmware/application/source"
    zz_last="1">
    <folder Name="disk" dynamic_path="src">
      <configuration Name="Debug" exclude_from_build="Yes" />
    </folder>
  </project>
  <import file_name="lib.hvProject" can_modify_solution="No" />
</solution>
)xml"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().first().value<Path>(), Path(root + "/s.hvProject"));
    EXPECT_FALSE(ProjectSystem::isModified(solution, true));
    EXPECT_EQ(solution->fileTime, QFileInfo(root + "/s.hvProject").lastModified());
    EXPECT_EQ(solution->property("target"), "8");

    XMLDocument reread;
    ASSERT_TRUE(reread.load(root + "/s.hvProject"));
    ProjectElement copy("project");
    // App is the fifth child in the sorted text above: three configurations, the unnamed project,
    // then App. Changing the tree in front of it shifts this chain.
    const XMLElement *appXml = static_cast<const XMLElement *>(reread.root()->firstChild()->nextSibling()->nextSibling()->nextSibling()->nextSibling());
    copy.setAttributesFromXml(*appXml);
    // Saving wrote one reference for each UTF-8 byte, c3 and a9, so reading has to join them into
    // one character again.
    EXPECT_EQ(copy.property("description"), QString::fromUtf8("caf\xc3\xa9 & <bar> \"q\""));
}

TEST_F(SavingTest, UnsortedSaveKeepsTreeOrderAndTheTarget)
{
    // Loading refuses 42, but saving writes the stored value back unjudged.
    solution->properties.insert("target", "42");
    ASSERT_TRUE(host.saveSolution(solution, false));
    const QByteArray text = readAll(root + "/s.hvProject");
    EXPECT_TRUE(text.startsWith("<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\" target=\"42\">\n"));
    EXPECT_LT(text.indexOf("b.c"), text.indexOf("a.c"));
    EXPECT_LT(text.indexOf("<folder Name=\"src\""), text.indexOf("<import"));
}

TEST_F(SavingTest, ImportedSolutionIsSavedToItsOwnFile)
{
    ProjectElement *lib = solution->projects.value("Core(lib)")->parentElement();
    const QByteArray before = readAll(root + "/s.hvProject");
    ASSERT_TRUE(host.saveSolution(lib, false));
    EXPECT_EQ(readAll(root + "/lib.hvProject"),
              "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"lib\" target=\"8\">\n"
              "  <project Name=\"Core\" />\n</solution>\n");
    EXPECT_EQ(readAll(root + "/s.hvProject"), before);
    EXPECT_TRUE(lib->imported);
    // SetUp() had set this to false; saving lib by itself turns it on, while imported stays.
    EXPECT_TRUE(lib->canModify);
    EXPECT_EQ(lib->getFileName(), "lib.hvProject");
}

TEST_F(SavingTest, FileThatCannotBeWrittenLeavesEverythingAsItWas)
{
    // The folder missing does not exist and must not be made by the save. newSolution() gives the
    // host another solution, so the test goes on with host.solution().
    host.newSolution(root + "/missing/s.hvProject", "s");
    ProjectElement *lost = host.solution();
    lost->properties.insert("target", "8");
    lost->modified = true;
    QSignalSpy saved(&host, &ProjectSystem::fileSaved);
    EXPECT_FALSE(host.saveSolution(lost, false));
    EXPECT_TRUE(lost->modified);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "/missing"));
}

// A size limit makes the writes fail part-way; run in a child process so the
// limit stays there.
TEST_F(SavingTest, WriteErrorKeepsTheOldFileAndTheFlags)
{
    const QString path = root + "/s.hvProject";
    write("s.hvProject", "old contents\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    solution->modified = true;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ would end the child at the size limit; ignored, it lets the write
        // fail with an error that the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{ 64, 64 };
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool result = host.saveSolution(solution, false);
        // 0 means the save failed and kept the flag, 1 that it claimed success, 2 that it failed
        // but lost the flag. _exit() skips the exit handlers and buffered output copied from the
        // parent.
        _exit(result ? 1 : solution->modified ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(path), "old contents\n");
    // The pattern and Hidden also find a temporary file left beside the target.
    EXPECT_EQ(QDir(root).entryList({ "s.hvProject*" }, QDir::Files | QDir::Hidden), QStringList{ "s.hvProject" });

    // The limit stayed in the child, so the same save succeeds here and must keep the permissions
    // given to the old file.
    ASSERT_TRUE(host.saveSolution(solution, false));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::ReadOther);
}

TEST(SolutionFileNames, SetFileNameMakesThePathStale)
{
    ProjectElement file("file");
    file.resolved = true;
    // The last argument becomes the modified flag itself, so the second call clears what the first
    // one set. A new name also drops resolved, which belonged to the old path.
    ProjectSystem::setFileName(&file, "x.c", true);
    EXPECT_EQ(file.getFileName(), "x.c");
    EXPECT_FALSE(file.resolved);
    EXPECT_TRUE(file.modified);
    ProjectSystem::setFileName(&file, "y.c", false);
    EXPECT_FALSE(file.modified);
}

} // namespace
