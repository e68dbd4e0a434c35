/*
 * Checks how projects and build configurations are turned into filtered Match rows. One test
 * passes entries straight to the static matchesIn; the fixture tests write a solution file, load
 * it through ProjectSystem and then ask iterators built without arguments, so loading has to come
 * first. Expected ranges are pairs of start and length within the shown text.
 */
#include "editortools/configurationiterator.h"
#include "editortools/projectiterator.h"

#include "common/qtprinters.h"
#include "common/testsupport.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Ranges = QList<QPair<int, int>>;

// A solution on disk with a project inside two folders, a top-level one and
// two build configurations.
class SolutionIteratorTest : public ::testing::Test
{
protected:
    SolutionIteratorTest()
    {
        const QString path = testsupport::writeFile(folder.filePath("s.hvProject"),
                "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\">\n"
                "  <folder Name=\"Drivers\">\n    <folder Name=\"Uart\">\n"
                "      <project Name=\"Lib\"/>\n    </folder>\n  </folder>\n"
                "  <project Name=\"App\"/>\n"
                "  <configuration Name=\"Release x86_64\"/>\n"
                "  <configuration Name=\"Release\"/>\n"
                "  <configuration Name=\"Debug x86_64\"/>\n"
                "</solution>\n");
        system.loadSolution(path, nullptr, nullptr, nullptr, false);
    }

    // Members are destroyed in reverse order, so the folder is removed from disk only after the
    // window and the project system are gone.
    QTemporaryDir folder;
    ProjectSystem system;
    ZorvanWindow window;
};

} // namespace

TEST(ProjectIterator, ProjectInFoldersShowsItsFoldersAndMatchesOnlyByName)
{
    const QStringList entries = { "App", "Lib(Drivers)", "Hal(Boards,Nucleo)" };
    const QList<Match> all = ProjectIterator::matchesIn(entries, "", "App");
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].note, "Active");
    EXPECT_EQ(all[1].text, "Lib in Drivers");
    EXPECT_EQ(all[1].value, "Lib(Drivers)");
    EXPECT_EQ(all[1].line, 1);
    EXPECT_TRUE(all[1].note.isEmpty());
    EXPECT_EQ(all[2].text, "Hal in Boards > Nucleo");
    // With no filter each project row carries one empty range, whereas a configuration row carries
    // none.
    for (const Match &match : all)
        EXPECT_EQ(match.ranges, (Ranges{ { 0, 0 } }));

    // "dri" occurs only in the folder Drivers, so a hit here would mean that folder names are
    // searched.
    EXPECT_TRUE(ProjectIterator::matchesIn(entries, "dri", "App").isEmpty());
    const QList<Match> li = ProjectIterator::matchesIn(entries, "li", "App");
    ASSERT_EQ(li.size(), 1);
    EXPECT_EQ(li[0].text, "Lib in Drivers");
    EXPECT_EQ(li[0].ranges, (Ranges{ { 0, 2 } }));
}

TEST_F(SolutionIteratorTest, ProjectsComeFromTheLoadedSolutionWithTheActiveOneNoted)
{
    window.setActiveProject("Lib");
    ProjectIterator iterator;
    const QList<Match> all = iterator.matches("");
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].text, "App");
    EXPECT_TRUE(all[0].note.isEmpty());
    EXPECT_EQ(all[1].note, "Active");
    EXPECT_EQ(iterator.matches("pp").size(), 1);
}

TEST_F(SolutionIteratorTest, ConfigurationNeedsEveryWordAndMarksEachOccurrence)
{
    ConfigurationIterator iterator;
    // Both words must occur, which drops plain Release; in "Release x86_64" they start at 0 and 8.
    const QList<Match> both = iterator.matches("rel x86");
    ASSERT_EQ(both.size(), 1);
    EXPECT_EQ(both[0].text, "Release x86_64");
    EXPECT_EQ(both[0].ranges, (Ranges{ { 0, 3 }, { 8, 3 } }));

    // Debug comes first although the solution lists it last. The letter e sits at 1, 3 and 6 in
    // Release.
    const QList<Match> repeated = iterator.matches("e");
    ASSERT_EQ(repeated.size(), 3);
    EXPECT_EQ(repeated[0].text, "Debug x86_64");
    EXPECT_EQ(repeated[0].ranges, (Ranges{ { 1, 1 } }));
    EXPECT_EQ(repeated[1].ranges, (Ranges{ { 1, 1 }, { 3, 1 }, { 6, 1 } }));

    const QList<Match> all = iterator.matches("");
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[2].ranges.isEmpty());
}
