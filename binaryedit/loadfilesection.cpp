/*
 * Implements sections that borrow their bytes and two kinds that own them. The owning kinds keep a
 * vector and point the base class's m_data and m_length at it, so the base accessors serve all of
 * them. Changes go to a separate copy, made on demand, which leaves the original bytes intact.
 */
#include "binaryedit/loadfilesection.h"

#include "foundation/hexception.h"

#include <cstring>
#include <limits>

LoadFileSectionInterface::~LoadFileSectionInterface() = default;

StandardLoadFileSection::StandardLoadFileSection(std::string name, uint32_t address, uint32_t length,
                                                 const uint8_t *data)
    : m_name(std::move(name)), m_address(address), m_length(length), m_data(data)
{
}

const uint8_t *StandardLoadFileSection::data(bool preferCopy) const
{
    return preferCopy && m_copy ? m_copy.get() : m_data;
}

uint8_t *StandardLoadFileSection::modifiableData()
{
    if (!m_copy) {
        m_copy = std::make_unique<uint8_t[]>(m_length ? m_length : 1);
        // An empty section may have a null m_data, which must not reach memcpy().
        if (m_length)
            std::memcpy(m_copy.get(), m_data, m_length);
    }
    return m_copy.get();
}

ExpandingLoadFileSection::ExpandingLoadFileSection(uint32_t address)
    : StandardLoadFileSection(std::string(), address, 0, nullptr)
{
}

void ExpandingLoadFileSection::append(uint8_t byte)
{
    append(&byte, 1);
}

void ExpandingLoadFileSection::append(const uint8_t *bytes, size_t count)
{
    // A section ends at most at the top of the 32-bit address space; data that
    // would run past it cannot be placed and would wrap the length.
    if (uint64_t(m_address) + m_bytes.size() + count > uint64_t(1) << 32)
        throw HException("section crosses the end of the 32-bit address space");
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    // insert() may move the vector's storage, so m_data is set anew; a pointer obtained from
    // data() before an append may no longer be valid.
    m_data = m_bytes.data();
    m_length = uint32_t(m_bytes.size());
}

OwningLoadFileSection::OwningLoadFileSection(std::string name, uint32_t address, std::vector<uint8_t> bytes)
    : StandardLoadFileSection(std::move(name), address, 0, nullptr), m_bytes(std::move(bytes))
{
    // Set here because the base class is constructed before m_bytes exists.
    m_data = m_bytes.data();
    m_length = uint32_t(m_bytes.size());
}
