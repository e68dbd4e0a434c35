#include "solutionfixture.h"
#include "testidewindow.h"

#include "common/paintcounter.h"
#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "simdebugger.h"

#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "debugviews/callswindow.h"
#include "debugviews/debugsearchpathdialog.h"
#include "debugviews/debugwindows.h"
#include "debugviews/disassemblycodeedit.h"
#include "debugviews/disassemblywindow.h"
#include "debugviews/memorywindow.h"
#include "debugviews/sourcecodebreakpointdialog.h"
#include "debugviews/watchwindow.h"
#include "debugviews/variableview.h"
#include "editor/codeedit.h"
#include "foundation/debugger/debuggerbreakpointfailure.h"
#include "foundation/debugger/outputfileinfo.h"
#include "gui/filedialog.h"
#include "gui/inputdialog.h"
#include "gui/lists/zorvanlistview.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/windowactionlookup.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanstatusbar.h"
#include "project/projectsystem.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The IDE window as a host with the simulated engine: the host's target
// operations are recorded in `calls`; a step asks the engine to locate the
// program counter (so an engine failure reaches the command) and stops the
// target again at once.
class DebugWindow : public TestIdeWindow
{
public:
    SimDebugger *debugger = nullptr;
    QStringList calls;

    DebuggerInterface *debuggerInterface() override { return debugger; }
    bool isDebuggerActive() override { return debugger != nullptr; }
    void debugProject(ProjectElement *project, const QString &configuration, int mode) override
    {
        calls << QStringLiteral("debugProject(%1, %2, %3)")
                     .arg(ProjectSystem::elementName(project), configuration)
                     .arg(mode);
    }
    void runProject(ProjectElement *, const QString &) override { calls << QStringLiteral("runProject"); }
    void continueExecution() override { calls << QStringLiteral("continueExecution"); }
    void breakExecution() override { calls << QStringLiteral("breakExecution"); }
    void autoStep(bool into, bool instructionLevel) override
    {
        calls << QStringLiteral("autoStep(%1, %2)").arg(into).arg(instructionLevel);
        if (debugger)
            debugger->locatePC(0x08000100);
        setDebugState(TargetStopped);
        if (stepsBeforeStop > 0 && --stepsBeforeStop == 0)
            debugCommand("DebugAutoStep")->setOn(false);
        if (afterStep)
            afterStep();
    }
    void stepOut(void *frame) override
    {
        calls << QStringLiteral("stepOut");
        steppedOutTo = frame;
    }
    // Recorded, then the window's own Stop: the host adds nothing to it.
    void debugStopClicked() override
    {
        calls << QStringLiteral("debugStop");
        IdeWindow::debugStopClicked();
    }
    bool canEvaluate() override { return readsWhileRunning; }
    bool readsWhileRunning = false;
    void selectCallFrame(int frame) override
    {
        calls << QStringLiteral("selectCallFrame(%1)").arg(frame);
        IdeWindow::selectCallFrame(frame);
    }
    void showWindow(QWidget *window) override
    {
        calls << QStringLiteral("showWindow %1").arg(window->objectName());
        TestIdeWindow::showWindow(window);
    }
    void focusWindow(QWidget *window) override
    {
        calls << QStringLiteral("focusWindow %1").arg(window->objectName());
        TestIdeWindow::focusWindow(window);
    }
    int stepsBeforeStop = 0;
    // What the host does once a step has stopped the target again.
    std::function<void()> afterStep;
    // The frame handle the last Step Out was given.
    void *steppedOutTo = nullptr;
};

class DebugCommands : public ::testing::Test
{
protected:
    DebugCommands() : debugger(SimTarget(SimTarget::defaultFixture())) { }
    ~DebugCommands() override
    {
        window.debugger = nullptr;
        setFileDialogRunner({});
        InputDialog::setRunner({});
    }
    void startSession()
    {
        window.debugger = &debugger;
        window.setDebugState(ZorvanWindow::TargetStopped);
    }

    IdeTestSettings settings;
    SimDebugger debugger;
    DebugWindow window;
};

struct StartCase
{
    const char *name;
    void (IdeWindow::*command)();
    int mode;
};

class StepWithoutSession : public DebugCommands, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(StepWithoutSession, StartsOneInItsMode)
{
    (window.*GetParam().command)();
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("debugProject(, %1, %2)")
                                            .arg(window.buildConfiguration())
                                            .arg(GetParam().mode)});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StepWithoutSession,
    ::testing::Values(StartCase{"StepInto", &IdeWindow::debugStepIntoClicked, 7},
                      StartCase{"StepOver", &IdeWindow::debugStepOverClicked, 11},
                      StartCase{"RunToMain", &IdeWindow::debugRunToMainClicked, 11},
                      StartCase{"Attach", &IdeWindow::debugAttachActiveClicked, 0},
                      StartCase{"Reset", &IdeWindow::debugResetActiveClicked, 1},
                      StartCase{"StartSelected", &IdeWindow::debugStartSelectedClicked, 3}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DebugCommands, RestartStopsTheSessionAndStartsItAgain)
{
    startSession();
    window.debugRestartClicked();
    EXPECT_EQ(window.calls, (QStringList {QStringLiteral("debugStop"),
                                          QStringLiteral("debugProject(, %1, 3)")
                                              .arg(window.buildConfiguration())}));
}

TEST_F(DebugCommands, RestartWithoutASessionOnlyStarts)
{
    window.debugRestartClicked();
    EXPECT_EQ(window.calls, QStringList {QStringLiteral("debugProject(, %1, 3)")
                                             .arg(window.buildConfiguration())});
}

TEST_F(DebugCommands, TargetFrameIsReadAgainOnlyWhileStopped)
{
    // Locating the execution point after the stop asks where its source
    // file is, as the simulated target's file is not on this machine; both
    // questions are declined rather than left waiting for a user.
    setFileDialogRunner([](const FileDialogRequest &) { return FileDialogAnswer(); });
    ScriptedAnswers answers("No");
    QSignalSpy memory(&window, &ZorvanWindow::invalidateMemoryWindows);
    QSignalSpy display(&window, &ZorvanWindow::invalidateDisplayWindows);
    window.updateTargetFrame();
    EXPECT_EQ(memory.size(), 0);
    startSession();
    window.updateTargetFrame();
    EXPECT_EQ(memory.size(), 1);
    // Locating the execution point may have the views read it once more.
    EXPECT_GE(display.size(), 1);
    window.setDebugState(ZorvanWindow::TargetRunning);
    window.updateTargetFrame();
    EXPECT_EQ(memory.size(), 1);
}

