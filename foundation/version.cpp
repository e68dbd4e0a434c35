#include "foundation/version.h"

int Version::compare(const Version &a, const Version &b)
{
    if (a.major != b.major)
        return a.major - b.major;
    if (a.minor == -1 || b.minor == -1)
        return 0;
    if (a.minor != b.minor)
        return a.minor - b.minor;
    if (a.revision == -1 || b.revision == -1)
        return 0;
    if (a.revision != b.revision)
        return a.revision - b.revision;
    if (a.build == -1 || b.build == -1)
        return 0;
    return a.build - b.build;
}
