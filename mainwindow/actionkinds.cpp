/*
 * Provides actions that appear as more than a plain entry or button, or that settle only when run
 * who carries out the command. Those with widgets of their own keep a list of them: a change to
 * the action goes out to the listed widgets, and a click or choice in a widget comes back to the
 * action through a signal. Widgets may be destroyed before the action, so the lists either skip
 * dead entries or are told of the destruction. The proxy at the end has no widget; it looks for a
 * matching slot from the focused widget outwards and then in the current editor.
 */
#include "mainwindow/actionkinds.h"

#include "gui/commandguard.h"
#include "gui/edit.h"
#include "gui/qt3/q3action.h"
#include "gui/qt3/q3popupmenu.h"
#include "gui/widgetstrip.h"
#include "mainwindow/fluentpanel.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanwindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QMenu>
#include <QMetaMethod>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The objects of a guarded list that are still there, in order.
template <typename T>
QList<T *> present(const QList<QPointer<T>> &guarded)
{
    // A QPointer turns null when its object is destroyed; such entries are skipped here but stay
    // in the guarded list.
    QList<T *> objects;
    for (const QPointer<T> &object : guarded)
        if (object)
            objects.append(object);
    return objects;
}

} // namespace

// ---- DropdownAction ----

DropdownAction::DropdownAction(const QString &text, const QIcon &icon, const QString &menuText,
                               const QKeySequence &accel, QObject *parent, QMenu *menu,
                               const char *name, bool toggle, int popupDelay)
    : ZorvanAction(text, icon, menuText, accel, parent, name, toggle)
    , m_popupDelay(popupDelay)
    , m_menu(menu)
{
}

DropdownAction::~DropdownAction()
{
    m_dropdownButtons.clear();
}

QList<QToolButton *> DropdownAction::dropdownButtons() const
{
    return present(m_dropdownButtons);
}

void DropdownAction::setToolTip(const QString &tip)
{
    Q3Action::setToolTip(tip);
}

bool DropdownAction::addTo(QWidget *widget)
{
    if (widget && widget->inherits("Q3PopupMenu")) {
        // In a menu the dropdown becomes a submenu under the menu text. inherits() has compared
        // the class by name, which is what allows the static_cast.
        static_cast<Q3PopupMenu *>(widget)->insertItem(menuText(), m_menu.data());
        return true;
    }
    return ZorvanAction::addTo(widget);
}

// A menu entry needs no further set-up: addTo() puts the submenu in itself, and only tool buttons
// are tracked.
void DropdownAction::addedTo(int, Q3PopupMenu *) { }

// Gives a new tool button its menu and remembers it, so that setEnabled() and setVisible() reach
// it later; other kinds of widget are left alone.
void DropdownAction::addedTo(QWidget *actionWidget, QWidget *)
{
    if (!actionWidget || !actionWidget->inherits("QToolButton"))
        return;
    auto *button = static_cast<QToolButton *>(actionWidget);
    // Buttons have no delay of their own any more: in a tool bar the arrow
    // part opens the menu; elsewhere a delay of 0 opens it on the press and
    // any other delay on a press held for the style's delay.
    QWidget *holder = button->parentWidget();
    if (holder && holder->inherits("QToolBar"))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    else
        button->setPopupMode(m_popupDelay == 0 ? QToolButton::InstantPopup
                                               : QToolButton::DelayedPopup);
    button->setMenu(m_menu);
    m_dropdownButtons.append(button);
    // The flag is read once for each button, as it is added.
    if (m_popupOnClick)
        connect(button, &QToolButton::clicked, this, &DropdownAction::popupMenu);
}

void DropdownAction::setEnabled(bool enabled)
{
    Q3Action::setEnabled(enabled);
    // The list is a fresh copy holding only living buttons, so the loop needs no null test.
    for (QToolButton *button : dropdownButtons())
        button->setEnabled(enabled);
}

void DropdownAction::setVisible(bool visible)
{
    Q3Action::setVisible(visible);
    for (QToolButton *button : dropdownButtons())
        button->setVisible(visible);
}

void DropdownAction::popupMenu()
{
    // Opens the menu of the button that was clicked, as there may be several. Called directly
    // instead of by a signal, it has no sender and does nothing.
    if (auto *button = qobject_cast<QToolButton *>(sender()))
        button->showMenu();
}

// ---- MultiAction ----

MultiAction::MultiAction(QObject *parent, const char *name)
    : ZorvanAction(parent, name)
{
    // The key shown is the shown member's, and the member serves it: two
    // actions on one key in a window would leave the key dead.
    setShortcutContext(Qt::WidgetShortcut);
    // A click on this action runs the member it currently stands for.
    connect(this, &Q3Action::activated, this, &MultiAction::activateSelected);
}

