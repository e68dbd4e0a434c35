// A compressing archive stream: everything written goes through the encoder
// to the file. endStream must be called after the last write so that a failure
// to finish reaches the writer; the destructor finishes silently otherwise.
#pragma once

#include "foundation/archive/packagearchiveiofile.h"

#include <QByteArray>

class PackageArchiveCompressedOutputFile : public PackageArchiveIOFile
{
public:
    ~PackageArchiveCompressedOutputFile() override;

    int write(const char *data, int length) override;

    // Writes everything the encoder still holds and the stream's end marker,
    // then flushes the file; throws HException on failure.
    virtual void endStream() = 0;

    // Writes bytes to the file behind the stream's end (after endStream),
    // where readers of the stream never look, and flushes the file; throws
    // HException on failure.
    void appendAfterStream(const QByteArray &bytes);

    static constexpr int BufferSize = 16384;

protected:
    PackageArchiveCompressedOutputFile(FILE *file, int level);

    virtual int writeData(const char *data, int length) = 0;
    virtual void initStream() = 0;

    // Data buffered by the C library would otherwise only fail silently when
    // the file is closed.
    void flushFile();

    int m_level = 0;
};
