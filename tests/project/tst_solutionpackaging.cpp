/*
 * Checks what the project system derives from an element tree built in memory: archive entries,
 * source file order, absolute file names and element directories. The GroupTreeTest cases hang
 * elements below the fixture's solution and its project app, then compare with exact lists, so
 * order and duplicates count. A separate table, which needs no tree, covers the names of platform
 * codes.
 */
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"

#include "grouptestsupport.h"

namespace {

TEST_F(GroupTreeTest, PackagingTakesFilesBelowTheSolutionOnce)
{
    write("s.hvProject", "<!DOCTYPE Quilldar_Project_File>\n<solution/>\n");
    write("src/main.c", "int main;\n");
    write("lib/lib.hvProject", "<!DOCTYPE Quilldar_Project_File>\n<solution/>\n");
    write("extra.txt", "x");
    QTemporaryDir outside;
    const QString far = outside.filePath("far.c");
    // The file is really created, so it is left out of the archive because of its place and not
    // because it does not exist.
    QFile(far).open(QIODevice::WriteOnly);
    ProjectHost::addFile(app, "src/main.c");
    ProjectHost::addFile(ProjectHost::addFolder(app, "again"), "src/main.c");
    ProjectHost::addFile(app, "$(ProjectDir)/src/main.c");
    ProjectHost::addFile(app, far);
    ProjectHost::addFile(app, "../escape.c");
    ProjectElement *lib = ProjectHost::addSolution(solution, root + "/lib/lib.hvProject", "lib");
    lib->properties.insert("file_name", "lib/lib.hvProject");

    const QString archivePath = root + "/packed.hvArchive";
    host.packageSolution(solution, archivePath, root + "/extra.txt");
    PackageArchive archive;
    archive.open(archivePath);
    QStringList names;
    for (const PackageArchiveFile *file : archive.files())
        names.append(file->name());
    EXPECT_EQ(names, (QStringList{ "s.hvProject", "src/main.c", "lib/lib.hvProject", "extra.txt" }));
}

TEST_F(GroupTreeTest, FilesAreCollectedDepthFirstInTreeOrder)
{
    ProjectElement *top = ProjectHost::addFile(app, "top.c");
    ProjectElement *src = ProjectHost::addFolder(app, "src");
    ProjectElement *a = ProjectHost::addFile(src, "src/a.c");
    ProjectElement *inner = ProjectHost::addFolder(src, "inner");
    ProjectElement *b = ProjectHost::addFile(inner, "src/inner/b.c");
    ProjectElement *c = ProjectHost::addFile(src, "src/c.c");
    ProjectElement *last = ProjectHost::addFile(app, "last.c");
    ProjectElement *other = ProjectHost::addProject(solution, "Other");
    ProjectElement *d = ProjectHost::addFile(other, "d.c");

    // A folder is walked where it stands among its siblings: src gives a.c, then b.c from inner,
    // then c.c, and last.c follows.
    const QList<ProjectElement *> inApp {top, a, b, c, last};
    EXPECT_EQ(ProjectSystem::sourceFiles(app), inApp);
    EXPECT_EQ(ProjectSystem::sourceFiles(solution), inApp + QList<ProjectElement *>{d});
    EXPECT_TRUE(ProjectSystem::sourceFiles(nullptr).isEmpty());
    // From one element of a chain on: its subtree, then its next siblings'.
    QList<ProjectElement *> list {top};
    // collectFiles() appends and keeps what the list holds. It starts at src, so top.c, an earlier
    // sibling, is not collected a second time.
    ProjectSystem::collectFiles(list, src);
    EXPECT_EQ(list, (QList<ProjectElement *>{top, a, b, c, last}));
}

TEST_F(GroupTreeTest, FileNamesAreSortedAbsoluteAndListedOnce)
{
    ProjectHost::addFile(app, "z.c");
    ProjectHost::addFile(ProjectHost::addFolder(app, "one"), "src/main.c");
    ProjectHost::addFile(ProjectHost::addFolder(app, "two"), "src/main.c");
    ProjectHost::addFile(app, "$(ProjectName).h");
    // z.c was added first and src/main.c twice; the result is sorted with one main.c, and
    // $(ProjectName).h is expanded to App.h.
    EXPECT_EQ(host.fileNames(app, "Debug", true),
              (QStringList{root + "/App.h", root + "/src/main.c", root + "/z.c"}));
    EXPECT_TRUE(host.fileNames(nullptr, "Debug", false).isEmpty());
}

TEST_F(GroupTreeTest, ElementDirectoryIsTheProjectsElseTheSolutionsFolder)
{
    // The relative value app becomes root/app, which the folder and file below the project share;
    // the folder's name adds nothing. docs has no project above it and gets the solution's folder.
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::ProjectDirectoryRole),
                          "app");
    ProjectElement *folder = ProjectHost::addFolder(app, "src");
    ProjectElement *file = ProjectHost::addFile(folder, "main.c");
    ProjectElement *loose = ProjectHost::addFolder(solution, "docs");
    EXPECT_EQ(ProjectSystem::elementDirectory(app), root + "/app");
    EXPECT_EQ(ProjectSystem::elementDirectory(folder), root + "/app");
    EXPECT_EQ(ProjectSystem::elementDirectory(file), root + "/app");
    EXPECT_EQ(ProjectSystem::elementDirectory(solution), root);
    EXPECT_EQ(ProjectSystem::elementDirectory(loose), root);
    EXPECT_TRUE(ProjectSystem::elementDirectory(nullptr).isNull());
}

struct PlatformRow
{
    const char *name;
    int code;
    const char *expected; // null: the code has no name
};

class TargetPlatformTest : public ::testing::TestWithParam<PlatformRow>
{
};

// The rows 0 and 21 sit just outside the range. 0x108 has the low byte 8 and so reads as Linux; -1
// has the low byte 255, which is out of range and gives a null string.
TEST_P(TargetPlatformTest, NamesTheCodesOneToTwentyByTheirLowByte)
{
    const QString name = targetPlatformName(GetParam().code);
    if (GetParam().expected)
        EXPECT_EQ(name, QString::fromLatin1(GetParam().expected));
    else
        EXPECT_TRUE(name.isNull()) << qPrintable(name);
}

INSTANTIATE_TEST_SUITE_P(
        Codes, TargetPlatformTest,
        ::testing::Values(PlatformRow{"Zero", 0, nullptr}, PlatformRow{"One", 1, "ARM"},
                          PlatformRow{"Own", 8, "Linux"}, PlatformRow{"Nine", 9, "Windows"},
                          PlatformRow{"Twenty", 20, "Simulator"},
                          PlatformRow{"TwentyOne", 21, nullptr},
                          PlatformRow{"LowByteOwn", 0x108, "Linux"},
                          PlatformRow{"Negative", -1, nullptr}),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace
