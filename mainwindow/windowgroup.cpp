/*
 * Keeps windows in one stack with one of them visible, and gives the shown ones buttons to switch
 * by. Buttons, menus, cycling and perspectives end in setWidgetState, which changes m_shown,
 * m_recent and m_buttons together, raises the window and refreshes the group through
 * updateEmptyState. m_members holds the windows taken in, m_shown those not hidden, and m_recent
 * the order in which hiding falls back. addWidget has to take a window in before its state can be
 * set. Changes are recorded in the current perspective except while applyPerspective replays one.
 */
#include "mainwindow/windowgroup.h"

#include "gui/edit.h"
#include "gui/images/imagecatalogue.h"
#include "gui/widgetseparator.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvanwidgetstack.h"
#include "mainwindow/deferredwindow.h"
#include "mainwindow/hud.h"
#include "mainwindow/perspectiverecords.h"
#include "mainwindow/zorvandockwindow.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

// File extension without its dot to the column heading in the all-files switcher; an extension not
// listed here goes under "(Other Files)".
QMap<QString, QString> fileTypeNames;
// While set, dropButton hides a button and keeps it in parked() instead of scheduling its
// deletion.
bool WindowGroupButton::deferDeletion = false;

namespace {

// Null for a tool window: this is how the group tells editors, which close and have a path, from
// windows that are merely hidden.
Edit *asEdit(QWidget *window)
{
    return qobject_cast<Edit *>(window);
}

QString windowgroupCaption(const QWidget *window)
{
    return window ? window->windowTitle() : QString();
}

QString pathText(QWidget *window)
{
    Edit *edit = asEdit(window);
    return edit ? edit->fileName().toString() : QString();
}

bool optionOn(EnvironmentPropertyValue *EnvironmentSettings::*member, bool defaultValue)
{
    return optionFlag(environmentOption(member), defaultValue);
}

// An option without a name matches no key, not even an empty one.
bool isOptionKey(const QString &key, EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    const QString name = optionName(environmentOption(member));
    return !name.isEmpty() && key == name;
}

// The empty edit area's word-wrapped label. While the window is first
// arranged its layouts ask its height at the same few widths again and again
// (the splitter's minimum size alone asks four times), and a QLabel lays its
// text out anew for each; the heights are kept until what they depend on
// changes.
class PlaceholderLabel : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        // A snapshot of what the height depends on; when any part differs from the last one, the
        // kept heights are dropped before the lookup.
        const Measured measured{text(), font(), contentsMargins(), margin(), indent(),
            frameWidth(), alignment(), wordWrap(), style()};
        if (!(measured == m_measured)) {
            m_measured = measured;
            m_heights.clear();
        }
        for (const auto &[knownWidth, height] : m_heights)
            if (knownWidth == width)
                return height;
        const int height = QLabel::heightForWidth(width);
        // Four widths are kept at most. With 200, 210, 220 and 230 known, asking for 240 drops
        // 200, the one measured first, even if it was asked for again since.
        if (m_heights.size() >= 4)
            m_heights.erase(m_heights.begin());
        m_heights.emplace_back(width, height);
        return height;
    }

private:
    struct Measured
    {
        QString text;
        QFont font;
        QMargins contentsMargins;
        int margin = 0;
        int indent = 0;
        int frameWidth = 0;
        Qt::Alignment alignment;
        bool wordWrap = false;
        const QStyle *style = nullptr;
        // The defaulted comparison takes in every field, so a property added to the struct is
        // compared without further work. The style is compared by address.
        bool operator==(const Measured &) const = default;
    };
    // Mutable because heightForWidth is const and still has to remember its results.
    mutable Measured m_measured;
    mutable std::vector<std::pair<int, int>> m_heights;
};

// Moves are written into the current perspective's records, unless they
// come from those records, or no perspective has been chosen yet.
bool isRecording()
{
    return !applyingPerspective && mainWindow && !mainWindow->perspective().isEmpty();
}

// Works on the toolbar options of the docks, not on the toolbars themselves, and reaches docks
// anywhere below the main window, not just those of one group.
void setDockToolbarsShown(bool shown)
{
    if (!mainWindow)
        return;
    for (ZorvanDockWindow *dock : mainWindow->findChildren<ZorvanDockWindow *>())
        if (dock->hasDockToolbar())
            setOptionText(
                dock->toolbarOption(), shown ? QStringLiteral("Yes") : QStringLiteral("No"));
}

// Shows the widget; while its window is hidden, without laying it out at a
// size it will not have.
void showUnlaidOut(QWidget *widget)
{
    // The hold needs a name: an unnamed temporary would be destroyed, and the layout enabled
    // again, before show() ran.
    const HeldLayout held(widget);
    widget->show();
}

} // namespace

// --- HeldLayout ------------------------------------------------------------

HeldLayout::HeldLayout(QWidget *widget)
{
    // Takes hold only of a layout that is still enabled, so with two holds on one widget the inner
    // one does nothing and the outer one alone enables the layout again. A null widget gives a
    // null layout, and the test below stops before using the widget.
    QLayout *layout = widget ? widget->layout() : nullptr;
    if (!layout || !layout->isEnabled() || widget->window()->isVisible())
        return;
    // A disabled layout does not run when its widget shows; it stays due, and
    // runs when the window shows (or whoever asks for the layout first).
    m_layout = layout;
    m_layout->setEnabled(false);
}

HeldLayout::~HeldLayout()
{
    if (m_layout)
        m_layout->setEnabled(true);
}

// --- WindowGroupButton -----------------------------------------------------

WindowGroupButton::WindowGroupButton(QWidget *parent, QWidget *target, const char *name)
    : ZorvanToolButton(parent, name)
    , m_target(target)
{
    setAutoRaise(true);
}

