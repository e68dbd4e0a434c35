// The base of every command of the IDE shell. Beside a Qt 3 action it has a
// menu-text template with a "%1" for the name of the command's target, a
// badge shown after the menu text, an alternate key served by one accelerator
// shared by all actions, and tool buttons of its own for the containers that
// do not take actions (widget strips, the menu bar), kept in line with it.
#pragma once

#include "gui/qt3/q3action.h"

#include <QList>
#include <QPixmap>
#include <QPointer>

class FluentPanel;
class QToolButton;

class ZorvanAction : public Q3Action
{
    Q_OBJECT
public:
    ZorvanAction(const QString &text, const QIcon &icon, const QString &menuText,
                 const QKeySequence &accel, QObject *parent, const char *name = nullptr,
                 bool toggle = false);
    ZorvanAction(const QString &text, const QPixmap &pixmap, const QString &menuText,
                 const QKeySequence &accel, QObject *parent, const char *name = nullptr,
                 bool toggle = false);
    // Takes its texts and keys from the GUI text table under its name.
    explicit ZorvanAction(QObject *parent, const char *name = nullptr, bool toggle = false);
    ~ZorvanAction() override;

    // The text with "%1" replaced by a blank and the name, or by nothing for
    // an empty name; a text without "%1" comes back unchanged.
    static QString fillName(const QString &text, const QString &name);
    static QIcon iconFromPixmap(const QPixmap &pixmap);
    // Sets the button's text (and tool tip when asked); a gradient button
    // whose text changed is repainted without a tool tip.
    static void setToolButtonText(QToolButton *button, const QString &text, bool withTip);
    // Shows the action's state on one of its own buttons: enabled, on,
    // text, picture and tool tip.
    static void showOnButton(const Q3Action *action, QToolButton *button);

    QString menuTextTemplate() const { return m_template; }
    QString badge() const { return m_badge; }
    QKeySequence alternateAccel() const { return m_alternateKey; }
    QList<QToolButton *> toolButtons() const { return m_buttons; }

    // Set by the action's owner.
    void setShiftTarget(QObject *target) { m_shiftTarget = target; }
    void setFocusToolWindow(bool focus) { m_focusToolWindow = focus; }

    void setMenuTextWithName(const QString &name);
    // The name that last replaced "%1".
    QString nameArgument() const { return m_nameArgument; }
    // A position the action stands for (the window list's entries carry
    // their editor's place in the open-editor order); -1 when it has none.
    int number() const { return m_number; }
    void setNumber(int number) { m_number = number; }
    void setBadge(const QString &badge);
    void setAlternateAccel(const QKeySequence &key);
    void updateButtons();
    void loadTexts(const QString &name);
    // Adds a labelled button to a widget strip (text beside the icon) or a
    // fluent panel (big: text under a large picture); other widgets go
    // through addTo, and then nothing is returned.
    QToolButton *addToStrip(QWidget *widget, bool big);

    void setIconSet(const QIcon &icon) override;
    void setMenuText(const QString &text) override;
    void setToolTip(const QString &tip) override;
    void setAccel(const QKeySequence &key) override;
    bool addTo(QWidget *widget) override;
    void setOn(bool on) override;
    void setEnabled(bool enabled) override;

    // The shared alternate-key accelerator, or null before the first
    // alternate key and after its parent went.
    static QObject *alternateAccelerator();

signals:
    void enableChanged();

public slots:
    void activate();
    void toolToggled(bool on);
    void objectDestroyed(QObject *object);

private:
    void wireButton(QToolButton *button, QWidget *container);
    QToolButton *addStripButton(QWidget *strip, const QString &name);
    QToolButton *addPanelButton(FluentPanel *panel, QToolButton *button);
    void connectShiftTarget(QToolButton *button);

    QPointer<QObject> m_shiftTarget;
    QString m_template;
    QString m_nameArgument;
    int m_number = -1;
    int m_alternateItem = 0;
    QPointer<QObject> m_alternateOwner;
    bool m_focusToolWindow = false;
    QKeySequence m_alternateKey;
    QList<QToolButton *> m_buttons;
    QString m_badge;
    QMetaObject::Connection m_alternateConnection;
};
