// The IDE window's commands on the open editors (cycling through them and
// the tabs of a group, quitting, the clipboard, the current file's path and
// folder, printing, new documents) and its build, debug-restart and
// property-refresh commands.
#include "ide/idewindow.h"

#include "editor/codeedit.h"
#include "editor/printinterface.h"
#include "editor/printpreviewdocument.h"
#include "foundation/ondemandlibrary.h"
#include "foundation/zorvancancelexception.h"
#include "gui/pagesetupdialog.h"
#include "gui/printpreviewdialog.h"
#include "ide/ideprinter.h"
#include "mainwindow/windowgroup.h"
#include "platform/shellopener.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QUrl>

namespace {

// The current editor's print interface, null when it cannot print.
PrintInterface *ideCommandPrintable(QWidget *editor)
{
    // A widget that does not implement PrintInterface gives null from the cast, so print and
    // printPreview can answer it with a message instead of a dialog.
    return editor ? qobject_cast<PrintInterface *>(editor) : nullptr;
}

// The group whose editor tabs the tab commands step through.
WindowGroup *ideCommandTabGroup(IdeWindow *window)
{
    // The current editor's own group comes first. With no current editor, or one outside the
    // groups, the tabs of the main editor group are stepped through; that one may be null too, so
    // the callers test the result.
    if (WindowGroup *group = window->windowGroupOf(window->currentEditor()))
        return group;
    return window->mainEditorGroup();
}

} // namespace

// Both the window-wide commands and the tab commands end here and differ only in the list they
// pass: editorOrder() or the button order of one group.
void IdeWindow::focusEditorInCycle(const QList<QWidget *> &editors, int step)
{
    if (editors.isEmpty())
        return;
    const int count = int(editors.size());
    const int at = int(editors.indexOf(currentEditor()));
    // An editor missing from the list gives -1, and the cycle then starts at the first entry going
    // forward and at the last going back. Otherwise the position wraps: with 3 editors, at 0 and
    // step -1, -1 % 3 is -1 in C++, adding 3 gives 2, the last entry. The second remainder brings
    // a sum of 3 or more back into range.
    const int next = at < 0 ? (step > 0 ? 0 : count - 1) : ((at + step) % count + count) % count;
    focusWindow(editors.at(next));
}

void IdeWindow::editorNextClicked()
{
    focusEditorInCycle(editorOrder(), 1);
}

void IdeWindow::editorPrevClicked()
{
    focusEditorInCycle(editorOrder(), -1);
}

void IdeWindow::editorNextTabClicked()
{
    if (WindowGroup *group = ideCommandTabGroup(this))
        focusEditorInCycle(group->editorsInButtonOrder(), 1);
}

void IdeWindow::editorPrevTabClicked()
{
    if (WindowGroup *group = ideCommandTabGroup(this))
        focusEditorInCycle(group->editorsInButtonOrder(), -1);
}

void IdeWindow::exit()
{
    try {
        // A false answer and a cancel exception both keep the window open; close() is reached only
        // after the question was settled.
        if (!querySaveModified(QStringLiteral("Close")))
            return;
    } catch (const ZorvanCancelException &) {
        return; // the user cancelled the question: the window stays
    }
    setClosing(false);
    close();
}

void IdeWindow::clearClipboard()
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    // X11 keeps the text selected with the mouse apart from the clipboard, so it needs clearing on
    // its own where the platform has it.
    if (clipboard->supportsSelection())
        clipboard->clear(QClipboard::Selection);
}

void IdeWindow::selectInFileExplorer()
{
    Edit *edit = qobject_cast<Edit *>(currentEditor());
    // A new document without a file name has no folder to show, so the command does nothing.
    if (!edit || edit->fileName().isEmpty())
        return;
    const QString folder = edit->fileName().dirPath(true);
    if (!ShellOpener::instance()->openUrl(QUrl::fromLocalFile(folder)))
        showError(tr("Cannot open %1 in the file manager").arg(folder));
}

void IdeWindow::copyFullPath()
{
    Edit *edit = qobject_cast<Edit *>(currentEditor());
    // Without a file name the clipboard keeps what it held.
    if (edit && !edit->fileName().isEmpty())
        QApplication::clipboard()->setText(edit->fileName().toString());
}

void IdeWindow::linkClicked(const Bookmark &location)
{
    locateBookmark(location);
}

// Page setup and preview run their dialogs through this method, and print passes it to the printer
// library as a callback, so a change here reaches all three. exec() blocks in its own event loop
// and returns the dialog's result code.
int IdeWindow::runPrintDialog(QDialog *dialog)
{
    return dialog->exec();
}

