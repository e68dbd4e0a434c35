// The zlib-format (RFC 1950) compressing archive stream.
#pragma once

#include "foundation/archive/packagearchivecompressedoutputfile.h"

#include <zlib.h>

class PackageArchiveCompressedGzOutputFile : public PackageArchiveCompressedOutputFile
{
public:
    // Takes over the file; throws HException "cannot initialise deflate" (the
    // file then is closed).
    PackageArchiveCompressedGzOutputFile(FILE *file, int level);
    ~PackageArchiveCompressedGzOutputFile() override;

    void endStream() override;

    // Ends the current deflate block with a full flush, so that a reader can
    // start decoding at this point without what came before, and returns the
    // compressed bytes written so far (the zlib header included).
    qint64 markRestartPoint();
    // The compressed bytes written so far; after endStream the whole stream's.
    qint64 compressedSize() const { return m_compressedSize; }

protected:
    int writeData(const char *data, int length) override;
    void initStream() override;

private:
    void writeOutput(const unsigned char *buffer, int count);

    z_stream m_stream;
    bool m_streamOpen = false;
    qint64 m_compressedSize = 0;
};
