#include "common/scriptedanswers.h"
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "gui/filedialog.h"
#include "project/projectsystem.h"
#include "recordingloadprogress.h"
#include "treefixture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

// A solution whose two projects share src/a.c and also name a file outside
// its folder and one in the packages folder.
class Packaging : public ::testing::Test, public TreeFixture
{
protected:
    Packaging()
    {
        write("src/a.c", "int a;\n");
        write("src/b.c", "int b;\n");
        QString solution = write(
            "board.hvProject",
            "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"board\">\n"
            "  <project Name=\"app\">\n    <file file_name=\"src/a.c\"/>\n"
            "    <file file_name=\"" + outside.toUtf8() + "\"/>\n"
            "    <file file_name=\"$(PackagesDir)/lib/x.c\"/>\n  </project>\n"
            "  <project Name=\"lib\">\n    <file file_name=\"src/a.c\"/>\n"
            "    <file file_name=\"src/b.c\"/>\n  </project>\n</solution>\n");
        opened = window.openSolution(solution, &progress, false);
        archive = root + QStringLiteral("/out/board.hvArchive");
        QDir().mkpath(root + QStringLiteral("/out"));
    }
    QStringList members() const
    {
        PackageArchive read(archive);
        QStringList names;
        for (const PackageArchiveFile *file : read.files())
            names.append(file->name());
        return names;
    }

    QTemporaryDir elsewhere;
    QString outside = elsewhere.filePath(QStringLiteral("outside.c"));
    bool opened = false;
    QString archive;
    RecordingLoadProgress progress;
};

TEST_F(Packaging, StoresTheSolutionAndItsFilesBelowItsFolderOnce)
{
    ASSERT_TRUE(opened);
    QFile(outside).open(QIODevice::WriteOnly);
    answerFileDialog(archive);
    window.packageSolution();
    ASSERT_EQ(fileRequests.size(), 1);
    EXPECT_EQ(fileRequests.first().title, "Save Package Solution As");
    EXPECT_EQ(fileRequests.first().name, root + "/board.hvArchive");
    EXPECT_EQ(fileRequests.first().filters, QStringList { "Packaged Solution Files (*.hvArchive)" });
    EXPECT_EQ(members(), QStringList({ "board.hvProject", "src/a.c", "src/b.c" }));
    EXPECT_FALSE(QFileInfo::exists(archive + ".partial"));
}

TEST_F(Packaging, CancellingWritesNothing)
{
    answerFileDialog(QString());
    window.packageSolution();
    EXPECT_EQ(fileRequests.size(), 1);
    EXPECT_TRUE(QDir(root + "/out").isEmpty());
}

TEST_F(Packaging, AnUnreadableFileLeavesNoArchiveAndIsReported)
{
    ASSERT_TRUE(opened);
    QFile::remove(root + "/src/b.c");
    ScriptedAnswers answers(QStringList { "OK" });
    answerFileDialog(archive);
    window.packageSolution();
    EXPECT_TRUE(QDir(root + "/out").isEmpty());
    ASSERT_EQ(answers.headings.size(), 1);
    EXPECT_EQ(answers.headings.first(), "Can't package solution");
}

TEST_F(Packaging, AFailureKeepsAnOlderArchive)
{
    QFile old(archive);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    QFile::remove(root + "/src/b.c");
    ScriptedAnswers answers(QStringList { "OK" });
    answerFileDialog(archive);
    window.packageSolution();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older"));
}

} // namespace
