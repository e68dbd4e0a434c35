// What describes the current editor: the status sections, Undo and Redo
// with their drop-down lists, the automatic waypoint and the breakpoint at
// the caret; and the data and margin tips a code editor asks for.
#include "ide/idewindow.h"

#include "debugviews/breakpointwindow.h"
#include "debugviews/debuggeroptions.h"
#include "debugviews/textvariableview.h"
#include "debugviews/valuetext.h"
#include "debugviews/variableviewdynamictip.h"
#include "editor/codeedit.h"
#include "editor/codeeditaction.h"
#include "editortools/historywindow.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/hexception.h"
#include "foundation/parserexception.h"
#include "gui/lists/qmylistbox.h"
#include "gui/qundowidget.h"
#include "gui/zorvanpopupmenu.h"
#include "ide/ideoptions.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "project/buildlog.h"
#include "settings/environmentpropertyvalue.h"

#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Numbers passed to action() to find the two commands whose tips and menu text describeStep
// rewrites.
constexpr int undoAction = 37;
constexpr int redoAction = 38;

// The tool tip and menu text of Undo or Redo for the editor's newest step.
void describeStep(ZorvanAction *action, QToolButton *button, const CodeEdit *edit, bool redo)
{
    const CodeEditCore &core = edit->core();
    // canRedo() or canUndo() is asked first, so step 0 is fetched only when the stack has one.
    const CodeEditTransaction *step = redo ? (core.canRedo() ? core.redoTransaction(0) : nullptr)
                                           : (core.canUndo() ? core.undoTransaction(0) : nullptr);
    const QString verb = redo ? QStringLiteral("Redo") : QStringLiteral("Undo");
    QString tip;
    QString menuText;
    if (step) {
        tip = verb + QLatin1Char(' ') + step->description();
        menuText = QLatin1Char('&') + verb + QLatin1Char(' ') + step->description();
    } else {
        tip = QStringLiteral("Can't ") + verb.toLower();
        menuText = QStringLiteral("Can't &") + verb;
    }
    if (action) {
        action->setToolTip(tip);
        action->setMenuText(menuText);
    }
    if (button)
        button->setToolTip(tip);
}

} // namespace

// Slot form: the editor is taken from the signal's sender. If called directly, or sent by
// something that isn't an Edit, it only refreshes the general interface state.
void IdeWindow::updateEditInfo()
{
    if (auto *edit = qobject_cast<Edit *>(sender()))
        updateEditInfo(edit);
    else
        updateGUI(nullptr);
}

void IdeWindow::updateEditInfo(Edit *edit)
{
    // A null edit casts to a null widget, so the group lookup is skipped. This runs before the
    // test for the current editor, so a background editor still gets its window button refreshed.
    auto *widget = dynamic_cast<QWidget *>(edit);
    if (WindowGroup *group = widget ? WindowGroup::of(widget) : nullptr)
        group->updateWindowButton(widget);
    StatusBarSections *sections = statusBarSections();
    if (!edit) {
        sections->showNoEditor();
        return;
    }
    // From here on, only the current editor may change the caret position, waypoint and Undo state
    // shown. Updates from other editors stop here.
    if (edit != currentEdit(false)) {
        // With the focus outside the editors the status bar still follows
        // the editor the main editor group shows.
        if (!currentEdit(false) && edit == currentEdit(true))
            updateGUI(nullptr);
        return;
    }
    sections->setCaretPosition(edit->statusText());
    CodeEdit *code = currentCodeEditor();
    // The current editor need not be a code editor. Such an editor shows its status text, but the
    // Undo and Redo buttons are switched off.
    if (!code) {
        if (m_undoButton)
            m_undoButton->setEnabled(false);
        if (m_redoButton)
            m_redoButton->setEnabled(false);
        updateGUI(nullptr);
        return;
    }
    Bookmark waypoint = code->location();
    waypointWindow()->recordWaypoint(waypoint);
    sections->setOverwrite(CodeEditCore::overwrite());
    if (m_undoButton)
        m_undoButton->setEnabled(code->canUndo());
    if (m_redoButton)
        m_redoButton->setEnabled(code->canRedo());
    describeStep(action(undoAction), m_undoButton, code, false);
    describeStep(action(redoAction), m_redoButton, code, true);
    const int line = code->caretLine();
    if (code->breakpointState(line) != 1)
        if (BreakpointWindow *breakpoints = breakpointWindow())
            breakpoints->selectBreakpoint(code->fileName(), line + 1);
    updateGUI(nullptr);
}

// Either button may be null. A button that already has a menu is left alone, so calling this again
// with the same buttons neither replaces the menu nor connects it twice.
void IdeWindow::setUndoButtons(QToolButton *undo, QToolButton *redo)
{
    m_undoButton = undo;
    m_redoButton = redo;
    const auto giveMenu = [this](QToolButton *button, void (IdeWindow::*fill)()) {
        if (!button || button->menu())
            return;
        auto *menu = new ZorvanPopupMenu(button);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        // The list is built each time the menu is about to open, so it needs no updating while the
        // user edits.
        connect(menu, &QMenu::aboutToShow, this, fill);
    };
    giveMenu(undo, &IdeWindow::undoMenuAboutToShow);
    giveMenu(redo, &IdeWindow::redoMenuAboutToShow);
}

