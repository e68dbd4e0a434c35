// The editors' upkeep: saving and closing them, forgetting those that go,
// following the focus, and the Window menu's commands on an editor group.
#include "ide/idewindow.h"

#include "binaryedit/binaryedit.h"
#include "editor/codeedit.h"
#include "editortools/historymanager.h"
#include "foundation/zorvancancelexception.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/windowselector.h"
#include "mainwindow/windowswindow.h"
#include "mainwindow/zorvanaction.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentsettings.h"
#include "sourcecontrol/projectsourcecontrol.h"

#include <QApplication>
#include <QFile>
#include <QScopedValueRollback>

#include <sys/stat.h>

// --- Saving and closing ---

bool IdeWindow::saveAll()
{
    bool saved = true;
    // Stays null without a project window, without active source control, or when the provider is
    // not a ProjectSourceControl; the loop then saves without refreshing any file's state.
    auto *sourceControl = projectWindow && projectWindow->sourceControlActive()
        ? dynamic_cast<ProjectSourceControl *>(projectWindow->sourceControl())
        : nullptr;
    for (Edit *edit : openEditors()) {
        if (!edit->modified())
            continue;
        // A failed save has told the user already; the others still save.
        if (!edit->save())
            saved = false;
        // Reached for modified editors only, and also after a failed save.
        if (sourceControl)
            sourceControl->refreshSourceControlFile(edit->fileName());
    }
    // The history and the settings are written even when an editor could not be saved. The result
    // speaks for the editors alone, and fileSaveAllAndExit relies on it before closing.
    saveHistoryStores();
    if (environmentSettings)
        environmentSettings->saveSettings();
    return saved;
}

void IdeWindow::fileCloseClicked()
{
    // The editor of the group the user works in; when the focus is outside
    // the groups (another window, a dialog, a tool window), the window's
    // current editor: the command comes from this window's menu.
    const WindowGroup *group = currentWindowGroup();
    QWidget *current = group ? group->currentWindow() : nullptr;
    if (!qobject_cast<Edit *>(current))
        current = currentEditor();
    // The cast gives null for a null pointer as well, so this one test covers both no current
    // window and a window that is not an Edit.
    if (qobject_cast<Edit *>(current))
        current->close();
}

void IdeWindow::fileSaveAllClicked()
{
    try {
        // The solution goes first, so a cancel raised there leaves the editors and the session
        // unsaved.
        if (projectWindow && projectSystem && projectSystem->solution())
            projectWindow->saveSolution();
        saveAll();
        saveSession();
    } catch (const ZorvanCancelException &) {
    }
    // Runs after a cancel too, because some files may have been written before it and their
    // editors' read-only state has to be looked at again.
    refreshEditors();
}

void IdeWindow::fileSaveAllAndExit()
{
    bool saved = false;
    try {
        if (projectWindow && projectSystem && projectSystem->solution())
            projectWindow->saveSolution();
        saved = saveAll();
        saveSession();
    } catch (const ZorvanCancelException &) {
        // A cancel gives up the exit as well, unlike in fileSaveAllClicked, where it only ends the
        // saving.
        return;
    }
    // One failed editor is enough to keep the window open, so its text is not lost; the session
    // has been saved by then all the same.
    if (saved)
        close();
}

void IdeWindow::refreshEditors()
{
    for (Edit *edit : openEditors())
        edit->updateReadOnlyMode();
}

void IdeWindow::editorRenamed(Edit *)
{
    // The actions follow the current editor, whichever editor was renamed.
    refreshWindowActions(currentEditor());
}

void IdeWindow::editorSaved(Edit *edit)
{
    if (!edit)
        return;
    // A copy of the path, so the provider and the receivers of the signal get the same file even
    // if one of them makes the editor change its name.
    const Path file = edit->fileName();
    // The project tree's source-control badge of the file asks again: the
    // provider hears of the save and the file's rows are refreshed.
    if (projectWindow && projectWindow->sourceControlActive())
        if (auto *sourceControl = dynamic_cast<ProjectSourceControl *>(projectWindow->sourceControl()))
            sourceControl->fileSaved(file);
    emit fileSaved(file);
}

