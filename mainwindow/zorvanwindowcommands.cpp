// The main window's commands on windows and on the layout as a whole: show,
// hide, focus and close windows, mirror the layout, full screen and the
// reset of every window setting.
#include "mainwindow/zorvanwindow.h"

#include "foundation/productidentity.h"
#include "gui/edit.h"
#include "gui/images/imagecatalogue.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/windowswindow.h"
#include "mainwindow/zorvandockwindow.h"
#include "mainwindow/zorvanstatusbar.h"
#include "settings/environmentsettings.h"

#include <QApplication>
#include <QMenuBar>
#include <QSet>

// Carries out the main window's commands on single windows and on the whole layout. Showing,
// hiding and toggling go through the WindowGroup that holds a window, and the other commands here
// reuse showWindow, hideWindow and focusWindow rather than setting group state themselves.
// Mirroring moves each dock to the group whose object name has the opposite side. Both ways out of
// full screen share the helpers that drop the extra menu item and bring back the status bar. The
// settings reset asks first, then clears the stored keys and quits.
void ZorvanWindow::showWindow(QWidget *window, bool andFocus)
{
    if (andFocus)
        focusWindow(window);
    else
        showWindow(window);
}

// A window that belongs to no group is left as it is.
void ZorvanWindow::hideWindow(QWidget *window)
{
    if (WindowGroup *group = windowGroupOf(window))
        group->setWidgetState(window, WindowGroup::Hidden);
}

void ZorvanWindow::toggleWindow(QWidget *window)
{
    // The group comes from placeWindow here, while hideWindow only looks one up; without a group
    // there is no state to toggle.
    WindowGroup *group = placeWindow(window);
    if (!group)
        return;
    if (group->shownWindows().contains(window))
        hideWindow(window);
    else
        showWindow(window);
}

void ZorvanWindow::focusEdit(Edit *edit)
{
    // The editor's widget is found among the open ones: Edit's type
    // information lives with the editors, above this level.
    if (!edit)
        return;
    // An editor that is not in editorOrder() is ignored, and focus stays where it was.
    for (QWidget *window : editorOrder()) {
        if (qobject_cast<Edit *>(window) == edit) {
            focusWindow(window);
            return;
        }
    }
}

void ZorvanWindow::closeWindows(const QList<QWidget *> &windows)
{
    // Guarded: closing one window may delete others of the list.
    QList<QPointer<QWidget>> pending(windows.cbegin(), windows.cend());
    // A window deleted meanwhile reads as null and is skipped, but one that refuses to close ends
    // the loop. With three windows where the second refuses, the first is closed and the third is
    // never asked.
    for (const QPointer<QWidget> &window : pending) {
        if (window && !window->close())
            break;
    }
}

void ZorvanWindow::focusWindowsWindow()
{
    if (m_windowsWindow)
        showWindow(m_windowsWindow);
}

void ZorvanWindow::setVisible(QWidget *window, bool on)
{
    if (on)
        showWindow(window);
    else
        hideWindow(window);
}

void ZorvanWindow::reverseLayout()
{
    // Current and shown docks are recorded before anything moves, because addWidget changes the
    // very groups these answers are read from.
    const QList<ZorvanDockWindow *> docks = findChildren<ZorvanDockWindow *>();
    QList<ZorvanDockWindow *> current;
    QSet<ZorvanDockWindow *> shown;
    for (ZorvanDockWindow *dock : docks) {
        WindowGroup *group = windowGroupOf(dock);
        if (!group)
            continue;
        if (group->currentWindow() == dock)
            current.append(dock);
        if (group->shownWindows().contains(dock))
            shown.insert(dock);
    }
    for (ZorvanDockWindow *dock : docks) {
        WindowGroup *group = windowGroupOf(dock);
        if (!group)
            continue;
        // The target is found by name alone: a group called "XLeft" would send its docks to
        // "XRight", and the reverse. Renaming a group object therefore affects mirroring. Groups
        // with "Edit" in their name keep their docks.
        QString name = group->objectName();
        if (name.contains(QLatin1String("Edit")))
            continue;
        if (name.contains(QLatin1String("Left")))
            name.replace(QLatin1String("Left"), QLatin1String("Right"));
        else
            name.replace(QLatin1String("Right"), QLatin1String("Left"));
        // If no group bears the mirrored name, the dock stays where it is.
        for (WindowGroup *target : std::as_const(windowGroups)) {
            if (target->objectName() == name) {
                target->addWidget(dock, shown.contains(dock) ? WindowGroup::Shown : WindowGroup::Hidden);
                break;
            }
        }
    }
    // Done last, once every dock has its new group, so that later additions cannot displace the
    // current docks. Passing false takes the showWindow path without focusWindow.
    for (ZorvanDockWindow *dock : std::as_const(current))
        showWindow(dock, false);
}

void ZorvanWindow::removeFullScreenItem()
{
    // Deleting a QAction also takes it off the menu bar. The pointer is then cleared, so a
    // repeated call does nothing.
    if (m_exitFullScreenItem) {
        delete m_exitFullScreenItem;
        m_exitFullScreenItem = nullptr;
    }
}

// Only ever shows the bar; with the option off, the bar is left in its present state.
void ZorvanWindow::showStatusBarByOption()
{
    if (optionFlag(environmentOption(&EnvironmentSettings::statusBarShown), true))
        statusBar()->show();
}

void ZorvanWindow::viewFullScreenToggled(bool on)
{
    if (m_fullScreenAction)
        m_fullScreenAction->setOn(on);
    // Removed in both directions, so switching on twice still leaves a single exit item.
    removeFullScreenItem();
    if (on) {
        m_exitFullScreenItem = menuBar()->addAction(QIcon(*exitFullScreenPixmap()), QString());
        connect(m_exitFullScreenItem, &QAction::triggered, this, &ZorvanWindow::exitFullScreenMode);
        statusBar()->hide();
        showFullScreen();
    } else {
        showStatusBarByOption();
        showNormal();
    }
}

void ZorvanWindow::exitFullScreenMode()
{
    if (m_fullScreenAction)
        m_fullScreenAction->setOn(false);
    removeFullScreenItem();
    showStatusBarByOption();
    showNormal();
}

void ZorvanWindow::restoreDefaultWindowSettingsClicked()
{
    const QString heading = tr("Restoring Default Window Settings");
    const int answer = ZorvanMessageBox::popup(
            2, this, QString(), heading,
            tr("<p>All window settings will be reset to their default value.</p><p>This operation "
               "cannot be undone, are you certain you want to continue?</p>"),
            ZorvanDialog::Yes,
            int(ZorvanDialog::No) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
    // Any answer but Yes cancels, and No is both the default and the Escape button.
    if (answer != ZorvanDialog::Yes)
        return;
    // Asked before any key is removed, so backing out here leaves the settings intact.
    if (!querySaveModified(heading))
        return;
    if (environmentSettings) {
        environmentSettings->removeMatching(QStringLiteral("Environment/Main Window/*"));
        environmentSettings->removeMatching(QStringLiteral("Environment/HUD *"));
        environmentSettings->removeMatching(QStringLiteral("Environment/*/Perspectives/*"));
        environmentSettings->saveSettings();
    }
    const QString title = QString::fromUtf8(applicationTitle());
    ZorvanMessageBox::popup(2, this, QString(),
                            tr("Restarting ") + title, title + tr(" will now restart"),
                            ZorvanDialog::Ok);
    setClosing(true);
    QCoreApplication::quit();
}
