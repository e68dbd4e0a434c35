// The symbols window over generated symbol tables of the simulated engine
// (5,000, 50,000 and 500,000 symbols spread over sources, sections and
// kinds), in rounds that alternate which side goes first; each side's
// minimum and median seconds are printed with the ratio.
//
// - Fill: the table listed grouped by source file (group rows with their
//   sums), sorted and painted, next to a QTreeWidget filled with the same
//   groups and rows and sorted once.
// - Keystroke: one character typed into the filter ("var_1" to "var_12" and
//   back), the list refilled flat and painted; printed per keystroke and per
//   symbol.
//
//   bench_symbols [rounds]
#include "debughostwindow.h"
#include "simoutputfile.h"

#include "debugviews/symbolswindow.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanlineedit.h"
#include "settings/environmentpropertyvalue.h"

#include "peerfigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Runs the work once on the calling thread and returns its wall-clock seconds. Only what finishes
// before the work returns is counted, so callers must force deferred sorting and painting inside
// the callable.
template <typename Work>
double seconds(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Prints one row in the column widths of the header line in main, so the two formats have to
// change together. The ratio is formed from the medians, not the minimums.
void print(const char *what, int size, const std::vector<double> &ours, const std::vector<double> &peer)
{
    const PeerFigures o = peerFigures(ours);
    const PeerFigures p = peerFigures(peer);
    std::printf("%-12s %7d %10.5f %10.5f %10.5f %10.5f %7.2f\n", what, size, o.min, o.median, p.min, p.median,
                peerRatio(o.median, p.median));
    std::fflush(stdout);
}

// Walks every group so that the list's deferred sorting is done.
void sortAll(ZorvanListView *list)
{
    for (Q3ListViewItem *top = list->firstChild(); top; top = top->nextSibling())
        top->firstChild();
}

// Builds the groups outside the tree, hands them over in a single call and sorts once at the end.
// Clearing first deletes the items of the previous round.
void fillPeer(QTreeWidget &tree, const SimOutputFile &table)
{
    tree.clear();
    // With sorting on, the tree could re-sort as items arrive instead of once at the end.
    tree.setSortingEnabled(false);
    QHash<QString, QTreeWidgetItem *> groups;
    QList<QTreeWidgetItem *> tops;
    for (const SimSymbolRecord &record : table.records()) {
        // Groups by bare file name: "src/a/main.c" becomes "main.c", so files of the same name in
        // different folders share a group. Without a slash, lastIndexOf gives -1 and mid(0) keeps
        // the whole name.
        const QString file = record.sourceFile.isEmpty()
                ? QStringLiteral("(Unknown)")
                : record.sourceFile.mid(record.sourceFile.lastIndexOf(QLatin1Char('/')) + 1);
        // A new key starts as a null pointer, and assigning through the reference stores the group
        // in the hash. The reference is used only until the next lookup, which may rehash.
        QTreeWidgetItem *&group = groups[file];
        if (!group) {
            group = new QTreeWidgetItem(QStringList { file });
            tops.append(group);
        }
        // The parent passed to the constructor takes ownership of the row.
        new QTreeWidgetItem(group, QStringList { record.name, QString::number(record.size) + QLatin1Char(' '),
                                                 record.section });
    }
    tree.addTopLevelItems(tops);
    tree.sortItems(0, Qt::AscendingOrder);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, which picks the platform plugin. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Five rounds is the floor: "3" or unparsable text gives 5, "20" gives 20.
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    DebugHostWindow host;
    SymbolsWindow window;
    for (int column = 0; column < SymbolsWindow::ColumnCount; ++column)
        window.columnSetting(SymbolsWindow::Column(column))->setValue(false);
    window.columnSetting(SymbolsWindow::Size)->setValue(true);
    window.columnSetting(SymbolsWindow::Section)->setValue(true);
    window.groupingSetting()->setValue(int(SymbolsWindow::BySourceFile));
    window.setUpColumns();
    window.setUpGrouping();
    window.resize(800, 600);
    window.show();
    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.resize(800, 600);
    tree.show();

    std::printf("seconds, min / median of %d interleaved rounds\n", rounds);
    std::printf("%-12s %7s %10s %10s %10s %10s %7s\n", "", "size", "ours min", "ours med", "peer min",
                "peer med", "ratio");
    std::vector<std::pair<int, double>> perSymbol;
    for (const int size : { 5000, 50000, 500000 }) {
        // The host gets only the address of this loop-local table, so the pointer must be cleared
        // before the pass ends.
        SimOutputFile table = SimOutputFile::generated(size);
        host.outputFile = &table;
        std::vector<double> ours;
        std::vector<double> theirs;
        window.filterBox()->lineEdit()->setText(QString());
        for (int round = 0; round < rounds; ++round) {
            runAlternating(
                    round,
                    [&] {
                        ours.push_back(seconds([&] {
                            window.update();
                            sortAll(window.listView());
                            // repaint() paints immediately, inside the timed span; a queued paint
                            // would fall outside it.
                            window.listView()->viewport()->repaint();
                        }));
                    },
                    [&] {
                        theirs.push_back(seconds([&] {
                            fillPeer(tree, table);
                            tree.viewport()->repaint();
                        }));
                    });
        }
        print("fill", size, ours, theirs);

        std::vector<double> keystrokes;
        // Set outside the clock, so that the first timed change, to "var_12", is already a single
        // character.
        window.filterBox()->lineEdit()->setText(QStringLiteral("var_1"));
        for (int round = 0; round < rounds; ++round) {
            for (const char *text : { "var_12", "var_1" }) {
                keystrokes.push_back(seconds([&] {
                    window.filterBox()->lineEdit()->setText(QLatin1String(text));
                    sortAll(window.listView());
                    window.listView()->viewport()->repaint();
                }));
            }
        }
        const PeerFigures k = peerFigures(keystrokes);
        // Seconds per symbol scaled to nanoseconds: a median of 0.005 s over 50,000 symbols prints
        // 100.0.
        std::printf("%-12s %7d %10.5f %10.5f %10s %10s %7s   %.1f ns per symbol\n", "keystroke", size, k.min,
                    k.median, "-", "-", "-", k.median / size * 1e9);
        perSymbol.emplace_back(size, k.median / size);
        window.filterBox()->lineEdit()->setText(QString());
        // Cleared while the table still exists, and before the window is updated again.
        host.outputFile = nullptr;
        window.update();
    }
    double low = perSymbol.front().second;
    double high = low;
    for (const auto &[size, cost] : perSymbol) {
        low = std::min(low, cost);
        high = std::max(high, cost);
    }
    // Near 1.00 means the cost grows in proportion to the table; 80 ns and 120 ns as extremes
    // print 1.50.
    std::printf("keystroke cost per symbol: highest / lowest = %.2f\n", high / low);
    return 0;
}
