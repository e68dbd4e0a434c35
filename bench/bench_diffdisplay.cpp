// The diff display's compare and fill on 10k, 100k and 1M-line pairs with 1%
// of the lines changed (inserted, deleted or edited): what the user waits
// for, from the two texts to both panes filled. The peer does the same work
// the way a Qt developer would with the engine and two text logs: the lines
// compared by the engine, the hunks walked into numbered rows (blank rows
// opposite the other side's extra lines, each changed pair's characters
// compared and marked), the rows appended to two text logs in one update
// each. Both sides run in the same process, each round timing one whole run
// of each, alternating which goes first; each side's minimum and median and
// the ratio are printed. Argument: the number of rounds (5 when none). Both
// sides run under the IDE process's heap policy, as in the IDE;
// "--default-heap" leaves glibc's own thresholds instead.
#include "editortools/diffdisplaywidget.h"
#include "editortools/diffengine.h"
#include "editortools/difftextview.h"
#include "gui/textlog/textlogwidget.h"
#include "platform/heappolicy.h"

#include "peerfigures.h"

#include <QApplication>
#include <QRandomGenerator>

#include <algorithm>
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

// The peer's rows: the hunks walked as a side-by-side display lays them out.
struct PeerDiffRows
{
    QStringList left;
    QStringList right;

    void addRange(QStringList &rows, const QStringList &lines, int &next, int last, int code)
    {
        for (; next <= last; ++next)
            rows.append(DiffTextView::numberedRow(next, code, lines.at(next - 1)));
    }
    static void pad(QStringList &rows, int count)
    {
        for (int i = 0; i < count; ++i)
            rows.append(QString());
    }
};

enum PeerColourCode { PeerCommon = 30, PeerChanged = 31, PeerInserted = 32, PeerDeleted = 34 };

PeerDiffRows peerRows(const QStringList &a, const QStringList &b)
{
    DiffEngine engine;
    const QList<DiffHunk> hunks = engine.diffLines(a, b);
    PeerDiffRows rows;
    rows.left.reserve(a.size() + a.size() / 50);
    rows.right.reserve(b.size() + b.size() / 50);
    int y = 1;
    int z = 1;
    for (const DiffHunk &hunk : hunks) {
        rows.addRange(rows.left, a, y, hunk.first0 - 1, PeerCommon);
        rows.addRange(rows.right, b, z, hunk.first1 - 1, PeerCommon);
        switch (hunk.kind) {
        case DiffHunk::HunkDelete:
            rows.addRange(rows.left, a, y, hunk.last0, PeerDeleted);
            if (hunk.first1 != 0)
                rows.addRange(rows.right, b, z, z, PeerCommon);
            PeerDiffRows::pad(rows.right, hunk.last0 - hunk.first0 + 1);
            break;
        case DiffHunk::HunkInsert:
            rows.addRange(rows.right, b, z, hunk.last1, PeerInserted);
            if (hunk.first0 != 0)
                rows.addRange(rows.left, a, y, y, PeerCommon);
            PeerDiffRows::pad(rows.left, hunk.last1 - hunk.first1 + 1);
            break;
        default: {
            for (; y <= hunk.last0; ++y, ++z) {
                if (z > hunk.last1) {
                    rows.addRange(rows.left, a, y, hunk.last0, PeerChanged);
                    break;
                }
                QString markedLeft;
                QString markedRight;
                DiffDisplayWidget::markChangedPair(a.at(y - 1), b.at(z - 1), &markedLeft, &markedRight);
                rows.left.append(DiffTextView::numberedRow(y, PeerCommon, markedLeft));
                rows.right.append(DiffTextView::numberedRow(z, PeerCommon, markedRight));
            }
            rows.addRange(rows.right, b, z, hunk.last1, PeerChanged);
            const int n = std::max(hunk.last0 - hunk.first0, hunk.last1 - hunk.first1);
            PeerDiffRows::pad(rows.left, n - (hunk.last0 - hunk.first0));
            PeerDiffRows::pad(rows.right, n - (hunk.last1 - hunk.first1));
            break;
        }
        }
    }
    rows.addRange(rows.left, a, y, int(a.size()), PeerCommon);
    rows.addRange(rows.right, b, z, int(b.size()), PeerCommon);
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
    std::printf("%-10s %12s %12s %12s %12s %8s\n", "lines", "display min", "display med",
        "peer min", "peer med", "ratio");
    for (const int size : sizes) {
        const Pair pair = changedPair(size);
        int displayRows = 0;
        {
            DiffDisplayWidget display;
            display.compare(pair.left, pair.right);
            displayRows = display.leftPane()->lineCount();
        }
        std::vector<double> own;
        std::vector<double> logs;
        int peerRowCount = 0;
        for (int round = 0; round < rounds; ++round) {
            const auto runDisplay = [&] {
                DiffDisplayWidget display;
                const double before = processCpuSeconds();
                display.compare(pair.left, pair.right);
                own.push_back(processCpuSeconds() - before);
            };
            const auto runLogs = [&] {
                TextLogWidget left;
                TextLogWidget right;
                left.setFollowOutput(false);
                right.setFollowOutput(false);
                const double before = processCpuSeconds();
                const PeerDiffRows rows = peerRows(pair.left, pair.right);
                for (auto [log, lines] : {std::pair{&left, &rows.left}, std::pair{&right, &rows.right}}) {
                    log->beginUpdate();
                    log->clear();
                    log->appendLines(*lines);
                    log->endUpdate(TextLogWidget::LayOut);
                }
                logs.push_back(processCpuSeconds() - before);
                peerRowCount = int(rows.left.size());
            };
            runAlternating(round, runDisplay, runLogs);
        }
        // The display's store ends with an empty line after its last row.
        if (peerRowCount + 1 != displayRows) {
            std::fprintf(stderr, "the peer made %d rows, the display %d\n", peerRowCount, displayRows - 1);
            return 1;
        }
        const PeerFigures a = peerFigures(own);
        const PeerFigures b = peerFigures(logs);
        std::printf("%-10d %11.4fs %11.4fs %11.4fs %11.4fs %8.2f\n", size, a.min, a.median,
            b.min, b.median, peerRatio(a.median, b.median));
    }
    return 0;
}
