#include "foundation/archive/packagearchive.h"

#include "foundation/archive/archiveentrypath.h"
#include "foundation/archive/packagearchivecompressedbzinputfile.h"
#include "foundation/archive/packagearchivecompressedbzoutputfile.h"
#include "foundation/archive/packagearchivecompressedgzinputfile.h"
#include "foundation/archive/packagearchivecompressedgzoutputfile.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/byteorder.h"
#include "foundation/fileoperations.h"
#include "foundation/hexception.h"
#include "foundation/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr quint32 Version1Magic = 0xB231F47A;
constexpr quint32 Version2Magic = 0x71F5C6B1;
constexpr quint32 InnerMagic = 0x4152C3C8;

constexpr int Version1HeaderSize = 12;
constexpr int Version2HeaderSize = 8;
constexpr int Version1InnerHeaderSize = 8;
constexpr int Version2InnerHeaderSize = 20;
constexpr int Version1RecordSize = 1040;
constexpr int Version1NameField = 1024;
constexpr int Version2RecordSize = 18;

// Names were stored as Latin-1, one byte per character, which turned every
// other character into "?" and so merged files such as "файл.c" and
// "тест.c" into one. A name that Latin-1 cannot hold is stored as UTF-8 and
// marked where readers never looked: in version 1 the second byte of the
// read-only flag (readers test its first byte only), in version 2 the
// header's spare 16-bit field, for every name of the archive. Archives whose
// names are all Latin-1 keep their bytes, so older readers read them as ever.
constexpr int Version1Utf8NameByte = 1033;
constexpr quint16 Version2Utf8Names = 0x0001;

// Archives are downloaded, so the entry count is outside input: a forged count
// must not make the reader build entries without end. Real packages hold a
// few thousand files at most.
constexpr quint32 MaxEntries = 1u << 18;

// The restart table behind a zlib payload: one record per entry, in the
// order of the table of contents, holding the compressed offset (from the
// stream's first byte) where the entry's contents begin after a full flush;
// then a footer: magic, version, record count, CRC-32 of the records and the
// stream's compressed length, so that the footer, found at the file's end,
// says exactly where the table and the stream end.
constexpr quint32 RestartTableMagic = 0x5452525A;
constexpr quint32 RestartTableVersion = 1;
constexpr int RestartRecordSize = 8;
constexpr int RestartFooterSize = 24;

void writeUInt64(void *buffer, int offset, quint64 value)
{
    writeUInt32(buffer, offset, quint32(value));
    writeUInt32(buffer, offset + 4, quint32(value >> 32));
}

quint64 readUInt64(const void *buffer, int offset)
{
    return quint64(readUInt32(buffer, offset)) | (quint64(readUInt32(buffer, offset + 4)) << 32);
}

// Contents move in bounded steps, so that a forged size costs memory only as
// far as the payload really holds bytes.
constexpr int TransferChunk = 1 << 20;

std::string eightBit(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

// "Cannot write <path>: <the system's reason>."
std::string systemWriteError(const QString &path, int error)
{
    return QTx::cannotWriteText(path, QString::fromLocal8Bit(std::strerror(error))).toStdString();
}

HException cannotReadFromArchive(const PackageArchiveFile *file)
{
    return HException("cannot read file " + eightBit(file->name()) + " from archive");
}

bool isLatin1(const QString &name)
{
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x100; });
}

QString decodeName(const char *bytes, int length, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
}

QDateTime fromArchiveTime(quint32 seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds));
}

