/*
 * Answers the place store's questions from the live project window, project system and history
 * stores. Nothing is cached: each call looks up the active project or solution again, so answers
 * follow the current state. Whatever is absent gives an empty path, map or list instead of an
 * error, so callers need no check of their own beforehand.
 */
#include "projectwindow/projectplacesources.h"

#include "editortools/historymanager.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"

namespace {

// The active project is null without a project window as well as without an active row, so one
// test in the callers covers both.
ProjectElement *activeProject()
{
    return projectWindow ? projectWindow->getActiveProject() : nullptr;
}

// Latest visit first.
QList<Bookmark> latest(const char *storeName, int maximum)
{
    const HistoryManager *store = HistoryManager::find(QString::fromLatin1(storeName));
    if (!store || maximum <= 0)
        return {};
    // The visit-time key is a descending one: the store lists the latest
    // visits first.
    return store->history(HistorySortKeys { 7, 0, 0 }, maximum);
}

} // namespace

bool ProjectPlaceSources::solutionLoaded() const
{
    return projectSystem && projectSystem->hasSolution();
}

bool ProjectPlaceSources::hasActiveProject() const
{
    return activeProject() != nullptr;
}

QString ProjectPlaceSources::activeProjectFolder(const QString &configuration) const
{
    ProjectElement *project = activeProject();
    return project ? ProjectSystem::elementDirPath(project, configuration, true) : QString();
}

QString ProjectPlaceSources::activeSolutionFolder(const QString &configuration) const
{
    ProjectElement *project = activeProject();
    // Starts from the active project, not the project system's root, so a project inside a linked
    // solution gives the folder of that nearer solution.
    ProjectElement *solution = project ? project->nearest(ProjectElement::Solution) : nullptr;
    if (!solution)
        return QString();
    // The path must be resolved for this configuration first, because resolvedPath is read right
    // after.
    solution->resolvePath(configuration);
    return solution->resolvedPath.isEmpty() ? QString() : solution->resolvedPath.dirPath(true);
}

MacroMap ProjectPlaceSources::activeProjectBuildMacros(const QString &configuration) const
{
    ProjectElement *project = activeProject();
    return project && projectSystem ? projectSystem->buildMacros(project, configuration)
                                    : MacroMap();
}

QStringList ProjectPlaceSources::projectFileNames(const QString &configuration) const
{
    ProjectElement *project = activeProject();
    return project && projectSystem ? projectSystem->fileNames(project, configuration, true)
                                    : QStringList();
}

QStringList ProjectPlaceSources::solutionFileNames(const QString &configuration) const
{
    // A null project system also leaves solution null, so the one test below guards both pointers.
    ProjectElement *solution = projectSystem ? projectSystem->solution() : nullptr;
    return solution ? projectSystem->fileNames(solution, configuration, true) : QStringList();
}

QList<Bookmark> ProjectPlaceSources::recentFiles(int maximum) const
{
    return latest(fileHistoryName, maximum);
}

QList<Bookmark> ProjectPlaceSources::recentProjects(int maximum) const
{
    return latest(solutionHistoryName, maximum);
}
