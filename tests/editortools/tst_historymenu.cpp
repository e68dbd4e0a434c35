/*
 * Fills a HistoryManager, lets a HistoryMenu populate itself from it, and checks the resulting
 * actions as plain strings. ByCategory tells the menu how to group and label each bookmark, and
 * texts() turns the finished menu back into a list. Opening is checked by setting a callback on
 * HistoryListView, which is shared by the whole class, so the tests that set it clear it again
 * before the list it captures goes out of scope.
 */
#include "editortools/historymenu.h"

#include "editortools/historylistview.h"

#include <QAction>
#include <QLabel>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

class ByCategory : public HistoryMenuFormatter
{
public:
    QString heading(const Bookmark &entry) const override { return entry.category(); }
    QString text(const Bookmark &entry) const override { return entry.title(); }
    QString toolTip(const Bookmark &entry) const override { return entry.location(); }
};

// Headings are widget actions holding a QLabel, so their words are read from the label and marked
// with "# "; other actions give their own text, mnemonics included.
QStringList texts(const QMenu &menu)
{
    QStringList out;
    for (QAction *action : menu.actions()) {
        auto *title = qobject_cast<QWidgetAction *>(action);
        auto *label = title ? qobject_cast<QLabel *>(title->defaultWidget()) : nullptr;
        out << (label ? "# " + label->text() : action->text());
    }
    return out;
}

TEST(HistoryMenu, ListsEntriesUnderTheirHeadingsAndOpensTheChosenOne)
{
    HistoryManager store{QString()};
    // Stored as b, a, c with a limit of two: sorting puts a before b, and c is cut off together
    // with its Tools heading.
    for (const auto &[title, category] :
        {std::pair{"b", "Boards"}, std::pair{"a", "Boards"}, std::pair{"c", "Tools"}}) {
        Bookmark record(QStringLiteral("/x/") + title, -1, -1, title);
        record.setCategory(category);
        store.storeEntry(record);
    }
    const HistorySortKeys keys{9, 1, 0};
    ByCategory formatter;
    QAction manage(QStringLiteral("History"));
    HistoryMenu menu(&store, 2, &keys, &formatter, nullptr, &manage);
    menu.setNumbered(true);
    menu.populateMenu();
    // At most two entries; the manage command last.
    EXPECT_EQ(texts(menu), (QStringList{"# Boards", "&1 a", "&2 b", "# Manage History  ", "History"}));
    menu.populateMenu(); // filled anew, the manage action kept
    EXPECT_EQ(texts(menu).size(), 5);

    QStringList opened;
    HistoryListView::setOpener([&](const Bookmark &entry, bool) { opened << entry.location(); });
    // The heading takes index 0, so index 2 is the second entry, b.
    menu.actions().at(2)->trigger();
    HistoryListView::setOpener({});
    EXPECT_EQ(opened, QStringList{"/x/b"});
}

// A store far larger than the menu: the menu lists only its first entries in
// the keys' order, and a chosen one opens.
TEST(HistoryMenu, ALargeStoreShowsItsFirstEntriesInKeyOrder)
{
    HistoryManager store{QString()};
    // Stored from 9998 down to 0, so the order of insertion cannot pass for the sorted order.
    for (int i = 9998; i >= 0; --i) {
        const QString number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        Bookmark record(QStringLiteral("/x/") + number, -1, -1, QStringLiteral("t") + number);
        record.setCategory(QStringLiteral("C"));
        store.storeEntry(record);
    }
    const HistorySortKeys keys{9, 1, 0};
    ByCategory formatter;
    HistoryMenu menu(&store, 10, &keys, &formatter);
    menu.populateMenu();
    QStringList expected{"# C"};
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("t000%1").arg(i);
    EXPECT_EQ(texts(menu), expected);

    QStringList opened;
    HistoryListView::setOpener([&](const Bookmark &entry, bool) { opened << entry.location(); });
    // With the heading at 0, entry n sits at index n + 1, and index 8 opens /x/0007.
    menu.actions().at(8)->trigger();
    menu.selectMenuItem(1234); // an index past the menu still names an entry
    // The store holds 9999 entries, 0 to 9998, so 9999 is one past the last and opens nothing.
    menu.selectMenuItem(9999);
    HistoryListView::setOpener({});
    EXPECT_EQ(opened, (QStringList{"/x/0007", "/x/1234"}));
}

TEST(HistoryMenu, EmptyStoreSaysSo)
{
    HistoryManager store{QString()};
    const HistorySortKeys keys{0, 1, 0};
    ByCategory formatter;
    HistoryMenu menu(&store, 10, &keys, &formatter);
    menu.populateMenu();
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->text(), "(No History)");
    EXPECT_FALSE(menu.actions().first()->isEnabled());
}

} // namespace
