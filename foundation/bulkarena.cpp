#include "foundation/bulkarena_p.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<size_t> s_totalMapped { 0 };

constexpr size_t hugePage = size_t(2) << 20;
// The first chunk; each next one is twice the last up to a huge page.
constexpr size_t firstChunk = size_t(128) << 10;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

} // namespace

BulkArena::~BulkArena()
{
    release();
}

size_t BulkArena::totalMappedBytes()
{
    return s_totalMapped.load(std::memory_order_relaxed);
}

BulkArena::Chunk BulkArena::map(size_t size)
{
    const bool huge = size % hugePage == 0;
    // A huge-page chunk is cut from a mapping one huge page larger, at a
    // huge page's boundary.
    const size_t mapped = huge ? size + hugePage : size;
    void *address = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
        -1, 0);
    if (address == MAP_FAILED)
        throw std::bad_alloc();
    char *base = static_cast<char *>(address);
    if (huge) {
        const auto at = reinterpret_cast<uintptr_t>(base);
        const size_t head = (hugePage - at % hugePage) % hugePage;
        if (head > 0)
            munmap(base, head);
        if (const size_t tail = mapped - head - size; tail > 0)
            munmap(base + head + size, tail);
        base += head;
#ifdef MADV_HUGEPAGE
        // Only advice: without huge pages to spare the chunk is 4 KiB pages.
        madvise(base, size, MADV_HUGEPAGE);
#endif
    }
    // Faulted in with one call; a kernel without the call faults the pages
    // in as they are first written.
    madvise(base, size, MADV_POPULATE_WRITE);
    m_mapped += size;
    s_totalMapped.fetch_add(size, std::memory_order_relaxed);
    return { base, size };
}

void *BulkArena::allocate(size_t bytes, size_t alignment)
{
    const size_t pad = (alignment - reinterpret_cast<uintptr_t>(m_free) % alignment) % alignment;
    if (m_free && bytes + pad <= m_left) {
        char *at = m_free + pad;
        m_free = at + bytes;
        m_left -= bytes + pad;
        return at;
    }
    if (m_nextChunk == 0)
        m_nextChunk = firstChunk;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // What would fill a quarter of a huge page gets a mapping of its own,
    // so the chunk being filled is not left early.
    if (bytes > hugePage / 4) {
        const Chunk own = map((bytes + page - 1) / page * page);
        m_chunks.push_back(own);
        return own.base;
    }
    size_t size = m_nextChunk;
    while (size < bytes)
        size *= 2;
    const Chunk chunk = map(size);
    m_chunks.push_back(chunk);
    m_nextChunk = std::min(size * 2, hugePage);
    m_free = chunk.base + bytes;
    m_left = chunk.size - bytes;
    return chunk.base;
}

void BulkArena::release()
{
    for (const Chunk &chunk : m_chunks)
        munmap(chunk.base, chunk.size);
    s_totalMapped.fetch_sub(m_mapped, std::memory_order_relaxed);
    m_chunks = std::vector<Chunk>();
    m_free = nullptr;
    m_left = 0;
    m_mapped = 0;
    m_nextChunk = 0;
}
