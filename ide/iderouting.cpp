// Routing the generic commands to the focus: an editor is asked by command
// number, any other widget by the slots and properties along its parents.
#include "ide/idewindow.h"

#include "ide/commandrouting.h"

#include "debugviews/breakpointwindow.h"
#include "editor/codeedit.h"
#include "editor/codeeditcore.h"
#include "editor/codemodel.h"
#include "editortools/outlinewindow.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"
#include "settings/namedobjectregistry.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QMetaProperty>
#include <QToolButton>

namespace {

// The nearest widget on the focus chain with the slot, or null.
QWidget *slotHandler(QWidget *focus, const char *slot)
{
    for (QWidget *widget = focus; widget; widget = widget->parentWidget())
        if (widget->metaObject()->indexOfSlot(slot) >= 0)
            return widget;
    return nullptr;
}

bool chainHasSlot(QWidget *focus, const char *slot)
{
    return slotHandler(focus, slot) != nullptr;
}

// There is a handler, and its property (when it has one) reads true.
bool slotWithProperty(QWidget *focus, const char *slot, const char *property)
{
    QWidget *handler = slotHandler(focus, slot);
    if (!handler)
        return false;
    const int index = handler->metaObject()->indexOfProperty(property);
    return index < 0 || handler->metaObject()->property(index).read(handler).toBool();
}

// The nearest widget with the property has it true.
bool chainProperty(QWidget *focus, const char *property)
{
    for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        const int index = widget->metaObject()->indexOfProperty(property);
        if (index >= 0)
            return widget->metaObject()->property(index).read(widget).toBool();
    }
    return false;
}

// The project window when it, or its tree, has the focus.
QWidget *focusedProjectWindow(QWidget *focus)
{
    for (QWidget *widget = focus; widget; widget = widget->parentWidget())
        if (qobject_cast<ProjectWindow *>(widget))
            return widget;
    return nullptr;
}

// Rows before the first that always applies: with the project explorer
// focused its property decides; otherwise the editor's command number, or
// without an editor a slot on the chain (none: off).
struct FocusRow
{
    int actions[2];
    const char *explorerProperty;
    int command; // 0: no editor column
    const char *slot;
};

const FocusRow focusRows[] = {
    {{41, -1}, "canCut", 11, "cut()"},
    {{48, -1}, "canCopy", 17, "copy()"},
    {{55, -1}, "canPaste", 30, "paste()"},
    {{73, -1}, "canRename", 0, nullptr},
    {{63, 68}, "canDelete", 0, nullptr},
    {{37, -1}, "canUndo", 0, nullptr},
    {{38, -1}, "canRedo", 0, nullptr},
    {{59, -1}, nullptr, 34, "pasteAll()"},
    {{42, -1}, nullptr, 12, nullptr},
    {{49, -1}, nullptr, 18, nullptr},
    {{45, -1}, nullptr, 13, nullptr},
    {{46, -1}, nullptr, 14, nullptr},
    {{52, -1}, nullptr, 19, nullptr},
    {{53, -1}, nullptr, 20, nullptr},
    {{43, -1}, nullptr, 15, nullptr},
    {{44, -1}, nullptr, 16, nullptr},
    {{50, -1}, nullptr, 21, nullptr},
    {{51, -1}, nullptr, 22, nullptr},
};

// Rows asked of the editor by number; without one, a slot (with an optional
// property) on the chain, a property on the chain, or off.
struct CommandRow
{
    int action;
    int command;
    const char *slot;
    const char *property; // with slot: the handler's; alone: on the chain
};

const CommandRow commandRows[] = {
    {98, 109, nullptr, nullptr}, {99, 110, nullptr, nullptr}, {79, 91, nullptr, nullptr},
    {80, 92, nullptr, nullptr}, {81, 93, nullptr, nullptr}, {85, 93, nullptr, nullptr},
    {62, 93, nullptr, nullptr}, {82, 94, nullptr, nullptr}, {86, 94, nullptr, nullptr},
    {61, 94, nullptr, nullptr}, {83, 95, nullptr, nullptr}, {84, 96, nullptr, nullptr},
    {101, 97, nullptr, nullptr}, {102, 98, nullptr, nullptr}, {103, 99, nullptr, nullptr},
    {89, 73, nullptr, nullptr}, {90, 74, nullptr, nullptr}, {91, 75, nullptr, nullptr},
    {92, 76, nullptr, nullptr}, {93, 77, nullptr, nullptr}, {96, 117, nullptr, nullptr},
    {97, 118, nullptr, nullptr}, {87, 89, nullptr, nullptr}, {88, 90, nullptr, nullptr},
    {37, 41, nullptr, "canUndo"}, {39, 43, nullptr, "canUndo"},
    {38, 42, nullptr, "canRedo"}, {40, 44, nullptr, "canRedo"},
    {108, 122, nullptr, nullptr}, {106, 123, nullptr, nullptr}, {107, 124, nullptr, nullptr},
    {123, 23, "find()", nullptr}, {131, 24, "findNext()", nullptr},
    {132, 26, "findPrev()", nullptr}, {128, 27, "replace()", nullptr},
};

