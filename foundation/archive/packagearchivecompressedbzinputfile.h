// The bzip2 decompressing archive stream, on libbzip2's file-stream reader.
#pragma once

#include "foundation/archive/packagearchivecompressedinputfile.h"

#include <bzlib.h>

class PackageArchiveCompressedBzInputFile : public PackageArchiveCompressedInputFile
{
public:
    // Takes over the file, positioned at the compressed data; throws
    // HException "cannot initialise inflate", or "cannot load libbzip2"
    // with the reason (the file then is closed).
    explicit PackageArchiveCompressedBzInputFile(FILE *file);
    ~PackageArchiveCompressedBzInputFile() override;

protected:
    void initStream() override;
    void endStream() override;
    int readData(char *buffer, int length) override;

private:
    BZFILE *m_handle = nullptr;
};