void IdeWindow::pageSetup()
{
    PageSetupDialog dialog(this);
    dialog.setPageLayout(m_pageLayout);
    // The dialog works on the layout it was given; m_pageLayout changes only on acceptance, so
    // cancelling leaves the layout used by preview and print as it was.
    if (runPrintDialog(&dialog) == QDialog::Accepted)
        m_pageLayout = dialog.pageLayout();
}

void IdeWindow::printPreview()
{
    PrintInterface *printable = ideCommandPrintable(currentEditor());
    if (!printable) {
        showMessage(tr("The current window cannot be printed"));
        return;
    }
    // The document is declared before the dialog that points to it, so the dialog is destroyed
    // first.
    PrintPreviewDocument document(printable, m_pageLayout);
    PrintPreviewDialog dialog(&document, this);
    runPrintDialog(&dialog);
}

void IdeWindow::print()
{
    QWidget *editor = currentEditor();
    PrintInterface *printable = ideCommandPrintable(editor);
    if (!printable) {
        showMessage(tr("The current window cannot be printed"));
        return;
    }
    // Both statics live as long as the program and the library is resolved once, on the first
    // print. If that fails, entry stays null and later calls show the same stored error without
    // trying again. The error string must come first, because the resolving call writes into it.
    static QString printerError;
    static const auto entry = reinterpret_cast<IdePrinterEntryFunction>(
            resolveOnDemandLibrary(IdePrinterLibrary, IdePrinterEntry, &printerError));
    if (!entry) {
        showError(tr("Printing is not available: %1").arg(printerError));
        return;
    }
    IdePrintJob job;
    job.printable = printable;
    job.pageLayout = m_pageLayout;
    // A printable editor that is not an Edit has no file, and the job's document name is left as
    // the job was created.
    if (Edit *edit = qobject_cast<Edit *>(editor))
        job.documentName = edit->fileName().fileName();
    job.dialogParent = this;
    job.runDialog = [this](QDialog *dialog) { return runPrintDialog(dialog); };
    // Only a printer failure is reported here; any other outcome ends the command silently.
    if (entry(job) == IdePrintOutcome::PrinterFailed)
        showError(tr("Cannot print %1").arg(job.documentName));
}

void IdeWindow::pasteNewDocument()
{
    const QString text = QApplication::clipboard()->text();
    // Tested before the editor is made, so that an empty clipboard does not leave an empty
    // document behind.
    if (text.isEmpty()) {
        showMessage(tr("The clipboard holds no text"));
        return;
    }
    CodeEdit *edit = newTextEditor(QStringLiteral("File%1.txt"));
    if (!edit)
        return;
    edit->setText(text);
    // Marks the pasted text as unsaved, so that saveAll does not pass the new document over.
    edit->setModified();
}

void IdeWindow::newBlankFile()
{
    newTextEditor(QStringLiteral("File%1.txt"));
}

void IdeWindow::buildActiveProject()
{
    build(7);
}

void IdeWindow::updateTargetFrame()
{
    // Works on a stopped target only; updateTargetFrameFromTimer handles the running one, so the
    // two never act in the same state.
    if (!debuggerInterface() || debugState() != TargetStopped)
        return;
    updateDebugState();
    emit invalidateMemoryWindows();
}

void IdeWindow::updateTargetFrameFromTimer()
{
    // A stopped target was shown when it stopped; a running one only where
    // the engine can read it while it runs.
    if (!debuggerInterface() || debugState() != TargetRunning || !canEvaluate())
        return;
    emit invalidateDisplayWindows();
    emit invalidateMemoryWindows();
}

void IdeWindow::debugRestartClicked()
{
    // Chosen before debugStopClicked, so that the choice rests on the session being restarted and
    // not on the state left after its end.
    ProjectElement *project = debuggedProject();
    if (!project)
        project = debugActiveProject();
    // With no session and no running or stopped target there is nothing to end, and the command
    // simply starts debugging.
    if (isDebuggerActive() || debugState() == TargetRunning || debugState() == TargetStopped)
        debugStopClicked();
    debugProject(project, buildConfiguration(), 3);
}

void IdeWindow::refreshProperties(ProjectItem *item, PropertyValueList *)
{
    if (!projectWindow)
        return;
    // A null item stands for the selected one; with no selection either, nothing is refreshed.
    if (!item)
        item = projectWindow->selectedItem();
    if (!item)
        return;
    item->setCaption();
    projectWindow->setRefreshFlags(item, ProjectItem::PropertyGroupRefresh);
}
