// The coupling of the two panes of a comparison: moving one moves the other
// to the same place, and a selection in one clears the other's.
#pragma once

#include "gui/textlog/textlogwidget.h"

namespace DiffPanes {

// `other` follows `moved` to (x, y) without echoing the move back.
inline void follow(TextLogWidget *moved, TextLogWidget *other, int x, int y)
{
    moved->beginUpdate();
    other->beginUpdate();
    const bool blocked = other->blockSignals(true);
    other->setContentsPos(x, y);
    other->blockSignals(blocked);
    other->endUpdate(TextLogWidget::RepaintNow);
    moved->endUpdate(TextLogWidget::RepaintNow);
}

inline void clearSelectionQuietly(TextLogWidget *pane)
{
    const bool blocked = pane->blockSignals(true);
    pane->beginUpdate();
    pane->endUpdate(TextLogWidget::ClearSelection);
    pane->blockSignals(blocked);
}

} // namespace DiffPanes