void IdeWindow::editorDestroyed(QObject *object)
{
    // The object is half gone: it is compared, never asked anything. The
    // end of the announced code editor is announced by the window's focus
    // tracking.
    // Not isWidgetType(): a widget that is being destroyed no longer says
    // it is one by the time its destroyed() is emitted.
    if (object) {
        // Each list's pointer is converted to QObject, the type in which the signal names the
        // object, so equal addresses mean the same object. The conversion calls nothing on the
        // object.
        const auto same = [object](const QObject *other) { return other == object; };
        // The entry must leave all three lists; one left behind would be a dangling pointer for
        // the next command that walks the list.
        m_recordedOrder.removeIf([&](QWidget *widget) { return same(widget); });
        m_codeEditors.removeIf([&](CodeEdit *edit) { return same(edit); });
        m_binaryEditors.removeIf([&](BinaryEdit *edit) { return same(edit); });
    }
    // Done after the removals, so that whatever the refresh reads from those lists no longer
    // includes the dying editor.
    if (auto *window = qobject_cast<WindowsWindow *>(windowsWindow()))
        window->refresh();
}

void IdeWindow::editorFocused(Edit *edit)
{
    // Focus changes are ignored while the display is off; setDisplayEnabled(true) catches up with
    // the current editor afterwards.
    if (!displayEnabled())
        return;
    refreshWindowActions(edit ? dynamic_cast<QWidget *>(edit) : nullptr);
    if (edit && projectWindow)
        projectWindow->selectFileItem(edit->fileName());
    // The commands and the status bar follow an editor of another group too.
    updateGUI(nullptr);
}

void IdeWindow::editorFocused()
{
    // sender() is null when this is called directly and not by a signal, and then nothing happens.
    // A widget that is not an Edit is passed on as null, which refreshes the actions for no
    // editor.
    QObject *from = sender();
    if (!from || !from->isWidgetType())
        return;
    editorFocused(qobject_cast<Edit *>(from));
}

// m_editorLinesChanging is true exactly while fileLinesChanged is emitted from here, so that
// receivers can tell this source. The rollback puts the earlier value back, not plain false, so
// nested emissions keep the outer one's flag, and it does so even if a receiver throws.
void IdeWindow::editorLinesChanged(int line, int delta)
{
    auto *edit = qobject_cast<CodeEdit *>(sender());
    if (!edit)
        return;
    // The same edit reaches fileLinesEdited from the editor itself.
    const QScopedValueRollback<bool> fromEditor(m_editorLinesChanging, true);
    emit fileLinesChanged(edit->fileName(), line, delta);
}

void IdeWindow::editorLinesEdited(const LineChange &change)
{
    if (auto *edit = qobject_cast<CodeEdit *>(sender()))
        emit fileLinesEdited(edit->fileName(), change);
}

void IdeWindow::readOnlyFileEdit()
{
    auto *edit = qobject_cast<CodeEdit *>(sender());
    if (!edit)
        return;
    const QString path = edit->fileName().toString();
    // Enter answers Yes and Escape answers No. The path is escaped because the box may take the
    // text as rich text, where a file name with < or & would be garbled.
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Question, this, QString(), tr("Edit read-only file?"),
        tr("The file %1 is read-only.  Make it writable and edit it?").arg(path.toHtmlEscaped()),
        int(ZorvanDialog::Yes) | ZorvanDialog::DefaultButton,
        int(ZorvanDialog::No) | ZorvanDialog::EscapeButton);
    if (answer != ZorvanDialog::Yes)
        return;
    // The POSIX calls below take bytes, so the path is put into the encoding the system uses for
    // file names.
    const QByteArray native = QFile::encodeName(path);
    struct stat status;
    // The mode change moves the file's change time; not another program's
    // change, so a save does not ask about it when it was the only one.
    const bool unchangedBefore = !edit->changedOnDisk();
    // The order matters: chmod builds on the mode that stat has filled in. Only the owner's write
    // bit is added, so 0444 becomes 0644 and 0555 becomes 0755. If either call fails, the editor
    // stays read-only.
    if (::stat(native.constData(), &status) != 0
        || ::chmod(native.constData(), status.st_mode | S_IWUSR) != 0) {
        showError(tr("Cannot make %1 writable.").arg(path));
        return;
    }
    // If the file had already changed on disk, the remembered state is left alone, so that the
    // next save still asks about that change.
    if (unchangedBefore)
        edit->rememberDiskState(edit->fileSize);
    edit->setReadOnlyMode(0, true);
}

