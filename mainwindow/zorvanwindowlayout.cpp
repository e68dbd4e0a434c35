// The main window's layout: window groups on dock widgets and in the
// central splitter, and perspectives.
#include "mainwindow/zorvanwindow.h"

#include "gui/busycursor.h"
#include "gui/edit.h"
#include "gui/images/imagecatalogue.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvansplitter.h"
#include "mainwindow/deferredwindow.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/hud.h"
#include "mainwindow/perspectiverecords.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvandockwindow.h"
#include "project/projectsystem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QShowEvent>
#include <QToolButton>

void ZorvanWindow::addWindowGroup(WindowGroup *group, Qt::DockWidgetArea area)
{
    if (!group)
        return;
    if (group->objectName().contains(QLatin1String("Edit"))) {
        if (!m_editSplitter) {
            m_editSplitter = new ZorvanSplitter(this, "EditSplitter");
            m_editSplitter->setKeyed(true);
            m_editSplitter->setChildrenCollapsible(false);
            setCentralWidget(m_editSplitter);
        }
        m_editSplitter->addWidget(group);
        return;
    }
    auto *dock = new QDockWidget(this);
    dock->setObjectName(group->objectName());
    dock->setWindowTitle(group->objectName());
    {
        // The dock shows the group and its title bar as it takes them; while
        // the window is hidden they are laid out when it shows.
        const HeldLayout heldGroup(group);
        const HeldLayout heldTitle(group->titleBar());
        dock->setWidget(group);
        dock->setTitleBarWidget(group->titleBar());
    }
    m_groupDocks.insert(group, dock);
    addDockWidget(area, dock);
    group->setHideWhenEmpty(true);
    group->updateEmptyState();
}

QDockWidget *ZorvanWindow::dockOf(WindowGroup *group) const
{
    return m_groupDocks.value(group);
}

WindowGroup *ZorvanWindow::windowGroupOf(const QWidget *widget) const
{
    return WindowGroup::of(widget);
}

QStringList ZorvanWindow::builtInPerspectives()
{
    return { QStringLiteral("Welcome"), QStringLiteral("Standard"), QStringLiteral("Debug") };
}

QStringList ZorvanWindow::perspectives() const
{
    QStringList names = builtInPerspectives();
    if (PropertyValue *own = environmentOption(&EnvironmentSettings::userPerspectives))
        names += own->toStringList();
    return names;
}

void ZorvanWindow::saveSplitterStates()
{
    // Before the first switch there is no perspective to keep sizes for.
    if (m_perspective.isEmpty())
        return;
    for (ZorvanSplitter *splitter : findChildren<ZorvanSplitter *>())
        splitter->saveState(m_perspective);
    dockLayoutRecord(m_perspective)->setValue(QString::fromLatin1(saveState().toBase64()));
}

void ZorvanWindow::applyDockLayout(const QString &perspective)
{
    const QByteArray layout
        = QByteArray::fromBase64(dockLayoutRecord(perspective)->value().toLatin1());
    if (!layout.isEmpty())
        restoreState(layout);
    m_dockLayoutStored = !layout.isEmpty();
    // The arrangement holds areas and sizes; whether a group shows is its own.
    for (WindowGroup *group : std::as_const(windowGroups))
        if (m_groupDocks.contains(group))
            group->updateEmptyState();
    if (!layout.isEmpty())
        return;
    // Nothing stored for the perspective: each shown dock opens at the size
    // its group asks for (its current window's size hint), across the edge
    // it is docked at, rather than at what the area had left over. Sizes
    // given while the window is hidden are lost when it is laid out; the
    // first show gives them again.
    openDocksAtHints();
}

void ZorvanWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce || event->spontaneous())
        return;
    m_shownOnce = true;
    if (!m_dockLayoutStored)
        openDocksAtHints();
}

void ZorvanWindow::openDocksAtHints()
{
    // The groups' own layouts (tab rows shown or hidden above) settle first,
    // and each group asks again what its window asks for: a window whose
    // hint grew while it was hidden (the Output window when a log is
    // attached) told no layout, and the group's would answer from before.
    for (auto it = m_groupDocks.cbegin(); it != m_groupDocks.cend(); ++it)
        it.key()->widgetStack()->updateGeometry();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QList<QDockWidget *> sideDocks, edgeDocks;
    QList<int> widths, heights;
    for (auto it = m_groupDocks.cbegin(); it != m_groupDocks.cend(); ++it) {
        QDockWidget *dock = it.value();
        if (!dock || dock->isHidden() || dock->isFloating())
            continue;
        const QSize hint = dock->sizeHint();
        switch (dockWidgetArea(dock)) {
        case Qt::LeftDockWidgetArea:
        case Qt::RightDockWidgetArea:
            sideDocks << dock;
            widths << hint.width();
            break;
        case Qt::TopDockWidgetArea:
        case Qt::BottomDockWidgetArea:
            edgeDocks << dock;
            heights << hint.height();
            break;
        default:
            break;
        }
    }
    if (!sideDocks.isEmpty())
        resizeDocks(sideDocks, widths, Qt::Horizontal);
    if (!edgeDocks.isEmpty())
        resizeDocks(edgeDocks, heights, Qt::Vertical);
}

