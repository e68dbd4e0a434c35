/*
 * Drives a HistoryWindow over a HistoryManager that records nothing beforehand, then checks the
 * store, the rows of the view or both. The window stays hidden unless a test shows it; while
 * hidden it merely marks a refill as pending, which several tests use to see what a row displays
 * before it is rebuilt. Message boxes and dialogs are answered by helpers that must be in place
 * before the command runs, because the command waits for its answer. The last tests cover presses
 * on the rating and pushpin cells and the context menu with its tools.
 */
#include "editortools/historywindow.h"

#include "editortools/bookmarkeditdialog.h"

#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/hyperlinklistviewitem.h"
#include "gui/zorvancombobox.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanwindow.h"
#include "gui/qt3/q3header.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class HistoryWindowTest : public ::testing::Test
{
protected:
    // Gives each entry as location:line, sorted as text, so that the expected lists do not depend
    // on the order in which the history returns them.
    QStringList stored() const
    {
        QStringList out;
        for (const Bookmark &entry : store.history({24, 0, 0}, 100))
            out << QStringLiteral("%1:%2").arg(entry.location()).arg(entry.line());
        out.sort();
        return out;
    }
    // Declared before the window, which keeps its address: members are destroyed in reverse order,
    // so the store outlives the window.
    HistoryManager store{QString()};
    HistoryWindow window{&store};
};

TEST_F(HistoryWindowTest, AutomaticWaypointsReplaceEachOther)
{
    for (const char *file : {"/src/a.c", "/src/b.c", "/src/c.c"}) {
        Bookmark location(QString::fromLatin1(file), 5);
        window.recordWaypoint(location);
    }
    // None of the three is pinned, so each new waypoint takes the place of the one before it and
    // the last alone remains.
    EXPECT_EQ(stored(), QStringList{"/src/c.c:5"});
    EXPECT_EQ(window.selected().location(), "/src/c.c");
}

TEST_F(HistoryWindowTest, SnapPointKeepsItsPlaceAndOnlyMovesWithinItsFile)
{
    Bookmark snap(QStringLiteral("/src/a.c"), 10, -1, QStringLiteral("first"));
    // The pin is what makes this a snap point: a waypoint in another file is then added beside it
    // instead of replacing it.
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
    // Starting at 9 in the cycle 9, 7, 3, the clicks give 7, 3, 9 and 7; the third click shows the
    // wrap from the last key to the first.
    for (int i = 0; i < 4; ++i) {
        window.headerClicked(0);
        primaries.push_back(window.view()->sortKeys().primary);
    }
    EXPECT_EQ(primaries, (std::vector<int>{7, 3, 9, 7}));
    EXPECT_EQ(window.view()->header()->label(0), "Last Visited");
    // Section 2 shows the third group column, 3. The clicks before left the primary key at 7, so
    // the change comes from this click.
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
    // The title is quoted in the question, so it has to be set before the command asks.
    window.setWindowTitle("Waypoints");
    ScriptedAnswers answers("OK");
    window.removeUnpinnedBookmarks();
    ASSERT_EQ(answers.headings, QStringList{"Delete unpinned bookmarks"});
    EXPECT_TRUE(answers.messages.first().contains(
        "Are you sure you wish to delete all unpinned bookmarks from the Waypoints list?"));
    // The answer was OK, so both entries survive because they are pinned and not because the
    // command was cancelled.
    EXPECT_EQ(store.count(), 2);
}

TEST_F(HistoryWindowTest, RemovingAllAsksFirst)
{
    Bookmark entry{QStringLiteral("/a")};
    store.storeEntry(entry);
    {
        // The inner block ends this script before the next one starts, so each command meets a
        // single set of answers.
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
    // Hidden, the window notes that a refill is due and leaves the view empty; showing it and
    // running the event loop brings the row in.
    window.updateHistory();
    EXPECT_TRUE(window.updatePending());
    EXPECT_EQ(window.view()->firstChild(), nullptr);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.updatePending());
    ASSERT_NE(window.view()->firstChild(), nullptr);
    // Refilling the rows does not make any entry the current waypoint.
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
    // Sent straight to the view, so the hidden window needs no keyboard focus. The row must be
    // selected first, since the rating goes to the selection.
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    QApplication::sendEvent(window.view(), &three);
    EXPECT_EQ(store.entries().first().rating(), 3);
    // Hidden, the window refills later: the row shows the new stars at once.
    EXPECT_EQ(window.view()->firstChild()->pixmap(1), threeStarsPixmap());
    // A store that records nothing keeps the row as it was.
    store.setRecording(false);
    window.setRating(5);
    EXPECT_EQ(window.view()->firstChild()->pixmap(1), threeStarsPixmap());
}

