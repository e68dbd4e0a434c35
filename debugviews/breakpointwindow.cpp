/*
 * Keeps the groups, breakpoints and exceptions of the debugger in one list and answers lookups by
 * file and line or by expression. Commands find or make an item and pass it through changeState,
 * which announces the change before the item acts on the target; many then call reapplyBreakpoints
 * so that other items can use what was freed. Removed items move to m_removed until no session
 * handle is left. Lookups use an index that is rebuilt on demand after an invalidation. Edited
 * source lines move, remove or restore breakpoints through editorLinesEdited.
 */
#include "breakpointwindow.h"

#include "debugviews/breakpointgroupitem.h"
#include "debugviews/callswindow.h"
#include "debugviews/editordebugwindows.h"
#include "debugviews/expressionbreakpointdialog.h"
#include "debugviews/sourcecodebreakpointdialog.h"
#include "editor/codeedit.h"
#include "foundation/debugger/debuggerbreakpoint.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/hexception.h"
#include "gui/images/imagecatalogue.h"
#include "gui/inputdialog.h"
#include "gui/pagedialog.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/windowactionlookup.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The pointer lives in a function so that it is constructed on first use, and being a QPointer it
// turns null by itself when the window is destroyed.
QPointer<BreakpointWindow> &windowSlot()
{
    static QPointer<BreakpointWindow> window;
    return window;
}

bool breakpointwindowDebuggingActive()
{
    return mainWindow && mainWindow->hasDebugContext();
}

// The rtti value is what makes the static_cast valid. Exceptions pass as well, because they are
// items of the same class with isBreakpoint false.
BreakpointListItem *asBreakpoint(Q3ListViewItem *item)
{
    return item && item->rtti() == BreakpointListItem::RTTI ? static_cast<BreakpointListItem *>(item)
                                                            : nullptr;
}

BreakpointGroupItem *asGroup(Q3ListViewItem *item)
{
    return item && item->rtti() == BreakpointGroupItem::RTTI
               ? static_cast<BreakpointGroupItem *>(item)
               : nullptr;
}

// BreakpointListItem::setState compares against this same text to hide the emptied group, so the
// two must change together.
const QString defaultGroupName = QStringLiteral("Breakpoints");

// The shared commands by their place in the context menu.
enum SharedCommand {
    // The values are indexes into sharedCommandNames, so both must keep the same order.
    ToggleEnable, NewGroup, NewSourceCode, NewFunction, NewData, EnableGroup, DisableGroup,
    DeleteGroup, EnableAll, DisableAll, DeleteAll, SharedCommandCount
};

// The main window's Delete command, which reaches the focused window's del().
constexpr const char *deleteCommandName = "EditDelete";

} // namespace

BreakpointWindow *breakpointWindow()
{
    return windowSlot();
}

BreakpointWindow::BreakpointWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name)
{
    EditorDebugWindows::installOnce();
    setWindowTitle(tr("Breakpoints"));
    m_listView = new ZorvanListView(this, "breakpoint-list");
    // Each column as wide as its widest text: the kind, ignore count and
    // state are read at a glance beside the breakpoint.
    m_listView->addColumn(tr("Breakpoint"));
    m_listView->addColumn(tr("Kind"));
    m_listView->addColumn(tr("Ignore Count"));
    m_listView->addColumn(tr("State"));
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setRootIsDecorated(true);
    // Groups keep the order they were made in; exception groups come last
    // because updateExceptions makes them after the user's.
    m_listView->setSorting(-1);
    mainLayout()->addWidget(m_listView);
    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            [this](Q3ListViewItem *) { doubleClicked(); });
    connect(m_listView, &Q3ListView::contextMenuRequested, this,
            &BreakpointWindow::contextMenuRequested);
    // Lets eventFilter see the Delete key while the list has the focus.
    m_listView->installEventFilter(this);
    if (mainWindow)
        connect(mainWindow, &ZorvanWindow::fileLinesEdited, this,
                &BreakpointWindow::editorLinesEdited);
    struct Setting
    {
        const char *name;
        int type;
    };
    // Indexed by BreakpointPropertyValue::Role, so the rows must follow the order of that enum,
    // and a new role needs a row here.
    static constexpr Setting settings[BreakpointPropertyValue::RoleCount] = {
        { "File", PropertyClass::Text },           { "Line", PropertyClass::Integer },
        { "Ignore Count", PropertyClass::Integer }, { "Hardware", PropertyClass::Boolean },
        { "Hardware Resource", PropertyClass::Enumeration },
        { "Expression", PropertyClass::Text },      { "Trigger Type", PropertyClass::Enumeration },
        { "Action", PropertyClass::Enumeration },   { "Reported Flag", PropertyClass::NoEditor },
        { "Debugger Number", PropertyClass::NoEditor }, { "Address", PropertyClass::NoEditor },
        { "Second Debugger Number", PropertyClass::NoEditor }, { "Error", PropertyClass::NoEditor },
    };
    const QString page = tr("Breakpoint");
    for (int role = 0; role < BreakpointPropertyValue::RoleCount; ++role) {
        const QString text = tr(settings[role].name);
        m_propertyClasses.push_back(std::make_unique<PropertyClass>(
            QStringLiteral("Breakpoint/") + QLatin1String(settings[role].name), page, page, text,
            text, QString(), settings[role].type, role));
    }
    // These texts must stay as they are: yesNo writes them and writeBack compares with "Yes".
    m_propertyClasses[BreakpointPropertyValue::Hardware]->setEnumerates(
        { QStringLiteral("No"), QStringLiteral("Yes") });
    windowSlot() = this;
    // The main window hears of each change before it is made, so that the
    // editors' margins drop the marks they keep; the host's window has the
    // slot, which this level can only reach by name.
    if (mainWindow
        && mainWindow->metaObject()->indexOfSlot("sourceBreakpointStateChanged(Path,int)") >= 0)
        connect(this, SIGNAL(sourceBreakpointStateChanged(Path,int)), mainWindow,
                SLOT(sourceBreakpointStateChanged(Path,int)));
}

BreakpointWindow::~BreakpointWindow()
{
    // Items and groups report to the window when they go: let them go while
    // the window is whole.
    m_listView->clear();
    m_removed.clear();
}

// -- lookups ---------------------------------------------------------------

QList<Q3ListViewItem *> BreakpointWindow::allItems() const
{
    // Lists each group ahead of its children. The list is a copy, so a caller can take items out
    // of the view while walking it.
    QList<Q3ListViewItem *> items;
    for (Q3ListViewItem *group = m_listView->firstChild(); group; group = group->nextSibling()) {
        items.append(group);
        for (Q3ListViewItem *child = group->firstChild(); child; child = child->nextSibling())
            items.append(child);
    }
    return items;
}

