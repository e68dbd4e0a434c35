// Where the crash reporter's tests (and its fuzz target and benchmark) find
// the real minidumps and symbol files of data/minidumps/, a helper that
// packs a symbol-store folder into a symbol archive the way the packing tool
// does, and what Breakpad's own walker prints for a dump.
#pragma once

#include "crashreport/symbolarchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <cctype>

namespace minidumptest {

inline QString dataDir() { return QStringLiteral(ZORVAN_MINIDUMP_TESTDATA_DIR); }
inline QString minidump2Path() { return dataDir() + QStringLiteral("/minidump2.dmp"); }
inline QString symbolsDir() { return dataDir() + QStringLiteral("/symbols"); }
inline QString testAppMember()
{
    return QStringLiteral("test_app.pdb/5A9832E5287241C1838ED98914E9B7FF1/test_app.sym");
}

// Writes a symbol archive at archivePath holding every file under folder,
// named by its path relative to folder.
inline void packFolder(const QString &folder, const QString &archivePath, int level = 6)
{
    SymbolArchive archive;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        archive.addSymbolFile(path, root.relativeFilePath(path));
    }
    archive.write(archivePath, level);
}

#ifdef ZORVAN_BREAKPAD_STACKWALK
// What Breakpad's own walker, built with the project, prints for the dump
// with the symbols of the folder (an empty folder: no symbols at all).
inline QByteArray stackwalkOutput(const QString &dumpPath, const QString &symbolsFolder)
{
    QProcess walker;
    walker.setStandardErrorFile(QProcess::nullDevice());
    walker.start(QStringLiteral(ZORVAN_BREAKPAD_STACKWALK), {dumpPath, symbolsFolder});
    walker.waitForFinished(60000);
    return walker.readAllStandardOutput();
}
#endif

// Breakpad's walker output as the analysis bounds it: each thread's frames
// past framesPerThread (and all threads' past framesInAll, each thread
// keeping its first) left out, with the line " <N more frames left out>"
// where the thread's frames end. Worked out from the printed text alone:
// a frame's first line starts with its number, right-aligned in two
// columns and followed by two spaces; its other lines start with spaces.
inline QByteArray boundedWalkerOutput(const QByteArray &walker, int framesPerThread, int framesInAll)
{
    const auto isFrameLine = [](const QByteArray &line) {
        const qsizetype first = line.startsWith(' ') ? 1 : 0;
        qsizetype end = first;
        while (end < line.size() && isdigit(uchar(line[end])))
            ++end;
        return end > first && line.mid(end, 2) == "  ";
    };
    const QList<QByteArray> lines = walker.split('\n');
    QByteArray result;
    qsizetype budget = framesInAll;
    bool inThread = false;
    qsizetype frames = 0;
    qsizetype kept = 0;
    const auto endThread = [&] {
        if (inThread && frames > kept)
            result += " <" + QByteArray::number(frames - kept) + " more frames left out>\n";
        budget -= qMin(budget, kept);
        inThread = false;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const bool last = i + 1 == lines.size();
        if (line.startsWith("Thread ")) {
            inThread = true;
            frames = 0;
            kept = 0;
        } else if (inThread && line.isEmpty()) {
            endThread();
        } else if (inThread && isFrameLine(line)) {
            ++frames;
            if (frames <= qMin<qsizetype>(framesPerThread, qMax<qsizetype>(budget, 1)))
                ++kept;
        }
        const bool dropped = inThread && frames > kept && !line.startsWith("Thread ");
        if (!dropped)
            result += last ? line : line + '\n';
    }
    return result;
}

#ifdef ZORVAN_CRASHTESTHOST
// A runaway recursion's dump, written by the crash-test host with Breakpad's
// client into folder: its faulting thread recursed on a stack of stackKiB
// KiB until the stack overflowed. Empty when no dump was written.
inline QString makeRecursionDump(const QString &folder, int stackKiB)
{
    QProcess host;
    host.start(QStringLiteral(ZORVAN_CRASHTESTHOST),
               {QStringLiteral("--recursion"), QString::number(stackKiB), QStringLiteral("--no-report"), folder});
    host.waitForFinished(60000);
    const QString path = QString::fromLocal8Bit(host.readAllStandardOutput()).trimmed();
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// The crash-test host's symbols: the symbol store folder (for Breakpad's
// walker) and the archive packed from it.
inline QString crashTestHostSymbolsDir() { return QStringLiteral(ZORVAN_CRASHTESTHOST_SYMBOLS); }
inline QString crashTestHostArchive() { return QStringLiteral(ZORVAN_CRASHTESTHOST_ARCHIVE); }

// Whether text holds the walker's line of the host's recursion at frame
// (a frame number, then the function and its place). The function is named
// as the compiler's debug information names it: "recurse" from GCC,
// "(anonymous namespace)::recurse(int)" from clang.
inline bool holdsRecursionFrame(const QString &text, int frame)
{
    static const QRegularExpression line(QStringLiteral(
        R"(\n *(\d+)  crashtesthost!(\(anonymous namespace\)::)?recurse(\(int\))? \[main\.cpp : )"));
    for (auto it = line.globalMatch(text); it.hasNext();) {
        if (it.next().capturedView(1).toInt() == frame)
            return true;
    }
    return false;
}
#endif

} // namespace minidumptest
