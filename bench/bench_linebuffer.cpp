// The code editor's line buffer and editing core on generated C files of
// 10,000, 100,000 and 1,000,000 lines (the last about 40 MB): loading next to
// reading the same file into a QStringList, random jumps, typing, splitting
// and joining lines through the core, sweeps after one-line edits, and undo.
// A single-line operation should cost about the same at every size.
#include "bench/generatedsource.h"
#include "editor/codeeditcore.h"
#include "editor/codeeditparser.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <optional>

namespace {

constexpr int fullLines = 1000000;

// Block comments and braces, as a C parser would see them.
class BenchCParser : public CodeEditParser
{
public:
    void colourLine(const QString &text, QString &out, int &delta) override
    {
        delta = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
            if (state == 1) {
                if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                    state = 0;
                    ++i;
                }
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                out += QChar(switchChar);
                out += QChar(char16_t(1));
                state = 1;
                ++i;
            } else if (c == QLatin1Char('{')) {
                ++delta;
            } else if (c == QLatin1Char('}')) {
                --delta;
            }
            out += c;
        }
    }
};

QString fileOf(int lines)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    auto found = files.find(lines);
    if (found != files.end())
        return found->second;
    const QString name = dir.filePath(QStringLiteral("source%1.c").arg(lines));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(name));
    QByteArray chunk;
    for (int i = 0; i < lines; ++i) {
        chunk += generatedCLine(i).toUtf8();
        chunk += '\n';
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    files[lines] = name;
    return name;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// Both loads split the text the same way; only where the lines go differs.
template <typename Add>
void splitLines(const QString &text, Add add)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        qsizetype length = end - start;
        if (length > 0 && text.at(end - 1) == QLatin1Char('\r'))
            --length;
        add(text.mid(start, length));
        start = end + 1;
    }
}

void loadBuffer(CodeEditBuffer &buffer, const QString &path)
{
    buffer.clear();
    splitLines(readText(path), [&](QString &&line) { buffer.append(line); });
}

QStringList loadList(const QString &path)
{
    QStringList list;
    splitLines(readText(path), [&](QString &&line) { list.append(std::move(line)); });
    return list;
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Arg(fullLines);
    b->ComputeStatistics("min", [](const std::vector<double> &v) {
        return *std::min_element(v.begin(), v.end());
    });
}

void BM_LoadIntoBuffer(benchmark::State &state)
{
    const QString path = fileOf(int(state.range(0)));
    std::optional<CodeEditBuffer> buffer;
    size_t growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buffer.reset();
        const size_t before = heapInUse();
        state.ResumeTiming();
        buffer.emplace();
        loadBuffer(*buffer, path);
        state.PauseTiming();
        growth = heapInUse() - before;
        state.ResumeTiming();
    }
    const double utf16Bytes = 2.0 * readText(path).size();
    state.counters["heap/utf16"] = double(growth) / utf16Bytes;
    state.counters["lines"] = buffer->lineCount();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadIntoBuffer)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_LoadIntoStringList(benchmark::State &state)
{
    const QString path = fileOf(int(state.range(0)));
    std::optional<QStringList> list;
    size_t growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.reset();
        const size_t before = heapInUse();
        state.ResumeTiming();
        list = loadList(path);
        state.PauseTiming();
        growth = heapInUse() - before;
        state.ResumeTiming();
    }
    const double utf16Bytes = 2.0 * readText(path).size();
    state.counters["heap/utf16"] = double(growth) / utf16Bytes;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadIntoStringList)->Apply(sizes)->Unit(benchmark::kMillisecond);

// A loaded core per size, reused by the single-line benchmarks; each of them
// leaves the text as it found it.
CodeEditCore &coreOf(int lines)
{
    static std::map<int, std::unique_ptr<CodeEditCore>> cores;
    auto &core = cores[lines];
    if (!core) {
        core = std::make_unique<CodeEditCore>();
        loadBuffer(core->buffer(), fileOf(lines));
    }
    return *core;
}

// Lines a benchmark picks from: the whole file, or a window of 10,000 lines in
// its middle, where the lines touched are as many at every size and the cost
// of an operation shows apart from how much of the file the caches hold.
struct LineRange
{
    int first;
    int count;
};

constexpr int windowLines = 10000;

LineRange rangeOf(const CodeEditBuffer &buffer, bool windowed)
{
    const int lines = buffer.lineCount() - 1;
    if (!windowed || lines <= windowLines)
        return {0, lines};
    return {(lines - windowLines) / 2, windowLines};
}

std::vector<CodeEditBufferPosition> randomPositions(const CodeEditBuffer &buffer, int count,
                                                    bool windowed = false)
{
    QRandomGenerator rng(7);
    const LineRange range = rangeOf(buffer, windowed);
    std::vector<CodeEditBufferPosition> positions;
    positions.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int line = range.first + int(rng.bounded(range.count));
        const int length = int(buffer.lineText(line).size());
        positions.push_back({line, int(rng.bounded(length + 1))});
    }
    return positions;
}