TEST_F(HistoryWindowTest, EditingAnEntryReplacesItInTheStore)
{
    for (const char *file : {"/a", "/b"}) {
        Bookmark entry(QString::fromLatin1(file), -1, -1, QStringLiteral("old"));
        store.storeEntry(entry);
    }
    window.setGroupColumns({1, 3});
    window.setGroupSortKeys({0, 1, 0});
    window.groupView();
    window.show();
    Q3ListViewItem *rowB = window.view()->firstChild();
    // With a primary key of 0 the top rows are entries, so rowEntry() gives a bookmark for each; a
    // heading row would give null here.
    while (rowB && HistoryListView::rowEntry(rowB)->location() != "/b")
        rowB = rowB->nextSibling();
    ASSERT_NE(rowB, nullptr);
    // Copied before the edit, so the later comparison does not depend on the row still existing
    // once the view is refilled.
    const QUuid idB = HistoryListView::rowEntry(rowB)->uuid();
    window.view()->setCurrentItem(rowB);

    QWidget *parent = nullptr;
    // Set up before editBookmark(), which does not return until the dialog closes. The parent is
    // noted inside the callback, while the dialog is certain to exist.
    WhenModal<BookmarkEditDialog> edit([&](BookmarkEditDialog *dialog) {
        parent = dialog->parentWidget();
        EXPECT_EQ(dialog->urlEdit()->text(), "/b");
        dialog->titleEdit()->setText("renamed");
        dialog->ratingCombo()->setCurrentIndex(4);
        dialog->accept();
    });
    window.editBookmark();
    EXPECT_EQ(edit.seen, 1);
    EXPECT_EQ(parent, &window);
    ASSERT_EQ(store.count(), 2);
    for (const Bookmark &entry : store.entries()) {
        // The location is left unedited, so it tells the two entries apart: /b takes the new title
        // and rating under its old id, and /a keeps "old" and 0.
        const bool edited = entry.location() == "/b";
        EXPECT_EQ(entry.title(), edited ? "renamed" : "old") << entry.location().toStdString();
        EXPECT_EQ(entry.rating(), edited ? 4 : 0);
        if (edited)
            EXPECT_EQ(entry.uuid(), idB);
    }
}

TEST_F(HistoryWindowTest, EditingWithoutAnEntryRowOpensNoDialog)
{
    Bookmark entry(QStringLiteral("/a"), -1, -1, QStringLiteral("t"));
    entry.setCategory(QStringLiteral("Tools"));
    store.storeEntry(entry);
    window.setGroupColumns({1});
    window.setGroupSortKeys({9, 1, 0});
    window.groupView();
    window.show();
    // A primary key of 9 puts the entry under a heading for its category. That heading is the
    // first row and has no bookmark behind it.
    Q3ListViewItem *heading = window.view()->firstChild();
    ASSERT_NE(heading, nullptr);
    ASSERT_EQ(HistoryListView::rowEntry(heading), nullptr);
    window.view()->setCurrentItem(heading);
    // Should a dialog open after all, it is rejected at once, so the test fails on the count
    // instead of waiting for input.
    WhenModal<BookmarkEditDialog> edit([](BookmarkEditDialog *dialog) { dialog->reject(); });
    window.editBookmark();
    // The command runs its dialog before it returns; none opened, nor was
    // one left open.
    EXPECT_EQ(edit.seen, 0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<BookmarkEditDialog *>(widget), nullptr);
    EXPECT_EQ(store.entries().first().title(), "t");
}

// One case of CellPresses. Each starts from an unpinned entry rated 1, which is why the pushpin
// cases expect the rating to stay 1.
struct PressRow
{
    const char *name;
    int column;                 // 1 the rating strip, 2 the pushpin
    std::vector<int> presses;   // x from the start of header section 1
    // A function instead of a picture: it is called in the test body, so building the table
    // creates no QPixmap, which needs a running QGuiApplication.
    const QPixmap *(*picture)(); // what the pressed cell then shows
    int rating;
    bool pinned;
};

