// Where the crash reporter's tests find the real minidumps and symbol files
// of the shared test data, and a helper that packs a symbol-store folder into
// a symbol archive the way the packing tool does.
#pragma once

#include "crashreport/symbolarchive.h"

#include <QDir>
#include <QDirIterator>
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
inline void packFolder(const QString &folder, const QString &archivePath)
{
    SymbolArchive archive;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        archive.addFile(path, root.relativeFilePath(path));
    }
    archive.write(archivePath, 6);
}

} // namespace minidumptest
