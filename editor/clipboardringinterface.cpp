/*
 * Keeps an unowned pointer to the installed ring in a function-local static; installing overwrites
 * it, and the destructor clears it if it points to the dying ring.
 */
#include "editor/clipboardringinterface.h"

namespace {

ClipboardRingInterface *&ringSlot()
{
    static ClipboardRingInterface *ring = nullptr;
    return ring;
}

} // namespace

ClipboardRingInterface::~ClipboardRingInterface()
{
    if (ringSlot() == this)
        ringSlot() = nullptr;
}

ClipboardRingInterface *ClipboardRingInterface::installed()
{
    return ringSlot();
}

void ClipboardRingInterface::install(ClipboardRingInterface *ring)
{
    ringSlot() = ring;
}
