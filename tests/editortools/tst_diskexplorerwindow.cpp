/*
 * Checks a folder browsing window and the tree rows it is built from against real files in
 * temporary folders. The window tests share a fixture that builds a small folder tree. They drive
 * the window by path, by index or through its actions, then compare the current path, the history
 * lists and the listed rows. The row tests need no window: they fill a bare list view through
 * populateFolder and inspect the items. Order matters within a test, since later expectations rest
 * on the history left by earlier steps.
 */
#include "editortools/diskexplorerwindow.h"
#include "editortools/filesystemitem.h"

#include "common/testsupport.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listview.h"
#include "mainwindow/zorvanaction.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Googletest builds a new fixture for each test, so history, filters and files never carry over.
// The window member is constructed before SetUp runs, so the sample folders do not exist yet at
// that moment; tests navigate to them afterwards.
class DiskExplorerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test runs against a missing folder.
        ASSERT_TRUE(dir.isValid());
        for (const char *folder : {"F1", "F2", "F3", "files", "files/deeper"})
            QDir(dir.path()).mkpath(folder);
        // The sizes 300, 20 and 1 differ so that sorting by size has exactly one right order for
        // the files.
        testsupport::writeFile(dir.filePath("F1/big.bin"), QByteArray(300, 'x'));
        testsupport::writeFile(dir.filePath("F1/small.c"), "x");
        testsupport::writeFile(dir.filePath("F1/mid.h"), QByteArray(20, 'x'));
        QDir(dir.filePath("F1")).mkpath("sub");
        testsupport::writeFile(dir.filePath("F2/only.txt"), "x");
        // The link points to a folder, so the size test expects it among the folders, not the
        // files.
        QFile::link(dir.filePath("F3"), dir.filePath("F1/link"));
    }
    // Cleaned so that the result can be compared as a plain string with the paths the window
    // reports.
    QString f(const char *name) const { return QDir::cleanPath(dir.filePath(name)); }
    // Collects column 0 in sibling order, so the result shows the sorting as well as the contents.
    QStringList listed() const
    {
        QStringList names;
        for (Q3ListViewItem *row = window.fileList()->firstChild(); row; row = row->nextSibling())
            names << row->text(0);
        return names;
    }
    // Declared before the window, so it is destroyed after it and the folder outlives its user.
    QTemporaryDir dir;
    DiskExplorerWindow window;
};

TEST_F(DiskExplorerTest, BackMultipleAndTheForwardMenu)
{
    window.forwardToFolder(f("F1"));
    window.forwardToFolder(f("F2"));
    window.forwardToFolder(f("F3"));
    // The back list runs newest first. Only two entries are compared, so older history may follow
    // them.
    EXPECT_EQ(window.backList().mid(0, 2), (QStringList{f("F2"), f("F1")}));
    // The index counts from 0 in the back list: 0 would be F2, so 1 skips it and lands on F1.
    window.backMultiple(1);
    EXPECT_EQ(window.currentPath(), f("F1"));
    // The forward list keeps its nearest entry last, while the menu below shows the nearest first.
    // Entry 1 of the menu is therefore F3, the first in the list.
    EXPECT_EQ(window.forwardList(), (QStringList{f("F3"), f("F2")}));
    EXPECT_TRUE(window.forwardAction()->isEnabled());
    // Called by hand because the menu is never popped up here; its entries are read right after.
    window.forwardMenuAboutToShow();
    const QList<QAction *> entries = window.forwardMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries.at(0)->text().endsWith("F2"));
    EXPECT_TRUE(entries.at(1)->text().endsWith("F3"));
    entries.at(1)->trigger(); // forwardMultiple(1)
    EXPECT_EQ(window.currentPath(), f("F3"));

    // A new folder after stepping back empties the forward list.
    window.back();
    window.forwardToFolder(f("files"));
    EXPECT_TRUE(window.forwardList().isEmpty());
    // Going to the current folder records nothing.
    const qsizetype before = window.backList().size();
    window.forwardToFolder(f("files"));
    EXPECT_EQ(window.backList().size(), before);
}