TEST_F(DebugCommands, TheTimerReadsARunningTargetOnlyWhenTheEngineCan)
{
    startSession();
    QSignalSpy memory(&window, &ZorvanWindow::invalidateMemoryWindows);
    QSignalSpy display(&window, &ZorvanWindow::invalidateDisplayWindows);
    window.updateTargetFrameFromTimer();
    window.setDebugState(ZorvanWindow::TargetRunning);
    window.updateTargetFrameFromTimer();
    EXPECT_EQ(memory.size(), 0);
    window.readsWhileRunning = true;
    window.updateTargetFrameFromTimer();
    EXPECT_EQ(memory.size(), 1);
    EXPECT_EQ(display.size(), 1);
}

TEST_F(DebugCommands, StepsWhileStoppedRunTheTarget)
{
    startSession();
    window.debugStepOverClicked();
    window.debugStepIntoClicked();
    EXPECT_EQ(window.calls, QStringList({"autoStep(0, 0)", "autoStep(1, 0)"}));
}

TEST_F(DebugCommands, CallStackEntryCountsFromTheOuterEnd)
{
    QComboBox box;
    box.addItems({"a", "b", "c", "d", "e"});
    window.setCallStackSelector(&box);
    window.callFrameSelected(0);
    window.callFrameSelected(4);
    EXPECT_EQ(window.calls, QStringList({"selectCallFrame(4)", "selectCallFrame(0)"}));
    window.debugFrameUpClicked();
    EXPECT_EQ(window.selectedFrameIndex(), 1);
    window.setCallStackSelector(nullptr);
}

TEST_F(DebugCommands, BreakWhileStoppedOnlyEndsAutoStep)
{
    startSession();
    window.debugCommand("DebugAutoStep")->blockSignals(true);
    window.debugCommand("DebugAutoStep")->setOn(true);
    window.debugCommand("DebugAutoStep")->blockSignals(false);
    window.debugBreakClicked();
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(", ").toStdString();
    EXPECT_FALSE(window.debugCommand("DebugAutoStep")->isOn());
    EXPECT_FALSE(window.autoStepRunning());
}

TEST_F(DebugCommands, BreakWhileRunningBreaks)
{
    startSession();
    window.setDebugState(ZorvanWindow::TargetRunning);
    window.debugBreakClicked();
    EXPECT_EQ(window.calls, QStringList{"breakExecution"});
}

TEST_F(DebugCommands, AutoStepStepsUntilSwitchedOff)
{
    startSession();
    window.stepsBeforeStop = 3;
    window.debugCommand("DebugAutoStep")->setOn(true);
    EXPECT_EQ(window.calls, QStringList({"autoStep(1, 0)", "autoStep(1, 0)", "autoStep(1, 0)"}));
    EXPECT_FALSE(window.autoStepRunning());
    EXPECT_EQ(window.debugState(), ZorvanWindow::TargetStopped);
}

TEST_F(DebugCommands, BreakpointFailureWhileStepping)
{
    startSession();
    debugger.fail(QStringLiteral("locatePC"), SimDebugger::Failure::Breakpoint,
                  QStringLiteral("No free hardware comparator"));
    ScriptedAnswers answers("OK");
    window.debugStepOverClicked();
    ASSERT_EQ(answers.headings, QStringList{"Error reported"});
    EXPECT_TRUE(answers.messages.first().contains("No free hardware comparator"));
    EXPECT_EQ(window.debugState(), ZorvanWindow::TargetStopped);
}

TEST_F(DebugCommands, BreakpointFailureWhileAutoSteppingGoesToTheStatusBar)
{
    startSession();
    debugger.fail(QStringLiteral("locatePC"), SimDebugger::Failure::Breakpoint,
                  QStringLiteral("No free hardware comparator"));
    window.debugCommand("DebugAutoStep")->setOn(true);
    EXPECT_EQ(window.zorvanStatusBar()->message(), QStringLiteral("No free hardware comparator"));
    EXPECT_EQ(window.zorvanStatusBar()->kind(), ZorvanStatusBar::Error);
    EXPECT_EQ(window.debugState(), ZorvanWindow::TargetStopped);
    EXPECT_FALSE(window.autoStepRunning());
}

TEST_F(DebugCommands, EngineFailureInAStepIsShownAndTheIdeGoesOn)
{
    startSession();
    debugger.fail(QStringLiteral("locatePC"), SimDebugger::Failure::Error,
                  QStringLiteral("Target not responding"));
    ScriptedAnswers answers("OK");
    window.debugStepIntoClicked();
    ASSERT_EQ(answers.headings, QStringList{"Error reported"});
    EXPECT_TRUE(answers.messages.first().contains("Target not responding"));
    debugger.clearKnobs();
    window.setDebugState(ZorvanWindow::TargetStopped);
    window.debugContinueClicked();
    EXPECT_EQ(window.calls.last(), QStringLiteral("continueExecution"));
    EXPECT_EQ(window.debugState(), ZorvanWindow::TargetRunning);
}

TEST_F(DebugCommands, LocateToPCWithoutSourceShowsOnlyTheDisassembly)
{
    startSession();
    debugger.refuse(QStringLiteral("sourceLocation"));
    window.locateToPC(0x08000100);
    EXPECT_TRUE(window.openCodeEditors().isEmpty());
    EXPECT_TRUE(window.calls.contains(QStringLiteral("showWindow DisassemblyWindow"))) << window.calls.join(", ").toStdString();
    EXPECT_TRUE(window.displayEnabled());
    EXPECT_EQ(window.selectedFrameIndex(), -1);
    EXPECT_TRUE(debugger.journal.contains(QStringLiteral("locatePC(0x8000100)")));
}

TEST_F(DebugCommands, LocateToPCOpensTheSourceAtTheExecutionLine)
{
    startSession();
    const QString file = window.writeFile(QStringLiteral("main.c"), QByteArray("x\n").repeated(20));
    window.setDebugSearchPath({window.files.path()});
    window.locateToPC(0x08000100);
    ASSERT_EQ(window.openCodeEditors().size(), 1);
    CodeEdit *edit = window.openCodeEditors().first();
    EXPECT_EQ(edit->path(), Path(file));
    // The fixture's innermost frame stops at line 12.
    EXPECT_EQ(edit->executionLine(), 11);
    EXPECT_TRUE(window.displayEnabled());
    EXPECT_EQ(window.disassemblyWindow()->view()->executionAddress(), 0x08000100u);
}

