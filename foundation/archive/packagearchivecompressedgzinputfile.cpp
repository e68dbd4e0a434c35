#include "foundation/archive/packagearchivecompressedgzinputfile.h"

#include "foundation/hexception.h"

#include <cstring>

PackageArchiveCompressedGzInputFile::PackageArchiveCompressedGzInputFile(FILE *file)
    : PackageArchiveCompressedInputFile(file)
{
    std::memset(&m_stream, 0, sizeof m_stream);
    // On failure the base destructor closes the file before the exception
    // leaves the constructor.
    initStream();
}

PackageArchiveCompressedGzInputFile::~PackageArchiveCompressedGzInputFile()
{
    endStream();
}

void PackageArchiveCompressedGzInputFile::initStream()
{
    std::memset(&m_stream, 0, sizeof m_stream);
    m_stream.zalloc = Z_NULL;
    m_stream.zfree = Z_NULL;
    m_stream.opaque = Z_NULL;
    m_stream.next_in = Z_NULL;
    m_stream.avail_in = 0;
    m_streamEnded = false;
    m_position = 0;
    if (inflateInit(&m_stream) != Z_OK)
        throw HException("cannot initialise inflate");
    m_streamOpen = true;
}

void PackageArchiveCompressedGzInputFile::endStream()
{
    if (m_streamOpen)
        inflateEnd(&m_stream);
    m_streamOpen = false;
}

int PackageArchiveCompressedGzInputFile::readData(char *buffer, int length)
{
    if (length <= 0)
        return 0;
    if (!m_streamOpen)
        throw HException("error reading from compressed stream");
    // Past the end of the payload zlib reports stream end forever without
    // progress; stop instead of reading on into whatever follows the payload.
    if (m_streamEnded)
        return 0;
    m_stream.next_out = reinterpret_cast<Bytef *>(buffer);
    m_stream.avail_out = uInt(length);
    while (m_stream.avail_out > 0) {
        if (m_stream.avail_in == 0) {
            const size_t count = std::fread(m_input, 1, sizeof m_input, m_file);
            if (count == 0)
                throw HException("error reading stream");
            m_stream.next_in = m_input;
            m_stream.avail_in = uInt(count);
        }
        const int result = inflate(&m_stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            m_streamEnded = true;
            break;
        }
        if (result != Z_OK)
            throw HException("error reading from compressed stream");
    }
    return length - int(m_stream.avail_out);
}
