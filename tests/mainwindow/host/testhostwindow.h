// The main window standing in for the IDE's host in the main-window tests:
// a GUI builder with a text table of its own, environment settings on two
// real settings stores in a temporary folder, and named actions in the
// window's action holder.
#pragma once

#include "mainwindow/guibuilder.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentsettings.h"

#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class EnvironmentPropertyValue;
class PropertyClass;
class FluentRibbon;
class SettingsFile;
class ZorvanAction;

class TestHostWindow : public ZorvanWindow
{
    Q_OBJECT
public:
    // The table must be given before actions are made by name. The stores
    // live in storeFolder when one is given (a second window over the same
    // files sees what the first saved), else in the window's own folder.
    explicit TestHostWindow(const QMap<QString, QString> &texts = {},
                            const QString &storeFolder = QString());
    ~TestHostWindow() override;

    // An action made from its name alone, in the action holder.
    ZorvanAction *addNamedAction(const char *name, bool toggle = false);
    // A stored option of that name, type and default, owned by the window
    // and given to the settings' member unless that is null.
    EnvironmentPropertyValue *addOption(EnvironmentPropertyValue *EnvironmentSettings::*member,
                                        const QString &name, int type,
                                        const QString &defaultText);
    // The GUI description of the main-window tests (data/guidescription.xml),
    // with the actions and the option its entries name.
    bool loadTestDescription(const QString &path);
    // Fills the ribbon from the definition, as the window does with its own.
    void populateRibbon(FluentRibbon *ribbon, const QString &definition);

    GUIBuilder builder;
    EnvironmentSettings settings;
    QTemporaryDir folder;

private:
    std::unique_ptr<SettingsFile> m_userStore;
    std::unique_ptr<SettingsFile> m_machineStore;
    // After the settings, so the options go first.
    std::vector<std::unique_ptr<PropertyClass>> m_optionClasses;
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> m_options;
};
