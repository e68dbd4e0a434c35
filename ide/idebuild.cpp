// The build commands: one entry for every build, clean, analysis and export
// of the solution, the active project or the selected element; cancelling,
// the memory summary and the log commands.
#include "ide/idewindow.h"

#include "debugviews/sourcebrowserwindow.h"
#include "editor/codeedit.h"
#include "editortools/symbolsource.h"
#include "foundation/debugger/outputfileinfo.h"
#include "foundation/debugger/sectioninformation.h"
#include "foundation/debugger/segmentinformation.h"
#include "foundation/systeminformation.h"
#include "foundation/zorvancancelexception.h"
#include "foundation/hexception.h"
#include "gui/busycursor.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "project/builder.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/exportbuilder.h"
#include "project/memorymapsegments.h"
#include "project/memorysummarylistviewitem.h"
#include "mainwindow/outputwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace {

enum Target { Solution, Active, Selected };
enum Operation { Build, Rebuild, Clean, Analyze, Export, ExportMakefile };
// Whether the summary follows: never, as asked, or when the selection is a
// project.
enum Summary { NoSummary, AsAsked, WhenProject };

// One row describes one build command. build() looks the row up by kind and runBuild() turns it
// into flags and arguments, so a new command needs a row at its own index rather than new code.
struct BuildKind
{
    Target target;
    Operation operation;
    // Handed to the project system's build as it stands; the exports do not read it.
    bool withDependencies;
    bool batch;
    Summary summary;
    bool quiet; // as asked for kind 7, always for the others marked
    // build() then returns true whatever the outcome. Kinds 5, 13 and 24, the batch cleans, have
    // it.
    bool alwaysTrue;
    bool rebuildFlag; // 0x010
};

// Indexed by kind, 0 to 31.
constexpr BuildKind buildKinds[] = {
    {Solution, Build, false, false, NoSummary, false, false, false},      // 0
    {Solution, Rebuild, false, false, NoSummary, false, false, false},    // 1
    {Solution, Clean, false, false, NoSummary, false, false, false},      // 2
    {Solution, Build, true, true, NoSummary, false, false, false},        // 3
    {Solution, Rebuild, true, true, NoSummary, false, false, false},      // 4
    {Solution, Clean, false, true, NoSummary, false, true, false},        // 5
    {Solution, Export, true, true, NoSummary, false, false, false},       // 6
    {Active, Build, true, false, AsAsked, true, false, false},            // 7
    {Active, Rebuild, true, false, AsAsked, false, false, false},         // 8
    {Active, Clean, true, false, NoSummary, false, false, false},         // 9
    {Active, Rebuild, false, false, NoSummary, false, false, true},       // 10
    {Active, Build, true, true, NoSummary, false, false, false},          // 11
    {Active, Rebuild, true, true, NoSummary, false, false, false},        // 12
    {Active, Clean, true, true, NoSummary, false, true, false},           // 13
    {Active, Export, true, true, NoSummary, false, false, false},         // 14
    {Active, Build, true, false, NoSummary, true, false, false},          // 15
    {Selected, Rebuild, false, false, NoSummary, false, false, false},    // 16
    {Selected, Rebuild, false, false, WhenProject, false, false, true},   // 17
    {Selected, Build, true, false, WhenProject, false, false, false},     // 18
    {Selected, Rebuild, true, false, WhenProject, false, false, false},   // 19
    {Selected, Clean, true, false, NoSummary, false, false, false},       // 20
    {Selected, Export, true, false, NoSummary, false, false, false},      // 21
    {Selected, Build, true, true, NoSummary, false, false, false},        // 22
    {Selected, Rebuild, true, true, NoSummary, false, false, false},      // 23
    {Selected, Clean, true, true, NoSummary, false, true, false},         // 24
    {Selected, Export, true, true, NoSummary, false, false, false},       // 25
    {Selected, Analyze, true, false, NoSummary, true, false, false},      // 26
    {Selected, Build, false, false, NoSummary, false, false, false},      // 27
    {Selected, Rebuild, false, false, NoSummary, false, false, false},    // 28
    {Selected, Clean, false, false, NoSummary, false, false, false},      // 29
    {Selected, Export, true, false, NoSummary, false, false, false},      // 30
    {Selected, ExportMakefile, false, false, NoSummary, false, false, false}, // 31
};

