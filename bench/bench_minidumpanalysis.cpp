// The crash report's whole analysis (open the symbol archive, process and
// symbolise the dump, print into the capture) against Breakpad's own
// processing of the same dump with the same symbols from a symbol folder
// (its simple symbol supplier, as its stackwalk tool runs it, printing to
// /dev/null), interleaved in one process: each repetition runs the two in
// turn, so that both see the same machine load. Reported per dump: min and
// median of each, in milliseconds, and the ratio of the project's to
// Breakpad's. Three dumps: minidump2 with its symbol file (symbols found)
// and the two Linux dumps (no symbols for their modules). Then minidump2
// against archives that hold 0, 16 and 64 MB of other modules' symbols in
// front of its own (a full symbol set), in CPU time, in three layouts of the
// same members: one compressed stream with no restart table (as archives were
// written before the table: the analysis inflates everything before the
// members it needs), the same with the table (it inflates just its members),
// and the table with members stored at level 0 (nothing to inflate), where
// Breakpad opens its one file in a folder. Breakpad's side also runs in a
// forked child of its own, as the analysis does, to show what the child
// process alone costs.
#include "crashreport/minidumpanalysis.h"
#include "crashreport/symbolarchive.h"
#include "tests/crashreport/minidumptestdata.h"

#include "peerfigures.h"

#include "google_breakpad/processor/basic_source_line_resolver.h"
#include "google_breakpad/processor/minidump.h"
#include "google_breakpad/processor/minidump_processor.h"
#include "google_breakpad/processor/process_state.h"
#include "processor/simple_symbol_supplier.h"
#include "processor/stackwalk_common.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString dataDir = QStringLiteral(ZORVAN_MINIDUMP_TESTDATA_DIR);
const QString symbolsDir = dataDir + QStringLiteral("/symbols");

// The symbols folder packed once, as bin/symbols.sym would hold it.
const QString &archivePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString target = dir.filePath(QStringLiteral("symbols.sym"));
        minidumptest::packFolder(symbolsDir, target, 9);
        return target;
    }();
    return path;
}

// A symbol folder with `megabytes` of other modules' symbol files (1 MB
// each, function records as the dumper writes them) beside the test
// symbols, and its archive with those members first.
enum ArchiveLayout { Sequential = 0, Restartable = 1, RestartableStored = 2 };

struct FullSymbolSet
{
    QTemporaryDir dir;
    QString folder;
    QString archives[3];
};

const FullSymbolSet &fullSymbolSet(int megabytes)
{
    static std::map<int, std::unique_ptr<FullSymbolSet>> sets;
    auto &set = sets[megabytes];
    if (set)
        return *set;
    set = std::make_unique<FullSymbolSet>();
    set->folder = set->dir.filePath(QStringLiteral("symbols"));
    for (int layout = 0; layout < 3; ++layout)
        set->archives[layout] = set->dir.filePath(QStringLiteral("symbols%1.sym").arg(layout));
    SymbolArchive archive;
    for (int m = 0; m < megabytes; ++m) {
        const QString relative = QStringLiteral("other%1.pdb/0123456789ABCDEF%1/other%1.sym").arg(m);
        const QString path = set->folder + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray text = QByteArrayLiteral("MODULE windows x86 0123456789ABCDEF other.pdb\n");
        for (quint32 address = 0x1000; text.size() < (1 << 20); address += 0x37)
            text += "FUNC " + QByteArray::number(address, 16) + " 37 0 other_function_"
                    + QByteArray::number(address * 2654435761u % 100000) + "(int, char const *)\n";
        file.write(text);
        file.close();
        archive.addSymbolFile(path, relative);
    }
    QDirIterator it(symbolsDir, QDir::Files, QDirIterator::Subdirectories);
    const QDir root(symbolsDir);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = set->folder + QLatin1Char('/') + root.relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
        archive.addSymbolFile(target, root.relativeFilePath(path));
    }
    archive.setWritesRestartTable(false);
    archive.write(set->archives[Sequential], 9);
    archive.setWritesRestartTable(true);
    archive.write(set->archives[Restartable], 9);
    archive.write(set->archives[RestartableStored], 0);
    return *set;
}

bool projectAnalysis(const QString &dumpPath, const QString &archivePath = ::archivePath())
{
    SymbolArchive archive;
    archive.open(archivePath, 0, 0);
    QString crashInfo;
    QString log;
    QString errors;
    const bool processed = runAnalysisCapturingOutput(dumpPath, archive, crashInfo, log, errors);
    benchmark::DoNotOptimize(crashInfo);
    return processed;
}

