// A run of bytes that belongs at a target address: the unit of a load file's
// memory image. Sections may share their bytes with the load file that read
// them and make a private copy on demand for modification.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LoadFileSectionInterface
{
public:
    virtual ~LoadFileSectionInterface();
    virtual const char *name() const = 0;
    virtual uint32_t address() const = 0;
    virtual uint32_t length() const = 0;
    // With preferCopy the private copy is returned when one exists.
    virtual const uint8_t *data(bool preferCopy = false) const = 0;
    // The private copy, made on the first call from the section's own bytes.
    virtual uint8_t *modifiableData() = 0;
    virtual void discardCopy() = 0;
};

// A section over bytes it does not own.
class StandardLoadFileSection : public LoadFileSectionInterface
{
public:
    StandardLoadFileSection(std::string name, uint32_t address, uint32_t length, const uint8_t *data);

    const char *name() const override { return m_name.c_str(); }
    uint32_t address() const override { return m_address; }
    uint32_t length() const override { return m_length; }
    const uint8_t *data(bool preferCopy = false) const override;
    uint8_t *modifiableData() override;
    void discardCopy() override { m_copy.reset(); }

protected:
    std::string m_name;
    uint32_t m_address = 0;
    uint32_t m_length = 0;
    const uint8_t *m_data = nullptr;
    std::unique_ptr<uint8_t[]> m_copy;
};

// A section that owns its bytes and grows as a text reader appends to it.
class ExpandingLoadFileSection : public StandardLoadFileSection
{
public:
    explicit ExpandingLoadFileSection(uint32_t address);

    void append(uint8_t byte);
    void append(const uint8_t *bytes, size_t count);

private:
    std::vector<uint8_t> m_bytes;
};

// A section that owns the bytes it was given (the merged image of makeContiguous).
class OwningLoadFileSection : public StandardLoadFileSection
{
public:
    OwningLoadFileSection(std::string name, uint32_t address, std::vector<uint8_t> bytes);

private:
    std::vector<uint8_t> m_bytes;
};
