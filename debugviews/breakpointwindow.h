// The breakpoint window: the user's breakpoints in named groups, and one
// group per exception category of the debugger. It owns every breakpoint
// item and is where the rest of the IDE sets, toggles, finds and applies
// breakpoints: every enabled breakpoint is applied again to the current
// debug session in a fixed order (hardware ones with a chosen resource, then
// the other hardware ones, then software ones), so the scarce comparators
// go to the breakpoints that asked for one by name. One window per process,
// reached through breakpointWindow().
#pragma once

#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointpropertyvalue.h"
#include "foundation/linechange.h"
#include "foundation/path.h"
#include "mainwindow/zorvandockwindow.h"

#include <QHash>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class BreakpointGroupItem;
class PropertyClass;
class PropertyValueList;
class Q3ListViewItem;
class ZorvanListView;
class ZorvanPopupMenu;

class BreakpointWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit BreakpointWindow(QWidget *parent = nullptr, const char *name = "Breakpoints");
    ~BreakpointWindow() override;

    ZorvanListView *listView() const { return m_listView; }
    // Names of the exceptions on which breaking is on, kept across sessions.
    QStringList enabledExceptions;
    Path symbolFileForEditing;

    // The first breakpoint at the file and line (any line for -1); while
    // debugging, else the address breakpoint on that line's code.
    BreakpointListItem *find(const Path &file, int line);
    BreakpointListItem *findByExpression(const QString &expression);
    // Tells the editors first (sourceBreakpointStateChanged), then applies.
    void changeState(BreakpointListItem *item, BreakpointState state);
    void reapplyBreakpoints();
    void setAllStates(BreakpointState state);
    // The settings of a breakpoint for its properties dialog (the list owns
    // them): the editable ones, then the debugger's numbers and address when
    // the current session holds it set, else the error when there is one.
    std::unique_ptr<PropertyValueList> propertyValues(BreakpointListItem *item);
    // Applies an edited record: a breakpoint the current session holds is
    // replaced by a new item (set first, then the old one deleted), any
    // other one is set again.
    void recreateBreakpoint(BreakpointListItem *item);
    void setGroupStates(BreakpointGroupItem *group, BreakpointState state);
    // The margin's tip for a line: the engine's description of a set
    // breakpoint, else why it is not set. False when the line has none.
    bool marginTip(const Path &file, int line, QString &text);
    void selectBreakpoint(const Path &file, int line);
    // Whether the list holds a breakpoint: what Enable, Disable and Delete
    // All act on.
    bool hasBreakpoints() const;

    // The main window's breakpoint commands the context menu offers, by
    // object name, in the order they first appear there: enable/disable
    // breakpoint; new group; new source code, function and data breakpoint;
    // enable, disable and delete group; enable, disable and delete all.
    static QStringList sharedCommandNames();
    // The context menu for the item under the cursor (null: none); the
    // commands the main window lacks are left out.
    std::unique_ptr<ZorvanPopupMenu> contextMenu(Q3ListViewItem *item);

    // Removed items, kept until no session holds a handle of theirs.
    const std::vector<std::unique_ptr<BreakpointListItem>> &removedBreakpoints() const
    {
        return m_removed;
    }

    // Bookkeeping of the items and groups.
    void itemRemoved(BreakpointListItem *item);
    void groupDeleted(BreakpointGroupItem *group);
    // The file and line index and the text index are rebuilt on the next
    // lookup.
    void invalidateIndex() { m_indexValid = false; }

signals:
    void sourceBreakpointStateChanged(const Path &file, int line);