constexpr int kindCount = int(sizeof(buildKinds) / sizeof(buildKinds[0]));

// Takes a pointer to a member so that each caller names the option it wants, while the missing
// settings object is handled once, here, by returning null.
PropertyValue *buildOption(EnvironmentPropertyValue *EnvironmentSettings::BuildOptions::*member)
{
    return environmentSettings ? environmentSettings->build.*member : nullptr;
}

// An option that cannot be found reads as off.
bool buildFlag(EnvironmentPropertyValue *EnvironmentSettings::BuildOptions::*member)
{
    return optionFlag(buildOption(member), false);
}

// Can return null for each target, for example with nothing selected. runBuild refuses a null
// element, and the exports do nothing with it.
ProjectElement *targetOf(Target target)
{
    switch (target) {
    case Solution:
        return projectSystem ? projectSystem->solution() : nullptr;
    case Active:
        return projectWindow ? projectWindow->getActiveProject() : nullptr;
    case Selected:
        return projectWindow ? projectWindow->selectedElement() : nullptr;
    }
    return nullptr;
}

// The debug state during a build and an export: building, and idle again
// however the work ends.
class BuildingState
{
public:
    // The window is told at construction and again at destruction, so the object's scope sets how
    // long the build commands are blocked. The window must outlive it.
    explicit BuildingState(IdeWindow *window) : m_window(window)
    {
        m_window->setDebugState(ZorvanWindow::Building);
    }
    ~BuildingState() { m_window->setDebugState(ZorvanWindow::Idle); }

private:
    IdeWindow *m_window;
};

// The source browser stops indexing while a build runs, and goes on after
// it however the build ends.
class SourceBrowserPause
{
public:
    SourceBrowserPause()
        : m_browser(dynamic_cast<SourceBrowserWindow *>(SymbolSource::installed()))
    {
        // The pointer is kept only if this object did the pausing, so a browser that was idle
        // before is not started by the destructor.
        if (m_browser && m_browser->indexing())
            m_browser->pause();
        else
            m_browser = nullptr;
    }
    ~SourceBrowserPause()
    {
        if (m_browser)
            m_browser->resume();
    }
    // A copy would resume the browser a second time, and too early.
    SourceBrowserPause(const SourceBrowserPause &) = delete;
    SourceBrowserPause &operator=(const SourceBrowserPause &) = delete;

private:
    // Becomes null if the browser is destroyed while the build keeps the event loop running.
    QPointer<SourceBrowserWindow> m_browser;
};

// Nothing to report to while an export runs.
class QuietIdler : public Idler
{
};

// Every message of the log's top-level items, counted once.
void countTopLevel(BuildLog *log, int &steps, int &errors, int &warnings, int &notes)
{
    for (Q3ListViewItem *row = log->listView()->firstChild(); row; row = row->nextSibling()) {
        auto *item = dynamic_cast<BuildLogItem *>(row);
        if (!item)
            continue;
        // A message of its own at the top (a step that gave no command is
        // told so) counts as that message, not as a step.
        if (item->childCount() == 0 && item->level() >= Bookmark::Note) {
            // Each comparison adds 0 or 1, so a childless error row adds one error and no step.
            // Levels above Error count as errors too.
            errors += item->level() >= Bookmark::Error;
            warnings += item->level() == Bookmark::Warning;
            notes += item->level() == Bookmark::Note;
            continue;
        }
        // All other rows are steps, and each brings the totals it has collected itself. A step
        // with 2 errors and 1 warning adds 1, 2 and 1.
        ++steps;
        errors += item->errorCount();
        warnings += item->warningCount();
        notes += item->noteCount();
    }
}

