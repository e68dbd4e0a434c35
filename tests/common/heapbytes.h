// The bytes the process's heap holds for it: what a workload takes is the
// difference before and after it, its results kept. Counts every block the
// allocator handed out and not yet got back, in every arena, with the
// allocator's own word per block and its rounding, as the process pays them.
#pragma once

#include <QtGlobal>

#include <malloc.h>

namespace testsupport {

inline qint64 heapBytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace testsupport
