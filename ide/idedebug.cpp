// The debug commands: sessions, driving the target, call frames, locating
// the execution point in the source and the disassembly, symbols, and the
// shared commands of the debugger views.
#include "ide/idewindow.h"

#include "debugviews/breakpointwindow.h"
#include "debugviews/debuglocatedialog.h"
#include "debugviews/disassemblycodeedit.h"
#include "debugviews/disassemblycodeedit2.h"
#include "debugviews/disassemblywindow.h"
#include "editor/codeedit.h"
#include "foundation/debugger/debuggerbreakpointfailure.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/hexception.h"
#include "foundation/parserexception.h"
#include "gui/filedialog.h"
#include "gui/inputdialog.h"
#include "mainwindow/filetype.h"
#include "mainwindow/zorvanaction.h"
#include "project/buildlog.h"
#include "project/projectsystem.h"
#include "settings/environmentsettings.h"
#include "settings/propertyvalue.h"

#include <QApplication>
#include <QByteArrayView>
#include <QComboBox>
#include <QEventLoop>
#include <QHash>

#include <algorithm>
#include <exception>

namespace {

// One row of the table makeDebugCommand builds actions from. The texts are stored untranslated and
// pass through tr() when the action is made, so they follow the translation loaded at that moment.
struct DebugCommand
{
    // Serves as the action's object name and as the key of debugCommandIndex. It has to differ
    // from the names in the breakpoint table too, because both tables share one index.
    const char *name;
    const char *text;
    // A null slot marks a toggle: makeDebugCommand then makes the action checkable and connects it
    // to debugAutoStepToggled instead.
    void (IdeWindow::*slot)();
    // The menu's text where it differs: "%1" is where the code editor's
    // context menu names the word it acts on.
    const char *menuText = nullptr;
};

// A row's position becomes its index in debugCommandNames, m_debugCommands and debugCommandStates.
// The index is worked out at run time, so rows may be moved freely. A new row also needs its own
// entry in debugCommandStates: the states start out false, and without an entry the command stays
// disabled.
const DebugCommand debugCommands[] = {
    {"DebugGo", QT_TR_NOOP("Go"), &IdeWindow::debugGoClicked},
    {"DebugStartActive", QT_TR_NOOP("Start Debugging"), &IdeWindow::debugStartActiveClicked},
    {"DebugContinue", QT_TR_NOOP("Continue"), &IdeWindow::debugContinueClicked},
    {"DebugBreak", QT_TR_NOOP("Break"), &IdeWindow::debugBreakClicked},
    {"DebugStop", QT_TR_NOOP("Stop"), &IdeWindow::debugStopClicked},
    {"DebugStepInto", QT_TR_NOOP("Step Into"), &IdeWindow::debugStepIntoClicked},
    {"DebugStepOver", QT_TR_NOOP("Step Over"), &IdeWindow::debugStepOverClicked},
    {"DebugStepOut", QT_TR_NOOP("Step Out"), &IdeWindow::debugStepOutClicked},
    {"DebugRunToCursor", QT_TR_NOOP("Run To Cursor"), &IdeWindow::debugRunToClicked},
    {"DebugSetNextStatement", QT_TR_NOOP("Set Next Statement"), &IdeWindow::debugSetNextStatementClicked},
    {"DebugShowNextStatement", QT_TR_NOOP("Show Next Statement"), &IdeWindow::debugShowNextClicked},
    {"DebugFrameUp", QT_TR_NOOP("Up Call Stack"), &IdeWindow::debugFrameUpClicked},
    {"DebugFrameDown", QT_TR_NOOP("Down Call Stack"), &IdeWindow::debugFrameDownClicked},
    {"DebugAutoStep", QT_TR_NOOP("Auto Step"), nullptr},
    {"DebugLocate", QT_TR_NOOP("Debug Locate..."), &IdeWindow::locateToAddress},
    {"DebugSwitchMode", QT_TR_NOOP("Switch Debug Mode"), &IdeWindow::debugSwitchDebugModeClicked},
    {"DebugLoadSymbols", QT_TR_NOOP("Load Symbols..."), &IdeWindow::debugLoadSymbols},
    {"DebugUnloadSymbols", QT_TR_NOOP("Unload Symbols..."), &IdeWindow::debugUnLoadSymbols},
    {"DebugSearchPaths", QT_TR_NOOP("Debug Search Paths..."), &IdeWindow::debugEditSearchPaths},
    {"DebugDataIncrement", QT_TR_NOOP("Increment"), &IdeWindow::dataIncrement},
    {"DebugDataDecrement", QT_TR_NOOP("Decrement"), &IdeWindow::dataDecrement},
    {"DebugDataSetToZero", QT_TR_NOOP("Set To Zero"), &IdeWindow::dataSetToZero},
    {"DebugDataSetToOne", QT_TR_NOOP("Set To One"), &IdeWindow::dataSetToOne},
    {"DebugDataInvert", QT_TR_NOOP("Invert"), &IdeWindow::dataInvert},
    {"DebugDataNegate", QT_TR_NOOP("Negate"), &IdeWindow::dataNegate},
    {"DebugLocateMemory", QT_TR_NOOP("Locate Memory"), &IdeWindow::locateMemory, QT_TR_NOOP("Locate Memory%1")},
    {"DebugDeleteWatch", QT_TR_NOOP("Delete Watch"), &IdeWindow::deleteWatch},
    {"DebugQuickWatch", QT_TR_NOOP("Quick Watch..."), &IdeWindow::quickWatch, QT_TR_NOOP("Quick Watch%1...")},
    {"DebugAddWatch", QT_TR_NOOP("Add Watch"), &IdeWindow::addToWatch, QT_TR_NOOP("Add Watch%1")},
};

// The shared data commands and the view slots they reach.
const char *const viewSlots[][2] = {
    {"DebugDataIncrement", "dataIncrement"}, {"DebugDataDecrement", "dataDecrement"},
    {"DebugDataSetToZero", "dataSetToZero"}, {"DebugDataSetToOne", "dataSetToOne"},
    {"DebugDataInvert", "dataInvert"},       {"DebugDataNegate", "dataNegate"},
    {"DebugLocateMemory", "locateMemory"},   {"DebugDeleteWatch", "deleteWatch"},
};

// The watch commands and the view slots they reach; unlike the data
// commands they need no stopped target (a watch is kept for the next
// session, the quick-watch dialog says when there is no frame).
const char *const watchSlots[][2] = {
    {"DebugQuickWatch", "quickWatch"}, {"DebugAddWatch", "addToWatch"},
};

// The breakpoint commands that the debugger windows' context menus offer, by
// object name, and the slot each runs: the first two that of the focused
// window (the editor at its caret, the breakpoint window on its selection,
// the call stack on its frame), the others the breakpoint window's.
struct BreakpointCommand
{
    const char *name;
    const char *text;
    // Looked up by name in the meta-object at run time, so it must name an invokable method
    // without parameters. A misspelling still compiles, but the command then reaches nothing.
    const char *slot;
    // True sends the command through sendToFocusedView, which searches upwards from the focus.
    // False sends it to the breakpoint window wherever the focus is.
    bool focused;
    // Acts on every breakpoint: enabled while there is one.
    bool wholeList = false;
};

// These rows follow the debug commands in the shared index. With 29 rows in the table above,
// DebugToggleBreakpoint gets index 29 and DebugDeleteAllBreakpoints, the last of the 12 here, gets
// 40.
const BreakpointCommand breakpointCommands[] = {
    {"DebugToggleBreakpoint", QT_TR_NOOP("Toggle Breakpoint"), "toggleBreakpoint", true},
    {"DebugToggleBreakpointEnable", QT_TR_NOOP("Enable/Disable Breakpoint"), "toggleBreakpointEnable", true},
    {"DebugNewBreakpointGroup", QT_TR_NOOP("New Breakpoint Group..."), "newBreakpointGroup", false},
    {"DebugNewSourceCodeBreakpoint", QT_TR_NOOP("New Source Code Breakpoint..."), "newSourceCodeBreakpoint", false},
    {"DebugNewFunctionBreakpoint", QT_TR_NOOP("New Function Breakpoint..."), "newFunctionBreakpoint", false},
    {"DebugNewDataBreakpoint", QT_TR_NOOP("New Data Breakpoint..."), "newDataBreakpoint", false},
    {"DebugEnableBreakpointGroup", QT_TR_NOOP("Enable Breakpoint Group"), "enableBreakpointGroup", false},
    {"DebugDisableBreakpointGroup", QT_TR_NOOP("Disable Breakpoint Group"), "disableBreakpointGroup", false},
    {"DebugDeleteBreakpointGroup", QT_TR_NOOP("Delete Breakpoint Group"), "deleteBreakpointGroup", false},
    {"DebugEnableAllBreakpoints", QT_TR_NOOP("Enable All Breakpoints"), "enableAllBreakpoints", false, true},
    {"DebugDisableAllBreakpoints", QT_TR_NOOP("Disable All Breakpoints"), "disableAllBreakpoints", false, true},
    {"DebugDeleteAllBreakpoints", QT_TR_NOOP("Delete All Breakpoints"), "deleteAllBreakpoints", false, true},
};

// The focused widget or its nearest ancestor that has the slot.
QObject *receiverOf(QWidget *focus, const char *slot)
{
    // indexOfMethod compares whole signatures, so "toggleBreakpoint" is looked up as
    // "toggleBreakpoint()". An overload that takes arguments does not count as a match.
    const QByteArray signature = QByteArray(slot) + "()";
    // The walk ends below the main window: its own slots of these names
    // hand the command to the focused view and would call themselves.
    for (QObject *object = focus; object && !qobject_cast<ZorvanWindow *>(object);
         object = object->parent())
        if (object->metaObject()->indexOfMethod(signature.constData()) >= 0)
            return object;
    // Also the answer for a null focus. debugCommandStates takes null as "disabled", and
    // sendToFocusedView as "do nothing".
    return nullptr;
}

} // namespace

