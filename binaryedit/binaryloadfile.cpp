/*
 * Reads a whole file into memory on construction and presents those bytes as one section at the
 * current load address. An empty file is accepted and gives a section of size 0.
 */
#include "binaryedit/binaryloadfile.h"

#include "foundation/hexception.h"

#include <cstdio>

BinaryLoadFile::BinaryLoadFile(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw HException("cannot open " + path);
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(f) : -1;
    // The section size is a uint32_t, so a longer file is refused instead of being cut short.
    ok = ok && length >= 0 && uint64_t(length) <= 0xFFFFFFFFu && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        m_bytes.resize(size_t(length));
        ok = std::fread(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
    }
    std::fclose(f);
    if (!ok)
        throw HException("cannot read " + path);
}

void BinaryLoadFile::setLoadAddress(uint32_t address)
{
    if (address == m_loadAddress)
        return;
    // The section was built with the old address, so it is dropped and has to be read again.
    m_sections.sections.clear();
    m_sectionsRead = false;
    m_loadAddress = address;
}

bool BinaryLoadFile::readSections()
{
    m_sections.sections.clear();
    m_sections.sections.push_back(std::make_unique<StandardLoadFileSection>(
        "data", m_loadAddress, uint32_t(m_bytes.size()), m_bytes.data()));
    return true;
}
