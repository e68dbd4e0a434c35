/*
 * Drives an address combo box by setting the text of its line edit and checks the match list, the
 * status text and the box's own text right afterwards, without running an event loop. Text with a
 * path is matched against a temporary directory that each test fills for itself; text without a
 * separator is matched against the files of a solution, if there is one. The fixture turns
 * matching on, and one test turns it off again.
 */
#include "debughostwindow.h"

#include "debugviews/addresscombobox.h"
#include "gui/lists/match.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"
#include "project/projectelement.h"
#include "projecthost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order and destroyed in reverse, so the host window and the
// directory outlive the box.
class AddressComboBoxTest : public testing::Test
{
protected:
    AddressComboBoxTest()
    {
        box.setMatchingEnabled(true);
        box.resize(300, 24);
    }
    // Creates an empty file, as only names matter to the matching. A failed ASSERT here leaves
    // just this helper; the test itself runs on with the failure recorded.
    void touch(const QString &name)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The file names of the rows, in order.
    QStringList names() const
    {
        QStringList result;
        // The cast is unchecked and relies on every row being a MatchListBoxItem.
        for (int i = 0; i < box.listBox()->count(); ++i)
            result.append(static_cast<MatchListBoxItem *>(box.listBox()->item(i))->match().name);
        return result;
    }

    DebugHostWindow host;
    QTemporaryDir dir;
    AddressComboBox box;
};

} // namespace

TEST_F(AddressComboBoxTest, ListShowsAtMostTwentyRows)
{
    // Two-digit numbers make alphabetical and numerical order agree, so file00.c is sure to be the
    // first row.
    for (int i = 0; i < 30; ++i)
        touch(QStringLiteral("file%1.c").arg(i, 2, 10, QLatin1Char('0')));
    box.lineEdit()->setText(dir.path() + QLatin1Char('/'));
    ZorvanListBox *list = box.listBox();
    // All 30 matches stay in the list; the limit of twenty applies to its height, which is twenty
    // rows plus 2. Rows 16 high would give 322.
    ASSERT_EQ(list->count(), 30);
    EXPECT_EQ(list->height(), 20 * list->item(0)->height(list) + 2);
    EXPECT_EQ(list->currentItem(), 0);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(box.lineEdit()->statusText(), "1 of 30");
    const auto *first = static_cast<MatchListBoxItem *>(list->item(0));
    // The row's text is the full path in the platform's notation, unlike the bare file name that
    // names() collects.
    EXPECT_EQ(first->match().text, QDir::toNativeSeparators(dir.filePath("file00.c")));
}

