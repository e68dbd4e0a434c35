// The main window's status-bar slots.
#include "mainwindow/zorvanwindow.h"

#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/fluentpanel.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/zorvanstatusbar.h"
#include "settings/environmentsettings.h"
#include "settings/propertyvalue.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using Option = EnvironmentPropertyValue *EnvironmentSettings::*;

void setFlag(Option member, bool on)
{
    if (PropertyValue *option = environmentOption(member))
        option->setValue(on);
}

void toggleFlag(Option member, bool defaultValue)
{
    if (PropertyValue *option = environmentOption(member))
        option->setValue(!optionFlag(option, defaultValue));
}

} // namespace

void ZorvanWindow::showMessage(const QString &text)
{
    if (text.isEmpty())
        m_statusBar->removeMessage();
    m_statusBar->present(text);
}

void ZorvanWindow::showNote(const QString &text)
{
    m_statusBar->note(text);
}

void ZorvanWindow::showError(const QString &text)
{
    m_statusBar->error(text);
}

void ZorvanWindow::showWarning(const QString &text)
{
    m_statusBar->warning(text);
}

void ZorvanWindow::displayError(const QString &reason)
{
    if (m_statusBar->isVisible()
        && optionNumber(environmentOption(&EnvironmentSettings::errorsOnStatusBar), 0) != 0) {
        QString text = reason;
        m_statusBar->error(text.replace(QLatin1String("<p>"), QLatin1String(" ")));
        return;
    }
    ZorvanMessageBox::popup(
        ZorvanMessageBox::Error, this, QString(), tr("Error reported"), reason, ZorvanDialog::Ok);
}

void ZorvanWindow::copyStatusBarMessage()
{
    QGuiApplication::clipboard()->setText(m_statusBar->message());
}

void ZorvanWindow::showStatusBar()
{
    setFlag(&EnvironmentSettings::statusBarShown, true);
}

void ZorvanWindow::hideStatusBar()
{
    setFlag(&EnvironmentSettings::statusBarShown, false);
}

void ZorvanWindow::toggleStatusBar()
{
    toggleFlag(&EnvironmentSettings::statusBarShown, true);
}

void ZorvanWindow::toggleRibbon()
{
    toggleFlag(&EnvironmentSettings::ribbonShown, false);
}

void ZorvanWindow::toggleTargetDeviceStatusDisplay()
{
    toggleFlag(&EnvironmentSettings::targetDeviceStatusShown, true);
}

void ZorvanWindow::toggleBuildStatusDisplay()
{
    toggleFlag(&EnvironmentSettings::buildStatusShown, true);
}

void ZorvanWindow::toggleInsertOverwriteStatusDisplay()
{
    toggleFlag(&EnvironmentSettings::insertOverwriteStatusShown, true);
}

void ZorvanWindow::toggleReadOnlyStatusDisplay()
{
    toggleFlag(&EnvironmentSettings::readOnlyStatusShown, true);
}

void ZorvanWindow::toggleCaretPositionStatusDisplay()
{
    toggleFlag(&EnvironmentSettings::caretPositionStatusShown, true);
}

void ZorvanWindow::toggleTimeDisplay()
{
    toggleFlag(&EnvironmentSettings::timeStatusShown, true);
}

void ZorvanWindow::toggleStatusBarSizeGrip()
{
    toggleFlag(&EnvironmentSettings::sizeGripShown, true);
}

void ZorvanWindow::settingChanged(const QString &key)
{
    const QString statusBarKey
        = optionName(environmentOption(&EnvironmentSettings::statusBarShown));
    if (!statusBarKey.isEmpty() && key == statusBarKey)
        m_statusBar->setVisible(
            optionFlag(environmentOption(&EnvironmentSettings::statusBarShown), true));
    const QString ribbonKey = optionName(environmentOption(&EnvironmentSettings::ribbonShown));
    if (!ribbonKey.isEmpty() && key == ribbonKey) {
        if (FluentRibbon *ribbon = GUIBuilder::ribbon())
            ribbon->setVisible(optionFlag(environmentOption(&EnvironmentSettings::ribbonShown), false));
    }
}

void ZorvanWindow::showStatusBarMenu(const QPoint &)
{
    // The sections' menu comes with the sections.
}
