// The bzip2 compressing archive stream, on libbzip2's file-stream writer.
#pragma once

#include "foundation/archive/packagearchivecompressedoutputfile.h"

#include <bzlib.h>

class PackageArchiveCompressedBzOutputFile : public PackageArchiveCompressedOutputFile
{
public:
    // The level is libbzip2's block size (1..9, in units of 100 000 bytes);
    // any other throws HException "cannot initialise deflate" (the file then
    // is closed), as does "cannot load libbzip2" with the reason.
    PackageArchiveCompressedBzOutputFile(FILE *file, int level);
    ~PackageArchiveCompressedBzOutputFile() override;

    void endStream() override;

protected:
    int writeData(const char *data, int length) override;
    void initStream() override;

private:
    void abandon();

    BZFILE *m_handle = nullptr;
};