// Rebuilds both indexes from the list, top to bottom. Where several items share a key the first
// one wins: value(key, item) yields the entry already there, if any, and insert puts it back
// unchanged.
void BreakpointWindow::rebuildIndex()
{
    m_index.clear();
    m_textIndex.clear();
    for (Q3ListViewItem *group = m_listView->firstChild(); group; group = group->nextSibling())
        for (Q3ListViewItem *child = group->firstChild(); child; child = child->nextSibling()) {
            BreakpointListItem *item = asBreakpoint(child);
            if (!item)
                continue;
            m_textIndex.insert(item->text(0), m_textIndex.value(item->text(0), item));
            if (item->path.isEmpty())
                continue;
            QHash<int, BreakpointListItem *> &lines = m_index[item->path];
            // The key -1 stands for the file as a whole, so find(file, -1) gives its first
            // breakpoint.
            lines.insert(-1, lines.value(-1, item));
            lines.insert(item->line, lines.value(item->line, item));
        }
    m_indexValid = true;
}

// Adds one new item to an index that was valid before the item was made, sparing a full rebuild.
// The result must equal what rebuildIndex would give, so the item takes over a key only where it
// stands ahead of the present holder.
void BreakpointWindow::indexAddedItem(BreakpointListItem *item, bool indexWasValid)
{
    // The item is the last of its group: it comes before an item already
    // entered only when its group comes before that item's group (the
    // exception groups stay after the user's, so the active group is often
    // not the last).
    Q3ListViewItem *group = item->parent();
    // A valid index at this point means a rebuild has already seen the item. Without a group, in a
    // nested group or with a sibling after it, the item does not fit the reasoning above, and the
    // index is left to be rebuilt.
    if (!indexWasValid || m_indexValid || !group || group->parent() || item->nextSibling())
        return;
    const auto comesFirst = [&](BreakpointListItem *entered) {
        if (!entered || entered->parent() == group)
            return !entered;
        for (Q3ListViewItem *each = m_listView->firstChild(); each; each = each->nextSibling()) {
            if (each == group)
                return true;
            if (each == entered->parent())
                return false;
        }
        return false;
    };
    // operator[] creates a missing slot as a null pointer, which comesFirst treats as free.
    const auto enter = [&](BreakpointListItem *&slot) {
        if (comesFirst(slot))
            slot = item;
    };
    enter(m_textIndex[item->text(0)]);
    if (!item->path.isEmpty()) {
        QHash<int, BreakpointListItem *> &lines = m_index[item->path];
        enter(lines[-1]);
        enter(lines[item->line]);
    }
    m_indexValid = true;
}

// Looks in the index first. While debugging it then asks for the address of the source line and
// searches for a breakpoint set by address there, so one made as "0x1000" is also found from the
// line whose code starts at that address.
BreakpointListItem *BreakpointWindow::find(const Path &file, int line)
{
    if (!m_indexValid)
        rebuildIndex();
    const auto lines = m_index.constFind(file);
    if (lines != m_index.constEnd())
        if (BreakpointListItem *item = lines->value(line))
            return item;
    if (!breakpointwindowDebuggingActive())
        return nullptr;
    DebuggerInterface *debugger = mainWindow->debuggerInterface();
    if (!debugger)
        return nullptr;
    const quint32 address =
        debugger->addressOfSourceLine(QString(), mainWindow->debugFileName(file, false), line);
    if (address == DebuggerInterface::NoAddress)
        return nullptr;
    for (Q3ListViewItem *each : allItems()) {
        BreakpointListItem *item = asBreakpoint(each);
        DebuggerBreakpoint *handle = item ? item->entryForCurrentTarget() : nullptr;
        // Of the items with a handle in this session, those whose row starts with an address
        // qualify; file and symbol breakpoints are skipped.
        if (!handle || !item->text(0).startsWith(QLatin1String("0x")))
            continue;
        bool ok = false;
        // Base 0 lets the "0x" prefix select hexadecimal. The check of ok comes after the
        // conversion and is needed because a failed one returns 0, which could equal a real
        // address of 0.
        if (handle->addressText().toUInt(&ok, 0) == address && ok)
            return item;
    }
    return nullptr;
}

// Compares with the whole text of column 0. While debugging, the address text reported by a handle
// counts as well, so an address can lead to a breakpoint that was set by name.
BreakpointListItem *BreakpointWindow::findByExpression(const QString &expression)
{
    if (!m_indexValid)
        rebuildIndex();
    if (BreakpointListItem *item = m_textIndex.value(expression))
        return item;
    if (!breakpointwindowDebuggingActive())
        return nullptr;
    for (Q3ListViewItem *each : allItems()) {
        BreakpointListItem *item = asBreakpoint(each);
        DebuggerBreakpoint *handle = item ? item->entryForCurrentTarget() : nullptr;
        if (handle && handle->addressText() == expression)
            return item;
    }
    return nullptr;
}

// -- applying --------------------------------------------------------------

void BreakpointWindow::changeState(BreakpointListItem *item, BreakpointState state)
{
    // Sends the path and line the item has now, so a caller making a new item must fill them in
    // before coming here.
    emit sourceBreakpointStateChanged(item->path, item->line);
    item->setState(state);
}

// Applies each item's own state again, hardware breakpoints with a named resource first, then
// those that accept any, then the rest. In another order an undemanding breakpoint could occupy
// the very resource a later one asks for by name. It may free removed items, so a pointer to one
// must not be used afterwards.
void BreakpointWindow::reapplyBreakpoints()
{
    enum Pass { ChosenResource, AnyResource, Software };
    for (Pass pass : { ChosenResource, AnyResource, Software }) {
        // The items of a pass are gathered before the first is applied, so changes to the list do
        // not disturb the walk.
        QList<BreakpointListItem *> items;
        for (Q3ListViewItem *each : allItems()) {
            BreakpointListItem *item = asBreakpoint(each);
            if (!item)
                continue;
            const Pass own = !item->hardware                     ? Software
                             : item->hardwareResource.isEmpty() ? AnyResource
                                                                 : ChosenResource;
            if (own == pass)
                items.append(item);
        }
        for (BreakpointListItem *item : items)
            item->setState(item->state);
    }
    // Applying Removed again deletes the handle that belongs to the current session. These items
    // have no parent, so setState returns before itemRemoved and m_removed does not change during
    // the loop.
    for (const std::unique_ptr<BreakpointListItem> &item : m_removed)
        item->setState(item->state);
    freeRemovedWithoutHandles();
    if (CallsWindow *calls = callsWindow())
        calls->listView()->triggerUpdate();
    if (mainWindow)
        mainWindow->updateEditor(true);
}