// After the code-model row, in the table's order.
const CommandRow fileRows[] = {
    {13, 2, "save()", nullptr}, {16, 5, "saveAndClose()", nullptr},
    {19, 6, "print()", nullptr}, {14, 3, "saveAs()", nullptr},
    {15, 4, "saveCopyAs()", nullptr}, {301, 102, "bookmarkToggle()", nullptr},
    {94, 120, "viewWhitespace()", nullptr}, {95, 121, "toggleColumnGuide()", nullptr},
    {23, 129, "toggleReadOnly()", "isSaved"},
    {242, 130, "checkSyntax()", "canCheckSyntax"},
    {243, 131, "tidyDocument()", "canTidyDocument"},
};

const struct
{
    int action;
    const char *slot;
} differenceSlots[] = {
    {253, "nextDifference()"}, {254, "prevDifference()"}, {255, "viewSideBySide()"},
    {256, "viewAboveAndBelow()"}, {252, "recompare()"}, {257, "swapFiles()"},
};

// Commands a widget on the chain serves whatever the editor says.
const char deleteSlot[] = "del()";
const char renameSlot[] = "rename()";
const char selectAllSlot[] = "selectAll()";

const int codeModelActions[] = {137, 138, 145, 146, 125, 141, 127, 126};

} // namespace

QList<RoutedSlot> routedSlots()
{
    QList<RoutedSlot> rows;
    for (const FocusRow &row : focusRows)
        if (row.slot)
            for (int action : row.actions)
                if (action >= 0)
                    rows.append({action, row.command, row.slot});
    rows.append({63, 0, deleteSlot});
    rows.append({68, 0, deleteSlot});
    rows.append({76, 0, selectAllSlot});
    rows.append({73, 0, renameSlot});
    for (const auto &row : differenceSlots)
        rows.append({row.action, 0, row.slot});
    for (const CommandRow &row : commandRows)
        if (row.slot)
            rows.append({row.action, row.command, row.slot});
    for (const CommandRow &row : fileRows)
        rows.append({row.action, row.command, row.slot});
    return rows;
}

void IdeWindow::updateGUI()
{
    updateGUI(nullptr);
}

void IdeWindow::updateGUI(QWidget *focus)
{
    if (QCoreApplication::closingDown() || !displayEnabled())
        return;
    if (!focus)
        focus = QApplication::focusWidget();
    // A menu or dialog open for a while leaves the commands as they were.
    if (QApplication::activePopupWidget())
        return;
    if (focus && (focus == menuWidget() || focus->window()->inherits("QDialog")))
        return;
    Edit *routed = nullptr;
    if (focus)
        routed = qobject_cast<Edit *>(focus);
    else if (!(routed = currentEdit(false)))
        routed = qobject_cast<Edit *>(currentCodeEdit(1));
    auto *routedCode = routed ? dynamic_cast<CodeEdit *>(routed) : nullptr;
    if (editorChangeCount() != 0) {
        refreshWindowActions(routed ? dynamic_cast<QWidget *>(routed) : nullptr);
        clearEditorChangeCount();
    }
    updateStatusSections(routed, routedCode);
    routeCommands(focus, routed, routedCode);
    // The breakpoint window selects the breakpoint of the caret's line.
    if (BreakpointWindow *breakpoints = routedCode ? breakpointWindow() : nullptr)
        breakpoints->selectBreakpoint(routedCode->fileName(), routedCode->caretLine() + 1);
    auto *undoTarget = qobject_cast<CodeEdit *>(currentCodeEdit(0));
    if (m_undoButton)
        m_undoButton->setEnabled(undoTarget && undoTarget->canUndo());
    if (m_redoButton)
        m_redoButton->setEnabled(undoTarget && undoTarget->canRedo());
    if (auto *outline = qobject_cast<OutlineWindow *>(
            NamedObjectRegistry::lookupObject(QLatin1String(outlineWindowName)))) {
        CodeEdit *shown = routedCode ? routedCode : qobject_cast<CodeEdit *>(currentCodeEdit(1));
        if (shown)
            outline->buildOutline(shown->fileName(), false);
    }
}

void IdeWindow::followFocus()
{
    // Read now rather than kept from the focus change: the widget that had
    // the focus then may be gone.
    QWidget *focus = QApplication::focusWidget();
    QWidget *ancestor = focus;
    while (ancestor && ancestor != this)
        ancestor = ancestor->parentWidget();
    if (focus && !ancestor)
        return; // another top-level window's widgets are not this window's targets
    updateGUI(focus);
}