void IdeWindow::undoMenuAboutToShow()
{
    fillStepList(false);
}

void IdeWindow::redoMenuAboutToShow()
{
    fillStepList(true);
}

void IdeWindow::fillStepList(bool redo)
{
    CodeEdit *edit = currentCodeEditor();
    QToolButton *button = redo ? m_redoButton : m_undoButton;
    QMenu *menu = button ? button->menu() : nullptr;
    if (!edit || !menu)
        return;
    // Clearing deletes the previous QWidgetAction, which the menu owns, and with it the old list
    // widget. The stored list pointer is replaced straight after, before anything can use it.
    menu->clear();
    auto *list = new QUndoWidget(menu, redo ? tr("Redo") : tr("Undo"));
    (redo ? m_redoList : m_undoList) = list;
    const CodeEditCore &core = edit->core();
    const int count = redo ? core.redoCount() : core.undoCount();
    for (int i = 0; i < count; ++i) {
        const CodeEditTransaction *step = redo ? core.redoTransaction(i) : core.undoTransaction(i);
        // A missing step still gets an empty row, so that row i always stands for transaction i,
        // as stepMultiple expects.
        list->list()->insertItem(step ? step->description() : QString());
    }
    auto *entry = new QWidgetAction(menu);
    // The action takes ownership of the list, which lets the next clear() delete both.
    entry->setDefaultWidget(list);
    menu->addAction(entry);
    // The list is new on each opening, so these connections don't pile up.
    connect(list->list(), qOverload<int>(&Q3ListBox::selected), this,
            redo ? &IdeWindow::redoMultiple : &IdeWindow::undoMultiple);
}

void IdeWindow::undoMultiple(int row)
{
    stepMultiple(false, row);
}

void IdeWindow::redoMultiple(int row)
{
    stepMultiple(true, row);
}

// Rows count from the newest step at 0, so choosing row 2 runs three steps: 0, 1 and 2. A negative
// row does nothing.
void IdeWindow::stepMultiple(bool redo, int row)
{
    if (!currentCodeEditor() || row < 0)
        return;
    for (int i = 0; i <= row; ++i) {
        // Each step may change which editor is current (an undo that
        // reopens nothing still runs through the editor's slots).
        CodeEdit *edit = currentCodeEditor();
        if (!edit)
            return;
        if (redo)
            edit->redo();
        else
            edit->undo();
    }
}

// Evaluates the expression in the selected stack frame, at the given editor line, and lets the
// view collect the result as text. No tip is added unless there is a debugger, a frame and a
// successful evaluation.
void IdeWindow::dataTipRequested(CodeEdit *edit, int line, const QString &expression)
{
    if (debugState() <= 1 || !IdeOptions::dataTips()->toBool())
        return;
    void *frame = selectedFrame();
    if (!frame || !edit)
        return;
    DebuggerInterface *debugger = debuggerInterface();
    if (!debugger)
        return;
    // An expression the parser refuses, or a debugger that fails while
    // evaluating, only means there is no tip: nothing may leave this slot,
    // which the editor's tool-tip event reached.
    try {
        TextVariableView view(displayRadixSetting(),
                              debuggerOptionNumber(&EnvironmentSettings::debuggerArrayElementsShown)
                                      + 1,
                              false, false, true,
                              debuggerOptionFlag(&EnvironmentSettings::debuggerCharPointersAsStrings),
                              debuggerOptionText(&EnvironmentSettings::debuggerFloatFormat), true,
                              false, false);
        EvaluationContext context;
        context.frame = frame;
        context.file = debugFileName(edit->fileName(), false);
        context.line = line + 1;
        context.flag = true;
        if (!debugger->evaluateInto(context, expression, expression, view))
            return;
        ExpressionValue value;
        QString tip;
        // Only integer and floating values get the table of extra formats. That tip is HTML, so
        // the expression is escaped: "a<b" becomes "a&lt;b".
        if (VariableViewDynamicTip::showsExtraFormats() && view.getValue(value)
            && (value.kind() == ExpressionValue::Signed || value.kind() == ExpressionValue::Unsigned
                || value.kind() == ExpressionValue::Floating))
            tip = VariableViewDynamicTip::tip(expression.toHtmlEscaped(),
                                              VariableViewDynamicTip::formatsTable(value));
        else
            tip = QStringLiteral("  %1 = %2  ").arg(expression, view.text());
        edit->appendTipText(tip);
    } catch (const ParserException &) {
    } catch (const HException &) {
    }
}

// The build log is asked only when the breakpoint window has no tip for the line. Both are given a
// line counting from 1.
void IdeWindow::marginTipRequested(CodeEdit *edit, int line)
{
    if (!edit)
        return;
    // A line with a breakpoint is described by the breakpoint alone.
    QString tip;
    BreakpointWindow *breakpoints = breakpointWindow();
    if (!(breakpoints && breakpoints->marginTip(edit->fileName(), line + 1, tip))) {
        // Drops any text left by a source that reported no tip, so it can't reach the editor.
        tip.clear();
        if (!(mainBuildLog && mainBuildLog->marginTip(edit->fileName(), line + 1, tip)))
            tip.clear();
    }
    if (!tip.isEmpty())
        edit->appendTipText(tip);
}