WindowGroupButton::~WindowGroupButton()
{
    // A parked button may be destroyed with its parent; without this the list would keep a
    // dangling pointer.
    parked().removeAll(this);
}

QList<WindowGroupButton *> &WindowGroupButton::parked()
{
    static QList<WindowGroupButton *> buttons;
    return buttons;
}

// With a target, mouse events never reach the tool button's own handling: a press focuses the
// target at once, and the button's checked look is set by the group. The title button has no
// target and behaves as an ordinary button with a menu.
bool WindowGroupButton::event(QEvent *event)
{
    if (!m_target)
        return ZorvanToolButton::event(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The group is found from the target's parents, not the button's, so it is the group that
        // holds the window now.
        if (WindowGroup *group = WindowGroup::of(m_target))
            group->setWidgetState(m_target, WindowGroup::Focused);
        // Returning false reports the event as not handled, and Qt offers it to the parent widget.
        return false;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return false;
    default:
        return ZorvanToolButton::event(event);
    }
}

WindowButton::WindowButton(QWidget *parent, QWidget *target)
    : QToolButton(parent)
    , m_target(target)
{ }

// --- WindowGroup -----------------------------------------------------------

WindowGroup::WindowGroup(QWidget *parent, const char *name)
    : QFrame(parent)
{
    // The object name is more than a label: addWidget writes it into the perspective records as a
    // dock's host, and applyPerspective and isUsedInPerspective compare against it.
    if (name)
        setObjectName(QString::fromLatin1(name));
    windowGroups.append(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("WindowGroupTitleBar"));
    auto *titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(1, 1, 1, 1);
    titleLayout->setSpacing(1);
    m_titleButton = new WindowGroupButton(m_titleBar, nullptr, "WindowGroupTitle");
    m_titleButton->setText(tr("Empty Dock"));
    // The menus are made when first opened: most groups' never are, and a
    // window shows sooner without them. Until then a press opens it here.
    m_titleButton->setPopupMode(QToolButton::InstantPopup);
    m_titleMenuOnPress = connect(m_titleButton, &QAbstractButton::pressed, this, [this] {
        // Disconnected first: once the menu is set, the button opens it by itself on a press, and
        // a second call from here would open it again.
        disconnect(m_titleMenuOnPress);
        m_titleButton->setMenu(windowMenu());
        m_titleButton->showMenu();
    });
    m_titleButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleLayout->addWidget(m_titleButton);
    m_documentButtonBar = new QWidget(m_titleBar);
    m_documentButtonLayout = new QHBoxLayout(m_documentButtonBar);
    m_documentButtonLayout->setContentsMargins(0, 0, 0, 0);
    m_documentButtonLayout->setSpacing(1);
    titleLayout->addWidget(m_documentButtonBar, 1);
    layout->addWidget(m_titleBar);

    m_emptyPlaceholder = new PlaceholderLabel(this);
    m_emptyPlaceholder->setObjectName(QStringLiteral("WindowGroupEmptyPlaceholder"));
    m_emptyPlaceholder->setAlignment(Qt::AlignCenter);
    m_emptyPlaceholder->setWordWrap(true);
    m_emptyPlaceholder->setTextFormat(Qt::PlainText);
    m_emptyPlaceholder->setForegroundRole(QPalette::PlaceholderText);
    m_emptyPlaceholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_emptyPlaceholder->hide();
    layout->addWidget(m_emptyPlaceholder, 1);

    m_stack = new ZorvanWidgetStack(this);
    m_stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stack sizes a window only when it raises it; the group keeps the
    // current window filling the stack.
    m_stack->installEventFilter(this);
    layout->addWidget(m_stack, 1);

    m_buttonBar = new QWidget(this);
    m_buttonLayout = new QHBoxLayout(m_buttonBar);
    m_buttonLayout->setContentsMargins(1, 1, 1, 1);
    m_buttonLayout->setSpacing(1);
    // The stretch stays the last item and keeps the buttons at the left; setWidgetState inserts
    // new ones before it.
    m_buttonLayout->addStretch(1);
    layout->addWidget(m_buttonBar);

    // Two modes: 1 gives each editor its own button in the title bar, 0 has the title button stand
    // for the current window. A value other than 1 counts as 0.
    m_documentButtonsMode
        = optionNumber(environmentOption(&EnvironmentSettings::documentButtons), 0) == 1 ? 1 : 0;
    if (environmentSettings)
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
            &WindowGroup::settingChanged);
    // These two use the title button, the stack, the placeholder and the mode, so they come after
    // all of those are set up.
    updateTitleButtons();
    showEmptyPlaceholder();
}

QToolButton *WindowGroup::documentSwitchButton() const
{
    // Made on first use. Code that only wants to hide the button tests the member instead of
    // calling this, so that hiding does not create it.
    if (!m_documentSwitchButton) {
        // At the title bar's end, after the document buttons.
        m_documentSwitchButton = new QToolButton(m_titleBar);
        m_documentSwitchButton->setAutoRaise(true);
        m_documentSwitchButton->setArrowType(Qt::DownArrow);
        m_documentSwitchButton->setPopupMode(QToolButton::InstantPopup);
        m_documentSwitchButton->hide();
        m_titleBar->layout()->addWidget(m_documentSwitchButton);
    }
    return m_documentSwitchButton;
}

QStackedWidget *WindowGroup::contextStripStack() const
{
    if (!m_contextStripStack) {
        // Right below the title bar, above the empty placeholder and the
        // windows.
        auto *self = const_cast<WindowGroup *>(this);
        m_contextStripStack = new QStackedWidget(self);
        m_contextStripStack->hide();
        // The cast relies on the constructor having given the group a QVBoxLayout. The title bar
        // is at index 0, so the strip stack goes in at 1.
        auto *column = static_cast<QBoxLayout *>(layout());
        column->insertWidget(column->indexOf(m_titleBar) + 1, m_contextStripStack);
    }
    return m_contextStripStack;
}

