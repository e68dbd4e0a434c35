#include "sourcecontrol/sourcecontrol.h"

#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "project/outputwindow.h"
#include "sourcecontrol/sourcecontrolprovider.h"

namespace {

const QString logName = QStringLiteral("Version Control");

QString failureText(SourceControlProvider *provider, const char *middle)
{
    return QStringLiteral("Command:\n\n") + QString::fromLocal8Bit(provider->lastCommand())
        + QLatin1String(middle) + QString::fromLocal8Bit(provider->lastError());
}

} // namespace

SourceControl &SourceControl::instance()
{
    // Lives until the process ends; never destroyed, so that no widget of
    // its log outlives the application object.
    static SourceControl *object = new SourceControl;
    return *object;
}

BuildLog *SourceControl::log()
{
    if (!m_log) {
        m_log = new BuildLog(nullptr, "version-control-log");
        if (mainWindow)
            mainWindow->attachLog(m_log, logName);
    }
    return m_log;
}

void SourceControl::showLog()
{
    log();
    if (mainWindow && mainWindow->outputWindow()) {
        mainWindow->outputWindow()->showViewByName(logName);
        mainWindow->outputWindow()->show();
    }
}

void SourceControl::finishStatusQuery(const QByteArray &workingCopyPath)
{
    emit statusQueryFinished(workingCopyPath);
}

void SourceControl::runExtraCommand(const QString &name)
{
    showLog();
    BuildLog *output = log();
    output->beginGroup(QStringLiteral("Running ") + name + QStringLiteral(" command "), 0x4000);
    SourceControlProvider *provider = registry.currentProvider();
    if (!provider || !provider->runCommand(name)) {
        if (provider)
            ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                name + QStringLiteral(" failed"), failureText(provider, "\n\nReturned:\n\n"), 1,
                0x302);
    }
    const QStringList lines = registry.outputLines;
    registry.outputLines.clear();
    for (const QString &line : lines)
        output->addMessage(line, 0);
    output->endGroup(QString(), QString());
}

void showSourceControlError(SourceControlProvider *provider)
{
    if (!provider)
        return;
    ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
        QStringLiteral("Source control operation failed"), failureText(provider, "\n\nError:\n\n"),
        1);
}