TEST_F(AddressComboBoxTest, NamePartMatchesAnywhereAndFiltersExtensions)
{
    // Each name covers one case: "ab" at the start, in the middle or in other case, then an
    // unknown extension, no extension and a name without "ab". The two folders and the link below
    // do the same for entries that are no plain files.
    touch(QStringLiteral("abc.c"));
    touch(QStringLiteral("Xab.h"));
    touch(QStringLiteral("grab.txt"));
    touch(QStringLiteral("lab.bin"));
    touch(QStringLiteral("tab"));
    touch(QStringLiteral("other.c"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Slab")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("away")));
    ASSERT_TRUE(QFile::link(dir.filePath("abc.c"), dir.filePath("linkab.c")));
    box.lineEdit()->setText(dir.path() + QStringLiteral("/ab"));
    // Unknown extensions, files without one and links are never offered;
    // folders always are; case is ignored in the comparison.
    EXPECT_EQ(names(), QStringList({ "abc.c", "grab.txt", "Slab", "Xab.h" }));
    // Without a trailing separator an existing folder still lists its content, and its name is not
    // taken as a part to look for in the parent. The filters hold here as well: lab.bin, tab and
    // linkab.c stay out.
    box.lineEdit()->setText(dir.path());
    EXPECT_EQ(names(), QStringList({ "abc.c", "away", "grab.txt", "other.c", "Slab", "Xab.h" }));
}

TEST_F(AddressComboBoxTest, NoSeparatorAndNoSolutionMatchesNothing)
{
    box.lineEdit()->setText(QStringLiteral("main"));
    EXPECT_EQ(box.listBox()->count(), 0);
    EXPECT_FALSE(box.listBox()->isVisible());
    EXPECT_EQ(box.lineEdit()->statusText(), "No matches");
    // A separator is present this time, but the folder does not exist, which gives the same status
    // and no error.
    box.lineEdit()->setText(dir.path() + QStringLiteral("/missing/x"));
    EXPECT_EQ(box.lineEdit()->statusText(), "No matches");
}

TEST_F(AddressComboBoxTest, ChoosingARowKeepsTheText)
{
    touch(QStringLiteral("abc.c"));
    const QString typed = dir.path() + QStringLiteral("/ab");
    box.lineEdit()->setText(typed);
    ASSERT_TRUE(box.listBox()->isVisible());
    // Called directly in place of a mouse click. The row holds the full path of abc.c, yet the box
    // must keep the shorter text that was typed.
    box.matchActivated(0);
    EXPECT_FALSE(box.listBox()->isVisible());
    EXPECT_EQ(box.text(), typed);
    // Return interprets the text and changes nothing.
    box.returnPressed();
    EXPECT_EQ(box.text(), typed);
}

TEST_F(AddressComboBoxTest, MatchingOffOnlyEmptiesTheList)
{
    touch(QStringLiteral("abc.c"));
    // The text would match abc.c if matching were on. Switched off, the status is empty rather
    // than "No matches".
    box.setMatchingEnabled(false);
    box.lineEdit()->setText(dir.path() + QLatin1Char('/'));
    EXPECT_EQ(box.listBox()->count(), 0);
    EXPECT_TRUE(box.lineEdit()->statusText().isEmpty());
}

TEST_F(AddressComboBoxTest, SolutionFilesMatchWithoutASeparator)
{
    ProjectHost project;
    ProjectElement *solution = project.newSolution(dir.filePath("s.hvProject"), "S");
    ProjectElement *app = ProjectHost::addProject(solution, "P");
    ProjectHost::addFile(app, "main.c");
    ProjectHost::addFile(app, "Domain.h");
    ProjectHost::addFile(app, "other.c");
    ProjectElement *folder = ProjectHost::addFolder(app, "Sub");
    ProjectHost::addFile(folder, "mainloop.s");
    // Files below a configuration are no files of the solution.
    ProjectElement *configuration = ProjectHost::addConfiguration(solution, "Debug");
    ProjectHost::addFile(configuration, "mainconf.c");
    // Surrounding spaces and case are ignored, and "main" may stand anywhere, as in Domain.h. The
    // rows follow the order in which the files were added, folder content included; sorted by
    // name, Domain.h would come first.
    box.lineEdit()->setText(QStringLiteral("  MAIN "));
    EXPECT_EQ(names(), QStringList({ "main.c", "Domain.h", "mainloop.s" }));
    EXPECT_EQ(box.lineEdit()->statusText(), "1 of 3");
}

// A solution file's row holds its path as this machine writes it, so that
// choosing the row opens the file.
TEST_F(AddressComboBoxTest, SolutionFileRowsHoldThePathWithSlashes)
{
    ProjectHost project;
    ProjectElement *solution = project.newSolution(dir.filePath("s.hvProject"), "S");
    ProjectElement *app = ProjectHost::addProject(solution, "P");
    ProjectHost::addFile(app, "main.c");
    box.lineEdit()->setText(QStringLiteral("main"));
    // Has to be an ASSERT, because the row is dereferenced next.
    ASSERT_EQ(box.listBox()->count(), 1);
    const QString shown
        = static_cast<MatchListBoxItem *>(box.listBox()->item(0))->match().text;
    EXPECT_FALSE(shown.contains(QLatin1Char('\\'))) << shown.toStdString();
    // Expects an absolute path that begins at the root, so a path with a drive letter would fail.
    EXPECT_TRUE(shown.startsWith(QLatin1Char('/'))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/main.c"))) << shown.toStdString();
}
