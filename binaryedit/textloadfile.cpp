#include "binaryedit/textloadfile.h"

#include <cstring>

namespace {

constexpr size_t streamBufferSize = size_t(1) << 20;

} // namespace

void TextLoadFile::open(const std::string &path)
{
    m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!m_file)
        throw HException("cannot open " + path);
    m_buffer.resize(streamBufferSize);
    m_position = 0;
    m_end = 0;
    m_lineNumber = 0;
}

// Refills the buffer; false at the end of the file.
bool TextLoadFile::fill()
{
    m_position = 0;
    m_end = m_file ? std::fread(m_buffer.data(), 1, m_buffer.size(), m_file.get()) : 0;
    return m_end > 0;
}

bool TextLoadFile::nextLine(size_t bufferSize)
{
    if (m_position >= m_end && !fill()) {
        // An end-of-file error names the line that was expected.
        ++m_lineNumber;
        return false;
    }
    if (m_line.size() < bufferSize)
        m_line.resize(bufferSize);
    size_t n = 0;
    while (n + 1 < bufferSize) {
        if (m_position >= m_end && !fill())
            break;
        const char c = m_buffer[m_position++];
        m_line[n++] = c;
        if (c == '\n')
            break;
    }
    // The parsers stop at the first character that is not a hex digit, so a
    // terminating zero is all that keeps them inside the line.
    m_line[n] = '\0';
    // A zero byte ends the line's text, as it would for a C string.
    m_lineLength = strnlen(m_line.data(), n);
    ++m_lineNumber;
    return true;
}

void TextLoadFile::appendData(uint32_t address, const uint8_t *bytes, size_t count)
{
    if (count == 0)
        return;
    if (!m_current || uint64_t(m_current->address()) + m_current->length() != address) {
        auto section = std::make_unique<ExpandingLoadFileSection>(address);
        m_current = section.get();
        m_sections.sections.push_back(std::move(section));
    }
    m_current->append(bytes, count);
}