// The transcript of the builds: a page of its own where the host made one,
// else the build log's page in its Output view, which every host that
// attaches the log has.
void raiseTranscript(OutputWindow *output)
{
    // The ampersand is part of the page's name and has to be given in the lookup.
    const QString transcriptPage = QStringLiteral("&Transcript");
    if (output->page(transcriptPage)) {
        output->showViewByName(transcriptPage);
        return;
    }
    if (!mainBuildLog)
        return;
    // The log's page is found by its widget, since its name is up to the host.
    for (const QString &name : output->pageNames()) {
        if (output->page(name) == mainBuildLog) {
            output->showViewByName(name);
            output->showOutputText();
            return;
        }
    }
}

} // namespace

// The default gives a builder of the null kind for every slot, whatever its index. builderSlot()
// calls this when a slot is first used.
std::unique_ptr<Builder> IdeWindow::createBuilder(int)
{
    return std::make_unique<NullBuilder>();
}

// Called at the first build; the idler is then kept for later ones.
std::unique_ptr<Idler> IdeWindow::createBuildIdler()
{
    return std::make_unique<EventLoopBuildIdler>();
}

// Makes the builder at first use and keeps it, so later builds reuse it after a reset. The window
// owns it and the caller borrows the pointer. An index outside the slots gives null.
Builder *IdeWindow::builderSlot(int index)
{
    if (index < 0 || index >= builderSlotCount)
        return nullptr;
    if (!m_builders[index])
        m_builders[index] = createBuilder(index);
    return m_builders[index].get();
}

// Turns a cancellation thrown during the work into a plain false. It asks for the memory summary,
// which matters to kinds 7 and 8; the other kinds decide it from their row.
bool IdeWindow::build(int kind)
{
    try {
        return build(kind, true, false);
    } catch (const ZorvanCancelException &) {
        return false;
    }
}

// Looks up the kind and either exports or builds. The exports return true whether or not there was
// anything to export; a build returns its result unless its row says otherwise.
bool IdeWindow::build(int kind, bool showSummary, bool quiet)
{
    // A host's idler keeps the window turning while a build runs, so a Build
    // command can come again meanwhile: a second build would clear the log
    // and reuse the slots under the first.
    if (!canBuild() || debugState() == Building)
        return false;
    if (kind < 0 || kind >= kindCount)
        return false;
    const BuildKind &row = buildKinds[kind];
    ProjectElement *element = targetOf(row.target);
    if (row.operation == Export) {
        exportCommands(element, row.batch);
        if (kind == 14 && mainBuildLog)
            mainBuildLog->endGroup();
        return true;
    }
    if (row.operation == ExportMakefile) {
        exportMakefile(element);
        if (mainBuildLog)
            mainBuildLog->endGroup();
        return true;
    }
    // Kinds 17 to 19 show the summary when a project is selected, but not for a single file or
    // folder.
    bool summary = false;
    if (row.summary == AsAsked)
        summary = showSummary;
    else if (row.summary == WhenProject)
        summary = element && element->kind == ProjectElement::Project;
    // Kind 7 alone takes the caller's wish; for the others the row decides, so kinds 15 and 26 are
    // quiet whatever was passed.
    const bool quietSuccess = kind == 7 ? quiet : row.quiet;
    const bool result = runBuild(element, kind, summary, quietSuccess);
    return row.alwaysTrue || result;
}

