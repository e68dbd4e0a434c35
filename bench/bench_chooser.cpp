// A chooser over many matches: the time one keystroke costs when the
// iterator returns N entries, at three sizes, to show the cost per entry
// stays flat.
#include "gui/lists/choicenarrowingwidget.h"
#include "gui/lists/match.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"

#include <benchmark/benchmark.h>

namespace {

class AllMatcher : public MatchIterator
{
public:
    explicit AllMatcher(int count)
    {
        m_matches.reserve(count);
        for (int i = 0; i < count; ++i) {
            Match match;
            match.text = QStringLiteral("symbol_%1_handler").arg(i);
            match.ranges.append({ 0, 3 });
            m_matches.append(match);
        }
    }
    QList<Match> matches(const QString &) override { return m_matches; }

private:
    QList<Match> m_matches;
};

void BM_ChooserKeystroke(benchmark::State &state)
{
    const int count = int(state.range(0));
    ChoiceNarrowingWidget chooser(new AllMatcher(count), nullptr, nullptr, {}, true);
    chooser.resize(400, 300);
    chooser.show();
    bool flip = false;
    for (auto _ : state) {
        // A typed character that every entry still matches.
        chooser.lineEdit()->setText(flip ? QStringLiteral("sym") : QStringLiteral("sy"));
        flip = !flip;
        benchmark::DoNotOptimize(chooser.listBox()->count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ChooserKeystroke)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

#include "offscreenbenchmarkmain.h"
