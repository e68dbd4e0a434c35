// The history list view's group fill (listing, headings and link rows) of
// 2k, 20k and 80k entries against filling a QTreeWidget with the same
// headings and row texts. Rounds alternate which side goes first; each
// side's minimum and median, their ratio and the cost per row are printed,
// then what the store's first listing in the key order took at each size.
// Argument: the number of rounds (5 when none).
#include "editortools/historylistview.h"

#include "peerfigures.h"

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>
#include <vector>

namespace {

void fillStore(HistoryManager &store, int entries)
{
    for (int i = 0; i < entries; ++i) {
        Bookmark record(QStringLiteral("https://site%1.example.org/page%2.html").arg(i % 37).arg(i),
            -1, -1, QStringLiteral("Entry number %1 of the history").arg(i));
        record.setCategory(QStringLiteral("Category %1").arg(i % 20));
        record.setRating(i % 6);
        store.storeEntry(record);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const HistorySortKeys keys{9, 1, 0};
    const QList<int> columns{1, 9, 3};
    std::printf("%-8s %11s %11s %11s %11s %7s %12s\n", "entries", "view min", "view med",
        "tree min", "tree med", "ratio", "us per row");
    std::vector<double> firstListing;
    for (const int entries : {2000, 20000, 80000}) {
        HistoryManager store{QString()};
        store.setRecording(true);
        fillStore(store, entries);
        // The store's first listing in a key order sorts as far as it
        // reaches, and the store keeps that order from then on: shown apart,
        // not in the rounds.
        const double beforeFirst = processCpuSeconds();
        store.listing(keys, HistoryListView::MaximumRows);
        firstListing.push_back(processCpuSeconds() - beforeFirst);
        // The peer gets the texts the view shows, made once outside its time.
        std::vector<std::pair<QString, QStringList>> groups;
        for (Bookmark entry : store.history(keys, HistoryListView::MaximumRows)) {
            const QString group = entry.fieldText(keys.primary);
            if (groups.empty() || groups.back().first != group)
                groups.push_back({group, {}});
            groups.back().second << entry.title();
        }
        std::vector<double> ours;
        std::vector<double> peer;
        for (int round = 0; round < rounds; ++round) {
            const auto runView = [&] {
                HistoryListView view(&store);
                view.resize(600, 400);
                const double before = processCpuSeconds();
                view.setGroupView(keys, columns);
                ours.push_back(processCpuSeconds() - before);
            };
            const auto runTree = [&] {
                QTreeWidget tree;
                tree.resize(600, 400);
                const double before = processCpuSeconds();
                tree.setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Category"),
                    QStringLiteral("Rating")});
                for (const auto &[group, titles] : groups) {
                    auto *heading = new QTreeWidgetItem(&tree, QStringList{group});
                    QList<QTreeWidgetItem *> rows;
                    rows.reserve(titles.size());
                    for (const QString &title : titles)
                        rows << new QTreeWidgetItem(QStringList{title, group});
                    heading->addChildren(rows);
                    heading->setExpanded(true);
                }
                peer.push_back(processCpuSeconds() - before);
            };
            runAlternating(round, runView, runTree);
        }
        const PeerFigures a = peerFigures(ours);
        const PeerFigures b = peerFigures(peer);
        const int listed = std::min(entries, HistoryListView::MaximumRows);
        std::printf("%-8d %10.4fs %10.4fs %10.4fs %10.4fs %7.2f %12.2f\n", entries, a.min, a.median,
            b.min, b.median, peerRatio(a.median, b.median), a.median * 1e6 / listed);
    }
    std::printf("first listing in the key order (sorts what it lists):");
    for (const double seconds : firstListing)
        std::printf(" %.4fs", seconds);
    std::printf("\n");
    return 0;
}
