#include "testidewindow.h"

#include "common/testsupport.h"
#include "common/whenmodal.h"
#include "foundation/directories.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listviewitem.h"
#include "mainwindow/keyboardmapdialog.h"
#include "mainwindow/zorvanaction.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(IdeCommands, KeyboardMapsAppliedInstallationThenUser)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    QTemporaryDir dir;
    const QString previousInstallation = installationDirectory();
    QDir().mkpath(dir.filePath("install/bin"));
    setInstallationDirectories(dir.filePath("install/bin/ide"), 1);
    qputenv("TAMSOLIN_ROOT_USER_DIR", dir.filePath("user").toLocal8Bit());
    clearRootUserDirectoryCache();
    ZorvanAction *close = window.windowCommand("WindowCloseAll");
    ZorvanAction *sort = window.windowCommand("WindowSortTabs");
    testsupport::writeFile(dir.filePath("install/bin/keyboard.xml"),
                           "<keyboard><item name=\"WindowCloseAll\"><key>Ctrl+Shift+W</key></item>"
                           "<item name=\"WindowSortTabs\"><key>F7</key></item></keyboard>");
    QDir().mkpath(QFileInfo(userKeyboardMapFile()).absolutePath());
    testsupport::writeFile(userKeyboardMapFile(),
                           "<keyboard><item name=\"WindowSortTabs\"><key>F8</key>"
                           "<alt>Ctrl+F8</alt></item></keyboard>");
    window.applyKeyboardMaps();
    EXPECT_EQ(close->accel(), QKeySequence("Ctrl+Shift+W"));
    EXPECT_EQ(sort->accel(), QKeySequence("F8"));
    EXPECT_EQ(sort->alternateAccel(), QKeySequence("Ctrl+F8"));

    QStringList commands;
    WhenModal<KeyboardMapDialog> reader([&](KeyboardMapDialog *dialog) {
        for (Q3ListViewItem *item = dialog->listView()->firstChild(); item;
             item = item->nextSibling())
            commands.append(item->text(0).trimmed() + '=' + item->text(2));
        dialog->accept();
    });
    window.keyboardMapClicked();
    EXPECT_TRUE(commands.contains("WindowSortTabs="
                                  + QKeySequence("Ctrl+F8").toString(QKeySequence::NativeText)));
    EXPECT_TRUE(commands.contains("WindowSortTabs=" + QKeySequence("F8").toString(QKeySequence::NativeText)));
    qunsetenv("TAMSOLIN_ROOT_USER_DIR");
    clearRootUserDirectoryCache();
    setInstallationDirectories((previousInstallation.isEmpty() ? QStringLiteral("/nonexistent-installation") : previousInstallation) + "/ide", 0);
}

} // namespace
