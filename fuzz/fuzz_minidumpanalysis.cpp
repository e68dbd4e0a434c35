// Feeds arbitrary bytes to the crash report's minidump analysis as the dump,
// with the symbol archive of the shared test dumps open, so that crafted
// module records reach the symbol supplier and the symbol files are parsed.
// Whatever the dump holds, the analysis must end with its streams given back;
// a crash, a hang or a sanitizer report is a fault.
#include "crashreport/minidumpanalysis.h"
#include "crashreport/symbolarchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The shared test dumps' symbol folder packed once, as bin/symbols.sym holds it.
QString archivePath(const QTemporaryDir &dir)
{
    const QString target = dir.filePath(QStringLiteral("symbols.sym"));
    const QString symbols = QStringLiteral(ZORVAN_MINIDUMP_TESTDATA_DIR "/symbols");
    SymbolArchive archive;
    const QDir root(symbols);
    QDirIterator it(symbols, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        archive.addFile(file, root.relativeFilePath(file));
    }
    archive.write(target, 6);
    return target;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString symbols = archivePath(dir);
    const QString dump = dir.filePath(QStringLiteral("input.dmp"));
    {
        QFile file(dump);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort(); // the temporary folder itself failed: not an input's fault
    }
    SymbolArchive archive;
    archive.open(symbols, 0, 0);
    QString crashInfo;
    QString log;
    QString errors;
    try {
        runAnalysisCapturingOutput(dump, archive, crashInfo, log, errors);
    } catch (const std::exception &) {
        // Breakpad throws its own exceptions (out of memory for a forged
        // count) on some dumps; the report road catches them the same way.
    }
    return 0;
}
