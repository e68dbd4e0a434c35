// Opening, reopening and closing solutions.
#include "ide/idewindow.h"

#include "editortools/historymanager.h"
#include "foundation/bookmark.h"
#include "foundation/productidentity.h"
#include "foundation/zorvancancelexception.h"
#include "gui/edit.h"
#include "gui/filedialog.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanprojectloadprogress.h"
#include "project/buildlog.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentsettings.h"
#include "settings/propertyvalue.h"
#include "sourcecontrol/projectsourcecontrol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

// Set while a solution opens: events are processed during the load, and a
// second request (a link clicked meanwhile) must do nothing.
bool openingSolution = false;

// Covers two cases at once, no project system at all and a project system with nothing loaded, so
// callers need only this one test.
bool hasSolution()
{
    return projectSystem && projectSystem->solution();
}

} // namespace

// Keeps loadSolution from being entered twice. A nested request returns without a message and is
// not queued, so the first load runs to its end with its own path.
void IdeWindow::openSolution(const QString &path, bool clearBuildLog)
{
    if (openingSolution)
        return;
    openingSolution = true;
    try {
        loadSolution(path, clearBuildLog);
    } catch (...) {
        // The flag has to be cleared on this way out too; left set, it would make each later call
        // return at once.
        openingSolution = false;
        throw;
    }
    openingSolution = false;
}

// The file is checked before anything is closed, so an unreadable path leaves the current solution
// and its editors as they are. After that the order is: close the old solution, load the new one,
// restore the session, then announce the result.
void IdeWindow::loadSolution(const QString &path, bool clearBuildLog)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable()) {
        // The path goes through Path before it is compared, because visits are recorded from a
        // Path as well.
        const QString location = Path(path).toString();
        // Matches are collected first and removed in a second loop, so nothing is removed while
        // the entries are being walked.
        QList<Bookmark> stale;
        for (const Bookmark &entry : m_solutions->entries())
            if (entry.location() == location)
                stale.append(entry);
        for (Bookmark &entry : stale)
            m_solutions->remove(entry);
        projectHistoryChanged();
        ZorvanMessageBox::popup(3, this, QString(), tr("Can't load project file"),
                                tr("The project file '%1' cannot be read.").arg(path),
                                ZorvanDialog::Ok);
        return;
    }
    // The earlier state is remembered rather than assumed to be on: a display that was already off
    // stays off afterwards.
    const bool wasEnabled = displayEnabled();
    if (wasEnabled)
        setDisplayEnabled(false);
    bool loaded = false;
    // The copy is needed. reloadProject passes m_solutionFileName itself by reference, and
    // closeSolution clears that member, which would empty path in the middle of the load.
    QString opened = path;
    try {
        if (hasSolution()) {
            // The caption Close makes this a full closeSolution, session and editors included. A
            // false answer means the old solution is still loaded, so the new one is not opened.
            if (!querySaveModified(QStringLiteral("Close"))) {
                setDisplayEnabled(wasEnabled);
                return;
            }
        } else if (!closeAllEditors(wasEnabled)) {
            // The display is not restored here, because closeAllEditors has done so on each of its
            // paths that return false.
            return;
        }
        // While this state lasts, closeSolution refuses, so a close request that arrives among the
        // events processed during the load cannot take the solution away.
        setDebugState(Building);
        QCoreApplication::sendPostedEvents();
        const QDateTime start = BuildLog::now();
        ZorvanProjectLoadProgress progress;
        loaded = projectWindow && projectWindow->openSolution(opened, &progress, clearBuildLog);
        if (loaded) {
            // A first run has no session to restore: the log says so only
            // when one was left by an earlier run.
            const bool restoring = QFileInfo(sessionPath()).isFile();
            // This stage encloses the ones below and ends after source control has been looked up.
            // Both ends test the same flag, so they stay paired.
            if (restoring)
                progress.beginStage(tr("Restoring state from previous session"), 2);
            progress.beginStage(tr("Preparing to load data"), 2);
            ProjectElement *solution = projectSystem ? projectSystem->solution() : nullptr;
            // The two -1 stand where visitCaret passes the caret's line and column; a solution has
            // no such position.
            Bookmark visit(Path(opened), -1, -1,
                           solution ? ProjectSystem::elementName(solution) : QString());
            m_solutions->visit(visit);
            resetDebugState();
            progress.endStage();
            if (restoring) {
                progress.beginStage(tr("Loading session data from file"), 2);
                loadSessionFile(sessionPath());
                progress.endStage();
            } else {
                // Still run: it clears what the last solution left.
                loadSessionFile(sessionPath());
            }
            // Asked after the session has loaded: a project that is active by then is kept and
            // only opened, and setActiveProject is the fallback when there is none.
            if (ProjectItem *active = projectWindow->getActiveProjectItem())
                active->setOpen(true);
            else
                projectWindow->setActiveProject();
            // The cast gives null for a missing source-control object and for one of another type;
            // discovery is skipped either way.
            if (auto *sourceControl
                = dynamic_cast<ProjectSourceControl *>(projectWindow->sourceControl()))
                sourceControl->discoverSourceControl(
                    QFile::encodeName(QFileInfo(opened).absolutePath()));
            if (restoring)
                progress.endStage();
            if (mainBuildLog)
                mainBuildLog->addSuccess(QString::fromUtf8(productName()) + tr(" is ready to use"),
                                         21258240, start,
                                         projectSystem ? int(projectSystem->projectNames().size())
                                                       : 0);
            // Set only once the load has succeeded. reloadProject, the start folder of the Open
            // dialog and the solutionLoaded signal below take the path from here.
            m_solutionFileName = opened;
            // The check belongs to the solution now loaded, not to the last.
            m_packageDependenciesChecked = false;
            checkPackageDependencies();
        } else if (!hasSolution()) {
            // A failed load leaves no solution, and no name of an old one.
            m_solutionFileName.clear();
        }
        // This and the next steps run after a failed load too, since the old solution has been
        // closed by then in either case.
        m_waypoints->clear();
        discardUnusedHuds();
        setDebugState(Idle);
        setDisplayEnabled(wasEnabled);
        // Comes after the Idle state and the display are back, so receivers of the signal find the
        // load finished. A failed load leaves the perspective alone and sends nothing.
        if (loaded && !m_solutionFileName.isEmpty()) {
            setPerspective(QStringLiteral("Standard"));
            emit solutionLoaded(Path(m_solutionFileName));
        }
    } catch (...) {
        // Without this an exception would leave the display switched off. It is passed on so that
        // openSolution can clear its flag.
        setDisplayEnabled(wasEnabled);
        throw;
    }
    // The editor the session left current gets the focus once every pending
    // event has been delivered.
    if (WindowGroup *group = mainEditorGroup()) {
        // The QPointer becomes null if the editor is deleted before the queued call runs, which is
        // why the lambda tests it again.
        if (QPointer<QWidget> current = group->currentWindow()) {
            QMetaObject::invokeMethod(
                this, [current] {
                    if (current)
                        current->setFocus();
                },
                Qt::QueuedConnection);
        }
    }
}

