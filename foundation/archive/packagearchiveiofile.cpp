/*
 * Passes reads, writes and seeks straight to the C library; without a file they move nothing.
 */
#include "foundation/archive/packagearchiveiofile.h"

PackageArchiveIOFile::PackageArchiveIOFile(FILE *file) : m_file(file) {}

PackageArchiveIOFile::~PackageArchiveIOFile()
{
    if (m_file)
        std::fclose(m_file);
}

int PackageArchiveIOFile::read(char *buffer, int length)
{
    if (length < 1 || !m_file)
        return 0;
    return int(std::fread(buffer, 1, size_t(length), m_file));
}

int PackageArchiveIOFile::write(const char *data, int length)
{
    if (length < 1 || !m_file)
        return 0;
    return int(std::fwrite(data, 1, size_t(length), m_file));
}

quint32 PackageArchiveIOFile::seek(quint32 position)
{
    // A failed seek returns 0, just as a successful seek to 0 does, so only a nonzero target tells
    // them apart.
    if (!m_file || fseeko(m_file, off_t(position), SEEK_SET) != 0)
        return 0;
    return position;
}
