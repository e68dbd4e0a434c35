// The neutral answers of the main window to the project window; the host
// program overrides them with its editors, debugger and package manager.
#include "mainwindow/zorvanwindow.h"

#include "gui/zorvanpopupmenu.h"
#include "mainwindow/tool.h"
#include "mainwindow/windowgroup.h"

#include <QApplication>

Edit *ZorvanWindow::openFile(const Path &file, const QString &)
{
    return openFile(file, 0);
}

void ZorvanWindow::editFile(const Path &, bool) { }

void ZorvanWindow::runFile(const Path &) { }

void ZorvanWindow::runScript(const Path &, const QString &) { }

bool ZorvanWindow::externalEditorSpecified()
{
    return false;
}

void ZorvanWindow::openWithExternalEditor(const Path &) { }

// Aims every user tool at the target and lists those that apply to it.
void ZorvanWindow::setContextProject(ProjectElement *element)
{
    QMenu *menu = toolsContextMenu();
    menu->clear();
    for (Tool *tool : tools()) {
        tool->setTarget(element, buildConfiguration());
        if (tool->isEnabled())
            tool->addTo(menu);
    }
}

void ZorvanWindow::setContextLocation(const Bookmark &location)
{
    QMenu *menu = toolsContextMenu();
    menu->clear();
    for (Tool *tool : tools()) {
        tool->setTarget(location);
        if (tool->isEnabled())
            tool->addTo(menu);
    }
}

QMenu *ZorvanWindow::toolsContextMenu()
{
    if (!m_toolsContextMenu)
        m_toolsContextMenu = new ZorvanPopupMenu(this);
    return m_toolsContextMenu;
}

void ZorvanWindow::activeProjectChanged(ProjectElement *) { }

void ZorvanWindow::clearAndShowBuildLog() { }

void ZorvanWindow::resetDebugState()
{
    // Passing through Reset makes every debug command look at the state
    // again; a window already in Reset ends idle.
    const int before = m_debugState;
    m_debugState = Reset;
    setDebugState(before == Reset ? Idle : before);
}

void ZorvanWindow::updateDebugActions() { }

QAction *ZorvanWindow::commandMadeOnUse(const char *)
{
    return nullptr;
}

void ZorvanWindow::makeCommandsMadeOnUse() { }

void ZorvanWindow::checkPackageDependencies() { }

WindowGroup *ZorvanWindow::currentWindowGroup()
{
    // The group holding the focus; while a dialog, a menu or a window
    // outside the groups has it, the group that held it last.
    if (WindowGroup *focused = WindowGroup::of(QApplication::focusWidget()))
        return focused;
    return qobject_cast<WindowGroup *>(m_lastActiveGroup);
}

void ZorvanWindow::focusWindowGroup(WindowGroup *) { }
