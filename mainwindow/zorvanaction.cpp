/*
 * Extends Q3Action with menu texts that carry a name or a badge, a second shortcut, and tool
 * buttons suited to several kinds of container. The buttons made here pass through wireButton(),
 * which lists them in m_buttons and routes their clicks to activate() and their check state to
 * toolToggled(). The setters for icon, tip, on state and enabled state change the base class first
 * and then call updateButtons(), which copies the result to the listed buttons. Alternate keys
 * share one accelerator. An action built from a name alone gets its texts and shortcuts through
 * loadTexts().
 */
#include "mainwindow/zorvanaction.h"

#include "gui/actionlists.h"
#include "gui/commandguard.h"
#include "gui/fontscale.h"
#include "gui/images/picturestore.h"
#include "gui/images/picturestore.h"
#include "gui/qt3/q3accel.h"
#include "gui/qtxsinglewidgetaction.h"
#include "gui/widgetstrip.h"
#include "gui/zorvantoolbutton.h"
#include "mainwindow/fluentpanel.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/zorvanwindow.h"

#include <QBoxLayout>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QAbstractButton>
#include <QToolButton>

namespace {

// Separates the menu text from its badge inside m_template; setBadge() cuts the text here.
const QChar BadgeMark(0x21E5);

// Held guarded: it dies with its parent, and the next alternate key must
// then make a new one instead of using a dangling pointer.
QPointer<Q3Accel> &sharedAccel()
{
    static QPointer<Q3Accel> accel;
    return accel;
}

QWidget *nearestWidget(QObject *object)
{
    for (; object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<QWidget *>(object);
    return mainWindow;
}

} // namespace

// The base class gets the menu text with %1 removed, while m_template keeps the placeholder for
// names set later.
ZorvanAction::ZorvanAction(const QString &text, const QIcon &icon, const QString &menuText,
                           const QKeySequence &accel, QObject *parent, const char *name,
                           bool toggle)
    : Q3Action(text, icon, fillName(menuText, QString()), accel, parent, name, toggle)
    , m_template(menuText)
{
    GUIBuilder::registerObject(this);
}

ZorvanAction::ZorvanAction(const QString &text, const QPixmap &pixmap, const QString &menuText,
                           const QKeySequence &accel, QObject *parent, const char *name,
                           bool toggle)
    : ZorvanAction(text, iconFromPixmap(pixmap), menuText, accel, parent, name, toggle)
{
}

ZorvanAction::ZorvanAction(QObject *parent, const char *name, bool toggle)
    : Q3Action(parent, name, toggle)
{
    GUIBuilder::registerObject(this);
    loadTexts(objectName());
}

ZorvanAction::~ZorvanAction()
{
    ActionLists::remove(this);
    // The buttons are children of their containers and may outlive the action, so they are
    // disconnected here and not deleted.
    for (QToolButton *button : std::as_const(m_buttons))
        disconnect(button, nullptr, this, nullptr);
    m_buttons.clear();
}

QString ZorvanAction::fillName(const QString &text, const QString &name)
{
    if (!text.contains(QLatin1String("%1")))
        return text;
    QString filled = text;
    // The space comes with the name: "Close%1" gives "Close a.txt" for "a.txt" and plain "Close"
    // for an empty name.
    return filled.replace(QLatin1String("%1"), name.isEmpty() ? QString() : QLatin1Char(' ') + name);
}

QIcon ZorvanAction::iconFromPixmap(const QPixmap &pixmap)
{
    QIcon icon(pixmap);
    // A 16x16 picture also gets a 22x22 version, unscaled on a transparent ground, and a 32x32
    // one, so that larger buttons find a pixmap of their size. Pictures of other sizes are used as
    // given.
    if (pixmap.size() == QSize(16, 16)) {
        QImage framed(22, 22, QImage::Format_ARGB32_Premultiplied);
        framed.fill(0);
        QPainter painter(&framed);
        painter.drawPixmap(4, 4, pixmap);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(framed), QIcon::Normal, QIcon::Off);
        // Big tool buttons show the picture's own 32-pixel drawing; a
        // picture from elsewhere is scaled smoothly.
        const QPixmap *large = PictureStore::largeVariant(pixmap);
        icon.addPixmap(large ? *large
                             : pixmap.scaled(32, 32, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation),
                       QIcon::Normal, QIcon::Off);
    }
    return icon;
}

