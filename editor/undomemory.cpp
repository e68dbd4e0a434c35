#include "editor/undomemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t chunkSize = 64 * 1024;
// Larger requests (the action list of a big replace, say) are few; the heap
// serves them.
constexpr std::size_t largest = 1024;
constexpr std::size_t alignment = alignof(std::max_align_t);

// Chunks are aligned to their size, so a record finds its chunk from its own
// address.
struct Chunk
{
    // One per record in the chunk, and one while a thread still fills it;
    // whoever takes the last one frees the chunk.
    std::atomic<std::size_t> references{1};
    // Touched only by the filling thread.
    std::size_t used = 0;
};

constexpr std::size_t undomemoryRoundUp(std::size_t size)
{
    return (size + alignment - 1) / alignment * alignment;
}

constexpr std::size_t headerSize = undomemoryRoundUp(sizeof(Chunk));

Chunk *chunkOf(void *p)
{
    return reinterpret_cast<Chunk *>(reinterpret_cast<std::uintptr_t>(p) & ~(chunkSize - 1));
}

void drop(Chunk *chunk)
{
    if (chunk->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        chunk->~Chunk();
        std::free(chunk);
    }
}

struct Filling
{
    Chunk *chunk = nullptr;
    ~Filling()
    {
        if (chunk)
            drop(chunk);
    }
};

thread_local Filling filling;

} // namespace

void *UndoMemory::allocate(std::size_t size)
{
    size = undomemoryRoundUp(std::max<std::size_t>(size, 1));
    if (size > largest)
        return ::operator new(size);
    Chunk *chunk = filling.chunk;
    // With every record of the chunk gone, it is filled again from the start.
    if (chunk && chunk->references.load(std::memory_order_acquire) == 1)
        chunk->used = headerSize;
    if (chunk && chunk->used + size > chunkSize) {
        filling.chunk = nullptr;
        drop(chunk);
        chunk = nullptr;
    }
    if (!chunk) {
        void *memory = std::aligned_alloc(chunkSize, chunkSize);
        if (!memory)
            throw std::bad_alloc();
        chunk = new (memory) Chunk;
        chunk->used = headerSize;
        filling.chunk = chunk;
    }
    void *p = reinterpret_cast<char *>(chunk) + chunk->used;
    chunk->used += size;
    chunk->references.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void UndoMemory::release(void *p, std::size_t size) noexcept
{
    if (!p)
        return;
    size = undomemoryRoundUp(std::max<std::size_t>(size, 1));
    if (size > largest) {
#ifdef __cpp_sized_deallocation
        ::operator delete(p, size);
#else
        // Clang (before 19) declares the sized form only with -fsized-deallocation.
        ::operator delete(p);
#endif
        return;
    }
    drop(chunkOf(p));
}
