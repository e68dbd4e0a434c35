// Counts per block (lines, lines waiting for colouring) under a tree of sums
// in groups of four: finding the block that holds item n reads one group per
// level, seven levels for a million-line file where a binary tree has
// fourteen, and changing a count adds to one entry per level.
#pragma once

#include <array>
#include <utility>
#include <vector>

class CountTree
{
public:
    static constexpr int fanOut = 4;

    // Room for capacity leaves, all zero.
    void reset(int capacity);
    // Sets a leaf before build(); build() then sums every level.
    void setLeaf(int leaf, int count) { m_counts[leaf] = count; }
    void build();

    void add(int leaf, int delta)
    {
        for (int level = 0; level < m_levels; ++level) {
            m_counts[m_start[level] + leaf] += delta;
            leaf /= fanOut;
        }
    }

    // The leaf holding item n (counted from 0) and the items before it in
    // that leaf; n must be below total().
    std::pair<int, int> find(int n) const
    {
        int node = 0;
        for (int level = m_levels - 1; level >= 0; --level) {
            const int *group = m_counts.data() + m_start[level] + node * fanOut;
            // Which entry is taken is data, not a pattern a branch predictor
            // learns: counting and selecting by arithmetic keeps each level
            // free of mispredicted jumps.
            int sum = 0;
            int before = 0;
            int pick = 0;
            for (int j = 0; j < fanOut - 1; ++j) {
                sum += group[j];
                const bool past = sum <= n;
                pick += past;
                before = past ? sum : before;
            }
            n -= before;
            node = node * fanOut + pick;
        }
        return {node, n};
    }

    // The items in the leaves before leaf.
    int prefix(int leaf) const;
    int total() const;

private:
    std::vector<int> m_counts;
    // Where each level starts in m_counts, the leaves first.
    std::array<int, 16> m_start{};
    int m_levels = 0;
};