void IdeWindow::updateStatusSections(Edit *routed, CodeEdit *routedCode)
{
    StatusBarSections *sections = statusBarSections();
    // With the focus in a tool window the bar describes the editor the main
    // editor group shows: "(No editor)" only when none does.
    Edit *described = routed ? routed : currentEdit(true);
    if (described) {
        // The editor's own picture: its file's type.
        const auto *widget = dynamic_cast<const QWidget *>(described);
        const QIcon icon = widget ? widget->windowIcon() : QIcon();
        sections->setCaretPosition(described->statusText(),
                                   icon.isNull() ? QPixmap() : icon.pixmap(QSize(16, 16)));
        sections->setReadOnlyText(described->readOnly() ? tr("R/O") : tr("R+W"));
    } else {
        sections->showNoEditor();
    }
    if (routedCode)
        sections->setOverwrite(CodeEditCore::overwrite());
    sections->setTargetDevice(targetDeviceName);
}

void IdeWindow::routeCommands(QWidget *focus, Edit *routed, CodeEdit *routedCode)
{
    const auto enable = [this](int index, bool on) { setActionEnabled(index, on); };
    if (QWidget *explorer = focusedProjectWindow(focus)) {
        for (const FocusRow &row : focusRows) {
            if (!row.explorerProperty)
                continue;
            const bool on = explorer->property(row.explorerProperty).toBool();
            for (int index : row.actions)
                if (index >= 0)
                    enable(index, on);
        }
    } else {
        for (const FocusRow &row : focusRows) {
            if (!row.command)
                continue;
            const bool on = routed ? routed->isCommandEnabled(row.command)
                                   : row.slot && chainHasSlot(focus, row.slot);
            for (int index : row.actions)
                if (index >= 0)
                    enable(index, on);
        }
    }
    enable(74, routedCode && routedCode->canEdit());
    enable(75, routed && routed->isCommandEnabled(119));
    for (const auto &row : differenceSlots)
        enable(row.action, chainHasSlot(focus, row.slot));
    const bool canDelete = slotWithProperty(focus, deleteSlot, "canDelete");
    enable(63, canDelete);
    enable(68, canDelete);
    enable(76, routedCode || chainHasSlot(focus, selectAllSlot));
    enable(73, slotWithProperty(focus, renameSlot, "canRename"));
    enable(136, routedCode != nullptr);
    for (const CommandRow &row : commandRows) {
        bool on = false;
        if (routed)
            on = routed->isCommandEnabled(row.command);
        else if (row.slot)
            on = chainHasSlot(focus, row.slot);
        else if (row.property)
            on = chainProperty(focus, row.property);
        enable(row.action, on);
    }
    const bool modelServes =
        routedCode && ::codeModel && !::codeModel->isBusy() && isCParsed(routedCode);
    for (int index : codeModelActions)
        enable(index, modelServes);
    for (const CommandRow &row : fileRows) {
        const bool on = routed ? routed->isCommandEnabled(row.command)
                               : row.property ? slotWithProperty(focus, row.slot, row.property)
                                              : chainHasSlot(focus, row.slot);
        enable(row.action, on);
    }
    const WindowGroup *group = WindowGroup::of(focus);
    enable(11, group && group->currentWindow());
    const QString name = routed ? routed->fileName().fileName() : QString();
    for (int index : {13, 14, 15, 16})
        if (ZorvanAction *entry = action(index))
            entry->setMenuTextWithName(name);
    // The solution commands.
    const bool solution = projectSystem && projectSystem->hasSolution();
    const bool modifiable = solution && selectionModifiable();
    const bool activeProjectSet = !activeProject().isEmpty();
    for (int index : {188, 181, 186, 191, 233, 187, 185})
        enable(index, modifiable);
    enable(182, modifiable && activeProjectSet);
    enable(183, !solution || (modifiable && activeProjectSet));
    enable(12, solution);
}

bool IdeWindow::selectionModifiable()
{
    return projectWindow && projectWindow->selectionModifiable();
}

void IdeWindow::doubleEsc()
{
    const WindowGroup *group = mainEditorGroup();
    focusWindow(group ? group->currentWindow() : nullptr);
}

void IdeWindow::pasteText(const QString &text)
{
    CodeEdit *edit = currentCodeEditor();
    if (!edit)
        return;
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    CodeEditCore &core = edit->core();
    core.beginTransaction();
    core.insertAtCaret(lines);
    core.endTransaction();
}

void IdeWindow::cancelOperation()
{
    m_cancelRequested = true;
    if (debugState() == Building)
        cancelBuild();
}
