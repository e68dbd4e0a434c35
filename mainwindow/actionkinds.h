// The special actions of the IDE shell beside the plain ZorvanAction: a
// button with a drop-down menu, an action standing for the first enabled of
// several, one that waits for nested event loops to end, one shown as combo
// boxes, the fluent panels' action, one that opens a file, and a command
// forwarded to whichever widget has the slot for it.
#pragma once

#include "gui/qt3/q3action.h"
#include "mainwindow/zorvanaction.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QMenu>
#include <QPointer>

class QComboBox;
class QToolButton;

// A button whose arrow (or, when asked, whole face) opens a menu; in a popup
// menu the menu becomes a submenu.
class DropdownAction : public ZorvanAction
{
    Q_OBJECT
public:
    DropdownAction(const QString &text, const QIcon &icon, const QString &menuText,
                   const QKeySequence &accel, QObject *parent, QMenu *menu,
                   const char *name = nullptr, bool toggle = false, int popupDelay = 0);
    ~DropdownAction() override;

    QMenu *menu() const { return m_menu; }
    int popupDelay() const { return m_popupDelay; }
    bool popupOnClick() const { return m_popupOnClick; }
    // Takes effect for buttons made afterwards.
    void setPopupOnClick(bool popup) { m_popupOnClick = popup; }
    // The buttons that drop the menu down; gone ones are left out.
    QList<QToolButton *> dropdownButtons() const;

    // The tool buttons are left as they are.
    void setToolTip(const QString &tip) override;
    bool addTo(QWidget *widget) override;
    void addedTo(int index, Q3PopupMenu *menu) override;
    void addedTo(QWidget *actionWidget, QWidget *container) override;
    // The drop-down buttons follow even when nothing changed; no
    // enableChanged() is sent.
    void setEnabled(bool enabled) override;
    void setVisible(bool visible) override;

public slots:
    // Shows the menu of the button that sent the signal.
    void popupMenu();

private:
    bool m_popupOnClick = false;
    int m_popupDelay;
    QPointer<QMenu> m_menu;
    // Buttons may go before the action does.
    QList<QPointer<QToolButton>> m_dropdownButtons;
};

// Shows the first enabled of its members (or, with none enabled, the default
// one) and runs it when chosen.
class MultiAction : public ZorvanAction
{
    Q_OBJECT
public:
    explicit MultiAction(QObject *parent, const char *name = nullptr);

    // The member's enable changes are followed from now on; the shown
    // member is chosen again.
    void addMember(ZorvanAction *member);
    // Null: the first member is the default. The shown member is chosen again.
    void setDefaultMember(Q3Action *member);
    QList<ZorvanAction *> members() const;
    Q3Action *selectedMember() const { return m_selected; }
    Q3Action *defaultMember() const { return m_default; }

public slots:
    // Runs the shown member when it is enabled.
    void activateSelected();
    // Shows the first enabled member, else the default one: its picture,
    // texts, key and enabled state.
    void actionEnableChanged();

private:
    void select(Q3Action *member);

    QPointer<Q3Action> m_selected;
    QPointer<Q3Action> m_default;
    QList<QPointer<ZorvanAction>> m_members;
};

// Chosen inside a nested event loop (a popup menu, a modal dialog), it
// reports the choice only once that loop has ended, so the command does not
// run under the menu.
class DeferredZorvanAction : public ZorvanAction
{
    Q_OBJECT
public:
    DeferredZorvanAction(const QString &text, const QIcon &icon, const QString &menuText,
                         const QKeySequence &accel, QObject *parent, const char *name = nullptr,
                         bool toggle = false);
    // Texts and keys from the GUI text table under its name.
    explicit DeferredZorvanAction(QObject *parent, const char *name = nullptr,
                                  bool toggle = false);

signals:
    void deferredActivated();

public slots:
    void onActivated();
};

// An action shown as a combo box in tool bars and widget strips; every combo
// box shows the same items and choice, and a choice made in one is reported
// through activated(int).
class ZorvanComboAction : public ZorvanAction
{
    Q_OBJECT
public:
    ZorvanComboAction(const QString &text, const QIcon &icon, const QString &menuText,
                      const QKeySequence &accel, QObject *parent, const char *name = nullptr);

    void setItems(const QStringList &items);
    QStringList items() const { return m_items; }
    void setCurrentItem(int index);
    int currentItem() const { return m_current; }
    QList<QComboBox *> comboBoxes() const;

    // Tool bars and widget strips get a combo box; other widgets are taken
    // as by any action.
    bool addTo(QWidget *widget) override;
    void setEnabled(bool enabled) override;

signals:
    void activated(int index);

public slots:
    // Forgets the combo box that sent its destroyed().
    void comboDestroyed();

private:
    void chosen(int index);

    QList<QComboBox *> m_combos;
    QStringList m_items;
    int m_current = -1;
};

// The action of the ribbon's fluent panels, with tool buttons of its own
// kept in line with it.
class FluentAction : public Q3Action
{
    Q_OBJECT
public:
    FluentAction(const QString &text, const QIcon &icon, const QString &menuText,
                 const QKeySequence &accel, QObject *parent, const char *name = nullptr,
                 bool toggle = false);

    // The button runs, toggles and shows the action from now on.
    void addToolButton(QToolButton *button);
    QList<QToolButton *> toolButtons() const { return m_buttons; }

    // A fluent panel gets a button of the action's own (text beside the
    // picture); other widgets take the action as any action.
    bool addTo(QWidget *widget) override;
    void setIconSet(const QIcon &icon) override;
    void setToolTip(const QString &tip) override;
    void setOn(bool on) override;
    void setEnabled(bool enabled) override;

signals:
    void enableChanged();

public slots:
    // Sends activated() for an enabled plain action; a toggle action is run
    // by its buttons' toggling instead.
    void activate();
    void toolToggled(bool on);
    void objectDestroyed(QObject *object);

private:
    void updateButtons();

    QList<QToolButton *> m_buttons;
};

// Opens one file through the main window.
class FileAction : public Q3Action
{
    Q_OBJECT
public:
    FileAction(const QFileInfo &file, const QString &text, QObject *parent,
               const char *name = nullptr);

    QFileInfo file() const { return m_file; }

public slots:
    // In the code editor, whatever the file's type.
    void openWithTextEditor();
    // In the editor the file's type asks for.
    void open();

private:
    QFileInfo m_file;
};

// Hands a command (a slot signature in SLOT() form, its code character
// first) to the current editor or the focused widget, or to the nearest of
// their parents that has a slot of that signature. Its host connects the
// action's activated() (a QAction's triggered()) to activated(); made with
// the action as its parent, it warns on the debug output the first time
// the action runs without reaching it.
class ProxyAction : public QObject
{
    Q_OBJECT
public:
    ProxyAction(const char *command, QObject *parent);

    QByteArray command() const { return m_command; }

public slots:
    void activated();

private:
    void actionRan();

    QByteArray m_command;
    bool m_reached = false;
    bool m_warned = false;
};
