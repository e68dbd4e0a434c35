// The base of every popup and context menu: its title comes from the GUI
// text table, its shortcuts can be hidden, items show their tool tips when
// these say more than the item, and while Ctrl is held every menu shows the
// badges (the keys) of the badged actions.
#pragma once

#include "gui/qtxpopupmenu.h"

class MenuItemTip;

class ZorvanPopupMenu : public QTx::PopupMenu
{
    Q_OBJECT
public:
    // A named menu takes as its title the text stored under the part of the
    // name before the first ":" followed by ".caption".
    explicit ZorvanPopupMenu(QWidget *parent = nullptr, const char *name = nullptr);
    ~ZorvanPopupMenu() override;

    // While false, the menu drops the items' shortcuts each time it shows.
    bool keepAccelerators() const { return m_keepAccelerators; }
    void setKeepAccelerators(bool keep) { m_keepAccelerators = keep; }
    bool holdsWidgets() const { return m_holdsWidgets; }
    MenuItemTip *itemTip() const { return m_itemTip; }

    virtual void setHoldsWidgets(bool holds);
    // Nothing when the id names no item of this menu.
    virtual void setItemToolTip(int id, const QString &text);

    // Empties the shortcut of every item, so that a context menu lists none.
    static void removeAccels(QMenu *menu);
    // Shows (Ctrl held) or hides the badges of all badged actions and the
    // shown-state marks of the window actions; the state is process-wide.
    static void showBadges(bool on);
    static bool badgesShown();

public slots:
    void conditionallyRemoveAccels();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_keepAccelerators = true;
    bool m_holdsWidgets = false;
    MenuItemTip *m_itemTip = nullptr; // a child: the menu deletes it
};
