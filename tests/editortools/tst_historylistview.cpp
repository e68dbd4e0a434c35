/*
 * Checks how a history view turns the entries of a store into rows, and what becomes of those rows
 * when they are opened, rated, dragged, dropped on or lose their store. Tests write entries to the
 * store, then choose a group or flat view with three sort keys, which fills the rows; a non-zero
 * first key adds headings. Openings are caught either by a replaced opener function or by a main
 * window that records what it is asked to do. The later tests change or destroy the store under a
 * filled view, whose rows must stay readable until the next refill.
 */
#include "editortools/historylistview.h"

#include "editortools/historymenu.h"
#include "editortools/historywindow.h"
#include "editortools/rsslistviewitem.h"
#include "common/scriptedanswers.h"
#include "gui/bookmarkdragobject.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3header.h"
#include "mainwindow/zorvanwindow.h"

#include <QApplication>
#include <QDomDocument>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <memory>
#include <gtest/gtest.h>

namespace {

struct Entry
{
    QString url;
    QString title;
    QString category;
    QString content;
};

class HistoryListViewTest : public ::testing::Test
{
protected:
    // Writes to the store and not to the view: rows already shown stay as they are until the view
    // is filled again, so most tests add first and choose the view afterwards.
    void add(const Entry &e)
    {
        Bookmark record(e.url, -1, -1, e.title);
        record.setCategory(e.category);
        record.setContent(e.content);
        store.storeEntry(record);
    }
    // Every row, depth first: its text, indented by depth, headings marked.
    QStringList rows() const
    {
        // Descriptions are recognised by their type first. Of the other rows, one with an entry
        // gives its text, and one without an entry is a heading and gets the "# " mark.
        QStringList out;
        for (Q3ListViewItem *row = view.firstChild(); row; row = row->itemBelow()) {
            QString text = QString(row->depth() * 2, QLatin1Char(' '));
            if (dynamic_cast<RichTextItem *>(row))
                text += "(description)";
            else if (HistoryListView::rowEntry(row))
                text += row->text(0);
            else
                text += "# " + row->text(0);
            out << text;
        }
        return out;
    }
    // The view keeps using the store it is given, so the store is declared first and destroyed
    // last.
    HistoryManager store{QString()};
    HistoryListView view{&store};
};

TEST_F(HistoryListViewTest, GroupsByCategoryWithEntriesByTitle)
{
    add({"/a/1", "zeta", "Tools", ""});
    add({"/a/2", "alpha", "Boards", ""});
    add({"/a/3", "beta", "Tools", ""});
    add({"/a/4", "gamma", "Boards", ""});
    // Key 9 is the category and key 1 the title: entries are grouped by the first key, ordered by
    // the second within a group, and 0 leaves the third unused. The second argument lists the
    // columns to show.
    view.setGroupView({9, 1, 0}, {1, 9});
    EXPECT_EQ(rows(), (QStringList{"# Boards", "  alpha", "  gamma", "# Tools", "  beta", "  zeta"}));
    EXPECT_EQ(view.header()->label(0), "Title");
    EXPECT_EQ(view.columnList(), (QList<int>{1, 9}));
}

TEST_F(HistoryListViewTest, PrimaryKeyZeroHasNoHeadings)
{
    add({"/a/1", "b", "Tools", ""});
    add({"/a/2", "a", "Boards", ""});
    // The two categories differ, but with a first key of 0 they play no part. Only the title
    // orders the rows, so "a" comes first although it was added last.
    view.setGroupView({0, 1, 0}, {1});
    EXPECT_EQ(rows(), (QStringList{"a", "b"}));
}

TEST_F(HistoryListViewTest, AGroupThatComesBackGetsASecondHeading)
{
    // The file column orders by the text after the address's last slash
    // but shows the file of its path, so the shown groups interleave.
    add({"https://h/X?p=/a", "1", "", ""});
    add({"https://h/Y?p=/b", "2", "", ""});
    add({"https://h/X?p=/c", "3", "", ""});
    // The addresses sort by "a", "b", "c", while the file names shown are X, Y, X. A heading is
    // added where the name differs from that of the row before, so X gets two and the sort order
    // is kept.
    view.setGroupView({5, 0, 0}, {1});
    EXPECT_EQ(rows(), (QStringList{"# X", "  1", "# Y", "  2", "# X", "  3"}));
}

TEST_F(HistoryListViewTest, ChangedSortKeysRelabelAndRefill)
{
    add({"/a/1", "b", "Tools", ""});
    add({"/a/2", "a", "Boards", ""});
    view.setGroupView({0, 1, 0}, {1});
    // Changing the keys alone must do both things: name the first column after the new first key
    // and fill the rows again, now under headings.
    view.setSortKeys({9, 1, 0});
    EXPECT_EQ(view.header()->label(0), "Category");
    EXPECT_EQ(rows(), (QStringList{"# Boards", "  a", "# Tools", "  b"}));
}

TEST_F(HistoryListViewTest, FlatViewAddsDescriptionsOnlyForRealContent)
{
    add({"https://n/1", "first", "News", "<p>Body</p>"});
    add({"https://n/2", "second", "News", "<p></p>"});
    add({"https://n/3", "third", "News", "   "});
    view.resize(400, 300);
    view.setFlatView({9, 1, 0});
    // Markup without text and plain blanks both count as no content, so only "first" gets a
    // description row. Headings and entries are on the same level in this view, hence no indent.
    EXPECT_EQ(rows(), (QStringList{"# News", "first", "(description)", "second", "third"}));
}

TEST_F(HistoryListViewTest, SameWidthLaysOutOnce)
{
    add({"https://n/1", "a rather long title that wraps when the view is narrow", "News",
        "<p>Body</p>"});
    view.resize(400, 300);
    view.setFlatView({0, 1, 0});
    // With a first key of 0 there is no heading, so the first row is the entry itself and the row
    // below it is its description.
    auto *feed = dynamic_cast<RSSListViewItem *>(view.firstChild());
    ASSERT_TRUE(feed);
    auto *description = dynamic_cast<RichTextItem *>(feed->itemBelow());
    ASSERT_TRUE(description);
    const int width = view.viewport()->width();
    EXPECT_EQ(feed->laidOutWidth(), width);
    EXPECT_EQ(description->laidOutWidth(), width);
    // Laying out returns whether anything had to be done. The width is the one already used, so
    // both rows report false and keep their layout.
    EXPECT_FALSE(feed->layOut(width));
    EXPECT_FALSE(description->layOut(width));
    const int wideHeight = feed->rowHeight();
    // At 120 pixels the long title needs more lines, so the layout is redone and the row grows
    // taller.
    EXPECT_TRUE(feed->layOut(120));
    EXPECT_GT(feed->rowHeight(), wideHeight);
}

TEST_F(HistoryListViewTest, DigitKeysRateTheSelectedEntry)
{
    add({"/a/1", "only", "", ""});
    view.setGroupView({0, 1, 0}, {1});
    view.setSelected(view.firstChild(), true);
    // The key goes straight to the view with sendEvent, which delivers it at once and needs
    // neither a shown window nor the keyboard focus.
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    QApplication::sendEvent(&view, &three);
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.entries().first().rating(), 3);
}