// Saves, prepares the log and the builder slots, runs the build and reports it. The steps before
// the builders are set up can each refuse and return false, leaving the last build's result as it
// was. The order matters: the log is cleared before anything is written to it, and the result is
// reported before editors and error lists read it.
bool IdeWindow::runBuild(ProjectElement *element, int kind, bool showSummary, bool quiet)
{
    const BuildKind &row = buildKinds[kind];
    // Taken before the files are saved, so the time shown with "Build complete" includes the
    // saving.
    const QDateTime start = BuildLog::now();
    if (!projectSystem || !projectSystem->solution() || !element)
        return false;
    if (debugState() == TargetRunning || debugState() == TargetStopped) {
        ZorvanMessageBox::popup(3, this, QString(), tr("Build cancelled"),
                                tr("You cannot build while debugging."), ZorvanDialog::Ok);
        return false;
    }
    if (!saveAll())
        return false;
    // Asked again because saveAll() ran since the first check.
    if (!projectSystem->solution())
        return false;
    // A failed save stops the build, but only when the option asks for saving and there is a
    // project window to do it.
    if (buildFlag(&EnvironmentSettings::BuildOptions::saveProjectFiles) && projectWindow
        && !projectWindow->saveSolution())
        return false;
    checkPackageDependencies();
    // keepLog holds for one build: it leaves the earlier messages in place and is then reset, so
    // the next build clears the log again.
    if (!keepLog && mainBuildLog) {
        mainBuildLog->clear();
        if (buildFlag(&EnvironmentSettings::BuildOptions::showTranscriptOnClear))
            showTranscript();
    }
    keepLog = false;
    // The output sizes now shown become the baseline of the differences
    // the tree shows after the build; the source browser's indexing waits.
    if (projectWindow)
        projectWindow->rememberOutputSizes();
    // Placed after the early returns, so a refused build does not interrupt indexing. It lasts to
    // the end of the function, including the project window's refresh.
    const SourceBrowserPause browserPause;

    const bool clean = row.operation == Clean;
    const bool rebuild = row.operation == Rebuild;
    // A clean gets Clean, Check, Rebuild and CheckOnly; a rebuild gets Rebuild and CheckOnly. A
    // plain build gets CheckOnly unless the option skips it. The row and the settings add the
    // rest.
    unsigned flags = 0;
    if (clean)
        flags |= BuildFlags::Clean | BuildFlags::Check;
    if (clean || rebuild)
        flags |= BuildFlags::Rebuild;
    // Analysis is neither a clean nor a rebuild, so it counts as plain and follows the same
    // option.
    const bool plain = !clean && !rebuild;
    if (!(plain && buildFlag(&EnvironmentSettings::BuildOptions::plainBuildSkipsCheck)))
        flags |= BuildFlags::CheckOnly;
    if (row.rebuildFlag)
        flags |= BuildFlags::AfterFileSteps;
    if (row.operation == Analyze)
        flags |= BuildFlags::Analyze;
    if (buildFlag(&EnvironmentSettings::BuildOptions::keepGoingOnError))
        flags |= BuildFlags::KeepGoing;
    if (buildFlag(&EnvironmentSettings::BuildOptions::oneStepOption))
        flags |= BuildFlags::OneStepOption;
    if (buildFlag(&EnvironmentSettings::BuildOptions::extraFlag))
        flags |= 0x800;

    // Unset, zero or negative means one slot for each processor. The result is then held between 1
    // and the number of slots the window has: a setting of 0 with 8 processors gives 8, if there
    // are that many slots.
    int slotCount = optionNumber(buildOption(&EnvironmentSettings::BuildOptions::builderSlots), 0);
    if (slotCount <= 0)
        slotCount = processorCount();
    slotCount = std::clamp(slotCount, 1, int(builderSlotCount));
    // Every slot gets the same flags. Builders are reused, so each is reset first and nothing
    // pending is carried over from the build before. The list borrows the pointers; the window
    // keeps owning them.
    std::vector<Builder *> builders;
    for (int i = 0; i < slotCount; ++i) {
        Builder *builder = builderSlot(i);
        builder->reset();
        builder->buildFlags = flags;
        builder->commandPending = false;
        builders.push_back(builder);
    }
    if (!m_buildIdler)
        m_buildIdler = createBuildIdler();
    // A cancellation of the build before must not count against this one.
    m_cancelRequested = false;
    if (mainBuildLog)
        mainBuildLog->setCancelled(false);
    // What the last build found is not this one's: the counts start again,
    // and the status bar says "Building" until this build has its own.
    setBuildErrorCounts(0, 0, 0);

    int result = ProjectSystem::BuildFailedResult;
    // The record of the row that says how the build ended.
    int endingMessage = -1;
    {
        // The state stays at Building through the reporting below. The closing brace sets it to
        // Idle, and that is when the status bar shows the counts stored meanwhile.
        BuildingState building(this);
        // A clean drops the element's output files from the project window before the build
        // removes anything.
        if (clean && projectWindow)
            projectWindow->clearOutputFiles(element, true);
        result = projectSystem->build(element, buildConfiguration(), slotCount, builders.data(),
                                      m_buildIdler.get(), flags, row.batch, QString(),
                                      row.withDependencies);
        if (mainBuildLog) {
            // The cancelled mark is lifted before the result row is added, so that row is not
            // treated as output of the stopped tools.
            mainBuildLog->setAfterBuild(true);
            mainBuildLog->setCancelled(false);
        }
        // Keeps the build's own outcome. The local result can still turn into a failure if the
        // memory summary throws, without changing what is reported below.
        m_lastBuildResult = result;
        // A row comes back only if there is a log, so the log can be used here without a check.
        // The new row is the last message, hence its index is the count less one.
        if (reportBuildResult(result, start, showSummary || quiet))
            endingMessage = mainBuildLog->messageCount() - 1;
        markEditorsFromBuildLog();
        collectBuildErrors();
        refreshEditors();
        if (result == ProjectSystem::BuildDone) {
            // The output file is new, so the details read from the old one are dropped before the
            // display and memory windows are told to refresh.
            releaseActiveOutputFileInfo();
            emit invalidateDisplayWindows();
            emit invalidateMemoryWindows();
        }
        if (showSummary
            && (result == ProjectSystem::BuildDone || result == ProjectSystem::BuildUpToDate)) {
            try {
                showMemorySummary(element, buildConfiguration());
            } catch (const HException &) {
                result = ProjectSystem::BuildFailedResult;
            }
        }
        // Indexed by the build result, so the order must follow the result values. The clamp keeps
        // an unexpected value within the four texts.
        static const char *const texts[] = {"Build up to date", "Build complete", "Build failed",
                                            "Build terminated"};
        emit message(tr(texts[std::clamp(m_lastBuildResult, 0, 3)]));
    }
    // Makes the log what the next and previous location commands step through; locateNext() below
    // depends on it.
    setCurrentLocator(mainBuildLog);
    // Scrolls to the top first, as locating the first error may move the view again.
    if (m_lastBuildResult == ProjectSystem::BuildFailedResult && mainBuildLog) {
        mainBuildLog->scrollToTop();
        if (buildFlag(&EnvironmentSettings::BuildOptions::locateFirstError))
            locateNext();
    }
    // Whatever the log shows first, the row that says how the build ended is
    // in sight as it ends, down to its last pixel.
    if (mainBuildLog && endingMessage >= 0)
        if (BuildLogItem *ending = mainBuildLog->messageItem(endingMessage))
            mainBuildLog->listView()->ensureItemVisible(ending);
    // Comes after the build so that the tree can show the sizes against the baseline remembered
    // earlier.
    if (projectWindow)
        projectWindow->refresh();
    // Having nothing to do is a success too, so a debug or run command goes on after it.
    return result == ProjectSystem::BuildDone || result == ProjectSystem::BuildUpToDate;
}