WindowGroup::~WindowGroup()
{
    windowGroups.removeAll(this);
    // Members die with the stack; their destruction must not reach back here.
    for (QWidget *window : std::as_const(m_members))
        disconnect(window, nullptr, this, nullptr);
}

WindowGroup *WindowGroup::of(const QWidget *widget)
{
    // The search starts at the parent, so for a group itself the answer is a group around it, or
    // null.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *group = qobject_cast<WindowGroup *>(w))
            return group;
    return nullptr;
}

ZorvanPopupMenu *WindowGroup::windowMenu()
{
    if (!m_windowMenu) {
        m_windowMenu = new ZorvanPopupMenu(this);
        // The menu is made empty and filled anew whenever it is about to show, so it matches the
        // window that is current then.
        connect(m_windowMenu, &QMenu::aboutToShow, this, &WindowGroup::windowMenuAboutToShow);
    }
    return m_windowMenu;
}

ZorvanPopupMenu *WindowGroup::allFilesMenu()
{
    if (!m_allFilesMenu) {
        m_allFilesMenu = new ZorvanPopupMenu(this);
        connect(m_allFilesMenu, &QMenu::aboutToShow, this, &WindowGroup::allFilesMenuAboutToShow);
        connect(m_allFilesMenu, &Q3PopupMenu::activated, this, &WindowGroup::allFilesMenuActivated);
    }
    return m_allFilesMenu;
}

QWidget *WindowGroup::currentWindow() const
{
    return m_stack->visibleWidget();
}

int WindowGroup::indexOf(QWidget *window) const
{
    // The position in the order of showing, which cycling follows; -1 for a member that is hidden
    // as well as for a stranger.
    return int(m_shown.indexOf(window));
}

void WindowGroup::recordDockState(QWidget *window, int state)
{
    // Editors are not part of a perspective: the cast leaves them out, and isRecording leaves out
    // moves made while a perspective is applied.
    auto *dock = qobject_cast<ZorvanDockWindow *>(window);
    if (dock && isRecording())
        setPerspectiveStateIndex(mainWindow->perspective(), dock, state);
}

void WindowGroup::dropButton(QWidget *window)
{
    // Taken out of the map first, so that the map never holds a button on its way out.
    WindowGroupButton *button = m_buttons.take(window);
    if (!button)
        return;
    if (WindowGroupButton::deferDeletion) {
        button->hide();
        WindowGroupButton::parked().append(button);
    } else {
        // Deleted later rather than now, since a button whose own event or signal led here must be
        // able to finish.
        button->deleteLater();
    }
}

// The central step for every change of a window's state. The comparisons rely on the states being
// ordered, from Hidden through Shown and Current up to Focused.
void WindowGroup::setWidgetState(QWidget *window, int state)
{
    if (!window)
        return;
    // A window made when first shown is the member its stand-in is.
    if (DeferredWindow *standIn = DeferredWindow::holding(window))
        window = standIn;
    // A window that was never added is only raised in the stack: it gets no button, enters no list
    // and is not recorded.
    if (m_members.lastIndexOf(window) < 0) {
        m_stack->raiseWidget(window);
        return;
    }
    // Focus is not part of a perspective, so Focused is recorded as Current. This is the state
    // asked for, before an empty group turns Shown into Current below.
    recordDockState(window, state == Focused ? Current : state);

    if (state <= Hidden) {
        m_shown.removeAll(window);
        m_recent.removeAll(window);
        dropButton(window);
        // The window made current last takes over. With m_recent at A, B, C, hiding A leaves B, C
        // and makes B current; hiding B leaves A in front and A stays current. The nested call
        // asks for Current, so it does not come back to this branch.
        if (!m_recent.isEmpty()) {
            setWidgetState(m_recent.first(), Current);
            updateEmptyState();
            return;
        }
        // Nothing is left to fall back on. The visible window is hidden only while it is still the
        // stack's child, so one that has moved to another parent is left alone.
        if (QWidget *current = m_stack->visibleWidget()) {
            if (current->parentWidget() == m_stack)
                current->hide();
            m_stack->raiseWidget(nullptr);
        }
        updateEmptyState();
        return;
    }

    // The first window of an empty group is always made current, never focused.
    if (m_shown.isEmpty())
        state = Current;
    if (!m_shown.contains(window)) {
        m_shown.append(window);
        // The stack shows before the window is raised or focused in it.
        showEmptyPlaceholder();
        // A window shown as current goes to the front of the fallback order, one merely shown to
        // the back. With A, B in m_recent, adding C gives C, A, B in the first case and A, B, C in
        // the second.
        if (state >= Current) {
            m_recent.removeAll(window);
            m_recent.prepend(window);
        } else if (!m_recent.contains(window)) {
            m_recent.append(window);
        }
        // Tool windows get a button in the bar below in either mode; editors get one in the title
        // bar, and only in mode 1.
        if (!asEdit(window)) {
            auto *button = new WindowGroupButton(m_buttonBar, window);
            button->setCheckable(true);
            button->setText(windowgroupCaption(window));
            button->setToolTip(windowgroupCaption(window));
            button->setBackgroundRole(QPalette::Window);
            if (!window->windowIcon().isNull())
                button->setIcon(window->windowIcon());
            // count() - 1 is the place just before the stretch: with two buttons the layout has 3
            // items, and the new one goes in at 2.
            m_buttonLayout->insertWidget(m_buttonLayout->count() - 1, button);
            m_buttons.insert(window, button);
            connect(button, &QAbstractButton::toggled, this, &WindowGroup::buttonToggled);
            button->show();
        } else if (m_documentButtonsMode == 1) {
            createDocumentButton(window);
        }
    }
    if (state >= Current) {
        // Exactly the current window's button ends up checked. Signals are blocked because a
        // toggle would reach buttonToggled, which calls back into this method or checks the button
        // again.
        for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
            const QSignalBlocker blocker(it.value());
            it.value()->setChecked(it.key() == window);
        }
        m_titleButton->setText(windowgroupCaption(window));
        // Making one dock current takes that place from the others, so the records of all the
        // docks with a button here are rewritten, not just this one's.
        if (isRecording()) {
            for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
                if (auto *dock = qobject_cast<ZorvanDockWindow *>(it.key()))
                    setPerspectiveStateIndex(
                        mainWindow->perspective(), dock, it.key() == window ? Current : Shown);
        }
        // Hiding falls back to the window made current last, whichever way.
        m_recent.removeAll(window);
        m_recent.prepend(window);
        // Shown, then raised, then focused: the focus goes last, to a window that is already in
        // view.
        showUnlaidOut(window);
        m_stack->raiseWidget(window);
        updateWindowButton(window);
        if (state == Focused)
            window->setFocus(Qt::OtherFocusReason);
    }
    updateEmptyState();
}

