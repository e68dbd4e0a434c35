// What the code editor asks of the clipboard ring when it pastes from it:
// the current entry, a step to the entry before it, and every entry. The
// ring window installs itself; without one the ring commands do nothing.
#pragma once

#include <QString>
#include <QStringList>

class ClipboardRing
{
public:
    virtual ~ClipboardRing();

    // The current entry's text; empty when there is none.
    virtual QString currentText() const = 0;
    // Makes the entry before the current one current, the last one after
    // the first; returns its text (empty for an empty ring).
    virtual QString stepToPrevious() = 0;
    // Every entry's text, in ring order.
    virtual QStringList allTexts() const = 0;

    // The installed ring, null when none; not owned.
    static ClipboardRing *installed();
    // Installs (or with null removes) the ring.
    static void install(ClipboardRing *ring);
};