// Adds the row that tells how the build ended and returns it, or null without a log. It also
// stores the message counts for the status bar.
BuildLogItem *IdeWindow::reportBuildResult(int result, const QDateTime &start,
                                           bool summaryOrQuiet)
{
    BuildLog *log = mainBuildLog;
    if (!log)
        return nullptr;
    // However the build ended, the counts are this build's, as its rows
    // show them, not those of a build before it.
    // A step that said it had work and gave no command built nothing: the
    // log says so above the build's result, whatever that is.
    if (projectSystem)
        for (const QString &step : projectSystem->stepsWithoutCommand())
            log->addWarning(tr("%1: the build step gave no command to run, so nothing was "
                               "built for it").arg(step), 0);
    int steps = 0, errors = 0, warnings = 0, notes = 0;
    // Counted after the warnings above, so they are included, and before the result row, so "Build
    // failed" does not count as an error itself.
    countTopLevel(log, steps, errors, warnings, notes);
    setBuildErrorCounts(errors, warnings, notes);
    switch (result) {
    case ProjectSystem::BuildCancelledResult: {
        BuildLogItem *item = log->addMessage(tr("Build terminated"), 0x2002100);
        if (item)
            log->terminated(item);
        return item;
    }
    case ProjectSystem::BuildFailedResult:
        return log->addError(tr("Build failed"), 0x2002100);
    // The start time and the number of steps go with a completed build alone; an up-to-date one
    // ran nothing to measure. With a summary or a quiet build, both successes leave out the bit
    // 0x1000000.
    case ProjectSystem::BuildDone:
        return log->addSuccess(tr("Build complete"), summaryOrQuiet ? 0x46000 : 0x1046000,
                               start, steps);
    default:
        return log->addSuccess(tr("Build up to date"), summaryOrQuiet ? 0x2100 : 0x1002100);
    }
}

