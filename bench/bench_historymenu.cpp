// A history menu (the ten most recent entries, under their headings) filled
// as it is about to show, from stores of 100, 1,000 and 9,999 entries. The
// menu shows ten entries whatever the store holds, so a show should cost the
// same at every size.
#include "editortools/historymenu.h"
#include "offscreenbenchmarkmain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

class HistoryMenuBenchFormatter : public HistoryMenuFormatter
{
public:
    QString heading(const Bookmark &entry) const override { return entry.category(); }
    QString text(const Bookmark &entry) const override { return entry.title(); }
    QString toolTip(const Bookmark &entry) const override { return entry.location(); }
};

void BM_HistoryMenuShow(benchmark::State &state)
{
    HistoryManager store { QString() };
    for (int i = 0; i < int(state.range(0)); ++i) {
        Bookmark record(QStringLiteral("https://site%1.example.org/page%2.html").arg(i % 37).arg(i), -1, -1,
                        QStringLiteral("Entry number %1 of the history").arg(i));
        record.setCategory(QStringLiteral("Category %1").arg(i % 20));
        store.storeEntry(record);
    }
    const HistorySortKeys keys { 9, 1, 0 };
    HistoryMenuBenchFormatter formatter;
    HistoryMenu menu(&store, 10, &keys, &formatter);
    menu.populateMenu(); // the store makes its order in this key once
    for (auto _ : state) {
        menu.populateMenu();
        benchmark::DoNotOptimize(menu.actions().size());
    }
}
BENCHMARK(BM_HistoryMenuShow)->Arg(100)->Arg(1000)->Arg(9999)->Unit(benchmark::kMicrosecond)->Repetitions(3);

} // namespace
