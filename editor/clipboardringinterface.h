// What the code editor needs of the clipboard ring: the entry it would paste,
// a step to the entry before it, and every text it holds. The clipboard ring
// window installs one; without one, cycling through the ring does nothing.
#pragma once

#include <QString>
#include <QStringList>

class ClipboardRingInterface
{
public:
    virtual ~ClipboardRingInterface();

    // The entry that is checked now; empty when the ring is empty.
    virtual QString currentText() const = 0;
    // Checks the entry before the current one, the last after the first.
    virtual void stepToPrevious() = 0;
    // Every entry, in the ring's order.
    virtual QStringList texts() const = 0;

    // The ring the editors use; null for none. Not owned.
    static ClipboardRingInterface *installed();
    static void install(ClipboardRingInterface *ring);
};
