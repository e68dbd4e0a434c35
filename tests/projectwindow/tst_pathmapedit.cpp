/*
 * Checks the path-map editor through the rows it lists and the map it hands back, for showing,
 * deleting one row and deleting the lot. The editor works on its own copy, so the map it was given
 * must stay unchanged.
 */
#include "gui/qt3/q3listviewitem.h"
#include "projectwindow/pathmapedit.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

QStringList rowTexts(const PathMapEdit &edit)
{
    QStringList rows;
    for (Q3ListViewItem *item = edit.firstChild(); item; item = item->nextSibling())
        rows << item->text(0) + QLatin1Char(' ') + item->text(1) + QLatin1Char(' ')
                        + item->text(2);
    return rows;
}

// main.c goes in before gone.c but is listed after it, as file mappings come in key order;
// directory mappings keep the order they were appended in. An empty target path marks a file as
// not existing.
PathMap sampleMap()
{
    PathMap map;
    map.fileMappings.insert(Path("/build/main.c"), Path("/home/ann/main.c"));
    map.fileMappings.insert(Path("/build/gone.c"), Path());
    map.directoryMappings.append({ { "", "Work", "Src" }, { "", "src" } });
    map.directoryMappings.append({ { "", "Work", "Lib" }, { "", "lib" } });
    return map;
}

TEST(PathMapEdit, ListsFileMappingsThenDirectoryMappings)
{
    PathMapEdit edit(sampleMap());
    EXPECT_EQ(rowTexts(edit), QStringList({ "/build/gone.c -> [File does not exist]",
                                            "/build/main.c -> /home/ann/main.c",
                                            "/Work/Src -> /src", "/Work/Lib -> /lib" }));
    EXPECT_EQ(PathMapEdit(PathMap()).childCount(), 0);
}

TEST(PathMapEdit, DeleteOnADirectoryRowRemovesOnlyIt)
{
    PathMapEdit edit(sampleMap());
    edit.show();
    // Two file rows come first, so the fourth row is the second directory mapping.
    Q3ListViewItem *row = edit.firstChild()->nextSibling()->nextSibling()->nextSibling();
    ASSERT_EQ(row->text(0), QStringLiteral("/Work/Lib"));
    edit.setCurrentItem(row);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.pathMap().fileMappings.size(), 2);
    ASSERT_EQ(edit.pathMap().directoryMappings.size(), 1);
    EXPECT_EQ(edit.pathMap().directoryMappings.first().first.join('/'), QStringLiteral("/Work/Src"));
    EXPECT_EQ(edit.childCount(), 3);
}

TEST(PathMapEdit, TheOwnersMapStaysUntilItCopiesTheEditBack)
{
    const PathMap owners = sampleMap();
    PathMapEdit edit(owners);
    edit.deleteAllMappings();
    EXPECT_EQ(edit.childCount(), 0);
    EXPECT_TRUE(edit.pathMap().fileMappings.isEmpty());
    EXPECT_EQ(owners, sampleMap());
    // With no rows left, both kinds of delete must do nothing.
    edit.deleteAllMappings();
    edit.deleteCurrentMapping();
    EXPECT_EQ(edit.childCount(), 0);
}

} // namespace
