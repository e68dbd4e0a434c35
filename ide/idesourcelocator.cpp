// Source files named by the debug information: finding the local file for a
// name, the name of a local file, the search paths and the path map.
#include "ide/idewindow.h"

#include "debugviews/debugsearchpathdialog.h"
#include "editor/codeedit.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/outputfileinfo.h"
#include "gui/filedialog.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/filetype.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentsettings.h"
#include "settings/propertyvalue.h"

#include <QDir>

#include <algorithm>

namespace {

// Set while a Locate dialog runs its event loop, so a second request (from
// a timer, say) does not open another one.
bool s_locating = false;

// Null when there are no environment settings, so each caller tests the result before using it.
PropertyValue *environmentOption(const char *key)
{
    return environmentSettings ? environmentSettings->option(QString::fromLatin1(key)) : nullptr;
}

} // namespace

ProjectElement *IdeWindow::debugActiveProject() const
{
    return projectWindow ? projectWindow->getActiveProject() : nullptr;
}

ProjectElement *IdeWindow::debugSelectedProject() const
{
    return projectWindow ? projectWindow->selectedElement() : nullptr;
}

// Empty parts are dropped: "a;;b;" gives a and b. debugEditSearchPaths joins the folders with the
// same separator when it stores them.
QStringList IdeWindow::globalSearchPath() const
{
    PropertyValue *option = environmentOption(globalSearchPathOption);
    return option ? option->value().split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
}

// Tries each folder twice, first with the whole name and then with the bare file name: for folder
// /src and name lib/a.c that is /src/lib/a.c, then /src/a.c. The first file that exists wins. Each
// try overwrites working, so after a false return it holds the last path tried.
bool IdeWindow::searchDirectories(const Path &name, const QStringList &folders,
                                  Path &working) const
{
    ProjectElement *project = debugActiveProject();
    for (const QString &folder : folders) {
        QString expanded = folder;
        // Macros are expanded for the active project and the current configuration; without a
        // project system the folder is used as written.
        if (projectSystem)
            expanded = projectSystem->replaceMacros(project, folder, buildConfiguration());
        working = Path(expanded + QLatin1Char('/') + name.toString());
        if (working.exists())
            return true;
        working = Path(expanded + QLatin1Char('/') + name.fileName());
        if (working.exists())
            return true;
    }
    return false;
}

