// Motorola S-record load file: S0 header, S1-S3 data, S5 and S6 counts and S7-S9
// start records with a ones'-complement checksum.
#pragma once

#include "binaryedit/textloadfile.h"

#include <string>

class SRecordLoadFile : public TextLoadFile
{
public:
    // Parses the whole file; throws HException with the failing line's number.
    explicit SRecordLoadFile(const std::string &path);

private:
    void parse();
};
