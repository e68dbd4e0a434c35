/*
 * Compresses a bzip2 payload through libbzip2's file writer. The constructor opens the handle,
 * writeData feeds it, and endStream finishes the stream and reports failure; the destructor
 * finishes it silently if endStream did not run. A failed close goes on to abandon, which frees
 * the handle.
 */
#include "foundation/archive/packagearchivecompressedbzoutputfile.h"

#include "foundation/archive/bzip2library.h"
#include "foundation/hexception.h"

PackageArchiveCompressedBzOutputFile::PackageArchiveCompressedBzOutputFile(FILE *file, int level)
    : PackageArchiveCompressedOutputFile(file, level)
{
    initStream();
}

PackageArchiveCompressedBzOutputFile::~PackageArchiveCompressedBzOutputFile()
{
    if (!m_handle)
        return;
    int error = BZ_OK;
    // Failures are dropped: see endStream for the reported way to finish.
    bzip2Functions().writeClose(&error, m_handle, 0, nullptr, nullptr);
    if (error != BZ_OK)
        abandon();
    m_handle = nullptr;
}

void PackageArchiveCompressedBzOutputFile::initStream()
{
    int error = BZ_OK;
    // The level is the block size in units of 100 kB, so 9 means 900 kB; libbzip2 rejects values
    // outside 1 to 9, which ends in the exception.
    m_handle = bzip2Functions().writeOpen(&error, m_file, m_level, 0, 30);
    if (!m_handle || error != BZ_OK) {
        m_handle = nullptr;
        throw HException("cannot initialise deflate");
    }
}

void PackageArchiveCompressedBzOutputFile::abandon()
{
    // libbzip2 refuses to release its handle while the file's error flag is
    // set, so clear it to get the memory back.
    std::clearerr(m_file);
    int error = BZ_OK;
    // The 1 makes libbzip2 discard pending data instead of compressing it.
    bzip2Functions().writeClose(&error, m_handle, 1, nullptr, nullptr);
    m_handle = nullptr;
}

int PackageArchiveCompressedBzOutputFile::writeData(const char *data, int length)
{
    if (length <= 0)
        return 0;
    if (!m_handle)
        throw HException("error writing to compressed stream");
    int error = BZ_OK;
    bzip2Functions().write(&error, m_handle, const_cast<char *>(data), length);
    if (error != BZ_OK)
        throw HException("error writing to compressed stream");
    return length;
}

void PackageArchiveCompressedBzOutputFile::endStream()
{
    if (!m_handle)
        return;
    int error = BZ_OK;
    bzip2Functions().writeClose(&error, m_handle, 0, nullptr, nullptr);
    if (error != BZ_OK) {
        abandon();
        throw HException("error compressing stream");
    }
    m_handle = nullptr;
    // Comes after the close, because closing is what writes the last compressed block to the file.
    flushFile();
}
