// Raw binary load file: the whole file is one section "data" at a load
// address the caller chooses, since the file carries none.
#pragma once

#include "binaryedit/loadfileinterface.h"

#include <string>
#include <vector>

class BinaryLoadFile : public StandardLoadFile
{
public:
    // Throws "cannot open <path>" or "cannot read <path>".
    explicit BinaryLoadFile(const std::string &path);

    bool hasAddresses() const override { return false; }
    void setLoadAddress(uint32_t address) override;
    bool readSections() override;

private:
    std::vector<uint8_t> m_bytes;
    uint32_t m_loadAddress = 0;
};