TEST_F(DebugCommands, LocateToPCKeepsTheDisplayWhenTheEngineFails)
{
    startSession();
    debugger.fail(QStringLiteral("sourceLocation"), SimDebugger::Failure::Error,
                  QStringLiteral("Lost"));
    ScriptedAnswers answers("OK");
    window.locateToPC(0x08000100);
    EXPECT_EQ(answers.headings.size(), 1);
    EXPECT_TRUE(window.displayEnabled());
}

// A session stopped with main.c open, the engine knowing the file by its
// name alone (as its line table does).
class SourceSession : public DebugCommands
{
protected:
    void SetUp() override
    {
        startSession();
        local = window.writeFile(QStringLiteral("main.c"), QByteArray("x\n").repeated(30));
        window.setDebugSearchPath({window.files.path()});
        debugger.sourceFileList = {QStringLiteral("main.c")};
        edit = window.locateTextEditor(Path(local), 0, 1);
        ASSERT_NE(edit, nullptr);
        window.setTrackedFocusWidget(edit);
        window.calls.clear();
        debugger.journal.clear();
    }
    void TearDown() override { window.setTrackedFocusWidget(nullptr); }

    QString local;
    CodeEdit *edit = nullptr;
};

TEST_F(SourceSession, LocalFileIsKnownByItsDebugName)
{
    EXPECT_EQ(window.debugFileName(Path(local), false), Path("main.c"));
    // The editor that shows the file answers for the debug name.
    EXPECT_EQ(window.openDebugSourceFile(QStringLiteral("main.c"), Path("main.c"), 20), edit);
}

TEST_F(SourceSession, SkippedRangesAreFetchedAgainAfterTheirWait)
{
    window.updateSkippedRanges();
    EXPECT_TRUE(edit->core().skippedRangesRefreshPending());
}

TEST_F(SourceSession, RunToCursorSetsATemporaryBreakpointAndContinues)
{
    edit->setCaret({19, 0});
    window.debugRunToClicked();
    EXPECT_EQ(debugger.journal.filter(QStringLiteral("setExpressionBreakpoint(")),
              QStringList{"setExpressionBreakpoint(frame -1, 0x08000100, , 0, false, true, , )"});
    EXPECT_EQ(window.calls, QStringList{"continueExecution"});
    EXPECT_EQ(window.debugState(), ZorvanWindow::TargetRunning);
}

TEST_F(SourceSession, RunToALineWithoutCodeStaysStopped)
{
    edit->setCaret({2, 0});
    window.debugRunToClicked();
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(window.zorvanStatusBar()->message(), QStringLiteral("No code at this line"));
    EXPECT_EQ(window.debugState(), ZorvanWindow::TargetStopped);
}

TEST_F(SourceSession, SetNextStatementMovesTheProgramCounter)
{
    edit->setCaret({20, 0});
    window.debugSetNextStatementClicked();
    EXPECT_EQ(debugger.journal.filter(QStringLiteral("assign(")).size(), 1);
    EXPECT_TRUE(debugger.journal.filter(QStringLiteral("assign(")).first().contains("@PC"));
    EXPECT_EQ(window.calls, QStringList{"selectCallFrame(0)"});
}

TEST_F(DebugCommands, LocateDisassemblyWhileDebuggingShowsTheAddressWithoutTheMarker)
{
    startSession();
    window.locateDisassembly(0x08000104);
    DisassemblyCodeEdit *view = window.disassemblyWindow()->view();
    EXPECT_EQ(view->locatedAddress(), 0x08000104u);
    EXPECT_FALSE(view->hasExecutionAddress());
    EXPECT_TRUE(window.calls.contains(QStringLiteral("focusWindow DisassemblyWindow")));
}

TEST_F(DebugCommands, SelectedFrameIsTheEnginesHandleWhileStopped)
{
    EXPECT_EQ(window.selectedFrame(), nullptr);
    startSession();
    window.selectCallFrame(1);
    EXPECT_EQ(window.selectedFrame(), debugger.frameAddress(1));
    // No frame chosen is the innermost one, so the views show where the
    // target stopped.
    window.selectCallFrame(-1);
    EXPECT_EQ(window.selectedFrame(), debugger.frameAddress(0));
    window.debugger = nullptr;
    EXPECT_EQ(window.selectedFrame(), nullptr);
}

TEST_F(DebugCommands, AfterAStopTheViewsEvaluateInTheInnermostFrameAndUpGoesToItsCaller)
{
    startSession();
    const QString file = window.writeFile(QStringLiteral("main.c"), QByteArray("x\n").repeated(20));
    window.setDebugSearchPath({window.files.path()});
    window.locateToPC(0x08000100);
    EXPECT_EQ(window.selectedFrameIndex(), -1);
    ASSERT_NE(window.selectedFrame(), nullptr);
    EXPECT_EQ(window.selectedFrame(), debugger.frameAddress(0));
    EXPECT_EQ(debugger.localExpressions(window.selectedFrame()), QStringList({ "i", "x" }));
    window.debugFrameUpClicked();
    EXPECT_EQ(window.selectedFrameIndex(), 1);
}

struct LoadCase
{
    const char *name;
    const char *address;
    bool loaded;
};

