/*
 * Answers from the global main window, or with empty values while there is none.
 */
#include "mainwindow/mainwindowplaces.h"

#include "mainwindow/zorvanwindow.h"

QString MainWindowPlaces::buildConfiguration() const
{
    return mainWindow ? mainWindow->buildConfiguration() : QString();
}

QList<QWidget *> MainWindowPlaces::openEditors() const
{
    return mainWindow ? mainWindow->editorOrder() : QList<QWidget *>();
}
