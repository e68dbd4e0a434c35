// The bytes of a file being edited, kept around a gap at the last edit
// point: inserting or removing next to the previous edit costs what is
// inserted or removed, not the file's size, and reading a byte stays one
// index. Moving the edit point costs the distance moved.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

class ByteGapBuffer
{
public:
    ByteGapBuffer() = default;
    ByteGapBuffer(const ByteGapBuffer &other);
    ByteGapBuffer &operator=(const ByteGapBuffer &other);
    ByteGapBuffer(ByteGapBuffer &&) noexcept = default;
    ByteGapBuffer &operator=(ByteGapBuffer &&) noexcept = default;

    // Room for count bytes, not yet set: the caller fills them through
    // rawData() (a reader that wants no intermediate copy). The gap after
    // them starts with `spare` bytes, so the first edits need no new room.
    static ByteGapBuffer uninitialized(qsizetype count, qsizetype spare = 0);
    // The gap a freshly read file gets: a share of its size, so that a first
    // run of inserts does not copy the whole file into a larger allocation.
    static qsizetype spareFor(qsizetype count) { return count / 16 + 4096; }
    static ByteGapBuffer fromByteArray(const QByteArray &bytes);

    qsizetype size() const { return m_capacity - gap(); }
    bool isEmpty() const { return size() == 0; }
    char at(qsizetype index) const { return m_bytes[index < m_gapStart ? index : index + gap()]; }
    void set(qsizetype index, char byte) { m_bytes[index < m_gapStart ? index : index + gap()] = byte; }

    // index <= size().
    void insert(qsizetype index, const char *bytes, qsizetype count);
    void remove(qsizetype index, qsizetype count);
    // Growing appends zero bytes.
    void resize(qsizetype count);
    // The first index in [from, to) holding the byte, or -1.
    qsizetype indexOf(char byte, qsizetype from, qsizetype to) const;

    // The bytes in order, as the two runs before and after the gap.
    const char *firstRun() const { return m_bytes.get(); }
    qsizetype firstRunSize() const { return m_gapStart; }
    const char *secondRun() const { return m_bytes.get() + m_gapEnd; }
    qsizetype secondRunSize() const { return m_capacity - m_gapEnd; }
    // Valid while nothing is inserted or removed; only right after
    // uninitialized() is it one run of size() bytes.
    char *rawData() { return m_bytes.get(); }

    QByteArray toByteArray() const;

private:
    qsizetype gap() const { return m_gapEnd - m_gapStart; }
    void moveGap(qsizetype to);
    void reserveGap(qsizetype count);

    std::unique_ptr<char[]> m_bytes;
    qsizetype m_capacity = 0;
    qsizetype m_gapStart = 0;
    qsizetype m_gapEnd = 0;
};
