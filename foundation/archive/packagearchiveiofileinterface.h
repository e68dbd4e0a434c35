// The byte stream an archive reads and writes its payload through: the plain
// file or a compressing or decompressing stream over it.
#pragma once

#include <QtGlobal>

class PackageArchiveIOFileInterface
{
public:
    virtual ~PackageArchiveIOFileInterface();

    // Both return the number of bytes moved; callers treat any count other
    // than the length they asked for as failure.
    virtual int read(char *buffer, int length) = 0;
    virtual int write(const char *data, int length) = 0;
    // Makes the next read start at the position; returns the position reached.
    virtual quint32 seek(quint32 position) = 0;
};
