// Where the debugger windows that others call find each other: the watch
// window (the code editor, the registers and symbols windows add watches to
// it) and the memory window (a variable view's Locate Memory shows a row's
// bytes there). Each window registers itself when made; the pointers clear
// themselves when a window goes.
#pragma once

class QWidget;
class WatchWindow;

WatchWindow *watchWindow();
void setWatchWindow(WatchWindow *window);

// The memory window, with a slot update(QString address, QString size).
QWidget *memoryWindow();
void setMemoryWindow(QWidget *window);
