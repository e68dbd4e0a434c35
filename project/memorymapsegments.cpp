/*
 * Takes the segments from the output file and turns to the project's memory regions only while the
 * list is still empty; the list is pruned last, whichever source filled it.
 */
#include "project/memorymapsegments.h"

#include "foundation/debugger/outputfileinfo.h"
#include "foundation/debugger/segmentinformation.h"
#include "project/projectsystem.h"

#include <limits>

void getSegmentInformation(OutputFileInfo *info, ProjectSystem *system, ProjectElement *element,
                           const QString &configuration,
                           std::vector<std::unique_ptr<SegmentInformation>> &segments)
{
    if (info)
        info->segments(segments);
    if (segments.empty() && system) {
        std::vector<ProjectSystem::MemorySegment> regions;
        if (system->memorySegments(element, configuration, regions)) {
            for (const ProjectSystem::MemorySegment &region : regions) {
                // Both ends are inclusive: first == last is a region of one byte and stays.
                if (region.last < region.first)
                    continue;
                // A region from 0 to 0xFFFFFFFF would span 0x100000000 bytes; ending it at
                // 0xFFFFFFFE gives 0xFFFFFFFF, at the cost of the top byte.
                quint32 last = region.last;
                // The size is 32 bits: all of the address space would wrap to 0.
                if (region.first == 0 && last == std::numeric_limits<quint32>::max())
                    --last;
                segments.push_back(SegmentInformation::fromMemoryMap(region.name, region.first, last));
            }
        }
    }
    pruneSegmentList(segments);
}
