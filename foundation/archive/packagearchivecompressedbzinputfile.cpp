/*
 * Decompresses a bzip2 payload through libbzip2's file reader. The constructor opens the handle,
 * readData fills whole requests from it, and endStream or the destructor closes it. A null
 * m_handle marks an ended stream, from which reading throws.
 */
#include "foundation/archive/packagearchivecompressedbzinputfile.h"

#include "foundation/archive/bzip2library.h"
#include "foundation/hexception.h"

PackageArchiveCompressedBzInputFile::PackageArchiveCompressedBzInputFile(FILE *file)
    : PackageArchiveCompressedInputFile(file)
{
    // If this throws, the destructor does not run, so initStream has to release its own handle.
    initStream();
}

PackageArchiveCompressedBzInputFile::~PackageArchiveCompressedBzInputFile()
{
    if (m_handle) {
        int error = BZ_OK;
        // A destructor reports nothing: it may run while another failure is
        // on its way to the caller.
        bzip2Functions().readClose(&error, m_handle);
        m_handle = nullptr;
    }
}

void PackageArchiveCompressedBzInputFile::initStream()
{
    int error = BZ_OK;
    m_position = 0;
    m_handle = bzip2Functions().readOpen(&error, m_file, 0, 0, nullptr, 0);
    if (!m_handle || error != BZ_OK) {
        if (m_handle) {
            int ignored = BZ_OK;
            bzip2Functions().readClose(&ignored, m_handle);
        }
        m_handle = nullptr;
        throw HException("cannot initialise inflate");
    }
}

void PackageArchiveCompressedBzInputFile::endStream()
{
    if (!m_handle)
        return;
    int error = BZ_OK;
    bzip2Functions().readClose(&error, m_handle);
    // Cleared before the throw so that the destructor cannot close the handle twice.
    m_handle = nullptr;
    if (error != BZ_OK)
        throw HException("error decompressing stream");
}

int PackageArchiveCompressedBzInputFile::readData(char *buffer, int length)
{
    if (length <= 0)
        return 0;
    if (!m_handle)
        throw HException("error reading from compressed stream");
    int error = BZ_OK;
    const int count = bzip2Functions().read(&error, m_handle, buffer, length);
    // A short read is an error: asking for 100 bytes with 60 left throws. BZ_STREAM_END is
    // positive, so a read ending exactly at the stream's end passes.
    if (count != length || error < 0)
        throw HException("error reading from compressed stream");
    return count;
}