void BreakpointWindow::freeRemovedWithoutHandles()
{
    // An item that still has a handle from another session stays, because its entry can be cleared
    // only while that session is the current one.
    std::erase_if(m_removed, [](const std::unique_ptr<BreakpointListItem> &item) {
        return item->targetEntries.isEmpty();
    });
}

// Called by BreakpointListItem::setState once the item has been detached from its group. The
// window owns the item from here on, and it stays valid until reapplyBreakpoints next finds it
// without handles.
void BreakpointWindow::itemRemoved(BreakpointListItem *item)
{
    invalidateIndex();
    // The list must not keep a detached item as its current one, as the commands act on the
    // current item.
    if (m_listView->currentItem() == item)
        m_listView->setCurrentItem(nullptr);
    m_removed.emplace_back(item);
}

// Runs inside the group's destructor, so the pointer is good for comparing and nothing more.
void BreakpointWindow::groupDeleted(BreakpointGroupItem *group)
{
    invalidateIndex();
    if (m_activeGroup == group)
        m_activeGroup = nullptr;
    if (m_defaultGroup == group)
        m_defaultGroup = nullptr;
}

void BreakpointWindow::changeChildStates(Q3ListViewItem *group, BreakpointState state)
{
    // The next child is taken first: a removed child leaves the group.
    Q3ListViewItem *child = group->firstChild();
    while (child) {
        Q3ListViewItem *next = child->nextSibling();
        if (BreakpointListItem *item = asBreakpoint(child))
            changeState(item, state);
        child = next;
    }
}

void BreakpointWindow::setAllStates(BreakpointState state)
{
    for (Q3ListViewItem *group = m_listView->firstChild(); group; group = group->nextSibling())
        changeChildStates(group, state);
    repaint();
}

void BreakpointWindow::setGroupStates(BreakpointGroupItem *group, BreakpointState state)
{
    changeChildStates(group, state);
    repaint();
}

// Brings changed settings to the target. An item with a handle would merely be refreshed, so a
// replacement without one is made from the same record, set, and the old item removed. Both
// branches ask for Set, so a disabled breakpoint ends up enabled. The item passed in may be freed
// by the time this returns.
void BreakpointWindow::recreateBreakpoint(BreakpointListItem *item)
{
    auto *group = static_cast<BreakpointGroupItem *>(item->parent());
    if (group && breakpointwindowDebuggingActive() && item->entryForCurrentTarget()) {
        auto *replacement = new BreakpointListItem(group, true);
        replacement->copyRecordFrom(*item);
        select(replacement);
        changeState(replacement, BreakpointListItem::Set);
        // Comes after the replacement was added: the group then still has two children, and a
        // default group is not hidden as empty.
        item->setState(BreakpointListItem::Removed);
    } else {
        changeState(item, BreakpointListItem::Set);
    }
    reapplyBreakpoints();
}

// Builds the rows of the properties dialog. The property classes are shared by all calls, so their
// choices are set again each time to match the debugger of the moment. A null item gives an empty
// list.
std::unique_ptr<PropertyValueList> BreakpointWindow::propertyValues(BreakpointListItem *item)
{
    auto values = std::make_unique<PropertyValueList>();
    if (!item)
        return values;
    using Value = BreakpointPropertyValue;
    const auto classOf = [this](Value::Role role) { return m_propertyClasses[role].get(); };
    const auto append = [&](Value *value) {
        value->setOwnedByList(true);
        values->appendUnique(value);
    };
    DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    QStringList triggers { QStringLiteral("Default") };
    if (debugger) {
        triggers += debugger->breakpointTriggerTypes();
        classOf(Value::Action)->setEnumerates(debugger->breakpointActions());
    } else {
        classOf(Value::Action)->setEnumerates({});
    }
    classOf(Value::TriggerType)->setEnumerates(triggers);
    for (Value::Role role : { Value::File, Value::Line, Value::IgnoreCount, Value::Hardware,
                              Value::HardwareResource, Value::Expression, Value::TriggerType,
                              Value::Action, Value::ReportedFlag }) {
        append(new Value(classOf(role), item, role));
        if (role == Value::HardwareResource)
            classOf(role)->setEnumerates(debugger ? debugger->hardwareBreakpointResources(QString())
                                                  : QStringList());
    }
    DebuggerBreakpoint *handle = item->entryForCurrentTarget();
    // The numbers and the address come from a handle that is set; without one, the row for the
    // error text appears if there is such a text.
    if (handle && handle->isSet()) {
        append(new Value(item, classOf(Value::FirstNumber), Value::FirstNumber,
                         QString::number(handle->firstNumber())));
        append(new Value(item, classOf(Value::Address), Value::Address, handle->addressText()));
        append(new Value(item, classOf(Value::SecondNumber), Value::SecondNumber,
                         QString::number(handle->secondNumber())));
    } else if (!item->errorText.isEmpty()) {
        append(new Value(item, classOf(Value::Error), Value::Error, item->errorText));
    }
    return values;
}

void BreakpointWindow::breakpointProperties()
{
    BreakpointListItem *item = selectedBreakpoint();
    if (!item || !item->isBreakpoint)
        return;
    const std::unique_ptr<PropertyValueList> values = propertyValues(item);
    if (values->isEmpty())
        return;
    SimplePropertiesDialog dialog(tr("Set breakpoint properties"), mainWindow, *values);
    dialog.setWindowTitle(tr("Breakpoint Properties"));
    // The dialog edits copies: Cancel leaves the breakpoint and the target
    // as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The cast holds because propertyValues puts no other type into the list. Writing comes before
    // recreateBreakpoint, which may free the item the values point to.
    for (PropertyValue *value : *values)
        static_cast<BreakpointPropertyValue *>(value)->writeBack();
    recreateBreakpoint(item);
}

void BreakpointWindow::setIgnoreCount()
{
    BreakpointListItem *item = selectedBreakpoint();
    if (!item || !item->isBreakpoint)
        return;
    bool ok = false;
    const int count = InputDialog::getInteger(this, tr("Breakpoint"), tr("Ignore Count:"),
                                              item->ignoreCount, 0, 2147483647, 1, &ok);
    // A count of 0 is a valid answer, so cancelling is recognised by ok and not by the number.
    if (!ok)
        return;
    item->ignoreCount = count;
    recreateBreakpoint(item);
}

void BreakpointWindow::resetIgnoreCount()
{
    // Setting the breakpoint anew starts the target's count of ignored hits
    // again; the count itself stays.
    BreakpointListItem *item = selectedBreakpoint();
    if (item && item->isBreakpoint)
        recreateBreakpoint(item);
}