void ZorvanAction::setToolButtonText(QToolButton *button, const QString &text, bool withTip)
{
    // Compared before setText() replaces the old text. On a button with the custom look, a changed
    // text ends with an empty tip, even if withTip has just set one.
    const bool changed = button->text() != text;
    button->setText(text);
    if (withTip)
        button->setToolTip(text);
    auto *zorvanButton = qobject_cast<ZorvanToolButton *>(button);
    if (changed && zorvanButton && zorvanButton->usesCustomLook()) {
        button->update();
        button->setToolTip(QString());
    }
    button->updateGeometry();
}

void ZorvanAction::setMenuText(const QString &text)
{
    m_template = text;
    if (text.contains(QLatin1String("%1"))) {
        const QString filled = fillName(text, m_nameArgument);
        if (filled != menuText())
            Q3Action::setMenuText(filled);
    } else {
        Q3Action::setMenuText(text);
    }
}

void ZorvanAction::setMenuTextWithName(const QString &name)
{
    m_nameArgument = name;
    QString shown = name;
    // Doubling keeps & a visible character instead of a mnemonic mark: "R&D" is passed on as
    // "R&&D".
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    Q3Action::setMenuText(fillName(m_template, shown));
}

void ZorvanAction::setBadge(const QString &badge)
{
    m_badge = badge;
    updateButtons();
    // Cutting at the mark removes the previous badge, so badges do not pile up: setting A and then
    // B leaves the text with B alone, and an empty badge leaves it bare.
    QString text = m_template.left(m_template.indexOf(BadgeMark)); // all of it without a mark
    const QString bare = fillName(text, m_nameArgument);
    if (!badge.isEmpty())
        text += BadgeMark + badge;
    ActionLists::setBadged(this, bare, badge);
    setMenuText(text);
}

void ZorvanAction::setIconSet(const QIcon &icon)
{
    Q3Action::setIconSet(icon);
    updateButtons();
}

void ZorvanAction::setToolTip(const QString &tip)
{
    Q3Action::setToolTip(tip);
    updateButtons();
}

void ZorvanAction::setOn(bool on)
{
    // This return ends a round trip: updateButtons() checks a button, whose toggled() leads
    // through toolToggled() back to here. The base state must therefore change before the buttons
    // are updated.
    if (on == isOn())
        return;
    Q3Action::setOn(on);
    updateButtons();
}

void ZorvanAction::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    Q3Action::setEnabled(enabled);
    updateButtons();
    emit enableChanged();
}

void ZorvanAction::setAccel(const QKeySequence &key)
{
    const bool enabled = isEnabled();
    Q3Action::setAccel(key);
    // Puts back the enabled state from before the call, directly in the base class and so past
    // this class's setEnabled() with its signal.
    Q3Action::setEnabled(enabled);
}

QObject *ZorvanAction::alternateAccelerator()
{
    return sharedAccel();
}

void ZorvanAction::setAlternateAccel(const QKeySequence &key)
{
    m_alternateKey = key;
    // A reference, so that the assignment below replaces the accelerator for the other actions
    // too.
    QPointer<Q3Accel> &accel = sharedAccel();
    if (!accel) {
        QWidget *window = nearestWidget(parent());
        if (!window)
            return; // no window to take keys in
        accel = new Q3Accel(window);
    }
    // An item of a gone accelerator went with it; its id may be another
    // action's in the new one.
    if (m_alternateItem != 0 && m_alternateOwner == accel)
        accel->removeItem(m_alternateItem);
    m_alternateItem = accel->insertItem(key);
    m_alternateOwner = accel;
    // With the old connection left in place, a second call would make one key press run activate()
    // twice. The shared accelerator reports the keys of other actions as well, hence the test of
    // the id.
    disconnect(m_alternateConnection);
    m_alternateConnection = connect(accel, &Q3Accel::activated, this, [this](int id) {
        if (id == m_alternateItem)
            activate();
    });
}

