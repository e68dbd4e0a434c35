/*
 * Pushes written bytes through a zlib encoder and appends its output to the file, counting the
 * compressed bytes on the way. The constructor opens the encoder through initStream, writeData and
 * markRestartPoint drive it, and endStream finishes and frees it. m_streamOpen records whether
 * there is encoder state to free: once it is false, writes and marks throw, while a second
 * endStream does nothing. Offsets of restart points come from the running count, so compressed
 * output has to go through writeOutput.
 */
#include "foundation/archive/packagearchivecompressedgzoutputfile.h"

#include "foundation/hexception.h"

#include <cstring>

PackageArchiveCompressedGzOutputFile::PackageArchiveCompressedGzOutputFile(FILE *file, int level)
    : PackageArchiveCompressedOutputFile(file, level)
{
    std::memset(&m_stream, 0, sizeof m_stream);
    initStream();
}

PackageArchiveCompressedGzOutputFile::~PackageArchiveCompressedGzOutputFile()
{
    if (!m_streamOpen)
        return;
    try {
        endStream();
    } catch (const HException &) {
        // Dropped on purpose: the stream may be destroyed while another
        // failure is being reported, and the writer calls endStream itself
        // when it needs the result.
    }
    if (m_streamOpen) {
        deflateEnd(&m_stream);
        m_streamOpen = false;
    }
}

void PackageArchiveCompressedGzOutputFile::initStream()
{
    std::memset(&m_stream, 0, sizeof m_stream);
    m_stream.zalloc = Z_NULL;
    m_stream.zfree = Z_NULL;
    m_stream.opaque = Z_NULL;
    if (deflateInit(&m_stream, m_level) != Z_OK)
        throw HException("cannot initialise deflate");
    m_streamOpen = true;
}

void PackageArchiveCompressedGzOutputFile::writeOutput(const unsigned char *buffer, int count)
{
    // A short write throws before the count grows, so m_compressedSize covers only bytes the C
    // library accepted.
    if (count > 0 && std::fwrite(buffer, 1, size_t(count), m_file) != size_t(count))
        throw HException("error writing to compressed stream");
    m_compressedSize += count;
}

qint64 PackageArchiveCompressedGzOutputFile::markRestartPoint()
{
    if (!m_streamOpen)
        throw HException("error compressing stream");
    unsigned char output[BufferSize];
    m_stream.next_in = Z_NULL;
    m_stream.avail_in = 0;
    // A full flush writes everything pending and drops the history; zlib may
    // need more than one round when the output buffer fills.
    do {
        m_stream.next_out = output;
        m_stream.avail_out = BufferSize;
        const int result = deflate(&m_stream, Z_FULL_FLUSH);
        // No progress possible: nothing was written since the last flush, so
        // the stream already stands at a restart point.
        if (result == Z_BUF_ERROR)
            break;
        if (result != Z_OK)
            throw HException("error compressing stream");
        writeOutput(output, BufferSize - int(m_stream.avail_out));
    } while (m_stream.avail_out == 0);
    // A second mark with no write in between normally gets Z_BUF_ERROR and returns the same
    // offset, so several positions may share one.
    return m_compressedSize;
}

int PackageArchiveCompressedGzOutputFile::writeData(const char *data, int length)
{
    if (length <= 0)
        return 0;
    if (!m_streamOpen)
        throw HException("error compressing stream");
    unsigned char output[BufferSize];
    m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    m_stream.avail_in = uInt(length);
    // The loop ends when the input is used up, not when its output is complete: zlib may hold
    // compressed bytes back until a later write, mark or endStream.
    do {
        m_stream.next_out = output;
        m_stream.avail_out = BufferSize;
        if (deflate(&m_stream, Z_NO_FLUSH) != Z_OK)
            throw HException("error compressing stream");
        writeOutput(output, BufferSize - int(m_stream.avail_out));
    } while (m_stream.avail_in > 0);
    return length;
}

void PackageArchiveCompressedGzOutputFile::endStream()
{
    if (!m_streamOpen)
        return;
    unsigned char output[BufferSize];
    m_stream.next_in = Z_NULL;
    m_stream.avail_in = 0;
    int result = Z_OK;
    try {
        do {
            m_stream.next_out = output;
            m_stream.avail_out = BufferSize;
            // Z_OK means the output buffer filled before the end was reached, so another round
            // follows; Z_STREAM_END comes once the checksum is out.
            result = deflate(&m_stream, Z_FINISH);
            if (result != Z_OK && result != Z_STREAM_END)
                throw HException("error compressing stream");
            writeOutput(output, BufferSize - int(m_stream.avail_out));
        } while (result != Z_STREAM_END);
    } catch (const HException &) {
        // Freeing the encoder here keeps the destructor from trying to finish a failed stream
        // again.
        deflateEnd(&m_stream);
        m_streamOpen = false;
        throw;
    }
    // Freed before flushFile, which may throw, so a failed flush leaves no encoder behind.
    deflateEnd(&m_stream);
    m_streamOpen = false;
    flushFile();
}
