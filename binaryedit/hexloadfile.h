// Hex dump load file: per line eight hex digits of address, then each byte
// as a space and two hex digits (what HexBuffer writes).
#pragma once

#include "binaryedit/textloadfile.h"

#include <string>

class HexLoadFile : public TextLoadFile
{
public:
    // Parses the whole file; throws HException with the failing line's number.
    explicit HexLoadFile(const std::string &path);

private:
    void parse();
};