// Fixes the order that the cached actions and their states share: the debug commands first, then
// the breakpoint commands. The list is built on the first call and holds pointers to string
// literals, so both the reference and the names stay valid for the life of the program.
const QList<const char *> &IdeWindow::debugCommandNames()
{
    static const QList<const char *> names = [] {
        QList<const char *> list;
        for (const DebugCommand &command : debugCommands)
            list << command.name;
        for (const BreakpointCommand &command : breakpointCommands)
            list << command.name;
        return list;
    }();
    return names;
}

namespace {

// The command's place in debugCommandNames(); -1 for another name. Working
// out the commands' states looks up every name, each time one is made and
// each time the debugger's state changes: by hash, not name by name.
qsizetype debugCommandIndex(const char *name)
{
    // The keys are views that copy nothing. They may outlive this call because the names they
    // point at are string literals.
    static const QHash<QByteArrayView, qsizetype> places = [] {
        QHash<QByteArrayView, qsizetype> byName;
        const QList<const char *> &names = IdeWindow::debugCommandNames();
        // If a name occurred twice, the first position would win, which is also the row
        // makeDebugCommand finds first.
        for (qsizetype index = 0; index < names.size(); ++index)
            if (!byName.contains(QByteArrayView(names.at(index))))
                byName.insert(QByteArrayView(names.at(index)), index);
        return byName;
    }();
    // A null name gets the same -1 as an unknown one, so callers have a single failure to test
    // for.
    return name ? places.value(QByteArrayView(name), -1) : -1;
}

} // namespace

