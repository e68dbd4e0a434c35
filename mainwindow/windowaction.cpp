/*
 * Passes show, focus, hide and toggle requests for one window on to the main window, and does
 * nothing while either of the two is null.
 */
#include "mainwindow/windowaction.h"

#include "mainwindow/zorvanwindow.h"

WindowAction::WindowAction(QWidget *window, QObject *parent, const char *name, bool toggle)
    : Q3Action(parent, name, toggle)
    , m_window(window)
{
}

// A window that is gone has nothing left to show.
void WindowAction::show()
{
    if (mainWindow && m_window)
        mainWindow->showWindow(m_window);
}

void WindowAction::focus()
{
    if (mainWindow && m_window)
        mainWindow->focusWindow(m_window);
}

void WindowAction::hide()
{
    if (mainWindow && m_window)
        mainWindow->hideWindow(m_window);
}

void WindowAction::toggle()
{
    if (mainWindow && m_window)
        mainWindow->toggleWindow(m_window);
}

// Sets the given state rather than flipping it, so repeating true leaves the window shown.
void WindowAction::toggle(bool on)
{
    if (on)
        show();
    else
        hide();
}
