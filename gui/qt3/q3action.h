// Actions as Qt 3 had them, over QAction: the setters are virtual so that a
// derived action can follow every change, the button text and the menu text
// are kept apart (menus show the menu text, buttons and the default tool tip
// the text), the on state is changed only through the virtual setOn, and
// activated() and toggled(bool) are the action's own signals.
#pragma once

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QString>

class Q3PopupMenu;
class QWidget;

class Q3Action : public QAction
{
    Q_OBJECT
public:
    explicit Q3Action(QObject *parent, const char *name = nullptr, bool toggle = false);
    Q3Action(const QString &text, const QIcon &icon, const QString &menuText,
             const QKeySequence &accel, QObject *parent, const char *name = nullptr,
             bool toggle = false);
    ~Q3Action() override;

    QString text() const { return m_text; }
    // The menu text; the text when none was given.
    QString menuText() const { return m_menuText.isEmpty() ? m_text : m_menuText; }
    // The tool tip given (also an empty one), else the text without its
    // mnemonic marks.
    QString toolTip() const { return m_toolTipSet ? m_toolTip : QAction::toolTip(); }
    QIcon iconSet() const { return icon(); }
    QKeySequence accel() const { return shortcut(); }
    bool isToggleAction() const { return isCheckable(); }
    bool isOn() const { return m_on; }

    // In Qt 3's slot order.
    virtual void setIconSet(const QIcon &icon);
    virtual void setText(const QString &text);
    virtual void setMenuText(const QString &text);
    virtual void setToolTip(const QString &tip);
    virtual void setStatusTip(const QString &tip);
    virtual void setWhatsThis(const QString &text);
    virtual void setAccel(const QKeySequence &key);
    virtual void setToggleAction(bool toggle);
    // Popup menus and tool bars take the action; other widgets are refused.
    virtual bool addTo(QWidget *widget);
    virtual bool removeFrom(QWidget *widget);
    virtual void addedTo(int index, Q3PopupMenu *menu);
    virtual void addedTo(QWidget *actionWidget, QWidget *container);
    virtual void setOn(bool on);
    virtual void setEnabled(bool enabled);
    virtual void setVisible(bool visible);

public slots:
    // Runs the action as a menu choice does: a toggle action turns over.
    void activate();

signals:
    void activated();
    void toggled(bool on);

private:
    void init(bool toggle);
    void showTexts();

    QString m_text;
    QString m_menuText;
    QString m_toolTip;
    bool m_toolTipSet = false;
    bool m_on = false;
};
