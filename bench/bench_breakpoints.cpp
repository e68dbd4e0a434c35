// The code editor's margin asks the breakpoint window for every painted line
// whether a breakpoint sits there. One screen (60 lines of one file) is
// asked against 10, 1,000 and 10,000 breakpoints spread over 100 files; the
// cost per query should stay flat across the sizes (an index by file and
// line, not a walk of the list).
//
// A host that restores a session sets its breakpoints one by one through
// setBreakpoint. Loading 100, 1,000 and 10,000 of them into an empty window
// should cost the same per breakpoint at every size.
#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "offscreenbenchmarkmain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Files = 100;
constexpr int ScreenLines = 60;

Path fileNumber(int index)
{
    return Path(QStringLiteral("/work/app/src/module%1.c").arg(index));
}

std::unique_ptr<BreakpointWindow> filledWindow(int count)
{
    auto window = std::make_unique<BreakpointWindow>();
    for (int i = 0; i < count; ++i) {
        auto *item = new BreakpointListItem(window->activeGroup(), true);
        item->path = fileNumber(i % Files);
        item->line = 10 + 3 * (i / Files);
        window->changeState(item, BreakpointListItem::Set);
    }
    return window;
}

void BM_MarginScreen(benchmark::State &state)
{
    const auto window = filledWindow(int(state.range(0)));
    const Path file = fileNumber(7);
    int found = 0;
    for (auto _ : state) {
        for (int line = 100; line < 100 + ScreenLines; ++line)
            found += window->find(file, line) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.counters["per query"] = benchmark::Counter(
        double(state.iterations()) * ScreenLines,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MarginScreen)->Arg(10)->Arg(1000)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(false);

void BM_BulkLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<BreakpointWindow>();
        state.ResumeTiming();
        for (int i = 0; i < count; ++i)
            window->setBreakpoint(fileNumber(i % Files), 10 + 3 * (i / Files), BreakpointListItem::Set);
        state.PauseTiming();
        if (!window->find(fileNumber(Files - 1), 10 + 3 * ((count - 1) / Files)))
            state.SkipWithError("the last breakpoint is missing");
        window.reset();
        state.ResumeTiming();
    }
    state.counters["per breakpoint"] = benchmark::Counter(
        double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BulkLoad)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace
