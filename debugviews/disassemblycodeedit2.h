// The disassembly editor of a built output file (shown while not debugging):
// its address table turns a located address into the listing line to mark.
#pragma once

#include "debugviews/addressrangetable.h"
#include "editor/codeedit.h"

class DisassemblyCodeEdit2 : public CodeEdit
{
    Q_OBJECT
public:
    explicit DisassemblyCodeEdit2(QWidget *parent = nullptr);
    ~DisassemblyCodeEdit2() override;

    // Ranges of addresses to 1-based listing lines; filled by whoever makes
    // the listing.
    AddressRangeTable &addressTable() { return m_table; }
    // Marks and goes to the line that shows the address; false (and nothing
    // changes) when no range holds it.
    bool locateAddress(quint32 address);

private:
    AddressRangeTable m_table;
};
