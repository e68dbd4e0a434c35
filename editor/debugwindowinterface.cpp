/*
 * Keeps the installed window object in one file-wide pointer and supplies neutral defaults for the
 * optional calls.
 */
#include "editor/debugwindowinterface.h"

namespace {

DebugWindowInterface *s_windows = nullptr;

} // namespace

DebugWindowInterface::~DebugWindowInterface()
{
    // An object that has already been replaced must not clear its successor's registration.
    if (s_windows == this)
        s_windows = nullptr;
}

DebugWindowInterface *DebugWindowInterface::installed()
{
    return s_windows;
}

void DebugWindowInterface::install(DebugWindowInterface *windows)
{
    s_windows = windows;
}

bool DebugWindowInterface::sourceBrowserLocation(const QString &, const QString &,
                                                 const QString &, Bookmark *)
{
    return false;
}

void DebugWindowInterface::findReferences(const QString &, const QString &)
{
}
