// The zlib-format (RFC 1950) decompressing archive stream.
#pragma once

#include "foundation/archive/packagearchivecompressedinputfile.h"

#include <zlib.h>

#include <QByteArray>

#include <vector>

class PackageArchiveCompressedGzInputFile : public PackageArchiveCompressedInputFile
{
public:
    // Takes over the file, positioned at the compressed data; throws
    // HException "cannot initialise inflate" (the file then is closed).
    explicit PackageArchiveCompressedGzInputFile(FILE *file);
    ~PackageArchiveCompressedGzInputFile() override;

    // A place where the writer ended a deflate block with a full flush: the
    // decoder can start afresh there, with no history, at the decompressed
    // position, from the compressed byte that far (counted from the first
    // byte of the stream, its zlib header).
    struct RestartPoint
    {
        quint32 position = 0;
        qint64 compressedOffset = 0;
    };
    // Points ordered by position and compressed offset, and the stream's
    // compressed length. A seek then starts decoding at the nearest point
    // before the target instead of at the stream's start or where the decoder
    // stands, whichever skips less.
    void setRestartPoints(std::vector<RestartPoint> points, qint64 compressedLength);
    // Removes the points; the next seek decodes from the stream's start.
    std::vector<RestartPoint> takeRestartPoints();
    bool hasRestartPoints() const { return !m_points.empty(); }
    qint64 compressedLength() const { return m_compressedLength; }
    // Whether the decoder started at a restart point rather than at the
    // stream's start, so a read that fails may blame the point.
    bool startedAtRestartPoint() const { return m_raw; }

    quint32 seek(quint32 position) override;

    // The size bytes that begin at a restart point, decoded in one call from
    // the compressed bytes between that point and the next one (or the
    // stream's end), without moving the stream. False, with out untouched,
    // when no point is there, those bytes are not exactly size bytes' worth
    // or libdeflate cannot be loaded: the caller then reads through the stream.
    bool readWholeAtRestartPoint(quint32 position, quint32 size, QByteArray &out) const;

protected:
    void initStream() override;
    void endStream() override;
    int readData(char *buffer, int length) override;

private:
    z_stream m_stream;
    bool m_streamOpen = false;
    bool m_streamEnded = false;
    // Decoding from a restart point: raw deflate data, no zlib header.
    bool m_raw = false;
    std::vector<RestartPoint> m_points;
    qint64 m_compressedLength = 0;
    unsigned char m_input[BufferSize];
};
