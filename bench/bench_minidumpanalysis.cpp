// The crash report's whole analysis (open the symbol archive, process and
// symbolise the dump, print) against Breakpad's own minidump_stackwalk on
// the same dump and the same symbols, in one run.
#include "crashreport/minidumpanalysis.h"
#include "crashreport/symbolarchive.h"

#include "google_breakpad/processor/basic_source_line_resolver.h"
#include "google_breakpad/processor/minidump.h"
#include "google_breakpad/processor/minidump_processor.h"
#include "google_breakpad/processor/process_state.h"
#include "processor/simple_symbol_supplier.h"
#include "processor/stackwalk_common.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString dataDir = QStringLiteral(ZORVAN_MINIDUMP_TESTDATA_DIR);
const QString dumpPath = dataDir + QStringLiteral("/minidump2.dmp");
const QString symbolsDir = dataDir + QStringLiteral("/symbols");

// The symbols folder packed once, as bin/symbols.sym would hold it.
const QString &archivePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString target = dir.filePath(QStringLiteral("symbols.sym"));
        SymbolArchive archive;
        const QDir root(symbolsDir);
        QDirIterator it(symbolsDir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            archive.addFile(file, root.relativeFilePath(file));
        }
        archive.write(target, 9);
        return target;
    }();
    return path;
}

void BM_WholeAnalysis(benchmark::State &state)
{
    for (auto _ : state) {
        SymbolArchive archive;
        archive.open(archivePath(), 0, 0);
        QString crashInfo;
        QString log;
        QString errors;
        if (!runAnalysisCapturingOutput(dumpPath, archive, crashInfo, log, errors))
            state.SkipWithError("analysis failed");
        benchmark::DoNotOptimize(crashInfo);
    }
}
BENCHMARK(BM_WholeAnalysis)->Unit(benchmark::kMillisecond);

// Breakpad's tool as a user runs it: a process over the symbol folder.
void BM_BreakpadMinidumpStackwalkProcess(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess walker;
        walker.setStandardErrorFile(QProcess::nullDevice());
        walker.start(QStringLiteral(ZORVAN_BREAKPAD_STACKWALK), {dumpPath, symbolsDir});
        if (!walker.waitForFinished(60000) || walker.exitCode() != 0)
            state.SkipWithError("minidump_stackwalk failed");
        benchmark::DoNotOptimize(walker.readAllStandardOutput());
    }
}
BENCHMARK(BM_BreakpadMinidumpStackwalkProcess)->Unit(benchmark::kMillisecond);

// The same work as the tool without its process start: Breakpad's simple
// symbol supplier over the folder, output to /dev/null.
void BM_BreakpadStackwalkInProcess(benchmark::State &state)
{
    const std::string dump = dumpPath.toStdString();
    const std::vector<std::string> roots{symbolsDir.toStdString()};
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    std::streambuf *const clog = std::clog.rdbuf(nullptr);
    std::streambuf *const cerr = std::cerr.rdbuf(nullptr);
    for (auto _ : state) {
        google_breakpad::SimpleSymbolSupplier supplier(roots);
        google_breakpad::BasicSourceLineResolver resolver;
        google_breakpad::MinidumpProcessor processor(&supplier, &resolver, false);
        google_breakpad::Minidump minidump(dump);
        google_breakpad::ProcessState processState;
        if (!minidump.Read() || processor.Process(&minidump, &processState) != google_breakpad::PROCESS_OK) {
            state.SkipWithError("processing failed");
            break;
        }
        google_breakpad::PrintProcessState(processState, false, false, &resolver);
        fflush(stdout);
    }
    std::clog.rdbuf(clog);
    std::cerr.rdbuf(cerr);
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null);
}
BENCHMARK(BM_BreakpadStackwalkInProcess)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
