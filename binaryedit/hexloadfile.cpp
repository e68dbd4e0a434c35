/*
 * Reads a hex dump line by line, rebuilding each line's address and bytes and handing them to
 * appendData().
 */
#include "binaryedit/hexloadfile.h"

HexLoadFile::HexLoadFile(const std::string &path)
{
    open(path);
    parseReportingLine([this] { parse(); });
}

void HexLoadFile::parse()
{
    std::vector<uint8_t> bytes;
    while (nextLine(64)) {
        const size_t length = lineLength();
        if (length < 8)
            throw HException("invalid address");
        const char *cursor = line();
        uint32_t address = 0;
        for (int i = 0; i < 4; ++i)
            address = (address << 8) | decodeHexByte(cursor);
        // Each byte takes three characters: a line of 56 gives (56 - 8) / 3 = 16 bytes, and an
        // address alone gives none.
        const size_t count = (length - 8) / 3;
        bytes.clear();
        for (size_t i = 0; i < count; ++i) {
            if (*cursor++ != ' ')
                throw HException("invalid seperator");
            bytes.push_back(decodeHexByte(cursor));
        }
        appendData(address, bytes.data(), bytes.size());
    }
}
