// What the places store asks of the parts above it: the loaded solution, the
// active project, the build macros, the files of a project or solution and
// the recent-files and recent-projects histories, the build configuration
// and the open editors. The project system, the main window, the
// project window and the history stores answer through one object installed
// by the host; without one every question has an empty answer.
#pragma once

#include "foundation/bookmark.h"
#include "foundation/xml/macroexpander.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

class PlaceSources
{
public:
    virtual ~PlaceSources();

    virtual bool solutionLoaded() const { return false; }
    virtual bool hasActiveProject() const { return false; }
    // The active project's folder resolved for the configuration, absolute;
    // empty without an active project.
    virtual QString activeProjectFolder(const QString &configuration) const;
    // The folder of the solution that holds the active project; empty
    // without an active project or without a solution above it.
    virtual QString activeSolutionFolder(const QString &configuration) const;
    // The active project's build macros for the configuration.
    virtual MacroMap activeProjectBuildMacros(const QString &configuration) const;
    // Absolute paths of the files below the active project (or the whole
    // solution) for the configuration, each followed by its dependency files.
    virtual QStringList projectFileNames(const QString &configuration) const;
    virtual QStringList solutionFileNames(const QString &configuration) const;
    // Latest first, at most the given count.
    virtual QList<Bookmark> recentFiles(int maximum) const;
    virtual QList<Bookmark> recentProjects(int maximum) const;
    // The build configuration the shell works in; empty without a shell.
    virtual QString buildConfiguration() const { return {}; }
    // The open editor windows, most recently used first (each an Edit when
    // it edits a file); none without a shell.
    virtual QList<QWidget *> openEditors() const { return {}; }

    // The installed object, or one that answers nothing; never null.
    static const PlaceSources *instance();
    // Whether an object is installed.
    static bool hasInstance();
    // Not owned; null goes back to the empty answers.
    static void setInstance(const PlaceSources *sources);
};
