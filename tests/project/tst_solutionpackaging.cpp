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

} // namespace
