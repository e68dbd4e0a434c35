// A single-file container of named files: a small uncompressed header and one
// zlib or bzip2 stream holding the table of contents and the contents. Used for
// packages, packaged solutions and, through a subclass that puts its own header
// in front (the user header), the crash reporter's symbol archive.
//
// A zlib archive may end in a restart table behind its stream: the stream is
// fully flushed where each entry's contents begin, and the table lists those
// places, so that one entry is read without decoding every entry before it.
// Readers that do not know the table stop at the stream's end and read the
// archive as ever; a table that does not fit the archive is not used.
//
// Entry names are stored as Latin-1, or as UTF-8 with a mark when Latin-1
// cannot hold them (see packagearchive.cpp), so no two names become one.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdio>
#include <memory>

class PackageArchiveCompressedOutputFile;
class PackageArchiveData;
class PackageArchiveFile;
class PackageArchiveIOFileInterface;

class PackageArchive : public QObject
{
    Q_OBJECT

public:
    enum OpenFlag {
        // Keep a name index, so that findFile is a binary search and a name
        // that occurs twice finds the entry added last.
        BuildNameIndex = 0x1,
    };

    // Compression codes of the version-2 header.
    enum Compression { Zlib = 0, Bzip2 = 1 };

    // A non-empty path is opened at once (start offset 0, no flags); a failure
    // to open leaves the constructor as HException.
    explicit PackageArchive(const QString &path = QString());
    ~PackageArchive() override;

    // Reads the table of contents of the archive that begins at startOffset
    // in the file. Throws HException and leaves the archive closed on failure.
    void open(const QString &path, qint64 startOffset = 0, int flags = 0);
    // Deletes every entry and closes the file; version and compression stay.
    void close();

    // The entries in archive order; owned by the archive until close.
    QList<PackageArchiveFile *> files() const;
    // Exact, case-sensitive name match, or null.
    PackageArchiveFile *findFile(const QString &name) const;
    // The first entry whose name ends in "_package.xml" (case-sensitive), or null.
    PackageArchiveFile *findPackageDescription() const;
    QByteArray readFileData(const PackageArchiveFile *file);
    // Adds the disk file under the entry name, or re-points the entry of that
    // name at it; throws HException when the file cannot be read.
    PackageArchiveFile *addFile(const QString &diskPath, const QString &name);
    // Writes the entry to directory + "/" + its name. Refuses names that would
    // land outside the directory. The file is replaced whole (a link at the
    // path is written through); a replaced file keeps its mode, a new one
    // gets the entry's permissions less the umask.
    void extractTo(const PackageArchiveFile *file, const QString &directory, bool overwrite);
    void extractToFile(const PackageArchiveFile *file, const QString &targetPath, bool overwrite);
    // Writes the whole archive to a new file in the layout of the archive's
    // version (1 for a new archive, else the version it was opened from).
    // A negative level means 7, above 9 means 9.
    void write(const QString &path, int level);

    // Whether write adds the restart table (zlib payloads only; off by default).
    void setWritesRestartTable(bool on);
    bool writesRestartTable() const;
    // Whether the open archive's entries are reached through its restart
    // table, and why a table that the file has is not used (empty when the
    // file has none, or it is used).
    bool usesRestartTable() const;
    QString restartTableError() const;

    // True when the file starts with an archive header (no user header).
    static bool isPackageArchive(const QString &path);

    // Opens the file, reads the user header and the container header and
    // returns the stream over the payload (owning the file), or null when the
    // file is no archive. Reports the version (0 when no archive) and, for
    // version 1 and the plain form, the entry count.
    std::unique_ptr<PackageArchiveIOFileInterface> openStream(const QString &path, qint64 startOffset,
                                                              int *version, quint32 *count);

    // Stream factories: compression 0 zlib, 1 bzip2; any other throws
    // HException "unsupported compression algorithm". The stream owns the
    // file; when one of them throws, the file has been closed.
    virtual std::unique_ptr<PackageArchiveIOFileInterface> createInputFile(int compression, FILE *file);
    virtual std::unique_ptr<PackageArchiveCompressedOutputFile> createOutputFile(int compression, FILE *file,
                                                                                 int level);
    // The user-header hooks. writeUserHeader runs with the output file at its
    // start, before the container header. readUserHeader runs with the input
    // file at the start offset and must leave it at the container header. An
    // override that rejects the file (or cannot write) closes the file and then
    // throws HException; the archive does not close it again.
    virtual void writeUserHeader(FILE *file);
    virtual void readUserHeader(FILE *file);

private:
    void readTableOfContents(int version, quint32 count, int flags);
    void readRestartTable(const QString &path);
    QByteArray readEntryFromArchive(const PackageArchiveFile *file);
    // Removes the temporary files that extractions killed earlier left
    // beside the target.
    void removeExtractionLeftovers(const QString &targetPath);
    void appendEntry(std::unique_ptr<PackageArchiveFile> entry, bool indexIt);

    std::unique_ptr<PackageArchiveData> d;
};
