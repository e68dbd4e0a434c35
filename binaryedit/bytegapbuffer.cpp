/*
 * Stores the bytes as two runs in one allocation, [0, m_gapStart) and [m_gapEnd, m_capacity), with
 * the unused gap between them. An edit moves the gap to its index and then shifts one gap border:
 * inserting fills the gap from the front, removing widens it at the back. Only a gap too small for
 * the new bytes leads to a new allocation.
 */
#include "binaryedit/bytegapbuffer.h"

#include <algorithm>
#include <cstring>

ByteGapBuffer::ByteGapBuffer(const ByteGapBuffer &other)
{
    *this = fromByteArray(other.toByteArray());
}

// The copy is made without a gap, so its first insert allocates.
ByteGapBuffer &ByteGapBuffer::operator=(const ByteGapBuffer &other)
{
    if (this != &other)
        *this = fromByteArray(other.toByteArray());
    return *this;
}

ByteGapBuffer ByteGapBuffer::uninitialized(qsizetype count, qsizetype spare)
{
    ByteGapBuffer buffer;
    buffer.m_capacity = count + std::max<qsizetype>(spare, 0);
    buffer.m_bytes.reset(new char[size_t(std::max<qsizetype>(buffer.m_capacity, 1))]);
    buffer.m_gapStart = count;
    buffer.m_gapEnd = buffer.m_capacity;
    return buffer;
}

ByteGapBuffer ByteGapBuffer::fromByteArray(const QByteArray &bytes)
{
    ByteGapBuffer buffer = uninitialized(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(buffer.m_bytes.get(), bytes.constData(), size_t(bytes.size()));
    return buffer;
}

// With the gap at 6 to 10 and a target of 4, the bytes at 4 and 5 move to 8 and 9 and the gap
// becomes 4 to 8. The ranges overlap when more bytes move than the gap is wide, hence memmove.
void ByteGapBuffer::moveGap(qsizetype to)
{
    char *b = m_bytes.get();
    if (to < m_gapStart) {
        const qsizetype n = m_gapStart - to;
        std::memmove(b + m_gapEnd - n, b + to, size_t(n));
        m_gapStart -= n;
        m_gapEnd -= n;
    } else if (to > m_gapStart) {
        const qsizetype n = to - m_gapStart;
        std::memmove(b + m_gapStart, b + m_gapEnd, size_t(n));
        m_gapStart += n;
        m_gapEnd += n;
    }
}

void ByteGapBuffer::reserveGap(qsizetype count)
{
    if (gap() >= count)
        return;
    // Growing by a share of the size keeps a run of single inserts at a
    // constant cost per byte.
    const qsizetype newGap = std::max(count, size() / 4 + 4096);
    const qsizetype newCapacity = size() + newGap;
    std::unique_ptr<char[]> grown(new char[size_t(newCapacity)]);
    std::memcpy(grown.get(), m_bytes.get(), size_t(m_gapStart));
    const qsizetype tail = secondRunSize();
    // The second run goes to the very end of the new block, so all the added room joins the gap.
    std::memcpy(grown.get() + newCapacity - tail, secondRun(), size_t(tail));
    // secondRun() and secondRunSize() depend on these members, so they change only after both runs
    // are copied.
    m_bytes = std::move(grown);
    m_gapEnd = newCapacity - tail;
    m_capacity = newCapacity;
}

// The source must not lie inside this buffer, since reserveGap may free the old block. Afterwards
// the gap starts right behind the new bytes, so typing on moves nothing.
void ByteGapBuffer::insert(qsizetype index, const char *bytes, qsizetype count)
{
    if (count <= 0)
        return;
    reserveGap(count);
    moveGap(index);
    std::memcpy(m_bytes.get() + m_gapStart, bytes, size_t(count));
    m_gapStart += count;
}

void ByteGapBuffer::remove(qsizetype index, qsizetype count)
{
    if (count <= 0)
        return;
    moveGap(index);
    // The removed bytes are not erased, just taken into the gap; index + count must not exceed
    // size().
    m_gapEnd += count;
}

void ByteGapBuffer::resize(qsizetype count)
{
    const qsizetype old = size();
    if (count < old) {
        remove(count, old - count);
        return;
    }
    if (count == old)
        return;
    reserveGap(count - old);
    moveGap(old);
    // The gap may still hold removed bytes, so the new range is cleared explicitly.
    std::memset(m_bytes.get() + m_gapStart, 0, size_t(count - old));
    m_gapStart += count - old;
}

qsizetype ByteGapBuffer::indexOf(char byte, qsizetype from, qsizetype to) const
{
    to = std::min(to, size());
    if (from < 0)
        from = 0;
    if (from >= to)
        return -1;
    // The run before the gap, then the run after it, each with memchr.
    if (from < m_gapStart) {
        const qsizetype end = std::min(to, m_gapStart);
        if (const void *hit = std::memchr(m_bytes.get() + from, byte, size_t(end - from)))
            return static_cast<const char *>(hit) - m_bytes.get();
        from = end;
    }
    if (from >= to)
        return -1;
    // Shifted by the gap, so that base + i is the byte at index i of the second run: with the gap
    // at 4 to 8, index 5 is stored at 9. Subtracting base from a hit gives the index back.
    const char *base = m_bytes.get() + gap();
    if (const void *hit = std::memchr(base + from, byte, size_t(to - from)))
        return static_cast<const char *>(hit) - base;
    return -1;
}

QByteArray ByteGapBuffer::toByteArray() const
{
    QByteArray bytes(size(), Qt::Uninitialized);
    // A default-constructed buffer has no allocation; the two checks keep its null pointer out of
    // memcpy.
    if (m_gapStart)
        std::memcpy(bytes.data(), firstRun(), size_t(m_gapStart));
    if (secondRunSize())
        std::memcpy(bytes.data() + m_gapStart, secondRun(), size_t(secondRunSize()));
    return bytes;
}
