/*
 * Keeps a decompressed position over a decoder that can only go forward and that a derived class
 * supplies. read advances m_position by the bytes decoded; seek skips by reading into a scratch
 * buffer, after a restart when the target lies behind or a failed read has spoilt the decoder.
 */
#include "foundation/archive/packagearchivecompressedinputfile.h"

#include "foundation/hexception.h"

#include <algorithm>

PackageArchiveCompressedInputFile::PackageArchiveCompressedInputFile(FILE *file)
    : PackageArchiveIOFile(file)
{
    m_startPosition = file ? ftello(file) : 0;
}

PackageArchiveCompressedInputFile::~PackageArchiveCompressedInputFile() = default;

int PackageArchiveCompressedInputFile::read(char *buffer, int length)
{
    if (length < 1)
        return 0;
    int count = 0;
    try {
        count = readData(buffer, length);
    } catch (const HException &) {
        m_damaged = true;
        throw;
    }
    m_position += quint32(count);
    return count;
}

void PackageArchiveCompressedInputFile::restart()
{
    m_damaged = false;
    endStream();
    fseeko(m_file, off_t(m_startPosition), SEEK_SET);
    // An error mark left by the failed read would outlast the fseeko, which clears only
    // end-of-file.
    clearerr(m_file);
    m_position = 0;
    initStream();
}

quint32 PackageArchiveCompressedInputFile::seek(quint32 position)
{
    if (position < m_position || m_damaged)
        restart();
    char scratch[BufferSize];
    while (m_position < position) {
        // Going from 10000 to 50000 takes steps of 16384, 16384 and 7232.
        const int want = int(std::min<quint32>(position - m_position, BufferSize));
        // A short read means the payload ended before the target; the caller's
        // next read then comes up short and reports it.
        if (read(scratch, want) != want)
            break;
    }
    return m_position;
}
