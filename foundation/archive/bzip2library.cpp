/*
 * Keeps one process-wide function table, filled by a thread-safe static initializer.
 */
#include "foundation/archive/bzip2library.h"

#include "foundation/hexception.h"
#include "foundation/ondemandlibrary.h"

const Bzip2Functions &bzip2Functions()
{
    // Static because a null table is kept too: later calls throw again with this text, without
    // retrying.
    static QString loadError;
    static const Bzip2Functions *const functions = [] {
        const auto entry = reinterpret_cast<Bzip2EntryFunction>(
                resolveOnDemandLibrary(Bzip2Library, Bzip2Entry, &loadError));
        return entry ? entry() : nullptr;
    }();
    if (!functions)
        throw HException(QStringLiteral("cannot load libbzip2 (%1)").arg(loadError));
    return *functions;
}
