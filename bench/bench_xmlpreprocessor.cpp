// The preprocessor on a generated 4 MB solution-like file full of directives
// (conditionals on the configuration, switches, definitions and small loops),
// over the own tree and, for the package files, the whole DOM load: our
// stream builder next to Qt's own DOM parser on the same text, interleaved.
#include "foundation/xml/domdocumentbuilder.h"
#include "foundation/xml/xmlpp.h"
#include "foundation/xml/xmlpp2.h"
#include "peerfigures.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class BenchDocument : public XMLPP2
{
public:
    // Discards the warnings, so no time spent printing or storing them enters the figures.
    void warning(const QString &) override { }
};

const QByteArray &document()
{
    // Built on the first call and shared by the benchmarks from then on, so they all read
    // identical bytes.
    static const QByteArray doc = [] {
        QByteArray out;
        // The loop ends with the first project that takes the text past 4 MB, so the result is
        // slightly larger than that and fits the reservation without reallocating.
        out.reserve(5 * 1024 * 1024);
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<solution Name=\"bench\">\n";
        int n = 0;
        while (out.size() < 4 * 1024 * 1024) {
            const QByteArray id = QByteArray::number(n++);
            out += "  <project Name=\"p" + id + "\">\n";
            // Each project redefines base with its own number, so the value in force changes from
            // project to project.
            out += "    <define name=\"base\" hex_expression=\"0x1000 * " + id + "\"/>\n";
            out += "    <if configuration=\"Debug,Release\">\n";
            out += "      <configuration Name=\"$(configuration)\" start=\"$(base)\"/>\n";
            out += "    </if>\n";
            out += "    <ifnot host=\"win\"><configuration Name=\"Linux\"/></ifnot>\n";
            out += "    <switch name=\"target\"><case value=\"arm,thumb\"><target "
                   "Name=\"ARM\"/></case>"
                   "<default><target Name=\"other\"/></default></switch>\n";
            // Here only the project number is filled in; $(i) and $(i_hex) stay in the text as
            // references to the loop's index.
            out += "    <for index=\"i\" start=\"0\" end=\"8\" incr=\"1\"><file file_name=\"src/m"
                + id + "_$(i).c\" id=\"$(i_hex)\"/></for>\n";
            // Twenty entries without any directive per project, so that plain elements outnumber
            // the conditional ones.
            for (int f = 0; f < 20; ++f)
                out += "    <file file_name=\"src/plain" + id + "_" + QByteArray::number(f)
                    + ".c\" build_exclude_from_build=\"No\"/>\n";
            out += "  </project>\n";
        }
        out += "</solution>\n";
        return out;
    }();
    return doc;
}

MacroMap macros()
{
    // The values meet the generated conditions: Debug is in the if's list, linux is not the
    // ifnot's win, and arm is in the first case.
    MacroMap m;
    m.insert(QStringLiteral("configuration"), QStringLiteral("Debug"));
    m.insert(QStringLiteral("host"), QStringLiteral("linux"));
    m.insert(QStringLiteral("target"), QStringLiteral("arm"));
    return m;
}

void BM_OwnTreeReadOnly(benchmark::State &state)
{
    for (auto _ : state) {
        // A new document in each iteration, so its destruction is timed along with the parse.
        BenchDocument doc;
        doc.parse(document());
        benchmark::DoNotOptimize(doc.root());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * document().size());
}
BENCHMARK(BM_OwnTreeReadOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_OwnTreeReadAndPreprocess(benchmark::State &state)
{
    // Built before the loop, so filling the map is not timed.
    const MacroMap map = macros();
    for (auto _ : state) {
        // The text is parsed again before each preprocessing pass, so the figure holds both steps;
        // the difference from BM_OwnTreeReadOnly approximates the preprocessing alone.
        BenchDocument doc;
        doc.parse(document());
        XmlPP::processConditionals(
            doc, doc.root(), QStringLiteral("/bench/solution.xml"), map, true);
        benchmark::DoNotOptimize(doc.root());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * document().size());
}
BENCHMARK(BM_OwnTreeReadAndPreprocess)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Our DOM builder and Qt's parser on the same text: one untimed run of each,
// then rounds that alternate which goes first, so neither profits from the
// other having warmed the allocator or the caches. Reports each side's
// minimum and median (CPU milliseconds) and their ratios as counters.
void BM_DomBuilderAgainstQtDom(benchmark::State &state)
{
    // Decoded once before the rounds, so neither side is charged for the UTF-8 conversion.
    const QString text = QString::fromUtf8(document());
    // The DOM lives inside the lambda, so both sides also pay for tearing their tree down.
    const auto ours = [&] {
        QDomDocument dom;
        benchmark::DoNotOptimize(DomDocumentBuilder::build(dom, text));
    };
    const auto qt = [&] {
        QDomDocument dom;
        benchmark::DoNotOptimize(dom.setContent(text));
    };
    std::vector<double> ourTimes, qtTimes;
    for (auto _ : state) {
        ours();
        qt();
        // With the argument 9 registered below, ours goes first in the five even rounds and Qt in
        // the four odd ones, and the median is the fifth of nine sorted times.
        for (int round = 0; round < int(state.range(0)); ++round) {
            const auto time = [](const auto &f, std::vector<double> &into) {
                // Process CPU time leaves out waiting for the processor; the factor 1e3 turns
                // seconds into milliseconds.
                const double before = processCpuSeconds();
                f();
                into.push_back((processCpuSeconds() - before) * 1e3);
            };
            if (round % 2) {
                time(qt, qtTimes);
                time(ours, ourTimes);
            } else {
                time(ours, ourTimes);
                time(qt, qtTimes);
            }
        }
    }
    const PeerFigures ourFigures = peerFigures(ourTimes), qtFigures = peerFigures(qtTimes);
    state.counters["ours_min_ms"] = ourFigures.min;
    state.counters["ours_median_ms"] = ourFigures.median;
    state.counters["qt_min_ms"] = qtFigures.min;
    state.counters["qt_median_ms"] = qtFigures.median;
    // A ratio below 1 means our builder used less CPU time; peerRatio gives 0 when Qt's figure is
    // 0.
    state.counters["ratio_min"] = peerRatio(ourFigures.min, qtFigures.min);
    state.counters["ratio_median"] = peerRatio(ourFigures.median, qtFigures.median);
}
// One iteration is enough because the rounds run inside the loop body; the benchmark's own time
// covers both sides and the warm-up, so read the counters instead.
BENCHMARK(BM_DomBuilderAgainstQtDom)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadPreprocessedDomDocument(benchmark::State &state)
{
    // Deletes the directory when it goes out of scope, so it has to outlive the timing loop.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/packages.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document()) != document().size()) {
        state.SkipWithError("cannot write the input file");
        return;
    }
    // Flushes QFile's buffer; without it the loader could read a truncated file.
    file.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPreprocessedDomDocument(path, 2));
    state.SetBytesProcessed(int64_t(state.iterations()) * document().size());
}
BENCHMARK(BM_LoadPreprocessedDomDocument)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