TEST_F(DiskExplorerTest, TwoVisitsAddOneLocationEntry)
{
    const int before = window.locationCombo()->count();
    window.forwardToFolder(f("F1"));
    window.forwardToFolder(f("F2"));
    window.forwardToFolder(f("F1"));
    // Three visits cover two distinct folders, so the count grows by 2.
    EXPECT_EQ(window.locationCombo()->count(), before + 2);
    EXPECT_EQ(window.locationPaths().size(), window.locationCombo()->count());
    // New locations are appended in visiting order: F1 sits at index before and F2 at before + 1.
    window.volumeActivated(before + 1);
    EXPECT_EQ(window.currentPath(), f("F2"));
}

TEST_F(DiskExplorerTest, SizeOrderKeepsFoldersFirstAscendingAndLastDescending)
{
    window.forwardToFolder(f("F1"));
    window.fileList()->setSorting(1, true);
    window.fileList()->sort();
    const QStringList ascending = listed();
    // Rows 0 and 1 are the two folders, whose mutual order is left open; the files follow as 1, 20
    // and 300 bytes.
    EXPECT_EQ(ascending.mid(2), (QStringList{"small.c", "mid.h", "big.bin"}));
    QStringList folders = ascending.mid(0, 2);
    folders.sort();
    EXPECT_EQ(folders, (QStringList{"link", "sub"}));
    window.fileList()->setSorting(1, false);
    window.fileList()->sort();
    const QStringList descending = listed();
    EXPECT_EQ(descending.mid(0, 3), (QStringList{"big.bin", "mid.h", "small.c"}));
    EXPECT_TRUE(descending.mid(3).contains("sub"));
}

TEST_F(DiskExplorerTest, FiltersKeepMatchingFilesAndFolders)
{
    window.forwardToFolder(f("F1"));
    const QStringList filters = window.fileFilterList();
    int cAndH = -1;
    // A filter entry holds its patterns after the first '|', separated by ';'. The index found
    // serves both filterSelected and the menu, which must keep the same order.
    for (int i = 0; i < filters.size(); ++i)
        if (filters.at(i).section('|', 1).split(';').contains("*.c"))
            cAndH = i;
    ASSERT_GE(cAndH, 0);
    window.filterSelected(cAndH);
    EXPECT_TRUE(listed().contains("small.c"));
    EXPECT_FALSE(listed().contains("big.bin"));
    EXPECT_TRUE(listed().contains("sub"));
    EXPECT_TRUE(window.filterMenu()->actions().at(cAndH)->isChecked());
    EXPECT_FALSE(window.filterMenu()->actions().at(0)->isChecked());
    window.filterSelected(0); // "*": all files
    EXPECT_TRUE(window.nameFilters().isEmpty());
    EXPECT_TRUE(listed().contains("big.bin"));
}

TEST_F(DiskExplorerTest, UpFromTheRootShowsTheComputer)
{
    window.forwardToFolder(QStringLiteral("/"));
    EXPECT_TRUE(window.upAction()->isEnabled());
    window.up();
    // The computer level has its own path, "//", distinct from the root folder "/".
    EXPECT_EQ(window.currentPath(), "//");
    EXPECT_FALSE(window.upAction()->isEnabled());
    EXPECT_EQ(window.locationCombo()->currentText(), "Computer");
    ASSERT_NE(window.fileList()->firstChild(), nullptr);
    EXPECT_TRUE(window.fileList()->firstChild()->text(0).endsWith("(/)"));
    EXPECT_EQ(window.folderTree()->selectedItem(), window.rootItem());
}

