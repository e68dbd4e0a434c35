// Builds with real processes: gcc over a generated solution, a fake compiler
// that measures how many of its copies run at once, and the clean builder on
// real files.
#include "project/builder.h"
#include "project/buildlog.h"
#include "project/projectsystem.h"

#include "buildtestsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

// Runs builds on a generated solution with a chosen number of slots. The slots write to one shared
// journal, so the order of steps can be compared across them.
class RealBuildTest : public GeneratedSolutionTest
{
protected:
    // Call it before a build, with at least as many slots as the build is given.
    void makeSlots(int n)
    {
        for (int i = 0; i < n; ++i) {
            slotBuilders.push_back(std::make_unique<QueueBuilder>(&host, &log, i));
            slotBuilders.back()->journal = &journal;
            pointers.push_back(slotBuilders.back().get());
        }
    }

    BuildLog log;
    QStringList journal;
    std::vector<std::unique_ptr<QueueBuilder>> slotBuilders;
    // The same builders as raw pointers, in the same order, because build takes a plain array. The
    // vector above owns them.
    std::vector<Builder *> pointers;
    EventLoopIdler idler;
};

TEST_F(RealBuildTest, GccBuildsEveryProgramThenIsUpToDate)
{
    ProjectElement *app = addProject("App", 4);
    ProjectElement *lib = addProject("Lib", 3);
    // Stored under Common, so the Debug build below sees the dependency too.
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::ProjectDependenciesRole),
                          "Lib");
    host.mapProjects();
    makeSlots(3);

    EXPECT_EQ(host.build(solution, "Debug", 3, pointers.data(), &idler, 0),
              ProjectSystem::BuildDone);
    // Running the linked programs shows that the build made working executables, not just files.
    EXPECT_EQ(QProcess::execute(host.programFile(app, "Debug"), {}), 0);
    EXPECT_EQ(QProcess::execute(host.programFile(lib, "Debug"), {}), 0);
    // Four sources in App and three in Lib make seven compiles.
    EXPECT_EQ(journal.filter(QRegularExpression("^run gcc -c")).size(), 7);
    // Lib links before any of App's steps.
    EXPECT_LT(journal.indexOf(QRegularExpression("^run gcc .* -o .*/Lib$")),
              journal.indexOf(QRegularExpression("^run gcc -c .*/App/f0.c .*")));
    EXPECT_EQ(idler.finishedCalls, 1);

    // Emptied so that the second build must leave it empty: an up-to-date solution runs no command
    // at all.
    journal.clear();
    EXPECT_EQ(host.build(solution, "Debug", 3, pointers.data(), &idler, 0),
              ProjectSystem::BuildUpToDate);
    EXPECT_TRUE(journal.isEmpty()) << qPrintable(journal.join('\n'));
}

TEST_F(RealBuildTest, FileNamesWithDependenciesListTheHeadersGccRead)
{
    ProjectElement *app = addProject("App", 2);
    // The second header's name has a space and a dollar sign, characters that gcc escapes in the
    // dependency file it writes; the expected path below has them plain again.
    writeFileMakingFolders(root + "/App/f1.c", "#include \"shared.h\"\n#include \"my dir/odd$name.h\"\n"
                                  "int f1(void) { return SHARED; }\n");
    writeFileMakingFolders(root + "/App/shared.h", "#define SHARED 1\n");
    writeFileMakingFolders(root + "/App/my dir/odd$name.h", "\n");
    // With -MMD gcc writes, beside each object, a list of the user headers it read.
    host.compiler = {"gcc", "-MMD"};
    host.mapProjects();
    makeSlots(1);
    ASSERT_EQ(host.build(app, "Debug", 1, pointers.data(), &idler, 0), ProjectSystem::BuildDone);
    // Lists f1.c a second time, in another folder. Both results below must still name it only
    // once.
    ProjectHost::addFile(ProjectHost::addFolder(app, "again"), "f1.c");

    const QString dir = root + "/App/";
    EXPECT_EQ(host.fileNames(app, "Debug", false), (QStringList{dir + "f0.c", dir + "f1.c"}));
    EXPECT_EQ(host.fileNames(app, "Debug", true),
              (QStringList{dir + "f0.c", dir + "f1.c", dir + "my dir/odd$name.h",
                           dir + "shared.h"}));
}

TEST_F(RealBuildTest, CompileErrorFailsTheBuild)
{
    ProjectElement *app = addProject("App", 3);
    writeFileMakingFolders(root + "/App/f1.c", "int f1(void) { return missing; }\n");
    host.mapProjects();
    makeSlots(2);
    EXPECT_EQ(host.build(app, "Debug", 2, pointers.data(), &idler, 0),
              ProjectSystem::BuildFailedResult);
    // The failed compile must keep the link step from producing a program.
    EXPECT_FALSE(QFile::exists(host.programFile(app, "Debug")));
    // One abort entry for each of the two slots, not only for the one whose compile failed.
    EXPECT_EQ(journal.filter("abort").size(), 2);
}

