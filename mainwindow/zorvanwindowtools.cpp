// The main window's user tools and its environment commands: the options
// dialog at a page, restoring the default options and removing the user's
// data.
#include "mainwindow/zorvanwindow.h"

#include "foundation/directories.h"
#include "foundation/fileoperations.h"
#include "foundation/productidentity.h"
#include "gui/pagedialog.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/tool.h"
#include "settings/environmentsettings.h"

#include <QCoreApplication>

#include <memory>

// A null tool is dropped, but nothing looks for duplicates: a tool added twice is listed twice.
void ZorvanWindow::addTool(Tool *tool)
{
    if (tool)
        m_tools.append(tool);
}

// Builds a fresh list in the order of adding and leaves out tools destroyed since, whose QPointer
// has turned null by itself. The methods below walk this list instead of m_tools, so they need no
// null check of their own.
QList<Tool *> ZorvanWindow::tools() const
{
    QList<Tool *> result;
    for (const QPointer<Tool> &tool : m_tools)
        if (tool)
            result.append(tool);
    return result;
}

void ZorvanWindow::addToolMenuItems(QWidget *menu)
{
    if (!menu)
        return;
    for (Tool *tool : tools())
        tool->addTo(menu);
}

bool ZorvanWindow::hasTools() const
{
    // Counts living tools only: when the one tool added has been destroyed, m_tools still has its
    // entry but the answer is false.
    return !tools().isEmpty();
}

BuildLog *ZorvanWindow::codeFormatterTool() const
{
    // The first formatter in the order of adding decides, even if its build log is null; later
    // ones are not asked.
    for (Tool *tool : tools())
        if (auto *formatter = qobject_cast<CodeFormatterTool *>(tool))
            return formatter->buildLog();
    return nullptr;
}

bool ZorvanWindow::toolApplies(Tool *)
{
    return true;
}

void ZorvanWindow::runTool(Tool *) { }

void ZorvanWindow::aboutToShowOptions() { }

void ZorvanWindow::optionsClosed() { }

void ZorvanWindow::viewEnvironmentOptionsDialog(const QString &page)
{
    // The dialog belongs to this call and is deleted on every way out, also when the object made
    // is no PageDialog and nothing is shown.
    std::unique_ptr<QObject> made(environmentOptionsDialog(page));
    auto *dialog = qobject_cast<PageDialog *>(made.get());
    if (!dialog)
        return;
    dialog->setWindowIcon(QIcon());
    // A name the dialog has no page for leaves the page it opened on.
    if (dialog->pageButton(page.simplified()))
        dialog->setCurrentPage(page);
    // Blocks until the user closes the dialog. toolOptionsClicked counts on this: it reads
    // m_restartRequired right after the call.
    dialog->exec();
}

void ZorvanWindow::viewEditorProperties()
{
    viewEnvironmentOptionsDialog(QStringLiteral("Text Editor"));
}

namespace {

// Yes, or No as the default and the Escape answer.
int askYesNo(QWidget *parent, const QString &heading, const QString &message)
{
    return ZorvanMessageBox::popup(
            2, parent, QString(), heading, message, ZorvanDialog::Yes,
            int(ZorvanDialog::No) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
}

} // namespace

void ZorvanWindow::toolOptionsClicked()
{
    // Cleared before the dialog opens, so that only this visit can ask for a restart. Otherwise a
    // flag left from an earlier visit, where the user answered No, would bring the question up
    // again.
    m_restartRequired = false;
    aboutToShowOptions();
    viewEnvironmentOptionsDialog(QStringLiteral("Environment"));
    optionsClosed();
    if (!m_restartRequired)
        return;
    // The message is HTML, so the title is escaped before it goes in: a less-than sign in it would
    // otherwise be read as the start of a tag.
    const QString title = QString::fromUtf8(applicationTitle());
    const int answer = askYesNo(
            this, tr("Restart Required"),
            tr("<p>%1 needs to be restarted in order for the setting changes to take "
               "effect.</p><p>Do you want to restart now?</p>")
                    .arg(title.toHtmlEscaped()));
    // Modified files are asked about only after a Yes; a refusal there keeps the program running.
    if (answer != ZorvanDialog::Yes || !querySaveModified(tr("Restarting")))
        return;
    if (environmentSettings)
        environmentSettings->saveSettings();
    // Set before quit, so that code running during the shutdown already finds the window closing.
    setClosing(true);
    QCoreApplication::quit();
}

void ZorvanWindow::restoreDefaultEnvironmentSettingsClicked()
{
    const QString heading = tr("Restoring Default Environment Options");
    const int answer = askYesNo(
            this, heading,
            tr("<p>All environment options will be reset to their default value.</p><p>This "
               "operation cannot be undone, are you certain you want to continue?</p>"));
    if (answer != ZorvanDialog::Yes || !querySaveModified(heading))
        return;
    // Done before the notice below, whose answer is not read: however the user closes that box,
    // the defaults are restored and the program quits.
    if (environmentSettings)
        environmentSettings->restoreDefaults();
    const QString title = QString::fromUtf8(applicationTitle());
    ZorvanMessageBox::popup(2, this, QString(), tr("Restarting ") + title,
                            tr("%1 will now restart").arg(title.toHtmlEscaped()),
                            ZorvanDialog::Ok);
    setClosing(true);
    QCoreApplication::quit();
}

void ZorvanWindow::removeAllUserDataClicked()
{
    const QString heading = tr("Removing All User Data");
    const QString title = QString::fromUtf8(applicationTitle());
    const int answer = askYesNo(
            this, heading,
            tr("<p>All user data will be removed, this includes:  <ul>    <li>Support package "
               "files.</li>    <li>Environment options.</li>    <li>Downloaded files.</li>  "
               "</ul></p><p>Please note that the data being removed is shared by all %1.x "
               "releases of %2.</p><p>This operation cannot be undone, are you certain you "
               "want to continue?</p>")
                    .arg(majorVersion())
                    .arg(title.toHtmlEscaped()));
    // Both questions come before the first deletion, so a refusal at either leaves the data as it
    // was.
    if (answer != ZorvanDialog::Yes || !querySaveModified(heading))
        return;
    // Files that cannot be deleted stay; the shutdown goes on all the same.
    // Without a data root the folder would be named from "/" down: nothing
    // is deleted then.
    if (!rootUserDirectory().isEmpty()) {
        const QString folder = userDataDirectory();
        removeDirectoryContents(folder);
        // Up to the maker's folder: the shared data folders above it stay.
        removeEmptyParentDirectories(folder, rootUserDirectory());
    }
    ZorvanMessageBox::popup(2, this, QString(), tr("Shutting down ") + title,
                            tr("%1 will now shut down").arg(title.toHtmlEscaped()),
                            ZorvanDialog::Ok);
    m_closing = true;
    QCoreApplication::quit();
}
