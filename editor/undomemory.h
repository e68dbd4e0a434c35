// Memory for the undo history of code editors. Its records are made one after
// another as the user edits and replayed newest first, so they are taken from
// chunks of their own in the order they are made: undoing then reads memory
// that was written in sequence and lies apart from the document's lines,
// instead of records scattered into whatever holes the heap had. A chunk goes
// back to the heap when the last record in it is gone.
#pragma once

#include <cstddef>
#include <new>

namespace UndoMemory {

// Any thread may allocate and release; each thread fills a chunk of its own.
void *allocate(std::size_t size);
// size must be the one given to allocate.
void release(void *p, std::size_t size) noexcept;

// For containers whose buffers belong with the records.
template <typename T>
struct Allocator
{
    using value_type = T;

    Allocator() noexcept = default;
    template <typename U>
    Allocator(const Allocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(UndoMemory::allocate(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept { UndoMemory::release(p, n * sizeof(T)); }

    template <typename U>
    bool operator==(const Allocator<U> &) const noexcept
    {
        return true;
    }
};

} // namespace UndoMemory