void MultiAction::addMember(ZorvanAction *member)
{
    if (!member)
        return;
    // The order of adding is the order of preference, since the first enabled member is the one
    // shown. Each change of a member's enabled state leads to a new pick.
    m_members.append(member);
    connect(member, &ZorvanAction::enableChanged, this, &MultiAction::actionEnableChanged);
    actionEnableChanged();
}

void MultiAction::setDefaultMember(Q3Action *member)
{
    // The default is shown only while no member is enabled, and it need not be a member itself.
    m_default = member;
    actionEnableChanged();
}

QList<ZorvanAction *> MultiAction::members() const
{
    return present(m_members);
}

void MultiAction::activateSelected()
{
    // The selection can be a disabled action, when no member was enabled at the last pick, so its
    // state is tested again before running it.
    if (m_selected && m_selected->isEnabled())
        m_selected->activate();
}

// Picks the member to stand for. With A disabled and B and C enabled it is B; once A is enabled it
// is A again. With all of them disabled it is the default, else the first member still there; with
// no default and no members the old selection stays.
void MultiAction::actionEnableChanged()
{
    const QList<ZorvanAction *> present = members();
    for (ZorvanAction *member : present) {
        if (member->isEnabled()) {
            select(member);
            return;
        }
    }
    if (m_default)
        select(m_default);
    else if (!present.isEmpty())
        select(present.first());
}

// Takes over the member's look, key and enabled state as they are now. Only enableChanged is
// connected, so a member's new text or icon alone does not show until the next pick.
void MultiAction::select(Q3Action *member)
{
    m_selected = member;
    setIconSet(member->iconSet());
    setText(member->text());
    setMenuText(member->menuText());
    setToolTip(member->toolTip());
    setStatusTip(member->statusTip());
    setWhatsThis(member->whatsThis());
    setAccel(member->accel());
    setEnabled(member->isEnabled());
}

// ---- DeferredZorvanAction ----

DeferredZorvanAction::DeferredZorvanAction(const QString &text, const QIcon &icon,
                                           const QString &menuText, const QKeySequence &accel,
                                           QObject *parent, const char *name, bool toggle)
    : ZorvanAction(text, icon, menuText, accel, parent, name, toggle)
{
    connect(this, &Q3Action::activated, this, &DeferredZorvanAction::onActivated);
}

DeferredZorvanAction::DeferredZorvanAction(QObject *parent, const char *name, bool toggle)
    : ZorvanAction(parent, name, toggle)
{
    connect(this, &Q3Action::activated, this, &DeferredZorvanAction::onActivated);
}

// Holds the signal back until no nested event loop runs. Triggered inside a menu's loop, at level
// 2, it sets a timer of 0 ms and returns; the timer may fire in that same loop and is then set
// again. Once the level is back at 1 the signal goes out. Each activation waits on its own, so two
// of them give two signals.
void DeferredZorvanAction::onActivated()
{
    // Level 1 is the main loop; above it a menu or dialog still runs.
    if (QThread::currentThread()->loopLevel() >= 2) {
        QTimer::singleShot(0, this, &DeferredZorvanAction::onActivated);
        return;
    }
    // From the timer this runs straight from the event loop.
    CommandGuard::run([this] { emit deferredActivated(); });
}

// ---- ZorvanComboAction ----

ZorvanComboAction::ZorvanComboAction(const QString &text, const QIcon &icon,
                                     const QString &menuText, const QKeySequence &accel,
                                     QObject *parent, const char *name)
    : ZorvanAction(text, icon, menuText, accel, parent, name, false)
{
}

QList<QComboBox *> ZorvanComboAction::comboBoxes() const
{
    // The plain pointers are good because comboDestroyed() takes a box out of the list as it is
    // destroyed.
    return m_combos;
}

void ZorvanComboAction::setItems(const QStringList &items)
{
    m_items = items;
    // New items always start at the first one, and an empty list has no current item (-1).
    // QComboBox emits activated only for a user's choice, so refilling the boxes here does not run
    // the command.
    m_current = items.isEmpty() ? -1 : 0;
    for (QComboBox *combo : std::as_const(m_combos)) {
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(m_current);
    }
}

void ZorvanComboAction::setCurrentItem(int index)
{
    // With three items -1 to 2 are taken, -1 showing none of them; any other index changes
    // nothing.
    if (index < -1 || index >= m_items.size())
        return;
    m_current = index;
    for (QComboBox *combo : std::as_const(m_combos))
        combo->setCurrentIndex(index);
}