void IdeWindow::setDisplayEnabled(bool enabled)
{
    // Repeating the present state does nothing, so the catching up below runs once for each change
    // from off to on.
    if (enabled == displayEnabled())
        return;
    ZorvanWindow::setDisplayEnabled(enabled);
    m_files->setDisplayEnabled(enabled);
    m_help->setDisplayEnabled(enabled);
    if (!enabled)
        return;
    // What editorFocused left out while the display was off is made up for here: the window
    // actions, the selection in the project tree, and the commands and status bar.
    QWidget *current = currentEditor();
    refreshWindowActions(current);
    if (auto *edit = dynamic_cast<Edit *>(current); edit && projectWindow)
        projectWindow->selectFileItem(edit->fileName());
    updateGUI();
}

// --- The Window menu's commands ---

WindowGroup *IdeWindow::commandGroup() const
{
    // The widget with the focus decides when it lies in a group. Otherwise the window's tracked
    // focus widget is tried, and last the main editor group, which may be null. The menu commands
    // below all start from this choice, so they agree on their group.
    if (WindowGroup *group = WindowGroup::of(QApplication::focusWidget()))
        return group;
    if (WindowGroup *group = WindowGroup::of(trackedFocusWidget()))
        return group;
    return mainEditorGroup();
}

QWidget *IdeWindow::commandGroupCurrent() const
{
    const WindowGroup *group = commandGroup();
    return group ? group->currentWindow() : nullptr;
}

void IdeWindow::closeGroupWindows(const QList<QWidget *> &windows)
{
    // Buttons of closed editors go later, so that the button that started
    // the command is not deleted under its own click.
    const bool deferred = WindowGroupButton::deferDeletion;
    // The flag is static, thus shared by the buttons of all groups. The earlier value is put back
    // after closing instead of false, so that a nested call does not end the deferral of the outer
    // one.
    WindowGroupButton::deferDeletion = true;
    closeWindows(windows);
    WindowGroupButton::deferDeletion = deferred;
}

void IdeWindow::windowSwitchPreviousClicked()
{
    const WindowGroup *group = commandGroup();
    // With fewer than two windows there is nothing to switch to, and the index 1 set below would
    // not exist.
    if (!group || group->recentWindows().size() < 2)
        return;
    WindowSelector selector(this);
    selector.setWindows(group->recentWindows());
    // The selector opens on the second entry of the recent list, so accepting at once leaves the
    // first one.
    selector.setCurrentIndex(1);
    selector.exec();
}

void IdeWindow::windowResetLayout()
{
    resetPerspective();
}

void IdeWindow::windowCloseFocused()
{
    // A single window also goes through closeGroupWindows, for the deferred deletion of its
    // button.
    if (QWidget *current = commandGroupCurrent())
        closeGroupWindows({current});
}

void IdeWindow::windowCloseAllClicked()
{
    if (const WindowGroup *group = commandGroup())
        closeGroupWindows(group->editorsInButtonOrder());
}

void IdeWindow::closeAllUneditedWindows()
{
    const WindowGroup *group = commandGroup();
    if (!group)
        return;
    // The windows are collected first and closed in one call, so the group's order is not walked
    // while windows are leaving it. Modified editors and windows that are not an Edit stay open.
    QList<QWidget *> unedited;
    for (QWidget *window : group->editorsInButtonOrder()) {
        Edit *edit = qobject_cast<Edit *>(window);
        if (edit && !edit->modified())
            unedited.append(window);
    }
    closeGroupWindows(unedited);
}

void IdeWindow::closeOtherWindows()
{
    const WindowGroup *group = commandGroup();
    if (!group)
        return;
    QList<QWidget *> others = group->editorsInButtonOrder();
    // Works on a copy of the order; the group itself changes only when the windows close.
    others.removeAll(group->currentWindow());
    closeGroupWindows(others);
}

void IdeWindow::closeAllLeft()
{
    const WindowGroup *group = commandGroup();
    if (!group)
        return;
    const QList<QWidget *> editors = group->editorsInButtonOrder();
    const qsizetype at = editors.indexOf(group->currentWindow());
    // Index 0 has nothing on its left, and -1 means the current window is not among the editors.
    // With the current one at 2, mid(0, 2) closes those at 0 and 1.
    if (at > 0)
        closeGroupWindows(editors.mid(0, at));
}

void IdeWindow::closeAllRight()
{
    const WindowGroup *group = commandGroup();
    if (!group)
        return;
    const QList<QWidget *> editors = group->editorsInButtonOrder();
    const qsizetype at = editors.indexOf(group->currentWindow());
    // The test for -1 is needed because mid(0) would then take every editor. With five editors and
    // the current one at 2, mid(3) closes those at 3 and 4; at the last position the list is empty
    // and nothing closes.
    if (at >= 0)
        closeGroupWindows(editors.mid(at + 1));
}