TEST_F(DiskExplorerTest, ToolBarCommandsAreIdeCommands)
{
    const QToolBar *tools = window.findChild<QToolBar *>();
    ASSERT_NE(tools, nullptr);
    QStringList names;
    for (QAction *action : tools->actions()) {
        auto *command = qobject_cast<ZorvanAction *>(action);
        // Stops before the next line would dereference a null command.
        ASSERT_NE(command, nullptr) << action->text().toStdString();
        names << command->text();
    }
    EXPECT_EQ(names, (QStringList{"Back", "Forward", "Up", "Refresh", "Folders", "Filter"}));
    EXPECT_EQ(window.backAction()->menu(), window.backMenu());
    EXPECT_EQ(window.forwardAction()->menu(), window.forwardMenu());
    EXPECT_EQ(window.filterAction()->menu(), window.filterMenu());

    // Activated as a menu or key would, each runs its command.
    window.forwardToFolder(f("F1"));
    window.forwardToFolder(f("F2"));
    window.backAction()->activate();
    EXPECT_EQ(window.currentPath(), f("F1"));
    window.forwardAction()->activate();
    EXPECT_EQ(window.currentPath(), f("F2"));
    window.upAction()->activate();
    EXPECT_EQ(window.currentPath(), QDir::cleanPath(dir.path()));
    // The forward step used up F2, the only entry, and going up adds none.
    EXPECT_FALSE(window.forwardAction()->isEnabled());

    testsupport::writeFile(dir.filePath("late.txt"), "x");
    EXPECT_FALSE(listed().contains("late.txt"));
    window.refreshAction()->activate();
    EXPECT_TRUE(listed().contains("late.txt"));

    // isVisible is true only when the parent window is shown too, so the folder tree checks need
    // this.
    window.show();
    ASSERT_TRUE(window.foldersAction()->isOn());
    // Its tool button turns it over.
    window.foldersAction()->trigger();
    EXPECT_FALSE(window.foldersAction()->isOn());
    EXPECT_FALSE(window.folderTree()->isVisible());
    window.foldersAction()->trigger();
    EXPECT_TRUE(window.folderTree()->isVisible());
}

TEST_F(DiskExplorerTest, TreeFollowsTheCurrentFolder)
{
    window.forwardToFolder(f("files/deeper"));
    Q3ListViewItem *selected = window.folderTree()->selectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(0), "deeper");
    EXPECT_EQ(selected->parent()->text(0), "files");
}

TEST(FileSystemItem, AFolderOfFilesOnlyLosesItsExpandMarkOnceOpened)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("onlyfiles");
    testsupport::writeFile(dir.filePath("onlyfiles/a.c"), "x");
    ZorvanListView tree;
    tree.addColumn("Folders");
    // The last argument picks the mode: 1 lists folders only, 0 lists files as well.
    populateFolder(&tree, nullptr, dir.path(), 1);
    auto *item = dynamic_cast<FileSystemItem *>(tree.firstChild());
    ASSERT_NE(item, nullptr);
    // Called directly because the tree is never shown; the expand mark is checked after it.
    item->setup();
    EXPECT_TRUE(item->isExpandable());
    item->setOpen(true);
    EXPECT_FALSE(item->isExpandable());
    EXPECT_FALSE(item->isOpen());
    // A second setup must not bring the mark back once opening has found no subfolders.
    item->setup();
    EXPECT_FALSE(item->isExpandable());
}

TEST(FileSystemItem, TreeModeListsFoldersAndFollowsLinksToThem)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("real");
    testsupport::writeFile(dir.filePath("file.txt"), "x");
    QFile::link(dir.filePath("real"), dir.filePath("linked"));
    QFile::link(dir.filePath("file.txt"), dir.filePath("filelink"));
    ZorvanListView tree;
    tree.addColumn("Folders");
    populateFolder(&tree, nullptr, dir.path(), 1);
    QStringList names;
    for (Q3ListViewItem *row = tree.firstChild(); row; row = row->nextSibling())
        names << row->text(0);
    EXPECT_EQ(names, (QStringList{"linked", "real"}));

    Q3ListView list;
    list.addColumn("Name");
    populateFolder(&list, nullptr, dir.path(), 0);
    int rows = 0;
    for (Q3ListViewItem *row = list.firstChild(); row; row = row->nextSibling())
        ++rows;
    // Both real entries and both links count, with no rows for "." and "..".
    EXPECT_EQ(rows, 4);
}

} // namespace
