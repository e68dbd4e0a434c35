// The project tree with large solutions: 10,000, 50,000 and 200,000 files in
// folders of 100, against a QTreeWidget of the same rows ordered the same
// way (sort rank, then the text compared as the locale does).
// (a) Building the rows, sorting them and painting one screen, against
//     filling the tree widget, sortItems and one screen.
// (b) Flag 1 on every row, then refreshNext until both lists are empty,
//     against setting each row's size text.
// (c) One keystroke of the name filter: processFiltering for "file12"
//     after "file1", against the same filter on the tree widget (hide the
//     rows that do not match, show and expand the matches' ancestors).
// Also the heap the rows hold, per row, on both sides, the cost per row at
// each size against the smallest, and (a) split into its three steps, so
// that a cost every run pays whatever its size shows at the small sizes.
// Sizes given on the command line replace the three (for profiling one).
#include "foundation/path.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"

#include "peerfigures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTreeWidget>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// A solution of one project whose files lie in folders of 100.
std::unique_ptr<ProjectElement> makeSolution(int files)
{
    auto solution = std::make_unique<ProjectElement>(QByteArrayLiteral("solution"));
    solution->properties.insert(QStringLiteral("Name"), QStringLiteral("bench"));
    solution->resolvedPath = Path(QStringLiteral("/bench/bench.hvProject"));
    solution->resolved = true;
    auto *project = new ProjectElement(QByteArrayLiteral("project"));
    project->properties.insert(QStringLiteral("Name"), QStringLiteral("app"));
    solution->appendChild(project);
    ProjectElement *folder = nullptr;
    for (int i = 0; i < files; ++i) {
        if (i % 100 == 0) {
            folder = new ProjectElement(QByteArrayLiteral("folder"));
            folder->properties.insert(QStringLiteral("Name"), QStringLiteral("module%1").arg(i / 100));
            project->appendChild(folder);
        }
        auto *file = new ProjectElement(QByteArrayLiteral("file"));
        // Names out of order, so that sorting has work to do.
        file->properties.insert(QStringLiteral("file_name"),
                                QStringLiteral("src/file%1.c").arg((i * 7919) % files));
        folder->appendChild(file);
    }
    solution->modified = false;
    // Nothing is resolved yet, as right after a load: the first fill resolves
    // each file's path (its name comes from it), and that time and the heap
    // it keeps are counted on our side.
    return solution;
}

// The peer's row: rank first, then the text as the locale compares it.
class RankedItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    int rank = 0;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int otherRank = static_cast<const RankedItem &>(other).rank;
        if (rank != otherRank)
            return rank < otherRank;
        return QString::localeAwareCompare(text(0), other.text(0)) < 0;
    }
};