// Returns whether there is a breakpoint at the line; the text may still be empty. A set breakpoint
// is described by its handle, any other one by its stored error.
bool BreakpointWindow::marginTip(const Path &file, int line, QString &text)
{
    BreakpointListItem *item = find(file, line);
    if (!item)
        return false;
    DebuggerBreakpoint *handle = item->entryForCurrentTarget();
    if (handle && handle->isSet())
        handle->description(text);
    else
        text = item->errorText;
    return true;
}

void BreakpointWindow::selectBreakpoint(const Path &file, int line)
{
    if (BreakpointListItem *item = find(file, line))
        select(item);
}

// Exceptions count too, as asBreakpoint looks at the item's type alone. Empty groups do not.
bool BreakpointWindow::hasBreakpoints() const
{
    for (Q3ListViewItem *group = m_listView->firstChild(); group; group = group->nextSibling())
        for (Q3ListViewItem *child = group->firstChild(); child; child = child->nextSibling())
            if (asBreakpoint(child))
                return true;
    return false;
}

// Refreshes the places that show breakpoint states: this list, the calls window, the editor and
// the enabling of the debug commands. It applies nothing to the target.
void BreakpointWindow::repaint()
{
    m_listView->triggerUpdate();
    if (CallsWindow *calls = callsWindow())
        calls->listView()->triggerUpdate();
    if (mainWindow) {
        mainWindow->updateEditor(false);
        // Enable, Disable and Delete All follow whether any breakpoint is left.
        mainWindow->updateDebugActions();
    }
}

void BreakpointWindow::select(Q3ListViewItem *item)
{
    // The commands read the current item, while the selection is what the user sees, so both are
    // set together.
    m_listView->setCurrentItem(item);
    m_listView->setSelected(item, true);
    m_listView->ensureItemVisible(item);
}

BreakpointListItem *BreakpointWindow::selectedBreakpoint() const
{
    return asBreakpoint(m_listView->currentItem());
}

BreakpointGroupItem *BreakpointWindow::selectedGroup() const
{
    return asGroup(m_listView->currentItem());
}

// -- setting ---------------------------------------------------------------

void BreakpointWindow::applyAt(BreakpointListItem *item, BreakpointState state,
                               const std::function<BreakpointListItem *()> &make)
{
    // Shared by the setBreakpoint overloads that look for an existing item first. One that is
    // found takes the state; otherwise make is called, but just for Set, so disabling or removing
    // a breakpoint that does not exist only repaints.
    if (item) {
        changeState(item, state);
        // A removed item may be freed in here, so it is not touched again below.
        reapplyBreakpoints();
    } else if (state == BreakpointListItem::Set) {
        // The lookup before left the index valid: a breakpoint added at the
        // end keeps it so, and a load of many costs each the same.
        const bool indexWasValid = m_indexValid;
        item = make();
        changeState(item, BreakpointListItem::Set);
        // Has to follow changeState, which gives the row its final text and, by doing so,
        // invalidates the index.
        indexAddedItem(item, indexWasValid);
        select(item);
    }
    repaint();
}

void BreakpointWindow::setBreakpoint(const Path &file, int line, BreakpointState state)
{
    applyAt(find(file, line), state, [&] {
        auto *item = new BreakpointListItem(activeGroup(), true);
        item->path = file;
        item->line = line;
        return item;
    });
}

void BreakpointWindow::setBreakpoint(const Path &file, int line, const QString &expression,
                                     BreakpointState state)
{
    // The expression alone identifies the breakpoint: an item found by it changes its state and
    // keeps its own file and line.
    applyAt(findByExpression(expression), state, [&] {
        auto *item = new BreakpointListItem(activeGroup(), true);
        item->path = file;
        item->line = line;
        item->expression = expression;
        return item;
    });
}

void BreakpointWindow::setBreakpoint(uint address, BreakpointState state)
{
    // Address 4096 becomes "0x1000", in lower case and without leading zeros. The prefix also lets
    // find recognise the item as one set by address.
    const QString expression = QStringLiteral("0x") + QString::number(address, 16);
    applyAt(findByExpression(expression), state, [&] {
        auto *item = new BreakpointListItem(activeGroup(), true);
        item->expression = expression;
        item->setTriggerType(QStringLiteral("Execute"));
        return item;
    });
}

void BreakpointWindow::setBreakpoint(const Path &file, int line, const QString &expression)
{
    // Makes a new item without looking for one of the same expression, unlike the overload that
    // takes a state, so calling it twice gives two rows.
    auto *item = new BreakpointListItem(activeGroup(), true);
    item->path = file;
    item->line = line;
    item->expression = expression;
    changeState(item, BreakpointListItem::Set);
    select(item);
    repaint();
}

void BreakpointWindow::toggleBreakpoint(const Path &file, int line)
{
    // A disabled or refused breakpoint counts as present as well, so toggling its line removes it
    // instead of enabling it.
    if (BreakpointListItem *item = find(file, line)) {
        changeState(item, BreakpointListItem::Removed);
        repaint();
    } else {
        setBreakpoint(file, line, BreakpointListItem::Set);
    }
}

// -- the context menu ------------------------------------------------------

QStringList BreakpointWindow::sharedCommandNames()
{
    static const QStringList names = {
        QStringLiteral("DebugToggleBreakpointEnable"), QStringLiteral("DebugNewBreakpointGroup"),
        QStringLiteral("DebugNewSourceCodeBreakpoint"), QStringLiteral("DebugNewFunctionBreakpoint"),
        QStringLiteral("DebugNewDataBreakpoint"),       QStringLiteral("DebugEnableBreakpointGroup"),
        QStringLiteral("DebugDisableBreakpointGroup"),  QStringLiteral("DebugDeleteBreakpointGroup"),
        QStringLiteral("DebugEnableAllBreakpoints"),    QStringLiteral("DebugDisableAllBreakpoints"),
        QStringLiteral("DebugDeleteAllBreakpoints"),
    };
    // Catches a change in the number of enumerators; the matching order of the names still has to
    // be kept by hand.
    static_assert(SharedCommandCount == 11);
    return names;
}

