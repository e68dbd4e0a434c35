// Typing into the file selector over a folder of N files: one keystroke
// lists the folder and refills the drop-down list with every entry (the
// typed prefix matches them all), at three sizes, to show the cost per file
// stays flat.
#include "gui/fileselectorcombobox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_FileSelectorKeystroke(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    for (int i = 0; i < count; ++i) {
        QFile file(dir.filePath(QStringLiteral("file_%1.c").arg(i)));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot create the files");
            return;
        }
    }
    FileSelectorComboBox selector(0);
    selector.resize(400, 24);
    selector.show();
    const QString prefix = dir.path() + QStringLiteral("/fi");
    bool flip = false;
    for (auto _ : state) {
        selector.lineEdit()->setText(flip ? prefix + QStringLiteral("l") : prefix);
        flip = !flip;
        benchmark::DoNotOptimize(selector.listBox()->count());
    }
    if (selector.listBox()->count() != count)
        state.SkipWithError("the list does not hold every file");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FileSelectorKeystroke)
        ->Arg(2000)
        ->Arg(20000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond);

} // namespace

#include "offscreenbenchmarkmain.h"
