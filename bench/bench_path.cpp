// Path's hot operations: copies, comparisons and map look-ups share one
// record, and normalisation leaves a text that is already normal untouched.
#include "foundation/path.h"
#include "foundation/wildcard.h"

#include <QMap>

#include <benchmark/benchmark.h>

// Times single Path, path text and wildcard operations with Google Benchmark. Each function
// prepares its input before the loop, so only the loop body is measured, and passes the result to
// DoNotOptimize so the compiler cannot drop the work. Several cases form pairs that differ only in
// their input, such as equal paths from one record or from two.
static void BM_PathCopy(benchmark::State &state)
{
    const Path p(QStringLiteral("/home/user/projects/app/src/main.c"));
    for (auto _ : state) {
        Path copy = p;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_PathCopy);

static void BM_PathCompareCopies(benchmark::State &state)
{
    const Path a(QStringLiteral("/home/user/projects/app/src/main.c"));
    const Path b = a;
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_PathCompareCopies);

static void BM_PathCompareDistinctRecords(benchmark::State &state)
{
    const Path a(QStringLiteral("/home/user/projects/app/src/main.c"));
    const Path b(QStringLiteral("/home/user/projects/app/src/main.c"));
    // Called once on each path before the loop, so that any work done only on a first call stays
    // out of the timing.
    a.toString();
    b.toString();
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_PathCompareDistinctRecords);

static void BM_NormaliseAlreadyNormal(benchmark::State &state)
{
    const QString text = QStringLiteral("/home/user/projects/app/src/main.c");
    for (auto _ : state) {
        // normalisePath changes its argument in place, so each pass needs a fresh copy. Copying a
        // QString only shares its buffer, which adds little to the time.
        QString t = text;
        normalisePath(t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_NormaliseAlreadyNormal);

static void BM_NormaliseWindowsText(benchmark::State &state)
{
    const QString text = QStringLiteral("C:\\work\\..\\src\\.\\lib\\\\main.c");
    for (auto _ : state) {
        // Without a fresh copy, every pass after the first would get text that is already
        // normalised.
        QString t = text;
        normalisePath(t);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_NormaliseWindowsText);

static void BM_PathMapLookup(benchmark::State &state)
{
    QMap<Path, int> map;
    QList<Path> keys;
    for (int i = 0; i < state.range(0); ++i) {
        // The file number keeps the keys distinct: i = 38 gives /src/module1/file38.c. Every
        // look-up below therefore finds an entry.
        keys.append(Path(QStringLiteral("/src/module%1/file%2.c").arg(i % 37).arg(i)));
        map.insert(keys.last(), i);
    }
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.value(keys[i]));
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_PathMapLookup)->Arg(1000)->Arg(100000);

static void BM_WildcardMatch(benchmark::State &state)
{
    // Built outside the loop, so only matching is timed.
    const QRegularExpression rx = wildcardRegularExpression(QStringLiteral("src/*/test_*.c"));
    const QString text = QStringLiteral("src/lib/sub/test_parser.c");
    for (auto _ : state)
        benchmark::DoNotOptimize(rx.match(text).hasMatch());
}
BENCHMARK(BM_WildcardMatch);

BENCHMARK_MAIN();