// Builds the menu for a breakpoint, an exception, an exception group, a user group or, with a null
// item, the empty area. Shared commands come from the main window and may be lacking there, so the
// separators are put in freely and tidied at the end.
std::unique_ptr<ZorvanPopupMenu> BreakpointWindow::contextMenu(Q3ListViewItem *item)
{
    auto menu = std::make_unique<ZorvanPopupMenu>(this);
    const auto shared = [&](std::initializer_list<SharedCommand> commands) {
        for (SharedCommand command : commands)
            addMainWindowAction(menu.get(), sharedCommandNames().at(command).toLatin1().constData());
    };
    // At most one of the two is non-null, since their rtti values differ.
    BreakpointListItem *breakpoint = asBreakpoint(item);
    BreakpointGroupItem *group = asGroup(item);
    if (breakpoint && breakpoint->isBreakpoint) {
        shared({ ToggleEnable });
        menu->addSeparator();
        if (!addMainWindowAction(menu.get(), deleteCommandName) && mainWindow) {
            // A host without the command gets no Delete here: its window is
            // told once.
            static QPointer<QObject> told;
            if (told != mainWindow) {
                told = mainWindow;
                qWarning("The Breakpoints window's menu offers no Delete: the main window has "
                         "no command named %s (make one with the del() slot, number 63)",
                         deleteCommandName);
            }
        }
        menu->addSeparator();
        // A breakpoint set by expression has no source line to jump to.
        if (breakpoint->expression.isEmpty()) {
            menu->addAction(QIcon(*goToSourcePixmap()), tr("Go To Source Code"), this,
                            qOverload<>(&BreakpointWindow::goToSource));
            menu->addSeparator();
        }
        shared({ NewGroup });
        menu->addSeparator();
        shared({ NewSourceCode, NewFunction, NewData });
        menu->addSeparator();
        QAction *edit = menu->addAction(tr("Edit Breakpoint"), this,
                                        qOverload<>(&BreakpointWindow::editBreakpoint));
        edit->setEnabled(mainWindow && mainWindow->debuggerInterface());
        menu->addAction(tr("Set Ignore Count"), this, &BreakpointWindow::setIgnoreCount);
        if (breakpoint->ignoreCount != 0)
            menu->addAction(tr("Reset Ignore Count"), this, &BreakpointWindow::resetIgnoreCount);
        menu->addSeparator();
        menu->addAction(QIcon(*propertiesPixmap()), tr("Pr&operties"), this,
                        &BreakpointWindow::breakpointProperties);
    } else if (breakpoint) {
        shared({ ToggleEnable });
    } else if (group && group->isExceptionGroup) {
        shared({ EnableGroup, DisableGroup });
    } else if (group) {
        shared({ EnableGroup, DisableGroup });
        menu->addSeparator();
        menu->addAction(tr("Set as &Active Group"), this, qOverload<>(&BreakpointWindow::setActiveGroup));
        menu->addSeparator();
        shared({ NewGroup, DeleteGroup });
        menu->addSeparator();
        shared({ EnableAll, DisableAll, DeleteAll });
    } else {
        shared({ NewGroup });
        menu->addSeparator();
        shared({ EnableAll, DisableAll, DeleteAll });
    }
    // A command the main window lacks leaves no separator beside another,
    // nor one at either end.
    QAction *previous = nullptr;
    // actions() returns a copy, so entries can be removed during the loop. A removed separator
    // does not become previous: for command, separator, separator, command the second separator
    // goes and the first stays.
    for (QAction *entry : menu->actions()) {
        if (entry->isSeparator() && (!previous || previous->isSeparator()))
            menu->removeAction(entry);
        else
            previous = entry;
    }
    // The loop leaves no two separators side by side, so there is at most one at the end to drop.
    if (previous && previous->isSeparator())
        menu->removeAction(previous);
    return menu;
}

void BreakpointWindow::contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int)
{
    // The window's commands act on the selected item: the one under the
    // cursor.
    if (item)
        select(item);
    std::unique_ptr<ZorvanPopupMenu> menu = contextMenu(item);
    const QList<QAction *> entries = menu->actions();
    // If the main window supplies none of the commands, there is nothing to show.
    if (std::none_of(entries.begin(), entries.end(), [](QAction *entry) { return !entry->isSeparator(); }))
        return;
    ZorvanPopupMenu::removeAccels(menu.get());
    menu->exec(point);
}

// -- commands --------------------------------------------------------------

void BreakpointWindow::goToSource()
{
    BreakpointListItem *item = selectedBreakpoint();
    if (!item || !item->expression.isEmpty() || item->path.isEmpty() || item->line == 0
        || !mainWindow)
        return;
    const Path debugFile = mainWindow->debugFileName(item->path, true);
    if (CodeEdit *editor = mainWindow->openDebugSourceFile(QString(), debugFile, item->line)) {
        mainWindow->focusEdit(editor);
        editor->setCaret({ item->line - 1, 0 });
        editor->moveCaretYToVisibleArea();
    }
}

void BreakpointWindow::doubleClicked()
{
    BreakpointListItem *item = selectedBreakpoint();
    if (!item)
        return;
    if (item->isBreakpoint)
        goToSource();
    else
        toggleBreakpointEnable();
}

void BreakpointWindow::toggleBreakpointEnable()
{
    BreakpointListItem *item = selectedBreakpoint();
    if (!item)
        return;
    // A refused breakpoint counts as switched on: toggling it disables it instead of trying it
    // again.
    if (item->state == BreakpointListItem::Set || item->state == BreakpointListItem::NotAccepted)
        changeState(item, BreakpointListItem::Disabled);
    else if (item->state == BreakpointListItem::Disabled)
        changeState(item, BreakpointListItem::Set);
    // Disabling deletes the handle on the target, so others that were refused get another try with
    // whatever that set free.
    reapplyBreakpoints();
    repaint();
}

void BreakpointWindow::deleteBreakpoint()
{
    BreakpointListItem *item = selectedBreakpoint();
    if (!item || !item->isBreakpoint)
        return;
    // After this the window owns the item, and the next call may free it; the pointer is finished
    // with here.
    changeState(item, BreakpointListItem::Removed);
    reapplyBreakpoints();
    repaint();
}

void BreakpointWindow::del()
{
    deleteBreakpoint();
}

bool BreakpointWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listView && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Delete together with a modifier goes on to the base class; the plain key is consumed so
        // that the list does not handle it too.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            del();
            return true;
        }
    }
    return ZorvanDockWindow::eventFilter(watched, event);
}

void BreakpointWindow::disableAllBreakpoints()
{
    setAllStates(BreakpointListItem::Disabled);
}

void BreakpointWindow::enableAllBreakpoints()
{
    setAllStates(BreakpointListItem::Set);
}

void BreakpointWindow::deleteAllBreakpoints()
{
    setAllStates(BreakpointListItem::Removed);
}

void BreakpointWindow::disableBreakpointGroup()
{
    if (BreakpointGroupItem *group = selectedGroup())
        setGroupStates(group, BreakpointListItem::Disabled);
}

