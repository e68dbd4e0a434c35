/*
 * Holds what the load file readers share: sections read on demand, sorting and merging them, the
 * entry address, and the decoding of hex digits. sections() is the gate to m_sections and calls
 * readSections() until it has succeeded once. sortSections() and makeContiguous() go through it,
 * so they may be called before anything was read.
 */
#include "binaryedit/loadfileinterface.h"

#include "foundation/hexception.h"

#include <algorithm>
#include <cstring>

LoadFileInterface::LoadFileInterface() = default;
LoadFileInterface::~LoadFileInterface() = default;

LoadFileSections &LoadFileInterface::sections()
{
    if (!m_sectionsRead) {
        if (!readSections())
            throw HException("cannot read sections from load file");
        m_sectionsRead = true;
    }
    return m_sections;
}

void LoadFileInterface::sortSections()
{
    // Called for its effect: the lists below are used directly and must have been read.
    sections();
    std::sort(m_sections.sections.begin(), m_sections.sections.end(),
              [](const auto &a, const auto &b) { return a->address() < b->address(); });
    std::sort(m_sections.extraSections.begin(), m_sections.extraSections.end(),
              [](const auto *a, const auto *b) { return a->address() < b->address(); });
}

void LoadFileInterface::makeContiguous(uint8_t fill)
{
    auto &list = sections().sections;
    if (list.empty())
        return;
    // 64-bit arithmetic: a section's end may be exactly 2^32, and one that runs
    // past it cannot be placed in the 32-bit image at all.
    uint64_t lowest = 0xFFFFFFFFu;
    uint64_t end = 0;
    for (const auto &s : list) {
        const uint64_t sectionEnd = uint64_t(s->address()) + s->length();
        if (sectionEnd > uint64_t(1) << 32)
            throw HException("section crosses the end of the 32-bit address space");
        lowest = std::min<uint64_t>(lowest, s->address());
        end = std::max(end, sectionEnd);
    }
    if (lowest == 0xFFFFFFFFu || end == 0)
        return;
    // Sections can each pass the check above and still span too much together: from address 0 to
    // an end of 2^32 is one byte more than a 32-bit length can hold.
    if (end - lowest > 0xFFFFFFFFu)
        throw HException("contiguous image does not fit in 32 bits");
    // Sections at 0x100 (4 bytes) and 0x110 (2 bytes) give 0x12 bytes, with fill from 0x104 to
    // 0x10F. Where sections overlap, the later one in the list wins.
    std::vector<uint8_t> block(size_t(end - lowest), fill);
    for (const auto &s : list) {
        if (s->length())
            std::memcpy(block.data() + (s->address() - lowest), s->data(false), s->length());
    }
    // Clearing destroys the old sections, so their bytes must already be in the block.
    list.clear();
    list.push_back(std::make_unique<OwningLoadFileSection>("Contiguous section", uint32_t(lowest),
                                                           std::move(block)));
}

void StandardLoadFile::setEntryAddress(uint32_t address)
{
    m_entryAddress = address;
    m_hasEntryAddress = true;
}

static int hexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

uint8_t decodeHexByte(const char *&cursor, uint8_t *sum)
{
    // The first digit is checked before the second is read, so text cut short throws at its
    // terminating zero instead of being read past it.
    const int high = hexNibble(*cursor++);
    if (high < 0)
        throw HException("invalid ASCII encoded byte");
    const int low = hexNibble(*cursor++);
    if (low < 0)
        throw HException("invalid ASCII encoded byte");
    const uint8_t byte = uint8_t(high * 16 + low);
    if (sum)
        *sum = uint8_t(*sum + byte);
    return byte;
}
