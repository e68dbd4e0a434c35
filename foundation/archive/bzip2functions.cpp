// libbzip2's functions for the bzip2 archive streams; built as
// libzorvan_bzip2.so (foundation/archive/bzip2library.h).
#include "foundation/archive/bzip2library.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const Bzip2Functions *zorvanBzip2Functions()
{
    static const Bzip2Functions functions { &BZ2_bzReadOpen, &BZ2_bzRead, &BZ2_bzReadClose,
                                            &BZ2_bzWriteOpen, &BZ2_bzWrite, &BZ2_bzWriteClose };
    return &functions;
}
