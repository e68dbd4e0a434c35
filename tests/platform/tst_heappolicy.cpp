#include "platform/heappolicy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>

// Under the policy a block of a few megabytes comes from the heap, not a
// mapping of its own, and memory freed at the heap's top stays with the
// process instead of going back to the system at once.
TEST(HeapPolicyTest, LargeBlocksComeFromTheHeapAndFreedMemoryIsKept)
{
    HeapPolicy::keepFreedMemory();
    HeapPolicy::keepFreedMemory(); // again: no harm

    // 8 MB in blocks too large for the per-thread caches, freed newest
    // first, so that each joins the heap's free top. They come first: freeing a large mapped block would itself raise
    // glibc's thresholds.
    std::vector<void *> blocks(2048);
    for (void *&block : blocks) {
        block = std::malloc(4000);
        ASSERT_NE(block, nullptr);
    }
    const size_t arenaFull = mallinfo2().arena;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
    EXPECT_GE(mallinfo2().arena + 64 * 1024, arenaFull);

    // A large block taken from that free top, not mapped on its own.
    const size_t mappedBefore = mallinfo2().hblks;
    void *large = std::malloc(4 * 1024 * 1024);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore);
    std::free(large);
}
#endif
