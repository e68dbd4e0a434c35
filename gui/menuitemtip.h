// The tool tip of popup menu items: an item's tool tip is shown only when it
// says more than the item's own text (without "...", mnemonics and blanks).
#pragma once

#include "gui/qtxtooltip.h"

class ZorvanPopupMenu;

class MenuItemTip : public QTx::ToolTip
{
public:
    explicit MenuItemTip(ZorvanPopupMenu *menu);

    // The item text as compared with its tool tip.
    static QString plainItemText(const QString &text);

protected:
    void maybeTip(const QPoint &position) override;
};
