// The diff engine next to GNU diff on the same texts, in the same run.
// GNU diff's figure includes starting the process (about a millisecond).
#include "editortools/diffengine.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Pair
{
    QStringList left, right;
};

QString randomLine(QRandomGenerator &rng)
{
    return QStringLiteral("    value_%1 = compute(%2, %3);")
        .arg(rng.bounded(1000000)).arg(rng.bounded(1000)).arg(rng.bounded(1000));
}

Pair changedFile(int lines, double changedShare, bool halfTrivial)
{
    QRandomGenerator rng(42);
    static const QStringList trivial = {QString(), QStringLiteral("{"), QStringLiteral("}")};
    Pair p;
    for (int i = 0; i < lines; ++i)
        p.left << (halfTrivial && i % 2 ? trivial.at(rng.bounded(3)) : randomLine(rng));
    p.right = p.left;
    const int changes = int(lines * changedShare);
    for (int c = 0; c < changes; ++c)
        p.right[int(rng.bounded(p.right.size()))] = randomLine(rng);
    return p;
}

const Pair &pairFor(int which)
{
    static const Pair pairs[] = {changedFile(10000, 0.01, false), changedFile(10000, 0.20, false),
                                 changedFile(10000, 0.05, true)};
    return pairs[which];
}

const char *pairName(int which)
{
    static const char *names[] = {"10k lines, 1% changed", "10k lines, 20% changed",
                                  "10k lines, half blank or braces, 5% changed"};
    return names[which];
}

void BM_DiffEngineLines(benchmark::State &state)
{
    const Pair &p = pairFor(int(state.range(0)));
    for (auto _ : state) {
        DiffEngine engine;
        benchmark::DoNotOptimize(engine.diffLines(p.left, p.right).size());
    }
    state.SetLabel(pairName(int(state.range(0))));
}
BENCHMARK(BM_DiffEngineLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void writeLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

void runGnuDiff(benchmark::State &state, const QString &a, const QString &b)
{
    for (auto _ : state) {
        QProcess diff;
        diff.start(QStringLiteral("diff"), {a, b});
        diff.waitForFinished(-1);
        benchmark::DoNotOptimize(diff.readAllStandardOutput().size());
    }
}

void BM_GnuDiffLines(benchmark::State &state)
{
    QTemporaryDir dir;
    const Pair &p = pairFor(int(state.range(0)));
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    writeLines(a, p.left);
    writeLines(b, p.right);
    runGnuDiff(state, a, b);
    state.SetLabel(pairName(int(state.range(0))));
}
BENCHMARK(BM_GnuDiffLines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

std::pair<QString, QString> longLine()
{
    QRandomGenerator rng(9);
    QString a;
    a.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        a.append(QChar(u'a' + rng.bounded(26)));
    QString b = a;
    for (int i = 0; i < 1000; ++i)
        b[int(rng.bounded(b.size()))] = QChar(u'a' + rng.bounded(26));
    return {a, b};
}

void BM_DiffEngineCharacters(benchmark::State &state)
{
    const auto [a, b] = longLine();
    for (auto _ : state) {
        DiffEngine engine;
        benchmark::DoNotOptimize(engine.diffCharacters(a, b).size());
    }
    state.SetLabel("one 100,000-character line, 1% of characters changed");
}
BENCHMARK(BM_DiffEngineCharacters)->Unit(benchmark::kMillisecond);

void BM_GnuDiffCharacters(benchmark::State &state)
{
    // GNU diff has no character mode: compare the same texts one character a line.
    const auto [a, b] = longLine();
    QTemporaryDir dir;
    const QString fa = dir.filePath(QStringLiteral("a")), fb = dir.filePath(QStringLiteral("b"));
    writeLines(fa, a.split(QString(), Qt::SkipEmptyParts));
    writeLines(fb, b.split(QString(), Qt::SkipEmptyParts));
    runGnuDiff(state, fa, fb);
    state.SetLabel("the same line, one character a line");
}
BENCHMARK(BM_GnuDiffCharacters)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
