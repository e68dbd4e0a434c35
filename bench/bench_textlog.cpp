// The text log with long builds: tool output in 4 KB chunks split anywhere
// (colour codes on every tenth line, progress lines rewritten by carriage
// returns) with and without a line cap, next to a plain-text editor with a
// block cap on the same text in the same run (interleaved rounds, min and
// median), hidden and then shown with the event loop running after every
// chunk, as in the IDE; and painting at the top, middle and end of small and large logs,
// and paging through them.
#include "gui/textlog/textlogwidget.h"

#include "offscreenbenchmarkmain.h"
#include "peerfigures.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

#include <malloc.h>

#include <algorithm>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

const QString Esc = QString(QChar(27));

// One million lines are about 60 MB of text; built once per size.
const QString &toolOutput(int lines)
{
    static std::map<int, QString> cache;
    QString &text = cache[lines];
    if (!text.isEmpty())
        return text;
    text.reserve(qsizetype(lines) * 64);
    for (int i = 0; i < lines; ++i) {
        if (i % 10 == 0) {
            text += Esc + "[1;31merror:" + Esc + "[0m src/module" + QString::number(i % 53)
                    + "/file.c:" + QString::number(i) + ": something " + Esc + "[33mwent"
                    + Esc + "[0m wrong\n";
        } else if (i % 10 == 5) {
            for (int p = 0; p <= 100; p += 25)
                text += "  progress " + QString::number(p) + "%\r";
            text += "  done " + QString::number(i) + "\n";
        } else {
            text += "gcc -c -O2 -Wall src/module" + QString::number(i % 53) + "/file"
                    + QString::number(i) + ".c -o obj/file" + QString::number(i) + ".o\n";
        }
    }
    return text;
}

// Heap in use, counting the blocks the allocator maps on their own (a line
// store's large arrays) as well as the arena.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct AppendRun
{
    double seconds = 0;
    size_t retained = 0;
    size_t peak = 0;
};

// Feeds the text in 4,096-character chunks; every 64 chunks the clock stops
// and the heap is sampled for the peak (mallinfo2 walks the allocator's free
// lists, whose cost grows with the heap, so it stays out of the time).
// `shown` runs the event loop after every chunk, so the side's repaints and
// timers are counted as a user waits for them.
template <typename Feed>
AppendRun feedChunks(const QString &text, bool shown, Feed feed)
{
    AppendRun run;
    const size_t before = heapInUse();
    int chunk = 0;
    double start = processCpuSeconds();
    for (qsizetype at = 0; at < text.size(); at += 4096, ++chunk) {
        feed(text.mid(at, 4096));
        if (shown)
            QCoreApplication::processEvents();
        if (chunk % 64 == 0) {
            run.seconds += processCpuSeconds() - start;
            run.peak = std::max(run.peak, heapInUse() - std::min(before, heapInUse()));
            start = processCpuSeconds();
        }
    }
    run.seconds += processCpuSeconds() - start;
    run.retained = heapInUse() - std::min(before, heapInUse());
    run.peak = std::max(run.peak, run.retained);
    return run;
}

AppendRun appendToLog(const QString &text, int cap, bool shown)
{
    TextLogWidget log;
    log.resize(800, 600);
    log.setMaximumLines(cap);
    if (shown)
        log.show();
    AppendRun run = feedChunks(text, shown, [&](const QString &chunk) { log.append(chunk); });
    benchmark::DoNotOptimize(log.lineCount());
    return run;
}

AppendRun appendToEditor(const QString &text, int cap, bool shown)
{
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.setReadOnly(true);
    edit.setMaximumBlockCount(cap);
    if (shown)
        edit.show();
    AppendRun run = feedChunks(text, shown, [&](const QString &chunk) {
        edit.moveCursor(QTextCursor::End);
        edit.insertPlainText(chunk);
    });
    benchmark::DoNotOptimize(edit.blockCount());
    return run;
}

// Five rounds, alternating which side goes first.
void appendRounds(benchmark::State &state, bool shown)
{
    const int lines = int(state.range(0));
    const int cap = int(state.range(1));
    const QString &text = toolOutput(lines);
    std::vector<double> ours, peer;
    AppendRun lastOurs, lastPeer;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            runAlternating(
                round, [&] { lastOurs = appendToLog(text, cap, shown); },
                [&] { lastPeer = appendToEditor(text, cap, shown); });
            ours.push_back(lastOurs.seconds);
            peer.push_back(lastPeer.seconds);
        }
    }
    const PeerFigures o = peerFigures(ours);
    const PeerFigures p = peerFigures(peer);
    state.counters["ns_per_line_min"] = o.min * 1e9 / lines;
    state.counters["ns_per_line_median"] = o.median * 1e9 / lines;
    state.counters["peer_ns_per_line_min"] = p.min * 1e9 / lines;
    state.counters["peer_ns_per_line_median"] = p.median * 1e9 / lines;
    state.counters["ratio_median"] = peerRatio(o.median, p.median);
    const int kept = cap > 0 ? std::min(cap, lines) : lines;
    state.counters["bytes_per_kept_line"] = double(lastOurs.retained) / kept;
    state.counters["peer_bytes_per_kept_line"] = double(lastPeer.retained) / kept;
    state.counters["peak_MB"] = double(lastOurs.peak) / 1e6;
    state.counters["peer_peak_MB"] = double(lastPeer.peak) / 1e6;
}

void BM_TextLogAppend(benchmark::State &state)
{
    appendRounds(state, false);
}
BENCHMARK(BM_TextLogAppend)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 100000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TextLogAppendShown(benchmark::State &state)
{
    appendRounds(state, true);
}
BENCHMARK(BM_TextLogAppendShown)
    ->ArgsProduct({{10000, 100000, 1000000}, {100000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Painting one screen at the top (0), middle (1) or end (2).
void BM_TextLogPaint(benchmark::State &state)
{
    const int lines = int(state.range(0));
    TextLogWidget log;
    log.resize(800, 600);
    log.append(toolOutput(lines));
    QImage image(log.size(), QImage::Format_ARGB32_Premultiplied);
    const int where = int(state.range(1));
    const int top = where == 0 ? 0 : where == 1 ? lines / 2 : lines;
    log.setTopLine(top);
    for (auto _ : state) {
        log.render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = log.visibleLines() + 1;
}
BENCHMARK(BM_TextLogPaint)
    ->ArgsProduct({{10000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

// Page Down and one paint per page, 200 pages from the middle.
void BM_TextLogPageThrough(benchmark::State &state)
{
    const int lines = int(state.range(0));
    TextLogWidget log;
    log.resize(800, 600);
    log.append(toolOutput(lines));
    QImage image(log.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        log.setTopLine(lines / 4);
        for (int page = 0; page < 200; ++page) {
            log.pageDown();
            log.render(&image);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TextLogPageThrough)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