void WindowGroup::addWidget(QWidget *window, int state)
{
    if (!window)
        return;
    // Already in this group by its parents: only the state changes, and the window keeps its place
    // in the lists.
    if (of(window) == this) {
        setWidgetState(window, state);
        return;
    }
    // The old group lets go while the window is still in its stack, so it can hide it and raise
    // another. The Hidden it records for a dock is overwritten by the setWidgetState call below.
    if (WindowGroup *previous = of(window)) {
        previous->removeWidget(window);
        window->removeEventFilter(previous);
    }
    window->hide();
    window->setParent(m_stack);
    // The group sizes the window to the whole stack, so it has to sit at the stack's origin.
    window->move(0, 0);
    window->installEventFilter(this);
    // Removed before it is appended, so a window is never listed twice.
    m_members.removeAll(window);
    m_members.append(window);
    if (asEdit(window) && !m_editors.contains(window))
        m_editors.append(window);
    // Windows may be destroyed while they are members (a closed editor).
    connect(window, &QObject::destroyed, this, &WindowGroup::forgetWindow, Qt::UniqueConnection);
    // The new editor counts already, so in mode 1 the second one brings up the switcher button.
    updateTitleButtons();
    setWidgetState(window, state);
    auto *dock = qobject_cast<ZorvanDockWindow *>(window);
    if (dock && isRecording())
        dockSiteHost(mainWindow->perspective(), dock)->setValue(objectName());
}

void WindowGroup::removeWidget(QWidget *window)
{
    // This must come before the window leaves m_members: for a window that is no member,
    // setWidgetState would raise it instead of hiding it.
    setWidgetState(window, Hidden);
    m_members.removeAll(window);
    m_editors.removeAll(window);
    m_recent.removeAll(window);
    if (window)
        disconnect(window, &QObject::destroyed, this, &WindowGroup::forgetWindow);
    // Queued so that the title is worked out after the caller has finished moving the window, as
    // when another group's addWidget takes it over. The call is dropped if this group is destroyed
    // first.
    QMetaObject::invokeMethod(this, &WindowGroup::updateTitleButtons, Qt::QueuedConnection);
}

void WindowGroup::forgetWindow(QObject *object)
{
    // The window is half destroyed: compare pointers only, and leave the
    // stack alone until it has let go of it.
    auto *window = static_cast<QWidget *>(object);
    // A new window can be given the address of the destroyed one and would then look already
    // announced; m_announceDue makes the next updateEmptyState tell the main window anyway.
    if (window == m_announcedWindow) {
        m_announcedWindow = nullptr;
        m_announceDue = true;
    }
    m_members.removeAll(window);
    m_shown.removeAll(window);
    m_editors.removeAll(window);
    m_recent.removeAll(window);
    if (WindowGroupButton *button = m_buttons.take(window))
        button->deleteLater();
    for (auto it = m_ids.begin(); it != m_ids.end();)
        it = it.value() == window ? m_ids.erase(it) : std::next(it);
    // By the time this runs the stack no longer has the window. If it was the visible one, the
    // most recent remaining window is raised; otherwise the visible window stays and only the
    // title and empty state are refreshed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!currentWindow() && !m_recent.isEmpty())
                setWidgetState(m_recent.first(), Current);
            else
                updateEmptyState();
            updateTitleButtons();
        },
        Qt::QueuedConnection);
}

void WindowGroup::createDocumentButton(QWidget *editor)
{
    // An editor that has a button keeps it, so setWidgetState and settingChanged can both ask for
    // one without making a second.
    if (!editor || m_buttons.contains(editor))
        return;
    auto *button = new WindowGroupButton(m_titleBar, editor, "tool-no-background");
    button->setUsesBigPixmap(mainWindow && mainWindow->usesBigPixmaps());
    button->setFills(14, 15, windowgroupCaption(editor));
    m_documentButtonLayout->addWidget(button);
    button->setCheckable(true);
    connect(button, &QAbstractButton::toggled, this, &WindowGroup::buttonToggled);
    // The button shows the short caption and the tip the full path, which tells apart editors with
    // the same file name.
    button->setToolTip(pathText(editor));
    m_buttons.insert(editor, button);
    button->show();
}