QList<QAction *> IdeWindow::mainLogActions() const
{
    return {m_buildActiveAction, m_cancelBuildAction, m_showTranscriptAction, m_showErrorsAction};
}

// Every change of state passes through here, so the build commands, the log's menu and the debug
// commands follow it together. The old state is read before the base class replaces it.
void IdeWindow::setDebugState(int state)
{
    const bool wasBuilding = debugState() == Building;
    ZorvanWindow::setDebugState(state);
    const bool building = state == Building;
    // The build section says "Building" while a build runs and only then:
    // counts set during the build are shown again once it is over.
    if (building != wasBuilding)
        setBuildErrorCounts(lastBuildCounts[0], lastBuildCounts[1], lastBuildCounts[2]);
    // Idle (or building) is no session: its execution marks go, however
    // the host ended it.
    if (state == Idle || building)
        endSessionMarks();
    m_buildActiveAction->setEnabled(!building);
    m_cancelBuildAction->setEnabled(building);
    if (mainBuildLog) {
        // The log may be made after the window.
        mainBuildLog->setContextActions(mainLogActions());
        mainBuildLog->setClearEnabled(!building);
    }
    // A host reports stops and runs through here: the debug commands follow
    // at once, whichever widget has the focus.
    updateDebugActions();
}

// The log is marked before any builder is aborted, so that what a tool writes while stopping
// already falls under the mark.
void IdeWindow::cancelBuild()
{
    // What the stopped tools write from here on is their reaction to the
    // stop, kept in the transcript: no error of the build's.
    if (mainBuildLog && debugState() == Building)
        mainBuildLog->setCancelled(true);
    // Slots no build has used yet are still null.
    for (auto &builder : m_builders)
        if (builder)
            builder->abort();
    // Tells the project system as well, since aborting the builders ends just the commands now
    // running.
    if (projectSystem)
        projectSystem->setBuildCancelled(true);
}

// Kind 7 without the summary, so debugging starts as soon as the build is done or found up to
// date. A failed or refused build starts nothing.
void IdeWindow::buildAndDebug()
{
    if (build(7, false, false))
        debugStartActiveClicked();
}

