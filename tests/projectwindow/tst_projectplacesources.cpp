/*
 * Checks that ProjectPlaceSources reads recent files from the stored file history, newest visit
 * first and cut to the requested count.
 */
#include "editortools/historymanager.h"
#include "projectwindow/projectplacesources.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// The open dialogs' recent places: the latest visits first, as many as asked.
TEST(ProjectPlaceSources, RecentFilesAreTheLatestVisitsFirst)
{
    HistoryManager files(QString::fromLatin1(fileHistoryName));
    const QDateTime start(QDate(2025, 2, 3), QTime(17, 45, 10));
    // The visits are one minute apart, f0 the oldest and f3 the newest, so asking for three must
    // leave out f0.
    for (int i = 0; i < 4; ++i) {
        Bookmark entry(QStringLiteral("/src/f%1.c").arg(i), -1, -1, QStringLiteral("f%1").arg(i));
        entry.setLastVisited(start.addSecs(i * 60));
        files.storeEntry(entry);
    }
    const ProjectPlaceSources sources;
    const QList<Bookmark> recent = sources.recentFiles(3);
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent[0].location(), "/src/f3.c");
    EXPECT_EQ(recent[1].location(), "/src/f2.c");
    EXPECT_EQ(recent[2].location(), "/src/f1.c");
    EXPECT_TRUE(sources.recentProjects(3).isEmpty());
}

} // namespace
