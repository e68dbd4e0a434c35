/*
 * Follows the picture of one folder item in column 0 as it is closed, opened and kept open; the
 * view is never shown.
 */
#include "gui/images/imagecatalogue.h"
#include "gui/lists/simplefolderitem.h"
#include "gui/lists/zorvanlistview.h"

#include <gtest/gtest.h>

TEST(SimpleFolderItem, PictureFollowsTheOpenStateUnlessKeptOpen)
{
    ZorvanListView view;
    view.addColumn(QStringLiteral("Name"));
    view.addColumn(QStringLiteral("Count"));
    SimpleFolderItem folder(&view, nullptr, QStringLiteral("Sources"));
    new ZorvanListViewItem(&folder, nullptr, QStringLiteral("main.c"));
    EXPECT_EQ(folder.text(0), QStringLiteral("Sources"));
    EXPECT_EQ(folder.pixmap(0), folderPixmap());
    EXPECT_EQ(folder.pixmap(1), nullptr);
    folder.setOpen(true);
    EXPECT_EQ(folder.pixmap(0), openFolderPixmap());

    folder.setOpen(false);
    folder.setKeepOpen(true);
    EXPECT_TRUE(folder.isOpen());
    EXPECT_EQ(folder.pixmap(0), nullptr);
    // Keeping open wins over closing: the request is ignored and the item still reports itself
    // open.
    folder.setOpen(false);
    EXPECT_TRUE(folder.isOpen());
}
