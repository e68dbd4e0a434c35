// The main window standing in for the IDE's host in the main-window tests:
// a GUI builder with a text table of its own, environment settings on two
// real settings stores in a temporary folder, and named actions in the
// window's action holder.
#pragma once

#include "mainwindow/environmentsettings.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/zorvanwindow.h"

#include <QMap>
#include <QTemporaryDir>

#include <memory>

class SettingsFile;
class ZorvanAction;

class TestHostWindow : public ZorvanWindow
{
    Q_OBJECT
public:
    // The table must be given before actions are made by name.
    explicit TestHostWindow(const QMap<QString, QString> &texts = {});
    ~TestHostWindow() override;

    // An action made from its name alone, in the action holder.
    ZorvanAction *addNamedAction(const char *name, bool toggle = false);

    GUIBuilder builder;
    EnvironmentSettings settings;
    QTemporaryDir folder;

private:
    std::unique_ptr<SettingsFile> m_userStore;
    std::unique_ptr<SettingsFile> m_machineStore;
};
