// The symbolised account of a crash for the report's Crash Info: Breakpad's
// minidump processor run on the dump with symbols from the symbol archive,
// its printed report and its diagnostics captured from the standard streams.
#pragma once

#include <QString>

#include <sstream>

class SymbolArchive;

// Runs analyseMinidump with the standard output, log and error streams
// captured (both the C++ streams and, for Breakpad's printf-based printer,
// file descriptors 1 and 2) and appends what each received, as 8-bit text up
// to the first zero byte, to crashInfo, log and errors. The streams are given
// back also when an exception passes; then nothing is appended.
bool runAnalysisCapturingOutput(const QString &dumpPath, SymbolArchive &archive, QString &crashInfo,
                                QString &log, QString &errors);

// Reads and processes the dump and prints the process state (without stack
// contents) on standard output. False when the dump could not be read or
// processed; Breakpad says why on its error stream.
bool analyseMinidump(const QString &dumpPath, SymbolArchive &archive);

// The process-wide capture streams of output, log and error, made before
// main runs and kept until exit.
std::ostringstream &initCoutCaptureStream();
std::ostringstream &initClogCaptureStream();
std::ostringstream &initCerrCaptureStream();