bool ZorvanComboAction::addTo(QWidget *widget)
{
    auto *bar = qobject_cast<QToolBar *>(widget);
    auto *strip = qobject_cast<WidgetStrip *>(widget);
    // Only tool bars and widget strips get a combo box; elsewhere the action is added in the
    // ordinary way.
    if (!bar && !strip)
        return ZorvanAction::addTo(widget);
    auto *combo = new QComboBox(widget);
    if (!objectName().isEmpty())
        combo->setObjectName(QLatin1String("ComboBox-") + objectName());
    // A box added late starts with the items, choice, enabled state and tool tip the action has by
    // now.
    combo->addItems(m_items);
    combo->setCurrentIndex(m_current);
    combo->setEnabled(isEnabled());
    combo->setToolTip(toolTip());
    if (bar)
        bar->addWidget(combo);
    else if (strip->currentRow())
        strip->currentRow()->addWidget(combo);
    connect(combo, &QComboBox::activated, this, &ZorvanComboAction::chosen);
    connect(combo, &QObject::destroyed, this, &ZorvanComboAction::comboDestroyed);
    m_combos.append(combo);
    return true;
}

void ZorvanComboAction::setEnabled(bool enabled)
{
    ZorvanAction::setEnabled(enabled);
    for (QComboBox *combo : std::as_const(m_combos))
        combo->setEnabled(enabled);
}

void ZorvanComboAction::comboDestroyed()
{
    // When destroyed is emitted the object is no longer a QComboBox, so a qobject_cast would give
    // null. The pointer is only compared with the list's entries, not used.
    if (QObject *combo = sender())
        m_combos.removeAll(static_cast<QComboBox *>(combo));
}

void ZorvanComboAction::chosen(int index)
{
    // Set before the signal goes out, so that a receiver finds the action and all its boxes at the
    // new index. Setting the other boxes emits no activated and so does not come back here.
    m_current = index;
    for (QComboBox *combo : std::as_const(m_combos))
        if (combo->currentIndex() != index)
            combo->setCurrentIndex(index);
    CommandGuard::run([this, index] { emit activated(index); });
}

// ---- FluentAction ----

FluentAction::FluentAction(const QString &text, const QIcon &icon, const QString &menuText,
                           const QKeySequence &accel, QObject *parent, const char *name,
                           bool toggle)
    : Q3Action(text, icon, menuText, accel, parent, name, toggle)
{
}

void FluentAction::addToolButton(QToolButton *button)
{
    // A button connected twice would run the command twice for one click.
    if (!button || m_buttons.contains(button))
        return;
    connect(button, &QObject::destroyed, this, &FluentAction::objectDestroyed);
    // Both signals are connected whatever the action's kind. For a toggle action activate() does
    // nothing, and for a plain one toolToggled() does nothing, so one click is not handled twice.
    connect(button, &QToolButton::clicked, this, &FluentAction::activate);
    connect(button, &QToolButton::toggled, this, &FluentAction::toolToggled);
    m_buttons.append(button);
    ZorvanAction::showOnButton(this, button);
}

bool FluentAction::addTo(QWidget *widget)
{
    auto *panel = qobject_cast<FluentPanel *>(widget);
    if (!panel)
        return Q3Action::addTo(widget);
    // A fluent panel gets a flat button with its text beside the icon. It is connected and filled
    // in before the panel takes it over.
    auto *button = new FluentToolButton(panel);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    addToolButton(button);
    panel->addButton(button);
    return true;
}

void FluentAction::updateButtons()
{
    for (QToolButton *button : std::as_const(m_buttons))
        ZorvanAction::showOnButton(this, button);
}

void FluentAction::setIconSet(const QIcon &icon)
{
    Q3Action::setIconSet(icon);
    updateButtons();
}

void FluentAction::setToolTip(const QString &tip)
{
    Q3Action::setToolTip(tip);
    updateButtons();
}

void FluentAction::setOn(bool on)
{
    // Ends the circle between action and buttons: a button that reports the new state back through
    // toolToggled() finds it already set and stops here.
    if (on == isOn())
        return;
    Q3Action::setOn(on);
    updateButtons();
}

void FluentAction::setEnabled(bool enabled)
{
    // Setting the same state again is silent, so enableChanged tells only of real changes; it is
    // emitted after the buttons have been updated.
    if (enabled == isEnabled())
        return;
    Q3Action::setEnabled(enabled);
    updateButtons();
    emit enableChanged();
}

void FluentAction::activate()
{
    // A toggle action is left to toolToggled(), which changes its state instead of running it
    // here.
    if (isEnabled() && !isToggleAction())
        CommandGuard::run([this] { emit activated(); });
}

void FluentAction::toolToggled(bool on)
{
    if (isToggleAction())
        setOn(on);
}

void FluentAction::objectDestroyed(QObject *object)
{
    // As with the combo boxes, the object is past being a QToolButton and its pointer serves only
    // to find the entry.
    m_buttons.removeAll(static_cast<QToolButton *>(object));
}

// ---- FileAction ----