void ZorvanAction::showOnButton(const Q3Action *action, QToolButton *button)
{
    button->setEnabled(action->isEnabled());
    button->setCheckable(action->isToggleAction());
    // Needs setCheckable() before it, as a button that is not checkable ignores setChecked(). A
    // disabled toggle action is shown unchecked.
    if (action->isToggleAction())
        button->setChecked(action->isEnabled() && action->isOn());
    button->setText(action->text());
    button->setIcon(action->iconSet());
    button->setToolTip(action->toolTip());
}

void ZorvanAction::updateButtons()
{
    for (QToolButton *button : std::as_const(m_buttons))
        showOnButton(this, button);
}

void ZorvanAction::loadTexts(const QString &name)
{
    if (name.isEmpty())
        return;
    const auto look = [&name](const char *suffix) {
        return GUIBuilder::lookupText(name + QLatin1String(suffix));
    };
    setText(look(".text"));
    setMenuText(look(".menu"));
    // Comes after the menu text, because setMenuText() replaces m_template and would drop the
    // badge.
    setBadge(look(".badge"));
    const QString status = look(".status");
    // With a status text, ".tip" supplies the tool tip; without one, ".tip" becomes the status tip
    // and the tool tip is left alone.
    if (!status.isEmpty()) {
        setToolTip(look(".tip"));
        setStatusTip(status);
    } else {
        setStatusTip(look(".tip"));
    }
    const QString key = look(".key");
    // A null text leaves the shortcut as it is, while an empty one sets an empty shortcut. A
    // sequence whose first key uses Meta is skipped; isEmpty() is tested first because sequence[0]
    // needs a key to look at.
    if (!key.isNull()) {
        const QKeySequence sequence(key);
        if (sequence.isEmpty() || !(sequence[0].keyboardModifiers() & Qt::MetaModifier))
            setAccel(sequence);
    }
    const QString alternate = look(".alt");
    if (!alternate.isNull())
        setAlternateAccel(QKeySequence(alternate));
}

void ZorvanAction::wireButton(QToolButton *button, QWidget *container)
{
    button->setCheckable(isToggleAction());
    // Shows the state before its toggled() is wired: a button added while
    // the action is on starts checked, so its click turns the action off.
    if (isToggleAction())
        button->setChecked(isEnabled() && isOn());
    button->setEnabled(isEnabled());
    button->setAutoRaise(true);
    // Takes the button out of m_buttons when it is deleted, so that updateButtons() does not reach
    // a dead one.
    connect(button, &QObject::destroyed, this, &ZorvanAction::objectDestroyed);
    connect(button, &QToolButton::clicked, this, &ZorvanAction::activate);
    connect(button, &QToolButton::toggled, this, &ZorvanAction::toolToggled);
    m_buttons.append(button);
    addedTo(button, container);
}

QToolButton *ZorvanAction::addStripButton(QWidget *strip, const QString &name)
{
    auto *button = new ZorvanToolButton(strip);
    if (!name.isEmpty())
        button->setObjectName(name);
    button->setIcon(iconSet());
    setToolButtonText(button, text(), true);
    button->setBackgroundRole(QPalette::Window);
    return button;
}

void ZorvanAction::connectShiftTarget(QToolButton *button)
{
    if (!m_shiftTarget)
        return;
    button->setProperty("shiftTarget", true);
    // The string form is needed because QToolButton itself declares no shiftClicked(). Signal is
    // joined to signal, so the target's activate() does not run in between.
    QObject::connect(button, SIGNAL(shiftClicked()), m_shiftTarget.data(), SIGNAL(activated()));
}