// Goes from the surest source to the least sure: path map, the name itself, the solution, matching
// roots, search folders and last the user. An empty result for a name that was not empty means the
// file is ignored or was not chosen. When the user may not be asked, the path returned need not
// exist.
Path IdeWindow::locateSourceFile(const Path &name, bool mayAsk)
{
    if (name.isEmpty())
        return name;
    Path mapped;
    // An entry with an empty target is an answer too: it marks a file to be ignored, and the user
    // is not asked again. A target that no longer exists is passed over and the search goes on.
    if (pathMap().lookup(name, mapped) && (mapped.isEmpty() || mapped.exists()))
        return mapped;
    // A relative name is not tested here, as the result would depend on the current directory of
    // the process.
    if (!name.isRelative() && name.exists())
        return name;

    const QString configuration = buildConfiguration();
    if (projectSystem && projectSystem->solution()) {
        ProjectElement *solution = projectSystem->solution();
        ProjectElement *element = ProjectSystem::findElementForFile(solution, configuration, name);
        if (!element)
            element = ProjectSystem::findFileByName(solution, configuration, name.toString());
        if (element) {
            // An element in the solution does not prove that its file is on disk; if it is
            // missing, the search goes on.
            const Path path = ProjectSystem::elementPath(element, configuration);
            if (path.exists())
                return path;
        }
        const QString folder = projectSystem->solutionDirectory();
        if (!folder.isEmpty()) {
            const Path candidate(folder + QLatin1Char('/') + name.toString());
            if (candidate.exists())
                return candidate;
        }
    }
    if (useMatchingRootDirectories()) {
        // The rewritten name is only a proposal and counts only if that file exists.
        const QString rewritten = pathMap().rewrite(name);
        if (!rewritten.isEmpty() && Path(rewritten).exists())
            return Path(rewritten);
    }
    Path working = name;
    // The session's own folders are searched before the global ones, so they win when both hold
    // the file.
    if (searchDirectories(name, debugSearchPath(), working)
        || searchDirectories(name, globalSearchPath(), working))
        return working;

    if (!mayAsk)
        return working;
    PropertyValue *ignore = environmentOption(ignoreMissingFilesOption);
    if (ignore && ignore->toBool()) {
        // Recorded with an empty target, so that the map lookup at the top answers the next
        // request for this name.
        pathMap().add(name, Path(), false);
        return Path();
    }
    // A Locate dialog is already open further up the call stack; this request ends with the last
    // path tried.
    if (s_locating)
        return working;

    s_locating = true;
    // Clears the flag on each return below and also when an exception leaves the method; otherwise
    // no Locate dialog could open again.
    struct Guard
    {
        ~Guard() { s_locating = false; }
    } guard;
    QString folder = fileDialog()->directory();
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString chosen = fileDialog()->getFileName(true, false, folder, name.fileName(),
                                                     tr("Locate ") + name.filePath(), QString());
    if (!chosen.isEmpty()) {
        // The choice is remembered, so the next request for this name is answered by the map as
        // long as the chosen file exists.
        pathMap().add(name, Path(chosen), useMatchingRootDirectories());
        return Path(chosen);
    }
    // Reached when no file was chosen. Yes records an empty target; No records nothing, so a later
    // request can ask again.
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Warning, this, QString(), tr("Can't find source file"),
        tr("Ignore searches for '%1' in future?").arg(name.toString().toHtmlEscaped()),
        int(ZorvanDialog::Yes) | int(ZorvanDialog::AnswerWhenTrue), ZorvanDialog::No, 0, ignore);
    if (answer == ZorvanDialog::Yes)
        pathMap().add(name, Path(), false);
    return Path();
}

// Works in the opposite direction to locateSourceFile: it looks for the debugger's name whose
// local file is localFile, by locating names and comparing the results. Without a debugger or
// source names the local path is returned but not cached, so a later call looks again.
Path IdeWindow::debugFileName(const Path &localFile, bool mayAsk)
{
    DebuggerInterface *debugger = debuggerInterface();
    if (!debugger)
        return localFile;
    const auto cached = m_debugFileNames.constFind(localFile);
    if (cached != m_debugFileNames.constEnd())
        return cached.value();
    const QStringList files = debugger->sourceFiles(QString());
    if (files.isEmpty())
        return localFile;
    const QString text = localFile.toString();
    // The same text in the debugger's list is not enough, because the path map may send that name
    // to another file; so it is located and compared.
    if (files.contains(text) && locateSourceFile(localFile, mayAsk) == localFile) {
        m_debugFileNames.insert(localFile, localFile);
        return localFile;
    }
    // A cheap test before the expensive one: the entries are located only if at least one has the
    // same file name, ignoring case.
    const QString fileName = localFile.fileName().toLower();
    bool sameName = false;
    for (const QString &entry : files)
        if (Path(entry).fileName().toLower() == fileName) {
            sameName = true;
            break;
        }
    if (sameName) {
        for (const QString &entry : files) {
            const Path name(entry);
            if (locateSourceFile(name, mayAsk) == localFile) {
                m_debugFileNames.insert(localFile, name);
                return name;
            }
        }
    }
    // A failed search is cached as well, with the local path as its own name, so it is not
    // repeated until the cache is cleared.
    m_debugFileNames.insert(localFile, localFile);
    return localFile;
}

void IdeWindow::clearDebugFileCaches()
{
    m_debugFileNames.clear();
}

// Null means there is no frame to ask for: no debugger, or no active session and a target neither
// running nor stopped.
void *IdeWindow::selectedFrame()
{
    DebuggerInterface *debugger = debuggerInterface();
    if (!debugger)
        return nullptr;
    if (!isDebuggerActive() && debugState() != TargetRunning && debugState() != TargetStopped)
        return nullptr;
    // No frame chosen (a stop, locateToPC) is the innermost frame: the
    // views show where the target stopped without a click in the call stack.
    return debugger->frameAddress(std::max(m_currentFrame, 0));
}

