// The IDE window as the tests run it: environment settings over two settings
// files in a temporary folder (made before the window, so its history stores
// read and write them), the window's options, an edit group, and code
// editors whose command answers the tests set.
#pragma once

#include "ide/idewindow.h"
#include "settings/environmentsettings.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

class EnvironmentPropertyValue;
class PropertyClass;
class SettingsFile;

// Declared first in a test, so it outlives the window.
struct IdeTestSettings
{
    IdeTestSettings();
    ~IdeTestSettings();
    // A stored option of that name, type and default, given to the member.
    EnvironmentPropertyValue *addOption(EnvironmentPropertyValue *EnvironmentSettings::*member,
                                        const QString &name, int type,
                                        const QString &defaultText);
    // The text written to the settings files under the key, after a save.
    QString storedText(const QString &key) const;

    QTemporaryDir folder;
    EnvironmentSettings settings;
    std::unique_ptr<SettingsFile> userStore;
    std::unique_ptr<SettingsFile> machineStore;
    std::vector<std::unique_ptr<PropertyClass>> classes;
    std::vector<std::unique_ptr<EnvironmentPropertyValue>> options;
};

class TestIdeWindow : public IdeWindow
{
    Q_OBJECT
public:
    TestIdeWindow();
    ~TestIdeWindow() override;

    // A file in the window's temporary folder with the text.
    QString writeFile(const QString &name, const QByteArray &text = "text\n");

    WindowGroup *edit;
    QTemporaryDir files;
    // The encodings files were loaded in, in order.
    QStringList codecs;

protected:
    CodeEdit *createCodeEdit() override;
    bool loadTextFile(CodeEdit *edit, const Path &file, const QString &codec) override;
};