public slots:
    void updateExceptions();
    void setBreakpoint(const Path &file, int line, BreakpointState state);
    void setBreakpoint(const Path &file, int line, const QString &expression,
                       BreakpointState state);
    void setBreakpoint(uint address, BreakpointState state);
    void setBreakpoint(const Path &file, int line, const QString &expression);
    void toggleBreakpoint(const Path &file, int line);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int column);
    void goToSource();
    void doubleClicked();
    void toggleBreakpointEnable();
    void deleteBreakpoint();
    void disableAllBreakpoints();
    void enableAllBreakpoints();
    void deleteAllBreakpoints();
    void disableBreakpointGroup();
    void enableBreakpointGroup();
    void nextBreakpoint();
    void previousBreakpoint();
    void newBreakpointGroup();
    void deleteBreakpointGroup();
    void setActiveGroup();
    void setActiveGroup(BreakpointGroupItem *group);
    BreakpointGroupItem *createGroup(const QString &name);
    void editorLinesChanged(const Path &file, int line, int delta);
    // Breakpoints stay on their line's text: moved with it, given way to the
    // breakpoint already on a line that another line's text joins, removed
    // with the last of it, and put back with it by the edit's undo.
    void editorLinesEdited(const Path &file, const LineChange &change);
    void del();
    BreakpointGroupItem *activeGroup();
    BreakpointGroupItem *defaultGroup();
    void setIgnoreCount();
    void resetIgnoreCount();
    void breakpointProperties();

    // The dialogs: a new breakpoint at a source line (the dialog opens on the
    // file and line when the line is not -1), at a function or on data; an
    // edit of the selected breakpoint, or of the one at the file and line
    // (a new one there when there is none).
    void newSourceCodeBreakpoint();
    void newSourceCodeBreakpointAt(const Path &file, int line);
    void newFunctionBreakpoint();
    void newDataBreakpoint();
    void newExpressionBreakpoint(bool isFunction);
    void editBreakpoint();
    void editBreakpoint(const Path &file, int line);
    void editBreakpointItem(BreakpointListItem *item);
    // While nothing is debugged, loads the active project's executable's
    // symbols so the dialogs have files and symbols to list; true when it
    // did, and the caller unloads them after its dialog.
    bool loadSymbolsForEditing();

protected:
    // Delete in the list deletes the selected breakpoint, also where the host
    // gives its main window no Delete command (one with the Delete key takes
    // the key before the list sees it).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Calls the window's slots and commands for a breakpoint found by
    // lookup, or a new one in the active group.
    void applyAt(BreakpointListItem *item, BreakpointState state,
                 const std::function<BreakpointListItem *()> &make);
    void repaint();
    void changeChildStates(Q3ListViewItem *group, BreakpointState state);
    void select(Q3ListViewItem *item);
    BreakpointListItem *selectedBreakpoint() const;
    BreakpointGroupItem *selectedGroup() const;
    // Every item of the list, groups and children, in pre-order.
    QList<Q3ListViewItem *> allItems() const;
    void rebuildIndex();
    // Enters the item just added as the last of its group: an index that was
    // valid before it came stays valid, as a rebuild would make it.
    void indexAddedItem(BreakpointListItem *item, bool indexWasValid);
    void freeRemovedWithoutHandles();
    void unloadSymbolsForEditing(bool loaded);

    ZorvanListView *m_listView;
    BreakpointGroupItem *m_activeGroup = nullptr;
    BreakpointGroupItem *m_defaultGroup = nullptr;
    std::vector<std::unique_ptr<BreakpointListItem>> m_removed;
    std::vector<std::unique_ptr<PropertyClass>> m_propertyClasses;
    // File -> line -> first item there; line -1 holds the file's first item.
    QHash<Path, QHash<int, BreakpointListItem *>> m_index;
    // The first item showing each text (what findByExpression compares).
    QHash<QString, BreakpointListItem *> m_textIndex;
    bool m_indexValid = false;
    // The breakpoints of the lines an edit took (see LineChange), by the
    // edit's key: the moved ones by serial, the removed ones as records.
    struct KeptBreakpoint
    {
        quint64 serial = 0;
        int offset = 0;
        bool removed = false;
        QString group;
        BreakpointState state = 0;
        int ignoreCount = 0;
        bool hardware = false;
        bool isFunction = false;
        QString expression;
        QString action;
        QString triggerType;
        QString hardwareResource;
    };
    std::map<quint64, std::vector<KeptBreakpoint>> m_kept;
};

// The process's breakpoint window, or null.
BreakpointWindow *breakpointWindow();