QList<QWidget *> WindowGroup::editorsInButtonOrder() const
{
    QList<QWidget *> ordered;
    // Editors with a title bar button come first, in the order on screen, then the rest in
    // m_editors order: with buttons C, A and editors A, B, C the result is C, A, B. In mode 0 no
    // editor has a button, and the result is m_editors as it stands.
    for (int i = 0; i < m_documentButtonLayout->count(); ++i) {
        auto *button = qobject_cast<WindowGroupButton *>(m_documentButtonLayout->itemAt(i)->widget());
        if (button && m_editors.contains(button->target()))
            ordered.append(button->target());
    }
    for (QWidget *editor : m_editors)
        if (!ordered.contains(editor))
            ordered.append(editor);
    return ordered;
}

void WindowGroup::sortEditorsByCaption()
{
    // The comparison is by character code, so "Z.cpp" comes before "a.cpp"; equal captions keep
    // their order.
    std::stable_sort(m_editors.begin(), m_editors.end(), [](QWidget *a, QWidget *b) {
        return windowgroupCaption(a) < windowgroupCaption(b);
    });
    // Moving each button to the end in sorted order sorts the row. From B, A, C: moving A gives B,
    // C, A, moving B gives C, A, B, and moving C gives A, B, C.
    for (QWidget *editor : std::as_const(m_editors)) {
        if (WindowGroupButton *button = m_buttons.value(editor)) {
            m_documentButtonLayout->removeWidget(button);
            m_documentButtonLayout->addWidget(button);
        }
    }
}

void WindowGroup::updateWindowButton(QWidget *window)
{
    WindowGroupButton *button = nullptr;
    // In mode 1 the window's own button is updated, and a null window ends the method. In mode 0
    // the argument is ignored: the title button describes whatever window is visible.
    if (m_documentButtonsMode == 1) {
        button = window ? m_buttons.value(window) : nullptr;
    } else {
        button = m_titleButton;
        window = m_stack->visibleWidget();
    }
    if (!window)
        return;
    if (Edit *edit = asEdit(window)) {
        if (!button)
            return;
        // A modified editor's button gets a fill of its own; the other branch builds the normal
        // one from the palette, so that the mark goes away after saving.
        if (edit->modified()) {
            button->setFills(0x0F02, 0x0F11, windowgroupCaption(window));
        } else {
            ZorvanLinearGradient normal;
            normal.setColorAt(0, palette().color(QPalette::Window));
            normal.m_textColor = palette().color(QPalette::WindowText);
            button->setFills(normal, 14, 13, 14, windowgroupCaption(window));
        }
        button->setToolTip(pathText(window));
        return;
    }
    // For a tool window the title button is updated in both modes, with a caption cut to a fixed
    // length.
    m_titleButton->setFills(14, 15, dockWindowTitle(window));
}

void WindowGroup::updateEmptyState()
{
    // A group that hides when empty also takes the dock widget around it away; the other branch
    // brings both back with the first window shown.
    if (m_shown.isEmpty()) {
        if (m_hideWhenEmpty) {
            hide();
            // A group docked at the window's edge gives its area back.
            if (auto *dock = qobject_cast<QDockWidget *>(parentWidget()))
                dock->hide();
        }
        m_titleButton->setText(tr("Empty Dock"));
        m_titleButton->setToolTip(tr("Empty Dock"));
        m_titleButton->updateGeometry();
    } else {
        // Shows the group and the widgets around it, since one of them may have been hidden while
        // the group was empty. The walk stops at a HUD and before the top-level window, which is
        // never shown from here.
        showUnlaidOut(this);
        for (QWidget *w = parentWidget(); w && w->parentWidget() && !qobject_cast<HUD *>(w);
             w = w->parentWidget())
            showUnlaidOut(w);
    }
    showEmptyPlaceholder();
    updateContextStrip();
    // The main window's status bar describes what its main editor group
    // shows, also while no editor has the focus to say it changed. A window
    // that is going (its children with it) is no ZorvanWindow any more.
    const QWidget *current = currentWindow();
    if (current != m_announcedWindow || m_announceDue) {
        // Noted before the call, so that a nested updateEmptyState with the same window does not
        // announce it again.
        m_announcedWindow = current;
        m_announceDue = false;
        // Only the group that serves as the main editor group reports; in any other group the
        // change is noted and nothing is called.
        auto *owner = qobject_cast<ZorvanWindow *>(window());
        if (owner && owner->mainEditorGroup() == this)
            owner->updateGUI(nullptr);
    }
}

void WindowGroup::setEmptyHint(const QString &hint)
{
    m_emptyHint = hint;
    showEmptyPlaceholder();
}

void WindowGroup::showEmptyPlaceholder()
{
    // A tool group hides when empty; the edit area stays, and an empty edit
    // area says so rather than showing a title bar that names no window.
    const bool placeholder = m_shown.isEmpty() && !m_hideWhenEmpty;
    if (placeholder)
        m_emptyPlaceholder->setText(m_emptyHint.isEmpty()
                                        ? tr("No open documents")
                                        : tr("No open documents") + QLatin1String("\n\n") + m_emptyHint);
    // The placeholder and the stack are never visible together, so the one that shows gets the
    // stretching space of the column.
    m_emptyPlaceholder->setVisible(placeholder);
    m_stack->setVisible(!placeholder);
    // The title bar needs both a window to name and its option on; settingChanged comes back here,
    // through updateEmptyState, when the option changes.
    m_titleBar->setVisible(!placeholder && optionOn(&EnvironmentSettings::dockTitles, true));
}