quint32 toArchiveTime(const QDateTime &time)
{
    return time.isValid() ? quint32(time.toSecsSinceEpoch()) : 0;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0
        || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

class PackageArchiveData
{
public:
    virtual ~PackageArchiveData() = default;

    QString path;
    std::unique_ptr<PackageArchiveIOFileInterface> stream;
    std::vector<std::unique_ptr<PackageArchiveFile>> entries;
    std::vector<PackageArchiveFile *> nameIndex;
    int version = 1;
    int compression = 0;
    // Whether the version-2 archive read stores its names as UTF-8.
    bool utf8Names = false;

    // The folders extracted into, and those of them that hold the one
    // writer's temporary files.
    std::set<QString> listedFolders;
    std::set<QString> foldersWithSaveLeftovers;

    // Not part of the stored state: the file the stream reads, so that write
    // can refuse to truncate the archive its entries still come from, and
    // whether the last open asked for a name index.
    QString openedPath;
    bool keepsNameIndex = false;

    bool writesRestartTable = false;
    // The stream when it seeks through the open archive's restart table.
    PackageArchiveCompressedGzInputFile *restartable = nullptr;
    QString restartTableError;

    std::vector<PackageArchiveFile *>::iterator lowerBound(const QString &name)
    {
        return std::lower_bound(nameIndex.begin(), nameIndex.end(), name,
                                [](const PackageArchiveFile *file, const QString &n) { return file->name() < n; });
    }
};

PackageArchive::PackageArchive(const QString &path) : d(std::make_unique<PackageArchiveData>())
{
    if (!path.isEmpty()) {
        d->path = path;
        open(path, 0, 0);
    }
}

PackageArchive::~PackageArchive()
{
    close();
}

void PackageArchive::close()
{
    d->nameIndex.clear();
    d->entries.clear();
    d->restartable = nullptr;
    d->restartTableError.clear();
    d->stream.reset();
    d->openedPath.clear();
}

void PackageArchive::setWritesRestartTable(bool on)
{
    d->writesRestartTable = on;
}

bool PackageArchive::writesRestartTable() const
{
    return d->writesRestartTable;
}

bool PackageArchive::usesRestartTable() const
{
    return d->restartable && d->restartable->hasRestartPoints();
}

QString PackageArchive::restartTableError() const
{
    return d->restartTableError;
}

QList<PackageArchiveFile *> PackageArchive::files() const
{
    QList<PackageArchiveFile *> list;
    list.reserve(qsizetype(d->entries.size()));
    for (const auto &entry : d->entries)
        list.append(entry.get());
    return list;
}

std::unique_ptr<PackageArchiveIOFileInterface> PackageArchive::createInputFile(int compression, FILE *file)
{
    switch (compression) {
    case Zlib:
        return std::make_unique<PackageArchiveCompressedGzInputFile>(file);
    case Bzip2:
        return std::make_unique<PackageArchiveCompressedBzInputFile>(file);
    default:
        // No stream takes the file over, so close it here.
        std::fclose(file);
        throw HException("unsupported compression algorithm");
    }
}

std::unique_ptr<PackageArchiveCompressedOutputFile> PackageArchive::createOutputFile(int compression, FILE *file,
                                                                                    int level)
{
    switch (compression) {
    case Zlib:
        return std::make_unique<PackageArchiveCompressedGzOutputFile>(file, level);
    case Bzip2:
        return std::make_unique<PackageArchiveCompressedBzOutputFile>(file, level);
    default:
        std::fclose(file);
        throw HException("unsupported compression algorithm");
    }
}

void PackageArchive::writeUserHeader(FILE *)
{
}

void PackageArchive::readUserHeader(FILE *)
{
}

std::unique_ptr<PackageArchiveIOFileInterface> PackageArchive::openStream(const QString &path, qint64 startOffset,
                                                                          int *version, quint32 *count)
{
    *version = 0;
    *count = 0;
    d->utf8Names = false;
    FILE *file = fopenUnicode(path, "rb");
    if (!file)
        return nullptr;
    if (startOffset != 0)
        fseeko(file, off_t(startOffset), SEEK_SET);

    // A hook that rejects the file has closed it already.
    readUserHeader(file);

    std::unique_ptr<PackageArchiveIOFileInterface> stream;
    uchar head[8];
    if (std::fread(head, 1, sizeof head, file) == sizeof head) {
        const quint32 magic = readUInt32(head, 0);
        if (magic == Version2Magic) {
            const quint16 field = readUInt16(head, 4);
            d->compression = field >> 12;
            *version = field & 0x0FFF;
            d->utf8Names = (readUInt16(head, 6) & Version2Utf8Names) != 0;
            stream = createInputFile(d->compression, file);
        } else if (magic == Version1Magic) {
            fseeko(file, 4, SEEK_CUR); // the size estimate
            stream = createInputFile(Zlib, file);
            char inner[Version1InnerHeaderSize];
            try {
                if (stream->read(inner, sizeof inner) == int(sizeof inner) && readUInt32(inner, 0) == InnerMagic) {
                    *version = 1;
                    *count = readUInt32(inner, 4);
                }
            } catch (const HException &) {
                // A payload that cannot even yield its first bytes makes the
                // file no archive, for the probe as for open.
            }
        } else {
            stream = std::make_unique<PackageArchiveIOFile>(file);
            if (magic == InnerMagic) {
                *version = 1;
                *count = readUInt32(head, 4);
            }
        }
    }
    if (*version == 1 || *version == 2)
        return stream;
    if (!stream)
        std::fclose(file);
    return nullptr;
}

void PackageArchive::open(const QString &path, qint64 startOffset, int flags)
{
    close();
    if (!QFileInfo::exists(path))
        throw HException(eightBit(path) + " does not exist");
    try {
        int version = 0;
        quint32 count = 0;
        std::unique_ptr<PackageArchiveIOFileInterface> stream = openStream(path, startOffset, &version, &count);
        d->version = version;
        if (!stream)
            throw HException("unsupported package file format");
        d->stream = std::move(stream);
        d->openedPath = path;
        d->keepsNameIndex = (flags & BuildNameIndex) != 0;
        readTableOfContents(version, count, flags);
        readRestartTable(path);
    } catch (const HException &) {
        close();
        throw;
    }
}

void PackageArchive::appendEntry(std::unique_ptr<PackageArchiveFile> entry, bool indexIt)
{
    PackageArchiveFile *file = entry.get();
    d->entries.push_back(std::move(entry));
    if (indexIt)
        d->nameIndex.insert(d->lowerBound(file->name()), file);
}

void PackageArchive::readTableOfContents(int version, quint32 count, int flags)
{
    const bool indexIt = (flags & BuildNameIndex) != 0;
    PackageArchiveIOFileInterface *stream = d->stream.get();
    if (version == 1) {
        if (count > MaxEntries)
            throw HException("bad table of contents");
        char record[Version1RecordSize];
        for (quint32 i = 0; i < count; ++i) {
            if (stream->read(record, Version1RecordSize) != Version1RecordSize)
                throw HException("bad table of contents");
            const auto *end = static_cast<const char *>(std::memchr(record, 0, Version1NameField));
            const int nameLength = end ? int(end - record) : Version1NameField;
            const quint32 mode = record[1032] != 0 ? 0444 : 0666;
            const bool utf8 = (uchar(record[Version1Utf8NameByte]) & 1) != 0;
            auto entry = std::make_unique<PackageArchiveFile>(decodeName(record, nameLength, utf8),
                                                              readUInt32(record, 1028), mode,
                                                              fromArchiveTime(readUInt32(record, 1036)));
            entry->m_kind = PackageArchiveFile::InArchive;
            entry->m_offset = readUInt32(record, 1024);
            appendEntry(std::move(entry), indexIt);
        }
    } else if (version == 2) {
        char header[Version2InnerHeaderSize];
        if (stream->read(header, Version2InnerHeaderSize) != Version2InnerHeaderSize)
            throw HException("bad header");
        count = readUInt32(header, 0);
        if (count > MaxEntries)
            throw HException("bad table of contents");
        char record[Version2RecordSize];
        std::vector<char> name(65536);
        for (quint32 i = 0; i < count; ++i) {
            if (stream->read(record, Version2RecordSize) != Version2RecordSize)
                throw HException("bad table of contents");
            const int nameLength = readUInt16(record, 0);
            if (stream->read(name.data(), nameLength) != nameLength)
                throw HException("bad table of contents");
            auto entry = std::make_unique<PackageArchiveFile>(decodeName(name.data(), nameLength, d->utf8Names),
                                                              readUInt32(record, 6), readUInt32(record, 10),
                                                              fromArchiveTime(readUInt32(record, 14)));
            entry->m_kind = PackageArchiveFile::InArchive;
            entry->m_offset = readUInt32(record, 2);
            appendEntry(std::move(entry), indexIt);
        }
    } else {
        throw HException("unsupported package file version");
    }
}

void PackageArchive::readRestartTable(const QString &path)
{
    auto *stream = dynamic_cast<PackageArchiveCompressedGzInputFile *>(d->stream.get());
    if (!stream)
        return;
    // A table is looked at on its own handle, so the stream's position and
    // buffer stay as the table of contents left them.
    FILE *file = fopenUnicode(path, "rb");
    if (!file)
        return;
    const auto fail = [this, file](const char *reason) {
        std::fclose(file);
        d->restartTableError = QStringLiteral("the archive's restart table is damaged (%1): its entries are "
                                              "read from the start of the payload")
                                   .arg(QLatin1String(reason));
    };
    struct stat status;
    const qint64 start = stream->startPosition();
    if (::fstat(fileno(file), &status) != 0 || qint64(status.st_size) < start + RestartFooterSize) {
        std::fclose(file);
        return;
    }
    const quint64 fileSize = quint64(status.st_size);
    uchar footer[RestartFooterSize];
    if (fseeko(file, off_t(fileSize - RestartFooterSize), SEEK_SET) != 0
        || std::fread(footer, 1, sizeof footer, file) != sizeof footer
        || readUInt32(footer, 0) != RestartTableMagic) {
        // No table: an archive as every writer made it before tables existed.
        std::fclose(file);
        return;
    }
    if (readUInt32(footer, 4) != RestartTableVersion)
        return fail("unknown version");
    const quint32 count = readUInt32(footer, 8);
    const quint32 checksum = readUInt32(footer, 12);
    const quint64 compressedSize = readUInt64(footer, 16);
    // The count must be the entries' own, which the table of contents has
    // capped already, before anything is sized by it.
    if (count != quint32(d->entries.size()))
        return fail("it does not list every entry once");
    const quint64 room = fileSize - quint64(start) - RestartFooterSize;
    if (compressedSize > room || room - compressedSize != quint64(count) * RestartRecordSize)
        return fail("its size does not match the file");
    std::vector<uchar> records(size_t(count) * RestartRecordSize);
    if (fseeko(file, off_t(quint64(start) + compressedSize), SEEK_SET) != 0
        || std::fread(records.data(), 1, records.size(), file) != records.size())
        return fail("it cannot be read");
    if (quint32(crc32(0L, records.data(), uInt(records.size()))) != checksum)
        return fail("its checksum does not match");
    std::vector<PackageArchiveCompressedGzInputFile::RestartPoint> points;
    points.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const quint64 offset = readUInt64(records.data(), int(i * RestartRecordSize));
        const quint32 position = d->entries[i]->offset();
        // Past the zlib header, inside the stream, and in the order of the
        // contents themselves.
        if (offset < 2 || offset >= compressedSize)
            return fail("a place lies outside the stream");
        // An entry with contents has compressed bytes of its own: the next
        // place lies beyond its own.
        if (!points.empty()
            && (offset < quint64(points.back().compressedOffset) || position < points.back().position
                || (d->entries[i - 1]->size() > 0 && offset == quint64(points.back().compressedOffset))))
            return fail("its places are out of order");
        points.push_back({position, qint64(offset)});
    }
    std::fclose(file);
    stream->setRestartPoints(std::move(points), qint64(compressedSize));
    d->restartable = stream;
}

