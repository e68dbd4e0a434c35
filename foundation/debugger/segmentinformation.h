// One segment of the target's memory map, as the memory summary and the
// memory-usage window draw it.
#pragma once

#include "foundation/debugger/sectioninformation.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class SegmentInformation
{
public:
    SegmentInformation() = default;
    virtual ~SegmentInformation() = default;

    // A segment of the memory map: first and last address, second name null.
    static std::unique_ptr<SegmentInformation> fromMemoryMap(const QByteArray &name, uint32_t first,
                                                             uint32_t last);

    virtual QString name() const { return m_name; }
    virtual QString secondName() const { return m_secondName; }
    virtual uint32_t start() const { return m_start; }
    virtual uint32_t size() const { return m_size; }
    virtual uint32_t used() const { return m_used; }

    // Appends, as new records, the parts of the sections of this segment
    // (same second name, size not 0) that lie inside it: clipped at its end,
    // and starting at its start when the section begins below it.
    void sectionsWithin(const std::vector<std::unique_ptr<SectionInformation>> &sections,
                        std::vector<std::unique_ptr<SectionInformation>> &result) const;

    QString m_name;
    QString m_secondName;
    uint32_t m_start = 0;
    uint32_t m_size = 0;
    uint32_t m_used = 0;
};

// Lower start first; with equal starts the smaller size first.
bool segmentLessThan(const SegmentInformation *a, const SegmentInformation *b);

template<typename List>
int segmentListSize(const List &list)
{
    return int(list.size());
}

// Sorts a segment list and drops segments of size 0 and every segment (but
// the first) that starts where the last kept one starts.
void pruneSegmentList(std::vector<std::unique_ptr<SegmentInformation>> &segments);