void ZorvanWindow::discardUnusedHuds()
{
    const QStringList names = perspectives();
    for (HUD *hud : QList<HUD *>(huds)) {
        const bool used
            = std::any_of(hud->groups().cbegin(), hud->groups().cend(), [&](WindowGroup *group) {
                  return std::any_of(names.cbegin(), names.cend(),
                      [&](const QString &name) { return group->isUsedInPerspective(name); });
              });
        if (!used) {
            hud->discard();
            hud->deleteLater();
        }
    }
}

void ZorvanWindow::addPerspectiveButton(QToolButton *button)
{
    if (!button)
        return;
    button->setCheckable(true);
    m_perspectiveButtons.insert(button->text(), button);
    connect(button, &QToolButton::clicked, this, qOverload<>(&ZorvanWindow::setPerspective));
}

void ZorvanWindow::setPerspectiveComboBox(QComboBox *box)
{
    m_perspectiveComboBox = box;
}

ZorvanPopupMenu *ZorvanWindow::activePerspectiveMenu()
{
    if (!m_activePerspectiveMenu) {
        m_activePerspectiveMenu = new ZorvanPopupMenu(this);
        connect(m_activePerspectiveMenu, &QMenu::aboutToShow, this,
            &ZorvanWindow::activePerspectiveMenuAboutToShow);
    }
    return m_activePerspectiveMenu;
}

QWidget *ZorvanWindow::focusedGroupWindow() const
{
    WindowGroup *group = WindowGroup::of(QApplication::focusWidget());
    return group ? group->currentWindow() : nullptr;
}

void ZorvanWindow::setPerspective(const QString &name)
{
    const BusyCursor busy;
    if (name == m_perspective || !m_displayEnabled)
        return;
    const QPointer<QWidget> focus = QApplication::focusWidget();
    setDisplayEnabled(false);
    try {
        for (const QPointer<QToolButton> &button : std::as_const(m_perspectiveButtons))
            if (button)
                button->setChecked(false);
        if (QToolButton *button = m_perspectiveButtons.value(name))
            button->setChecked(true);
        saveSplitterStates();
        m_perspective = name;
        if (m_perspectiveComboBox)
            m_perspectiveComboBox->setCurrentText(name);
        if (dockWindows) {
            for (WindowGroup *group : QList<WindowGroup *>(windowGroups))
                group->applyPerspective(name);
            for (QWidget *toolbar : findChildren<QWidget *>())
                if (toolbar->inherits("ZorvanToolBar") && !toolbar->windowTitle().isEmpty())
                    applyToolbarPerspective(toolbar, name);
        }
        for (ZorvanSplitter *splitter : findChildren<ZorvanSplitter *>())
            splitter->loadState(name);
        applyDockLayout(name);
        for (HUD *hud : QList<HUD *>(huds))
            hud->applyPerspective(name);
    } catch (...) {
        setDisplayEnabled(true);
        throw;
    }
    setDisplayEnabled(true);
    QWidget *editor = trackedFocusWidget();
    if (!qobject_cast<Edit *>(editor))
        editor = focusedGroupWindow();
    if (!qobject_cast<Edit *>(editor))
        editor = nullptr;
    refreshWindowActions(editor);
    updateGUI(nullptr);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void ZorvanWindow::resetPerspective()
{
    const QString name = m_perspective;
    if (name.isEmpty() || !m_displayEnabled)
        return;
    if (environmentSettings) {
        environmentSettings->removeMatching(QStringLiteral("Environment/*/Perspectives/") + name
                                            + QStringLiteral("/*"));
        environmentSettings->removeMatching(QStringLiteral("Environment/*/Perspectives/") + name);
    }
    // Without a current perspective nothing is saved before the switch, so
    // the defaults are what it applies.
    m_perspective.clear();
    setPerspective(name);
}

void ZorvanWindow::setPerspective()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button)
        return;
    const QString previous = m_perspective;
    const QString name = button->text();
    setPerspective(name);
    const auto enabledAction = [this](const char *actionName) {
        // The action holder's actions are the window's own children.
        auto *action = findChild<QAction *>(QLatin1String(actionName), Qt::FindDirectChildrenOnly);
        return action && action->isEnabled();
    };
    if (name == QLatin1String("Welcome")) {
        if (QWidget *dashboard = dashboardWindow())
            showWindow(dashboard);
    } else if (name == QLatin1String("Debug") && previous != QLatin1String("Debug")) {
        if (enabledAction("debugStepOver"))
            debugStepOverClicked();
    } else if (name == QLatin1String("Standard")) {
        if (enabledAction("debugStop"))
            debugStopClicked();
    }
}

void ZorvanWindow::activePerspectiveMenuAboutToShow()
{
    ZorvanPopupMenu *menu = activePerspectiveMenu();
    menu->clear();
    const QPixmap *monitor = monitorPixmap();
    for (const QString &name : perspectives()) {
        const int id = menu->insertItem(name, this, &ZorvanWindow::activePerspectiveSelected);
        if (monitor)
            menu->findActionForId(id)->setIcon(QIcon(*monitor));
        menu->setItemChecked(id, name == m_perspective);
    }
}

