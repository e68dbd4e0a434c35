/*
 * Builds segments from address ranges, cuts sections down to the part that lies inside a segment,
 * and puts segment lists in address order without empty or same-start entries.
 */
#include "foundation/debugger/segmentinformation.h"

#include <algorithm>

std::unique_ptr<SegmentInformation> SegmentInformation::fromMemoryMap(const QByteArray &name,
                                                                      uint32_t first, uint32_t last)
{
    auto s = std::make_unique<SegmentInformation>();
    s->m_name = QString::fromLocal8Bit(name);
    s->m_start = first;
    // The last address belongs to the segment, hence the + 1: 0x1000 to 0x1FFF gives 0x1000 bytes.
    s->m_size = last - first + 1;
    return s;
}

void SegmentInformation::sectionsWithin(
    const std::vector<std::unique_ptr<SectionInformation>> &sections,
    std::vector<std::unique_ptr<SectionInformation>> &result) const
{
    // 64-bit ends, so a range that reaches the top of the address space
    // does not wrap to a small number.
    const uint64_t first = start();
    // Inclusive end. It means nothing for an empty segment, but the size() == 0 test in the loop
    // skips every section before it is used.
    const uint64_t last = first + size() - 1;
    for (const auto &section : sections) {
        if (section->size() == 0 || section->secondName() != secondName() || size() == 0)
            continue;
        const uint64_t s = section->start();
        const uint64_t e = s + section->size() - 1;
        uint64_t from = 0;
        uint64_t length = 0;
        if (s >= first && s <= last) {
            from = s;
            // In a segment 0x1000 to 0x1FFF, a section at 0x1F00 of size 0x200 ends at 0x20FF and
            // is cut to 0x100 bytes.
            length = e > last ? last + 1 - s : section->size();
        } else if (s < first && e >= first && e <= last) {
            // With the same segment, a section at 0x0F00 of size 0x200 ends at 0x10FF, so 0x100
            // bytes from 0x1000 remain.
            from = first;
            length = e + 1 - first;
        } else if (s < first && e > last) {
            from = first;
            length = size();
        } else {
            continue;
        }
        result.push_back(std::make_unique<SectionInformation>(
            section->name(), section->secondName(), uint32_t(from), uint32_t(length),
            section->used()));
    }
}

bool segmentLessThan(const SegmentInformation *a, const SegmentInformation *b)
{
    if (a->start() != b->start())
        return a->start() < b->start();
    return a->size() < b->size();
}

void pruneSegmentList(std::vector<std::unique_ptr<SegmentInformation>> &segments)
{
    std::sort(segments.begin(), segments.end(),
              [](const auto &a, const auto &b) { return segmentLessThan(a.get(), b.get()); });
    std::vector<std::unique_ptr<SegmentInformation>> kept;
    for (auto &s : segments) {
        if (s->size() == 0)
            continue;
        // Sorting put equal starts side by side, smallest first, so sizes 0, 0x100 and 0x400 at
        // one start leave the 0x100 segment.
        if (!kept.empty() && s->start() == kept.back()->start())
            continue;
        kept.push_back(std::move(s));
    }
    segments = std::move(kept);
}
