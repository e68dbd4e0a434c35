// Maps code addresses to values (the listing line that shows an address) by
// non-overlapping ranges kept sorted by their start.
#pragma once

#include <QtGlobal>

#include <vector>

class AddressRangeTable
{
public:
    struct Entry
    {
        quint32 start = 0;
        quint32 length = 0;
        quint32 value = 0;
    };

    // Entries must be sorted by start and must not overlap.
    void setEntries(std::vector<Entry> entries) { m_entries = std::move(entries); }
    // Appends a range that starts at or after the end of the last one.
    void append(quint32 start, quint32 length, quint32 value);
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<Entry> &entries() const { return m_entries; }

    // True and the range's value when a range holds the address; value is
    // left alone otherwise.
    bool find(quint32 address, quint32 &value) const;

private:
    std::vector<Entry> m_entries;
};
