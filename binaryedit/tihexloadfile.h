// TI hex load file: "@" address lines, data lines of bytes separated by one
// character, and a closing "q" line.
#pragma once

#include "binaryedit/textloadfile.h"

#include <string>

class TIHexLoadFile : public TextLoadFile
{
public:
    // Parses the whole file; throws HException with the failing line's number.
    explicit TIHexLoadFile(const std::string &path);

private:
    void parse();
};
