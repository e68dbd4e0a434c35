/*
 * Hands non-empty writes to a derived class's encoder and pushes the C library's buffer out at the
 * end, turning failures into exceptions.
 */
#include "foundation/archive/packagearchivecompressedoutputfile.h"

#include "foundation/hexception.h"

PackageArchiveCompressedOutputFile::PackageArchiveCompressedOutputFile(FILE *file, int level)
    : PackageArchiveIOFile(file), m_level(level)
{
}

PackageArchiveCompressedOutputFile::~PackageArchiveCompressedOutputFile() = default;

int PackageArchiveCompressedOutputFile::write(const char *data, int length)
{
    if (length < 1)
        return 0;
    return writeData(data, length);
}

void PackageArchiveCompressedOutputFile::flushFile()
{
    // ferror also catches an earlier failed write, which a successful fflush of what is left would
    // not report.
    if (std::fflush(m_file) != 0 || std::ferror(m_file))
        throw HException("error writing to compressed stream");
}

void PackageArchiveCompressedOutputFile::appendAfterStream(const QByteArray &bytes)
{
    if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_file) != size_t(bytes.size()))
        throw HException("error writing to compressed stream");
    flushFile();
}