// Gives the action for a name, making it the first time it is asked for. The lookup goes from the
// cache to an existing child of the window and then to makeDebugCommand. The cache holds guarded
// pointers, so an action deleted elsewhere reads as null and is found or made again on the next
// call.
ZorvanAction *IdeWindow::debugCommand(const char *name)
{
    const qsizetype index = debugCommandIndex(name);
    // A name from neither table is not made here. It yields a direct child action of that name if
    // the window has one, otherwise null.
    if (index < 0)
        return findChild<ZorvanAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    // Sized once to the full list, so that every index debugCommandIndex can return is valid
    // below, and the null entries stand for commands not made yet.
    if (m_debugCommands.isEmpty())
        m_debugCommands.resize(debugCommandNames().size());
    if (ZorvanAction *made = m_debugCommands.at(index))
        return made;
    // An action that already exists under this name is adopted, so no second one is made beside
    // it.
    ZorvanAction *action = findChild<ZorvanAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!action)
        action = makeDebugCommand(name);
    m_debugCommands[index] = action;
    // Made after the last state change or focus change, it takes the state
    // those gave the others.
    if (action)
        action->setEnabled(debugCommandStates().at(index));
    return action;
}

// Looks up commands that exist only once someone asks for them. The two find commands have makers
// of their own; any other name goes to debugCommand, which can return null.
QAction *IdeWindow::commandMadeOnUse(const char *name)
{
    if (qstrcmp(name, "FindProject") == 0)
        return findProjectCommand();
    if (qstrcmp(name, "FindBuildConfiguration") == 0)
        return findConfigurationCommand();
    return debugCommand(name);
}

// Brings every such command into existence at once, for callers that need the complete set. Each
// debug command not yet cached works out the whole state list when it is made, so this costs far
// more than a single lookup.
void IdeWindow::makeCommandsMadeOnUse()
{
    findProjectCommand();
    findConfigurationCommand();
    for (const char *name : debugCommandNames())
        debugCommand(name);
}

// Builds and connects the action for a table row, or returns null if neither table has the name.
// It neither caches the action nor sets its enabled state; debugCommand does both, so commands
// should be asked for there.
ZorvanAction *IdeWindow::makeDebugCommand(const char *name)
{
    for (const DebugCommand &command : debugCommands) {
        if (qstrcmp(command.name, name) != 0)
            continue;
        const QString text = tr(command.text);
        // The "%1" is left in place here. For DebugQuickWatch the text is "Quick Watch..." while
        // the menu text stays "Quick Watch%1...", to be filled in where the menu is shown.
        const QString menuText = command.menuText ? tr(command.menuText) : text;
        const bool toggle = !command.slot;
        auto *action = new ZorvanAction(text, QIcon(), menuText, QKeySequence(), this, command.name, toggle);
        if (toggle)
            connect(action, &Q3Action::toggled, this, &IdeWindow::debugAutoStepToggled);
        else
            connect(action, &Q3Action::activated, this, command.slot);
        return action;
    }
    for (const BreakpointCommand &command : breakpointCommands) {
        if (qstrcmp(command.name, name) != 0)
            continue;
        const QString text = tr(command.text);
        auto *action = new ZorvanAction(text, QIcon(), text, QKeySequence(), this, command.name);
        // The row is captured by value. Its pointers lead to string literals, so the copy stays
        // usable for as long as the action lives.
        connect(action, &Q3Action::activated, this, [this, command] {
            if (command.focused) {
                sendToFocusedView(command.slot);
            } else if (BreakpointWindow *breakpoints = breakpointWindow()) {
                const char *slot = command.slot;
                // Wrapped in guardedStep because the slot may reach the engine, and an exception
                // must not travel on into Qt's event handling.
                guardedStep([breakpoints, slot] { QMetaObject::invokeMethod(breakpoints, slot); }, false);
            }
        });
        return action;
    }
    return nullptr;
}

// Sessions.

void IdeWindow::debugAttachActiveClicked()
{
    debugProject(debugActiveProject(), buildConfiguration(), 0);
}

// The selected-project commands differ from their active-project counterparts only in which
// project they pass on; configuration and last argument are the same.
void IdeWindow::debugAttachSelectedClicked()
{
    debugProject(debugSelectedProject(), buildConfiguration(), 0);
}

void IdeWindow::debugResetActiveClicked()
{
    debugProject(debugActiveProject(), buildConfiguration(), 1);
}

void IdeWindow::debugResetSelectedClicked()
{
    debugProject(debugSelectedProject(), buildConfiguration(), 1);
}

void IdeWindow::debugStartSelectedClicked()
{
    debugProject(debugSelectedProject(), buildConfiguration(), 3);
}

void IdeWindow::debugStepIntoActiveClicked()
{
    // Passes the same value, 7, as debugStepIntoClicked does in the Idle state, so the two start a
    // session in the same way. A change to one belongs in the other.
    debugProject(debugActiveProject(), buildConfiguration(), 7);
}

void IdeWindow::debugStepIntoSelectedClicked()
{
    debugProject(debugSelectedProject(), buildConfiguration(), 7);
}

void IdeWindow::debugRunToMainClicked()
{
    // The same value, 11, that debugStepOverClicked passes in the Idle state: stepping over
    // without a session does what this command does.
    debugProject(debugActiveProject(), buildConfiguration(), 11);
}