class LoadSymbols : public DebugCommands, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(LoadSymbols, EvaluatesTheLoadAddress)
{
    startSession();
    const LoadCase row = GetParam();
    const QString file = window.writeFile(QStringLiteral("app.elf"));
    setFileDialogRunner([&](const FileDialogRequest &request) {
        EXPECT_EQ(request.title, QStringLiteral("Load Symbols"));
        FileDialogAnswer answer;
        answer.accepted = true;
        answer.files << file;
        return answer;
    });
    InputDialog::setRunner([row](const InputDialogRequest &request) {
        EXPECT_EQ(request.label, QStringLiteral("Enter Load Address"));
        InputDialogAnswer answer;
        answer.accepted = true;
        answer.text = QString::fromLatin1(row.address);
        return answer;
    });
    window.debugLoadSymbols();
    const bool loaded = debugger.journal.filter(QStringLiteral("loadSymbols(")).size() == 1;
    EXPECT_EQ(loaded, GetParam().loaded) << debugger.journal.join("\n").toStdString();
    if (GetParam().loaded) {
        EXPECT_TRUE(debugger.journal.contains(QStringLiteral("loadSymbols(%1, 4096)").arg(file)));
    } else {
        EXPECT_EQ(window.zorvanStatusBar()->kind(), ZorvanStatusBar::Error);
        EXPECT_FALSE(window.zorvanStatusBar()->message().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, LoadSymbols,
                         ::testing::Values(LoadCase{"Hexadecimal", "0x1000", true},
                                           LoadCase{"Expression", "0x800 * 2", true},
                                           LoadCase{"NotAnExpression", "0x10 +", false},
                                           LoadCase{"UnknownName", "nosuchsymbol", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The window makes its debug commands when something first asks for one,
// not with itself or at its first focus change; one made in a session has
// the state the session gives it, and follows it from then on.
TEST_F(DebugCommands, TheCommandsAreMadeWhenFirstAskedForInTheSessionsState)
{
    window.show();
    QApplication::setActiveWindow(&window);
    auto *field = new QLineEdit(&window);
    field->show();
    field->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    startSession();
    for (const char *name : IdeWindow::debugCommandNames())
        EXPECT_EQ(window.findChild<ZorvanAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly), nullptr)
            << name;
    EXPECT_TRUE(window.debugCommand("DebugContinue")->isEnabled());
    EXPECT_FALSE(window.debugCommand("DebugBreak")->isEnabled());
    window.setDebugState(ZorvanWindow::TargetRunning);
    EXPECT_FALSE(window.debugCommand("DebugContinue")->isEnabled());
    EXPECT_TRUE(window.debugCommand("DebugBreak")->isEnabled());
}

// A keyboard map applied before any debug command was made gives them their
// keys: the host places Continue in its Debug menu afterwards, and F5 in the
// stopped file's editor continues.
TEST_F(DebugCommands, KeysAppliedBeforeTheCommandsWereMadeReachThem)
{
    KeyboardMap keys;
    keys.insert(QStringLiteral("DebugContinue.primary"), QKeySequence(Qt::Key_F5));
    applyKeyboardMap(&window, keys);
    window.debugCommand("DebugContinue")->addTo(window.menuBar()->addMenu(QStringLiteral("&Debug")));
    const QString file = window.writeFile(QStringLiteral("main.c"), QByteArray("x\n").repeated(20));
    window.show();
    QApplication::setActiveWindow(&window);
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    startSession();
    window.calls.clear();
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("continueExecution")});
}

// A host's key map at start makes only the debug commands it gives a key;
// the others are made keyless when first asked for, as the map leaves them,
// and the map the user saves still holds every command with its keys.
TEST_F(DebugCommands, AKeyMapMakesOnlyTheDebugCommandsItGivesAKey)
{
    KeyboardMap keys;
    keys.insert(QStringLiteral("DebugContinue.primary"), QKeySequence(Qt::Key_F5));
    keys.insert(QStringLiteral("DebugStepOut.secondary"), QKeySequence(Qt::SHIFT | Qt::Key_F11));
    keys.insert(QStringLiteral("DebugBreak.primary"), QKeySequence());
    applyKeyboardMap(&window, keys);
    QStringList made;
    for (const char *name : IdeWindow::debugCommandNames())
        if (window.findChild<ZorvanAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            made << QLatin1String(name);
    made.sort();
    EXPECT_EQ(made, (QStringList{QStringLiteral("DebugContinue"), QStringLiteral("DebugStepOut")}));
    EXPECT_EQ(window.debugCommand("DebugContinue")->accel(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(window.debugCommand("DebugStepOut")->alternateAccel(), QKeySequence(Qt::SHIFT | Qt::Key_F11));
    EXPECT_TRUE(window.debugCommand("DebugBreak")->accel().isEmpty());

    const QString file = window.files.filePath(QStringLiteral("keys.xml"));
    QString error;
    ASSERT_TRUE(writeKeyboardMap(file, &window, &error)) << error.toStdString();
    KeyboardMap saved;
    ASSERT_TRUE(readKeyboardMap(file, saved));
    EXPECT_EQ(saved.value(QStringLiteral("DebugContinue.primary")), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(saved.value(QStringLiteral("DebugStepOut.secondary")), QKeySequence(Qt::SHIFT | Qt::Key_F11));
    for (const char *name : IdeWindow::debugCommandNames())
        EXPECT_TRUE(saved.contains(QLatin1String(name) + QStringLiteral(".primary"))) << name;
}

// The keyboard map the user saves holds every debug command, made or not,
// so that none of their keys is dropped.
TEST_F(DebugCommands, TheSavedKeyboardMapHoldsEveryDebugCommand)
{
    const QString file = window.files.filePath(QStringLiteral("keys.xml"));
    QString error;
    ASSERT_TRUE(writeKeyboardMap(file, &window, &error)) << error.toStdString();
    KeyboardMap saved;
    ASSERT_TRUE(readKeyboardMap(file, saved));
    for (const char *name : IdeWindow::debugCommandNames())
        EXPECT_TRUE(saved.contains(QLatin1String(name) + QStringLiteral(".primary"))) << name;
}

TEST_F(DebugCommands, CommandsFollowTheState)
{
    window.setDebugState(ZorvanWindow::Idle);
    EXPECT_TRUE(window.debugCommand("DebugStepOver")->isEnabled());
    EXPECT_FALSE(window.debugCommand("DebugContinue")->isEnabled());
    EXPECT_FALSE(window.debugCommand("DebugBreak")->isEnabled());
    startSession();
    EXPECT_TRUE(window.debugCommand("DebugContinue")->isEnabled());
    EXPECT_FALSE(window.debugCommand("DebugBreak")->isEnabled());
    // No focused view has the data slots.
    EXPECT_FALSE(window.debugCommand("DebugDataIncrement")->isEnabled());
    window.setDebugState(ZorvanWindow::TargetRunning);
    EXPECT_TRUE(window.debugCommand("DebugBreak")->isEnabled());
    EXPECT_FALSE(window.debugCommand("DebugStepOver")->isEnabled());
}

// A stop reported the way a host reports one (the session's signals, the
// stopped state, the window asked to locate the frame) while the stopped
// file's editor keeps the focus throughout: the stopped target's commands
// are on at once, and the Go key continues.
TEST_F(DebugCommands, AStopReportedByTheHostEnablesTheStoppedCommands)
{
    const QString file = window.writeFile(QStringLiteral("main.c"), QByteArray("x\n").repeated(20));
    window.setDebugSearchPath({window.files.path()});
    // The host's Debug menu holds Go on its key.
    ZorvanAction *go = window.debugCommand("DebugGo");
    go->setAccel(QKeySequence(Qt::Key_F5));
    go->addTo(window.menuBar()->addMenu(QStringLiteral("&Debug")));
    window.show();
    QApplication::setActiveWindow(&window);
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_FALSE(window.debugCommand("DebugContinue")->isEnabled());

    window.debugger = &debugger;
    emit window.startingDebugger(nullptr, QStringLiteral("Debug"));
    emit window.onConnect();
    window.setDebugState(ZorvanWindow::TargetStopped);
    window.updateDebugState();
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    ASSERT_EQ(edit->executionLine(), 11);
    for (const char *name : {"DebugGo", "DebugContinue", "DebugStepOut", "DebugRunToCursor",
                             "DebugSetNextStatement", "DebugShowNextStatement", "DebugLocateMemory"})
        EXPECT_TRUE(window.debugCommand(name)->isEnabled()) << name;
    EXPECT_FALSE(window.debugCommand("DebugBreak")->isEnabled());

    window.calls.clear();
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("continueExecution")});
    EXPECT_EQ(window.debugState(), ZorvanWindow::TargetRunning);
    EXPECT_TRUE(window.debugCommand("DebugBreak")->isEnabled());
    EXPECT_FALSE(window.debugCommand("DebugContinue")->isEnabled());
}

// A session as a user meets it: main.c open in the shown window, the host's
// engine stopped at line 12, F10 on Step Over and Shift+F11 on Step Out. A
// step moves the engine's innermost frame a line on and the host reports
// the stop as hosts do (the stopped state, then the window locates it).
class StoppedInMain : public DebugCommands
{
protected:
    void SetUp() override
    {
        QByteArray text;
        for (int line = 1; line <= 30; ++line)
            text += "counter = " + QByteArray::number(line) + ";\n";
        const QString file = window.writeFile(QStringLiteral("main.c"), text);
        window.setDebugSearchPath({window.files.path()});
        KeyboardMap keys;
        keys.insert(QStringLiteral("DebugStepOver.primary"), QKeySequence(Qt::Key_F10));
        keys.insert(QStringLiteral("DebugStepOut.primary"), QKeySequence(Qt::SHIFT | Qt::Key_F11));
        keys.insert(QStringLiteral("DebugStop.primary"), QKeySequence(Qt::SHIFT | Qt::Key_F5));
        applyKeyboardMap(&window, keys);
        QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Debug"));
        window.debugCommand("DebugStepOver")->addTo(menu);
        window.debugCommand("DebugStepOut")->addTo(menu);
        window.debugCommand("DebugStop")->addTo(menu);
        window.resize(1000, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        edit = window.openTextFile(Path(file), 0);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
        beforeSession = rowPicture(12);

        window.debugger = &debugger;
        emit window.startingDebugger(nullptr, QStringLiteral("Debug"));
        emit window.onConnect();
        window.setDebugState(ZorvanWindow::TargetStopped);
        window.updateDebugState();
        QCoreApplication::processEvents();
        ASSERT_EQ(edit->executionLine(), 11);
        stoppedElsewhere = rowPicture(12);
        window.afterStep = [this] {
            debugger.target().frames()[0].line += 1;
            window.updateDebugState();
        };
        window.calls.clear();
    }
    void TearDown() override { window.afterStep = nullptr; }

    // Line 13 (0-based 12 and the like) as the editor paints it.
    QImage rowPicture(int line)
    {
        QImage image(edit->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        edit->render(&image);
        const int top = (line - edit->topLine()) * edit->lineHeight();
        return image.copy(0, top, image.width(), edit->lineHeight());
    }

    CodeEdit *edit = nullptr;
    QImage beforeSession;
    QImage stoppedElsewhere;
};

struct SessionEndCase
{
    const char *name;
    void (*end)(DebugWindow &window);
};

class SessionEnd : public StoppedInMain, public ::testing::WithParamInterface<SessionEndCase>
{
};

// However the host ends the session, the arrow and the line's colour go
// from the line the last step stopped on, and a build afterwards does not
// bring them back.
TEST_P(SessionEnd, TakesTheExecutionMarksAway)
{
    QTest::keyClick(edit, Qt::Key_F10);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.calls.contains(QStringLiteral("autoStep(0, 0)")))
        << window.calls.join(", ").toStdString();
    ASSERT_EQ(edit->executionLine(), 12);
    ASSERT_NE(rowPicture(12), stoppedElsewhere);

    GetParam().end(window);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->executionLine(), -1);
    // Line 13 looks as it did before the session, or while the session
    // stood on another line.
    const QImage after = rowPicture(12);
    EXPECT_TRUE(after == beforeSession || after == stoppedElsewhere);
    EXPECT_FALSE(window.disassemblyWindow()->view()->hasExecutionAddress());
    EXPECT_EQ(window.disassemblyWindow()->view()->executionLine(), -1);

    // A later build passes through its own states and leaves them gone.
    window.setDebugState(ZorvanWindow::Building);
    window.setDebugState(ZorvanWindow::Idle);
    EXPECT_EQ(edit->executionLine(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Host, SessionEnd,
    ::testing::Values(
        SessionEndCase{"StoppingDebugger", [](DebugWindow &window) { emit window.stoppingDebugger(); }},
        SessionEndCase{"Disconnected", [](DebugWindow &window) { emit window.onDisconnect(); }},
        // The host drops its engine and has the commands brought up to date.
        SessionEndCase{"EngineDropped",
                       [](DebugWindow &window) {
                           window.debugger = nullptr;
                           window.resetDebugState();
                       }},
        SessionEndCase{"Idle",
                       [](DebugWindow &window) { window.setDebugState(ZorvanWindow::Idle); }},
        // The user chooses Debug > Stop by its key, in the editor.
        SessionEndCase{"StopKey",
                       [](DebugWindow &) {
                           QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5, Qt::ShiftModifier);
                       }}),
    [](const auto &info) { return std::string(info.param.name); });

// Debug > Stop (Shift+F5 here) in a host that does as the guide says: its
// engine ends on stoppingDebugger and it overrides nothing else. The
// session ends: no engine, the Idle state, the execution line unmarked,
// Stop disabled and Go enabled again, with the window's own Stop.
TEST_F(StoppedInMain, StopEndsTheSessionOfAHostThatEndsItsEngineWhenTold)
{
    QObject::connect(&window, &ZorvanWindow::stoppingDebugger, &window,
                     [this] { window.debugger = nullptr; });
    ASSERT_TRUE(window.debugCommand("DebugStop")->isEnabled());
    QSignalSpy disconnected(&window, &ZorvanWindow::onDisconnect);
    QTest::keyClick(edit, Qt::Key_F5, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("debugStop")});
    EXPECT_EQ(window.debuggerInterface(), nullptr);
    EXPECT_EQ(window.debugState(), int(ZorvanWindow::Idle));
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_EQ(edit->executionLine(), -1);
    EXPECT_FALSE(window.debugCommand("DebugStop")->isEnabled());
    EXPECT_TRUE(window.debugCommand("DebugGo")->isEnabled());
    // Without a session Stop does nothing more.
    window.debugStopClicked();
    EXPECT_EQ(disconnected.count(), 1);
}

// While the session goes on, a Reset pass (a new active project, say)
// keeps the marks where the target stands.
TEST_F(StoppedInMain, AResetWithinTheSessionKeepsTheExecutionMarks)
{
    window.resetDebugState();
    window.setDebugState(ZorvanWindow::TargetRunning);
    window.setDebugState(ZorvanWindow::TargetStopped);
    EXPECT_EQ(edit->executionLine(), 11);
}

// Step Out hands the host the engine's handle of the caller's frame as the
// engine gave it, all 64 bits of a pointer, as every other frame
// operation does.
TEST_F(StoppedInMain, StepOutHandsTheHostTheCallersWholeFrameHandle)
{
    void *caller = debugger.frameAddress(1);
    ASSERT_GT(reinterpret_cast<quintptr>(caller) >> 32, 0u) << "a handle within 32 bits shows nothing";
    QTest::keyClick(edit, Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("stepOut"))) << window.calls.join(", ").toStdString();
    EXPECT_EQ(window.steppedOutTo, caller)
        << "handle " << caller << ", given " << window.steppedOutTo;
}

// A view with the shared data slots, as the variable views have them.
class DataView : public QWidget
{
    Q_OBJECT
public:
    QStringList received;
public slots:
    void dataIncrement() { received << QStringLiteral("dataIncrement"); }
    void deleteWatch() { received << QStringLiteral("deleteWatch"); }
};

TEST_F(DebugCommands, SharedDataCommandsReachTheFocusedView)
{
    startSession();
    DataView view;
    QWidget child(&view);
    window.setTrackedFocusWidget(&child);
    window.updateDebugActions();
    EXPECT_TRUE(window.debugCommand("DebugDataIncrement")->isEnabled());
    EXPECT_TRUE(window.debugCommand("DebugDeleteWatch")->isEnabled());
    EXPECT_FALSE(window.debugCommand("DebugDataNegate")->isEnabled());
    window.debugCommand("DebugDataIncrement")->activate();
    window.dataNegate();
    window.deleteWatch();
    EXPECT_EQ(view.received, QStringList({"dataIncrement", "deleteWatch"}));
    window.setTrackedFocusWidget(nullptr);
}

TEST_F(DebugCommands, TheCommandsTheViewsAndTheEditorMenuAskForAreMade)
{
    QStringList names = VariableView::sharedCommandNames();
    names << QStringLiteral("DebugRunToCursor") << QStringLiteral("DebugShowNextStatement")
          << QStringLiteral("DebugSetNextStatement");
    for (const QString &name : names) {
        const QByteArray latin = name.toLatin1();
        ZorvanAction *command = window.debugCommand(latin.constData());
        ASSERT_NE(command, nullptr) << latin.constData();
        EXPECT_EQ(mainWindowAction(latin.constData()), command) << latin.constData();
    }
}

TEST_F(DebugCommands, TheDataCommandsFollowTheFocusWithoutADebugStep)
{
    startSession();
    window.updateDebugActions();
    ASSERT_FALSE(window.debugCommand("DebugDataIncrement")->isEnabled());
    auto *view = new DataView;
    view->setParent(&window);
    auto *child = new QLineEdit(view);
    window.show();
    view->show();
    QApplication::setActiveWindow(&window);
    child->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), child);
    EXPECT_TRUE(window.debugCommand("DebugDataIncrement")->isEnabled());
    auto *elsewhere = new QLineEdit(&window);
    elsewhere->show();
    elsewhere->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    EXPECT_FALSE(window.debugCommand("DebugDataIncrement")->isEnabled());
    // The window's own slot of that name is no view: the command reaches
    // nothing (it used to call itself until the stack ran out).
    window.dataIncrement();
    EXPECT_TRUE(view->received.isEmpty());
    window.setTrackedFocusWidget(nullptr);
}

TEST_F(DebugCommands, BreakpointCommandsReachTheBreakpointWindowOrTheFocusedWindow)
{
    BreakpointWindow breakpoints;
    window.updateDebugActions();
    for (const QString &name : BreakpointWindow::sharedCommandNames())
        EXPECT_NE(mainWindowAction(name.toLatin1().constData()), nullptr) << name.toStdString();
    ASSERT_NE(mainWindowAction(CallsWindow::sharedCommandName()), nullptr);
    // Nothing focused has the toggles.
    EXPECT_FALSE(window.debugCommand("DebugToggleBreakpoint")->isEnabled());
    EXPECT_FALSE(window.debugCommand("DebugToggleBreakpointEnable")->isEnabled());
    // An empty list has nothing to disable.
    EXPECT_FALSE(window.debugCommand("DebugDisableAllBreakpoints")->isEnabled());

    const Path led("/src/led.c");
    breakpoints.setBreakpoint(led, 40, BreakpointListItem::Set);
    BreakpointListItem *item = breakpoints.find(led, 40);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(window.debugCommand("DebugDisableAllBreakpoints")->isEnabled());
    window.debugCommand("DebugDisableAllBreakpoints")->activate();
    EXPECT_EQ(item->state, BreakpointListItem::Disabled);

    // With the breakpoint window focused the toggle acts on its selection.
    breakpoints.listView()->setCurrentItem(item);
    window.setTrackedFocusWidget(breakpoints.listView());
    window.updateDebugActions();
    EXPECT_TRUE(window.debugCommand("DebugToggleBreakpointEnable")->isEnabled());
    EXPECT_FALSE(window.debugCommand("DebugToggleBreakpoint")->isEnabled());
    window.debugCommand("DebugToggleBreakpointEnable")->activate();
    EXPECT_EQ(item->state, BreakpointListItem::Set);
    window.setTrackedFocusWidget(nullptr);
}

// The commands on every breakpoint follow the list, pressed by their keys
// in the editor: off while the Breakpoints window is empty, on once F9 has
// set one, off again once Delete All took it. Debug Search Paths opens its
// dialog by its key whatever the state.
TEST_F(DebugCommands, TheWholeListsCommandsFollowTheListAndSearchPathsIsAlwaysOn)
{
    BreakpointWindow breakpoints;
    KeyboardMap keys;
    keys.insert(QStringLiteral("DebugToggleBreakpoint.primary"), QKeySequence(Qt::Key_F9));
    keys.insert(QStringLiteral("DebugDeleteAllBreakpoints.primary"),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9));
    keys.insert(QStringLiteral("DebugSearchPaths.primary"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    applyKeyboardMap(&window, keys);
    const QStringList all = {QStringLiteral("DebugEnableAllBreakpoints"),
                             QStringLiteral("DebugDisableAllBreakpoints"),
                             QStringLiteral("DebugDeleteAllBreakpoints")};
    QMenu *debugMenu = window.menuBar()->addMenu(QStringLiteral("&Debug"));
    for (const QString &name : all + QStringList{QStringLiteral("DebugToggleBreakpoint"),
                                                 QStringLiteral("DebugSearchPaths")})
        window.debugCommand(name.toLatin1().constData())->addTo(debugMenu);
    const auto enabled = [&] {
        QStringList on;
        for (const QString &name : all)
            if (window.debugCommand(name.toLatin1().constData())->isEnabled())
                on << name;
        return on;
    };
    const QString file = window.writeFile(QStringLiteral("main.c"), QByteArray("x\n").repeated(20));
    window.show();
    QApplication::setActiveWindow(&window);
    CodeEdit *edit = window.openTextFile(Path(file), 0);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(enabled(), QStringList());

    WhenModal<DebugSearchPathDialog> paths([](DebugSearchPathDialog *dialog) { dialog->reject(); });
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(paths.seen, 1);

    // Back in the editor, F9 on line 5.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit->hasFocus());
    edit->setCaret(CodeEditBufferPosition(4, 0));
    QTest::keyClick(edit, Qt::Key_F9);
    ASSERT_NE(breakpoints.find(Path(file), 5), nullptr);
    EXPECT_EQ(enabled(), all);
    QTest::keyClick(edit, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(breakpoints.find(Path(file), 5), nullptr);
    EXPECT_EQ(enabled(), QStringList());
}

// A breakpoint disabled or removed in the Breakpoints window: the open
// editor's margin shows it so at once, on the IDE window itself.
TEST_F(DebugCommands, TheMarginFollowsChangesMadeInTheBreakpointsWindow)
{
    BreakpointWindow breakpoints;
    const QString local = window.writeFile(QStringLiteral("led.c"), QByteArray("x\n").repeated(10));
    CodeEdit *edit = window.locateTextEditor(Path(local), 0, 1);
    ASSERT_NE(edit, nullptr);
    breakpoints.setBreakpoint(Path(local), 4, BreakpointListItem::Set);
    BreakpointListItem *item = breakpoints.find(Path(local), 4);
    ASSERT_NE(item, nullptr);
    // The margin asks once and keeps the answer until told otherwise.
    EXPECT_EQ(edit->breakpointState(3), int(BreakpointListItem::Set));

    breakpoints.listView()->setCurrentItem(item);
    breakpoints.toggleBreakpointEnable();
    ASSERT_EQ(item->state, BreakpointListItem::Disabled);
    EXPECT_EQ(edit->breakpointState(3), int(BreakpointListItem::Disabled));

    breakpoints.listView()->setCurrentItem(item);
    breakpoints.deleteBreakpoint();
    EXPECT_NE(edit->breakpointState(3), int(BreakpointListItem::Disabled));
    EXPECT_NE(edit->breakpointState(3), int(BreakpointListItem::Set));
}

TEST_F(DebugCommands, UpdateEditorRepaintsTheEditorsAndTheDisassembly)
{
    window.show();
    const QString local = window.writeFile(QStringLiteral("led.c"), "int x;\n");
    CodeEdit *edit = window.locateTextEditor(Path(local), 0, 1);
    ASSERT_NE(edit, nullptr);
    // The host places the disassembly window; here it shows where it is.
    DisassemblyWindow *disassembly = window.disassemblyWindow();
    disassembly->resize(300, 200);
    disassembly->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(disassembly->view()->isVisible());
    PaintCounter editPaints, disassemblyPaints;
    edit->installEventFilter(&editPaints);
    disassembly->view()->installEventFilter(&disassemblyPaints);
    QCoreApplication::processEvents();
    editPaints.paints = 0;
    disassemblyPaints.paints = 0;
    window.updateEditor(true);
    QCoreApplication::processEvents();
    EXPECT_GT(editPaints.paints, 0);
    EXPECT_GT(disassemblyPaints.paints, 0);
}

TEST_F(DebugCommands, TheCaretLinesBreakpointIsSelectedAndTheMarginTellsWhyItIsNotSet)
{
    BreakpointWindow breakpoints;
    const QString local = window.writeFile(QStringLiteral("led.c"), QByteArray("x\n").repeated(10));
    CodeEdit *edit = window.locateTextEditor(Path(local), 0, 1);
    ASSERT_NE(edit, nullptr);
    breakpoints.setBreakpoint(Path(local), 4, BreakpointListItem::Set);
    breakpoints.setBreakpoint(Path(local), 7, BreakpointListItem::Set);
    BreakpointListItem *fourth = breakpoints.find(Path(local), 4);
    ASSERT_NE(fourth, nullptr);
    ASSERT_NE(breakpoints.listView()->currentItem(), fourth);
    edit->setCaret({3, 0});
    window.updateGUI(edit);
    EXPECT_EQ(breakpoints.listView()->currentItem(), fourth);

    fourth->errorText = QStringLiteral("No code at this line");
    // The test settings hold no editor option values, so the editor takes
    // the margin from its own option set, read with no settings installed.
    CodeEditOptions options;
    options.showMargin = true;
    CodeEdit::environmentOptions() = options;
    EnvironmentSettings *const settings = environmentSettings;
    environmentSettings = nullptr;
    edit->settingChanged();
    environmentSettings = settings;
    CodeEdit::environmentOptions() = CodeEditOptions();
    ASSERT_GT(edit->gutterWidth(), 2);
    // The fourth line, wherever the view has scrolled to show the caret.
    const int row = 3 - edit->topLine();
    ASSERT_GE(row, 0);
    const QPoint margin(2, row * edit->lineHeight() + edit->lineHeight() / 2);
    QHelpEvent overMargin(QEvent::ToolTip, margin, edit->mapToGlobal(margin));
    QCoreApplication::sendEvent(edit, &overMargin);
    // What the editor shows as its tip (the offscreen platform may not show
    // a tool tip window at all).
    EXPECT_EQ(edit->tipText(), "No code at this line");
    QToolTip::hideText();
}

// A project system whose projects build the one output file it names.
class OutputHost : public BuildHost
{
public:
    QString output;
    QString outputFileName(ProjectElement *, const QString &, bool) override { return output; }
};

// Hands out a new information object per request and records the requests.
class InfoWindow : public TestIdeWindow
{
public:
    QStringList requests;
    int released = 0;
    OutputFileInfo *outputFileInfo(const Path &file, bool force) override
    {
        requests << QStringLiteral("%1 %2").arg(file.fileName()).arg(force);
        return new OutputFileInfo;
    }
    void releaseOutputFileInfo(OutputFileInfo *info) override
    {
        ++released;
        delete info;
    }
};

TEST(ActiveOutputFileInfo, IsMadeAgainWithoutForceAfterAForcedCall)
{
    IdeTestSettings settings;
    OutputHost host;
    BuildLog log;
    mainBuildLog = &log;
    {
        InfoWindow window;
        ProjectWindow projects;
        const QString solution = window.writeFile(
            QStringLiteral("s.hvProject"),
            "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\">\n  <project Name=\"A\"/>\n"
            "  <configuration Name=\"Debug\"/>\n</solution>\n");
        window.openSolution(solution, true);
        ASSERT_NE(projectWindow->getActiveProject(), nullptr);
        host.output = window.files.path() + QStringLiteral("/app.elf");
        EXPECT_EQ(window.activeOutputFileInfo(false), nullptr);
        window.writeFile(QStringLiteral("app.elf"));
        OutputFileInfo *forced = window.activeOutputFileInfo(true);
        ASSERT_NE(forced, nullptr);
        EXPECT_EQ(window.activeOutputFileInfo(true), forced);
        // Information read with force is read again for a call without.
        OutputFileInfo *plain = window.activeOutputFileInfo(false);
        EXPECT_EQ(window.activeOutputFileInfo(false), plain);
        EXPECT_EQ(window.activeOutputFileInfo(true), plain);
        EXPECT_EQ(window.requests, QStringList({"app.elf 1", "app.elf 0"}));
        EXPECT_EQ(window.released, 1);
        projects.closeSolution();
    }
    mainBuildLog = nullptr;
}

} // namespace

#include "tst_idedebug.moc"

namespace {

// The debug window laid out as a host lays it out, with a group docked
// along the bottom and no debugger windows of the host's own.
class DockedDebugCommands : public DebugCommands
{
protected:
    DockedDebugCommands()
    {
        window.addWindowGroup(bottom, Qt::BottomDockWidgetArea);
        window.show();
    }
    WindowGroup *bottom = new WindowGroup(&window, "BottomGroup");
};

// Go To Disassembly and a stop without source show the disassembly window,
// which the IDE window makes on first use, where the user sees it.
TEST_F(DockedDebugCommands, TheDisassemblyWindowShowsWhereTheUserSeesIt)
{
    startSession();
    window.locateDisassembly(0x08000104);
    DisassemblyWindow *disassembly = window.disassemblyWindow();
    EXPECT_EQ(WindowGroup::of(disassembly), bottom);
    EXPECT_TRUE(disassembly->isVisible());
    EXPECT_TRUE(disassembly->view()->isVisible());
    EXPECT_TRUE(window.dockOf(bottom)->isVisible());
    window.hideWindow(disassembly);
    ASSERT_FALSE(disassembly->isVisible());
    debugger.refuse(QStringLiteral("sourceLocation"));
    window.locateToPC(0x08000100);
    EXPECT_TRUE(disassembly->isVisible());
}

// Locate Memory on a variable in the editor: the memory window's size box
// reads "sizeof counter" from its first letter to its last.
TEST_F(DockedDebugCommands, LocatedMemoryShowsTheWholeSizeExpression)
{
    startSession();
    CodeEdit *edit = window.openTextFile(
        Path(window.writeFile(QStringLiteral("led.c"), "int counter;\n")), 0);
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    edit->setCaret({0, 6});
    QCoreApplication::processEvents();
    ZorvanAction *locate = window.debugCommand("DebugLocateMemory");
    ASSERT_TRUE(locate->isEnabled());
    locate->activate();
    QCoreApplication::processEvents();
    auto *memory = qobject_cast<MemoryWindow *>(memoryWindow());
    ASSERT_NE(memory, nullptr);
    ASSERT_TRUE(memory->isVisible());
    QLineEdit *size = memory->sizeBox();
    ASSERT_EQ(size->text(), QStringLiteral("sizeof counter"));
    ASSERT_TRUE(size->isVisible());
    const int middle = size->height() / 2;
    // The character at the box's left edge is the first; the box's right
    // edge is past the last.
    EXPECT_EQ(size->cursorPositionAt(QPoint(4, middle)), 0);
    EXPECT_EQ(size->cursorPositionAt(QPoint(size->width() - 4, middle)), size->text().size())
        << size->width() << " pixels";
}

struct EditorDebugCommandCase
{
    const char *name;
    // Runs the editor's command on the word at its caret.
    void (*run)(CodeEdit *);
    // The window it reached, null when none is made.
    QWidget *(*reached)();
};

class EditorDebugCommand : public DockedDebugCommands,
                           public ::testing::WithParamInterface<EditorDebugCommandCase>
{
};

// The editor's debugger commands in a host that made no breakpoint, watch
// or memory window: each makes the window it needs and shows it, rather
// than doing nothing.
TEST_P(EditorDebugCommand, MakesTheWindowItNeeds)
{
    ASSERT_EQ(GetParam().reached(), nullptr);
    startSession();
    CodeEdit *edit = window.openTextFile(
        Path(window.writeFile(QStringLiteral("led.c"), "int led;\nint count;\n")), 0);
    ASSERT_NE(edit, nullptr);
    edit->setCaret({1, 5});
    // The breakpoint dialog opens at the caret line; OK sets it.
    QString dialogLine;
    WhenModal<SourceCodeBreakpointDialog> answer([&](SourceCodeBreakpointDialog *dialog) {
        dialogLine = dialog->lineBox()->currentText();
        dialog->accept();
    });
    GetParam().run(edit);
    QCoreApplication::processEvents();
    QWidget *reached = GetParam().reached();
    ASSERT_NE(reached, nullptr);
    if (auto *breakpoints = qobject_cast<BreakpointWindow *>(reached)) {
        EXPECT_EQ(answer.seen, 1);
        EXPECT_EQ(dialogLine, QStringLiteral("2"));
        EXPECT_NE(breakpoints->find(edit->fileName(), 2), nullptr);
    } else {
        EXPECT_TRUE(reached->isVisible());
        EXPECT_EQ(WindowGroup::of(reached), bottom);
    }
}

INSTANTIATE_TEST_SUITE_P(IdeWindow, EditorDebugCommand,
    ::testing::Values(
        EditorDebugCommandCase {"EditBreakpoint", [](CodeEdit *edit) { edit->editBreakpoint(); },
            []() -> QWidget * { return breakpointWindow(); }},
        EditorDebugCommandCase {"AddWatch", [](CodeEdit *edit) { edit->addToWatch(); },
            []() -> QWidget * { return watchWindow(); }},
        EditorDebugCommandCase {"LocateMemory", [](CodeEdit *edit) { edit->locateMemory(); },
            []() -> QWidget * { return memoryWindow(); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
