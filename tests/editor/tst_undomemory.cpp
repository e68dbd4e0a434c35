#include "editor/undomemory.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Record
{
    unsigned char *p;
    std::size_t size;
    unsigned char mark;
};

Record make(std::size_t size, unsigned char mark)
{
    auto *p = static_cast<unsigned char *>(UndoMemory::allocate(size));
    std::memset(p, mark, size);
    return {p, size, mark};
}

bool intact(const Record &r)
{
    return std::all_of(r.p, r.p + r.size, [&](unsigned char c) { return c == r.mark; });
}

} // namespace

// Records of mixed sizes (some past what the chunks serve) never overlap,
// while others are released in random order and their room is taken again.
TEST(UndoMemory, RecordsStayApartWhileOthersComeAndGo)
{
    QRandomGenerator rng(5);
    std::vector<Record> live;
    for (int round = 0; round < 20000; ++round) {
        if (!live.empty() && rng.bounded(3) == 0) {
            const auto at = live.begin() + rng.bounded(int(live.size()));
            ASSERT_TRUE(intact(*at));
            UndoMemory::release(at->p, at->size);
            live.erase(at);
        } else {
            const std::size_t size = rng.bounded(20) == 0 ? 1500 + rng.bounded(3000)
                                                            : 1 + rng.bounded(200);
            live.push_back(make(size, static_cast<unsigned char>(round)));
        }
    }
    for (const Record &r : live) {
        ASSERT_TRUE(intact(r));
        UndoMemory::release(r.p, r.size);
    }
}

// A record made on one thread may go on another, and the chunk the first
// thread still fills keeps serving it.
TEST(UndoMemory, ReleasedOnAnotherThread)
{
    std::vector<Record> made;
    for (int i = 0; i < 5000; ++i)
        made.push_back(make(48, static_cast<unsigned char>(i)));
    std::thread other([&] {
        for (const Record &r : made)
            UndoMemory::release(r.p, r.size);
    });
    other.join();
    const Record next = make(48, 7);
    const Record after = make(48, 9);
    EXPECT_TRUE(intact(next));
    EXPECT_TRUE(intact(after));
    UndoMemory::release(next.p, next.size);
    UndoMemory::release(after.p, after.size);

    // And the other way round: made there, released here after that thread ended.
    std::vector<Record> theirs;
    std::thread maker([&] {
        for (int i = 0; i < 3000; ++i)
            theirs.push_back(make(32, static_cast<unsigned char>(i)));
    });
    maker.join();
    for (const Record &r : theirs) {
        ASSERT_TRUE(intact(r));
        UndoMemory::release(r.p, r.size);
    }
}

// One thread fills its chunk while another releases what it made, both at
// once. The records go over with a release-acquire counter, but the only
// order from the releasing thread's last look at a record back to the
// filling thread's reuse of its room is the one UndoMemory itself makes (the
// count of done batches is read without ordering), so ThreadSanitizer reports
// a race if the chunk's reference count does not carry it. The sanitizer build
// runs this under ThreadSanitizer (docs/fuzzing.md).
TEST(UndoMemory, ReleasedWhileAnotherThreadFills)
{
    constexpr int batches = 1000, perBatch = 8;
    std::vector<Record> records(std::size_t(batches) * perBatch);
    std::atomic<int> published{0};
    std::atomic<int> released{0};
    bool damaged = false;
    std::thread releaser([&] {
        for (int b = 0; b < batches; ++b) {
            while (published.load(std::memory_order_acquire) <= b)
                std::this_thread::yield();
            for (int k = 0; k < perBatch; ++k) {
                const Record &r = records[std::size_t(b) * perBatch + k];
                damaged = damaged || !intact(r);
                UndoMemory::release(r.p, r.size);
            }
            released.store(b + 1, std::memory_order_relaxed);
        }
    });
    for (int b = 0; b < batches; ++b) {
        for (int k = 0; k < perBatch; ++k)
            records[std::size_t(b) * perBatch + k] = make(64, static_cast<unsigned char>(b + k));
        published.store(b + 1, std::memory_order_release);
        // Wait (filling nothing) until the other thread is done with the
        // batch: the next batch then takes the same room again.
        while (released.load(std::memory_order_relaxed) <= b)
            std::this_thread::yield();
    }
    releaser.join();
    EXPECT_FALSE(damaged);
}

TEST(UndoMemory, AllocatorServesContainers)
{
    std::vector<int, UndoMemory::Allocator<int>> numbers;
    for (int i = 0; i < 10000; ++i)
        numbers.push_back(i);
    EXPECT_EQ(numbers.size(), 10000u);
    EXPECT_EQ(numbers[9999], 9999);
    EXPECT_EQ(std::count_if(numbers.begin(), numbers.end(), [](int n) { return n % 2 == 0; }),
              5000);
}
