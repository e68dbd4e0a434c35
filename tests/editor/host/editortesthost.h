// The environment the code editor tests run in: environment settings on two
// real settings stores in a temporary folder, with every editor option and
// the four language records created with a key and a default, as the IDE's
// host creates them.
#pragma once

#include "settings/environmentsettings.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

class EnvironmentPropertyValue;
class PropertyClass;
class SettingsFile;

class EditorTestHost
{
public:
    EditorTestHost();
    ~EditorTestHost();

    // The option under its key, null when there is none.
    EnvironmentPropertyValue *option(const QString &key) const;
    // An option outside the editor's members (a formatting option).
    EnvironmentPropertyValue *addOption(const QString &key, int type, const QString &defaultText);

    QTemporaryDir folder;
    EnvironmentSettings settings;

private:
    EnvironmentPropertyValue *add(EnvironmentPropertyValue *&member, const QString &key, int type,
                                  const QString &defaultText);

    std::unique_ptr<SettingsFile> m_userStore;
    std::unique_ptr<SettingsFile> m_machineStore;
    std::vector<std::unique_ptr<PropertyClass>> m_classes;
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> m_options;
};
