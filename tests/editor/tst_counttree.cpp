#include "editor/counttree.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Every item of every leaf is found in its leaf at its offset, and every
// prefix is the sum before it, over trees of one to four levels, with empty
// leaves between full ones (a block emptied before it is removed) and
// changes after the build.
class CountTreeSizes : public ::testing::TestWithParam<int>
{
};

TEST_P(CountTreeSizes, FindsEveryItemAndSumsEveryPrefix)
{
    const int leaves = GetParam();
    QRandomGenerator rng{quint32(leaves)};
    std::vector<int> counts(leaves);
    for (int &c : counts)
        c = rng.bounded(4) == 0 ? 0 : int(rng.bounded(1, 300));
    CountTree tree;
    tree.reset(leaves + int(rng.bounded(3)) * 7);
    for (int i = 0; i < leaves; ++i)
        tree.setLeaf(i, counts[i]);
    tree.build();
    for (int change = 0; change < 50; ++change) {
        const int leaf = int(rng.bounded(leaves));
        const int delta = int(rng.bounded(40)) - counts[leaf] / 2;
        counts[leaf] += delta;
        tree.add(leaf, delta);
    }

    int before = 0;
    for (int leaf = 0; leaf < leaves; ++leaf) {
        ASSERT_EQ(tree.prefix(leaf), before) << "leaf " << leaf;
        for (int offset = 0; offset < counts[leaf]; ++offset) {
            const auto [found, at] = tree.find(before + offset);
            ASSERT_EQ(found, leaf) << "item " << before + offset;
            ASSERT_EQ(at, offset) << "item " << before + offset;
        }
        before += counts[leaf];
    }
    EXPECT_EQ(tree.total(), before);
}

INSTANTIATE_TEST_SUITE_P(Leaves, CountTreeSizes, ::testing::Values(1, 3, 4, 5, 17, 64, 65, 300, 1100),
                         [](const auto &info) { return "leaves" + std::to_string(info.param); });

} // namespace
