// Typing into the file selector over a folder of N files: one keystroke
// lists the folder and refills the drop-down list with every entry (the
// typed prefix matches them all), at three sizes, to show the cost per file
// stays flat. The keystrokes are timed after a first one (which touches the
// list's memory and the font caches for the first time), which is timed on
// its own with a fresh selector each time. Each keystroke runs the event
// loop once after it, as typing does, so the work the list defers to it
// (scroll bar ranges, paints) is counted. The bare walk of the folder with
// the same name filter is the floor under both.
//
//   bench_fileselector --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                      --benchmark_report_aggregates_only=true
#include "gui/fileselectorcombobox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// One folder per size, made once: building 100,000 files inside a timed run
// leaves the file system busy writing them back while the keystrokes run.
const QTemporaryDir *folderOf(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    auto &dir = folders[count];
    if (dir)
        return dir.get();
    dir = std::make_unique<QTemporaryDir>();
    for (int i = 0; i < count; ++i) {
        QFile file(dir->filePath(QStringLiteral("file_%1.c").arg(i)));
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
    }
    return dir.get();
}

void perFile(benchmark::State &state, int count)
{
    state.counters["per_file"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FileSelectorKeystroke(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QTemporaryDir *dir = folderOf(count);
    if (!dir) {
        state.SkipWithError("cannot create the files");
        return;
    }
    FileSelectorComboBox selector(0);
    selector.resize(400, 24);
    selector.show();
    const QString prefix = dir->path() + QStringLiteral("/fi");
    selector.lineEdit()->setText(prefix + QStringLiteral("l"));
    QCoreApplication::processEvents();
    bool flip = false;
    for (auto _ : state) {
        selector.lineEdit()->setText(flip ? prefix + QStringLiteral("l") : prefix);
        QCoreApplication::processEvents();
        flip = !flip;
        benchmark::DoNotOptimize(selector.listBox()->count());
    }
    if (selector.listBox()->count() != count)
        state.SkipWithError("the list does not hold every file");
    perFile(state, count);
}

void BM_FileSelectorFirstKeystroke(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QTemporaryDir *dir = folderOf(count);
    if (!dir) {
        state.SkipWithError("cannot create the files");
        return;
    }
    const QString prefix = dir->path() + QStringLiteral("/fi");
    for (auto _ : state) {
        state.PauseTiming();
        auto selector = std::make_unique<FileSelectorComboBox>(0);
        selector->resize(400, 24);
        selector->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        selector->lineEdit()->setText(prefix);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(selector->listBox()->count());
        state.PauseTiming();
        selector.reset();
        state.ResumeTiming();
    }
    perFile(state, count);
}

void BM_FolderWalk(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QTemporaryDir *dir = folderOf(count);
    if (!dir) {
        state.SkipWithError("cannot create the files");
        return;
    }
    for (auto _ : state) {
        int found = 0;
        QDirIterator entries(dir->path(), {QStringLiteral("fi*")},
                             QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden
                                 | QDir::System);
        while (entries.hasNext()) {
            entries.next();
            ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    perFile(state, count);
}

double minimum(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(2000)->Arg(20000)->Arg(100000)->ComputeStatistics("min", minimum)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_FileSelectorKeystroke)->Apply(sizes);
BENCHMARK(BM_FileSelectorFirstKeystroke)->Apply(sizes);
BENCHMARK(BM_FolderWalk)->Apply(sizes);

#include "offscreenbenchmarkmain.h"
