/*
 * Turns bytes put at 32-bit addresses into the text records of four formats. putByte() gathers a
 * line in m_line; a full line, a jump by setAddress() or finish() leads to flush(), where the
 * format's writeLine() appends its record to m_text and writeOut() passes that text to the stream.
 * The addresses from m_lineStart up to m_currentAddress are the pending line. Failures are
 * gathered in m_failed, so a caller runs finish() first and asks ok() after it.
 */
#include "binaryedit/codebuffer.h"

CodeBuffer::CodeBuffer(const std::string &path) : m_out(std::fopen(path.c_str(), "w"))
{
    m_failed = m_out == nullptr;
}

CodeBuffer::~CodeBuffer()
{
    // Hands over finished text only: bytes still pending in m_line need finish() before this,
    // because the derived class's writeLine() can no longer run here.
    writeOut();
    if (m_out)
        std::fclose(m_out);
}

bool CodeBuffer::ok()
{
    writeOut();
    // fwrite() may only fill the stream's own buffer, so a full disk can stay hidden until this
    // fflush().
    if (m_out && std::fflush(m_out) != 0)
        m_failed = true;
    return !m_failed && m_out && !std::ferror(m_out);
}

void CodeBuffer::writeOut()
{
    if (m_out && !m_text.empty() && std::fwrite(m_text.data(), 1, m_text.size(), m_out) != m_text.size())
        m_failed = true;
    // Cleared after a failure too, so that text already partly written is not repeated; m_failed
    // stays set.
    m_text.clear();
}

void CodeBuffer::setAddress(uint32_t address)
{
    if (address == m_currentAddress)
        return;
    flush();
    m_currentAddress = m_lineStart = address;
}

void CodeBuffer::putByte(uint8_t byte)
{
    // The index is the offset in the line, not the low address digit: in a line begun at 0x1005
    // the byte for 0x1007 goes to index 2.
    m_line[(m_currentAddress - m_lineStart) & 15] = byte;
    ++m_currentAddress;
    if (lineFull())
        flush();
}

void CodeBuffer::finish(uint32_t)
{
    flush();
}


void CodeBuffer::flush()
{
    if (m_lineStart == m_currentAddress)
        return;
    writeLine();
    m_lineStart = m_currentAddress;
    writeOut();
}

void CodeBuffer::writeHexByte(uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    m_text += digits[byte >> 4];
    m_text += digits[byte & 15];
}

void CodeBuffer::writeHex32(uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        writeHexByte(uint8_t(value >> shift));
}

// ---- hex dump

void HexBuffer::writeLine()
{
    writeHex32(m_lineStart);
    for (uint32_t i = 0; i < m_currentAddress - m_lineStart; ++i) {
        write(" ");
        writeHexByte(m_line[i]);
    }
    write("\n");
}

// ---- Intel hex

bool IntelHexBuffer::lineFull() const
{
    // No record may cross a 64 KiB boundary.
    return CodeBuffer::lineFull() || (m_currentAddress & 0xFFFF) == 0;
}

void IntelHexBuffer::writeRecordByte(uint8_t byte)
{
    m_checksum = uint8_t(m_checksum + byte);
    writeHexByte(byte);
}

void IntelHexBuffer::writeLine()
{
    // m_extendedAddress starts at 0, so data below 0x10000 needs no type 04 record. A line at
    // 0x10000 is preceded by 02 00 00 04 00 01, whose sum is 07 and whose checksum is the negative
    // of that, F9.
    if ((m_lineStart >> 16) != (m_extendedAddress >> 16)) {
        m_checksum = 0;
        write(":");
        for (uint8_t b : {uint8_t(2), uint8_t(0), uint8_t(0), uint8_t(4), uint8_t(m_lineStart >> 24),
                          uint8_t(m_lineStart >> 16)})
            writeRecordByte(b);
        writeHexByte(uint8_t(-m_checksum));
        write("\n");
        m_extendedAddress = m_lineStart;
    }
    const uint32_t count = m_currentAddress - m_lineStart;
    m_checksum = 0;
    write(":");
    writeRecordByte(uint8_t(count));
    writeRecordByte(uint8_t(m_lineStart >> 8));
    writeRecordByte(uint8_t(m_lineStart));
    writeRecordByte(0);
    for (uint32_t i = 0; i < count; ++i)
        writeRecordByte(m_line[i]);
    writeHexByte(uint8_t(-m_checksum));
    write("\n");
}

void IntelHexBuffer::finish(uint32_t entryAddress)
{
    CodeBuffer::finish(entryAddress);
    write(":00000001FF\n");
    writeOut();
}

// ---- Motorola S-record

SRecordBuffer::SRecordBuffer(const std::string &path) : CodeBuffer(path)
{
    // The header's count is one byte: a longer path is cut to what fits.
    const size_t n = std::min<size_t>(path.size(), 252);
    m_checksum = 0;
    write("S0");
    writeRecordByte(uint8_t(n + 3));
    writeRecordByte(0);
    writeRecordByte(0);
    for (size_t i = 0; i < n; ++i)
        writeRecordByte(uint8_t(path[i]));
    writeHexByte(uint8_t(~m_checksum));
    write("\n");
    writeOut();
}

void SRecordBuffer::writeRecordByte(uint8_t byte)
{
    m_checksum = uint8_t(m_checksum + byte);
    writeHexByte(byte);
}

void SRecordBuffer::writeLine()
{
    const uint32_t count = m_currentAddress - m_lineStart;
    int addressBytes;
    if (m_lineStart <= 0xFFFF) {
        write("S1");
        addressBytes = 2;
    } else if (m_lineStart <= 0xFFFFFE) {
        write("S2");
        addressBytes = 3;
    } else {
        write("S3");
        addressBytes = 4;
    }
    m_checksum = 0;
    // The count covers address, data and checksum: 16 bytes at 0x1000 give 16 + 2 + 1 = 19,
    // written as 13.
    writeRecordByte(uint8_t(count + addressBytes + 1));
    for (int i = addressBytes - 1; i >= 0; --i)
        writeRecordByte(uint8_t(m_lineStart >> (8 * i)));
    for (uint32_t i = 0; i < count; ++i)
        writeRecordByte(m_line[i]);
    writeHexByte(uint8_t(~m_checksum));
    write("\n");
}

void SRecordBuffer::finish(uint32_t entryAddress)
{
    CodeBuffer::finish(entryAddress);
    m_checksum = 0;
    write("S9");
    writeRecordByte(3);
    writeRecordByte(uint8_t(entryAddress >> 8));
    writeRecordByte(uint8_t(entryAddress));
    // For entry address 0x1234 the sum is 03 + 12 + 34 = 49 in hex, and its complement B6 ends the
    // record.
    writeHexByte(uint8_t(~m_checksum));
    write("\n");
    writeOut();
}

// ---- TI hex

void TIHexBuffer::writeLine()
{
    // A line that continues the previous one needs no address. The initial m_lastEnd makes a first
    // line at 0 write one.
    if (m_lineStart != m_lastEnd) {
        write("@");
        writeHex32(m_lineStart);
        write("\n");
        writeOut();
        if (m_out)
            std::fflush(m_out);
    }
    const uint32_t count = m_currentAddress - m_lineStart;
    for (uint32_t i = 0; i < count; ++i) {
        if (i)
            write(" ");
        writeHexByte(m_line[i]);
    }
    write("\n");
    m_lastEnd = m_currentAddress;
}

void TIHexBuffer::finish(uint32_t entryAddress)
{
    CodeBuffer::finish(entryAddress);
    write("q\n");
    writeOut();
    if (m_out)
        std::fflush(m_out);
}
