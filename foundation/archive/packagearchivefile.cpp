/*
 * Sets an entry's name, size, mode and time, leaving its kind None with no contents attached.
 */
#include "foundation/archive/packagearchivefile.h"

PackageArchiveFile::PackageArchiveFile(const QString &name, quint32 size, quint32 mode,
                                       const QDateTime &modificationTime)
    : m_name(name), m_size(size), m_mode(mode), m_modificationTime(modificationTime)
{
}

PackageArchiveFile::~PackageArchiveFile() = default;
