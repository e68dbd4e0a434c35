// One named entry of a PackageArchive: where its contents are (in the opened
// archive, in a disk file or in memory), its size, mode and time. Entries are
// owned by their archive.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class PackageArchiveFile
{
public:
    enum Kind : qint32 {
        None = 0,
        InArchive = 1, // contents at offset in the opened archive's payload
        DiskFile = 2,  // contents are the disk file at sourcePath
        InMemory = 3,  // contents are held in data
    };

    PackageArchiveFile(const QString &name, quint32 size, quint32 mode, const QDateTime &modificationTime);
    virtual ~PackageArchiveFile();

    Kind kind() const { return m_kind; }
    // A relative path whose parts are separated by "/".
    const QString &name() const { return m_name; }
    const QString &sourcePath() const { return m_sourcePath; }
    quint32 offset() const { return m_offset; }
    quint32 size() const { return m_size; }
    // POSIX st_mode form: permission bits and the file-type bits.
    quint32 mode() const { return m_mode; }
    const QDateTime &modificationTime() const { return m_modificationTime; }
    const QByteArray &data() const { return m_data; }
    // True when the mode has none of the write bits 0222.
    bool isReadOnly() const { return (m_mode & 0x92) == 0; }

private:
    friend class PackageArchive;

    Kind m_kind = None;
    QString m_name;
    QString m_sourcePath;
    quint32 m_offset = 0;
    quint32 m_size = 0;
    quint32 m_mode = 0;
    QDateTime m_modificationTime;
    QByteArray m_data;
};