void ZorvanWindow::activePerspectiveSelected(int id)
{
    if (m_activePerspectiveMenu)
        setPerspective(m_activePerspectiveMenu->text(id));
}

void ZorvanWindow::viewToggleDocks()
{
    QWidget *editor = currentCodeEdit(1);
    const QString hideDocks = QStringLiteral("Hide Docks");
    if (m_perspective != hideDocks && m_perspectiveButtons.value(hideDocks))
        setPerspective(hideDocks);
    else if (hasDebugContext())
        setPerspective(QStringLiteral("Debug"));
    else if (projectSystem && projectSystem->solution())
        setPerspective(QStringLiteral("Standard"));
    else
        setPerspective(QStringLiteral("Welcome"));
    if (editor)
        focusWindow(editor);
}

WindowGroup *ZorvanWindow::placeWindow(QWidget *window)
{
    if (WindowGroup *group = WindowGroup::of(window))
        return group;
    // Only tool windows are placed here: an editor is placed as it opens.
    auto *dock = qobject_cast<ZorvanDockWindow *>(window);
    if (!dock)
        return nullptr;
    // A window made on first use was not there when the perspective was
    // applied: it goes where the perspective (or its own default) puts it.
    const QString named = m_perspective.isEmpty() ? defaultDockSiteHost(dock, m_perspective)
                                                  : dockSiteHost(m_perspective, dock)->value();
    WindowGroup *target = nullptr;
    if (!named.isEmpty())
        for (WindowGroup *group : std::as_const(windowGroups))
            if (group->objectName() == named && group->window() == this) {
                target = group;
                break;
            }
    // Else a group the user sees beside the editors: the one docked along
    // the bottom, any docked one, and without docks the editors' own.
    // (In the order the groups were made, so the choice does not vary.)
    for (int pass = 0; pass < 2 && !target; ++pass)
        for (WindowGroup *group : std::as_const(windowGroups)) {
            QDockWidget *groupDock = m_groupDocks.value(group);
            if (groupDock && (pass == 1 || dockWidgetArea(groupDock) == Qt::BottomDockWidgetArea)) {
                target = group;
                break;
            }
        }
    if (!target)
        target = mainEditorGroup();
    if (target)
        target->addWidget(window, WindowGroup::Hidden);
    return target;
}

void ZorvanWindow::growDockToHint(WindowGroup *group)
{
    QDockWidget *dock = m_groupDocks.value(group);
    // Sizes given while the window is hidden are lost when it is laid out;
    // the first show opens every dock at its hint anyway.
    if (!dock || !isVisible() || dock->isHidden() || dock->isFloating())
        return;
    // The group asks what its new current window asks for once its own
    // layout has heard of the change.
    group->widgetStack()->updateGeometry();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize hint = dock->sizeHint();
    switch (dockWidgetArea(dock)) {
    case Qt::LeftDockWidgetArea:
    case Qt::RightDockWidgetArea:
        if (dock->width() < hint.width())
            resizeDocks({ dock }, { hint.width() }, Qt::Horizontal);
        break;
    case Qt::TopDockWidgetArea:
    case Qt::BottomDockWidgetArea:
        if (dock->height() < hint.height())
            resizeDocks({ dock }, { hint.height() }, Qt::Vertical);
        break;
    default:
        break;
    }
}

// A window the program brings up in front of another (find results over
// the build's output) gets at least the room it asks for: a dock sized for
// the group's other windows may leave it a cut row. A window that was in
// front already keeps the size the user gave its dock, and so does one
// shown by its group's button.
void ZorvanWindow::focusWindow(QWidget *window)
{
    if (WindowGroup *group = placeWindow(window)) {
        const DeferredWindow *standIn = DeferredWindow::holding(window);
        const bool inFront = group->currentWindow() == (standIn ? standIn : window);
        group->setWidgetState(window, WindowGroup::Focused);
        if (!inFront)
            growDockToHint(group);
    }
}

void ZorvanWindow::showWindow(QWidget *window)
{
    if (WindowGroup *group = placeWindow(window)) {
        const DeferredWindow *standIn = DeferredWindow::holding(window);
        const bool inFront = group->currentWindow() == (standIn ? standIn : window);
        group->setWidgetState(window, WindowGroup::Current);
        if (!inFront)
            growDockToHint(group);
    }
}

void ZorvanWindow::updateGUI(QWidget *) { }

void ZorvanWindow::debugStepOverClicked() { }

void ZorvanWindow::debugStopClicked() { }

QList<QAction *> ZorvanWindow::groupWindowMenuActions(QWidget *)
{
    return {};
}

QAction *ZorvanWindow::documentButtonsAction(bool)
{
    return nullptr;
}

void ZorvanWindow::fillContextStrip(WidgetStrip *strip, const QString &name)
{
    if (guiBuilder && strip)
        guiBuilder->populate(strip, name);
}