PackageArchiveFile *PackageArchive::findFile(const QString &name) const
{
    if (d->nameIndex.empty()) {
        for (const auto &entry : d->entries) {
            if (entry->name() == name)
                return entry.get();
        }
        return nullptr;
    }
    const auto it = d->lowerBound(name);
    return it != d->nameIndex.end() && (*it)->name() == name ? *it : nullptr;
}

PackageArchiveFile *PackageArchive::findPackageDescription() const
{
    // The whole-name wildcard "*_package.xml": the star also crosses folder
    // separators, so this is a case-sensitive suffix test.
    for (const auto &entry : d->entries) {
        if (entry->name().endsWith(QLatin1String("_package.xml"), Qt::CaseSensitive))
            return entry.get();
    }
    return nullptr;
}

QByteArray PackageArchive::readFileData(const PackageArchiveFile *file)
{
    if (!file)
        return {};
    switch (file->kind()) {
    case PackageArchiveFile::InArchive: {
        try {
            return readEntryFromArchive(file);
        } catch (const HException &) {
            if (!d->restartable || !d->restartable->startedAtRestartPoint())
                throw;
        }
        // The entry did not decode from the place the table gives. Read from
        // the payload's start, it tells which is wrong: when it decodes there,
        // the table is, and is dropped; when it does not, the payload is
        // damaged at that entry, and the table still serves the others.
        PackageArchiveCompressedGzInputFile *const stream = d->restartable;
        auto points = stream->takeRestartPoints();
        const qint64 compressedLength = stream->compressedLength();
        QByteArray data;
        try {
            data = readEntryFromArchive(file);
        } catch (const HException &) {
            stream->setRestartPoints(std::move(points), compressedLength);
            throw;
        }
        d->restartable = nullptr;
        d->restartTableError = QStringLiteral("the archive's restart table is damaged (an entry does not decode "
                                              "from its place): its entries are read from the start of the payload");
        return data;
    }
    case PackageArchiveFile::DiskFile: {
        QFile source(file->sourcePath());
        if (!source.open(QIODevice::ReadOnly))
            throw HException("cannot read file " + eightBit(file->name()));
        QByteArray result = source.readAll();
        if (source.error() != QFileDevice::NoError)
            throw HException("cannot read file " + eightBit(file->name()));
        return result;
    }
    case PackageArchiveFile::InMemory:
        return file->data();
    case PackageArchiveFile::None:
        break;
    }
    return {};
}

