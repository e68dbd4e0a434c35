#include "binaryedit/textloadfile.h"

#include <cstring>
#include <fstream>

void TextLoadFile::open(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw HException("cannot open " + path);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    m_file.clear();
    if (size > 0) {
        m_file.resize(size_t(size));
        in.read(m_file.data(), size);
        m_file.resize(size_t(in.gcount()));
    }
    m_position = 0;
    m_lineNumber = 0;
}

bool TextLoadFile::nextLine(size_t bufferSize)
{
    if (m_position >= m_file.size()) {
        // An end-of-file error names the line that was expected.
        ++m_lineNumber;
        return false;
    }
    if (m_line.size() < bufferSize)
        m_line.resize(bufferSize);
    size_t n = 0;
    while (n + 1 < bufferSize && m_position < m_file.size()) {
        const char c = m_file[m_position++];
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