void IdeWindow::buildAndRun()
{
    if (build(7, false, false))
        runProject(projectWindow ? projectWindow->getActiveProject() : nullptr,
                   buildConfiguration());
}

void IdeWindow::debugStartActiveClicked()
{
    debugProject(projectWindow ? projectWindow->getActiveProject() : nullptr,
                 buildConfiguration(), 3);
}

// Hands the editors just the messages added since the last call. If 12 were marked and the log now
// holds 20, they read from index 12 and the position moves to 20.
void IdeWindow::markEditorsFromBuildLog()
{
    if (!mainBuildLog)
        return;
    const int from = mainBuildLog->editorMarkPosition();
    for (CodeEdit *edit : openCodeEditors())
        edit->markBuildResults(mainBuildLog, from);
    mainBuildLog->setEditorMarkPosition(mainBuildLog->messageCount());
}

// Clears the log at once, without a build, and brings up the transcript only if the option asks
// for it.
void IdeWindow::clearAndShowBuildLog()
{
    if (mainBuildLog)
        mainBuildLog->clear();
    if (buildFlag(&EnvironmentSettings::BuildOptions::showTranscriptOnClear) && outputWindow()) {
        raiseTranscript(outputWindow());
        showWindow(outputWindow(), false);
    }
}

void IdeWindow::showTranscript()
{
    if (!outputWindow())
        return;
    raiseTranscript(outputWindow());
    showWindow(outputWindow());
}

QMenu *IdeWindow::logMenu()
{
    if (!m_logMenu) {
        m_logMenu = new QMenu(this);
        m_logMenu->setObjectName(QStringLiteral("LogWindowMenu"));
        connect(m_logMenu, &QMenu::aboutToShow, this, &IdeWindow::logMenuAboutToShow);
    }
    return m_logMenu;
}

// Rebuilt at every opening, since the pages can change between two.
void IdeWindow::logMenuAboutToShow()
{
    if (!outputWindow())
        return;
    QMenu *menu = logMenu();
    menu->clear();
    const QString shown = outputWindow()->currentPageName();
    const QStringList names = outputWindow()->pageNames();
    for (int i = 0; i < names.size(); ++i) {
        QAction *entry = menu->addAction(names.at(i));
        entry->setCheckable(true);
        // Page names may hold a mnemonic mark and the current page's name is compared without it:
        // "&Transcript" matches "Transcript".
        entry->setChecked(QString(names.at(i)).remove(QLatin1Char('&')) == shown);
        // The entry remembers its position rather than its name, so logWindowSelected() looks the
        // name up again.
        connect(entry, &QAction::triggered, this, [this, i] { logWindowSelected(i); });
    }
}

void IdeWindow::logWindowSelected(int index)
{
    if (!outputWindow())
        return;
    // The list is read anew and the index checked against it, because pages may have gone since
    // the menu was filled.
    const QStringList names = outputWindow()->pageNames();
    if (index < 0 || index >= names.size())
        return;
    outputWindow()->showViewByName(names.at(index));
    showWindow(outputWindow());
}

// --- Exports ---

