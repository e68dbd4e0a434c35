#include "platform/heappolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapPolicy {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Either setting alone also stops glibc's own adjustment of the other,
    // so both are set.
    mallopt(M_MMAP_THRESHOLD, int(MappedBlockThreshold));
    mallopt(M_TRIM_THRESHOLD, int(KeptTopThreshold));
#endif
}

} // namespace HeapPolicy