TEST_F(HistoryListViewTest, OpeningDoesNotCountAVisitAndNewsIsMarked)
{
    add({"https://n/1", "news", "", "<p>x</p>"});
    QList<QPair<QString, bool>> opened;
    // The opener replaces the real opening of an entry. Recording is off while it runs and on
    // again afterwards, which keeps opening an entry from being stored as a visit.
    HistoryListView::setOpener([&](const Bookmark &entry, bool news) {
        EXPECT_FALSE(store.isRecording());
        opened.append({entry.location(), news});
    });
    view.setFlatView({0, 1, 0});
    view.openRSSItem(view.firstChild());
    view.openRSSItem(view.firstChild()->itemBelow()); // a description row opens nothing
    // The opener is shared by all views and refers to locals of this test, so it must be reset
    // before they go.
    HistoryListView::setOpener({});
    EXPECT_TRUE(store.isRecording());
    EXPECT_EQ(opened, (QList<QPair<QString, bool>>{{"https://n/1", true}}));
}

// Records what opened entries ask of the main window; links of either
// origin take the main window's own way, so command links are confirmed.
class OpeningWindow : public ZorvanWindow
{
public:
    // For https addresses the condition is met before confirmLink is reached, so no box appears.
    // Other links are recorded only if the confirmation is answered with yes.
    void focusURL(const QString &link, LinkOrigin origin) override
    {
        // The IDE window asks about command links only.
        if (link.startsWith(QLatin1String("https:"))
            || confirmLink(link, origin, QStringLiteral("run a command")))
            ran << link;
    }
    void locateBookmark(const Bookmark &location) override { located << location.location(); }

