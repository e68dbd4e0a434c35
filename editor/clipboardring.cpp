/*
 * Keeps the installed ring in one unowned pointer, which a ring's destructor clears if that ring
 * is installed.
 */
#include "editor/clipboardring.h"

namespace {
ClipboardRing *installedRing = nullptr;
} // namespace

ClipboardRing::~ClipboardRing()
{
    if (installedRing == this)
        installedRing = nullptr;
}

ClipboardRing *ClipboardRing::installed()
{
    return installedRing;
}

void ClipboardRing::install(ClipboardRing *ring)
{
    installedRing = ring;
}
