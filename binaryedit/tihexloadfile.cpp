/*
 * Turns a TI hex text file into load sections in a single pass made by the constructor. An address
 * line moves the running address, and each data line is decoded, passed to appendData and advances
 * it, so consecutive lines join one section. Only a line starting with "q" ends the parse
 * normally; running out of lines first is an error.
 */
#include "binaryedit/tihexloadfile.h"

TIHexLoadFile::TIHexLoadFile(const std::string &path)
{
    open(path);
    parseReportingLine([this] { parse(); });
}

static int nibbleOrAllOnes(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void TIHexLoadFile::parse()
{
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    for (;;) {
        if (!nextLine(64))
            throw HException("unexpected end of file");
        const char *text = line();
        if (text[0] == '@') {
            // Address characters are not validated: anything but a hex digit
            // sets every bit, as the format's other readers do.
            address = 0;
            for (const char *p = text + 1; static_cast<unsigned char>(*p) > ' '; ++p) {
                const int nibble = nibbleOrAllOnes(*p);
                address = nibble < 0 ? 0xFFFFFFFFu : (address << 4) | uint32_t(nibble);
            }
            continue;
        }
        if (text[0] == 'q')
            return;
        // Adding one makes up for a missing final separator: "AA BB" plus line feed is 6
        // characters, (6 + 1) / 3 = 2 bytes.
        const size_t count = (lineLength() + 1) / 3;
        const char *cursor = text;
        bytes.clear();
        for (size_t i = 0; i < count; ++i) {
            bytes.push_back(decodeHexByte(cursor));
            ++cursor; // the separator is skipped unexamined
        }
        appendData(address, bytes.data(), bytes.size());
        address += uint32_t(count);
    }
}
