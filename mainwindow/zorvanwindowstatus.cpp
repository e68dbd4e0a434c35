// The main window's status-bar slots.
#include "mainwindow/zorvanwindow.h"

#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/fluentpanel.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/zorvanstatusbar.h"
#include "settings/environmentsettings.h"
#include "settings/propertyvalue.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using ZorvanwindowstatusOption = EnvironmentPropertyValue *EnvironmentSettings::*;

// The pointer to member picks which setting to write. Nothing happens when environmentOption
// yields no option.
void setFlag(ZorvanwindowstatusOption member, bool on)
{
    if (PropertyValue *option = environmentOption(member))
        option->setValue(on);
}

// The default stands in for a setting without a value and must agree with the one used where the
// setting is read. With a default of true, the first toggle therefore stores false.
void toggleFlag(ZorvanwindowstatusOption member, bool defaultValue)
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
    // The bar is used only if it can be seen and the setting is nonzero. The fallback of 0 means
    // errors open a message box unless the user chose otherwise.
    if (m_statusBar->isVisible()
        && optionNumber(environmentOption(&EnvironmentSettings::errorsOnStatusBar), 0) != 0) {
        QString text = reason;
        // Paragraph tags become spaces for the bar, so "A<p>B" reads "A B". The change is made on
        // a copy, and the message box below gets the reason as it came.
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
    // Only the setting is written here; settingChanged applies it to the bar when it is called
    // with this key.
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
    // The ribbon counts as hidden while its setting has no value, unlike the status bar, so the
    // first toggle shows it. settingChanged reads it with the same default.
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

// Errors, warnings and notes of the last report, in that order. The array is static, so all main
// windows share it.
int ZorvanWindow::lastBuildCounts[3] = {0, 0, 0};

void ZorvanWindow::setBuildErrorCounts(int errors, int warnings, int notes)
{
    lastBuildCounts[0] = errors;
    lastBuildCounts[1] = warnings;
    lastBuildCounts[2] = notes;
    // The last argument tells the sections whether a build is still running, judged by the state
    // at this moment. Set m_debugState before calling if the two change together.
    m_sections->setBuildErrorCounts(errors, warnings, notes, m_debugState == Building);
}

void ZorvanWindow::settingChanged(const QString &key)
{
    // The sections are told of every key, before the two that this window handles itself.
    m_sections->settingChanged(key);
    const QString statusBarKey
        = optionName(environmentOption(&EnvironmentSettings::statusBarShown));
    // An option that is missing may have no name; without the test for empty, an empty key would
    // match it.
    if (!statusBarKey.isEmpty() && key == statusBarKey)
        m_statusBar->setVisible(
            optionFlag(environmentOption(&EnvironmentSettings::statusBarShown), true));
    const QString ribbonKey = optionName(environmentOption(&EnvironmentSettings::ribbonShown));
    if (!ribbonKey.isEmpty() && key == ribbonKey) {
        // There may be no ribbon, in which case the setting has nothing to act on here.
        if (FluentRibbon *ribbon = GUIBuilder::ribbon())
            ribbon->setVisible(optionFlag(environmentOption(&EnvironmentSettings::ribbonShown), false));
    }
}

QMenu *ZorvanWindow::statusBarMenu()
{
    if (!m_statusBarMenu)
        m_statusBarMenu = new ZorvanPopupMenu(this, "StatusBarMenu");
    // The menu object is kept but refilled on each call, so the check marks follow the current
    // settings. Clearing deletes the old items along with their connections, so don't hold on to
    // an item between calls.
    m_statusBarMenu->clear();
    struct Entry
    {
        const char *text;
        StatusBarSections::Section section;
        void (ZorvanWindow::*toggle)();
    };
    // The order here is the order in the menu. The table is static and built once, so it holds
    // only texts marked for translation, and tr() looks them up each time the menu is filled.
    static const Entry entries[] = {
        {QT_TR_NOOP("Target Device"), StatusBarSections::TargetDevice,
         &ZorvanWindow::toggleTargetDeviceStatusDisplay},
        {QT_TR_NOOP("Build Status"), StatusBarSections::BuildStatus,
         &ZorvanWindow::toggleBuildStatusDisplay},
        {QT_TR_NOOP("Insert/Overwrite Status"), StatusBarSections::InsertOverwrite,
         &ZorvanWindow::toggleInsertOverwriteStatusDisplay},
        {QT_TR_NOOP("Caret Position"), StatusBarSections::CaretPosition,
         &ZorvanWindow::toggleCaretPositionStatusDisplay},
        {QT_TR_NOOP("Read-Only Status"), StatusBarSections::ReadOnly,
         &ZorvanWindow::toggleReadOnlyStatusDisplay},
        {QT_TR_NOOP("Time"), StatusBarSections::Time, &ZorvanWindow::toggleTimeDisplay},
    };
    for (const Entry &entry : entries) {
        QAction *item = m_statusBarMenu->addAction(tr(entry.text));
        item->setCheckable(true);
        item->setChecked(StatusBarSections::isShown(entry.section));
        // Uses triggered rather than toggled: setChecked does not emit it, so setting the check
        // mark can't flip the setting by itself.
        connect(item, &QAction::triggered, this, entry.toggle);
    }
    m_statusBarMenu->addSeparator();
    connect(m_statusBarMenu->addAction(tr("Copy Message")), &QAction::triggered, this,
            &ZorvanWindow::copyStatusBarMessage);
    return m_statusBarMenu;
}

void ZorvanWindow::showStatusBarMenu(const QPoint &position)
{
    // The position is in global screen coordinates. popup() returns at once, without waiting for a
    // choice.
    statusBarMenu()->popup(position);
}