void BreakpointWindow::enableBreakpointGroup()
{
    if (BreakpointGroupItem *group = selectedGroup())
        setGroupStates(group, BreakpointListItem::Set);
}

void BreakpointWindow::nextBreakpoint()
{
    Q3ListViewItem *current = m_listView->currentItem();
    Q3ListViewItem *next = current ? current->nextSibling() : nullptr;
    if (!next)
        next = m_listView->firstChild();
    if (!next)
        return;
    // goToSource acts on the current item, so the selection has to move first. On a group or an
    // exception that call does nothing of use unless the row is a breakpoint with a file.
    select(next);
    goToSource();
}

void BreakpointWindow::previousBreakpoint()
{
    Q3ListViewItem *current = m_listView->currentItem();
    Q3ListViewItem *previous = current ? current->itemAbove() : nullptr;
    if (!previous)
        previous = m_listView->lastItem();
    if (!previous)
        return;
    select(previous);
    goToSource();
}

void BreakpointWindow::newBreakpointGroup()
{
    bool ok = false;
    const QString name = InputDialog::getText(nullptr, tr("New Breakpoint Group"),
                                              tr("Group name:"), QString(), &ok);
    // Cancelling is told apart by ok, so an empty name that was confirmed is accepted.
    if (!ok)
        return;
    // createGroup returns an existing group of that name, so entering a known name makes that
    // group active instead of adding a second one.
    BreakpointGroupItem *group = createGroup(name);
    setActiveGroup(group);
    select(group);
}

void BreakpointWindow::deleteBreakpointGroup()
{
    BreakpointGroupItem *group = selectedGroup();
    if (!group)
        return;
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Error, this, QString(), tr("Confirm delete"),
        tr("Delete breakpoint group '%1'?").arg(group->text(0).toHtmlEscaped()), 3, 772);
    if (answer != 3)
        return;
    // The breakpoints are removed one by one before the group goes, so that their handles are
    // deleted on the target and the items move to m_removed. Deleting the group outright would
    // destroy them along with it.
    setGroupStates(group, BreakpointListItem::Removed);
    // Deletes the group at the end of the function; its destructor reports to groupDeleted, which
    // clears the active and default pointers if they name it.
    std::unique_ptr<BreakpointGroupItem> gone(group);
}

void BreakpointWindow::setActiveGroup()
{
    if (BreakpointGroupItem *group = selectedGroup())
        setActiveGroup(group);
}

// New breakpoints go into the active group, which is shown in bold. Null is accepted and leaves no
// group active until activeGroup next falls back on the default one.
void BreakpointWindow::setActiveGroup(BreakpointGroupItem *group)
{
    if (m_activeGroup) {
        m_activeGroup->setBold(false);
        m_listView->repaintItem(m_activeGroup);
    }
    m_activeGroup = group;
    if (group) {
        group->setBold(true);
        m_listView->repaintItem(group);
    }
}

BreakpointGroupItem *BreakpointWindow::createGroup(const QString &name)
{
    for (Q3ListViewItem *each : allItems())
        if (BreakpointGroupItem *group = asGroup(each); group && group->text(0) == name)
            return group;
    // The new group becomes a child of the list through its constructor, so the list owns it and
    // the caller does not delete it.
    return new BreakpointGroupItem(this, name);
}

// Falls back on the default group when none was chosen or the chosen one was deleted, so callers
// can add an item without a null check.
BreakpointGroupItem *BreakpointWindow::activeGroup()
{
    if (!m_activeGroup)
        setActiveGroup(defaultGroup());
    return m_activeGroup;
}

BreakpointGroupItem *BreakpointWindow::defaultGroup()
{
    if (!m_defaultGroup) {
        BreakpointGroupItem *group = createGroup(defaultGroupName);
        group->setBold(true);
        // An empty default group stays hidden; showState reveals it when its first breakpoint gets
        // a state.
        group->setVisible(group->childCount() > 0);
        // Creating the default group also makes it the active one, replacing whichever was active
        // before.
        setActiveGroup(group);
        m_defaultGroup = group;
    }
    return m_defaultGroup;
}

void BreakpointWindow::editorLinesChanged(const Path &file, int line, int delta)
{
    editorLinesEdited(file, LineChange::shifted(line, delta));
}

namespace {

// Edits whose breakpoints are still kept for an undo.
constexpr size_t keptEdits = 256;

} // namespace

