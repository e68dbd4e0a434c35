/*
 * Decodes Intel hex records one per line and passes their data to appendData() at full 32-bit
 * addresses. The two address bases carry over from record to record, so the order of records
 * matters. Only an end record with a valid checksum finishes the parse; running out of lines
 * before it is an error.
 */
#include "binaryedit/intelhexloadfile.h"

IntelHexLoadFile::IntelHexLoadFile(const std::string &path)
{
    open(path);
    parseReportingLine([this] { parse(); });
}

void IntelHexLoadFile::parse()
{
    uint32_t linearBase = 0;
    uint32_t segmentBase = 0;
    uint8_t data[256];
    for (;;) {
        if (!nextLine(530))
            throw HException("invalid end of file in hex file");
        const char *cursor = line();
        if (*cursor++ != ':')
            throw HException("missing record mark in hex file");
        uint8_t sum = 0;
        const uint8_t count = decodeHexByte(cursor, &sum);
        uint32_t offset = decodeHexByte(cursor, &sum);
        offset = (offset << 8) | decodeHexByte(cursor, &sum);
        const uint8_t type = decodeHexByte(cursor, &sum);
        const auto readWord = [&](int bytes) {
            uint32_t v = 0;
            for (int i = 0; i < bytes; ++i)
                v = (v << 8) | decodeHexByte(cursor, &sum);
            return v;
        };
        bool end = false;
        switch (type) {
        case 0x00: {
            // With linearBase 1 and offset 0x0010 the address is 0x10010; a segmentBase of 0x1000
            // alone would add 0x10000 to the offset.
            const uint32_t address = ((linearBase << 16) | offset) + segmentBase * 16;
            for (int i = 0; i < count; ++i)
                data[i] = decodeHexByte(cursor, &sum);
            const uint8_t checksum = decodeHexByte(cursor);
            // Checked before appendData(), so a damaged record adds no bytes.
            if (uint8_t(sum + checksum) != 0)
                throw HException("invalid checksum");
            appendData(address, data, count);
            continue;
        }
        case 0x01:
            end = true;
            break;
        case 0x02:
            segmentBase = readWord(2);
            break;
        case 0x03:
        case 0x05:
            setEntryAddress(readWord(4));
            break;
        case 0x04:
            linearBase = readWord(2);
            break;
        default:
            break;
        }
        // Decoded without &sum: the sum must cover only the bytes before the checksum, and both
        // together must come to 0 modulo 256.
        const uint8_t checksum = decodeHexByte(cursor);
        if (uint8_t(sum + checksum) != 0)
            throw HException("invalid checksum");
        if (end)
            return;
    }
}
