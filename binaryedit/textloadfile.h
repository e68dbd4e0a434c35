// Common ground of the text load-file readers: the file is streamed through a
// buffer of 1 MiB (so memory follows the data, not the text, which is nearly
// three times larger) and read line by line into a fixed-size buffer (a longer line is split, its rest read as a line of
// its own), data are appended to the current section when they continue it,
// and every error raised while a line is parsed names that line.
#pragma once

#include "binaryedit/loadfileinterface.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class TextLoadFile : public StandardLoadFile
{
public:
    bool hasAddresses() const override { return true; }
    void setLoadAddress(uint32_t) override {}
    bool readSections() override { return true; }

protected:
    TextLoadFile() { m_sectionsRead = false; }

    // Opens the file for reading; throws "cannot open <path>".
    void open(const std::string &path);
    // The next line, at most bufferSize - 1 characters including its line end;
    // false at the end of the file.
    bool nextLine(size_t bufferSize);
    const char *line() const { return m_line.data(); }
    size_t lineLength() const { return m_lineLength; }
    int lineNumber() const { return m_lineNumber; }
    // Appends bytes at an address by the common rule: the current section is
    // extended when the address continues it, else a new section starts.
    void appendData(uint32_t address, const uint8_t *bytes, size_t count);
    // Runs the parser and re-throws its errors with " : line <n>" appended.
    template<typename Parse>
    void parseReportingLine(Parse parse);

private:
    struct FileCloser
    {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    bool fill();

    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::vector<char> m_buffer;
    size_t m_position = 0; // next character in m_buffer
    size_t m_end = 0; // characters in m_buffer
    std::vector<char> m_line;
    size_t m_lineLength = 0;
    int m_lineNumber = 0;
    ExpandingLoadFileSection *m_current = nullptr;
};

#include "foundation/hexception.h"

template<typename Parse>
void TextLoadFile::parseReportingLine(Parse parse)
{
    try {
        parse();
    } catch (const HException &e) {
        m_file.reset();
        throw HException(e.message() + " : line " + std::to_string(m_lineNumber));
    }
    m_file.reset();
    m_buffer = std::vector<char>();
    m_sectionsRead = true;
}