constexpr int opIterations = 200000;

// Runs an edit and its reverse at 4096 random places, in turn; each pair
// leaves the text as it was.
template <typename EditPair>
void editPairs(benchmark::State &state, CodeEditCore &core, EditPair editPair)
{
    const auto positions = randomPositions(core.buffer(), 4096);
    size_t i = 0;
    for (auto _ : state)
        editPair(positions[i++ & 4095]);
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_JumpToLine(benchmark::State &state, bool windowed)
{
    CodeEditCore &core = coreOf(int(state.range(0)));
    const auto positions = randomPositions(core.buffer(), 4096, windowed);
    size_t i = 0;
    for (auto _ : state) {
        const CodeEditBufferPosition p = positions[i++ & 4095];
        core.setCaret(p);
        benchmark::DoNotOptimize(core.buffer().lineAt(p.line)->text().size());
    }
}
BENCHMARK_CAPTURE(BM_JumpToLine, file, false)->Apply(sizes)->Iterations(opIterations);
BENCHMARK_CAPTURE(BM_JumpToLine, window, true)->Apply(sizes)->Iterations(opIterations);

// Types one character into a line and deletes it again: two primitives.
void BM_InsertDeleteInLine(benchmark::State &state)
{
    CodeEditCore &core = coreOf(int(state.range(0)));
    const QString x = QStringLiteral("x");
    editPairs(state, core, [&](CodeEditBufferPosition p) {
        core.insertText(p, x, false);
        core.deleteText(p, {p.line, p.column + 1}, false);
    });
}
BENCHMARK(BM_InsertDeleteInLine)->Apply(sizes)->Iterations(opIterations);

// Splits a line and joins it again: two primitives that change the count.
void BM_SplitJoinLine(benchmark::State &state)
{
    CodeEditCore &core = coreOf(int(state.range(0)));
    const QString lf = QStringLiteral("\n");
    editPairs(state, core, [&](CodeEditBufferPosition p) {
        core.insertText(p, lf, false);
        core.deleteText(p, {p.line + 1, 0}, false);
    });
    if (core.buffer().lineCount() != state.range(0))
        state.SkipWithError("line count changed");
}
BENCHMARK(BM_SplitJoinLine)->Apply(sizes)->Iterations(opIterations);

// A one-line edit and the sweep after it, twice (insert, then delete).
void BM_SweepAfterLineEdit(benchmark::State &state)
{
    CodeEditCore &core = coreOf(int(state.range(0)));
    BenchCParser parser;
    core.buffer().setParser(&parser);
    core.buffer().sweep();
    const QString x = QStringLiteral("x");
    editPairs(state, core, [&](CodeEditBufferPosition p) {
        core.insertText(p, x, false);
        core.buffer().sweep();
        core.deleteText(p, {p.line, p.column + 1}, false);
        core.buffer().sweep();
    });
    core.buffer().setParser(nullptr);
}
BENCHMARK(BM_SweepAfterLineEdit)->Apply(sizes)->Iterations(opIterations / 4);

constexpr int undoEdits = 10000;

// Makes 10,000 recorded edits (in a line, splitting, joining) anywhere in the
// file or within the window, then times undoing them one at a time; the text
// must be the file's again.
void BM_Undo(benchmark::State &state, bool windowed)
{
    const QString path = fileOf(int(state.range(0)));
    CodeEditCore core;
    loadBuffer(core.buffer(), path);
    QRandomGenerator rng(11);
    for (int e = 0; e < undoEdits; ++e) {
        const LineRange range = rangeOf(core.buffer(), windowed);
        const int line = range.first + int(rng.bounded(range.count));
        const int length = int(core.buffer().lineText(line).size());
        const CodeEditBufferPosition p(line, int(rng.bounded(length + 1)));
        switch (e % 4) {
        case 0:
            core.insertText(p, QStringLiteral("typed"));
            break;
        case 1:
            core.insertText(p, QStringLiteral("\n"));
            break;
        case 2:
            core.deleteText({line, length}, {line + 1, 0});
            break;
        default:
            core.deleteText({line, 0}, {line, std::min(length, 3)});
            break;
        }
    }
    for (auto _ : state)
        core.undo();
    const QStringList original = loadList(path);
    bool same = core.buffer().lineCount() == original.size() && !core.canUndo();
    for (int n = 0; same && n < original.size(); ++n)
        same = core.buffer().lineText(n) == original.at(n);
    if (!same)
        state.SkipWithError("undo did not restore the file");
}
BENCHMARK_CAPTURE(BM_Undo, file, false)->Apply(sizes)->Iterations(undoEdits);
BENCHMARK_CAPTURE(BM_Undo, window, true)->Apply(sizes)->Iterations(undoEdits);

} // namespace

#include "corebenchmarkmain.h"
