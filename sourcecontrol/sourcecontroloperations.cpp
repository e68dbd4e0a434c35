// Which operations apply to a tree item, the actions that follow from it,
// and running an operation over items.
#include "sourcecontrol/projectsourcecontrol.h"

#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "projectwindow/projectitem.h"
#include "settings/environmentpropertyvalue.h"
#include "sourcecontrol/sourcecodecontrolmultidialog.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolactions.h"
#include "sourcecontrol/sourcecontrolprovider.h"
#include "sourcecontrol/vcsguard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

namespace {

// Strips the recursive and immediate bits: 0x35 & 0xf is 5, Add.
constexpr int operationMask = 0xf;

// A project counts only when it has a path of its own; other kinds merely hold items and are
// skipped themselves, though gatherBelow still looks below them.
bool isFileLike(const ProjectItem *item)
{
    const int kind = item->kind();
    return kind == ProjectItem::SolutionKind || kind == ProjectItem::FileKind
        || (kind == ProjectItem::ProjectKind && item->hasPath());
}

// The item (when it stands for a file) and every such item below it, by
// working-copy path.
void gatherBelow(const ProjectWindow *window, ProjectItem *item, QMap<QString, ProjectItem *> &items)
{
    // The path is the key, so a file reached twice is kept once, and values() later gives the
    // items in path order.
    if (isFileLike(item))
        items.insert(item->vcs().workingCopyPath, item);
    if (auto *child = dynamic_cast<ProjectItem *>(item->firstChild()))
        window->collectFileItems(child, items);
}

// Accepts null because the operations array has empty slots for codes that name no operation.
void enable(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

// A missing option counts as false. "Yes" and "1" must match exactly, "true" in any case; all
// other texts are false.
bool optionIsTrue(const EnvironmentPropertyValue *value)
{
    if (!value)
        return false;
    const QString text = value->value();
    return text == QLatin1String("Yes") || text == QLatin1String("1")
        || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Decides from the item's stored record and asks the provider only whether it supports locking, so
// it reflects the last status received. Bits in the code are ignored: 0x20 and 0x30 get the same
// answer as 0, Commit.
bool ProjectSourceControl::isVcsCommandEnabled(int code, const ProjectItem *item) const
{
    if (!m_window->vcsActive || !item)
        return false;
    const int operation = code & operationMask;
    const VcsRecord &record = item->vcs();
    // An uncontrolled item can only be added, and only if its file exists on disk.
    if (record.state == VcsRecord::NotControlled)
        return operation == SourceControlProvider::Add && item->getPath().exists();
    if (record.state != VcsRecord::Controlled)
        return false;
    const int flags = record.flags;
    SourceControlProvider *provider = SourceControl::instance().registry.currentProvider();
    const bool locking = provider && provider->supportsLocking();
    switch (operation) {
    case SourceControlProvider::Commit:
        // A conflict blocks the commit even when a bit of the mask is set; it has to be resolved
        // first.
        return !(flags & SourceControlStatus::Conflict) && (flags & 0x64);
    case SourceControlProvider::Update:
        return flags & SourceControlStatus::UpdateAvailable;
    case SourceControlProvider::Revert:
        // Unlike Commit, this has no separate test for a conflict, and its mask has the bit 0x10
        // in addition.
        return flags & 0x74;
    case SourceControlProvider::Lock:
        return locking && !(flags & SourceControlStatus::Locked);
    case SourceControlProvider::Unlock:
        return locking && (flags & SourceControlStatus::Locked);
    case SourceControlProvider::Add:
        return false;
    case SourceControlProvider::Remove:
        // A file with local modifications can't be removed, so its changes aren't lost that way.
        return !(flags & SourceControlStatus::Modified);
    case SourceControlProvider::Resolved:
        return flags & SourceControlStatus::Conflict;
    case SourceControlProvider::Get:
        return true;
    default:
        return false;
    }
}

// Switches everything off first and then turns on what the selection allows.
// updateItemSourceControlActions relies on this order for commands 5 to 7, which it enables but
// does not disable.
void ProjectSourceControl::updateSourceControlActions()
{
    if (!m_actions)
        return;
    ProjectItem *item = m_window->selectedItem();
    for (QAction *action : m_actions->operations)
        enable(action, false);
    const bool active = m_window->vcsActive;
    // Counts left from an earlier selection are taken out of the recursive texts here; with an
    // item selected, updateItemSourceControlActions does this itself.
    if (!item || !active)
        for (int code = 0x10; code < SourceControlActions::operationCodes; ++code)
            if (code & SourceControlProvider::Recursive)
                SourceControlActions::setMenuTextWithName(m_actions->operations[size_t(code)], QString());
    enable(m_actions->provider, SourceControl::instance().registry.currentProvider() != nullptr);
    enable(m_actions->commands[8], active);
    enable(m_actions->commands[1], active && item);
    enable(m_actions->commands[2], active && item);
    enable(m_actions->commands[4], active);
    for (int i : { 5, 6, 7 })
        enable(m_actions->commands[size_t(i)], false);
    if (active && item)
        updateItemSourceControlActions(item);
}

void ProjectSourceControl::updateItemSourceControlActions(ProjectItem *item)
{
    if (!m_actions || !item)
        return;
    auto &operations = m_actions->operations;
    // The plain and the immediate action of an operation are always enabled alike; they differ
    // only in whether the dialog is shown.
    for (int code = 0; code <= 8; ++code) {
        const bool enabled = isVcsCommandEnabled(code, item);
        enable(operations[size_t(code)], enabled);
        enable(operations[size_t(code | SourceControlProvider::Immediate)], enabled);
    }
    // All counts are cleared before new ones are set. The loop at the end writes a text only for n
    // above 0, so an operation that no longer applies would otherwise keep its old count.
    for (int code = 0x10; code < SourceControlActions::operationCodes; ++code)
        if (code & SourceControlProvider::Recursive)
            SourceControlActions::setMenuTextWithName(operations[size_t(code)], QString());
    const VcsRecord &record = item->vcs();
    // Command 7 needs a configured merge tool as well as a modified file.
    if (record.flags & SourceControlStatus::Modified) {
        enable(m_actions->commands[6], true);
        enable(m_actions->commands[7],
            !SourceControl::instance().mergeCommandOption()->toStringList().isEmpty());
    }
    if (record.state == VcsRecord::Controlled)
        enable(m_actions->commands[5], true);

    QMap<QString, ProjectItem *> gathered;
    gatherBelow(m_window, item, gathered);
    std::array<int, 57> counts;
    SourceControl::countApplicable(*this, gathered.values(), counts);
    // Both recursive forms share one count. If Commit applies to 3 of the gathered items, code
    // 0x10 reads "Commit... (3 files)" and code 0x30 reads "Commit (3 files)"; with none, both are
    // disabled and show no count.
    for (int code = 0; code <= 8; ++code) {
        const int n = counts[size_t(code)];
        for (int bits : { 0x10, 0x30 }) {
            QAction *action = operations[size_t(code | bits)];
            enable(action, n > 0);
            if (n > 0)
                SourceControlActions::setMenuTextWithName(action,
                    n == 1 ? QStringLiteral("(1 file)") : QStringLiteral("(%1 files)").arg(n));
        }
    }
}

// Widens a recursive selection to the files below it, runs the operation and refreshes the window
// whatever the result. An empty selection ends it before any dialog or log entry.
void ProjectSourceControl::runSourceControlOperation(int code, const QList<ProjectItem *> &items)
{
    EnvironmentPropertyValue *setting = SourceControl::instance().immediateSetting(code);
    QList<ProjectItem *> list = items;
    if (code & SourceControlProvider::Recursive) {
        // One map serves all selected items, so a file chosen together with its parent is handled
        // once.
        QMap<QString, ProjectItem *> byPath;
        for (ProjectItem *item : items)
            if (item)
                gatherBelow(m_window, item, byPath);
        list = byPath.values();
    }
    // Without the recursive bit the caller's list arrives unfiltered and may hold nulls, which the
    // operation would dereference.
    list.removeAll(nullptr);
    if (list.isEmpty())
        return;
    performSourceControlOperation(this, code, list, setting);
    m_window->refresh(false);
}

// Collects the applicable items as dialog rows, asks the user unless told not to, then runs the
// provider over the checked rows as one batch. False means nothing to do, cancelled, stopped, or a
// failed batch end; a single failure that the user passes over still gives true. The guard is held
// throughout, including while the dialog is open.
bool performSourceControlOperation(ProjectSourceControl *tree, int code,
    const QList<ProjectItem *> &items, EnvironmentPropertyValue *immediate)
{
    VcsGuard guard;
    SourceControl &control = SourceControl::instance();
    SourceControlProvider *provider = control.registry.currentProvider();
    ProjectWindow *window = tree->window();
    // Read before the next line strips the bits from the code.
    const bool immediateBit = code & SourceControlProvider::Immediate;
    code &= operationMask;
    const QString name = sourceControlOperationName(code);
    BuildLog *log = control.log();

    // Made even if it will not be shown, because its rows and its comment field drive the run
    // below.
    SourceCodeControlMultiDialog dialog(mainWindow, code, immediate != nullptr, tree);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    log->beginGroup(QStringLiteral("Add items for ") + name, 0x24000);
    QList<SourceCodeControlMultiDialogCheckBoxItem *> rows;
    for (ProjectItem *item : items) {
        // Items the operation doesn't apply to get no row, so a mixed selection is narrowed
        // instead of refused.
        if (!tree->isVcsCommandEnabled(code, item))
            continue;
        auto *row = new SourceCodeControlMultiDialogCheckBoxItem(dialog.list(),
            rows.isEmpty() ? nullptr : rows.last(), item,
            tree->repositoryPath(item->vcs().workingCopyPath));
        // Items not visible in the tree start unchecked. If the dialog is skipped they stay so,
        // and the loop below passes over them.
        row->setChecked(item->isVisible());
        rows.append(row);
    }
    log->endGroup(QString(), QString());
    QApplication::restoreOverrideCursor();

    // The provider is used without further checks after this point.
    if (rows.isEmpty() || !provider) {
        log->beginGroup(name + QStringLiteral(" complete"), 0x1400000);
        log->endGroup(QStringLiteral("Nothing to do"), QString());
        return false;
    }

    // Either the immediate bit or a true option skips the dialog.
    if (!immediateBit && !optionIsTrue(immediate)) {
        if (dialog.exec() != QDialog::Accepted) {
            log->addMessage(name + QStringLiteral(" cancelled"), 0x6c00000);
            return false;
        }
        // The box asks whether to show the dialog again, the option whether to skip it, so the
        // answer is inverted: checked stores "No", unchecked "Yes". Cancelling returned above and
        // leaves the option alone.
        if (immediate && dialog.showAgainCheckBox())
            immediate->setValue(dialog.showAgainCheckBox()->isChecked() ? QStringLiteral("No")
                                                                       : QStringLiteral("Yes"));
    }

    // Line breaks and runs of blanks become single blanks. Only Commit and Lock pass the comment
    // on.
    const QByteArray comment = dialog.commentEdit()
        ? dialog.commentEdit()->text().simplified().toLocal8Bit()
        : QByteArray();
    BuildLogItem *group = log->beginGroup(QStringLiteral("Performing ") + name, 0);
    if (group)
        group->setTotal(int(rows.size()));
    // Paired with the one endBatch after the loop, which is also reached when the user stops
    // midway; a return from inside the loop would leave the batch open.
    provider->beginBatch();
    bool stopped = false;
    for (int index = 0; index < rows.size() && !stopped; ++index) {
        if (group) {
            // The index counts unchecked rows too, in line with the total set from rows.size().
            group->setDone(index);
            log->updateGroupStatistics(group);
            group->repaint();
        }
        // At rows 199, 399 and so on, pending events are handled so that the window can repaint.
        // User input is held back, so no click can start another command in the middle of the
        // batch.
        if (index % 200 == 199)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        SourceCodeControlMultiDialogCheckBoxItem *row = rows[index];
        if (!row->isChecked())
            continue;
        ProjectItem *item = row->projectItem();
        const QByteArray path = item->vcs().workingCopyPath.toLocal8Bit();
        bool ok = false;
        switch (code) {
        case SourceControlProvider::Commit: ok = provider->commit(path, comment); break;
        case SourceControlProvider::Update: ok = provider->update(path); break;
        case SourceControlProvider::Revert: ok = provider->revert(path); break;
        case SourceControlProvider::Lock: ok = provider->lock(path, comment); break;
        case SourceControlProvider::Unlock: ok = provider->unlock(path); break;
        case SourceControlProvider::Add: ok = provider->add(path); break;
        case SourceControlProvider::Remove: ok = provider->remove(path); break;
        case SourceControlProvider::Resolved: ok = provider->resolved(path); break;
        // Get makes the same provider call as Update; the two differ in when isVcsCommandEnabled
        // allows them.
        case SourceControlProvider::Get: ok = provider->update(path); break;
        default: break;
        }
        if (ok)
            continue;
        // The provider's texts are escaped so that a "<" in them is shown and not read as markup.
        const QString message = QStringLiteral("Command:\n\n")
            + QString::fromLocal8Bit(provider->lastCommand()).toHtmlEscaped()
            + QStringLiteral("\n\nReturned:\n\n")
            + QString::fromLocal8Bit(provider->lastError()).toHtmlEscaped();
        const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
            name + QStringLiteral(" failed on ") + item->getPath().toString(), message, 1, 0x302);
        // Cancel ends the loop, any other answer goes on to the next row. Rows already handled are
        // not undone here.
        if (answer == ZorvanDialog::Cancel)
            stopped = true;
    }
    if (group)
        group->setDone(int(rows.size()));
    log->endGroup(QString(), QString());

    bool result = !stopped;
    // Called before the outcome is logged, because a failed end overrides it: the log then shows
    // the failure and the result is false, even if each single call succeeded.
    if (provider->endBatch()) {
        if (stopped) {
            log->addMessage(name + QStringLiteral(" cancelled"), 0x6c00000);
        } else {
            log->beginGroup(name + QStringLiteral(" complete"), 0x1400000);
            log->endGroup(QString(), QString());
        }
    } else {
        log->beginGroup(name + QStringLiteral(" post-multi failed"), 0x6c00000);
        log->endGroup(QString::fromLocal8Bit(provider->lastCommand()) + QStringLiteral(" returned ")
                + QString::fromLocal8Bit(provider->lastError()),
            QString());
        result = false;
    }
    // All checked rows are flagged, including those that failed or were not reached after a stop,
    // since their state may have changed too.
    for (SourceCodeControlMultiDialogCheckBoxItem *row : std::as_const(rows))
        if (row->isChecked())
            window->setRefreshFlags(row->projectItem(), ProjectItem::SourceControlRefresh);
    // With a zero timeout the refresh comes from the event loop and not from within this call,
    // once all the rows have been flagged.
    window->statusRefreshTimer()->start(0);
    return result;
}