void IdeWindow::tabsSortAlphabetically()
{
    if (WindowGroup *group = commandGroup())
        group->sortEditorsByCaption();
}

// Makes a command's action on the first request and finds it again by name later, so every menu
// shares one action and the slot is connected once. Only direct children are searched, so a
// like-named action deeper in the window is not taken.
ZorvanAction *IdeWindow::windowCommand(const char *name)
{
    if (auto *existing = findChild<ZorvanAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return existing;
    struct Command
    {
        const char *name;
        const char *text;
        void (IdeWindow::*slot)();
    };
    // The names are the keys that groupWindowMenuActions passes in, so a renamed entry must be
    // changed there too. QT_TR_NOOP only marks the texts for translation, since the table is built
    // once.
    static const Command commands[] = {
        {"WindowSwitchPrevious", QT_TR_NOOP("Previous Window"), &IdeWindow::windowSwitchPreviousClicked},
        {"WindowResetLayout", QT_TR_NOOP("Reset Layout"), &IdeWindow::windowResetLayout},
        {"WindowCloseFocused", QT_TR_NOOP("Close"), &IdeWindow::windowCloseFocused},
        {"WindowCloseAll", QT_TR_NOOP("Close All"), &IdeWindow::windowCloseAllClicked},
        {"WindowCloseUnedited", QT_TR_NOOP("Close All Unedited"), &IdeWindow::closeAllUneditedWindows},
        {"WindowCloseOthers", QT_TR_NOOP("Close All But This"), &IdeWindow::closeOtherWindows},
        {"WindowCloseLeft", QT_TR_NOOP("Close All to the Left"), &IdeWindow::closeAllLeft},
        {"WindowCloseRight", QT_TR_NOOP("Close All to the Right"), &IdeWindow::closeAllRight},
        {"WindowSortTabs", QT_TR_NOOP("Sort Alphabetically"), &IdeWindow::tabsSortAlphabetically},
    };
    for (const Command &command : commands) {
        // The characters are compared, not the pointers: equal string literals need not share an
        // address.
        if (qstrcmp(command.name, name) != 0)
            continue;
        // Translated when the action is made, with the language installed at that moment.
        const QString text = tr(command.text);
        auto *action = new ZorvanAction(text, QIcon(), text, QKeySequence(), this, command.name);
        connect(action, &Q3Action::activated, this, command.slot);
        return action;
    }
    // A name missing from the table gives null, which a list from groupWindowMenuActions would
    // present as a break between entries.
    return nullptr;
}

// The list grows with the kind of window: any window gets Close and Close All But This, an Edit
// also Close All, and a CodeEdit the file commands, the closes by side and the sorting too. Null
// entries stand between the groups, so a caller must test each entry before using it.
QList<QAction *> IdeWindow::groupWindowMenuActions(QWidget *current)
{
    QList<QAction *> actions;
    if (!current)
        return actions;
    actions << windowCommand("WindowCloseFocused") << windowCommand("WindowCloseOthers");
    if (!qobject_cast<Edit *>(current))
        return actions;
    actions << windowCommand("WindowCloseAll");
    if (!qobject_cast<CodeEdit *>(current))
        return actions;
    // Save, Save As, Print, Toggle Read-Only; the two closes by side; sort.
    const auto numbered = [this](int index) -> QAction * { return action(index); };
    actions << nullptr;
    for (int index : {13, 14, 19, 23})
        if (QAction *entry = numbered(index))
            actions << entry;
    actions << nullptr << windowCommand("WindowCloseLeft") << windowCommand("WindowCloseRight")
            << nullptr << windowCommand("WindowSortTabs");
    return actions;
}

QAction *IdeWindow::documentButtonsAction(bool multiple)
{
    // The two choices have names of their own, so each is made once and found again on later
    // calls, as in windowCommand.
    const char *name = multiple ? "WindowMultipleDocumentButtons" : "WindowSingleDocumentButton";
    if (auto *existing = findChild<ZorvanAction *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return existing;
    const QString text = multiple ? tr("Multiple Document Buttons") : tr("Single Document Button");
    auto *action = new ZorvanAction(text, QIcon(), text, QKeySequence(), this, name);
    // The flag is captured by value, because the action outlives this call.
    connect(action, &Q3Action::activated, this, [multiple] {
        setOptionText(environmentOption(&EnvironmentSettings::documentButtons),
                      multiple ? QStringLiteral("1") : QStringLiteral("0"));
    });
    return action;
}
