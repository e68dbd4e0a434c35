#include "editortools/historywindow.h"

#include "common/scriptedanswers.h"
#include "gui/qt3/q3header.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

class HistoryWindowTest : public ::testing::Test
{
protected:
    QStringList stored() const
    {
        QStringList out;
        for (const Bookmark &entry : store.history({24, 0, 0}, 100))
            out << QStringLiteral("%1:%2").arg(entry.location()).arg(entry.line());
        out.sort();
        return out;
    }
    HistoryManager store{QString()};
    HistoryWindow window{&store};
};

TEST_F(HistoryWindowTest, AutomaticWaypointsReplaceEachOther)
{
    for (const char *file : {"/src/a.c", "/src/b.c", "/src/c.c"}) {
        Bookmark location(QString::fromLatin1(file), 5);
        window.recordWaypoint(location);
    }
    EXPECT_EQ(stored(), QStringList{"/src/c.c:5"});
    EXPECT_EQ(window.selected().location(), "/src/c.c");
}

TEST_F(HistoryWindowTest, SnapPointKeepsItsPlaceAndOnlyMovesWithinItsFile)
{
    Bookmark snap(QStringLiteral("/src/a.c"), 10, -1, QStringLiteral("first"));
    snap.setPinned(true);
    store.storeEntry(snap);
    window.selectItem(snap);
    Bookmark inB(QStringLiteral("/src/b.c"), 3);
    window.recordWaypoint(inB);
    EXPECT_EQ(stored(), (QStringList{"/src/a.c:10", "/src/b.c:3"}));

    // Back at the snap point, a move in its file updates it in place.
    window.selectItem(snap);
    Bookmark inA(QStringLiteral("/src/a.c"), 20, -1, QStringLiteral("moved"));
    window.recordWaypoint(inA);
    EXPECT_EQ(stored(), (QStringList{"/src/a.c:20", "/src/b.c:3"}));
    const QList<Bookmark> all = store.history({24, 0, 0}, 100);
    EXPECT_EQ(all.first().title(), "moved");
    EXPECT_EQ(window.selected().line(), 10); // the current waypoint stays as it was
}

TEST_F(HistoryWindowTest, HeaderSectionZeroStepsThroughTheGroupingCycle)
{
    window.setGroupColumns({1, 9, 3});
    window.setGroupingCycle({9, 7, 3});
    window.setGroupSortKeys({9, 1, 0});
    window.groupView();
    std::vector<int> primaries;
    for (int i = 0; i < 4; ++i) {
        window.headerClicked(0);
        primaries.push_back(window.view()->sortKeys().primary);
    }
    EXPECT_EQ(primaries, (std::vector<int>{7, 3, 9, 7}));
    EXPECT_EQ(window.view()->header()->label(0), "Last Visited");
    window.headerClicked(2); // a column's own section sorts by it
    EXPECT_EQ(window.view()->sortKeys().primary, 3);
}

TEST_F(HistoryWindowTest, RemovingUnpinnedWhenAllArePinnedAsksAndRemovesNothing)
{
    for (const char *file : {"/a", "/b"}) {
        Bookmark entry{QString::fromLatin1(file)};
        entry.setPinned(true);
        store.storeEntry(entry);
    }
    window.setWindowTitle("Waypoints");
    ScriptedAnswers answers("OK");
    window.removeUnpinnedBookmarks();
    ASSERT_EQ(answers.headings, QStringList{"Delete unpinned bookmarks"});
    EXPECT_TRUE(answers.messages.first().contains(
        "Are you sure you wish to delete all unpinned bookmarks from the Waypoints list?"));
    EXPECT_EQ(store.count(), 2);
}

TEST_F(HistoryWindowTest, RemovingAllAsksFirst)
{
    Bookmark entry{QStringLiteral("/a")};
    store.storeEntry(entry);
    {
        ScriptedAnswers answers("Cancel");
        window.removeAllBookmarks();
        EXPECT_EQ(store.count(), 1);
    }
    ScriptedAnswers answers("OK");
    window.removeAllBookmarks();
    EXPECT_EQ(store.count(), 0);
}

TEST_F(HistoryWindowTest, HiddenWindowRefillsWhenShown)
{
    window.setGroupColumns({1});
    window.setGroupSortKeys({0, 1, 0});
    window.groupView();
    Bookmark entry{QStringLiteral("/a")};
    store.storeEntry(entry);
    window.updateHistory();
    EXPECT_TRUE(window.updatePending());
    EXPECT_EQ(window.view()->firstChild(), nullptr);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.updatePending());
    ASSERT_NE(window.view()->firstChild(), nullptr);
    EXPECT_EQ(window.selected().location(), QString());
}

TEST_F(HistoryWindowTest, DigitKeyRatesTheSelectedRow)
{
    Bookmark entry{QStringLiteral("/a")};
    store.storeEntry(entry);
    window.setGroupColumns({1, 3});
    window.setGroupSortKeys({0, 1, 0});
    window.groupView();
    window.view()->setSelected(window.view()->firstChild(), true);
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    QApplication::sendEvent(window.view(), &three);
    EXPECT_EQ(store.entries().first().rating(), 3);
}

} // namespace