// Returns the button that was pressed and saves nothing itself. Up to 20 files are listed by name;
// from 21 on only their number is given, which keeps the box short.
int IdeWindow::askAboutUnsavedEdits(const QList<Edit *> &modified)
{
    QString text;
    if (modified.size() < 21) {
        text = tr("The following files have been edited but not saved:\n\n");
        for (Edit *edit : modified)
            text += QStringLiteral("   ") + edit->fileName().toString() + QLatin1Char('\n');
    } else {
        text = tr("Their are %1 files that have been edited but not saved").arg(modified.size());
    }
    // Save All is the default button and Cancel is tied to Escape, so neither key throws edits
    // away.
    return ZorvanMessageBox::popup(
        2, this, QString(), tr("Unsaved edits"), text,
        int(ZorvanDialog::SaveAll) | ZorvanDialog::DefaultButton, ZorvanDialog::SaveNone,
        int(ZorvanDialog::Cancel) | ZorvanDialog::EscapeButton);
}

// Asks once for all unsaved files, then closes the editors one by one. False tells the caller to
// stop, with the display set back to displayWasEnabled; editors closed before a refusal stay
// closed. On success the display is left for the caller to restore.
bool IdeWindow::closeAllEditors(bool displayWasEnabled)
{
    const QList<Edit *> editors = openEditors();
    QList<Edit *> modified;
    for (Edit *edit : editors)
        if (edit->modified())
            modified.append(edit);
    // With nothing modified no box appears, and the assumed Save All does nothing because the list
    // is empty.
    const int answer = modified.isEmpty() ? int(ZorvanDialog::SaveAll)
                                          : askAboutUnsavedEdits(modified);
    if (answer == ZorvanDialog::Cancel) {
        setDisplayEnabled(displayWasEnabled);
        return false;
    }
    if (answer == ZorvanDialog::SaveAll && !modified.isEmpty() && !saveAll()) {
        setDisplayEnabled(displayWasEnabled);
        return false;
    }
    // Walks the copy taken at the start, since the live lists can shrink with each close. The
    // contains test compares pointers only, so it never looks into an editor that is gone.
    for (Edit *edit : editors) {
        // An editor that went with an earlier one's close is not asked.
        if (!openEditors().contains(edit))
            continue;
        // By now the edits are saved or given up; the mark is dropped so that close does not find
        // the editor still modified.
        edit->resetModified();
        if (!edit->close(true)) {
            setDisplayEnabled(displayWasEnabled);
            return false;
        }
    }
    return true;
}

