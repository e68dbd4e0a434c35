// The zlib-format (RFC 1950) decompressing archive stream.
#pragma once

#include "foundation/archive/packagearchivecompressedinputfile.h"

#include <zlib.h>

class PackageArchiveCompressedGzInputFile : public PackageArchiveCompressedInputFile
{
public:
    // Takes over the file, positioned at the compressed data; throws
    // HException "cannot initialise inflate" (the file then is closed).
    explicit PackageArchiveCompressedGzInputFile(FILE *file);
    ~PackageArchiveCompressedGzInputFile() override;

protected:
    void initStream() override;
    void endStream() override;
    int readData(char *buffer, int length) override;

private:
    z_stream m_stream;
    bool m_streamOpen = false;
    bool m_streamEnded = false;
    unsigned char m_input[BufferSize];
};
