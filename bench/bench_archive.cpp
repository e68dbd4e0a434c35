// The archive container writing and extracting a mixed payload (half text,
// half random bytes), next to raw zlib and bzip2 on the same bytes, so that
// the container's own share of the time can be read off. Each pair runs once
// untimed (both sides then find their input and output pages touched), then
// in rounds that alternate which side goes first; the minimum and median CPU
// time of each side and their ratio are printed.
// ZORVAN_BENCH_ARCHIVE_MB sets the payload size (default 100).
//
//   bench_archive [rounds]
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/byteorder.h"
#include "peerfigures.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int FileSize = 1 << 20;
constexpr int Level = 7;          // what write uses for the default level -1
constexpr int Bzip2BlockSize = 7; // the same level as bzip2's block size

int payloadMegabytes()
{
    const int mb = qEnvironmentVariableIntValue("ZORVAN_BENCH_ARCHIVE_MB");
    return mb > 0 ? mb : 100;
}

QByteArray textBytes(QRandomGenerator &rng, int size)
{
    static const char *const words[] = {"archive", "package", "entry",  "stream", "offset", "symbol",
                                        "target",  "device",  "project", "build", "linker", "section",
                                        "the",     "of",      "and",     "a",     "to",     "with"};
    QByteArray text;
    text.reserve(size + 32);
    while (text.size() < size) {
        text += words[rng.bounded(int(std::size(words)))];
        text += rng.bounded(12) == 0 ? '\n' : ' ';
    }
    text.resize(size);
    return text;
}

QByteArray randomBytes(QRandomGenerator &rng, int size)
{
    QByteArray bytes(size, '\0');
    rng.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// The shared fixture: the source files on disk, their bytes in memory, and
// one archive per codec written once for the extraction runs.
struct Payload
{
    QTemporaryDir dir;
    QStringList files;
    std::vector<QByteArray> contents;
    qint64 totalBytes = 0;
    QString archives[2];

    Payload()
    {
        QRandomGenerator rng(2024);
        QDir().mkpath(dir.filePath(QStringLiteral("src")));
        const int count = payloadMegabytes();
        for (int i = 0; i < count; ++i) {
            QByteArray bytes = i % 2 ? randomBytes(rng, FileSize) : textBytes(rng, FileSize);
            const QString path = dir.filePath(QStringLiteral("src/file%1.bin").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            files << path;
            totalBytes += bytes.size();
            contents.push_back(std::move(bytes));
        }
    }

    QString path(const QString &name) const { return dir.filePath(name); }
};

Payload &payload()
{
    static Payload p;
    return p;
}

// An archive that writes version 2 with bzip2: the version and compression
// come from the file it was opened from, so open an empty one of that kind.
void prepareArchive(PackageArchive &archive, int compression)
{
    if (compression == 0)
        return;
    char inner[20] = {};
    char compressed[600];
    unsigned int size = sizeof compressed;
    BZ2_bzBuffToBuffCompress(compressed, &size, inner, sizeof inner, 9, 0, 30);
    char header[8];
    writeUInt32(header, 0, 0x71F5C6B1);
    writeUInt16(header, 4, quint16(compression * 4096 + 2));
    writeUInt16(header, 6, 0);
    const QString seed = payload().path(QStringLiteral("seed.pkg"));
    QFile file(seed);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(header, 8);
    file.write(compressed, size);
    file.close();
    archive.open(seed, 0, 0);
}

QString writeArchive(int compression, const QString &name)
{
    Payload &p = payload();
    PackageArchive archive;
    prepareArchive(archive, compression);
    for (const QString &file : p.files)
        archive.addFile(file, QStringLiteral("data/") + QFileInfo(file).fileName());
    const QString target = p.path(name);
    archive.write(target, compression == 0 ? Level : Bzip2BlockSize);
    return target;
}

void archiveWrite(int compression)
{
    writeArchive(compression, QStringLiteral("w%1.pkg").arg(compression));
}

void archiveExtract(int compression)
{
    Payload &p = payload();
    QString &archivePath = p.archives[compression];
    if (archivePath.isEmpty())
        archivePath = writeArchive(compression, QStringLiteral("x%1.pkg").arg(compression));
    PackageArchive archive(archivePath);
    for (const PackageArchiveFile *file : archive.files())
        archive.extractTo(file, p.path(QStringLiteral("out")), true);
}

// Raw codecs on the same bytes: one stream, written to a file, as the container
// does it (the decoders write what they produce to one file).
void rawZlibCompress()
{
    Payload &p = payload();
    std::vector<unsigned char> out(16384);
    {
        FILE *file = std::fopen(QFile::encodeName(p.path(QStringLiteral("raw.z"))).constData(), "wb");
        z_stream z = {};
        deflateInit(&z, Level);
        for (std::size_t i = 0; i <= p.contents.size(); ++i) {
            const bool last = i == p.contents.size();
            z.next_in = last ? nullptr : reinterpret_cast<Bytef *>(p.contents[i].data());
            z.avail_in = last ? 0 : uInt(p.contents[i].size());
            int result;
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                std::fwrite(out.data(), 1, out.size() - z.avail_out, file);
            } while (last ? result != Z_STREAM_END : z.avail_in > 0);
        }
        deflateEnd(&z);
        std::fclose(file);
    }
}

void rawZlibDecompress()
{
    Payload &p = payload();
    QFile file(p.path(QStringLiteral("raw.z")));
    file.open(QIODevice::ReadOnly);
    const QByteArray compressed = file.readAll();
    std::vector<unsigned char> out(FileSize);
    {
        FILE *target = std::fopen(QFile::encodeName(p.path(QStringLiteral("raw.out"))).constData(), "wb");
        z_stream z = {};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
        z.avail_in = uInt(compressed.size());
        int result;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            result = inflate(&z, Z_NO_FLUSH);
            std::fwrite(out.data(), 1, out.size() - z.avail_out, target);
        } while (result == Z_OK);
        inflateEnd(&z);
        std::fclose(target);
    }
}