QByteArray PackageArchive::readEntryFromArchive(const PackageArchiveFile *file)
{
    if (!d->stream)
        throw cannotReadFromArchive(file);
    QByteArray result;
    // An entry that starts at a restart point is decoded in one call; when
    // that fails it is read through the stream, which says why.
    if (d->restartable && file->size() > 0
        && d->restartable->readWholeAtRestartPoint(file->offset(), file->size(), result))
        return result;
    bool whole = true;
    try {
        d->stream->seek(file->offset());
        quint32 remaining = file->size();
        while (remaining > 0 && whole) {
            const int step = int(std::min<quint32>(remaining, TransferChunk));
            const qsizetype done = result.size();
            // Grow with the bytes that really arrive, never by the size
            // the table of contents claims.
            if (done + step > result.capacity())
                result.reserve(std::max<qsizetype>(result.capacity() * 2, done + step));
            result.resize(done + step);
            whole = d->stream->read(result.data() + done, step) == step;
            remaining -= quint32(step);
        }
    } catch (const HException &e) {
        // The stream's own reason says which: a truncated payload ("error
        // reading stream") or a damaged one ("error reading from
        // compressed stream").
        throw HException(cannotReadFromArchive(file).message() + ": " + e.message());
    }
    if (!whole)
        throw cannotReadFromArchive(file);
    return result;
}