void WindowGroup::updateContextStrip()
{
    QWidget *current = m_stack->visibleWidget();
    QString name;
    // The classes are tested by name. A diff document gets its strip whatever the toolbar option
    // says; a code editor gets one only while the option is on.
    if (current && current->inherits("DiffDocument")) {
        name = QStringLiteral("DiffStrip");
    } else if (current && current->inherits("CodeEdit")
        && optionOn(&EnvironmentSettings::editorToolbar, true)) {
        // The suffix is all that follows the first dot: "index.html" gives "html" and so
        // HTMLStrip. This is tested before the debug context, so such a file keeps its strip while
        // debugging.
        const QString suffix = QFileInfo(pathText(current)).completeSuffix();
        if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
            name = QStringLiteral("HTMLStrip");
        else if (mainWindow && mainWindow->hasDebugContext())
            name = QStringLiteral("DebugStrip");
        else
            name = QStringLiteral("StandardStrip");
    }
    // No strip for this window: an existing strip stack is hidden, but none is made just to be
    // hidden.
    if (name.isEmpty()) {
        if (m_contextStripStack)
            m_contextStripStack->hide();
        return;
    }
    // A reference into the map, so the assignment below fills the entry. A strip is built the
    // first time its name comes up in this group and reused afterwards.
    WidgetStrip *&strip = m_contextStrips[name];
    if (!strip) {
        strip = new WidgetStrip(contextStripStack(), "ContextStrip");
        if (strip->layout())
            strip->layout()->setContentsMargins(1, 1, 1, 1);
        if (mainWindow)
            mainWindow->fillContextStrip(strip, name);
        // The member can be used directly from here on, because contextStripStack() made the stack
        // when the first strip was built.
        m_contextStripStack->addWidget(strip);
    }
    m_contextStripStack->setCurrentWidget(strip);
    m_contextStripStack->show();
}

void WindowGroup::applyPerspective(const QString &perspective)
{
    if (!dockWindows)
        return;
    // Cleared again also when a window's defaults throw, or every later move
    // would go unrecorded.
    const QScopedValueRollback<bool> applying(applyingPerspective, true);
    for (ZorvanDockWindow *dock : std::as_const(*dockWindows)) {
        // A dock recorded for another group is left to that group's own call.
        if (dockSiteHost(perspective, dock)->value() != objectName())
            continue;
        const int state = perspectiveStateIndex(perspective, dock);
        // A hidden dock also has its toggle action switched off. The action's signals are blocked
        // so that its mark changes without the action running.
        if (state == Hidden) {
            dock->hide();
            if (Q3Action *action = dock->toggleAction()) {
                const QSignalBlocker blocker(action);
                action->setOn(false);
            }
        }
        // Hidden docks are added too: they become members without a button, and a later
        // setWidgetState can show them here.
        addWidget(dock, state);
    }
}

bool WindowGroup::isUsedInPerspective(const QString &perspective) const
{
    if (!dockWindows)
        return false;
    // A shown editor keeps the group in use under any perspective, since editors are not recorded
    // in one.
    if (std::any_of(m_shown.cbegin(), m_shown.cend(), [](QWidget *w) { return asEdit(w); }))
        return true;
    // Only the recorded host counts, so a dock that the perspective keeps hidden still makes this
    // group used.
    return std::any_of(dockWindows->cbegin(), dockWindows->cend(), [&](ZorvanDockWindow *dock) {
        return dockSiteHost(perspective, dock)->value() == objectName();
    });
}

void WindowGroup::windowForward()
{
    if (m_shown.isEmpty())
        return;
    // Wraps round at the end: with three windows, index 2 goes to (2 + 1) % 3 = 0. When the
    // visible window is not among the shown ones, the first is taken. The test above keeps the
    // size from being zero here.
    const int index = indexOf(m_stack->visibleWidget());
    setWidgetState(m_shown.at(index < 0 ? 0 : (index + 1) % m_shown.size()), Current);
}

void WindowGroup::windowBack()
{
    const int index = indexOf(m_stack->visibleWidget());
    // An empty group ends here too, as nothing is found in an empty list.
    if (index < 0)
        return;
    // From index 0 it goes to the last window: with three shown, to index 2.
    setWidgetState(m_shown.at(index == 0 ? m_shown.size() - 1 : index - 1), Current);
}

void WindowGroup::showWidget(QWidget *window, bool andFocus)
{
    setWidgetState(window, andFocus ? Focused : Current);
}

void WindowGroup::showWidget(QWidget *window)
{
    setWidgetState(window, Current);
}

void WindowGroup::hideWidget(QWidget *window)
{
    setWidgetState(window, Hidden);
}

void WindowGroup::showDockToolbars()
{
    setDockToolbarsShown(true);
}

void WindowGroup::hideDockToolbars()
{
    setDockToolbarsShown(false);
}

void WindowGroup::singleDocumentButton()
{
    // Only the option is written; the buttons change in settingChanged, once the group hears of
    // the new value.
    setOptionText(environmentOption(&EnvironmentSettings::documentButtons), QStringLiteral("0"));
}

void WindowGroup::multipleDocumentButtons()
{
    setOptionText(environmentOption(&EnvironmentSettings::documentButtons), QStringLiteral("1"));
}

void WindowGroup::toggleDockTitles()
{
    // An option never set counts as on, so the first toggle turns the titles off.
    PropertyValue *option = environmentOption(&EnvironmentSettings::dockTitles);
    if (option)
        option->setValue(!optionFlag(option, true));
}

void WindowGroup::closeActive()
{
    QWidget *current = m_stack->visibleWidget();
    if (!current)
        return;
    // An editor is closed and may refuse; a tool window is only hidden and stays a member, ready
    // to be shown again.
    if (asEdit(current))
        current->close();
    else
        setWidgetState(current, Hidden);
}

void WindowGroup::closeAllWindows()
{
    // A copy, because closing and hiding change m_shown during the loop. Guarded pointers turn
    // null when a window is destroyed along with an earlier one, and those are skipped.
    const QList<QPointer<QWidget>> shown(m_shown.cbegin(), m_shown.cend());
    for (const QPointer<QWidget> &window : shown) {
        if (!window)
            continue;
        if (asEdit(window)) {
            // An editor kept open (its unsaved edits' question cancelled)
            // stops the rest, as closing several windows does.
            if (!window->close())
                return;
        } else {
            setWidgetState(window, Hidden);
        }
    }
}

