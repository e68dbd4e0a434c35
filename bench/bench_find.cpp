// The find rules over source text: searchRegExp and countMatches on every
// line of a C-like file of 10,000, 100,000 and 1,000,000 lines (a literal, a
// whole word and a regular expression; forwards and backwards), next to
// QString::indexOf and QRegularExpression::globalMatch on the same lines in
// the same run, so the cost per line can be read against plain Qt. A long
// line without a match is searched backwards at three lengths: the cost per
// character must stay flat (no new attempt per start position).
//
//   bench_find --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
//              --benchmark_report_aggregates_only=true
#include "foundation/textsearch.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

const QStringList &sourceLines(int count)
{
    static std::map<int, QStringList> cache;
    QStringList &lines = cache[count];
    if (!lines.isEmpty())
        return lines;
    QRandomGenerator rng(42);
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        switch (i % 8) {
        case 0:
            lines << QStringLiteral("static int compute_%1(int value, int limit)").arg(rng.bounded(1000));
            break;
        case 1:
            lines << QStringLiteral("{");
            break;
        case 2:
            lines << QStringLiteral("    int total = value * %1 + limit;").arg(rng.bounded(100));
            break;
        case 3:
            lines << QStringLiteral("    if (total > limit && flags_%1 != 0)").arg(rng.bounded(50));
            break;
        case 4:
            lines << QStringLiteral("        total -= values[%1];  // keep it small").arg(rng.bounded(64));
            break;
        case 5:
            lines << QStringLiteral("    return total;");
            break;
        case 6:
            lines << QStringLiteral("}");
            break;
        default:
            lines << QString();
        }
    }
    return lines;
}

struct Pattern
{
    const char *text;
    int flags;
};

// 0: a literal, 1: a whole word (also found inside longer names), 2: a regexp.
const Pattern Patterns[] = {
    {"limit", 0},
    {"value", FindParameters::WholeWord},
    {"total\\s*[-+]?=", FindParameters::RegularExpression},
};

void setItems(benchmark::State &state, qsizetype lines)
{
    state.SetItemsProcessed(state.iterations() * lines);
}

// Builds the pattern's expression as a search would, then sums what
// `perLine` answers for every line (from its start forwards, or from its end
// backwards).
template <typename PerLine>
void overLines(benchmark::State &state, PerLine perLine)
{
    const QStringList &lines = sourceLines(int(state.range(0)));
    const Pattern &p = Patterns[state.range(1)];
    const bool forwards = state.range(2) != 0;
    const bool wholeWord = p.flags & FindParameters::WholeWord;
    FindParameters options;
    options.flags = p.flags;
    const QRegularExpression re = regExpFromFindString(QString::fromLatin1(p.text), options);
    for (auto _ : state) {
        int total = 0;
        for (const QString &line : lines)
            total += perLine(re, line, forwards ? 0 : int(line.size()), forwards, wholeWord);
        benchmark::DoNotOptimize(total);
    }
    setItems(state, lines.size());
}

void BM_SearchRegExp(benchmark::State &state)
{
    overLines(state, [](const QRegularExpression &re, const QString &line, int start,
                        bool forwards, bool wholeWord) {
        return searchRegExp(re, line, start, forwards, wholeWord) >= 0 ? 1 : 0;
    });
}

void BM_CountMatches(benchmark::State &state)
{
    overLines(state, [](const QRegularExpression &re, const QString &line, int start,
                        bool forwards, bool wholeWord) {
        return countMatches(re, line, start, forwards, wholeWord);
    });
}

// Plain Qt on the same lines: a literal indexOf, and every match of the
// regular expression counted through globalMatch.
void BM_QtIndexOf(benchmark::State &state)
{
    const QStringList &lines = sourceLines(int(state.range(0)));
    const QString needle = QString::fromLatin1(Patterns[0].text);
    for (auto _ : state) {
        int found = 0;
        for (const QString &line : lines)
            found += line.indexOf(needle, 0, Qt::CaseInsensitive) >= 0;
        benchmark::DoNotOptimize(found);
    }
    setItems(state, lines.size());
}

void BM_QtGlobalMatch(benchmark::State &state)
{
    const QStringList &lines = sourceLines(int(state.range(0)));
    const QRegularExpression re(QString::fromLatin1(Patterns[2].text),
                                QRegularExpression::CaseInsensitiveOption
                                    | QRegularExpression::UseUnicodePropertiesOption);
    for (auto _ : state) {
        int count = 0;
        for (const QString &line : lines) {
            QRegularExpressionMatchIterator it = re.globalMatch(line);
            while (it.hasNext()) {
                it.next();
                ++count;
            }
        }
        benchmark::DoNotOptimize(count);
    }
    setItems(state, lines.size());
}

// One line of `length` characters in which the word occurs only inside longer
// names, searched backwards from its end for the whole word.
void BM_BackwardsLongLine(benchmark::State &state)
{
    const int length = int(state.range(0));
    QString line;
    line.reserve(length + 16);
    while (line.size() < length)
        line += QStringLiteral("xvalue_y ");
    const QRegularExpression re = buildFindRegExp(QStringLiteral("value"), false, false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(searchRegExp(re, line, int(line.size()), false, true));
    state.SetItemsProcessed(state.iterations() * line.size());
}

double minimum(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int lines : {10000, 100000, 1000000})
        for (int pattern = 0; pattern < 3; ++pattern) {
            b->Args({lines, pattern, 1});
            b->Args({lines, pattern, 0});
        }
}

} // namespace

BENCHMARK(BM_SearchRegExp)
    ->ArgNames({"lines", "pattern", "forwards"})
    ->Apply(sizes)
    ->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountMatches)
    ->ArgNames({"lines", "pattern", "forwards"})
    ->Apply(sizes)
    ->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtIndexOf)
    ->ArgName("lines")
    ->Arg(10000)->Arg(100000)->Arg(1000000)
    ->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtGlobalMatch)
    ->ArgName("lines")
    ->Arg(10000)->Arg(100000)->Arg(1000000)
    ->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackwardsLongLine)
    ->ArgName("chars")
    ->Arg(10000)->Arg(100000)->Arg(1000000)
    ->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