CodeEdit *IdeWindow::openDebugSourceFile(const QString &, const Path &source, int)
{
    // Reads the cache of debugFileName backwards: the key whose value is source is a local file
    // already known for it. If that file is open, its editor is returned without any search or
    // question.
    Path candidate = source;
    for (auto it = m_debugFileNames.cbegin(); it != m_debugFileNames.cend(); ++it)
        if (it.value() == source) {
            candidate = it.key();
            break;
        }
    for (CodeEdit *edit : openCodeEditors())
        if (edit->path() == candidate)
            return edit;
    // No open editor matched, so the name is located afresh and the user may be asked. An empty
    // path means nothing is opened.
    candidate = locateSourceFile(source, true);
    if (candidate.isEmpty())
        return nullptr;
    // The located path can differ from the one tried above, so the open editors are checked once
    // more.
    if (CodeEdit *edit = findCodeEdit(candidate))
        return edit;
    QPixmap icon;
    if (FileType *type = findFileType(fileTypeRegistry(), source))
        icon = type->pixmap();
    CodeEdit *edit = openTextFile(candidate, 0, QString(), icon, nullptr);
    if (edit)
        focusWindow(edit);
    return edit;
}

// An info fetched without force serves every call; one fetched with force serves only forced
// calls, and an unforced call then fetches again. When there is no project or no output file on
// disk, the info already held is returned, which may be null.
OutputFileInfo *IdeWindow::activeOutputFileInfo(bool force)
{
    if (m_outputFileInfo && (!m_outputFileInfoForced || force))
        return m_outputFileInfo;
    ProjectElement *project = debugActiveProject();
    if (!project || !projectSystem)
        return m_outputFileInfo;
    const QString file = projectSystem->outputFileName(project, buildConfiguration(), true);
    if (file.isEmpty() || !Path(file).exists())
        return m_outputFileInfo;
    OutputFileInfo *info = outputFileInfo(Path(file), force);
    // The old info is released only when another object came back; releasing the same one would
    // leave the member pointing to a released info.
    if (info != m_outputFileInfo && m_outputFileInfo)
        releaseOutputFileInfo(m_outputFileInfo);
    m_outputFileInfo = info;
    m_outputFileInfoForced = force;
    return m_outputFileInfo;
}

// Pointer and flag are reset together, so the next activeOutputFileInfo starts from nothing.
void IdeWindow::releaseActiveOutputFileInfo()
{
    if (m_outputFileInfo)
        releaseOutputFileInfo(m_outputFileInfo);
    m_outputFileInfo = nullptr;
    m_outputFileInfoForced = false;
}

// The settings are stored only when the dialog ends with Ok; any other result returns before the
// first of them is written.
void IdeWindow::debugEditSearchPaths()
{
    DebugSearchPathDialog dialog(globalSearchPath(), debugSearchPath(), pathMap(),
                                 useMatchingRootDirectories(), this);
    if (dialog.exec() != int(ZorvanDialog::Ok))
        return;
    // A text may hold several folders on separate lines. They become one flat list without empty
    // lines: a text with lines a and b, followed by a text c, gives a, b and c.
    const auto lines = [](const QStringList &texts) {
        QStringList kept;
        for (const QString &text : texts)
            for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                kept << line;
        return kept;
    };
    if (PropertyValue *option = environmentOption(globalSearchPathOption))
        option->setValue(lines(dialog.globalPaths()).join(QLatin1Char(';')));
    setDebugSearchPath(lines(dialog.sessionPaths()));
    pathMap() = dialog.pathMap();
    setUseMatchingRootDirectories(dialog.useMatchingRootDirectories());
    // The cached names were found through the old paths and the old map, so they may no longer
    // hold.
    clearDebugFileCaches();
}