void WindowGroup::windowMenuActivated(int index)
{
    // The index counts in the order of m_shown; one outside the list is ignored.
    if (index >= 0 && index < m_shown.size())
        setWidgetState(m_shown.at(index), Current);
}

void WindowGroup::buttonToggled(bool on)
{
    // sender() is set only when a button's signal makes the call; a direct call does nothing.
    auto *button = qobject_cast<WindowGroupButton *>(sender());
    if (!button)
        return;
    if (on) {
        setWidgetState(button->target(), Current);
        return;
    }
    // The current window's button cannot be switched off by itself: it is checked again, with
    // signals blocked so that this does not arrive here as another toggle.
    const QSignalBlocker blocker(button);
    button->setChecked(true);
}

void WindowGroup::toggleToolbar()
{
    auto *dock = qobject_cast<ZorvanDockWindow *>(m_stack->visibleWidget());
    if (!dock || !dock->hasDockToolbar())
        return;
    if (dock->dockToolbar()->isVisible())
        dock->hideToolbar();
    else
        dock->showToolbar();
}

void WindowGroup::widgetRaised(QWidget *window)
{
    if (!window)
        return;
    // Only notes the window as the latest and gives it the focus; the stack is not touched.
    m_recent.removeAll(window);
    m_recent.prepend(window);
    window->setFocus(Qt::OtherFocusReason);
}

void WindowGroup::hideEditorToolbar()
{
    // The option is not this editor's own: updateContextStrip reads it for whichever CodeEdit is
    // current.
    if (m_stack->visibleWidget() && m_stack->visibleWidget()->inherits("CodeEdit"))
        setOptionText(environmentOption(&EnvironmentSettings::editorToolbar), QStringLiteral("No"));
}

void WindowGroup::showEditorToolbar()
{
    if (m_stack->visibleWidget() && m_stack->visibleWidget()->inherits("CodeEdit"))
        setOptionText(
            environmentOption(&EnvironmentSettings::editorToolbar), QStringLiteral("Yes"));
}

void WindowGroup::windowMenuAboutToShow()
{
    ZorvanPopupMenu *menu = windowMenu();
    // Entries the menu made itself are deleted by this; the main window's own actions are only
    // taken out and can be added again.
    menu->clear();
    QWidget *current = m_stack->visibleWidget();
    const QList<QAction *> actions
        = mainWindow ? mainWindow->groupWindowMenuActions(current) : QList<QAction *>();
    // A null entry in the list stands for a separator.
    for (QAction *action : actions) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    // A code editor's toolbar is the group's context strip, a dock's is its own, so the two
    // entries call different objects. What is visible now decides between hiding and showing.
    if (current && current->inherits("CodeEdit")) {
        menu->addSeparator();
        if (m_contextStripStack && m_contextStripStack->isVisible())
            menu->insertItem(tr("Hide Toolbar"), this, &WindowGroup::hideEditorToolbar);
        else
            menu->insertItem(tr("Show Toolbar"), this, &WindowGroup::showEditorToolbar);
    } else if (auto *dock = qobject_cast<ZorvanDockWindow *>(current);
               dock && dock->hasDockToolbar()) {
        menu->addSeparator();
        if (dock->dockToolbar()->isVisible())
            menu->insertItem(tr("Hide Toolbar"), dock, &ZorvanDockWindow::hideToolbar);
        else
            menu->insertItem(tr("Show Toolbar"), dock, &ZorvanDockWindow::showToolbar);
    }
    // The flag asks for the action that leads to the other mode: true in mode 0, to offer a button
    // for each editor.
    if (QAction *modeAction
        = mainWindow ? mainWindow->documentButtonsAction(m_documentButtonsMode != 1) : nullptr) {
        menu->addSeparator();
        menu->addAction(modeAction);
    }
    // Comes last so that it covers all the entries added above.
    ZorvanPopupMenu::removeAccels(menu);
}

void WindowGroup::allFilesMenuAboutToShow()
{
    ZorvanPopupMenu *switcher = allFilesMenu();
    // This also deletes the previous QWidgetAction and the panel it owns, so that panels do not
    // pile up from one opening to the next.
    switcher->clear();
    m_ids.clear();
    auto *panel = new QWidget(switcher);
    panel->setBackgroundRole(QPalette::Base);
    panel->setAutoFillBackground(true);
    auto *columns = new QHBoxLayout(panel);
    columns->setContentsMargins(5, 5, 5, 5);
    columns->setSpacing(5);
    if (m_editors.isEmpty()) {
        columns->addSpacing(30);
        columns->addWidget(new QLabel(tr("No editors"), panel));
        columns->addSpacing(30);
    } else {
        // A copy is sorted, leaving m_editors in its own order. Because the editors are then
        // handed out in sorted order, each column is sorted too, and std::map puts the columns in
        // the order of their headings.
        QList<QWidget *> sorted = m_editors;
        std::stable_sort(sorted.begin(), sorted.end(),
            [](QWidget *a, QWidget *b) { return windowgroupCaption(a) < windowgroupCaption(b); });
        std::map<QString, QList<QWidget *>> byType;
        for (QWidget *editor : std::as_const(sorted)) {
            const QString text = windowgroupCaption(editor);
            // For "main.cpp" the dot is at 4 and the extension is "cpp"; "Makefile" has none, and
            // the empty extension is looked up like any other.
            const int dot = int(text.lastIndexOf(QLatin1Char('.')));
            const QString extension = dot < 0 ? QString() : text.mid(dot + 1);
            byType[fileTypeNames.value(extension, tr("(Other Files)"))].append(editor);
        }
        bool first = true;
        for (const auto &[typeName, editors] : byType) {
            // Separators go between columns, so the first column has none before it.
            if (!first) {
                auto *separator = new WidgetSeparator(WidgetSeparator::Vertical, 3, panel);
                separator->setFixedWidth(3);
                columns->addWidget(separator);
            }
            first = false;
            auto *column = new QVBoxLayout;
            auto *heading = new ZorvanLabel(typeName, panel, "SwitchHeading");
            column->addWidget(heading);
            column->addSpacing(5);
            for (QWidget *editor : editors) {
                auto *button = new WindowButton(panel, editor);
                button->setAutoRaise(true);
                if (const QPixmap *dot = greyDotPixmap())
                    button->setIcon(*dot);
                button->setText(windowgroupCaption(editor));
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                button->setToolTip(pathText(editor));
                connect(button, &QAbstractButton::clicked, this, &WindowGroup::windowButtonClicked);
                column->addWidget(button);
            }
            // The stretch keeps a short column's buttons at the top when another column is longer.
            column->addStretch(100);
            columns->addLayout(column);
        }
    }
    auto *entry = new QWidgetAction(switcher);
    // The action owns the panel from here on.
    entry->setDefaultWidget(panel);
    switcher->addAction(entry);
}

