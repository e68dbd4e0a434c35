/*
 * Checks how a solution is packed into an archive and unpacked again, driving the window's
 * packageSolution and openSolution against real files on disk. File dialogs are answered from a
 * script, so a test queues its answer with answerFileDialog before the call that asks. The result
 * is judged from outside: the archive is read back through PackageArchive or reopened, and the
 * output folder is listed for leftovers. The failure cases delete a source file after the solution
 * was opened and look at what packaging leaves behind.
 */
#include "common/scriptedanswers.h"
#include "common/testsupport.h"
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
    // The solution is opened here, where a fatal gtest assertion can't be used, so the result is
    // kept in opened for the tests to assert on.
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
        // The archive gets a folder of its own, so a listing of that folder shows just what
        // packaging left there.
        QDir().mkpath(root + QStringLiteral("/out"));
    }
    QStringList members() const
    {
        // Reads the archive afresh from disk and keeps the stored order, so comparisons with this
        // list check order and duplicates as well as names.
        PackageArchive read(archive);
        QStringList names;
        for (const PackageArchiveFile *file : read.files())
            names.append(file->name());
        return names;
    }

    // Declared before outside, whose initialiser takes its path from this folder; members are
    // initialised in declaration order, and the constructor body then writes that path into the
    // solution.
    QTemporaryDir elsewhere;
    QString outside = elsewhere.filePath(QStringLiteral("outside.c"));
    bool opened = false;
    QString archive;
    RecordingLoadProgress progress;
};

TEST_F(Packaging, StoresTheSolutionAndItsFilesBelowItsFolderOnce)
{
    ASSERT_TRUE(opened);
    // Creates the outside file empty, so its absence from the archive comes from where it lies and
    // not from its being missing.
    QFile(outside).open(QIODevice::WriteOnly);
    answerFileDialog(archive);
    window.packageSolution();
    ASSERT_EQ(fileRequests.size(), 1);
    EXPECT_EQ(fileRequests.first().title, "Save Package Solution As");
    // The proposed name is the solution's own folder and base name with the archive extension; the
    // scripted answer then picks out/ instead.
    EXPECT_EQ(fileRequests.first().name, root + "/board.hvArchive");
    EXPECT_EQ(fileRequests.first().filters, QStringList { "Packaged Solution Files (*.hvArchive)" });
    // The solution comes first, then the files in project order. src/a.c is named by both projects
    // but stored once, and the outside and $(PackagesDir) files are left out.
    EXPECT_EQ(members(), QStringList({ "board.hvProject", "src/a.c", "src/b.c" }));
    // Hidden files are listed too, so a temporary file with a leading dot would also show up here.
    EXPECT_EQ(QDir(root + "/out").entryList(QDir::Files | QDir::Hidden), QStringList { "board.hvArchive" });
}

