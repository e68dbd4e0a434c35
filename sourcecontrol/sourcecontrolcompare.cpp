// Compare and merge a file with its repository copies. The copies are
// fetched into a private temporary folder per command, so that nobody can
// plant a link where a copy is written.
#include "sourcecontrol/projectsourcecontrol.h"

#include "editortools/diffdialog.h"
#include "foundation/directories.h"
#include "foundation/fileoperations.h"
#include "foundation/savefile.h"
#include "foundation/xml/macroexpander.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "projectwindow/projectitem.h"
#include "settings/environmentpropertyvalue.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolprovider.h"
#include "sourcecontrol/vcsguard.h"
#include "sourcecontrol/vcsprocess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

std::unique_ptr<QTemporaryDir> makeTemporaryFolder()
{
    // Qt replaces the X's with a unique suffix. The folder is deleted with its contents when the
    // object goes, so an early return in the callers leaves nothing behind.
    auto folder = std::make_unique<QTemporaryDir>(temporaryDirectory() + QStringLiteral("/vcs-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    return folder;
}

// Expands every entry after the program; the program itself is taken as
// it stands.
QStringList expandCommand(QStringList command, const MacroMap &macros)
{
    for (qsizetype i = 1; i < command.size(); ++i)
        command[i] = MacroExpander::instance()->expand(command[i], macros, true, true);
    return command;
}

// What the file is now: its content's digest and modification time.
struct FileStamp
{
    // Stays empty when the file can't be opened. A readable file of no bytes still has a digest of
    // 32 bytes, so empty means unreadable and not "no content".
    QByteArray digest;
    QDateTime modified;
    bool operator==(const FileStamp &other) const = default;
};

FileStamp stampOf(const QString &path)
{
    QFile file(path);
    FileStamp stamp;
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        stamp.digest = hash.result();
    }
    stamp.modified = QFileInfo(path).lastModified();
    return stamp;
}

// Replaces the file with the merged one whole or not at all, keeping its
// mode, group and link; false with the reason in *reason.
bool replaceFile(const QString &target, const QString &source, QString *reason)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        *reason = input.errorString();
        return false;
    }
    // The whole source is read and checked before the target is touched, so a read error leaves
    // the target as it was.
    const QByteArray merged = input.readAll();
    if (input.error() != QFileDevice::NoError) {
        *reason = input.errorString();
        return false;
    }
    return QTx::writeFileSafely(target, merged, reason);
}

} // namespace

// Saves the item, fetches the wanted revision into a temporary folder, then either shows the
// built-in dialog or starts the configured tool. It returns silently when there is no revision,
// provider or folder; a failed fetch is the case that shows an error box.
void compareWithRepository(ProjectSourceControl *tree, ProjectItem *item, const QString &givenRevision)
{
    if (!tree || !item)
        return;
    // An open editor's changes are compared, not the file they replace.
    if (!tree->window()->saveProjectItem(item))
        return;
    // A given revision wins; an empty one means the repository revision in the item's record.
    const QString revision = givenRevision.isEmpty() ? item->vcs().repositoryRevision : givenRevision;
    if (revision.isEmpty())
        return;
    SourceControlProvider *provider = SourceControl::instance().registry.currentProvider();
    if (!provider)
        return;
    std::unique_ptr<QTemporaryDir> folder = makeTemporaryFolder();
    if (!folder)
        return;
    const QString localFile = item->getPath().toString();
    const QString remoteCopy = folder->filePath(QFileInfo(localFile).fileName() + QStringLiteral("_remote"));
    {
        // The block limits the guard to the fetch, so it is not held while the user reads the
        // dialog or works in the tool.
        VcsGuard guard;
        if (!provider->fetch(item->vcs().workingCopyPath.toLocal8Bit(), revision.toLocal8Bit(),
                remoteCopy.toLocal8Bit())) {
            // Given up before the box opens, as the box waits for the user.
            guard.release();
            showSourceControlError(provider);
            return;
        }
    }
    const QStringList command = SourceControl::instance().diffCommandOption()->toStringList();
    if (command.isEmpty()) {
        const QStringList remoteLines = readTextLines(remoteCopy);
        // The fetched lines are in memory by now, so the copy can be deleted before the dialog
        // waits for the user.
        folder.reset();
        const QStringList localLines = readTextLines(localFile);
        if (remoteLines == localLines) {
            ZorvanMessageBox::popup(ZorvanMessageBox::Success, tree->window(), QString(),
                QStringLiteral("File Difference"), QStringLiteral("Files are identical."), 1);
            return;
        }
        DiffDialog dialog(mainWindow, tree->repositoryUrl(item->vcs()), remoteLines,
            QFileInfo(localFile).fileName(), localLines,
            QStringLiteral("Compare editor copy to source control copy ") + revision);
        dialog.exec();
        return;
    }
    // The local name is the full path, as is the local file; the remote name is the repository
    // address, because the path of the temporary copy would tell the user little.
    const MacroMap macros { { QStringLiteral("localfile"), localFile },
        { QStringLiteral("localname"), localFile }, { QStringLiteral("remotefile"), remoteCopy },
        { QStringLiteral("remotename"), tree->repositoryUrl(item->vcs()) } };
    const QStringList arguments = expandCommand(command, macros);
    // The tool runs on its own and this call doesn't wait for it. The remote copy must therefore
    // outlive this function, which is why the tree takes over the folder below instead of letting
    // it be deleted on return.
    QProcess::startDetached(arguments.first(), arguments.mid(1));
    tree->keepTemporaryFolder(std::move(folder));
}