// Carries the file's breakpoints through an edit. It first works out which lines keep their
// breakpoint, then moves or removes the items from the first changed line on, recording those in
// the changed span under the edit's removal key. If the edit undoes an earlier one, the records
// stored under its restore key are then put back.
void BreakpointWindow::editorLinesEdited(const Path &file, const LineChange &change)
{
    if (change.isNull() && !change.restoreKey())
        return;
    // Collected before anything is restored, so the breakpoints brought back below are not moved
    // by this same change.
    QList<BreakpointListItem *> items;
    for (Q3ListViewItem *each : allItems())
        if (BreakpointListItem *item = asBreakpoint(each); item && item->path == file)
            items.append(item);
    std::vector<KeptBreakpoint> restored;
    if (const auto found = m_kept.find(change.restoreKey()); found != m_kept.end()) {
        // The records are taken out of the map, so an undo uses them once.
        restored = std::move(found->second);
        m_kept.erase(found);
    }
    const qint64 spanEnd = qint64(change.first()) + change.oldCount();
    const auto inSpan = [&](int line) { return line >= change.first() && line < spanEnd; };
    // A line holds one breakpoint: where another line's text joins one that
    // keeps its own, the joining line's breakpoint gives way.
    QSet<int> held;
    // Collects the new line numbers of breakpoints that survive in the span without joining
    // another line; those have the prior claim to their line.
    for (BreakpointListItem *item : std::as_const(items))
        if (inSpan(item->line) && item->state != BreakpointListItem::Removed
            && !change.joins(item->line) && change.map(item->line) >= 0)
            held.insert(change.map(item->line));
    std::vector<KeptBreakpoint> kept;
    bool removedAny = false;
    for (BreakpointListItem *item : std::as_const(items)) {
        if (item->line < change.first())
            continue;
        const int target = change.map(item->line);
        const bool goes = target < 0 || (change.joins(item->line) && held.contains(target));
        if (change.removalKey() && inSpan(item->line)) {
            KeptBreakpoint record;
            record.serial = item->serial;
            record.offset = item->line - change.origin();
            record.removed = goes;
            if (Q3ListViewItem *group = item->parent())
                record.group = group->text(0);
            record.state = item->state;
            record.ignoreCount = item->ignoreCount;
            record.hardware = item->hardware;
            record.isFunction = item->isFunction;
            record.expression = item->expression;
            record.action = item->action;
            record.triggerType = item->triggerType;
            record.hardwareResource = item->hardwareResource;
            if (item->state != BreakpointListItem::Removed)
                kept.push_back(std::move(record));
        }
        if (goes) {
            if (item->state != BreakpointListItem::Removed) {
                emit sourceBreakpointStateChanged(item->path, item->line);
                // The item moves to m_removed and stays alive until reapplyBreakpoints at the end,
                // so the pointers in items remain good throughout the loop.
                item->setState(BreakpointListItem::Removed);
                removedAny = true;
            }
        } else if (target != item->line) {
            item->line = target;
            // Has to follow the new line number, since it sets a refused breakpoint again at that
            // line and renews the row's text.
            item->lineMoved();
        }
    }
    // The undone edit's lines are back: so are their breakpoints, the moved
    // ones where they were and the removed ones as they were.
    for (const KeptBreakpoint &record : restored) {
        const int line = change.origin() + record.offset;
        // A breakpoint that survived the edit is found by its serial and set back to its exact
        // line. This matters where several old lines were mapped to one, which the reverse change
        // alone cannot separate.
        if (!record.removed) {
            for (Q3ListViewItem *each : allItems())
                if (BreakpointListItem *item = asBreakpoint(each);
                    item && item->serial == record.serial && item->path == file
                    && item->line != line) {
                    item->line = line;
                    item->lineMoved();
                }
            continue;
        }
        // The group is looked up by name and made again if it was deleted in the meantime; a
        // record without a group name goes to the active group.
        BreakpointGroupItem *group = record.group.isEmpty() ? activeGroup() : createGroup(record.group);
        auto *item = new BreakpointListItem(group, true);
        item->path = file;
        item->line = line;
        item->ignoreCount = record.ignoreCount;
        item->hardware = record.hardware;
        item->isFunction = record.isFunction;
        item->expression = record.expression;
        item->action = record.action;
        item->triggerType = record.triggerType;
        item->hardwareResource = record.hardwareResource;
        item->updateText();
        // The state comes last, when the record is complete, because it is what sends the
        // breakpoint to the target. A recorded NotAccepted is tried again.
        changeState(item, record.state);
        removedAny = true;
    }
    if (!kept.empty()) {
        m_kept[change.removalKey()] = std::move(kept);
        // At most one entry is added per call, so dropping one keeps the map at 256 edits.
        if (m_kept.size() > keptEdits)
            m_kept.erase(m_kept.begin());
    }
    invalidateIndex();
    // Needed after removals and restorations alike: it lets the other breakpoints use what was
    // freed and releases removed items that have no handles left. Plain moves do without it.
    if (removedAny)
        reapplyBreakpoints();
}

void BreakpointWindow::updateExceptions()
{
    // Only exception groups go: a user group of a category's name is not
    // one, and keeps its breakpoints.
    QList<BreakpointGroupItem *> exceptionGroups;
    // Collected first, because deleting a group during the walk would break the step to its next
    // sibling.
    for (Q3ListViewItem *each = m_listView->firstChild(); each; each = each->nextSibling())
        if (BreakpointGroupItem *group = asGroup(each); group && group->isExceptionGroup)
            exceptionGroups.append(group);
    for (BreakpointGroupItem *group : exceptionGroups)
        std::unique_ptr<BreakpointGroupItem> gone(group);
    DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    // Without a debugger the exception groups are gone but enabledExceptions is left alone, so the
    // choices are still there for the next call that finds one.
    if (!debugger)
        return;
    const QStringList categories = debugger->exceptionCategories();
    // Copied before clearing, because setState below fills the list again with the names that are
    // on while a debug session is active.
    const QStringList previous = enabledExceptions;
    enabledExceptions.clear();
    for (const QString &category : categories) {
        auto *group = new BreakpointGroupItem(this, category);
        group->setPixmap(0, *exceptionPixmap());
        group->isExceptionGroup = true;
        for (const QString &name : debugger->exceptions(category)) {
            auto *item = new BreakpointListItem(group, false);
            // Set ahead of the state, as setState passes this name to the debugger.
            item->expression = name;
            // An empty list is taken as no choice made yet and gives the debugger's defaults;
            // otherwise just the names in it are on.
            const bool on = previous.isEmpty() ? debugger->isExceptionEnabledByDefault(name)
                                               : previous.contains(name);
            item->setState(on ? BreakpointListItem::Set : BreakpointListItem::Disabled);
            item->updateText();
        }
    }
}

// -- the dialogs ---------------------------------------------------------------

void BreakpointWindow::newSourceCodeBreakpoint()
{
    newSourceCodeBreakpointAt(Path(), -1);
}

void BreakpointWindow::newSourceCodeBreakpointAt(const Path &file, int line)
{
    const bool loaded = loadSymbolsForEditing();
    {
        // The inner block destroys the dialog before the symbols it draws its names from are
        // unloaded.
        SourceCodeBreakpointDialog dialog(this);
        // A line of -1 means that no place was given, and the fields stay as the dialog starts
        // them.
        if (line != -1) {
            dialog.fileEdit()->setText(file.toString());
            dialog.lineBox()->setEditText(QString::number(line));
        }
        if (dialog.exec() == QDialog::Accepted) {
            auto *item = new BreakpointListItem(activeGroup(), true);
            const Path typed(dialog.fileEdit()->text());
            // The typed name goes through the main window's file lookup; without a main window it
            // is used as it was entered.
            item->path = mainWindow ? mainWindow->locateSourceFile(typed, true) : typed;
            item->line = dialog.line();
            item->hardware = dialog.hardwareBox()->isChecked();
            item->hardwareResource = dialog.resourceBox()->currentText();
            item->action = dialog.actionBox()->currentText();
            changeState(item, BreakpointListItem::Set);
            select(item);
        }
    }
    repaint();
    unloadSymbolsForEditing(loaded);
}

void BreakpointWindow::newFunctionBreakpoint()
{
    newExpressionBreakpoint(true);
}

void BreakpointWindow::newDataBreakpoint()
{
    newExpressionBreakpoint(false);
}

