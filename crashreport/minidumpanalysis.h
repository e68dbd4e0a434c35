// The symbolised account of a crash for the report's Crash Info: Breakpad's
// minidump processor run on the dump with symbols from the symbol archive,
// its printed report and its diagnostics captured from the standard streams.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <sstream>

class SymbolArchive;

// What one analysis achieved, beyond the text it printed.
struct AnalysisOutcome
{
    // The dump was read and processed, and its process state printed.
    bool processed = false;
    // Threads in the printed process state.
    int threadCount = 0;
    // Symbol files that the archive held but could not give (the analysis
    // went on without them), and a restart table of the archive that could
    // not be used (the members were read from the archive's start).
    QStringList symbolErrors;

    // Whether the report holds a stack: only then does the dump carry no
    // evidence that the report lacks.
    bool hasStack() const { return processed && threadCount > 0; }
};

// The limit on one analysis: a hostile dump must not hang the dialog.
constexpr int AnalysisTimeLimitMs = 120 * 1000;

// The bounds that keep every report within a usual mail size limit (10 MiB)
// whatever the dump holds; a runaway recursion has a million frames. Each
// thread shows at most AnalysisFramesPerThread frames, and all threads
// together at most AnalysisFramesInAll (each thread at least its first
// frame); the frames past the bound are left out with one line that says how
// many, " <N more frames left out>", where the thread's frames end.
constexpr int AnalysisFramesPerThread = 1000;
constexpr int AnalysisFramesInAll = 10000;
// The walk is bounded too, so that the bounded report is reached within the
// time limit on a loaded machine (a walk runs at a few thousand frames a
// second there; left to Breakpad's own bound, a forged stack is walked to a
// million frames). Each thread's walk ends past AnalysisWalkFramesPerThread
// frames and all walks together near AnalysisWalkFramesInAll: each thread is
// walked to at least its first frame, and the crashed thread, whatever its
// place in the dump, to at least AnalysisFramesPerThread. Every thread whose
// walk ended at its bound has a left-out line, also when all of its walked
// frames within the bound are shown: " <at least N more frames left out>".
constexpr int AnalysisWalkFramesPerThread = 10000;
constexpr int AnalysisWalkFramesInAll = 30000;
// Bounds on the texts themselves, whatever their lines hold: the printed
// analysis, and the log and the error text each. The text past a bound is
// left out at a line's end with a line "<N bytes of the ... left out>".
constexpr qsizetype AnalysisCrashInfoByteLimit = 6 * 1024 * 1024;
constexpr qsizetype AnalysisLogByteLimit = 1024 * 1024;
// The child's whole message, a guard beyond the bounds above.
constexpr qsizetype AnalysisMessageLimit = 16 * 1024 * 1024;
// The memory the child may fill beyond what it holds when it starts: a
// quarter of the machine's physical memory (this fallback when that is not
// known). A forged dump whose thousands of threads all name one large stack
// makes Breakpad copy that stack for each thread: unbounded, the child would
// take the whole machine. A lower data limit that the reporter already runs
// under holds for the child too.
constexpr qint64 AnalysisMemoryLimitFallback = qint64(1024) * 1024 * 1024;
qint64 analysisMemoryLimit();

// Runs analysis in a forked child process, whose standard output, log and
// error streams (both the C++ streams and, for Breakpad's printf-based
// printer, file descriptors 1 and 2) are captured there alone, and appends
// what each received, as UTF-8 text (invalid bytes become U+FFFD) up to the
// first zero byte, to crashInfo, log and errors; each text within its byte
// bound above. The texts cross from the child once, as the bytes printed.
// This process's own streams are never redirected, so what its other threads
// write meanwhile goes where it always goes. An exception in the child is
// thrown here as HException, and so is a child that crashes, ends oddly,
// runs past timeLimitMs or sends more than messageLimit bytes (then killed);
// nothing is appended then. The child may fill memoryLimit bytes (negative:
// no bound); past them it ends with HException "The dump analysis failed: it
// ran out of memory (its limit is N MiB)". A cancel flag that turns true ends
// the child at once (within a few hundredths of a second) and throws
// HException "The dump analysis was called off".
AnalysisOutcome runCapturedInChild(const std::function<AnalysisOutcome()> &analysis, int timeLimitMs,
                                   QString &crashInfo, QString &log, QString &errors,
                                   const std::atomic<bool> *cancel = nullptr,
                                   qsizetype messageLimit = AnalysisMessageLimit,
                                   qint64 memoryLimit = analysisMemoryLimit());

// The capture of runCapturedInChild in this process, by redirecting its
// streams for the time of the analysis: only for a process with no other
// thread that writes (the child, or a fuzz target that must see a crash).
AnalysisOutcome captureAnalysisOutput(const std::function<AnalysisOutcome()> &analysis,
                                      QString &crashInfo, QString &log, QString &errors);

// runCapturedInChild for analyseMinidump within AnalysisTimeLimitMs. Returns
// whether the dump was processed; outcome, when given, receives the details.
bool runAnalysisCapturingOutput(const QString &dumpPath, SymbolArchive &archive, QString &crashInfo,
                                QString &log, QString &errors, AnalysisOutcome *outcome = nullptr,
                                const std::atomic<bool> *cancel = nullptr);

// Reads and processes the dump and prints the process state (without stack
// contents) on standard output, as Breakpad's walker prints it but for each
// thread's frames past the bounds above. Not processed when the dump could not be read
// or processed; Breakpad says why on its error stream. A path that names no
// regular file (a FIFO, a device) is refused with HException before anything
// reads from it: a read could wait without end.
AnalysisOutcome analyseMinidump(const QString &dumpPath, SymbolArchive &archive);

// The process-wide capture streams of output, log and error, made before
// main runs and kept until exit.
std::ostringstream &initCoutCaptureStream();
std::ostringstream &initClogCaptureStream();
std::ostringstream &initCerrCaptureStream();
