/*
 * Sets up what an IDE window test runs in: settings over two XML files in a temporary folder, and
 * a window that makes scripted editors and records the codec of each load. The settings object
 * holds bare pointers to stores and options owned beside it, so teardown order matters. The window
 * follows setting changes only if the environment settings exist when it is constructed.
 */
#include "testidewindow.h"

#include "foundation/xml/settingsfile.h"
#include "scriptedcodeedit.h"
#include "mainwindow/windowgroup.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QFile>

IdeTestSettings::IdeTestSettings()
{
    userStore = std::make_unique<SettingsFile>(Path(folder.path() + QStringLiteral("/user.xml")));
    machineStore
        = std::make_unique<SettingsFile>(Path(folder.path() + QStringLiteral("/machine.xml")));
    userStore->reload();
    machineStore->reload();
    settings.setStores(userStore.get(), machineStore.get());
}

IdeTestSettings::~IdeTestSettings()
{
    options.clear();
    // The stores are destroyed before settings, which is declared ahead of them, so it must let go
    // of them here.
    settings.setStores(nullptr, nullptr);
}

EnvironmentPropertyValue *IdeTestSettings::addOption(
    EnvironmentPropertyValue *EnvironmentSettings::*member, const QString &name, int type,
    const QString &defaultText)
{
    classes.push_back(std::make_unique<PropertyClass>(
        name, EnvironmentSettings::environmentPageName(), QString(), name, name, defaultText,
        type));
    options.push_back(std::make_unique<EnvironmentPropertyValue>(classes.back().get(), 1));
    // With a null member the option is still owned and returned, but no settings field points to
    // it.
    if (member)
        settings.*member = options.back().get();
    return options.back().get();
}

QString IdeTestSettings::storedText(const QString &key) const
{
    // The history stores are kept in the second (machine) store.
    SettingsFile reread(Path(folder.path() + QStringLiteral("/machine.xml")));
    // Reading from disk afresh means a value not yet saved does not show up.
    reread.reload();
    return reread.value(key);
}

TestIdeWindow::TestIdeWindow()
    : edit(new WindowGroup(this, "Edit"))
{
    addWindowGroup(edit);
    if (environmentSettings)
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
                &ZorvanWindow::settingChanged);
    resize(800, 600);
}

TestIdeWindow::~TestIdeWindow() = default;

QString TestIdeWindow::writeFile(const QString &name, const QByteArray &text)
{
    const QString path = files.path() + QLatin1Char('/') + name;
    // A name such as "src/a.c" needs its folder made first, as QFile creates no directories.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

CodeEdit *TestIdeWindow::createCodeEdit()
{
    return new ScriptedCodeEdit(this);
}

bool TestIdeWindow::loadTextFile(CodeEdit *edit, const Path &file, const QString &codec)
{
    // Recorded before loading, so failed loads are listed too.
    codecs.append(codec);
    return IdeWindow::loadTextFile(edit, file, codec);
}