void IdeWindow::debugDownloadActiveClicked()
{
    runProject(debugActiveProject(), buildConfiguration());
}

void IdeWindow::debugExecuteActiveClicked()
{
    runProject(debugActiveProject(), buildConfiguration());
}

void IdeWindow::debugExecuteSelectedClicked()
{
    runProject(debugSelectedProject(), buildConfiguration());
}

void IdeWindow::debugVerifyActiveClicked()
{
    verifyProject(debugActiveProject(), buildConfiguration());
}

void IdeWindow::debugVerifySelectedClicked()
{
    verifyProject(debugSelectedProject(), buildConfiguration());
}

// Ends the session in a fixed order: auto step is stopped, the listeners are told, and the state
// becomes Idle last. Slots connected directly to the two signals therefore still see the old state
// while they run.
void IdeWindow::debugStopClicked()
{
    if (!hasDebugContext())
        return;
    // debugAutoStepToggled may be waiting further up the call stack, since commands run inside its
    // event loop. Clearing the flag makes that loop end once control returns to it.
    m_autoStepRunning = false;
    if (ZorvanAction *autoStep = debugCommand("DebugAutoStep"))
        autoStep->setOn(false);
    // The host's engine ends on the first (the guide's step 10), the views
    // empty themselves on both.
    emit stoppingDebugger();
    emit onDisconnect();
    setDebugState(Idle);
}

// Driving the target.

bool IdeWindow::guardedStep(const std::function<void()> &step, bool enableBreakpointsFirst)
{
    // Runs one engine call and turns its exceptions into messages, returning true only if nothing
    // was thrown. The breakpoint failure has its own handler because it also puts the state back
    // to TargetStopped: the callers that resume the target set TargetRunning before the step, and
    // here the target did not start.
    try {
        step();
        return true;
    } catch (const DebuggerBreakpointFailure &failure) {
        // Asked for by debugStepIntoClicked alone. The breakpoints are enabled before the message
        // is displayed, so they are already changed while the user reads it.
        if (enableBreakpointsFirst)
            if (BreakpointWindow *breakpoints = breakpointWindow())
                breakpoints->enableAllBreakpoints();
        displayError(failure.text());
        setDebugState(TargetStopped);
    } catch (const HException &failure) {
        // Any other failure of the engine is the user's to see; the IDE
        // goes on.
        displayError(failure.text());
    } catch (const ParserException &failure) {
        displayError(failure.message());
    } catch (const std::exception &failure) {
        displayError(QString::fromLocal8Bit(failure.what()));
    }
    return false;
}

// Decides whether a step covers one instruction or one source line: instructions when the focus is
// in a disassembly view. The tracked focus widget is preferred, and Qt's own focus is consulted
// only when none is tracked.
bool IdeWindow::instructionLevel() const
{
    QWidget *focus = trackedFocusWidget();
    if (!focus)
        focus = QApplication::focusWidget();
    return qobject_cast<DisassemblyCodeEdit *>(focus) != nullptr;
}

// Finds the editor whose caret a command should use, from the most to the least specific: the
// tracked focus, the current code editor, the window's current edit, and finally a focused
// disassembly view. The result can be null, so callers have to test it.
CodeEdit *IdeWindow::targetCodeEdit()
{
    if (auto *edit = qobject_cast<CodeEdit *>(trackedFocusWidget()))
        return edit;
    if (CodeEdit *edit = CodeEdit::currentCodeEdit())
        return edit;
    if (auto *edit = dynamic_cast<CodeEdit *>(currentEdit(false)))
        return edit;
    return qobject_cast<DisassemblyCodeEdit *>(QApplication::focusWidget());
}

void IdeWindow::debugGoClicked()
{
    // Decided by the state itself, not by the commands' enabled flags: the
    // host may have reported the stop since they were last set.
    const int state = debugState();
    // In the Idle state without an active project neither branch applies and nothing happens,
    // although the command is enabled in that state.
    if ((state == Idle || state == Reset) && debugActiveProject()) {
        debugStartActiveClicked();
    } else if (state == TargetStopped) {
        // Set before the engine is called. If the engine reported a stop from within
        // continueExecution, setting it afterwards would overwrite TargetStopped with
        // TargetRunning.
        setDebugState(TargetRunning);
        guardedStep([this] { continueExecution(); }, false);
    }
}

void IdeWindow::debugContinueClicked()
{
    if (debugState() != TargetStopped)
        return;
    setDebugState(TargetRunning);
    guardedStep([this] { continueExecution(); }, false);
}

// Interrupts a running target and ends auto step. The second part does not depend on the state,
// because auto step may be between two steps, with the target stopped, when the command arrives.
void IdeWindow::debugBreakClicked()
{
    if (debugState() == TargetRunning)
        guardedStep([this] { breakExecution(); }, false);
    m_autoStepRunning = false;
    debugCommand("DebugAutoStep")->setOn(false);
}

void IdeWindow::debugStepIntoClicked()
{
    if (debugState() == Idle) {
        debugProject(debugActiveProject(), buildConfiguration(), 7);
        return;
    }
    // Read before the state changes, so that nothing setDebugState does to the focus can alter the
    // kind of step the user asked for.
    const bool instructions = instructionLevel();
    setDebugState(TargetRunning);
    // The first argument separates the two commands that share autoStep: true here for stepping
    // into calls, false in debugStepOverClicked.
    guardedStep([this, instructions] { autoStep(true, instructions); }, true);
}