QToolButton *ZorvanAction::addPanelButton(FluentPanel *panel, QToolButton *button)
{
    button->setIcon(iconSet());
    button->setText(text());
    button->setToolTip(text());
    button->setBackgroundRole(QPalette::Window);
    wireButton(button, panel);
    panel->addButton(button);
    return button;
}

bool ZorvanAction::addTo(QWidget *widget)
{
    if (auto *panel = qobject_cast<FluentPanel *>(widget)) {
        auto *button = new QToolButton(panel);
        button->setFixedSize(22, 22);
        addPanelButton(panel, button);
        return true;
    }
    if (auto *strip = qobject_cast<WidgetStrip *>(widget)) {
        if (iconSet().isNull()) {
            // This cannot go round in circles: addToStrip() calls addTo() only for widgets that
            // are neither panel nor strip.
            addToStrip(widget, false);
            return true;
        }
        QToolButton *button = addStripButton(strip, QLatin1String("ToolButton-") + objectName());
        button->setToolTip(toolTip());
        if (strip->currentRow())
            strip->currentRow()->addWidget(button);
        wireButton(button, strip);
        connectShiftTarget(button);
        return true;
    }
    if (widget && widget->inherits("QMenuBar")) {
        auto *button = new QToolButton(widget);
        button->setFixedSize(22, 22);
        button->setIcon(iconSet());
        button->setText(text());
        button->setToolTip(text());
        button->setBackgroundRole(QPalette::Window);
        wireButton(button, widget);
        widget->addAction(new QTx::SingleWidgetAction(button, widget));
        return true;
    }
    return Q3Action::addTo(widget);
}

QToolButton *ZorvanAction::addToStrip(QWidget *widget, bool big)
{
    if (auto *panel = qobject_cast<FluentPanel *>(widget)) {
        auto *button = new FluentToolButton(panel);
        if (big) {
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setUsesBigPixmap(true);
            button->setFixedWidth(scaledToFont(60, button));
        } else {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return addPanelButton(panel, button);
    }
    auto *strip = qobject_cast<WidgetStrip *>(widget);
    // Other widgets get whatever addTo() makes for them, and null is returned because that call
    // hands back no button. For a strip, the size argument has no effect.
    if (!strip) {
        addTo(widget);
        return nullptr;
    }
    QToolButton *button = addStripButton(strip, QString());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (strip->currentRow())
        strip->currentRow()->addWidget(button);
    wireButton(button, strip);
    connectShiftTarget(button);
    return button;
}

void ZorvanAction::activate()
{
    if (!isEnabled())
        return;
    if (m_focusToolWindow) {
        // Focus goes to the nearest dock window or window group around the clicked button, before
        // the command runs. A sender that is not a widget moves no focus.
        for (QWidget *widget = qobject_cast<QWidget *>(sender()); widget;
             widget = widget->parentWidget()) {
            if (widget->inherits("ZorvanDockWindow") || widget->inherits("WindowGroup")) {
                widget->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    if (!isToggleAction()) {
        CommandGuard::run([this] { emit activated(); });
        return;
    }
    // A checkable tool button's click has set the state already (its
    // toggled() comes first); every other way in (the alternate key, a
    // direct call) toggles here, as choosing the action from a menu does.
    const auto *button = qobject_cast<const QAbstractButton *>(sender());
    // A click on a checkable button ends here, without a second toggle and without activated().
    if (button && button->isCheckable())
        return;
    setOn(!isOn());
    CommandGuard::run([this] { emit activated(); });
}

void ZorvanAction::toolToggled(bool on)
{
    if (isToggleAction())
        setOn(on);
}

void ZorvanAction::objectDestroyed(QObject *object)
{
    // destroyed() is emitted from the QObject destructor, when qobject_cast to QToolButton would
    // already give null; the pointer is only compared here.
    m_buttons.removeAll(static_cast<QToolButton *>(object));
}
