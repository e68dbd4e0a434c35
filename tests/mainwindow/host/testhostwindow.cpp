#include "testhostwindow.h"

#include "foundation/xml/settingsfile.h"
#include "mainwindow/zorvanaction.h"

TestHostWindow::TestHostWindow(const QMap<QString, QString> &texts)
{
    builder.setTextTable(texts);
    m_userStore = std::make_unique<SettingsFile>(Path(folder.filePath(QStringLiteral("user.xml"))));
    m_machineStore =
        std::make_unique<SettingsFile>(Path(folder.filePath(QStringLiteral("machine.xml"))));
    settings.setStores(m_userStore.get(), m_machineStore.get());
}

TestHostWindow::~TestHostWindow()
{
    settings.setStores(nullptr, nullptr);
}

ZorvanAction *TestHostWindow::addNamedAction(const char *name, bool toggle)
{
    return new ZorvanAction(this, name, toggle);
}
