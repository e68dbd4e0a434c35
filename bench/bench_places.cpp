// Listing a folder place of N entries (a tenth of them folders, the files of
// several types, so every entry gets its icon) in the open dialogs' places
// store, at three sizes, to show the cost per entry stays flat. The bare
// folder walk the store starts from runs beside it as the floor.
#include "gui/virtualstore.h"
#include "gui/wellknownlocation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// One folder per size, made once and shared by both benchmarks.
const QString &folderOf(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &dir = folders[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        static const char *const extensions[] = { "c", "h", "cpp", "txt", "S", "xml" };
        for (int i = 0; i < count; ++i) {
            if (i % 10 == 0) {
                QDir(dir->path()).mkdir(QStringLiteral("Folder_%1").arg(i));
                continue;
            }
            QFile file(dir->filePath(QStringLiteral("file_%1.%2").arg(i).arg(extensions[i % 6])));
            if (!file.open(QIODevice::WriteOnly))
                break;
        }
    }
    static QString path;
    path = dir->path();
    return path;
}

void BM_PlacesListFolder(benchmark::State &state)
{
    const int count = int(state.range(0));
    const WellKnownLocation place { QDir(folderOf(count)) };
    VirtualStore store;
    for (auto _ : state) {
        store.setPlace(place);
        benchmark::DoNotOptimize(store.entries().size());
    }
    // Every entry and "..".
    if (store.entries().size() != count + 1)
        state.SkipWithError("the place does not list every entry");
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_BareFolderListing(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = folderOf(count);
    for (auto _ : state) {
        QFileInfoList infos;
        QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::Drives);
        while (it.hasNext()) {
            it.next();
            infos << it.fileInfo();
        }
        benchmark::DoNotOptimize(infos.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_PlacesListFolder)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFolderListing)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

#include "offscreenbenchmarkmain.h"