// gcc's failure stops the step, and the group it began is still ended.
TEST_F(RealBuildTest, CompileErrorStillEndsTheFailedFilesGroup)
{
    ProjectElement *app = addProject("App", 1);
    writeFileMakingFolders(root + "/App/f0.c", "int main(void) { return missing; }\n");
    host.mapProjects();
    makeSlots(1);
    EXPECT_EQ(host.build(app, "Debug", 1, pointers.data(), &idler, 0),
              ProjectSystem::BuildFailedResult);
    // Keeps only the begin and end entries, so the pair must be complete and in order.
    EXPECT_EQ(journal.filter(QRegularExpression("^(end )?group")),
              QStringList({"group Compiling f0.c", "end group"}));
}

TEST_F(RealBuildTest, SlotsNeverRunMoreProcessesThanAsked)
{
    // The fake compiler counts its running copies under a lock and keeps the
    // highest count it saw.
    const QString script = root + "/fakecc";
    // Each copy adds one to count, raises most if the new count is higher, sleeps so that copies
    // overlap, then subtracts one. flock makes each read and write one step; without it two copies
    // could read the same count. The cd puts the counter files beside the script, and touching the
    // fourth argument creates the output file the build expects.
    writeFileMakingFolders(script, "#!/bin/sh\n"
                      "cd \"$(dirname \"$0\")\"\n"
                      "flock lock sh -c 'n=$(($(cat count 2>/dev/null || echo 0)+1)); echo $n > count;"
                      " m=$(cat most 2>/dev/null || echo 0); [ $n -gt $m ] && echo $n > most'\n"
                      "sleep 0.2\n"
                      "flock lock sh -c 'echo $(($(cat count)-1)) > count'\n"
                      "echo compiled\n"
                      "touch \"$4\"\n");
    // A newly written file is not executable, and the build starts this one directly.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ProjectElement *app = addProject("App", 40);
    host.mapProjects();
    host.compiler = {script};
    // The fake objects are empty files that a real linker could not turn into a program.
    host.linker = {"/bin/true"};
    makeSlots(8);

    rusage before {};
    // RUSAGE_SELF covers this process alone, not the compilers it starts, so the difference is the
    // cost of the build system itself. The times are only recorded, not checked.
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer wall;
    wall.start();
    EXPECT_EQ(host.build(app, "Debug", 8, pointers.data(), &idler, 0), ProjectSystem::BuildDone);
    const qint64 elapsed = wall.elapsed();
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    const double cpuMs = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1e3
            + (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e3
            + (after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1e3
            + (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e3;
    ::testing::Test::RecordProperty("wall_ms", int(elapsed));
    ::testing::Test::RecordProperty("cpu_ms", int(cpuMs));

    QFile most(root + "/most");
    ASSERT_TRUE(most.open(QIODevice::ReadOnly));
    const int highest = most.readAll().trimmed().toInt();
    // The upper bound is the number of slots asked for. The lower bound shows that copies really
    // overlapped; a build running one at a time would pass the first check alone.
    EXPECT_LE(highest, 8);
    EXPECT_GE(highest, 2);
    EXPECT_EQ(journal.filter(QRegularExpression("^run .*fakecc")).size(), 40);
}

TEST_F(RealBuildTest, CleanRemovesOnlyWhatRmNames)
{
    ProjectElement *app = addProject("App", 2);
    host.mapProjects();
    QList<ProjectElement *> files;
    for (ProjectElement *child = app->firstChildElement(); child;
         child = child->nextSiblingElement()) {
        // Takes only direct children of the project that are files.
        if (child->kind == ProjectElement::File)
            files.append(child);
    }
    ASSERT_EQ(files.size(), 2);
    const QString object0 = host.objectFile(files[0], "Debug");
    const QString object1 = host.objectFile(files[1], "Debug");
    writeFileMakingFolders(object0, "o");
    writeFileMakingFolders(object1, "o");
    QFile::setPermissions(object1, QFile::ReadOwner); // read-only goes as well
    writeFileMakingFolders(root + "/keep.txt", "k");

    CleanBuilder cleaner;
    cleaner.command(root, {"rm", object0}, QString());
    // Both ways of giving a command must delete the file.
    cleaner.startCommand(root, {"rm", object1}, QString());
    // Only the exact program name "rm" is acted on. The same tool named by its path is not, so
    // keep.txt stays.
    cleaner.command(root, {"/bin/rm", root + "/keep.txt"}, QString());
    EXPECT_FALSE(QFile::exists(object0));
    EXPECT_FALSE(QFile::exists(object1));
    EXPECT_TRUE(QFile::exists(root + "/keep.txt"));

    // A clean build through the clean builder starts no process.
    writeFileMakingFolders(object0, "o");
    // The outputs are put back so that the clean build has something to remove; the second object
    // is already gone and must not make it fail.
    writeFileMakingFolders(host.programFile(app, "Debug"), "p");
    // build takes an array of builders; the address of one pointer serves as an array of length
    // one.
    Builder *slot = &cleaner;
    Idler nobody;
    EXPECT_EQ(host.build(app, "Debug", 1, &slot, &nobody, 0x7), ProjectSystem::BuildDone);
    EXPECT_FALSE(QFile::exists(object0));
    EXPECT_FALSE(QFile::exists(host.programFile(app, "Debug")));
}

} // namespace
