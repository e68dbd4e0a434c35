// A load file: a memory image read from a file as sections at target
// addresses, with an optional entry address. The readers of the formats
// derive from StandardLoadFile.
#pragma once

#include "binaryedit/loadfilesection.h"

#include <cstdint>
#include <memory>
#include <vector>

// The sections of one load file. `sections` are owned; `extraSections` are not
// (filled only by code outside the readers, e.g. a compare view).
struct LoadFileSections
{
    std::vector<std::unique_ptr<LoadFileSectionInterface>> sections;
    std::vector<LoadFileSectionInterface *> extraSections;
};

class LoadFileInterface
{
public:
    LoadFileInterface();
    virtual ~LoadFileInterface();
    LoadFileInterface(const LoadFileInterface &) = delete;
    LoadFileInterface &operator=(const LoadFileInterface &) = delete;

    virtual bool hasEntryAddress() const = 0;
    virtual void setEntryAddress(uint32_t address) = 0;
    virtual uint32_t entryAddress() const = 0;
    // Whether the file itself places its bytes (false for raw binary).
    virtual bool hasAddresses() const = 0;
    virtual void setLoadAddress(uint32_t address) = 0;
    // Merges every section into one "Contiguous section", gaps filled with `fill`.
    virtual void makeContiguous(uint8_t fill);
    virtual void sortSections();
    virtual bool isSpecial() const { return false; }
    virtual int specialValue() const { return 0; }
    virtual bool readSections() = 0;

    // Reads the sections on first use; throws HException when they cannot be read.
    LoadFileSections &sections();

protected:
    LoadFileSections m_sections;
    bool m_sectionsRead = false;
    uint32_t m_entryAddress = 0;
    bool m_hasEntryAddress = false;
};

class StandardLoadFile : public LoadFileInterface
{
public:
    bool hasEntryAddress() const override { return m_hasEntryAddress; }
    void setEntryAddress(uint32_t address) override;
    uint32_t entryAddress() const override { return m_entryAddress; }
};

// Decodes two ASCII hex digits at the cursor and advances it; adds the byte to
// the running sum when one is given. Throws "invalid ASCII encoded byte".
uint8_t decodeHexByte(const char *&cursor, uint8_t *sum = nullptr);
