// The history list view's group fill (listing, headings and link rows) of
// 2k, 20k and 80k entries against filling a QTreeWidget with the same
// headings and row texts. Rounds alternate which side goes first; each
// side's minimum and median, their ratio and the cost per row are printed,
// then what the store's first listing in a key order takes at each size
// (min and median over the rounds, each in an order made afresh) and the
// heap the store holds for one kept order.
// Argument: the number of rounds (5 when none).
#include "editortools/historylistview.h"

#include "peerfigures.h"

#include <QApplication>
#include <QTreeWidget>

#include <malloc.h>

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

size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Lists the store in as many other key orders as it keeps, so that the
// next listing in the measured order has to make it afresh.
void forgetOrder(HistoryManager &store)
{
    const HistorySortKeys others[] { { 1, 0, 0 }, { 3, 1, 0 }, { 6, 1, 0 }, { 24, 0, 0 } };
    static_assert(std::size(others) >= size_t(HistoryManager::KeptOrders));
    for (const HistorySortKeys &keys : others)
        store.listing(keys, 1);
}

struct FirstListing
{
    int entries;
    PeerFigures time;
    double megabytes;
};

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
    std::vector<FirstListing> firstListings;
    for (const int entries : {2000, 20000, 80000}) {
        HistoryManager store{QString()};
        store.setRecording(true);
        fillStore(store, entries);
        // The store's first listing in a key order sorts as far as it
        // reaches, and the store keeps that order from then on: timed in
        // rounds of its own, each in an order made afresh.
        std::vector<double> firsts;
        double megabytes = 0;
        for (int round = 0; round < rounds; ++round) {
            forgetOrder(store);
            const size_t heapBefore = heapBytes();
            const double before = processCpuSeconds();
            store.listing(keys, HistoryListView::MaximumRows);
            firsts.push_back(processCpuSeconds() - before);
            megabytes = double(heapBytes() - heapBefore) / (1024.0 * 1024.0);
        }
        firstListings.push_back({entries, peerFigures(firsts), megabytes});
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
    std::printf("first listing in a key order (makes the order), and the heap it keeps:\n");
    std::printf("%-8s %11s %11s %11s\n", "entries", "first min", "first med", "MB kept");
    for (const FirstListing &first : firstListings)
        std::printf("%-8d %10.4fs %10.4fs %11.2f\n", first.entries, first.time.min,
            first.time.median, first.megabytes);
    return 0;
}
