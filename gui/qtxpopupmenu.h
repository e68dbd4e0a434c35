// The popup-menu base of the program's menus, where Qt-level additions to
// Q3PopupMenu go.
#pragma once

#include "gui/qt3/q3popupmenu.h"

namespace QTx {

class PopupMenu : public Q3PopupMenu
{
    Q_OBJECT
public:
    explicit PopupMenu(QWidget *parent = nullptr, const char *name = nullptr)
        : Q3PopupMenu(parent, name)
    {
    }
};

} // namespace QTx