void IdeWindow::debugStepOverClicked()
{
    if (debugState() == Idle) {
        debugProject(debugActiveProject(), buildConfiguration(), 11);
        return;
    }
    const bool instructions = instructionLevel();
    setDebugState(TargetRunning);
    guardedStep([this, instructions] { autoStep(false, instructions); }, false);
}

void IdeWindow::debugStepOutClicked()
{
    DebuggerInterface *debugger = debuggerInterface();
    setDebugState(TargetRunning);
    guardedStep(
        [this, debugger] {
            // Frame 0 is the innermost, so frame 1 is its caller, the frame to return to. The
            // address is fetched inside the guarded step, so a failure to read the stack is
            // reported as well.
            stepOut(debugger ? debugger->frameAddress(1) : nullptr);
        },
        false);
}

// Sets a breakpoint at the address of the caret's line and says whether the target may be
// continued. It returns false when the line has no code or the debugger gives no breakpoint back.
// It does not catch exceptions; the caller's guardedStep does.
bool IdeWindow::prepareRunTo(CodeEdit *edit)
{
    DebuggerInterface *debugger = debuggerInterface();
    // A missing debugger and a line without code both end as a negative address and share one
    // message. The 64-bit type keeps -1 apart from high 32-bit addresses such as 0x80000000. Past
    // the check below, the debugger is known not to be null.
    const qint64 address = debugger ? edit->lineAddress(edit->caret().line) : -1;
    if (address < 0) {
        showError(tr("No code at this line"));
        return false;
    }
    // The address is passed as expression text, in hexadecimal and padded to eight digits: 32768
    // becomes "0x00008000".
    return debugger->setExpressionBreakpoint(EvaluationContext(),
                                             QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0')),
                                             QString(), 0, false, true, QString(), QString())
           != nullptr;
}

bool IdeWindow::setNextStatement(CodeEdit *edit)
{
    DebuggerInterface *debugger = debuggerInterface();
    const qint64 address = debugger ? edit->lineAddress(edit->caret().line) : -1;
    if (address < 0) {
        showError(tr("No code at this line"));
        return false;
    }
    // Moves execution by assigning to the program counter through the expression evaluator;
    // nothing is run. The caller must refresh the views, since they still show the old position.
    debugger->assign(EvaluationContext(), QStringLiteral("@PC"),
                     ExpressionValue::fromUnsigned(quint64(address), 4));
    return true;
}

void IdeWindow::debugRunToClicked()
{
    CodeEdit *edit = targetCodeEdit();
    if (!edit)
        return;
    guardedStep(
        [this, edit] {
            // TargetRunning is set only once the breakpoint is in place. If that fails, the state
            // stays as it was and the target is not resumed without a place to stop.
            if (prepareRunTo(edit)) {
                setDebugState(TargetRunning);
                continueExecution();
            }
        },
        false);
}

void IdeWindow::debugSetNextStatementClicked()
{
    CodeEdit *edit = targetCodeEdit();
    if (!edit)
        return;
    guardedStep(
        [this, edit] {
            // The new position belongs to the innermost frame, so that frame is chosen, which also
            // makes the views read their contents again.
            if (setNextStatement(edit))
                selectCallFrame(0);
        },
        false);
}

void IdeWindow::debugShowNextClicked()
{
    guardedStep(
        [this] {
            // The register set is restored before the location is looked up, because
            // updateDebugState works out the position from frame 0.
            if (DebuggerInterface *debugger = debuggerInterface())
                debugger->restoreRegisterSet();
            updateDebugState();
        },
        false);
}

// Stores the frame and has the views read again. The number is not checked; -1 means that no frame
// is chosen, and then the innermost one is used.
void IdeWindow::selectCallFrame(int frame)
{
    m_currentFrame = frame;
    emit invalidateDisplayWindows();
}

// Both -1 and 0 lead to frame 1. The upper limit is kept by debugCommandStates: with three frames
// in the combo box, the command is enabled at frame 1, since 1 + 1 < 3, and disabled at frame 2.
void IdeWindow::debugFrameUpClicked()
{
    // Without a chosen frame the views show the innermost one: up is its caller.
    selectCallFrame(std::max(m_currentFrame, 0) + 1);
}

void IdeWindow::debugFrameDownClicked()
{
    // The lower limit lies in debugCommandStates too, which enables the command only for a frame
    // above 0. Called at frame 0, this would give -1, no chosen frame.
    selectCallFrame(m_currentFrame - 1);
}

void IdeWindow::callFrameSelected(int index)
{
    // The combo box lists the frames in reverse, innermost last. With four items, index 3 gives
    // frame 0 and index 0 gives frame 3.
    selectCallFrame(comboItemCount() - index - 1);
}

