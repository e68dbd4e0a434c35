/*
 * Holds the process's single release record in a function-local static, built on first use.
 */
#include "downloads/releaseupdate.h"

namespace {

ReleaseUpdate &current()
{
    static ReleaseUpdate update;
    return update;
}

} // namespace

const ReleaseUpdate &releaseUpdate()
{
    return current();
}

void setReleaseUpdate(const ReleaseUpdate &update)
{
    current() = update;
}
