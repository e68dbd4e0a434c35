// Feeds arbitrary bytes to the archive reader as a file: open with and without
// the name index, read every entry, and probe. Malformed input must end in an
// HException, never in a crash, a hang or an allocation the data cannot back.
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/hexception.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {

QString inputPath()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_archive_%1.pkg").arg(::getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = inputPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    for (int flags : {0, int(PackageArchive::BuildNameIndex)}) {
        PackageArchive archive;
        try {
            archive.open(path, 0, flags);
        } catch (const HException &) {
            // Rejected input: the archive must be closed and empty.
            if (!archive.files().isEmpty())
                __builtin_trap();
            continue;
        }
        const QList<PackageArchiveFile *> files = archive.files();
        // Backwards first, so that the decoders restart, then in order.
        for (qsizetype i = files.size() - 1; i >= 0 && i >= files.size() - 8; --i) {
            try {
                archive.readFileData(files[i]);
            } catch (const HException &) {
                // A damaged entry is reported per entry; go on with the rest.
            }
        }
        for (qsizetype i = 0; i < files.size() && i < 8; ++i) {
            try {
                const QByteArray bytes = archive.readFileData(files[i]);
                if (bytes.size() != qsizetype(files[i]->size()))
                    __builtin_trap();
            } catch (const HException &) {
            }
            archive.findFile(files[i]->name());
        }
        archive.findPackageDescription();
    }
    try {
        PackageArchive::isPackageArchive(path);
    } catch (const HException &) {
        // The stream factory's refusals reach the caller by design.
    }
    return 0;
}
