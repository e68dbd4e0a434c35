#include "debugviews/editordebugwindows.h"

#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "debugviews/debugwindows.h"
#include "debugviews/displaywindow.h"
#include "debugviews/memorywindow.h"
#include "debugviews/quickwatchdialog.h"
#include "debugviews/quickwatchvariableview.h"
#include "debugviews/referenceswindow.h"
#include "debugviews/sourcebrowserwindow.h"
#include "foundation/bookmark.h"
#include "gui/lists/zorvanlistview.h"
#include "debugviews/watchwindow.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"

#include <QMetaObject>

#include <memory>
#include <type_traits>

namespace {

constexpr int noBreakpoint = 1;

// The window a command of the editor needs, made in the main window when
// the host made none: a command that did nothing because a window was
// missing would leave the user guessing. The main window places it when it
// is shown.
template <typename Window>
Window *madeWindow(Window *existing)
{
    if (existing || !mainWindow)
        return existing;
    auto *made = new Window(mainWindow);
    if constexpr (std::is_base_of_v<DisplayWindow, Window>)
        connectDisplayWindow(mainWindow, made);
    return made;
}

BreakpointWindow *neededBreakpointWindow()
{
    return madeWindow(breakpointWindow());
}

} // namespace

void EditorDebugWindows::installOnce()
{
    static EditorDebugWindows windows;
    if (!DebugWindowInterface::installed())
        DebugWindowInterface::install(&windows);
}

int EditorDebugWindows::breakpointState(const Path &file, int line, bool *tracepoint)
{
    *tracepoint = false;
    BreakpointWindow *window = breakpointWindow();
    BreakpointListItem *item = window ? window->find(file, line) : nullptr;
    if (!item)
        return noBreakpoint;
    *tracepoint = item->isTracepoint();
    return item->state;
}

void EditorDebugWindows::setBreakpoint(const Path &file, int line, int state)
{
    if (BreakpointWindow *window = neededBreakpointWindow())
        window->setBreakpoint(file, line, BreakpointState(state));
}

void EditorDebugWindows::setExpressionBreakpoint(const Path &file, int line,
                                                 const QString &expression)
{
    if (BreakpointWindow *window = neededBreakpointWindow())
        window->setBreakpoint(file, line, expression);
}

void EditorDebugWindows::editBreakpoint(const Path &file, int line)
{
    if (BreakpointWindow *window = neededBreakpointWindow())
        window->editBreakpoint(file, line);
}

void EditorDebugWindows::addWatch(const Path &file, int line, const QString &expression,
                                  bool showWindow)
{
    WatchWindow *window = madeWindow(watchWindow());
    if (!window)
        return;
    window->addWatch(file, line, expression, expression);
    if (showWindow && mainWindow)
        mainWindow->showWindow(window);
}

void EditorDebugWindows::removeWatch(const Path &file, int line, const QString &expression)
{
    if (WatchWindow *window = watchWindow())
        window->removeWatch(file, line, expression);
}

void EditorDebugWindows::quickWatch(const Path &file, int line, const QString &expression)
{
    auto dialog = std::make_unique<QuickWatchDialog>(mainWindow, file.toString(), line);
    if (!expression.isEmpty()) {
        dialog->expressionEdit()->setText(expression);
        dialog->expressionEdit()->selectAll();
        dialog->view()->setExpression(expression);
    }
    dialog->exec();
}

void EditorDebugWindows::locateMemory(const QString &address, const QString &size)
{
    QWidget *window = memoryWindow();
    if (!window)
        window = madeWindow<MemoryWindow>(nullptr);
    if (!window)
        return;
    QMetaObject::invokeMethod(window, "update", Q_ARG(QString, address), Q_ARG(QString, size));
    if (mainWindow)
        mainWindow->showWindow(window);
}

int EditorDebugWindows::sourceIndexState()
{
    SourceBrowserWindow *window = sourceBrowserWindow();
    return window ? window->state() : 0;
}

bool EditorDebugWindows::sourceBrowserLocation(const QString &uniqueName, const QString &spelling,
                                               const QString &prefix, Bookmark *place)
{
    SourceBrowserWindow *window = sourceBrowserWindow();
    if (!window)
        return false;
    const SourceEntry *byKey = nullptr;
    const SourceEntry *byName = nullptr;
    for (Q3ListViewItem *top = window->listView()->firstChild(); top && !byKey;
         top = top->nextSibling()) {
        for (Q3ListViewItem *row = top->firstChild(); row; row = row->nextSibling()) {
            const auto *entryRow = dynamic_cast<SourceBrowserListViewItem *>(row);
            if (!entryRow)
                continue;
            const SourceEntry &entry = entryRow->entry();
            if ((!uniqueName.isEmpty() && entry.key == uniqueName)
                || (!spelling.isEmpty() && entry.key == spelling)) {
                byKey = &entry;
                break;
            }
            if (!byName && !prefix.isEmpty() && entry.displayName.startsWith(prefix))
                byName = &entry;
        }
    }
    const SourceEntry *found = byKey ? byKey : byName;
    if (!found || found->file.isEmpty())
        return false;
    *place = Bookmark(Path(found->file), found->line, found->column);
    return true;
}

void EditorDebugWindows::showSourceBrowser()
{
    if (SourceBrowserWindow *window = madeWindow(sourceBrowserWindow()); window && mainWindow)
        mainWindow->showWindow(window);
}

void EditorDebugWindows::findReferences(const QString &uniqueName, const QString &name)
{
    ReferencesWindow *window = madeWindow(referencesWindow());
    if (!window)
        return;
    window->findReferences(uniqueName, name);
    if (mainWindow)
        mainWindow->showWindow(window);
}
