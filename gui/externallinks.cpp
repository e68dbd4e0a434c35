/*
 * Keeps one link handler for the whole process, which setOpener() replaces and open() calls with
 * the link as given.
 */
#include "gui/externallinks.h"

namespace {

std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> installed;
    return installed;
}

} // namespace

void ExternalLinks::open(const QString &link)
{
    if (opener())
        opener()(link);
}

void ExternalLinks::setOpener(std::function<void(const QString &)> open)
{
    opener() = std::move(open);
}