// Steps again and again until auto step is switched off, Break or Stop clears the flag, or the
// session ends. The loop runs inside this slot and handles events itself, so the call does not
// return before stepping is over, and anything may have changed after each round of events.
void IdeWindow::debugAutoStepToggled(bool on)
{
    // Switching off needs no work here, as the running loop tests the action itself. The flag
    // keeps a second switch-on, arriving through the event loop, from starting another loop inside
    // the first.
    if (!on || m_autoStepRunning)
        return;
    m_autoStepRunning = true;
    ZorvanAction *action = debugCommand("DebugAutoStep");
    try {
        while (m_autoStepRunning && action->isOn()
               && (debugState() == TargetRunning || debugState() == TargetStopped)) {
            setDebugState(TargetRunning);
            // The level is asked for anew in each round, so moving the focus into or out of the
            // disassembly changes the kind of step while auto step runs.
            autoStep(true, instructionLevel());
            // Every other command, Break among them, runs in here.
            while (m_autoStepRunning && debugState() == TargetRunning)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    } catch (const DebuggerBreakpointFailure &failure) {
        showError(failure.text());
        setDebugState(TargetStopped);
    } catch (const HException &failure) {
        displayError(failure.text());
    } catch (const ParserException &failure) {
        displayError(failure.message());
    }
    // Cleared before updateDebugActions, because debugCommandStates keeps DebugAutoStep enabled as
    // long as the flag is set, even without a session.
    m_autoStepRunning = false;
    setDebugState(debugState());
    updateDebugActions();
    updateGUI();
}

// Locating.

void IdeWindow::clearExecutionMarks()
{
    for (CodeEdit *edit : openCodeEditors())
        edit->setExecutionLine(-1);
    // Tests the member rather than calling disassemblyWindow(), which would create a window merely
    // to clear it.
    if (m_disassemblyWindow)
        m_disassemblyWindow->view()->clearExecution();
}

void IdeWindow::endSessionMarks()
{
    // Only marks a session put up: a listing located without a session
    // keeps its line.
    if (!m_sessionMarked)
        return;
    // Reset so that the marks are cleared once per session; updateDebugActions calls this each
    // time it runs without a debugger. locateFrame sets the flag again.
    m_sessionMarked = false;
    clearExecutionMarks();
}

// Supplies the window that disassemblyWindow() returns from then on. To take the place of the
// default one it has to be set before the first use; a window already made is not deleted here.
void IdeWindow::setDisassemblyWindow(DisassemblyWindow *window)
{
    m_disassemblyWindow = window;
}

DisassemblyWindow *IdeWindow::disassemblyWindow()
{
    if (!m_disassemblyWindow)
        m_disassemblyWindow = new DisassemblyWindow(this, "DisassemblyWindow");
    return m_disassemblyWindow;
}

// Shows where a frame stands. The disassembly is positioned in every case, and the source is
// opened as well when the debugger knows it. Engine exceptions pass through, so this has to be
// called within guardedStep, as locateToPC and locateEditor do.
void IdeWindow::locateFrame(void *frame, bool fromPC)
{
    DebuggerInterface *debugger = debuggerInterface();
    if (!debugger)
        return;
    QString debugName;
    Path source;
    int line = 0;
    quint32 pc = DebuggerInterface::NoAddress;
    debugger->sourceLocation(frame, debugName, source, line, pc);
    m_sessionMarked = true;
    DisassemblyCodeEdit *view = disassemblyWindow()->view();
    // Noted before any window is shown, since showing or focusing the source editor below can move
    // the focus away.
    const bool focusInDisassembly = instructionLevel();
    if (source.isEmpty()) {
        view->setLocation(pc, true);
        showWindow(disassemblyWindow());
        return;
    }
    view->setLocation(pc, true);
    CodeEdit *edit = openDebugSourceFile(debugName, source, line);
    if (edit) {
        // Unsaved changes may have moved the lines the debug information
        // names: the disassembly is what can be trusted.
        if (edit->modified()) {
            showWindow(disassemblyWindow());
            return;
        }
        if (fromPC)
            showWindow(edit);
        else
            focusEdit(edit);
        edit->setExecutionLine(line - 1);
    }
    // A user who was working in the disassembly gets it back in front after the source editor has
    // been brought up.
    if (focusInDisassembly)
        showWindow(disassemblyWindow());
}

void IdeWindow::locateToPC(uint pc)
{
    // Done before the test for a debugger, so the old marks disappear even when there is no new
    // position to show.
    clearExecutionMarks();
    DebuggerInterface *debugger = debuggerInterface();
    if (!debugger)
        return;
    // Turns the display back on when the lambda below is left, also by an exception. Without it, a
    // failure in locateFrame would leave the display disabled. The destructor runs before
    // guardedStep's handler, so the display works again by the time the message appears.
    struct DisplayHold
    {
        IdeWindow *window;
        ~DisplayHold()
        {
            window->m_displayCompanion = true;
            window->setDisplayEnabled(true);
        }
    };
    guardedStep(
        [this, debugger, pc] {
            // The debugger is moved to the address first, so that frame 0, asked for next, is
            // taken after the move.
            debugger->locatePC(pc);
            void *frame = debugger->frameAddress(0);
            selectCallFrame(-1);
            m_displayCompanion = false;
            setDisplayEnabled(false);
            DisplayHold hold{this};
            locateFrame(frame, true);
        },
        false);
}

// Shows a frame's source and focuses its editor. Unlike locateToPC it neither clears the earlier
// marks nor changes the chosen frame.
void IdeWindow::locateEditor(void *frame)
{
    guardedStep([this, frame] { locateFrame(frame, false); }, false);
}

// With a session the address is shown in the live disassembly window. Without one it is looked up
// in a listing of the active project's output file, which is opened if necessary. If there is no
// project, or the file does not exist, nothing happens.
void IdeWindow::locateDisassembly(uint address)
{
    if (isDebuggerActive() || debugState() == TargetRunning || debugState() == TargetStopped) {
        disassemblyWindow()->view()->setLocation(address, false);
        focusWindow(disassemblyWindow());
        return;
    }
    ProjectElement *project = debugActiveProject();
    if (!project || !projectSystem)
        return;
    const Path file(projectSystem->outputFileName(project, buildConfiguration(), true));
    if (file.isEmpty() || !file.exists())
        return;
    const auto findListing = [this, &file]() -> CodeEdit * {
        for (CodeEdit *edit : openCodeEditors())
            if (edit->isKind(2) && edit->path() == file)
                return edit;
        return nullptr;
    };
    CodeEdit *edit = findListing();
    if (!edit) {
        if (FileType *type = findFileType(fileTypeRegistry(), file))
            type->open(file, nullptr);
        // The search is repeated because the opened editor is not taken from open(). If it still
        // finds nothing, the cast below yields null and the command ends quietly.
        edit = findListing();
    }
    if (auto *listing = qobject_cast<DisassemblyCodeEdit2 *>(edit)) {
        listing->locateAddress(address);
        focusWindow(listing);
    }
}

void IdeWindow::locateToAddress()
{
    DebugLocateDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        updateDebugState();
}

void IdeWindow::updateDebugState()
{
    DebuggerInterface *debugger = debuggerInterface();
    if (!debugger)
        return;
    guardedStep(
        [this, debugger] {
            QString debugName;
            Path source;
            int line = 0;
            quint32 pc = DebuggerInterface::NoAddress;
            // Only the program counter is used from this answer; locateToPC has the source and
            // line looked up again for the frame it locates.
            debugger->sourceLocation(debugger->frameAddress(0), debugName, source, line, pc);
            locateToPC(pc);
        },
        false);
    // Sent even when the guarded step failed, so that the views do not keep showing the values
    // from before the stop.
    emit invalidateDisplayWindows();
    // The frames the stop brought decide Up and Down Call Stack.
    updateDebugActions();
}

// Switches between source and disassembly. From a visible, focused disassembly it returns to the
// editor and locates the chosen frame there; in any other situation it focuses the disassembly.
void IdeWindow::debugSwitchDebugModeClicked()
{
    DisassemblyWindow *window = disassemblyWindow();
    if (window->isVisible() && window->view()->hasFocus()) {
        // Fetched before the disassembly is hidden, since hiding a window can change which editor
        // counts as current.
        CodeEdit *edit = currentCodeEditor();
        PropertyValue *hide = environmentSettings
                                  ? environmentSettings->option(QString::fromLatin1(hideDisassemblyOnSwitchOption))
                                  : nullptr;
        if (hide && hide->toBool())
            hideWindow(window);
        if (edit)
            edit->setFocus();
        DebuggerInterface *debugger = debuggerInterface();
        // With no frame chosen, -1 is turned into 0, the innermost frame; a chosen frame is
        // located as it is.
        if (debugger)
            locateEditor(debugger->frameAddress(m_currentFrame < 0 ? 0 : m_currentFrame));
        return;
    }
    focusWindow(window);
}

// Symbols.

void IdeWindow::debugLoadSymbols()
{
    DebuggerInterface *debugger = debuggerInterface();
    const QString folder = ProjectSystem::elementDirectory(debugActiveProject());
    FileDialog dialog(this);
    dialog.addFilter(QStringLiteral("*"), symbolFileFilter());
    const QString file = dialog.getFileName(true, false, folder, QString(), tr("Load Symbols"), QString());
    if (file.isEmpty() || !debugger)
        return;
    bool ok = false;
    const QString text = InputDialog::getText(this, tr("Load Symbols"), tr("Enter Load Address"),
                                              QString(), &ok);
    if (!ok)
        return;
    // Not a guardedStep, because these errors belong in the status bar through showError and must
    // leave the debug state alone.
    try {
        EvaluationContext context;
        // The load address may be any expression the debugger can evaluate. With a session and a
        // chosen frame it is evaluated in that frame, so names visible there can be used.
        if ((isDebuggerActive() || debugState() == TargetRunning || debugState() == TargetStopped)
            && m_currentFrame != -1)
            context.frame = debugger->frameAddress(m_currentFrame);
        ExpressionValue value;
        debugger->evaluate(context, text, value);
        // The cast keeps the low 32 bits of the address: 0x80000000 arrives as a negative int with
        // the same bit pattern.
        debugger->loadSymbols(Path(file), int(value.toUnsigned()));
    } catch (const ParserException &failure) {
        // A bad address loads nothing; the status bar says why.
        showError(failure.message());
    } catch (const HException &failure) {
        showError(failure.text());
    }
}

void IdeWindow::debugUnLoadSymbols()
{
    DebuggerInterface *debugger = debuggerInterface();
    FileDialog dialog(this);
    dialog.addFilter(QStringLiteral("*"), symbolFileFilter());
    const QString file = dialog.getFileName(
        true, false, ProjectSystem::elementDirectory(debugActiveProject()), QString(),
        tr("Load Symbols"), QString());
    if (file.isEmpty() || !debugger)
        return;
    guardedStep([debugger, &file] { debugger->unloadSymbols(Path(file)); }, false);
}

// Breakpoints and editors.

void IdeWindow::newSourceCodeBreakpoint()
{
    if (BreakpointWindow *breakpoints = breakpointWindow())
        QMetaObject::invokeMethod(breakpoints, "newSourceCodeBreakpoint");
}

void IdeWindow::newFunctionBreakpoint()
{
    if (BreakpointWindow *breakpoints = breakpointWindow())
        QMetaObject::invokeMethod(breakpoints, "newFunctionBreakpoint");
}

void IdeWindow::newDataBreakpoint()
{
    if (BreakpointWindow *breakpoints = breakpointWindow())
        QMetaObject::invokeMethod(breakpoints, "newDataBreakpoint");
}

// Makes every open code editor drop what it remembers about breakpoints, so that the marks are
// asked for again.
void IdeWindow::invalidateDebugBreakPointCache()
{
    for (CodeEdit *edit : openCodeEditors())
        edit->invalidateBreakpoints();
}

void IdeWindow::sourceBreakpointStateChanged(const Path &, int)
{
    // The file and the new state are ignored: a change to one breakpoint refreshes all open
    // editors.
    invalidateDebugBreakPointCache();
}

void IdeWindow::updateSkippedRanges()
{
    for (CodeEdit *edit : openCodeEditors())
        edit->core().restartSkippedRangesRefresh();
}

// Works out which commands are enabled, from the debug state, the focus and the breakpoint window.
// The result runs parallel to debugCommandNames(), so an index from debugCommandIndex fits both.
// It changes no action; debugCommand and updateDebugActions apply it.
QList<bool> IdeWindow::debugCommandStates()
{
    const int state = debugState();
    // Wider than stopped or running: a debugger that is connected while the state is still Idle
    // counts too, which lets the user stop it or load symbols.
    const bool session = debuggerInterface() != nullptr || state == TargetRunning
                         || state == TargetStopped;
    const bool stopped = state == TargetStopped;
    const bool running = state == TargetRunning;
    const bool idle = state == Idle || state == Reset;
    QWidget *focus = trackedFocusWidget() ? trackedFocusWidget() : QApplication::focusWidget();
    const bool editorFocused = qobject_cast<CodeEdit *>(focus) != nullptr;
    QList<bool> states(debugCommandNames().size(), false);
    // The name must be in one of the two tables. An unknown one would give index -1, outside the
    // list.
    const auto set = [&states](const char *name, bool enabled) { states[debugCommandIndex(name)] = enabled; };
    set("DebugStartActive", idle && debugActiveProject() != nullptr);
    set("DebugGo", idle || stopped);
    set("DebugContinue", stopped);
    set("DebugBreak", running);
    set("DebugStop", session);
    set("DebugStepInto", idle || stopped);
    set("DebugStepOver", idle || stopped);
    set("DebugStepOut", stopped);
    set("DebugRunToCursor", stopped && editorFocused);
    set("DebugSetNextStatement", stopped && editorFocused);
    set("DebugShowNextStatement", stopped);
    set("DebugFrameUp", stopped && std::max(m_currentFrame, 0) + 1 < comboItemCount());
    set("DebugFrameDown", stopped && m_currentFrame > 0);
    set("DebugAutoStep", session || m_autoStepRunning);
    set("DebugLocate", stopped);
    set("DebugSwitchMode", session);
    set("DebugLoadSymbols", session);
    set("DebugUnloadSymbols", session);
    // Where sources are looked for is the user's to say at any time.
    set("DebugSearchPaths", true);
    // The data commands need a stopped target and a view under the focus that has the slot, so
    // they go grey as soon as the focus moves to a widget without it.
    for (const auto &entry : viewSlots)
        set(entry[0], stopped && receiverOf(focus, entry[1]) != nullptr);
    for (const auto &entry : watchSlots)
        set(entry[0], receiverOf(focus, entry[1]) != nullptr);
    BreakpointWindow *breakpoints = breakpointWindow();
    // Three rules in one expression: a focused command needs a receiver, a whole-list command
    // needs at least one breakpoint, and the others need just the breakpoint window.
    for (const BreakpointCommand &command : breakpointCommands)
        set(command.name, command.focused ? receiverOf(focus, command.slot) != nullptr
                          : command.wholeList ? breakpoints && breakpoints->hasBreakpoints()
                                              : breakpoints != nullptr);
    return states;
}

void IdeWindow::updateDebugActions()
{
    // A host that dropped its engine has ended the session, whether or not
    // it said so: nothing it marked can be stepped from any more.
    if (!debuggerInterface())
        endSessionMarks();
    // Only the commands made so far follow; one made later takes its state
    // then.
    if (std::none_of(m_debugCommands.cbegin(), m_debugCommands.cend(),
                     [](const QPointer<ZorvanAction> &made) { return !made.isNull(); }))
        return;
    // Worked out once for the whole pass, since each state list searches the focus chain for many
    // slots. Null entries, commands not made or since deleted, are skipped.
    const QList<bool> states = debugCommandStates();
    for (qsizetype index = 0; index < m_debugCommands.size(); ++index)
        if (ZorvanAction *made = m_debugCommands.at(index))
            made->setEnabled(states.at(index));
}

// Passes a command to the view that has the focus, by slot name. The direct connection makes the
// slot run within guardedStep, where its exceptions are caught; a queued call would run later,
// outside it. Without a receiver nothing happens.
void IdeWindow::sendToFocusedView(const char *slot)
{
    QWidget *focus = trackedFocusWidget() ? trackedFocusWidget() : QApplication::focusWidget();
    if (QObject *view = receiverOf(focus, slot))
        guardedStep([view, slot] { QMetaObject::invokeMethod(view, slot, Qt::DirectConnection); },
                    false);
}

// This and the slots below contain no logic of their own. The name passed on must match the slot
// in the views and the entry in viewSlots or watchSlots; otherwise the enabled state and the
// effect of the command drift apart.
void IdeWindow::dataIncrement()
{
    sendToFocusedView("dataIncrement");
}

void IdeWindow::dataDecrement()
{
    sendToFocusedView("dataDecrement");
}

void IdeWindow::dataSetToZero()
{
    sendToFocusedView("dataSetToZero");
}

void IdeWindow::dataSetToOne()
{
    sendToFocusedView("dataSetToOne");
}

void IdeWindow::dataInvert()
{
    sendToFocusedView("dataInvert");
}

void IdeWindow::dataNegate()
{
    sendToFocusedView("dataNegate");
}

void IdeWindow::locateMemory()
{
    sendToFocusedView("locateMemory");
}

void IdeWindow::deleteWatch()
{
    sendToFocusedView("deleteWatch");
}

void IdeWindow::addToWatch()
{
    sendToFocusedView("addToWatch");
}

void IdeWindow::quickWatch()
{
    sendToFocusedView("quickWatch");
}
