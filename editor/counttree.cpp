/*
 * Keeps a four-way tree of sums in one flat array, leaves first. reset() lays out and zeroes the
 * levels, setLeaf() and then build() fill them, and add() keeps the sums current for find(),
 * prefix() and total().
 */
#include "editor/counttree.h"

#include <algorithm>

namespace {

int roundUp(int n)
{
    return (n + CountTree::fanOut - 1) / CountTree::fanOut * CountTree::fanOut;
}

} // namespace

void CountTree::reset(int capacity)
{
    // Each level holds whole groups; the top is a single group.
    int size = roundUp(std::max(capacity, 1));
    int total = 0;
    m_levels = 0;
    // Capacity 20 gives levels of 20, 8 and 4 entries, starting at 0, 20 and 28.
    for (;;) {
        m_start[m_levels++] = total;
        total += size;
        if (size == fanOut)
            break;
        size = roundUp(size / fanOut);
    }
    m_counts.assign(total, 0);
}

void CountTree::build()
{
    for (int level = 1; level < m_levels; ++level) {
        const int *below = m_counts.data() + m_start[level - 1];
        int *sums = m_counts.data() + m_start[level];
        const int size = m_start[level] - m_start[level - 1];
        std::fill(sums, sums + size / fanOut, 0);
        for (int i = 0; i < size; ++i)
            sums[i / fanOut] += below[i];
    }
}

// Adds the earlier siblings on each level: leaf 6 takes leaves 4 and 5, then the first parent sum.
int CountTree::prefix(int leaf) const
{
    int sum = 0;
    for (int level = 0; level < m_levels; ++level) {
        const int *entries = m_counts.data() + m_start[level];
        for (int j = leaf / fanOut * fanOut; j < leaf; ++j)
            sum += entries[j];
        leaf /= fanOut;
    }
    return sum;
}

int CountTree::total() const
{
    const int *top = m_counts.data() + m_start[m_levels - 1];
    int sum = 0;
    for (int j = 0; j < fanOut; ++j)
        sum += top[j];
    return sum;
}
