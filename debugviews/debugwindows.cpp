/*
 * Keeps one guarded pointer per window in a function-local static; a getter returns null before
 * registration and after the window's destruction, and a later registration replaces the earlier
 * one.
 */
#include "debugviews/debugwindows.h"

#include "debugviews/watchwindow.h"

#include <QPointer>

namespace {

QPointer<WatchWindow> &watchSlot()
{
    static QPointer<WatchWindow> window;
    return window;
}

QPointer<QWidget> &memorySlot()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

WatchWindow *watchWindow()
{
    return watchSlot();
}

void setWatchWindow(WatchWindow *window)
{
    watchSlot() = window;
}

QWidget *memoryWindow()
{
    return memorySlot();
}

void setMemoryWindow(QWidget *window)
{
    memorySlot() = window;
}