FileAction::FileAction(const QFileInfo &file, const QString &text, QObject *parent,
                       const char *name)
    : Q3Action(text, QIcon(), text, QKeySequence(), parent, name)
    , m_file(file)
{
}

void FileAction::openWithTextEditor()
{
    // Without a main window there is nothing to open the file in, and the call does nothing.
    if (mainWindow)
        mainWindow->openTextFile(Path(m_file.absoluteFilePath()), 0, QString(), QPixmap(),
                                 nullptr);
}

void FileAction::open()
{
    if (mainWindow)
        mainWindow->openFile(Path(m_file.absoluteFilePath()), 0);
}

// ---- ProxyAction ----

namespace {

// Looks through the object's classes, its own first, for a slot of that
// signature and runs it; false when none of them has one.
bool invokeSlot(QObject *object, const QByteArray &signature)
{
    // Each class adds its methods from methodOffset() on, so every round looks only at what that
    // class declares. A slot declared again in a derived class is found before the base's. Signals
    // and other invokable methods of the same signature do not count.
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Slot && method.methodSignature() == signature) {
                // The direct connection runs the slot before invokeSlot() returns. The result says
                // that a slot was found, not how it went.
                CommandGuard::run([&] { method.invoke(object, Qt::DirectConnection); });
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The command is a string as SLOT() makes it, its code character included. The parent is the
// action to watch; with a parent of another kind no check for a missing connection takes place.
ProxyAction::ProxyAction(const char *command, QObject *parent)
    : QObject(parent)
    , m_command(command)
{
    // Connected before the host's own connection, so this runs first.
    if (auto *action = qobject_cast<Q3Action *>(parent))
        connect(action, &Q3Action::activated, this, &ProxyAction::actionRan);
    else if (auto *action = qobject_cast<QAction *>(parent))
        connect(action, &QAction::triggered, this, &ProxyAction::actionRan);
}

void ProxyAction::actionRan()
{
    // One warning for each proxy is enough, so after it the check is no longer made.
    if (m_warned)
        return;
    // Cleared on each run, so that a call of activated() from an earlier run does not count for
    // this one.
    m_reached = false;
    // The host's connection runs after this one, at once or queued: both
    // have had their turn two passes of the event loop on.
    QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued from within a queued call, the test comes after calls that were already
                // waiting when the first one ran. Both calls have this object as context and are
                // dropped if it is destroyed first.
                QMetaObject::invokeMethod(
                        this,
                        [this] {
                            if (m_reached || m_warned)
                                return;
                            m_warned = true;
                            const auto *action = qobject_cast<QAction *>(parent());
                            qWarning("ProxyAction %s of the action \"%s\" is not connected to "
                                     "the action: the command does nothing (connect the "
                                     "action's activated() to the proxy's activated())",
                                     m_command.constData() + (m_command.isEmpty() ? 0 : 1),
                                     action ? qPrintable(action->objectName().isEmpty()
                                                                 ? action->text()
                                                                 : action->objectName())
                                            : "");
                        },
                        Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
}

// Runs the command in the nearest widget that has the slot. SLOT(cut( )) arrives as "1cut( )" and
// is looked up as "cut()", the normalized form in which Qt keeps method signatures; otherwise the
// comparison would fail over a blank.
void ProxyAction::activated()
{
    // Noted before the command is looked at, so that an empty command or one no widget knows is
    // not reported as a missing connection.
    m_reached = true;
    if (m_command.size() < 2)
        return;
    // Past the code character SLOT() puts first.
    const QByteArray signature = QMetaObject::normalizedSignature(m_command.constData() + 1);
    QWidget *tracked = mainWindow ? mainWindow->trackedFocusWidget() : nullptr;
    QWidget *start = tracked ? tracked : QApplication::focusWidget();
    // From the focused widget outwards: a line edit inside a panel is asked first, then the panel,
    // then its parents. The first with the slot ends the search, so the command runs once.
    for (QWidget *widget = start; widget; widget = widget->parentWidget())
        if (invokeSlot(widget, signature))
            return;
    // The current editor, even while the focus is on its group's buttons or
    // elsewhere: the tracked widget when it is one, else the current window
    // of the group holding the focus.
    QWidget *editor = tracked && qobject_cast<Edit *>(tracked) ? tracked : nullptr;
    if (!editor) {
        // Reached when the tracked widget is no editor. The group is found from the widget that
        // really has the focus, and its current window counts only when it is an editor.
        WindowGroup *group = WindowGroup::of(QApplication::focusWidget());
        QWidget *current = group ? group->currentWindow() : nullptr;
        if (current && qobject_cast<Edit *>(current))
            editor = current;
    }
    // An editor that lacks the slot as well leaves the command without effect.
    if (editor)
        invokeSlot(editor, signature);
}