PackageArchiveFile *PackageArchive::addFile(const QString &diskPath, const QString &name)
{
    FILE *source = fopenUnicode(diskPath, "rb");
    if (!source)
        throw HException("cannot read " + eightBit(diskPath));
    struct stat status;
    const int statResult = ::fstat(fileno(source), &status);
    std::fclose(source);
    if (statResult != 0)
        throw HException("cannot read " + eightBit(diskPath));

    const quint32 size = quint32(status.st_size);
    const quint32 mode = quint32(status.st_mode) & 0xE1FF;
    const QDateTime time = fromArchiveTime(quint32(status.st_mtime));

    PackageArchiveFile *file = findFile(name);
    if (file) {
        file->m_size = size;
        file->m_mode = mode;
        file->m_modificationTime = time;
    } else {
        auto entry = std::make_unique<PackageArchiveFile>(name, size, mode, time);
        file = entry.get();
        appendEntry(std::move(entry), d->keepsNameIndex);
    }
    file->m_kind = PackageArchiveFile::DiskFile;
    file->m_sourcePath = diskPath;
    return file;
}

void PackageArchive::extractTo(const PackageArchiveFile *file, const QString &directory, bool overwrite)
{
    if (!file)
        return;
    const QString target = archiveEntryTargetPath(directory, file->name());
    if (target.isEmpty()) {
        throw HException("cannot extract file " + eightBit(file->name())
                         + ": its name leads outside the target folder");
    }
    extractToFile(file, target, overwrite);
}

