#include "foundation/archive/packagearchivecompressedgzinputfile.h"

#include "foundation/archive/deflatelibrary.h"
#include "foundation/hexception.h"
#include "foundation/ondemandlibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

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
    m_raw = false;
    if (inflateInit(&m_stream) != Z_OK)
        throw HException("cannot initialise inflate");
    m_streamOpen = true;
}

void PackageArchiveCompressedGzInputFile::setRestartPoints(std::vector<RestartPoint> points, qint64 compressedLength)
{
    m_points = std::move(points);
    m_compressedLength = compressedLength;
}

bool PackageArchiveCompressedGzInputFile::readWholeAtRestartPoint(quint32 position, quint32 size,
                                                                  QByteArray &out) const
{
    // The last of the points at this position: empty entries before it share
    // the position, and their places lie before its own.
    auto at = std::upper_bound(m_points.begin(), m_points.end(), position,
                               [](quint32 p, const RestartPoint &point) { return p < point.position; });
    if (at == m_points.begin() || (at - 1)->position != position)
        return false;
    const qint64 from = (at - 1)->compressedOffset;
    auto next = at;
    while (next != m_points.end() && next->compressedOffset <= from)
        ++next;
    // Up to the next place, where the bytes end in a full flush's empty
    // block and a final empty block must be added; or up to the stream's
    // final block, before the four-byte checksum.
    const bool last = next == m_points.end();
    const qint64 to = last ? m_compressedLength - 4 : next->compressedOffset;
    if (to <= from || to > m_compressedLength)
        return false;
    const qint64 length = to - from;
    // Deflate expands at most about 1032 to 1: a size beyond what these bytes
    // can hold is a damaged table of contents, not a reason to reserve it.
    if (qint64(size) > length * 1032 + 64)
        return false;
    // Without libdeflate the caller reads the entry through the stream.
    static QString loadError;
    static const auto inflateWhole = reinterpret_cast<DeflateEntryFunction>(
            resolveOnDemandLibrary(DeflateLibrary, DeflateEntry, &loadError));
    if (!inflateWhole) {
        static const bool warned = [] {
            qWarning("libdeflate cannot be loaded (%s); archive entries are inflated by zlib alone.",
                     qPrintable(loadError));
            return true;
        }();
        Q_UNUSED(warned);
        return false;
    }

    std::vector<unsigned char> input(size_t(length) + 2);
    const int fd = fileno(m_file);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, input.data() + done, size_t(length - done), off_t(m_startPosition + from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    size_t inputLength = size_t(length);
    if (!last) {
        // A final block of fixed codes holding only its end code.
        input[inputLength++] = 0x03;
        input[inputLength++] = 0x00;
    }
    QByteArray result(qsizetype(size), Qt::Uninitialized);
    if (!inflateWhole(input.data(), inputLength, result.data(), size_t(size)))
        return false;
    out = std::move(result);
    return true;
}

std::vector<PackageArchiveCompressedGzInputFile::RestartPoint> PackageArchiveCompressedGzInputFile::takeRestartPoints()
{
    // A decoder started at a point must not be carried on from: the next
    // seek starts at the stream's start.
    if (m_raw)
        m_damaged = true;
    return std::exchange(m_points, {});
}

quint32 PackageArchiveCompressedGzInputFile::seek(quint32 position)
{
    const auto after = std::upper_bound(m_points.begin(), m_points.end(), position,
                                        [](quint32 p, const RestartPoint &point) { return p < point.position; });
    if (after != m_points.begin()) {
        const RestartPoint &point = *(after - 1);
        // Only when the point is nearer than where the decoder stands: going
        // on from there costs less than starting again.
        if (position < m_position || m_damaged || point.position > m_position) {
            endStream();
            std::memset(&m_stream, 0, sizeof m_stream);
            m_streamEnded = false;
            m_damaged = false;
            m_raw = true;
            m_position = point.position;
            if (fseeko(m_file, off_t(m_startPosition + point.compressedOffset), SEEK_SET) != 0)
                m_damaged = true; // the read that follows reports it
            clearerr(m_file);
            if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK)
                throw HException("cannot initialise inflate");
            m_streamOpen = true;
        }
    }
    return PackageArchiveCompressedInputFile::seek(position);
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
