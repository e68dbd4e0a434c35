// The main window's actions as context menus use them: found by name in the
// window's action holder, and shown through a menu entry of their own, so
// that clearing a menu's shortcuts leaves the action's keys alone.
#pragma once

class QAction;
class QMenu;

// Null without a main window or without an action of that name; one the
// window makes on first use is made.
QAction *mainWindowAction(const char *name);
// Appends an entry that runs the action, with its text, icon and states;
// null (and nothing appended) for a null action.
QAction *addMenuCopy(QMenu *menu, QAction *action);
// Appends the main window's action of that name itself (a command through
// Q3Action::addTo); null, and nothing appended, when there is none.
QAction *addMainWindowAction(QMenu *menu, const char *name);
