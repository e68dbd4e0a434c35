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

protected:
    int writeData(const char *data, int length) override;
    void initStream() override;

private:
    void writeOutput(const unsigned char *buffer, int count);

    z_stream m_stream;
    bool m_streamOpen = false;
};
