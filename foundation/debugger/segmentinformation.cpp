#include "foundation/debugger/segmentinformation.h"

#include <algorithm>

std::unique_ptr<SegmentInformation> SegmentInformation::fromMemoryMap(const QByteArray &name,
                                                                      uint32_t first, uint32_t last)
{
    auto s = std::make_unique<SegmentInformation>();
    s->m_name = QString::fromLocal8Bit(name);
    s->m_start = first;
    s->m_size = last - first + 1;
    return s;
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
        if (!kept.empty() && s->start() == kept.back()->start())
            continue;
        kept.push_back(std::move(s));
    }
    segments = std::move(kept);
}
