// The seam through which something other than a person picks an entry of a
// context menu (tests, scripted runs): a widget that would run its menu
// modally asks the chooser instead when one is installed.
#pragma once

class Q3PopupMenu;
class QPoint;

class PopupMenuChooser
{
public:
    virtual ~PopupMenuChooser() = default;
    // The id of the entry chosen in the menu, -1 for none.
    virtual int choose(Q3PopupMenu *menu, const QPoint &globalPos) = 0;
};
