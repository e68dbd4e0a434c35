// Where the crash reporter's tests (and its fuzz target and benchmark) find
// the real minidumps and symbol files of data/minidumps/, a helper that
// packs a symbol-store folder into a symbol archive the way the packing tool
// does, and what Breakpad's own walker prints for a dump.
#pragma once

#include "crashreport/symbolarchive.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QString>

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

} // namespace minidumptest
