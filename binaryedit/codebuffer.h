// Writers of text load files: bytes are put at ascending addresses, buffered
// one 16-byte line at a time and written as the format's records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class CodeBuffer
{
public:
    // Opens the output for writing, truncating it. A failure to open is not an
    // exception (the caller checked writability); ok() tells it afterwards.
    explicit CodeBuffer(const std::string &path);
    virtual ~CodeBuffer();
    CodeBuffer(const CodeBuffer &) = delete;
    CodeBuffer &operator=(const CodeBuffer &) = delete;

    virtual void setAddress(uint32_t address);
    virtual void putByte(uint8_t byte);
    virtual void finish(uint32_t entryAddress);

    // False when the output could not be opened or a write failed.
    bool ok();

protected:
    void flush();
    virtual void writeLine() = 0;
    virtual bool lineFull() const { return m_currentAddress - m_lineStart >= 16; }
    // Text goes to a line buffer that writeOut() hands to the stream in one write.
    void write(const char *text) { m_text += text; }
    void writeOut();
    void writeHexByte(uint8_t byte);
    void writeHex32(uint32_t value);

    uint32_t m_currentAddress = 0;
    uint32_t m_lineStart = 0;
    uint8_t m_line[16] = {};
    std::string m_text;
    FILE *m_out = nullptr;
    bool m_failed = false;
};

class HexBuffer : public CodeBuffer
{
public:
    using CodeBuffer::CodeBuffer;

protected:
    void writeLine() override;
};

class IntelHexBuffer : public CodeBuffer
{
public:
    using CodeBuffer::CodeBuffer;
    void finish(uint32_t entryAddress) override;

protected:
    void writeLine() override;
    bool lineFull() const override;
    void writeRecordByte(uint8_t byte);

private:
    uint32_t m_extendedAddress = 0;
    uint8_t m_checksum = 0;
};

class SRecordBuffer : public CodeBuffer
{
public:
    explicit SRecordBuffer(const std::string &path);
    void finish(uint32_t entryAddress) override;

protected:
    void writeLine() override;
    void writeRecordByte(uint8_t byte);

private:
    uint8_t m_checksum = 0;
};

class TIHexBuffer : public CodeBuffer
{
public:
    using CodeBuffer::CodeBuffer;
    void finish(uint32_t entryAddress) override;

protected:
    void writeLine() override;

private:
    uint32_t m_lastEnd = 0xFFFFFFFFu;
};
