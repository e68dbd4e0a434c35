/*
 * Puts a main window around a GUI builder and environment settings kept in two XML stores, and
 * lets a test add options, named actions and a ribbon to it. A changed setting goes from the
 * settings object both to the window and to the builder. The text table must be in the builder
 * before actions are made by name, so the constructor sets it first and loadTestDescription
 * completes it before adding its actions.
 */
#include "testhostwindow.h"

#include "foundation/xml/settingsfile.h"
#include "mainwindow/zorvanaction.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

TestHostWindow::TestHostWindow(const QMap<QString, QString> &texts, const QString &storeFolder)
{
    builder.setTextTable(texts);
    const QString stores = storeFolder.isEmpty() ? folder.path() : storeFolder;
    m_userStore = std::make_unique<SettingsFile>(Path(stores + QStringLiteral("/user.xml")));
    m_machineStore = std::make_unique<SettingsFile>(Path(stores + QStringLiteral("/machine.xml")));
    // Stores that do not exist yet start empty.
    m_userStore->reload();
    m_machineStore->reload();
    settings.setStores(m_userStore.get(), m_machineStore.get());
    connect(&settings, &EnvironmentSettings::settingChanged, this, &ZorvanWindow::settingChanged);
    connect(&settings, &EnvironmentSettings::settingChanged, &builder,
            &GUIBuilder::environmentSettingChanged);
}

TestHostWindow::~TestHostWindow()
{
    m_options.clear();
    // The stores are declared after the settings and so are destroyed before them; the settings
    // must not keep pointers to them.
    settings.setStores(nullptr, nullptr);
}

EnvironmentPropertyValue *TestHostWindow::addOption(
        EnvironmentPropertyValue *EnvironmentSettings::*member, const QString &name, int type,
        const QString &defaultText)
{
    // The option is built on a bare pointer to its class, so the window owns both. The vectors
    // hold unique pointers, so growing them leaves the addresses handed out earlier valid.
    m_optionClasses.push_back(std::make_unique<PropertyClass>(
            name, EnvironmentSettings::environmentPageName(), QString(), name, name, defaultText,
            type));
    m_options.push_back(std::make_unique<EnvironmentPropertyValue>(m_optionClasses.back().get(), 1));
    if (member)
        settings.*member = m_options.back().get();
    return m_options.back().get();
}

ZorvanAction *TestHostWindow::addNamedAction(const char *name, bool toggle)
{
    return new ZorvanAction(this, name, toggle);
}

bool TestHostWindow::loadTestDescription(const QString &path)
{
    const char *const names[] = { "FileOpen", "FileSave", "FileClose", "EditCopy", "EditPaste",
                                  "DebugGo", "DebugStop", "DebugStepInto", "BrowserBack",
                                  "BrowserForward", "DiffNext", "DiffPrevious", "VCSCommit" };
    // Each action shows its own name unless the table says otherwise.
    QMap<QString, QString> texts = builder.textTable();
    for (const char *name : names)
        if (!texts.contains(QLatin1String(name) + QLatin1String(".text")))
            texts.insert(QLatin1String(name) + QLatin1String(".text"), QLatin1String(name));
    builder.setTextTable(texts);
    for (const char *name : names)
        addNamedAction(name);
    return builder.loadDescription(path);
}

void TestHostWindow::populateRibbon(FluentRibbon *ribbon, const QString &definition)
{
    // Panels go into the published ribbon, whatever container is filled.
    GUIBuilder::setRibbon(ribbon);
    // Only a parent for the call; it is gone when the function returns.
    QWidget holder;
    builder.populate(&holder, definition);
    GUIBuilder::setRibbon(nullptr);
}