    // Followed links and located entries are kept apart, so a test can tell which of the two ways
    // an entry took.
    QStringList ran;
    QStringList located;
};

struct NewsLinkRow
{
    const char *name;
    const char *address;
    QStringList answers; // of the confirmation, none when no box is wanted
    bool runs;
};

class NewsLinks : public HistoryListViewTest, public ::testing::WithParamInterface<NewsLinkRow>
{
};

TEST_P(NewsLinks, GoOutAsUntrustedLinks)
{
    const NewsLinkRow &row = GetParam();
    add({row.address, "news", "", "<p>x</p>"});
    OpeningWindow window;
    ScriptedAnswers answers(row.answers);
    view.setFlatView({0, 1, 0});
    view.openRSSItem(view.firstChild());
    // Gives anything the opening has queued its turn before the results are read.
    QCoreApplication::processEvents();
    // The number of boxes shown must equal the number of scripted answers, so an unexpected
    // question fails as surely as a missing one.
    EXPECT_EQ(answers.headings.size(), row.answers.size());
    EXPECT_EQ(window.ran, row.runs ? QStringList{row.address} : QStringList());
    EXPECT_TRUE(window.located.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, NewsLinks,
    ::testing::Values(NewsLinkRow{"WebAddressOpensUnasked", "https://n/1", {}, true},
        NewsLinkRow{"CommandDeclined", "action:ViewOutput", {"No"}, false},
        NewsLinkRow{"CommandConfirmed", "action:ViewOutput", {"Yes"}, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The address is the command link that needs confirming as news. Opened from a group row it is
// only located: no box appears and nothing is run.
TEST_F(HistoryListViewTest, GroupRowsAreLocatedNotFollowed)
{
    add({"action:ViewOutput", "link", "", ""});
    OpeningWindow window;
    ScriptedAnswers answers(QStringList{});
    view.setGroupView({0, 1, 0}, {1});
    view.openRSSItem(view.firstChild());
    EXPECT_TRUE(answers.headings.isEmpty());
    EXPECT_TRUE(window.ran.isEmpty());
    EXPECT_EQ(window.located, QStringList{"action:ViewOutput"});
}

// Entries of a store that holds outside links (a feed store) open untrusted
// whichever way they are opened; other stores' entries are located.
struct OutsideRoad
{
    const char *name;
    int road; // 0 a group row, 1 the history menu, 2 the history window
    bool fromFeed; // the store took a feed, else it was told
    bool outside;
};

class OutsideLinks : public HistoryListViewTest, public ::testing::WithParamInterface<OutsideRoad>
{
};

TEST_P(OutsideLinks, OpenAsTheStoreSays)
{
    const OutsideRoad &c = GetParam();
    // A store comes to hold outside links in two ways, by loading a feed or by being told. The
    // feed brings its own entry, so either branch leaves exactly one.
    if (c.fromFeed) {
        QDomDocument feed;
        feed.setContent(QStringLiteral("<rss><channel><title>Board</title><item><title>link</title>"
                                       "<link>action:ViewOutput</link></item></channel></rss>"));
        store.loadFeed(feed);
    } else {
        add({"action:ViewOutput", "link", "", ""});
        store.setHoldsOutsideLinks(c.outside);
    }
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.holdsOutsideLinks(), c.outside);
    QList<QPair<QString, bool>> opened;
    HistoryListView::setOpener([&](const Bookmark &entry, bool untrusted) {
        opened.append({entry.location(), untrusted});
    });
    const HistorySortKeys keys{0, 1, 0};
    // The menu is given the address of the keys, so they are declared before it and outlive it.
    HistoryMenu menu(&store, 5, &keys, nullptr, nullptr, nullptr);
    HistoryWindow window(&store);
    switch (c.road) {
    case 0:
        view.setGroupView(keys, {1});
        view.openRSSItem(view.firstChild());
        break;
    case 1:
        menu.selectMenuItem(0);
        break;
    default:
    {
        window.groupView();
        Q3ListViewItem *row = window.view()->firstChild();
        // The window sets up its own grouping, so a heading may come first; the loop goes down to
        // the first row that has an entry.
        while (row && !HistoryListView::rowEntry(row))
            row = row->itemBelow();
        window.linkClicked(row);
    }
        break;
    }
    HistoryListView::setOpener({});
    // Comparing the whole list also shows that the entry was opened exactly once.
    EXPECT_EQ(opened, (QList<QPair<QString, bool>>{{"action:ViewOutput", c.outside}}));
}

INSTANTIATE_TEST_SUITE_P(Roads, OutsideLinks,
    ::testing::Values(OutsideRoad{"GroupRowOfAFeed", 0, true, true},
        OutsideRoad{"MenuOfAFeed", 1, true, true},
        OutsideRoad{"WindowOfAFeed", 2, true, true},
        OutsideRoad{"GroupRowOfAMarkedStore", 0, false, true},
        OutsideRoad{"MenuOfAnOwnStore", 1, false, false},
        OutsideRoad{"WindowOfAnOwnStore", 2, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HistoryListViewTest, LocateInterfaceThroughMetaCast)
{
    QObject *object = &view;
    // The view has more than one base class, so its LocateInterface part may lie at another
    // address than its QObject part. The expected pointer is therefore cast to the interface
    // before it becomes a void pointer.
    EXPECT_EQ(object->qt_metacast("LocateInterface"),
        static_cast<void *>(static_cast<LocateInterface *>(&view)));
}

TEST(FeedItemFooter, DateAndEscapedChannel)
{
    Bookmark item(QStringLiteral("https://n/1"));
    item.setPublished(QDateTime(QDate(2025, 2, 3), QTime(17, 45, 10)));
    // The channel name contains markup characters, which must come out escaped, as in
    // "&lt;b&gt;Board", so that the footer shows them as text.
    item.setProject(QStringLiteral("<b>Board</b> & News"));
    EXPECT_EQ(feedItemFooter(item),
        "<p><font color=\"#808080\">Published: <b>" + item.published().toString(Qt::TextDate)
            + "</b>&nbsp;&nbsp; Feed: <b><u><a href=\"\">&lt;b&gt;Board&lt;/b&gt; &amp; News"
              "</a></u></b></font></p>");

    Bookmark undated(QStringLiteral("https://n/2"));
    // Without a publishing date the footer falls back on the creation date, and without a project
    // it leaves the feed part out.
    const QString footer = feedItemFooter(undated);
    EXPECT_TRUE(undated.createdSet());
    EXPECT_TRUE(footer.contains(undated.created().toString(Qt::TextDate)));
    EXPECT_FALSE(footer.contains("Feed:"));
}

} // namespace

namespace {

// Records the drag a view would run instead of running it.
class DragRecorder : public HistoryListView
{
public:
    using HistoryListView::HistoryListView;
    void startDrag() override
    {
        // The caller owns the drag data here, so it is held in a unique_ptr. A row that offers no
        // data records nothing.
        std::unique_ptr<QMimeData> data(dragObject());
        if (Bookmark record; data && BookmarkDragObject::decode(data.get(), record))
            dragged << record.location();
    }
    QStringList dragged;
};

// Plays a whole press, move and release on the viewport, in whose coordinates itemRect answers.
// The release ends the gesture, so the next call starts from a clean state.
void dragFrom(Q3ListView *view, Q3ListViewItem *row)
{
    const QPoint start = view->itemRect(row).center();
    // Five pixels beyond the platform's drag distance, so the move counts as a drag and not as an
    // unsteady click.
    const QPoint end = start + QPoint(0, QApplication::startDragDistance() + 5);
    QMouseEvent press(QEvent::MouseButtonPress, start, view->viewport()->mapToGlobal(start),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent move(QEvent::MouseMove, end, view->viewport()->mapToGlobal(end), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, view->viewport()->mapToGlobal(end),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

TEST(HistoryListViewDrag, LinkRowsDragOutAsLocationRecords)
{
    HistoryManager store{QString()};
    for (const char *url : {"https://a.example/1", ""}) {
        Bookmark record{QString::fromLatin1(url), -1, -1, QStringLiteral("t")};
        store.storeEntry(record);
    }
    DragRecorder view(&store);
    view.resize(300, 200);
    view.setGroupView({0, 24, 0}, {1});
    view.show();
    Q3ListViewItem *withAddress = view.firstChild();
    Q3ListViewItem *withoutAddress = withAddress->itemBelow();
    ASSERT_TRUE(withAddress && withoutAddress);
    EXPECT_TRUE(withAddress->dragEnabled());
    EXPECT_FALSE(withoutAddress->dragEnabled());
    // Both rows get the same gesture, and only the one with dragging enabled may leave a record.
    dragFrom(&view, withAddress);
    dragFrom(&view, withoutAddress);
    EXPECT_EQ(view.dragged, QStringList{"https://a.example/1"});
}

} // namespace

namespace {

TEST_F(HistoryListViewTest, PastedTextBecomesAnInboxEntry)
{
    view.setGroupView({0, 1, 0}, {1});
    QMimeData data;
    data.setText("https://a.example/page\nsecond line");
    ASSERT_TRUE(view.dropData(&data));
    ASSERT_EQ(store.count(), 1);
    const Bookmark &entry = store.entries().first();
    // The first line alone becomes address and title, while the content keeps the whole text. The
    // new row appears without the test filling the view again.
    EXPECT_EQ(entry.location(), "https://a.example/page");
    EXPECT_EQ(entry.title(), "https://a.example/page");
    EXPECT_EQ(entry.content(), "https://a.example/page\nsecond line");
    EXPECT_EQ(entry.category(), "Inbox");
    EXPECT_EQ(rows(), QStringList{"https://a.example/page"});
}

TEST_F(HistoryListViewTest, DroppedUriListStoresOnlyTheFirst)
{
    QMimeData two;
    two.setUrls({QUrl("https://a.example/1"), QUrl("https://a.example/2")});
    ASSERT_TRUE(view.dropData(&two));
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.entries().first().location(), "https://a.example/1");

    QMimeData none;
    // Lines starting with "#" are comments in a URI list, so this one holds no address and the
    // drop is refused.
    none.setData("text/uri-list", "# only a comment\r\n");
    EXPECT_FALSE(view.dropData(&none));
    QMimeData image;
    image.setData("image/png", "x");
    EXPECT_FALSE(view.dropData(&image));
    EXPECT_EQ(store.count(), 1);
}

TEST_F(HistoryListViewTest, DroppedRecordWhileNotRecordingStoresNothing)
{
    store.setRecording(false);
    BookmarkDragObject data(Bookmark(QStringLiteral("/src/a.c"), 3));
    // The result tells that the data was understood, not that it was stored: with recording off
    // the drop is still accepted and the store stays empty.
    EXPECT_TRUE(view.dropData(&data));
    EXPECT_EQ(store.count(), 0);
}

// What the store does to the entries while a view shows them, before the
// refill that follows.
enum class Release { RemoveShown, RemoveFrom, Clear, WriteAfterMapCopied };

// One change to the store, tried on a group view or a flat view.
struct ReleaseCase
{
    const char *name;
    Release action;
    bool flat;
};

class RowsOverReleasedEntries : public HistoryListViewTest,
                                public ::testing::WithParamInterface<ReleaseCase>
{
protected:
    // The shown rows' titles and addresses, read from the entries they show.
    QStringList shown() const
    {
        // Joins the entry's title and address with the text of the row, so a change in either
        // shows up in the comparison.
        QStringList out;
        for (Q3ListViewItem *row = view.firstChild(); row; row = row->itemBelow())
            if (const Bookmark *entry = HistoryListView::rowEntry(row))
                out << entry->title() + "@" + entry->location() + " " + row->text(0);
        return out;
    }
    // Counts the rows that still read the store's own entry. Each link or feed row adds 1 if it
    // does; headings add nothing.
    int rowsOnStoreEntries()
    {
        int count = 0;
        for (Q3ListViewItemIterator it(&view); *it; ++it) {
            if (auto *link = dynamic_cast<HyperlinkListViewItem *>(*it))
                count += link->sharesRecord();
            else if (auto *feed = dynamic_cast<RSSListViewItem *>(*it))
                count += feed->sharesEntry();
        }
        return count;
    }
};

TEST_P(RowsOverReleasedEntries, KeepShowingWhatTheyShowedUntilTheRefill)
{
    // Numbers are padded so that text order is number order. The remainder by 3 spreads the 40
    // entries over three groups, of 14, 13 and 13.
    for (int i = 0; i < 40; ++i)
        add({QStringLiteral("/r/%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("title %1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("Group %1").arg(i % 3), ""});
    view.resize(400, 300);
    if (GetParam().flat)
        view.setFlatView({9, 1, 0});
    else
        view.setGroupView({9, 1, 0}, {1, 9});
    const QStringList before = shown();
    ASSERT_EQ(before.size(), 40);
    EXPECT_EQ(rowsOnStoreEntries(), 40);

    // What the refill should show. It stays empty for the changes after which only the number of
    // rows is checked.
    QStringList after;
    {
        // A map copy that dies before the rows are read: rows left on the
        // store's old nodes would read freed memory.
        std::unique_ptr<QMap<QUuid, Bookmark>> copied;
        // A copy, so it can still be passed on and compared after the store has dropped its own
        // entry.
        Bookmark first = store.history({24, 0, 0}, 1).first();
        switch (GetParam().action) {
        case Release::RemoveShown:
            store.remove(first);
            after = before;
            after.removeIf([&first](const QString &row) { return row.startsWith(first.title() + "@"); });
            ASSERT_EQ(after.size(), 39);
            break;
        case Release::RemoveFrom:
            store.removeFrom(first);
            break;
        case Release::Clear:
            store.clear();
            break;
        case Release::WriteAfterMapCopied:
            // Copies of a QMap share their nodes until one is written to. Setting the rating moves
            // the store to new nodes, so the old ones live only through this copy and are freed
            // when it is reset.
            copied = std::make_unique<QMap<QUuid, Bookmark>>(store.entries());
            store.setRating(first, 4);
            after = before;
            break;
        }
        copied.reset();
        // Fresh allocations take the freed places.
        for (int i = 0; i < 200; ++i)
            add({QStringLiteral("/new/%1").arg(i), QStringLiteral("new %1").arg(i), "New", ""});
    }
    // Every row must have let go of the store's entry by now, and still show the same as before
    // the change.
    EXPECT_EQ(rowsOnStoreEntries(), 0);
    EXPECT_EQ(shown(), before);

    view.populate();
    // After the refill the rows read the store's entries again, one row for each entry, the 200
    // new ones included.
    EXPECT_EQ(rowsOnStoreEntries(), store.count());
    if (!after.isEmpty()) {
        QStringList refilled = shown();
        refilled.removeIf([](const QString &row) { return row.startsWith("new "); });
        EXPECT_EQ(refilled, after);
    }
}

// Removing one entry and clearing the store are tried in both views, the other two changes in the
// group view only.
INSTANTIATE_TEST_SUITE_P(Changes, RowsOverReleasedEntries,
    ::testing::Values(ReleaseCase{"removeGroup", Release::RemoveShown, false},
        ReleaseCase{"removeFlat", Release::RemoveShown, true},
        ReleaseCase{"removeFromGroup", Release::RemoveFrom, false},
        ReleaseCase{"clearGroup", Release::Clear, false},
        ReleaseCase{"clearFlat", Release::Clear, true},
        ReleaseCase{"mapCopiedGroup", Release::WriteAfterMapCopied, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HistoryListViewRows, OutliveTheirStore)
{
    auto store = std::make_unique<HistoryManager>(QString());
    Bookmark record(QStringLiteral("/src/kept.c"), -1, -1, QStringLiteral("kept"));
    store->storeEntry(record);
    HistoryListView view(store.get());
    view.setGroupView({0, 1, 0}, {1});
    ASSERT_NE(view.firstChild(), nullptr);
    store.reset();
    // Short-lived stores reuse the memory just freed, so a row still pointing into the old store
    // would be likely to show something else.
    for (int i = 0; i < 50; ++i)
        HistoryManager(QString()).storeEntry(record);
    const Bookmark *entry = HistoryListView::rowEntry(view.firstChild());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->location(), "/src/kept.c");
    EXPECT_EQ(view.firstChild()->text(0), "kept");
}

// A window may hand its view a store the view owns: the store then goes
// after the view's own part, and its parting word must not reach the view.
// Once a store is gone, a refill shows nothing instead of reading it.
TEST(HistoryListViewRows, GoWithAViewThatOwnsTheirStore)
{
    Bookmark record(QStringLiteral("/src/kept.c"), -1, -1, QStringLiteral("kept"));
    auto *view = new HistoryListView(new HistoryManager(QString()));
    // As a child of the view the store is deleted by the QObject destructor, which runs after the
    // view's own.
    view->store()->setParent(view);
    view->store()->storeEntry(record);
    view->setGroupView({0, 1, 0}, {1});
    ASSERT_NE(view->firstChild(), nullptr);
    delete view;

    auto store = std::make_unique<HistoryManager>(QString());
    store->storeEntry(record);
    HistoryListView orphan(store.get());
    store.reset();
    // The view notices that its store has gone and holds a null pointer from then on, which is
    // what lets the call below end with no rows.
    EXPECT_EQ(orphan.store(), nullptr);
    orphan.setGroupView({0, 1, 0}, {1});
    EXPECT_EQ(orphan.firstChild(), nullptr);
}

TEST_F(HistoryListViewTest, RowsShowFieldChangesOfTheirEntriesAtOnce)
{
    add({"/a/1", "only", "", ""});
    view.setGroupView({0, 1, 0}, {1, 3});
    Bookmark entry = store.entries().first();
    store.setRating(entry, 2);
    // Pixmap 1 belongs to the second column, key 3. It shows the new rating although the test
    // never fills the view again.
    EXPECT_EQ(view.firstChild()->pixmap(1), twoStarsPixmap());
}

} // namespace
