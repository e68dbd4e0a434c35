// The plain archive stream: reads, writes and positions a standard I/O file
// directly. It owns the file and closes it when destroyed.
#pragma once

#include "foundation/archive/packagearchiveiofileinterface.h"

#include <cstdio>

class PackageArchiveIOFile : public PackageArchiveIOFileInterface
{
public:
    explicit PackageArchiveIOFile(FILE *file);
    ~PackageArchiveIOFile() override;

    PackageArchiveIOFile(const PackageArchiveIOFile &) = delete;
    PackageArchiveIOFile &operator=(const PackageArchiveIOFile &) = delete;

    int read(char *buffer, int length) override;
    int write(const char *data, int length) override;
    // Counted from the beginning of the file.
    quint32 seek(quint32 position) override;

protected:
    FILE *m_file = nullptr;
};
