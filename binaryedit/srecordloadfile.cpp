/*
 * Decodes S-records one per line, passing data to appendData() and start addresses to
 * setEntryAddress(). Every record type, known or not, has its checksum verified, and data records
 * are counted so that a count record can be compared with them. The parse ends when the lines run
 * out; no closing record is demanded.
 */
#include "binaryedit/srecordloadfile.h"

SRecordLoadFile::SRecordLoadFile(const std::string &path)
{
    open(path);
    parseReportingLine([this] { parse(); });
}

void SRecordLoadFile::parse()
{
    // Counted past 65,535: files over about 1 MiB end with a 24-bit S6 count.
    uint32_t dataRecords = 0;
    uint8_t data[256];
    while (nextLine(530)) {
        const char *cursor = line();
        if (*cursor++ != 'S')
            throw HException("no leading 'S' character");
        const char type = *cursor++;
        uint8_t sum = 0;
        const uint8_t count = decodeHexByte(cursor, &sum);
        const auto readWord = [&](int bytes) {
            uint32_t v = 0;
            for (int i = 0; i < bytes; ++i)
                v = (v << 8) | decodeHexByte(cursor, &sum);
            return v;
        };
        switch (type) {
        case '0':
            // The count includes the checksum, which is left for the check after the switch.
            for (int i = 0; i < uint8_t(count - 1); ++i)
                decodeHexByte(cursor, &sum);
            break;
        case '1':
        case '2':
        case '3': {
            // S1, S2 and S3 carry 2, 3 and 4 address bytes.
            const int addressBytes = type - '0' + 1;
            const uint32_t address = readWord(addressBytes);
            // An S1 record with count 0x13 holds 19 - 2 - 1 = 16 data bytes.
            const int n = uint8_t(count - addressBytes - 1);
            for (int i = 0; i < n; ++i)
                data[i] = decodeHexByte(cursor, &sum);
            const uint8_t checksum = decodeHexByte(cursor);
            if (checksum != uint8_t(~sum))
                throw HException("invalid checksum");
            appendData(address, data, size_t(n));
            ++dataRecords;
            continue;
        }
        case '5':
        case '6': {
            // The count holds the low 16 (S5) or 24 (S6) bits of the number
            // of data records before it.
            const int bytes = type - '5' + 2;
            // For S5 the mask is 0xFFFF, so after 65,537 data records a count of 0001 is accepted.
            const uint32_t mask = (1u << (8 * bytes)) - 1;
            if (readWord(bytes) != (dataRecords & mask))
                throw HException("incorrect data record count");
            break;
        }
        case '7':
        case '8':
        case '9':
            // The width runs against the digit: S9 has 2 address bytes, S8 has 3 and S7 has 4.
            setEntryAddress(readWord('9' - type + 2));
            break;
        default:
            // A reserved record type: its bytes are skipped, its checksum
            // still checked.
            for (int i = 0; i < uint8_t(count - 1); ++i)
                decodeHexByte(cursor, &sum);
            break;
        }
        const uint8_t checksum = decodeHexByte(cursor);
        // The checksum is the complement of the sum of count, address and data: a sum of 0x49
        // needs B6.
        if (checksum != uint8_t(~sum))
            throw HException("invalid checksum");
    }
}
