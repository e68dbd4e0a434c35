// History stores of growing size: loading a stored store, saving it, one
// visit of a stored address (found through the address index), and a
// listing sorted by two keys. Per-entry figures should stay flat.
#include "editortools/historymanager.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times a history store at several sizes. filledStore builds the same kind of entries for each
// benchmark, under StoreName where settings are read or written and unnamed otherwise. The load,
// save and listing runs then pass their entry count to perEntry, so results from different sizes
// can be compared directly.
const QString StoreName = QStringLiteral("Environment/History/Bench");

// A store of n entries with distinct addresses, titles, ratings and dates.
std::unique_ptr<HistoryManager> filledStore(int n, const QString &name = QString())
{
    auto store = std::make_unique<HistoryManager>(name, 1);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < n; ++i) {
        // The index in the file name keeps addresses distinct, which the count check in BM_Load
        // relies on; BM_Visit rebuilds this exact pattern, so change both together.
        Bookmark entry(QStringLiteral("/home/user/project%1/src/file%2.c").arg(i % 97).arg(i),
            i % 300, -1, QStringLiteral("File %1").arg(i));
        entry.setRating(i % 6);
        entry.setCategory(i % 3 ? QStringLiteral("Work") : QString());
        entry.setLastVisited(now.addSecs(-i));
        entry.setHits(i % 17);
        store->storeEntry(entry);
    }
    return store;
}

void perEntry(benchmark::State &state, int n)
{
    // The rate is n times iterations over elapsed time, and kInvert turns it into seconds per
    // entry: 5000 entries loaded 10 times in 0.1 s give 2 microseconds.
    state.counters["per_entry"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Load(benchmark::State &state)
{
    const int n = int(state.range(0));
    EnvironmentSettings settings;
    {
        // The filled store stays alive across the save and is destroyed before the timed loop
        // constructs its own under the same name.
        const auto stored = filledStore(n, StoreName);
        saveHistoryStores();
    }
    for (auto _ : state) {
        HistoryManager store(StoreName, 1);
        if (store.count() != n)
            state.SkipWithError("entries lost");
    }
    perEntry(state, n);
}
BENCHMARK(BM_Load)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State &state)
{
    const int n = int(state.range(0));
    EnvironmentSettings settings;
    auto store = filledStore(n, StoreName);
    for (auto _ : state)
        saveHistoryStores();
    perEntry(state, n);
}
BENCHMARK(BM_Save)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_Visit(benchmark::State &state)
{
    const int n = int(state.range(0));
    auto store = filledStore(n);
    int i = 0;
    for (auto _ : state) {
        Bookmark visit(QStringLiteral("/home/user/project%1/src/file%2.c").arg(i % 97).arg(i),
            7, -1, QStringLiteral("File %1").arg(i));
        store->visit(visit);
        // 7919 is prime and divides none of the sizes used, so the index reaches each entry once
        // before repeating: with n = 5000 it goes 0, 2919, 838.
        i = (i + 7919) % n;
    }
}
BENCHMARK(BM_Visit)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMicrosecond);

void BM_HistoryTwoKeys(benchmark::State &state)
{
    const int n = int(state.range(0));
    auto store = filledStore(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->history({ 3, 7, 0 }, 9999));
    // Divides by the whole store's size, not by the number of rows the listing returns.
    perEntry(state, n);
}
BENCHMARK(BM_HistoryTwoKeys)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace

#include "corebenchmarkmain.h"
