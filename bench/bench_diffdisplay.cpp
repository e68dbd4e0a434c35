// The diff display's compare and fill on 10k, 100k and 1M-line pairs with 1%
// of the lines changed (inserted, deleted or edited), against appending the
// same rows to two text logs. The display's own work is its compare minus
// the engine's time on the same pair, taken apart in the same round. Rounds
// alternate which side goes first; each side's minimum and median and the
// ratio are printed. Argument: the number of rounds (5 when none). Both
// sides run under the IDE process's heap policy, as in the IDE; "--default-heap"
// leaves glibc's own thresholds instead.
#include "editortools/diffdisplaywidget.h"
#include "editortools/diffengine.h"
#include "editortools/difftextview.h"
#include "gui/textlog/textlogwidget.h"
#include "platform/heappolicy.h"

#include "peerfigures.h"

#include <QApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Pair
{
    QStringList left;
    QStringList right;
};

Pair changedPair(int lines)
{
    QRandomGenerator rng{quint32(lines)};
    Pair pair;
    pair.left.reserve(lines);
    for (int i = 0; i < lines; ++i)
        pair.left << QStringLiteral("    value%1 = compute(value%2, %3);").arg(i).arg(i / 3).arg(i % 97);
    pair.right = pair.left;
    // 1% of the lines: a third edited in place, a third removed, a third new.
    for (int k = 0; k < lines / 100; ++k) {
        const int at = int(rng.bounded(pair.right.size()));
        switch (k % 3) {
        case 0:
            pair.right[at] += QStringLiteral(" // changed");
            break;
        case 1:
            pair.right.removeAt(at);
            break;
        default:
            pair.right.insert(at, QStringLiteral("    added%1();").arg(k));
        }
    }
    return pair;
}

QStringList paneRows(const TextLogWidget *pane)
{
    QStringList rows;
    rows.reserve(pane->lineCount());
    for (int i = 0; i < pane->lineCount(); ++i)
        rows << pane->lineText(i);
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int rounds = 5;
    bool defaultHeap = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--default-heap") == 0)
            defaultHeap = true;
        else
            rounds = std::max(1, atoi(argv[i]));
    }
    if (!defaultHeap)
        HeapPolicy::keepFreedMemory();
    QApplication app(argc, argv);
    const int sizes[] = {10000, 100000, 1000000};
    std::printf("%-10s %12s %12s %12s %12s %8s %8s\n", "lines", "display min", "display med",
        "logs min", "logs med", "ratio", "engine");
    for (const int size : sizes) {
        const Pair pair = changedPair(size);
        QStringList leftRows;
        QStringList rightRows;
        {
            DiffDisplayWidget display;
            display.compare(pair.left, pair.right);
            leftRows = paneRows(display.leftPane());
            rightRows = paneRows(display.rightPane());
        }
        std::vector<double> own;
        std::vector<double> logs;
        std::vector<double> engineTimes;
        for (int round = 0; round < rounds; ++round) {
            const auto runDisplay = [&] {
                double before = processCpuSeconds();
                {
                    DiffEngine engine;
                    engine.diffLines(pair.left, pair.right);
                }
                const double engine = processCpuSeconds() - before;
                DiffDisplayWidget display;
                before = processCpuSeconds();
                display.compare(pair.left, pair.right);
                own.push_back(processCpuSeconds() - before - engine);
                engineTimes.push_back(engine);
            };
            const auto runLogs = [&] {
                TextLogWidget left;
                TextLogWidget right;
                left.setFollowOutput(false);
                right.setFollowOutput(false);
                const double before = processCpuSeconds();
                for (auto [log, rows] : {std::pair{&left, &leftRows}, std::pair{&right, &rightRows}}) {
                    log->beginUpdate();
                    log->clear();
                    log->appendLines(*rows);
                    log->endUpdate(TextLogWidget::LayOut);
                }
                logs.push_back(processCpuSeconds() - before);
            };
            runAlternating(round, runDisplay, runLogs);
        }
        const PeerFigures a = peerFigures(own);
        const PeerFigures b = peerFigures(logs);
        const PeerFigures e = peerFigures(engineTimes);
        std::printf("%-10d %11.4fs %11.4fs %11.4fs %11.4fs %8.2f %7.4fs\n", size, a.min, a.median,
            b.min, b.median, peerRatio(a.median, b.median), e.median);
    }
    return 0;
}
