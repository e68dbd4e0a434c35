// Intel hex load file: ":" records with count, address, type, data and a
// two's-complement checksum; extended segment and linear addresses.
#pragma once

#include "binaryedit/textloadfile.h"

#include <string>

class IntelHexLoadFile : public TextLoadFile
{
public:
    // Parses the whole file; throws HException with the failing line's number.
    explicit IntelHexLoadFile(const std::string &path);

private:
    void parse();
};