void ProjectSourceControl::vcsCompare()
{
    // The empty revision selects the one in the item's record.
    compareWithRepository(this, m_window->selectedItem(), QString());
}

// Fetches the repository and base revisions, lets the tool write its result over the base copy,
// and replaces the local file once the user agrees. Unlike the compare, it holds the guard to the
// end, through the tool's run and the question, because markMerged must follow on the same fetched
// revision.
void ProjectSourceControl::vcsMerge()
{
    VcsGuard guard;
    ProjectItem *item = m_window->selectedItem();
    SourceControlProvider *provider = SourceControl::instance().registry.currentProvider();
    if (!item || !provider)
        return;
    // The merge works on the file with its open editor's changes.
    if (!m_window->saveProjectItem(item))
        return;
    std::unique_ptr<QTemporaryDir> folder = makeTemporaryFolder();
    if (!folder)
        return;
    const QString localFile = item->getPath().toString();
    const QString name = QFileInfo(localFile).fileName();
    const QString remoteCopy = folder->filePath(name + QStringLiteral("_remote"));
    const QString baseCopy = folder->filePath(name + QStringLiteral("_common"));
    const QByteArray path = item->vcs().workingCopyPath.toLocal8Bit();
    const QByteArray repositoryRevision = item->vcs().repositoryRevision.toLocal8Bit();
    // A tool that met a missing or stale copy could offer a wrong merge.
    if (!provider->fetch(path, repositoryRevision, remoteCopy.toLocal8Bit())
        || !provider->fetch(path, item->vcs().baseRevision.toLocal8Bit(), baseCopy.toLocal8Bit())) {
        showSourceControlError(provider);
        return;
    }
    // The base copy is both the common ancestor and the file that receives the merge, so the tool
    // must be able to write to it.
    setFileWritable(baseCopy, true);
    // Taken after the copy was made writable and before the tool starts, so a difference found
    // later comes from the time the tool ran.
    const FileStamp before = stampOf(baseCopy);

    const MacroMap macros { { QStringLiteral("localfile"), localFile },
        { QStringLiteral("localname"), localFile }, { QStringLiteral("remotefile"), remoteCopy },
        { QStringLiteral("remotename"), repositoryUrl(item->vcs()) },
        { QStringLiteral("commonfile"), baseCopy }, { QStringLiteral("commonname"), QStringLiteral("[merged]") } };
    // With no tool configured the list is empty, nothing is started, the two stamps match and the
    // method ends at the check below without a question.
    const QStringList command =
        expandCommand(SourceControl::instance().mergeCommandOption()->toStringList(), macros);
    if (!command.isEmpty())
        VCSProcess tool(command); // waits for the tool

    const FileStamp after = stampOf(baseCopy);
    // Goes on only if the copy is readable, differs from before and is not older. Equality needs
    // both digest and time to match: a tool that saves the same content at a later time still
    // leads to the question, while one closed without saving does not.
    if (after.digest.isEmpty() || (after == before) || after.modified < before.modified)
        return;
    // No is both the default and the Escape answer, so a stray key press keeps the local file.
    const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, m_window,
        QStringLiteral("Save Merge"), QStringLiteral("Save Merge"),
        QStringLiteral("Do you want to overwrite ") + localFile.toHtmlEscaped()
            + QStringLiteral(" with the merged file"),
        ZorvanDialog::Yes, int(ZorvanDialog::No) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
    if (answer != ZorvanDialog::Yes)
        return;
    QString reason;
    if (!replaceFile(localFile, baseCopy, &reason)) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, m_window, QString(),
            QStringLiteral("Save Merge failed"),
            QTx::cannotWriteText(localFile, reason).toHtmlEscaped(), 1);
        return;
    }
    // Reached only after the file was replaced. After a refusal or a failed write the provider is
    // not told of a merge that the working copy doesn't have.
    provider->markMerged(path, repositoryRevision);
    m_window->setRefreshFlags(item, ProjectItem::SourceControlRefresh);
}