void PackageArchive::extractToFile(const PackageArchiveFile *file, const QString &targetPath, bool overwrite)
{
    if (!file)
        return;
    const QByteArray data = readFileData(file);

    const QFileInfo info(targetPath);
    if (!info.exists() && !info.isSymLink())
        makeParentDirectory(targetPath); // a failure shows when the file is created
    else if (!overwrite)
        throw HException("cannot overwrite file " + eightBit(targetPath));
    removeExtractionLeftovers(targetPath);

    // Through the one writer: the entry is written beside the target, synced
    // and renamed over it only when complete, so a full disk or a kill
    // leaves the file that was there, never a truncated one. A replaced file
    // keeps its mode; a new one gets the entry's permissions less the umask
    // (the special bits, set-user-id, set-group-id and sticky, never come
    // from the archive).
    QTx::SaveFile output(targetPath);
    output.setNewFileMode(file->mode() & ~0x1E00u & 0777);
    if (!output.open(QIODevice::WriteOnly))
        throw HException(QTx::cannotWriteText(targetPath, output.errorString()).toStdString());
    for (qsizetype done = 0; done < data.size(); done += TransferChunk) {
        const qint64 step = std::min<qsizetype>(data.size() - done, TransferChunk);
        if (output.write(data.constData() + done, step) != step)
            throw HException(QTx::cannotWriteText(targetPath, output.errorString()).toStdString());
    }
    if (!output.commit())
        throw HException(QTx::cannotWriteText(targetPath, output.errorString()).toStdString());
    const struct timespec times[2] = {{time_t(toArchiveTime(file->modificationTime())), 0},
                                      {time_t(toArchiveTime(file->modificationTime())), 0}};
    // A file without its time is still the file.
    ::utimensat(AT_FDCWD, QFile::encodeName(targetPath).constData(), times, 0);
}

void PackageArchive::removeExtractionLeftovers(const QString &targetPath)
{
    // Only the one writer's own temporary files of this target go, which
    // carry its fixed ".~" names and which no running write holds. Nothing
    // is taken for a leftover by its name alone: "notes.txt.backup" or
    // "notes.txt.old001", 0600 under a umask of 077, is the user's file. A
    // folder is listed once per archive, and only one that holds such
    // files is looked through again for each target.
    const QString folder = QFileInfo(targetPath).absolutePath();
    if (d->listedFolders.insert(folder).second) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        if (std::any_of(names.cbegin(), names.cend(),
                        [](const QString &name) { return name.startsWith(QLatin1String(".~")); }))
            d->foldersWithSaveLeftovers.insert(folder);
    }
    if (d->foldersWithSaveLeftovers.count(folder))
        QTx::removeSaveLeftovers(targetPath);
}

