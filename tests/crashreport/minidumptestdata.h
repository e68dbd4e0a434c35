// Where the crash reporter's tests (and its fuzz target and benchmark) find
// the real minidumps and symbol files of data/minidumps/, a helper that
// packs a symbol-store folder into a symbol archive the way the packing tool
// does, and what Breakpad's own walker prints for a dump.
#pragma once

#include "crashreport/symbolarchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QtEndian>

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
    walker.waitForFinished(300000);
    return walker.readAllStandardOutput();
}
#endif

// Breakpad's walker output as the analysis bounds it: each thread's frames
// past framesPerThread (and all threads' past framesInAll, each thread
// keeping its first) left out, with the line " <N more frames left out>"
// where the thread's frames end; a thread with more than walkFramesPerThread
// frames counts only the walked ones, " <at least N more frames left out>"
// (the walk's budget over all threads is not modelled: for dumps with one
// deep thread). Worked out from the printed text alone: a frame's first line
// starts with its number, right-aligned in two columns and followed by two
// spaces; its other lines start with spaces.
inline QByteArray boundedWalkerOutput(const QByteArray &walker, int framesPerThread, int framesInAll,
                                      int walkFramesPerThread)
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
        // The walk stops once it holds one frame past its bound.
        const qsizetype walked = qMin<qsizetype>(frames, qsizetype(walkFramesPerThread) + 1);
        const QByteArray atLeast = walked > walkFramesPerThread ? "at least " : "";
        if (inThread && walked > kept)
            result += " <" + atLeast + QByteArray::number(walked - kept) + " more frames left out>\n";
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

// Writes the dump at path to forgedPath with copies of its crashed thread
// (the exception stream's) in front of its thread list, each under a new
// thread id, so that every copy walks the same stack. False when the dump
// has no crashed thread or cannot be read or written.
inline bool writeWithCrashedThreadCopies(const QString &path, const QString &forgedPath, int copies)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray dump = file.readAll();
    const auto at = [&dump](qsizetype offset) {
        return offset >= 0 && offset + 4 <= dump.size() ? qFromLittleEndian<quint32>(dump.constData() + offset) : 0u;
    };
    constexpr quint32 threadListStream = 3;
    constexpr quint32 exceptionStream = 6;
    constexpr qsizetype threadSize = 48;
    const auto streamEntry = [&](quint32 type) -> qsizetype {
        for (quint32 stream = 0; stream < at(8); ++stream) {
            const qsizetype entry = qsizetype(at(12)) + 12 * stream;
            if (at(entry) == type)
                return entry;
        }
        return -1;
    };
    const qsizetype exception = streamEntry(exceptionStream);
    const qsizetype threadList = streamEntry(threadListStream);
    if (exception < 0 || threadList < 0)
        return false;
    const quint32 crashedId = at(at(exception + 8));
    const qsizetype list = at(threadList + 8);
    const quint32 count = at(list);
    QByteArray crashed;
    QByteArray threads;
    for (quint32 t = 0; t < count; ++t) {
        const QByteArray one = dump.mid(list + 4 + threadSize * t, threadSize);
        if (one.size() == threadSize && qFromLittleEndian<quint32>(one.constData()) == crashedId)
            crashed = one;
        threads += one;
    }
    if (crashed.isEmpty())
        return false;
    QByteArray newList(4, '\0');
    qToLittleEndian<quint32>(count + quint32(copies), newList.data());
    for (int c = 0; c < copies; ++c) {
        QByteArray one = crashed;
        qToLittleEndian<quint32>(0x70000000u + quint32(c), one.data());
        newList += one;
    }
    newList += threads;
    qToLittleEndian<quint32>(quint32(newList.size()), dump.data() + threadList + 4);
    qToLittleEndian<quint32>(quint32(dump.size()), dump.data() + threadList + 8);
    dump += newList;
    QFile forged(forgedPath);
    return forged.open(QIODevice::WriteOnly) && forged.write(dump) == dump.size();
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
    host.waitForFinished(300000);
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
