// A popup menu whose items are named by integer ids, as the menus of our
// context menus, history lists and option menus address them: items are
// inserted with (or given) an id, enabled, checked and found by it, and the
// menu reports the chosen id. Built on QMenu; every item is a QAction, so
// actions added the Qt 6 way get an id too.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QMenu>

class Q3PopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit Q3PopupMenu(QWidget *parent = nullptr, const char *name = nullptr);
    ~Q3PopupMenu() override;

    // Each returns the item's id: the given one, or for a negative id a new
    // one below -1 that no other item of any menu holds. The index is the
    // position among the menu's items; a negative or too large one appends.
    int insertItem(const QString &text, int id = -1, int index = -1);
    int insertItem(const QIcon &icon, const QString &text, int id = -1, int index = -1);
    // An item that opens a submenu; the submenu is not taken over.
    int insertItem(const QString &text, QMenu *popup, int id = -1, int index = -1);
    int insertItem(
        const QIcon &icon, const QString &text, QMenu *popup, int id = -1, int index = -1);
    // An item that calls the receiver's slot when chosen; a slot taking an
    // int receives the item's id.
    template <typename Receiver>
    int insertItem(const QString &text, const Receiver *receiver, void (Receiver::*slot)(int),
        const QKeySequence &shortcut = QKeySequence(), int id = -1, int index = -1)
    {
        const int newId = insertItem(text, id, index);
        QAction *action = findActionForId(newId);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, receiver,
            [receiver, slot, newId] { (const_cast<Receiver *>(receiver)->*slot)(newId); });
        return newId;
    }
    template <typename Receiver>
    int insertItem(const QString &text, const Receiver *receiver, void (Receiver::*slot)(),
        const QKeySequence &shortcut = QKeySequence(), int id = -1, int index = -1)
    {
        const int newId = insertItem(text, id, index);
        QAction *action = findActionForId(newId);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, receiver,
            [receiver, slot] { (const_cast<Receiver *>(receiver)->*slot)(); });
        return newId;
    }
    int insertSeparator(int index = -1);

    void removeItem(int id);
    void removeItemAt(int index);

    int count() const { return int(actions().size()); }
    // -1 when the index or id names no item.
    int idAt(int index) const;
    int indexOf(int id) const;
    // Null when the id names no item of this menu.
    QAction *findActionForId(int id) const;
    // The item's id in this menu, -1 when the action is not one of its items.
    int idForAction(const QAction *action) const;
    QMenu *findPopup(int id) const;

    QString text(int id) const;
    void changeItem(int id, const QString &text);
    void changeItem(int id, const QIcon &icon, const QString &text);
    QKeySequence accel(int id) const;
    void setAccel(const QKeySequence &key, int id);

    bool isItemEnabled(int id) const;
    void setItemEnabled(int id, bool enabled);
    // Checking an item makes it checkable; choosing a checkable item turns
    // its mark over before activated() is sent, as QAction does.
    bool isItemChecked(int id) const;
    void setItemChecked(int id, bool checked);
    bool isItemVisible(int id) const;
    void setItemVisible(int id, bool visible);

    // Shows the menu and returns at once.
    void popup(const QPoint &globalPos, int indexAtPoint = -1);
    // Runs the menu modally and returns the id of the item chosen in it or
    // in one of its submenus, -1 when it was closed without a choice.
    int exec();
    int exec(const QPoint &globalPos, int indexAtPoint = 0);

signals:
    // An item of this menu (not of a submenu) was chosen.
    void activated(int id);
    // The mouse or the keyboard moved onto an item of this menu.
    void highlighted(int id);

protected:
    void actionEvent(QActionEvent *event) override;

private:
    int insertWithId(QAction *action, int id, int index);
    int chosenId(const QAction *action) const;

    QHash<const QAction *, int> m_ids;
};