void WindowGroup::allFilesMenuActivated(int id)
{
    if (QWidget *window = m_ids.value(id))
        setWidgetState(window, Current);
}

void WindowGroup::windowButtonClicked()
{
    auto *button = qobject_cast<WindowButton *>(sender());
    if (!button)
        return;
    // Goes through the main window's focusWindow rather than setWidgetState of this group.
    if (mainWindow && button->target())
        mainWindow->focusWindow(button->target());
    // The button sits in a panel inside the menu, and a click on it does not close the menu as
    // choosing an ordinary entry does.
    if (m_allFilesMenu)
        m_allFilesMenu->close();
}

void WindowGroup::settingChanged(const QString &key)
{
    // updateEmptyState ends up in showEmptyPlaceholder, which decides whether the title bar shows.
    if (isOptionKey(key, &EnvironmentSettings::dockTitles)) {
        updateEmptyState();
    } else if (isOptionKey(key, &EnvironmentSettings::documentButtons)) {
        const int mode
            = optionNumber(environmentOption(&EnvironmentSettings::documentButtons), 0) == 1 ? 1
                                                                                             : 0;
        // A change from 0 to 2, say, is no change of mode, as both count as 0.
        if (mode == m_documentButtonsMode)
            return;
        m_documentButtonsMode = mode;
        if (mode == 1) {
            // Members that are hidden get a button here too, as the loop goes over m_editors and
            // not m_shown.
            for (QWidget *editor : std::as_const(m_editors)) {
                createDocumentButton(editor);
                updateWindowButton(editor);
            }
            // The new buttons start unchecked; setting the state again checks the current window's
            // one.
            if (QWidget *current = m_stack->visibleWidget())
                setWidgetState(current, Current);
        } else {
            // Only the editors' buttons are taken out of m_buttons; those of the tool windows stay
            // in the bar below.
            for (QWidget *editor : std::as_const(m_editors))
                if (WindowGroupButton *button = m_buttons.take(editor))
                    delete button;
        }
        updateTitleButtons();
    } else if (isOptionKey(key, &EnvironmentSettings::editorToolbar)) {
        updateContextStrip();
    }
}

void WindowGroup::updateTitleButtons()
{
    if (m_documentButtonsMode == 1) {
        // The switcher's menu comes with the first time it shows: the
        // button draws its menu mark only while it has one.
        if (m_editors.size() >= 2) {
            if (!documentSwitchButton()->menu())
                m_documentSwitchButton->setMenu(allFilesMenu());
            m_documentSwitchButton->show();
        } else if (m_documentSwitchButton) {
            m_documentSwitchButton->hide();
        }
        // In mode 1 the editors' own buttons name them, so the title button is needed only while
        // there are no editors.
        m_titleButton->setVisible(m_editors.isEmpty());
    } else {
        m_titleButton->show();
        if (m_documentSwitchButton)
            m_documentSwitchButton->hide();
    }
    // With a null window this refreshes the title button in mode 0 and does nothing in mode 1.
    updateWindowButton(nullptr);
}

void WindowGroup::dragTimerTimeout() { }

bool WindowGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stack) {
        // By the time the Resize event arrives, the stack's size() is already the new one.
        if (event->type() == QEvent::Resize && m_stack->visibleWidget())
            m_stack->visibleWidget()->resize(m_stack->size());
        return QFrame::eventFilter(watched, event);
    }
    // A caption changes on "save as": the window's button follows.
    if (event->type() == QEvent::WindowTitleChange) {
        auto *window = static_cast<QWidget *>(watched);
        // In mode 0 an editor has no button, and only the title button below can change. An
        // editor's tip is its path and not its caption, so it is left to updateWindowButton.
        if (WindowGroupButton *button = m_buttons.value(window)) {
            button->setText(windowgroupCaption(window));
            if (!asEdit(window))
                button->setToolTip(windowgroupCaption(window));
        }
        if (window == m_stack->visibleWidget())
            updateWindowButton(window);
    }
    return QFrame::eventFilter(watched, event);
}

QString dockWindowTitle(const QWidget *window)
{
    const QString text = windowgroupCaption(window);
    // A title of 30 characters stays whole; one of 31 becomes its first 27 and three dots, 30
    // again.
    return text.size() > 30 ? text.left(27) + QStringLiteral("...") : text;
}
