#include "debugviews/addressrangetable.h"

#include <algorithm>

void AddressRangeTable::append(quint32 start, quint32 length, quint32 value)
{
    m_entries.push_back({ start, length, value });
}

bool AddressRangeTable::find(quint32 address, quint32 &value) const
{
    const auto after = std::upper_bound(
            m_entries.begin(), m_entries.end(), address,
            [](quint32 wanted, const Entry &entry) { return wanted < entry.start; });
    if (after == m_entries.begin())
        return false;
    const Entry &entry = *(after - 1);
    // Measured from the start, so a range that ends at 4 GiB (start + length
    // wraps to 0) still holds its last addresses.
    if (address - entry.start >= entry.length)
        return false;
    value = entry.value;
    return true;
}