void PackageArchive::write(const QString &path, int level)
{
    if (level < 0)
        level = 7;
    else if (level > 9)
        level = 9;
    const int version = d->version;
    if (version != 1 && version != 2)
        throw HException("unsupported package file version");

    // Opening the output truncates it; entries still read from that very file
    // would be lost with it.
    if (d->stream && sameFile(path, d->openedPath)) {
        const bool readsFromOutput = std::any_of(d->entries.begin(), d->entries.end(), [](const auto &entry) {
            return entry->kind() == PackageArchiveFile::InArchive;
        });
        if (readsFromOutput)
            throw HException("cannot open output file");
    }

    const quint32 count = quint32(d->entries.size());
    // Version 1 marks each name that is not Latin-1; version 2 stores every
    // name as UTF-8 once one of them needs it.
    const bool utf8Names = version == 2 && std::any_of(d->entries.begin(), d->entries.end(), [](const auto &entry) {
        return !isLatin1(entry->name());
    });
    std::vector<QByteArray> names;
    names.reserve(d->entries.size());
    std::map<QByteArray, QString> stored;
    for (const auto &entry : d->entries) {
        const QString &name = entry->name();
        names.push_back(utf8Names || !isLatin1(name) ? name.toUtf8() : name.toLatin1());
        // Names that only differ where the encoding cannot tell them apart
        // (halves of surrogate pairs) would come out as one file.
        const auto [it, added] = stored.emplace(names.back(), name);
        if (!added && it->second != name)
            throw HException(QTx::cannotWriteText(path, QStringLiteral("%1 and %2 would have the same name in the archive")
                                                             .arg(it->second, name))
                                 .toStdString());
    }
    uchar outer[Version1HeaderSize] = {};
    uchar inner[Version2InnerHeaderSize] = {};
    int outerSize = 0;
    int innerSize = 0;
    if (version == 1) {
        quint32 estimate = 2080u * count;
        for (const auto &entry : d->entries)
            estimate += entry->size();
        estimate = estimate + estimate / 100 + 13;
        writeUInt32(outer, 0, Version1Magic);
        writeUInt32(outer, 4, 1);
        writeUInt32(outer, 8, estimate, 1);
        outerSize = Version1HeaderSize;
        writeUInt32(inner, 0, InnerMagic);
        writeUInt32(inner, 4, count);
        innerSize = Version1InnerHeaderSize;
    } else {
        writeUInt32(outer, 0, Version2Magic);
        writeUInt16(outer, 4, quint16(d->compression * 4096 + 2));
        writeUInt16(outer, 6, utf8Names ? Version2Utf8Names : 0);
        outerSize = Version2HeaderSize;
        writeUInt32(inner, 0, count);
        innerSize = Version2InnerHeaderSize;
    }

    // Through the one writer: the archive is written beside the target,
    // synced and renamed over it only when complete, so a full disk or a
    // kill leaves the archive that was there, never a truncated one under
    // its name. The streams write to a standard I/O handle over it.
    QTx::SaveFile output(path);
    if (!output.open(QIODevice::WriteOnly))
        throw HException(QTx::cannotWriteText(path, output.errorString()).toStdString());
    struct Sink
    {
        QTx::SaveFile *device;
        off64_t position;
    } sink{ &output, 0 };
    cookie_io_functions_t functions = {};
    functions.write = [](void *cookie, const char *buffer, size_t size) -> ssize_t {
        auto *sink = static_cast<Sink *>(cookie);
        if (sink->device->write(buffer, qint64(size)) != qint64(size)) {
            errno = EIO; // the writer keeps the system's reason
            return -1;
        }
        sink->position += off64_t(size);
        return ssize_t(size);
    };
    // The output only grows; where it stands can be asked (the user header
    // hook may), nothing more.
    functions.seek = [](void *cookie, off64_t *offset, int whence) -> int {
        const auto *sink = static_cast<const Sink *>(cookie);
        const off64_t wanted = whence == SEEK_CUR ? sink->position + *offset : *offset;
        if (whence == SEEK_END || wanted != sink->position) {
            errno = ESPIPE;
            return -1;
        }
        *offset = wanted;
        return 0;
    };
    functions.close = [](void *) { return 0; }; // committed or dropped by its owner
    FILE *file = ::fopencookie(&sink, "wb", functions);
    if (!file)
        throw HException(systemWriteError(path, errno));
    // A hook that fails has closed the file already.
    writeUserHeader(file);
    if (std::fwrite(outer, size_t(outerSize), 1, file) != 1) {
        std::fclose(file);
        throw HException(QTx::cannotWriteText(path, output.errorString()).toStdString());
    }
    std::unique_ptr<PackageArchiveCompressedOutputFile> stream =
        createOutputFile(version == 1 ? int(Zlib) : d->compression, file, level);
    auto *restartable = d->writesRestartTable
        ? dynamic_cast<PackageArchiveCompressedGzOutputFile *>(stream.get())
        : nullptr;
    std::vector<qint64> restartPoints;

    try {
        if (stream->write(reinterpret_cast<const char *>(inner), innerSize) != innerSize)
            throw HException(systemWriteError(path, ENOSPC));

        quint32 offset = version == 1 ? quint32(Version1InnerHeaderSize) + quint32(Version1RecordSize) * count
                                      : quint32(Version2InnerHeaderSize) + quint32(Version2RecordSize) * count;
        if (version == 2) {
            for (const QByteArray &name : names)
                offset += quint32(name.size());
        }

        for (std::size_t i = 0; i < d->entries.size(); ++i) {
            const PackageArchiveFile *entry = d->entries[i].get();
            const QByteArray &name = names[i];
            if (version == 1) {
                if (name.size() >= Version1NameField)
                    throw HException("filename too long");
                char record[Version1RecordSize] = {};
                std::memcpy(record, name.constData(), size_t(name.size()));
                writeUInt32(record, 1024, offset);
                writeUInt32(record, 1028, entry->size());
                writeUInt32(record, 1032, entry->isReadOnly() ? 1 : 0);
                if (!isLatin1(entry->name()))
                    record[Version1Utf8NameByte] = 1;
                writeUInt32(record, 1036, toArchiveTime(entry->modificationTime()));
                if (stream->write(record, Version1RecordSize) != Version1RecordSize)
                    throw HException("cannot write table of contents");
            } else {
                if (name.size() > 65535)
                    throw HException("filename too long");
                char record[Version2RecordSize] = {};
                writeUInt16(record, 0, quint16(name.size()));
                writeUInt32(record, 2, offset);
                writeUInt32(record, 6, entry->size());
                writeUInt32(record, 10, entry->mode());
                writeUInt32(record, 14, toArchiveTime(entry->modificationTime()));
                if (stream->write(record, Version2RecordSize) != Version2RecordSize)
                    throw HException("cannot write table of contents");
                if (stream->write(name.constData(), int(name.size())) != int(name.size()))
                    throw HException("cannot write table of contents filename");
            }
            offset += entry->size();
        }

        for (const auto &entry : d->entries) {
            if (restartable)
                restartPoints.push_back(restartable->markRestartPoint());
            const QByteArray data = readFileData(entry.get());
            // The table of contents already promised this size; a disk file that
            // changed since addFile would shift every later entry.
            if (quint64(data.size()) != entry->size())
                throw HException("cannot write " + eightBit(path) + ": " + eightBit(entry->name())
                                 + " changed since it was added");
            for (qsizetype done = 0; done < data.size(); done += TransferChunk) {
                const int step = int(std::min<qsizetype>(data.size() - done, TransferChunk));
                if (stream->write(data.constData() + done, step) != step)
                    throw HException(systemWriteError(path, ENOSPC));
            }
        }
        stream->endStream();
        if (restartable) {
            QByteArray table(qsizetype(restartPoints.size()) * RestartRecordSize + RestartFooterSize, '\0');
            for (size_t i = 0; i < restartPoints.size(); ++i)
                writeUInt64(table.data(), int(i * RestartRecordSize), quint64(restartPoints[i]));
            const qsizetype recordsSize = table.size() - RestartFooterSize;
            char *footer = table.data() + recordsSize;
            writeUInt32(footer, 0, RestartTableMagic);
            writeUInt32(footer, 4, RestartTableVersion);
            writeUInt32(footer, 8, quint32(restartPoints.size()));
            writeUInt32(footer, 12, quint32(crc32(0L, reinterpret_cast<const Bytef *>(table.constData()),
                                                  uInt(recordsSize))));
            writeUInt64(footer, 16, quint64(restartable->compressedSize()));
            stream->appendAfterStream(table);
        }
    } catch (const HException &) {
        // The stream's own words ("error writing to compressed stream") name
        // neither the file nor the reason; the writer kept both.
        if (std::ferror(file))
            throw HException(QTx::cannotWriteText(path, output.errorString()).toStdString());
        throw;
    }
    stream.reset();
    if (!output.commit())
        throw HException(QTx::cannotWriteText(path, output.errorString()).toStdString());
}

bool PackageArchive::isPackageArchive(const QString &path)
{
    PackageArchive probe;
    int version = 0;
    quint32 count = 0;
    return probe.openStream(path, 0, &version, &count) != nullptr;
}
