/*
 * Checks that the debug search path dialog shows the lists, mappings and option it was built with,
 * and hands back the edited values once its first button is clicked. The fixture builds a new
 * dialog for each test, which works on the child widgets directly and then reads the outcome
 * through the dialog's getters.
 */
#include "debugviews/debugsearchpathdialog.h"
#include "projectwindow/pathmapedit.h"
#include "projectwindow/qpathlistedit.h"

#include "common/qtprinters.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

PathMap sampleMap()
{
    PathMap map;
    map.fileMappings.insert(Path("/build/src/main.c"), Path("/home/ann/src/main.c"));
    // A mapping to an empty path still counts as a mapping, so this map gives the dialog three
    // rows: two files and one directory.
    map.fileMappings.insert(Path("/build/src/gone.c"), Path());
    map.directoryMappings.append({ QStringList { "", "build", "lib" }, QStringList { "", "home", "ann", "lib" } });
    return map;
}

class DebugSearchPathTest : public testing::Test
{
protected:
    DebugSearchPathDialog dialog { { "/usr/src", "/opt/src" }, { "../common" }, sampleMap(), false };
};

TEST_F(DebugSearchPathTest, ShowsTheListsTheMapAndTheOption)
{
    EXPECT_EQ(dialog.globalPaths(), QStringList({ "/usr/src", "/opt/src" }));
    EXPECT_EQ(dialog.sessionPaths(), QStringList({ "../common" }));
    EXPECT_EQ(dialog.globalPathEdit()->label()->text(), "&Global Search Path:");
    EXPECT_EQ(dialog.mapEdit()->childCount(), 3);
    EXPECT_FALSE(dialog.useMatchingRootDirectories());
}

TEST_F(DebugSearchPathTest, OkHandsBackBothListsTheEditedMapAndTheOption)
{
    // The blank line in the middle and the line feed at the end must not become entries: this text
    // yields two paths, not four.
    dialog.globalPathEdit()->textEdit()->setPlainText("/usr/src\n\n/srv/src\n");
    dialog.sessionPathEdit()->textEdit()->setPlainText("");
    // Rows go by path, not by order of insertion, so "/build/src/gone.c" comes before
    // "/build/src/main.c" and is the one deleted.
    dialog.mapEdit()->setCurrentItem(dialog.mapEdit()->firstChild());
    dialog.mapEdit()->deleteCurrentMapping();
    dialog.matchingRootsBox()->setChecked(true);
    dialog.button(0)->click();
    EXPECT_EQ(dialog.result(), int(ZorvanDialog::Ok));
    EXPECT_EQ(dialog.globalPaths(), QStringList({ "/usr/src", "/srv/src" }));
    EXPECT_TRUE(dialog.sessionPaths().isEmpty());
    // The first row is the first file mapping in path order.
    EXPECT_EQ(dialog.pathMap().fileMappings.keys(), QList<Path>({ Path("/build/src/main.c") }));
    EXPECT_EQ(dialog.pathMap().directoryMappings, sampleMap().directoryMappings);
    EXPECT_TRUE(dialog.useMatchingRootDirectories());
}

TEST_F(DebugSearchPathTest, CancelIsNotOk)
{
    dialog.button(1)->click();
    EXPECT_NE(dialog.result(), int(ZorvanDialog::Ok));
}

} // namespace