// The order matters: the session is saved while editors and solution still exist, and the solution
// goes last, when no editor is left. The refusals come before that last step.
bool IdeWindow::closeSolution(const QString &)
{
    // A running build (a host's idler keeps the window turning meanwhile)
    // reads the solution's elements until it returns: it is stopped, and the
    // solution stays; the exit or the open that asked is not done.
    if (debugState() == Building) {
        cancelBuild();
        return false;
    }
    if (hasSolution()) {
        try {
            // False is the user's "Ignore": the solution closes without its
            // session. Only Cancel keeps it open.
            saveSession();
        } catch (const ZorvanCancelException &) {
            return false;
        }
    }
    if (!closeAllEditors(displayEnabled()))
        return false;
    // This point is also reached with no solution loaded; then only the editors have been closed
    // and the names below are cleared.
    if (projectWindow && hasSolution())
        projectWindow->closeSolution();
    // It points to an element of the solution that has just closed and must not be used after it.
    m_debuggedProject = nullptr;
    m_solutionFileName.clear();
    return true;
}

// The caption selects the behaviour. The exact, untranslated text Close closes the solution and
// its editors; with another text, such as the one the window's close guard passes, the method only
// asks and saves. True means the caller may go on.
bool IdeWindow::querySaveModified(const QString &caption)
{
    if (caption == QLatin1String("Close"))
        return closeSolution(caption);
    QList<Edit *> modified;
    for (Edit *edit : openEditors())
        if (edit->modified())
            modified.append(edit);
    if (modified.isEmpty())
        return true;
    const int answer = askAboutUnsavedEdits(modified);
    if (answer == ZorvanDialog::Cancel)
        return false;
    // Save None goes on at once and leaves the edits unsaved; Save All goes on only if saveAll
    // succeeds.
    return answer != ZorvanDialog::SaveAll || saveAll();
}

// The Welcome perspective appears only after a complete close; a cancel, a failed save or a
// running build keeps the present one.
void IdeWindow::closeSolution()
{
    if (querySaveModified(QStringLiteral("Close")))
        setPerspective(QStringLiteral("Welcome"));
}

void IdeWindow::fileOpenSolutionClicked()
{
    QString folder;
    if (hasSolution())
        folder = QFileInfo(m_solutionFileName).path();
    else if (PropertyValue *option = environmentOption(&EnvironmentSettings::solutionsFolder))
        folder = option->value();
    FileDialogRequest request;
    request.mustExist = true;
    request.folder = folder;
    request.title = tr("Open Solution");
    request.filters = QStringList {tr("Solution Files (*.hvProject *.hvArchive *.tzp)")};
    request.selectedFilter = 1;
    request.owner = this;
    const FileDialogAnswer answer = runFileDialog(request);
    // An accepted dialog may still carry no name, so the list and its first entry are tested too.
    // Only the first file is opened.
    if (answer.accepted && !answer.files.isEmpty() && !answer.files.first().isEmpty())
        openSolution(answer.files.first(), true);
}

// Runs the full open, so unsaved edits are asked about and the old solution is closed before the
// file is read again.
void IdeWindow::reloadProject()
{
    if (!m_solutionFileName.isEmpty())
        openSolution(m_solutionFileName, true);
}

// Uses the same sort keys and count as projectHistoryChanged, so it opens the project that the
// command's menu text names.
void IdeWindow::openLastProject()
{
    const QList<Bookmark> last = m_solutions->history(HistorySortKeys {7, 0, 0}, 1);
    if (!last.isEmpty())
        openSolution(last.first().location(), true);
}

// Finds the command by its object name among the direct children of the action group's parent;
// without it there is nothing to update. An empty history disables the command and gives it a
// neutral text.
void IdeWindow::projectHistoryChanged()
{
    auto *command = actions() ? actions()->parent()->findChild<ZorvanAction *>(
                                    QStringLiteral("openLastProject"), Qt::FindDirectChildrenOnly)
                              : nullptr;
    if (!command)
        return;
    const QList<Bookmark> last = m_solutions->history(HistorySortKeys {7, 0, 0}, 1);
    command->setEnabled(!last.isEmpty());
    command->setMenuTextWithName(last.isEmpty() ? tr("Project") : last.first().title());
}

void IdeWindow::setActiveProjectByName(const QString &name)
{
    if (projectWindow)
        projectWindow->setActiveProjectByName(name);
}

// An empty name stands for a missing project window as well as for no active project.
QString IdeWindow::activeProjectName() const
{
    ProjectElement *project = projectWindow ? projectWindow->getActiveProject() : nullptr;
    return project ? ProjectSystem::elementName(project) : QString();
}
