// Going to locations (build messages, find results, bookmarks, waypoints)
// and walking the waypoints back and forth.
#include "ide/idewindow.h"

#include "editor/codeedit.h"
#include "editor/codeeditguard.h"
#include "editor/syntaxchecker.h"
#include "editortools/historymanager.h"
#include "editortools/historywindow.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanstatusbar.h"
#include "project/buildlog.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QUrl>

namespace {

// Build products that are never opened as text; their messages go to the
// status bar.
bool isObjectFileName(const QString &name)
{
    static const char *const endings[] = {".o", ".tzo", ".obj", ".elf", ".tzx", ".exe", ".a", ".tza", ".lib"};
    for (const char *ending : endings)
        if (name.endsWith(QLatin1String(ending)))
            return true;
    return false;
}

// A text without a scheme, or with the "file" scheme, names a local file;
// gives its path.
bool localFile(const QString &text, QString &path)
{
    const QUrl url(text);
    const QString scheme = url.scheme();
    if (scheme.isEmpty() || text.startsWith(QLatin1Char('/'))) {
        path = text;
        return true;
    }
    if (scheme == QLatin1String("file")) {
        path = url.toLocalFile();
        return true;
    }
    return false;
}

// Puts the caret on the 1-based line and column (0: the line's start) in
// one step of the editor.
void placeCaret(CodeEdit *edit, int line, int column)
{
    if (line <= 0)
        return;
    CodeEditGuard transaction(edit->core(), 0, CodeEditCore::KindMacro);
    edit->gotoLine(line, -1);
    edit->setCaretColumn(column > 0 ? column - 1 : 0, false);
}

// The solution's file that a name a tool gave stands for, when no file is
// at that name: the linker names an object's source as it was compiled
// ("main.c" for app/main.c, without its folder), and the log read the name
// against the folder the link ran in. The existing file whose path ends in
// most of the name's parts wins, then the one that shares most of its
// folders with where the name pointed; empty for none.
Path solutionFileFor(const Path &missing, const QString &configuration)
{
    if (!projectSystem || !projectSystem->solution())
        return {};
    const QString name = missing.fileName();
    const QStringList wanted = QDir::cleanPath(missing.toString()).split(QLatin1Char('/'));
    Path best;
    int bestTail = 0;
    int bestHead = -1;
    for (ProjectElement *element : ProjectSystem::sourceFiles(projectSystem->solution())) {
        const Path candidate = ProjectSystem::elementPath(element, configuration);
        if (candidate.fileName() != name)
            continue;
        const QStringList parts = QDir::cleanPath(candidate.toString()).split(QLatin1Char('/'));
        const qsizetype shorter = std::min(parts.size(), wanted.size());
        int tail = 0;
        while (tail < shorter && parts[parts.size() - 1 - tail] == wanted[wanted.size() - 1 - tail])
            ++tail;
        int head = 0;
        while (head < shorter && parts[head] == wanted[head])
            ++head;
        if (tail < bestTail || (tail == bestTail && head <= bestHead) || !candidate.exists())
            continue;
        best = candidate;
        bestTail = tail;
        bestHead = head;
    }
    return best;
}

} // namespace

void IdeWindow::setWaypointWindow(HistoryWindow *window)
{
    m_waypointWindow = window;
}

HistoryWindow *IdeWindow::waypointWindow()
{
    if (!m_waypointWindow)
        m_waypointWindow = new HistoryWindow(m_waypoints, this, "WaypointsWindow");
    return m_waypointWindow;
}

void IdeWindow::viewWaypoints()
{
    focusWindow(waypointWindow());
}

void IdeWindow::waypointSnapPoint()
{
    CodeEdit *edit = currentCodeEditor();
    if (!edit)
        return;
    HistoryWindow *window = waypointWindow();
    m_waypoints->removeFrom(window->selected());
    Bookmark here = edit->location();
    here.setPinned(true);
    m_waypoints->storeEntry(here);
    window->selectItem(here);
}

void IdeWindow::stepWaypoint(bool forward)
{
    HistoryWindow *window = waypointWindow();
    Bookmark target = forward ? m_waypoints->bookmarkAfter(window->selected())
                              : m_waypoints->bookmarkBefore(window->selected());
    if (target.location().isEmpty()) {
        showMessage(forward ? tr("No more waypoints") : tr("No previous waypoints"));
        return;
    }
    // Nothing the jump causes is a waypoint of its own.
    m_waypoints->setRecording(false);
    locateBookmark(target);
    window->selectItem(target);
    m_waypoints->setRecording(true);
}

void IdeWindow::waypointBack()
{
    stepWaypoint(false);
}

void IdeWindow::waypointForward()
{
    stepWaypoint(true);
}

void IdeWindow::showDiagnostic(CodeEdit *edit, const Bookmark &location)
{
    // The editor presents its caret diagnostics with its next suggestions;
    // the status bar says it at once.
    edit->caretDiagnostics() = {location};
    edit->showDiagnosticRanges(location);
    edit->showDiagnostic(location);
    showLocationInStatus(location);
}

void IdeWindow::showLocationInStatus(const Bookmark &location)
{
    ZorvanStatusBar *bar = zorvanStatusBar();
    switch (location.severity()) {
    case Bookmark::FindResult:
        bar->find(location.title());
        break;
    case Bookmark::Note:
        bar->note(location.title());
        break;
    case Bookmark::Warning:
        bar->warning(location.title());
        break;
    case Bookmark::Error:
    case Bookmark::Fatal:
        bar->error(location.title());
        break;
    default:
        bar->present(location.title());
        break;
    }
}

