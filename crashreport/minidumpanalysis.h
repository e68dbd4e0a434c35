// The symbolised account of a crash for the report's Crash Info: Breakpad's
// minidump processor run on the dump with symbols from the symbol archive,
// its printed report and its diagnostics captured from the standard streams.
#pragma once

#include <QString>
#include <QStringList>

#include <sstream>

class SymbolArchive;

// What one analysis achieved, beyond the text it printed.
struct AnalysisOutcome
{
    // The dump was read and processed, and its process state printed.
    bool processed = false;
    // Threads in the printed process state.
    int threadCount = 0;
    // Symbol files that the archive held but could not give: the analysis
    // went on without them.
    QStringList symbolErrors;

    // Whether the report holds a stack: only then does the dump carry no
    // evidence that the report lacks.
    bool hasStack() const { return processed && threadCount > 0; }
};

// Runs analyseMinidump with the standard output, log and error streams
// captured (both the C++ streams and, for Breakpad's printf-based printer,
// file descriptors 1 and 2) and appends what each received, as UTF-8 text
// (invalid bytes become U+FFFD) up to the first zero byte, to crashInfo, log
// and errors. The streams are given back also when an exception passes; then
// nothing is appended. Returns whether the dump was processed; outcome, when
// given, receives the details.
bool runAnalysisCapturingOutput(const QString &dumpPath, SymbolArchive &archive, QString &crashInfo,
                                QString &log, QString &errors, AnalysisOutcome *outcome = nullptr);

// Reads and processes the dump and prints the process state (without stack
// contents) on standard output. Not processed when the dump could not be read
// or processed; Breakpad says why on its error stream.
AnalysisOutcome analyseMinidump(const QString &dumpPath, SymbolArchive &archive);

// The process-wide capture streams of output, log and error, made before
// main runs and kept until exit.
std::ostringstream &initCoutCaptureStream();
std::ostringstream &initClogCaptureStream();
std::ostringstream &initCerrCaptureStream();