void rawBzip2Compress()
{
    Payload &p = payload();
    {
        FILE *file = std::fopen(QFile::encodeName(p.path(QStringLiteral("raw.bz2"))).constData(), "wb");
        int error = BZ_OK;
        BZFILE *bz = BZ2_bzWriteOpen(&error, file, Bzip2BlockSize, 0, 30);
        for (QByteArray &bytes : p.contents)
            BZ2_bzWrite(&error, bz, bytes.data(), int(bytes.size()));
        BZ2_bzWriteClose(&error, bz, 0, nullptr, nullptr);
        std::fclose(file);
    }
}

void rawBzip2Decompress()
{
    Payload &p = payload();
    std::vector<char> out(FileSize);
    {
        FILE *file = std::fopen(QFile::encodeName(p.path(QStringLiteral("raw.bz2"))).constData(), "rb");
        FILE *target = std::fopen(QFile::encodeName(p.path(QStringLiteral("raw.out"))).constData(), "wb");
        int error = BZ_OK;
        BZFILE *bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
        while (error == BZ_OK) {
            const int count = BZ2_bzRead(&error, bz, out.data(), int(out.size()));
            std::fwrite(out.data(), 1, size_t(count), target);
        }
        BZ2_bzReadClose(&error, bz);
        std::fclose(file);
        std::fclose(target);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    struct Pair
    {
        const char *name;
        std::function<void()> ours, raw;
    };
    // The raw decoders read what the raw encoders wrote: encode first.
    const Pair pairs[] = {
        {"write, zlib", [] { archiveWrite(0); }, rawZlibCompress},
        {"extract, zlib", [] { archiveExtract(0); }, rawZlibDecompress},
        {"write, bzip2", [] { archiveWrite(1); }, rawBzip2Compress},
        {"extract, bzip2", [] { archiveExtract(1); }, rawBzip2Decompress},
    };
    payload();
    std::printf("%d MiB payload; CPU seconds, min / median of %d alternating rounds after one warm-up each\n",
                payloadMegabytes(), rounds);
    std::printf("%-16s %21s %21s %15s\n", "task", "container", "raw codec", "ratio");
    for (const Pair &pair : pairs) {
        pair.raw();
        pair.ours();
        std::vector<double> ours, raw;
        for (int r = 0; r < rounds; ++r) {
            const auto time = [](const std::function<void()> &f, std::vector<double> &into) {
                const double before = processCpuSeconds();
                f();
                into.push_back(processCpuSeconds() - before);
            };
            if (r % 2) {
                time(pair.raw, raw);
                time(pair.ours, ours);
            } else {
                time(pair.ours, ours);
                time(pair.raw, raw);
            }
        }
        const PeerFigures o = peerFigures(ours), w = peerFigures(raw);
        std::printf("%-16s %9.3f / %9.3f %9.3f / %9.3f %6.2f / %6.2f\n", pair.name, o.min, o.median, w.min, w.median,
                    peerRatio(o.min, w.min), peerRatio(o.median, w.median));
    }
    return 0;
}
