// Memory for many small records kept until they are dropped together (a
// search's found lines): taken from the system in large chunks, never
// moved, and given back whole. A chunk of 2 MiB or more is aligned to and
// advised for huge pages, and every chunk is populated with one call, so
// that filling it costs a fault or a few instead of one per 4 KiB page
// (each a trap into the kernel, tens of microseconds on a virtual machine).
#pragma once

#include <cstddef>
#include <vector>

class BulkArena
{
public:
    BulkArena() = default;
    ~BulkArena();
    BulkArena(const BulkArena &) = delete;
    BulkArena &operator=(const BulkArena &) = delete;

    // Room for `bytes` at the alignment (a power of two, at most 4 KiB),
    // valid until release(); throws std::bad_alloc when the system has none.
    void *allocate(size_t bytes, size_t alignment = alignof(std::max_align_t));
    // Gives every chunk back to the system.
    void release();
    // What this arena holds mapped.
    size_t mappedBytes() const { return m_mapped; }
    // What every arena of the process holds mapped (memory the C library's
    // statistics do not see).
    static size_t totalMappedBytes();

private:
    struct Chunk
    {
        char *base;
        size_t size;
    };
    // Maps a chunk of `size` bytes (a multiple of the page size).
    Chunk map(size_t size);

    std::vector<Chunk> m_chunks;
    char *m_free = nullptr;
    size_t m_left = 0;
    size_t m_mapped = 0;
    // The size the next chunk is mapped at: small while little is kept, so
    // a search of a few results holds little, then a huge page at a time.
    size_t m_nextChunk = 0;
};
