/*
 * Produces the list of source files to parse, each with its project directory and complete parser
 * arguments. An installed lister takes precedence over everything else; without one, the files
 * come from the project window's active project, in the main window's build configuration. A
 * missing window, project or project system gives an empty list.
 */
#include "debugviews/sourcefiles.h"

#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"

namespace {

SourceFiles::Lister &listerSlot()
{
    static SourceFiles::Lister lister;
    return lister;
}

} // namespace

// With parser arguments "-Iinc", directory "/p" and file "/p/a.c" the result is "-Iinc",
// "-working-directory=/p", "/p/a.c".
QStringList SourceFiles::arguments(const QStringList &parserArguments,
                                   const QString &projectDirectory, const Path &file)
{
    QStringList result = parserArguments;
    result.append(QStringLiteral("-working-directory=") + projectDirectory);
    result.append(file.toString());
    return result;
}

void SourceFiles::setLister(Lister lister)
{
    listerSlot() = std::move(lister);
}

bool SourceFiles::hasProject()
{
    return listerSlot() || (projectWindow && projectWindow->getActiveProject());
}

QList<SourceFile> SourceFiles::ofActiveProject()
{
    if (listerSlot())
        return listerSlot()();
    ProjectElement *project = projectWindow ? projectWindow->getActiveProject() : nullptr;
    if (!project)
        return {};
    const QString configuration = mainWindow ? mainWindow->buildConfiguration() : QString();
    if (!projectSystem)
        return {};
    // The active project's files, then those of the projects it depends on,
    // each parsed with the arguments the project system gives it.
    QList<SourceFile> files;
    for (ProjectElement *element : projectSystem->browsedSourceFiles(project, configuration)) {
        const QString directory = element->getCommonPath();
        // The flag is cleared before resolvePath(), and resolvedPath is read only afterwards,
        // because both the entry's file and its last argument are taken from it.
        element->resolved = false;
        element->resolvePath(configuration);
        files.append({ element->resolvedPath, directory,
                       arguments(projectSystem->parserArguments(element, configuration), directory,
                                 element->resolvedPath) });
    }
    return files;
}