// A file of the user's that only shares its name with what an older
// packaging wrote beside the archive stays as it was.
TEST_F(Packaging, KeepsTheUsersFileNamedLikeAnOldLeftover)
{
    ASSERT_TRUE(opened);
    const QString mine = archive + QStringLiteral(".partial");
    QFile file(mine);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own notes\n");
    file.close();
    answerFileDialog(archive);
    window.packageSolution();
    EXPECT_EQ(members(), QStringList({ "board.hvProject", "src/a.c", "src/b.c" }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the user's own notes\n"));
}

TEST_F(Packaging, CancellingWritesNothing)
{
    // An empty answer stands for a cancelled dialog; the request is still recorded, which shows
    // that the dialog did run.
    answerFileDialog(QString());
    window.packageSolution();
    EXPECT_EQ(fileRequests.size(), 1);
    EXPECT_TRUE(QDir(root + "/out").isEmpty());
}

TEST_F(Packaging, AnUnreadableFileLeavesNoArchiveAndIsReported)
{
    ASSERT_TRUE(opened);
    // The file goes away after loading, so the solution still names it and packaging meets the gap
    // itself. It is the last member in archive order.
    QFile::remove(root + "/src/b.c");
    // Must exist before packageSolution, because it answers the error message with OK and records
    // its heading.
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
    // These five bytes are no real archive, so the test compares raw contents instead of calling
    // members().
    old.write("older");
    old.close();
    QFile::remove(root + "/src/b.c");
    ScriptedAnswers answers(QStringList { "OK" });
    answerFileDialog(archive);
    window.packageSolution();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older"));
}

// Packaging over an older archive replaces its contents in one step: a link
// at the chosen name stays a link to the archive it named, and the archive
// keeps the mode its owner gave it.
TEST_F(Packaging, ReplacingAnArchiveKeepsItsLinkAndMode)
{
    ASSERT_TRUE(opened);
    QFile(outside).open(QIODevice::WriteOnly);
    const QString real = root + QStringLiteral("/store/board.hvArchive");
    QDir().mkpath(root + QStringLiteral("/store"));
    QFile old(real);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    // Read and write for the owner and read for the group, mode 0640 on Unix, so a replacement
    // made with default permissions would be likely to differ.
    ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(real, archive));
    answerFileDialog(archive);
    window.packageSolution();
    EXPECT_TRUE(QFileInfo(archive).isSymLink());
    EXPECT_EQ(members(), QStringList({ "board.hvProject", "src/a.c", "src/b.c" }));
    // Qt reports the rights of the current user beside those of the owner. The test runs as the
    // owner, so ReadUser and WriteUser appear although only the owner and group flags were set.
    EXPECT_EQ(QFile::permissions(real), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                                | QFile::ReadGroup);
    EXPECT_EQ(QDir(root + "/out").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList { "board.hvArchive" });
}

// A solution whose files have names outside Latin-1, and a name of 255
// bytes, packed and opened again: every file comes back whole under its own
// name.
class PackagedNames : public ::testing::Test, public TreeFixture
{
protected:
    // Clears the process-wide dialog runner, so an answer queued here can't reach a later test.
    ~PackagedNames() override { setFileDialogRunner({}); }
};

TEST_F(PackagedNames, ComeBackWholeWhenThePackageIsOpened)
{
    // 251 letters plus ".c" give a file name of 253 bytes, and the src/ prefix makes the stored
    // path 257 bytes long.
    const QString longName = QString(251, QLatin1Char('l')) + QStringLiteral(".c");
    const QStringList names = { QString::fromUtf8("src/файл.c"), QString::fromUtf8("src/тест.c"),
                                QStringLiteral("src/") + longName };
    QByteArray files;
    for (const QString &name : names) {
        // Each file holds its own name as its text, so contents that were swapped or cut short are
        // noticed when the files are read back.
        write(name, name.toUtf8() + "\n");
        files += "    <file file_name=\"" + name.toUtf8() + "\"/>\n";
    }
    QString solution = write("board.hvProject", "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"board\">\n"
                                                "  <project Name=\"app\">\n" + files + "  </project>\n</solution>\n");
    RecordingLoadProgress progress;
    ScriptedAnswers answers("OK");
    ASSERT_TRUE(window.openSolution(solution, &progress, false));
    const QString archive = root + QStringLiteral("/board.hvArchive");
    answerFileDialog(archive);
    window.packageSolution();
    ASSERT_TRUE(QFileInfo::exists(archive));

    const QString unpacked = root + QStringLiteral("/unpacked");
    QDir().mkpath(unpacked);
    // Opening an archive asks where to unpack it, so the next dialog answer is a folder and not a
    // file.
    answerFileDialog(unpacked);
    // A separate variable is passed because openSolution changes its argument: it goes in as the
    // archive path and comes back as the path of the unpacked solution.
    QString packaged = archive;
    ASSERT_TRUE(window.openSolution(packaged, &progress, false));
    EXPECT_EQ(packaged, unpacked + "/board.hvProject");
    for (const QString &name : names)
        EXPECT_EQ(testsupport::readFile(unpacked + QLatin1Char('/') + name), name.toUtf8() + "\n") << name.toStdString();
    // Exactly three files rules out extra copies under garbled names, which the loop above would
    // not notice.
    EXPECT_EQ(QDir(unpacked + "/src").entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_TRUE(answers.messages.isEmpty()) << answers.messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