// Standard output on /dev/null and Breakpad's log and error streams silenced
// while it lives.
class Silenced
{
public:
    Silenced()
    {
        fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        m_null = open("/dev/null", O_WRONLY);
        dup2(m_null, STDOUT_FILENO);
        m_clog = std::clog.rdbuf(nullptr);
        m_cerr = std::cerr.rdbuf(nullptr);
    }
    ~Silenced()
    {
        std::clog.rdbuf(m_clog);
        std::cerr.rdbuf(m_cerr);
        fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        close(m_null);
    }

private:
    int m_saved = -1;
    int m_null = -1;
    std::streambuf *m_clog = nullptr;
    std::streambuf *m_cerr = nullptr;
};

bool breakpadProcessing(const std::string &dumpPath, const QString &folder = symbolsDir)
{
    const Silenced silenced;
    const std::vector<std::string> roots{folder.toStdString()};
    google_breakpad::SimpleSymbolSupplier supplier(roots);
    google_breakpad::BasicSourceLineResolver resolver;
    google_breakpad::MinidumpProcessor processor(&supplier, &resolver, false);
    google_breakpad::Minidump minidump(dumpPath);
    google_breakpad::ProcessState processState;
    if (!minidump.Read() || processor.Process(&minidump, &processState) != google_breakpad::PROCESS_OK)
        return false;
    google_breakpad::PrintProcessState(processState, false, false, &resolver);
    fflush(stdout);
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_AnalysisInterleavedWithBreakpad(benchmark::State &state, const char *dumpName)
{
    const QString dumpPath = dataDir + QLatin1Char('/') + QLatin1String(dumpName);
    const std::string dump = dumpPath.toStdString();
    archivePath();
    std::vector<double> project;
    std::vector<double> breakpad;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        if (!projectAnalysis(dumpPath)) {
            state.SkipWithError("analysis failed");
            break;
        }
        project.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        if (!breakpadProcessing(dump)) {
            state.SkipWithError("Breakpad's processing failed");
            break;
        }
        breakpad.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    if (project.empty() || breakpad.empty())
        return;
    const double projectMin = *std::min_element(project.begin(), project.end());
    const double breakpadMin = *std::min_element(breakpad.begin(), breakpad.end());
    state.counters["project_min_ms"] = projectMin;
    state.counters["project_median_ms"] = median(project);
    state.counters["breakpad_min_ms"] = breakpadMin;
    state.counters["breakpad_median_ms"] = median(breakpad);
    state.counters["ratio_min"] = projectMin / breakpadMin;
    state.counters["ratio_median"] = median(project) / median(breakpad);
}
// This process's CPU seconds and those of its finished children: the
// analysis runs in a child of its own.
double cpuWithChildren()
{
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return processCpuSeconds() + cpuSecondsOf(children);
}

// Breakpad's processing in a forked child, as the analysis runs: what the
// child process costs apart from the work.
bool breakpadProcessingInChild(const std::string &dumpPath, const QString &folder)
{
    fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
        _exit(breakpadProcessing(dumpPath, folder) ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Arguments: megabytes of other symbols, archive layout (0 one stream, no
// restart table; 1 with the table; 2 with the table, members stored).
void BM_AnalysisByArchiveSize(benchmark::State &state)
{
    const QString dumpPath = dataDir + QStringLiteral("/minidump2.dmp");
    const std::string dump = dumpPath.toStdString();
    const FullSymbolSet &set = fullSymbolSet(int(state.range(0)));
    const QString &archive = set.archives[state.range(1)];
    std::vector<double> project;
    std::vector<double> breakpad;
    std::vector<double> breakpadChild;
    int round = 0;
    for (auto _ : state) {
        bool ok = true;
        const auto ours = [&] {
            const double start = cpuWithChildren();
            ok = projectAnalysis(dumpPath, archive) && ok;
            project.push_back((cpuWithChildren() - start) * 1e3);
        };
        const auto peers = [&] {
            double start = cpuWithChildren();
            ok = breakpadProcessing(dump, set.folder) && ok;
            breakpad.push_back((cpuWithChildren() - start) * 1e3);
            start = cpuWithChildren();
            ok = breakpadProcessingInChild(dump, set.folder) && ok;
            breakpadChild.push_back((cpuWithChildren() - start) * 1e3);
        };
        runAlternating(round++, ours, peers);
        if (!ok) {
            state.SkipWithError("an analysis failed");
            return;
        }
    }
    const PeerFigures ours = peerFigures(project);
    const PeerFigures peer = peerFigures(breakpad);
    const PeerFigures peerChild = peerFigures(breakpadChild);
    state.counters["project_min_ms"] = ours.min;
    state.counters["project_median_ms"] = ours.median;
    state.counters["breakpad_min_ms"] = peer.min;
    state.counters["breakpad_median_ms"] = peer.median;
    state.counters["ratio_min"] = peerRatio(ours.min, peer.min);
    state.counters["ratio_median"] = peerRatio(ours.median, peer.median);
    state.counters["breakpad_child_min_ms"] = peerChild.min;
    state.counters["breakpad_child_median_ms"] = peerChild.median;
    state.counters["ratio_child_median"] = peerRatio(ours.median, peerChild.median);
}
BENCHMARK(BM_AnalysisByArchiveSize)
    ->ArgNames({"other_MB", "layout"})
    ->ArgsProduct({{0, 16, 64}, {Sequential, Restartable, RestartableStored}})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_AnalysisInterleavedWithBreakpad, minidump2, "minidump2.dmp")
    ->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalysisInterleavedWithBreakpad, linux_null_read_av, "linux_null_read_av.dmp")
    ->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalysisInterleavedWithBreakpad, linux_raise_sigabrt, "linux_raise_sigabrt.dmp")
    ->Iterations(200)->Unit(benchmark::kMillisecond);

#ifdef ZORVAN_CRASHTESTHOST
// A runaway recursion that used up a thread's stack of the given KiB (8192:
// a main thread's usual stack), made once by the crash-test host: the whole
// analysis (bounded frames, the text crossing from the child) against
// Breakpad's own walker, the process a user runs, printing every frame.
// Wall time, as each side is a process of its own; and the bytes each gives.
void BM_RunawayRecursionAgainstBreakpadsWalker(benchmark::State &state)
{
    static QTemporaryDir dir;
    const int kib = int(state.range(0));
    const QString dump = minidumptest::makeRecursionDump(dir.filePath(QString::number(kib)), kib);
    if (dump.isEmpty()) {
        state.SkipWithError("the crash-test host wrote no dump");
        return;
    }
    std::vector<double> project;
    std::vector<double> breakpad;
    qsizetype projectBytes = 0;
    qsizetype breakpadBytes = 0;
    QElapsedTimer timer;
    int round = 0;
    for (auto _ : state) {
        bool ok = true;
        const auto ours = [&] {
            timer.start();
            SymbolArchive archive;
            archive.open(minidumptest::crashTestHostArchive(), 0, 0);
            QString crashInfo;
            QString log;
            QString errors;
            ok = runAnalysisCapturingOutput(dump, archive, crashInfo, log, errors) && ok;
            project.push_back(double(timer.nsecsElapsed()) / 1e6);
            projectBytes = crashInfo.toUtf8().size();
        };
        const auto peer = [&] {
            timer.start();
            const QByteArray output = minidumptest::stackwalkOutput(dump, minidumptest::crashTestHostSymbolsDir());
            breakpad.push_back(double(timer.nsecsElapsed()) / 1e6);
            breakpadBytes = output.size();
            ok = !output.isEmpty() && ok;
        };
        runAlternating(round++, ours, peer);
        if (!ok) {
            state.SkipWithError("an analysis failed");
            return;
        }
    }
    const PeerFigures ourFigures = peerFigures(project);
    const PeerFigures peerFigure = peerFigures(breakpad);
    state.counters["project_min_ms"] = ourFigures.min;
    state.counters["project_median_ms"] = ourFigures.median;
    state.counters["breakpad_min_ms"] = peerFigure.min;
    state.counters["breakpad_median_ms"] = peerFigure.median;
    state.counters["ratio_median"] = peerRatio(ourFigures.median, peerFigure.median);
    state.counters["project_bytes"] = double(projectBytes);
    state.counters["breakpad_bytes"] = double(breakpadBytes);
}
BENCHMARK(BM_RunawayRecursionAgainstBreakpadsWalker)
    ->ArgName("stack_KiB")
    ->Arg(1024)
    ->Arg(8192)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
#endif

// Breakpad's tool as a user runs it: a process over the symbol folder.
void BM_BreakpadMinidumpStackwalkProcess(benchmark::State &state)
{
    const QString dumpPath = dataDir + QStringLiteral("/minidump2.dmp");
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

} // namespace

BENCHMARK_MAIN();
