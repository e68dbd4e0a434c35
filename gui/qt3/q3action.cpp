/*
 * Layers Qt 3 behaviour over QAction by keeping its own texts, tool tip and on state and pushing
 * them into the base class. Changes of text and tip meet in showTexts, and check changes made by
 * menus or tool bars are routed through setOn. Both a trigger from a widget and a call of
 * activate() emit activated inside CommandGuard::run.
 */
#include "gui/qt3/q3action.h"

#include "gui/commandguard.h"
#include "gui/qt3/q3popupmenu.h"

#include <QMenu>
#include <QToolBar>

Q3Action::Q3Action(QObject *parent, const char *name, bool toggle)
    : QAction(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    init(toggle);
}

Q3Action::Q3Action(const QString &text, const QIcon &icon, const QString &menuText,
                   const QKeySequence &accel, QObject *parent, const char *name, bool toggle)
    : QAction(parent)
    , m_text(text)
    , m_menuText(menuText)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    init(toggle);
    QAction::setIcon(icon);
    QAction::setShortcut(accel);
    // The initializer list only stored the texts; QAction has not seen them yet.
    showTexts();
}

Q3Action::~Q3Action() = default;

void Q3Action::init(bool toggle)
{
    QAction::setCheckable(toggle);
    // A menu or tool bar changes QAction's check state itself; the change is
    // handed to the virtual setOn so that derived actions see every one.
    connect(this, &QAction::toggled, this, [this](bool on) {
        // When setOn itself caused the change, m_on already has the new value and the call is not
        // repeated.
        if (on != m_on)
            setOn(on);
    });
    connect(this, &QAction::triggered, this, [this] {
        CommandGuard::run([this] { emit activated(); });
    });
}

void Q3Action::showTexts()
{
    // Menus draw QAction's text and tool buttons its icon text, which is how the two strings stay
    // apart on screen.
    QAction::setText(menuText());
    QAction::setIconText(m_text);
    QString tip = m_toolTip;
    if (tip.isEmpty()) {
        // The tip is the text without its mnemonic marks: each '&' goes
        // unless another follows it ("&&" shows one). Every command passes
        // here when made, so no pattern is compiled for it.
        tip = m_text;
        if (tip.contains(QLatin1Char('&'))) {
            qsizetype kept = 0;
            // Compacts the string in place; kept never passes i, so no unread character is
            // overwritten. "&Save && Close" becomes "Save & Close".
            for (qsizetype i = 0; i < tip.size(); ++i)
                if (tip.at(i) != QLatin1Char('&') || (i + 1 < tip.size() && tip.at(i + 1) == QLatin1Char('&')))
                    tip[kept++] = tip.at(i);
            tip.truncate(kept);
        }
    }
    QAction::setToolTip(tip);
}

void Q3Action::setIconSet(const QIcon &icon)
{
    QAction::setIcon(icon);
}

void Q3Action::setText(const QString &text)
{
    m_text = text;
    showTexts();
}

void Q3Action::setMenuText(const QString &text)
{
    m_menuText = text;
    showTexts();
}

void Q3Action::setToolTip(const QString &tip)
{
    m_toolTip = tip;
    m_toolTipSet = true;
    showTexts();
}

void Q3Action::setStatusTip(const QString &tip)
{
    QAction::setStatusTip(tip);
}

void Q3Action::setWhatsThis(const QString &text)
{
    QAction::setWhatsThis(text);
}

void Q3Action::setAccel(const QKeySequence &key)
{
    QAction::setShortcut(key);
}

void Q3Action::setToggleAction(bool toggle)
{
    QAction::setCheckable(toggle);
}

bool Q3Action::addTo(QWidget *widget)
{
    if (auto *menu = qobject_cast<QMenu *>(widget)) {
        menu->addAction(this);
        // The action was appended, so its index is the last one. A plain QMenu is accepted too,
        // and then an override of addedTo receives a null menu.
        addedTo(int(menu->actions().size()) - 1, qobject_cast<Q3PopupMenu *>(menu));
        return true;
    }
    if (auto *bar = qobject_cast<QToolBar *>(widget)) {
        bar->addAction(this);
        // The tool bar makes the button while adding the action, so the widget can be looked up
        // only afterwards.
        addedTo(bar->widgetForAction(this), bar);
        return true;
    }
    return false;
}

bool Q3Action::removeFrom(QWidget *widget)
{
    // A null widget, or one that does not hold this action, gives false and stays unchanged.
    if (!widget || !widget->actions().contains(this))
        return false;
    widget->removeAction(this);
    return true;
}

void Q3Action::addedTo(int, Q3PopupMenu *) { }

void Q3Action::addedTo(QWidget *, QWidget *) { }

void Q3Action::setOn(bool on)
{
    if (on == m_on)
        return;
    // Stored before setChecked, whose toggled signal comes back through the connection made in
    // init.
    m_on = on;
    QAction::setChecked(on);
    emit toggled(on);
}

void Q3Action::setEnabled(bool enabled)
{
    QAction::setEnabled(enabled);
}

void Q3Action::setVisible(bool visible)
{
    QAction::setVisible(visible);
}

void Q3Action::activate()
{
    // The state turns over before activated is emitted, the order QAction keeps for a menu choice,
    // so a slot can read isOn() for the new state.
    if (isToggleAction())
        setOn(!m_on);
    CommandGuard::run([this] { emit activated(); });
}