void paintScreen(QWidget *viewport)
{
    QImage image(600, 500, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    viewport->render(&painter);
}

struct Round
{
    double build = 0;
    // The build's steps: the rows, the sort, the screen.
    double rows = 0;
    double sort = 0;
    double paint = 0;
    double refresh = 0;
    double filter = 0;
    size_t heap = 0;
};

Round runOurs(ProjectSystem &system, int files)
{
    Round round;
    system.setSolution(makeSolution(files));
    ProjectWindow window;
    window.resize(600, 500);
    window.show();
    const size_t before = heapInUse();
    double start = processCpuSeconds();
    window.tree()->setSorting(-1);
    int count = 0;
    window.buildItems(system.solution(), nullptr, nullptr, 1, count);
    const double built = processCpuSeconds();
    window.tree()->setSorting(0, true);
    window.tree()->sort();
    window.tree()->firstChild()->setOpen(true);
    window.tree()->firstChild()->firstChild()->setOpen(true);
    const double sorted = processCpuSeconds();
    paintScreen(window.tree()->viewport());
    const double painted = processCpuSeconds();
    round.build = painted - start;
    round.rows = built - start;
    round.sort = sorted - built;
    round.paint = painted - sorted;
    round.heap = heapInUse() - std::min(before, heapInUse());
    // The first paint queued the visible rows; the rest wait for flag 1.
    const QList<ProjectItem *> items = window.allItems();
    for (ProjectItem *item : items)
        item->refreshFlags = 0; // as after their first refresh
    start = processCpuSeconds();
    for (ProjectItem *item : items)
        window.setRefreshFlags(item, ProjectItem::OutputRefresh);
    while (!window.queuesEmpty())
        window.refreshNext();
    round.refresh = processCpuSeconds() - start;
    window.statusRefreshTimer()->stop();
    window.setFilterText(QStringLiteral("file1"));
    window.processFiltering();
    window.setFilterText(QStringLiteral("file12"));
    start = processCpuSeconds();
    window.processFiltering();
    round.filter = processCpuSeconds() - start;
    window.closeSolution();
    return round;
}

// The name filter on the tree widget: every row shown again, then the
// rows whose text holds the filter kept with their ancestors, expanded.
void filterPeer(QTreeWidget &tree, const QString &text)
{
    const QString filter = text.trimmed().toLower();
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        items.append(*it);
    QSet<QTreeWidgetItem *> kept;
    for (QTreeWidgetItem *item : std::as_const(items)) {
        item->setHidden(false);
        if (!item->text(0).toLower().contains(filter))
            continue;
        for (QTreeWidgetItem *row = item; row && !kept.contains(row); row = row->parent()) {
            kept.insert(row);
            if (row->parent())
                row->parent()->setExpanded(true);
        }
    }
    for (QTreeWidgetItem *item : std::as_const(items))
        if (!kept.contains(item))
            item->setHidden(true);
}

Round runPeer(int files)
{
    Round round;
    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.resize(600, 500);
    tree.show();
    const size_t before = heapInUse();
    double start = processCpuSeconds();
    auto *solution = new RankedItem(&tree, QStringList { QStringLiteral("Solution 'bench'") });
    auto *project = new RankedItem(solution, QStringList { QStringLiteral("Project 'app'") });
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < files; i += 100) {
        auto *folder = new RankedItem(project, QStringList { QStringLiteral("module%1").arg(i / 100) });
        rows.clear();
        for (int j = i; j < std::min(files, i + 100); ++j) {
            auto *file = new RankedItem(QStringList { QStringLiteral("file%1.c").arg((j * 7919) % files) });
            file->rank = 1;
            rows.append(file);
        }
        folder->addChildren(rows);
    }
    const double built = processCpuSeconds();
    tree.sortItems(0, Qt::AscendingOrder);
    solution->setExpanded(true);
    project->setExpanded(true);
    const double sorted = processCpuSeconds();
    paintScreen(tree.viewport());
    const double painted = processCpuSeconds();
    round.build = painted - start;
    round.rows = built - start;
    round.sort = sorted - built;
    round.paint = painted - sorted;
    round.heap = heapInUse() - std::min(before, heapInUse());
    start = processCpuSeconds();
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        (*it)->setText(1, QStringLiteral(" %1 ").arg(1234));
    round.refresh = processCpuSeconds() - start;
    filterPeer(tree, QStringLiteral("file1"));
    start = processCpuSeconds();
    filterPeer(tree, QStringLiteral("file12"));
    round.filter = processCpuSeconds() - start;
    return round;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProjectSystem system;
    const int rounds = 5;
    std::vector<int> sizes { 10000, 50000, 200000 };
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            if (const int files = std::atoi(argv[i]); files > 0)
                sizes.push_back(files);
    }
    std::printf("%-8s %-8s %10s %10s %10s %10s %7s %12s\n", "files", "measure", "ours min",
                "ours med", "peer min", "peer med", "ratio", "ours us/row");
    double firstBuildPerRow = 0;
    double firstRefreshPerRow = 0;
    double firstBuildRatio = 0;
    double firstRefreshRatio = 0;
    double firstFilterPerRow = 0;
    double firstFilterRatio = 0;
    // One small untimed round each side first: the first screen a process
    // paints loads its pictures, fonts and style once, and that belongs to no
    // size.
    runOurs(system, 1000);
    runPeer(1000);
    for (int files : sizes) {
        std::vector<double> ourBuild, peerBuild, ourRefresh, peerRefresh, ourFilter, peerFilter;
        std::vector<double> ourRows, ourSort, ourPaint, peerRows, peerSort, peerPaint;
        size_t ourHeap = 0, peerHeap = 0;
        for (int round = 0; round < rounds; ++round) {
            runAlternating(
                round,
                [&] {
                    const Round r = runOurs(system, files);
                    ourBuild.push_back(r.build);
                    ourRefresh.push_back(r.refresh);
                    ourFilter.push_back(r.filter);
                    ourRows.push_back(r.rows);
                    ourSort.push_back(r.sort);
                    ourPaint.push_back(r.paint);
                    ourHeap = r.heap;
                },
                [&] {
                    const Round r = runPeer(files);
                    peerBuild.push_back(r.build);
                    peerRefresh.push_back(r.refresh);
                    peerFilter.push_back(r.filter);
                    peerRows.push_back(r.rows);
                    peerSort.push_back(r.sort);
                    peerPaint.push_back(r.paint);
                    peerHeap = r.heap;
                });
        }
        const PeerFigures ob = peerFigures(ourBuild), pb = peerFigures(peerBuild);
        const PeerFigures orf = peerFigures(ourRefresh), prf = peerFigures(peerRefresh);
        const PeerFigures of = peerFigures(ourFilter), pf = peerFigures(peerFilter);
        const double filterPerRow = of.median * 1e6 / files;
        const double filterRatio = peerRatio(of.median, pf.median);
        if (firstFilterPerRow == 0) {
            firstFilterPerRow = filterPerRow;
            firstFilterRatio = filterRatio;
        }
        const double buildPerRow = ob.median * 1e6 / files;
        const double refreshPerRow = orf.median * 1e6 / files;
        const double buildRatio = peerRatio(ob.median, pb.median);
        const double refreshRatio = peerRatio(orf.median, prf.median);
        if (firstBuildPerRow == 0) {
            firstBuildPerRow = buildPerRow;
            firstRefreshPerRow = refreshPerRow;
            firstBuildRatio = buildRatio;
            firstRefreshRatio = refreshRatio;
        }
        std::printf("%-8d %-8s %9.4fs %9.4fs %9.4fs %9.4fs %7.2f %12.3f\n", files, "build",
                    ob.min, ob.median, pb.min, pb.median, peerRatio(ob.median, pb.median),
                    buildPerRow);
        std::printf("%-8d build steps, medians: ours rows %.4fs, sort %.4fs, screen %.4fs; "
                    "peer rows %.4fs, sort %.4fs, screen %.4fs\n",
                    files, peerFigures(ourRows).median, peerFigures(ourSort).median,
                    peerFigures(ourPaint).median, peerFigures(peerRows).median,
                    peerFigures(peerSort).median, peerFigures(peerPaint).median);
        std::printf("%-8d %-8s %9.4fs %9.4fs %9.4fs %9.4fs %7.2f %12.3f\n", files, "refresh",
                    orf.min, orf.median, prf.min, prf.median, peerRatio(orf.median, prf.median),
                    refreshPerRow);
        std::printf("%-8d %-8s %9.4fs %9.4fs %9.4fs %9.4fs %7.2f %12.3f\n", files, "filter",
                    of.min, of.median, pf.min, pf.median, filterRatio, filterPerRow);
        std::printf("%-8d filter against 10,000: our cost per row %.2f, ratio to the peer %.2f\n",
                    files, peerRatio(filterPerRow, firstFilterPerRow),
                    peerRatio(filterRatio, firstFilterRatio));
        std::printf("%-8d heap per row: ours %.0f B, peer %.0f B (ratio %.2f)\n", files,
                    double(ourHeap) / files, double(peerHeap) / files,
                    peerRatio(double(ourHeap), double(peerHeap)));
        std::printf("%-8d against 10,000: our cost per row build %.2f, refresh %.2f; "
                    "ratio to the peer build %.2f, refresh %.2f\n",
                    files, peerRatio(buildPerRow, firstBuildPerRow),
                    peerRatio(refreshPerRow, firstRefreshPerRow),
                    peerRatio(buildRatio, firstBuildRatio),
                    peerRatio(refreshRatio, firstRefreshRatio));
    }
    return 0;
}