void BreakpointWindow::newExpressionBreakpoint(bool isFunction)
{
    const bool loaded = loadSymbolsForEditing();
    {
        ExpressionBreakpointDialog dialog(this, isFunction);
        // Accepting the dialog with an empty expression adds nothing, but the symbols are still
        // unloaded below.
        if (dialog.exec() == QDialog::Accepted && !dialog.expressionEdit()->text().isEmpty()) {
            auto *item = new BreakpointListItem(activeGroup(), true);
            item->expression = dialog.expressionEdit()->text();
            item->hardware = dialog.hardwareBox()->isChecked();
            item->hardwareResource = dialog.resourceBox()->currentText();
            item->action = dialog.actionBox()->currentText();
            item->isFunction = isFunction;
            item->setTriggerType(dialog.triggerType());
            // An expression has no source line to report, so the signal goes out with an empty
            // path and line -1.
            emit sourceBreakpointStateChanged(Path(), -1);
            item->setState(BreakpointListItem::Set);
            select(item);
        }
    }
    unloadSymbolsForEditing(loaded);
}

void BreakpointWindow::editBreakpoint()
{
    const bool loaded = loadSymbolsForEditing();
    // Whatever happens in here, including a cancelled dialog, the unload below still runs and
    // matches the load above.
    if (BreakpointListItem *item = selectedBreakpoint(); item && item->isBreakpoint)
        editBreakpointItem(item);
    unloadSymbolsForEditing(loaded);
}

void BreakpointWindow::editBreakpoint(const Path &file, int line)
{
    // With no breakpoint at the line, the dialog for a new one opens with the file and line filled
    // in.
    if (BreakpointListItem *item = find(file, line))
        editBreakpointItem(item);
    else
        newSourceCodeBreakpointAt(file, line);
}

// Edits an item in the dialog that fits it, the expression dialog if it has an expression and the
// source dialog otherwise. The item is not changed until the dialog is accepted, and
// recreateBreakpoint then applies it and may free it, so callers must not use the pointer
// afterwards.
void BreakpointWindow::editBreakpointItem(BreakpointListItem *item)
{
    if (!item)
        return;
    if (!item->expression.isEmpty()) {
        ExpressionBreakpointDialog dialog(this, item->isFunction);
        dialog.expressionEdit()->setText(item->expression);
        if (!item->triggerType.isEmpty())
            dialog.triggerBox()->setCurrentText(item->triggerType);
        if (!item->action.isEmpty())
            dialog.actionBox()->setCurrentText(item->action);
        dialog.hardwareBox()->setChecked(item->hardware);
        if (item->hardware) {
            // Setting the action from code does not trigger the refill of the resource box, so it
            // is called here; the stored resource can be chosen only once its entries are there.
            dialog.actionChanged(item->action);
            dialog.resourceBox()->setCurrentText(item->hardwareResource);
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
        item->hardware = dialog.hardwareBox()->isChecked();
        item->hardwareResource = dialog.resourceBox()->currentText();
        item->action = dialog.actionBox()->currentText();
        item->setTriggerType(dialog.triggerType());
        item->expression = dialog.expressionEdit()->text();
        recreateBreakpoint(item);
        return;
    }
    SourceCodeBreakpointDialog dialog(this);
    const Path debugFile = mainWindow ? mainWindow->debugFileName(item->path, false) : item->path;
    dialog.fileEdit()->setText(debugFile.toString());
    // Setting the file text has already narrowed the list through filter, so the first row is the
    // first file that matches the name.
    if (Q3ListViewItem *first = dialog.listView()->firstChild())
        dialog.selectionChanged(first);
    // A line the debugger does not offer stays as typed text.
    const int known = dialog.lineBox()->findText(QString::number(item->line));
    if (known >= 0)
        dialog.lineBox()->setCurrentIndex(known);
    else
        dialog.lineBox()->setEditText(QString::number(item->line));
    if (!item->action.isEmpty())
        dialog.actionBox()->setCurrentText(item->action);
    dialog.hardwareBox()->setChecked(item->hardware);
    if (item->hardware && !item->hardwareResource.isEmpty()) {
        const int resource = dialog.resourceBox()->findText(item->hardwareResource);
        // A resource the debugger no longer offers leaves the box at its present choice.
        if (resource >= 0)
            dialog.resourceBox()->setCurrentIndex(resource);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Path typed(dialog.fileEdit()->text());
    item->path = mainWindow ? mainWindow->locateSourceFile(typed, true) : typed;
    item->line = dialog.line();
    item->hardware = dialog.hardwareBox()->isChecked();
    item->hardwareResource = dialog.resourceBox()->currentText();
    item->action = dialog.actionBox()->currentText();
    // The path and the line are index keys and were changed directly, so the index must not answer
    // another lookup before it is rebuilt.
    invalidateIndex();
    recreateBreakpoint(item);
}

// Loads the active project's output into the debugger so that the dialogs can offer names and
// lines outside a debug session. The result tells whether symbols were loaded here and must be
// handed to unloadSymbolsForEditing, so that symbols loaded elsewhere are left in place.
bool BreakpointWindow::loadSymbolsForEditing()
{
    DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    // During a debug session nothing is loaded, and the false result keeps the session's symbols
    // from being unloaded afterwards.
    if (breakpointwindowDebuggingActive() || !debugger)
        return false;
    ProjectElement *project = projectWindow ? projectWindow->getActiveProject() : nullptr;
    if (!project || !projectSystem)
        return false;
    const QString configuration = mainWindow->buildConfiguration();
    const PropertyClass *typeClass = projectSystem->roleClass(ProjectSystem::ProjectTypeRole);
    const QString type = typeClass ? projectSystem->propertyValue(project, typeClass, configuration)
                                   : QString();
    const auto outputFile = [&] {
        return Path(projectSystem->outputFileName(project, configuration, true));
    };
    if (type == QLatin1String("Executable")) {
        symbolFileForEditing = outputFile();
    } else if (type == QLatin1String("Externally Built Executable")) {
        const PropertyClass *fileClass = projectSystem->roleClass(ProjectSystem::ExternalBuildFileRole);
        const QString built = fileClass ? projectSystem->expandedPropertyValue(project, fileClass, configuration)
                                        : QString();
        // An external executable with no file configured falls back on the project's own output
        // file.
        symbolFileForEditing = built.isEmpty() ? outputFile() : Path(built);
    }
    try {
        debugger->loadSymbols(symbolFileForEditing, 0);
    } catch (const HException &) {
        // An output file not built yet, or one the engine cannot read: the
        // dialog opens all the same, without the file's names and lines.
        return false;
    }
    return true;
}

void BreakpointWindow::unloadSymbolsForEditing(bool loaded)
{
    // Covers a load that was skipped as well as one that failed, so callers can pass the result on
    // without checking it.
    if (!loaded)
        return;
    if (DebuggerInterface *debugger = mainWindow ? mainWindow->debuggerInterface() : nullptr)
        debugger->unloadSymbols(symbolFileForEditing);
    // Reset after the unload, which still needs the path to name the file.
    symbolFileForEditing = Path();
}
