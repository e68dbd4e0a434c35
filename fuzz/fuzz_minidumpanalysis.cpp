// Feeds arbitrary bytes to the crash report's minidump analysis as the dump,
// with the symbol archive of the test dumps open, so that crafted
// module records reach the symbol supplier and the symbol files are parsed.
// Whatever the dump holds, the analysis must end with its streams given back;
// a crash, a hang or a sanitizer report is a fault.
#include "crashreport/minidumpanalysis.h"
#include "crashreport/symbolarchive.h"
#include "tests/crashreport/minidumptestdata.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString symbols = [] {
        const QString path = dir.filePath(QStringLiteral("symbols.sym"));
        minidumptest::packFolder(minidumptest::symbolsDir(), path);
        return path;
    }();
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
        // In this process, not in a child: the fuzzer must see a crash or hang.
        captureAnalysisOutput([&] { return analyseMinidump(dump, archive); }, crashInfo, log, errors);
    } catch (const std::exception &) {
        // Breakpad throws its own exceptions (out of memory for a forged
        // count) on some dumps; the report road catches them the same way.
    }
    return 0;
}