class CellPresses : public HistoryWindowTest, public ::testing::WithParamInterface<PressRow>
{
};

TEST_P(CellPresses, ShowTheNewStateBeforeTheRefill)
{
    const PressRow &row = GetParam();
    Bookmark entry{QStringLiteral("/a")};
    entry.setRating(1);
    store.storeEntry(entry);
    window.setGroupColumns({1, 3, 10});
    window.setGroupSortKeys({0, 1, 0});
    window.groupView();
    // Hidden, the window refills later, so the pressed row stays and its
    // cell must show the change by itself.
    auto *link = dynamic_cast<HyperlinkListViewItem *>(window.view()->firstChild());
    ASSERT_NE(link, nullptr);
    for (int x : row.presses) {
        // Measured from the header because section widths may vary. itemPressed() takes a global
        // position, hence the mapping; the column is passed separately, so pushpin cases can use x
        // = 0.
        const int at = window.view()->header()->sectionPos(1) + x;
        window.itemPressed(link, window.mapToGlobal(QPoint(at, 0)), row.column);
    }
    EXPECT_TRUE(window.updatePending());
    EXPECT_EQ(link->pixmap(row.column), row.picture());
    const Bookmark stored = store.entries().first();
    EXPECT_EQ(stored.rating(), row.rating);
    EXPECT_EQ(stored.isPinned(), row.pinned);
}

// Positions beyond the strip are held to its ends: -10 gives no stars and 400 gives five. A second
// press on the pushpin undoes the first.
INSTANTIATE_TEST_SUITE_P(Rows, CellPresses,
    ::testing::Values(PressRow{"RatingFortyPixelsIn", 1, {40}, &twoStarsPixmap, 2, false},
        PressRow{"RatingLeftOfTheStrip", 1, {-10}, &unratedPixmap, 0, false},
        PressRow{"RatingFarRight", 1, {400}, &fiveStarsPixmap, 5, false},
        PressRow{"PinOnce", 2, {0}, &pinnedPixmap, 1, true},
        PressRow{"PinTwice", 2, {0, 0}, &unpinnedPixmap, 1, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Records where the tools are aimed.
class ToolTargetWindow : public ZorvanWindow
{
public:
    void setContextLocation(const Bookmark &location) override { targets << location.location(); }
    QStringList targets;
};

// Separators become "--", so that their place in the menu is compared as well.
QStringList menuTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

TEST_F(HistoryWindowTest, AnEntrysMenuOffersTheToolsAimedAtIt)
{
    for (const char *file : {"/a", "/b"}) {
        Bookmark entry{QString::fromLatin1(file)};
        store.storeEntry(entry);
    }
    window.setGroupColumns({1});
    window.setGroupSortKeys({0, 1, 0});
    window.groupView();
    // The host is not handed to the window; the context menu has to find it and its tools by
    // itself.
    ToolTargetWindow host;
    host.toolsContextMenu()->addAction(QStringLiteral("Lint"));
    Q3ListViewItem *row = window.view()->firstChild()->nextSibling();
    ASSERT_NE(row, nullptr);
    const QString address = HistoryListView::rowEntry(row)->location();

    std::unique_ptr<ZorvanPopupMenu> menu = window.createContextMenu(row);
    EXPECT_EQ(menuTexts(*menu), (QStringList{"&Open", "&Edit...", "Open Wit&h", "&Remove", "--",
                                    "Remove &All", "Remove &Unpinned"}));
    // Building the menu already aims the tools, once, before any command in it is chosen.
    EXPECT_EQ(host.targets, QStringList{address});
    // The submenu is the host's own menu and not a copy, so whatever is added to the host's menu
    // appears here too.
    EXPECT_EQ(menu->actions().at(2)->menu(), host.toolsContextMenu());
    EXPECT_EQ(menuTexts(*host.toolsContextMenu()), QStringList{"Lint"});

    // The menu of the empty list aims no tools.
    std::unique_ptr<ZorvanPopupMenu> empty = window.createContextMenu(nullptr);
    EXPECT_EQ(menuTexts(*empty), (QStringList{"--", "Remove &All", "Remove &Unpinned"}));
    EXPECT_EQ(host.targets.size(), 1);
}

} // namespace