void IdeWindow::exportCommands(ProjectElement *element, bool batch)
{
    if (!projectSystem || !element)
        return;
    const BusyCursor busy;
    QStringList lines;
    {
        // The inner scope ends the building state before the editor opens, and also if the export
        // throws.
        BuildingState building(this);
        // The leading colons select the free function; without them the name would mean this
        // member.
        lines = ::exportCommands(*projectSystem, element, buildConfiguration(), batch,
                                 buildFlag(&EnvironmentSettings::BuildOptions::oneStepOption));
    }
    if (CodeEdit *edit = newTextEditor(QStringLiteral("File%1.txt")))
        edit->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// Puts the makefile's text into an editor named after its export path. Nothing is written to disk
// here.
void IdeWindow::exportMakefile(ProjectElement *element)
{
    if (!projectSystem || !element)
        return;
    const BusyCursor busy;
    QStringList lines;
    {
        BuildingState building(this);
        lines = ::exportMakefile(*projectSystem, element, buildConfiguration(),
                                 buildFlag(&EnvironmentSettings::BuildOptions::oneStepOption));
    }
    const QString path = makefileExportPath(element);
    // An editor already open on that path is reused, so exporting twice replaces the text instead
    // of opening a second copy.
    CodeEdit *edit = findCodeEdit(Path(path));
    if (!edit) {
        edit = newTextEditor(QStringLiteral("File%1.txt"));
        if (edit)
            edit->setFileName(path);
    }
    if (!edit)
        return;
    edit->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Marks the text as unsaved, as it exists only in the editor so far.
    edit->setModified();
}

// --- Memory summary ---

void IdeWindow::addMemorySpan(MemorySummaryRecord &row, quint32 offset, quint32 length,
                              quint32 segmentSize)
{
    // Splits a span at the end of its segment, green inside and red beyond. With a segment of 100,
    // offset 90 and length 30, it adds green at 90 for 10 and red at 100 for 20. A span starting
    // at or past the end is all red, and a length of zero adds nothing.
    if (offset < segmentSize) {
        const quint32 inside = std::min(length, segmentSize - offset);
        if (inside) {
            row.segments.append({offset, inside, QColor(Qt::green)});
            offset += inside;
            length -= inside;
        }
    }
    if (length)
        row.segments.append({offset, length, QColor(Qt::red)});
}

// Reads the segments and sections of the element's output file and appends one summary row to the
// log. It does nothing without a log or when the file's details cannot be had.
void IdeWindow::showMemorySummary(ProjectElement *element, const QString &configuration)
{
    if (!mainBuildLog)
        return;
    QString file;
    if (element && projectSystem)
        file = projectSystem->outputFileName(element, configuration, true);
    OutputFileInfo *info = outputFileInfo(Path(file), true);
    if (!info)
        return;
    std::vector<std::unique_ptr<SegmentInformation>> segments;
    std::vector<std::unique_ptr<SectionInformation>> sections;
    getSegmentInformation(info, projectSystem, element, configuration, segments);
    info->sections(sections);
    QList<MemorySummaryRecord> rows;
    for (const auto &segment : segments) {
        std::vector<std::unique_ptr<SectionInformation>> within;
        segment->sectionsWithin(sections, within);
        // A segment that holds no section gets no row.
        if (within.empty())
            continue;
        // Sorted by start address, so the spans are added from the segment's beginning to its end.
        std::sort(within.begin(), within.end(),
                  [](const auto &a, const auto &b) { return a->start() < b->start(); });
        MemorySummaryRecord row;
        row.name = segment->name();
        row.size = segment->size();
        for (const auto &section : within) {
            // The whole section counts, including what lies past the segment, so used can exceed
            // size: 120 bytes in a segment of 100 gives 120.
            row.used += section->size();
            addMemorySpan(row, section->start() - segment->start(), section->size(),
                          segment->size());
        }
        // Leaves out segments whose sections are all empty.
        if (!row.segments.isEmpty() && row.used != 0)
            rows.append(row);
    }
    // The item is added even if no row was collected, as long as the file has both segments and
    // sections.
    if (!segments.empty() && !sections.empty()) {
        BuildLogListView *view = mainBuildLog->listView();
        // Walks to the last top-level row so that the summary goes below the build's result. In an
        // empty log this stays null.
        Q3ListViewItem *last = view->firstChild();
        while (last && last->nextSibling())
            last = last->nextSibling();
        auto *item = new MemorySummaryListViewItem(view, last, rows);
        item->setVisible(true);
        view->setCurrentItem(item);
        view->setSelected(item, true);
    }
    // Gives back what outputFileInfo() handed out above. The return for a null result comes
    // earlier, as there is nothing to release then.
    releaseOutputFileInfo(info);
}
