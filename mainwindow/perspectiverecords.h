// The environment values that remember perspectives: per dock window its
// state and hosting group, per toolbar and HUD whether it shows, and the main
// window's dock arrangement. Each is made on first use and then kept, so one
// key has one value object for as long as the environment settings live.
#pragma once

#include <QString>

class EnvironmentPropertyValue;
class QWidget;
class ZorvanDockWindow;

// True while a window group applies a perspective: groups then record no
// states or hosts, as the change comes from the records themselves.
extern bool applyingPerspective;

// "Hide", "Show" or "Active" (0, 1, 2); defaults from the window's layout text.
// A dock window's placement in a perspective by its own defaults: the
// state (0 hidden, 1 shown, 2 current in its group) and the group's name.
int defaultPerspectiveState(ZorvanDockWindow *window, const QString &perspective);
QString defaultDockSiteHost(ZorvanDockWindow *window, const QString &perspective);

EnvironmentPropertyValue *perspectiveState(const QString &perspective, ZorvanDockWindow *window);
// The object name of the group that hosts the window.
EnvironmentPropertyValue *dockSiteHost(const QString &perspective, ZorvanDockWindow *window);
// The state as an index 0 to 2; writes take the same index.
int perspectiveStateIndex(const QString &perspective, ZorvanDockWindow *window);
void setPerspectiveStateIndex(const QString &perspective, ZorvanDockWindow *window, int state);

// Whether the toolbar (by its caption, the window title) shows; the first
// caller gives the default.
EnvironmentPropertyValue *toolbarPerspectiveVisibility(
    QWidget *toolbar, const QString &perspective, bool defaultShown);
// Shows or hides the toolbar by its record, without emitting its signals.
void applyToolbarPerspective(QWidget *toolbar, const QString &perspective);

// Whether the named HUD shows in a perspective; "No" by default.
EnvironmentPropertyValue *hudPerspectiveVisibility(
    const QString &hudName, const QString &perspective);
// The main window's dock arrangement (areas and sizes) in a perspective,
// Base64 of QMainWindow::saveState.
EnvironmentPropertyValue *dockLayoutRecord(const QString &perspective);
