// The slots the window's command routing names. Without an editor on the
// focus chain a command is enabled when a widget there has its slot; a host
// runs the command by calling that slot on the focused widget, an editor
// included, so every slot named for an editor command must be one of the
// code editor's.
#pragma once

#include <QList>

struct RoutedSlot
{
    int action;       // the window's action number (ZorvanWindow::setAction)
    int command;      // the editor's command number, 0 for none
    const char *slot; // normalised signature, "save()"
};

// Every row of the routing that names a slot, in the routing's order.
QList<RoutedSlot> routedSlots();
