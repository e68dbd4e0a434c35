// A decompressing archive stream. Seeking works on the decompressed bytes:
// forward by decompressing and dropping, backward by restarting the decoder at
// the start of the compressed data, which is how an archive reaches any entry.
#pragma once

#include "foundation/archive/packagearchiveiofile.h"

class PackageArchiveCompressedInputFile : public PackageArchiveIOFile
{
public:
    ~PackageArchiveCompressedInputFile() override;

    int read(char *buffer, int length) override;
    quint32 seek(quint32 position) override;

    // Every transfer of the stream family goes in steps of this size.
    static constexpr int BufferSize = 16384;

    // Where the compressed data begins in the file.
    qint64 startPosition() const { return m_startPosition; }

protected:
    // The file must be positioned at the first byte of the compressed data.
    explicit PackageArchiveCompressedInputFile(FILE *file);

    virtual void initStream() = 0;
    virtual void endStream() = 0;
    // Fills the buffer completely, or returns fewer bytes when the compressed
    // stream has ended; throws HException on damaged or truncated data.
    virtual int readData(char *buffer, int length) = 0;

    qint64 m_startPosition = 0;
    quint32 m_position = 0;

    // Set when a read failed half-way: the decoder then no longer matches
    // m_position, so the next seek starts over instead of skipping from it.
    bool m_damaged = false;

private:
    void restart();
};
