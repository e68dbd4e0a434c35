// What the open dialogs' place store learns from the project side: the
// loaded solution, the active project with its folders, macros and files,
// and the recent files and solutions from their history stores. The project
// window installs one while it lives; the main window's own answers (its
// build configuration and open editors) are kept.
#pragma once

#include "mainwindow/mainwindowplaces.h"

class ProjectPlaceSources : public MainWindowPlaces
{
public:
    bool solutionLoaded() const override;
    bool hasActiveProject() const override;
    QString activeProjectFolder(const QString &configuration) const override;
    QString activeSolutionFolder(const QString &configuration) const override;
    MacroMap activeProjectBuildMacros(const QString &configuration) const override;
    QStringList projectFileNames(const QString &configuration) const override;
    QStringList solutionFileNames(const QString &configuration) const override;
    QList<Bookmark> recentFiles(int maximum) const override;
    QList<Bookmark> recentProjects(int maximum) const override;
};