void IdeWindow::locateBookmark(const Bookmark &message)
{
    Bookmark location = message;
    const QStringList candidates
        = mainBuildLog ? mainBuildLog->locationCandidates(message) : QStringList();
    if (candidates.size() > 1) {
        // make -j's sub-makes ran side by side, so that the message's file
        // is the one of its name in one of their folders. The only one still
        // there opens; of several the user chooses, never the log.
        QStringList existing;
        for (const QString &candidate : candidates)
            if (QFileInfo(candidate).isFile())
                existing.append(candidate);
        if (existing.size() == 1)
            location.setLocation(existing.first());
        if (existing.size() > 1) {
            Bookmark said = message;
            said.setTitle(tr("%1: make ran in more than one folder with a %2 at once: choose the file")
                              .arg(message.title(), QFileInfo(existing.first()).fileName()));
            showLocationInStatus(said);
            QMenu menu;
            for (const QString &candidate : std::as_const(existing))
                menu.addAction(QDir::toNativeSeparators(candidate))->setData(candidate);
            const QPointer<IdeWindow> alive(this);
            QAction *picked = menu.exec(QCursor::pos());
            if (!alive || !picked)
                return;
            location.setLocation(picked->data().toString());
        }
    }
    const QString &text = location.location();
    QString path;
    if (!localFile(text, path)) {
        focusURL(text);
        updateBrowseActions();
        return;
    }
    const Path file(path);
    const QString extension = file.extension(false);
    if (extension.compare(QLatin1String("hvProject"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String("tzp"), Qt::CaseInsensitive) == 0) {
        linkClicked(text);
        return;
    }
    if (!path.isEmpty() && location.line() < 1
        && (path.endsWith(QLatin1String(".htm")) || path.endsWith(QLatin1String(".html")))) {
        linkClicked(text);
        return;
    }
    const bool diagnostic
        = location.severity() >= Bookmark::Note && location.severity() <= Bookmark::Fatal;
    Path found = file;
    if (diagnostic && !path.isEmpty() && !isObjectFileName(path) && !file.exists()) {
        found = solutionFileFor(file, buildConfiguration());
        if (found.isEmpty()) {
            // The message, and why no file opens.
            Bookmark said = location;
            said.setTitle(tr("%1: cannot find %2 in %3 or among the solution's files")
                              .arg(location.title(), file.fileName(),
                                   QDir::toNativeSeparators(file.dirPath(true))));
            showLocationInStatus(said);
            return;
        }
    }
    if (!path.isEmpty() && !isObjectFileName(path) && found.exists()) {
        CodeEdit *edit = openTextFile(found, 0, QString(), QPixmap(), nullptr);
        if (!edit)
            return;
        // A compiler's message counts its column in bytes of the line's UTF-8
        // text or in display cells, as its parser said; the caret stands on
        // the character they name.
        int column = location.column();
        if (diagnostic && location.columnUnit() == Bookmark::ByteColumns)
            column = characterColumnOfByteColumn(edit->lineText(location.line() - 1), column);
        else if (diagnostic && location.columnUnit() == Bookmark::DisplayColumns)
            column = characterColumnOfDisplayColumn(edit->lineText(location.line() - 1), column);
        placeCaret(edit, location.line(), column);
        if (diagnostic)
            showDiagnostic(edit, location);
        return;
    }
    showLocationInStatus(location);
}

CodeEdit *IdeWindow::goToBookmark(const Bookmark &location, const QString &text)
{
    QString path;
    if (!localFile(location.location(), path))
        path = location.location();
    CodeEdit *edit = openTextFile(Path(path), 0, QString(), QPixmap(), nullptr);
    if (edit) {
        edit->gotoLine(location.line(), location.column(), text);
        showDiagnostic(edit, location);
    }
    return edit;
}

CodeEdit *IdeWindow::goToBookmark(const Bookmark &location, bool)
{
    return goToBookmark(location, QString());
}

CodeEdit *IdeWindow::goToBookmark(const Bookmark &location)
{
    return goToBookmark(location, QString());
}

CodeEdit *IdeWindow::goToBookmarkWithSnapback(const Bookmark &location)
{
    return goToBookmarkWithSnapback(location, QString());
}

CodeEdit *IdeWindow::goToBookmarkWithSnapback(const Bookmark &location, const QString &text)
{
    waypointSnapPoint();
    CodeEdit *edit = goToBookmark(location, text);
    if (edit) {
        // Where the jump landed is the waypoint Back returns from.
        Bookmark landed = edit->location();
        waypointWindow()->recordWaypoint(landed);
    }
    updateBrowseActions();
    return edit;
}

CodeEdit *IdeWindow::locateTextEditor(const Path &file, int column, int line)
{
    CodeEdit *edit = openTextFile(file, 0, QString(), QPixmap(), nullptr);
    if (edit)
        placeCaret(edit, line, column);
    return edit;
}

void IdeWindow::locateNext()
{
    if (m_currentLocator)
        QMetaObject::invokeMethod(m_currentLocator, "locateNext", Qt::DirectConnection);
}

void IdeWindow::locatePrevious()
{
    if (m_currentLocator)
        QMetaObject::invokeMethod(m_currentLocator, "locatePrevious", Qt::DirectConnection);
}
