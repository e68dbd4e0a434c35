/*
 * Shows the controlled files that have something outstanding, one list row per working copy path,
 * and runs source control operations on the selected ones. Status records arrive through
 * updateItem, which adds or drops rows and keeps a path-to-row map in step with the list.
 * Selection changes lead to a recount of which operations apply, and that enables or disables a
 * set of actions also used by the context menu. A triggered action comes back as an operation code
 * and is passed to the project tree with the project items behind the selected rows. The tree
 * pointer may be null, in which case the list still fills but operations and comparison do
 * nothing.
 */
#include "sourcecontrol/pendingchangeswindow.h"

#include "foundation/path.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanpopupmenu.h"
#include "projectwindow/projectitem.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/sourcecodecontrolmultidialog.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolactions.h"
#include "sourcecontrol/sourcecontrolprovider.h"

#include <QAction>
#include <QTimer>
#include <QTimer>
#include <QVBoxLayout>

// Holds the first window constructed while it was null; a further window does not replace it, and
// only the registered window resets it on destruction.
PendingChangesWindow *pendingChangesWindow = nullptr;

namespace {

// One of these bits is enough to make a controlled file pending; a file whose flags all lie
// outside the mask gets no row.
constexpr int pendingFlags = SourceControlStatus::Modified | SourceControlStatus::UpdateAvailable
    | SourceControlStatus::Conflict | SourceControlStatus::Removed | SourceControlStatus::Added;

} // namespace

PendingChangesItem::PendingChangesItem(ZorvanListView *view, Q3ListViewItem *after,
    const VcsRecord &record, const QString &repositoryPath)
    : ZorvanListViewItem(view, after)
    , m_record(record)
    , m_repositoryPath(repositoryPath)
{
}

QString PendingChangesItem::text(int column) const
{
    switch (column) {
    case 0: return Path(m_record.workingCopyPath).fileName();
    case 1: return m_record.stateText;
    case 2: return m_record.note;
    case 3: return m_repositoryPath;
    default: return QString();
    }
}

// The pointer leads into the row's own record, so it must not be kept after the row is deleted.
const QPixmap *PendingChangesItem::pixmap(int column) const
{
    return column == 0 ? &m_record.pixmap : nullptr;
}

const QPixmap *PendingChangesItem::stateIcon() const
{
    return vcsStateIcon(m_record);
}

PendingChangesWindow::PendingChangesWindow(ProjectSourceControl *tree, QWidget *parent)
    : QWidget(parent)
    , m_tree(tree)
    , m_list(new ZorvanListView(this, "PendingChangesList"))
    , m_actions(new SourceControlActions(this))
{
    setWindowTitle(QStringLiteral("Pending Changes"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->addColumn(QStringLiteral("File"), 160);
    m_list->addColumn(QStringLiteral("State"), 110);
    m_list->addColumn(QStringLiteral("Note"), 160);
    m_list->addColumn(QStringLiteral("Repository Path"));
    m_list->setResizeMode(Q3ListView::LastColumn);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(Q3ListView::Extended);
    // A negative column turns sorting off, so rows stay in the order updateItem appends them.
    m_list->setSorting(-1);
    connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
        &PendingChangesWindow::listViewDoubleClicked);
    connect(m_list, &Q3ListView::contextMenuRequested, this,
        &PendingChangesWindow::listViewContextMenuRequested);
    connect(m_list, qOverload<>(&Q3ListView::selectionChanged), this,
        &PendingChangesWindow::selectionChanged);
    connect(m_actions, &SourceControlActions::operationTriggered, this, &PendingChangesWindow::runVCS);
    if (!pendingChangesWindow)
        pendingChangesWindow = this;
    // No selection signal has come yet, so the actions get their starting state here.
    selectionChanged();
}

PendingChangesWindow::~PendingChangesWindow()
{
    if (pendingChangesWindow == this)
        pendingChangesWindow = nullptr;
}

// The record's path is the key. A record with Modified set adds a row if the path has none; a
// later record for that path with no pending flag removes it, and a path that was not listed is
// left alone.
void PendingChangesWindow::updateItem(const VcsRecord &record)
{
    const bool pending = record.state == VcsRecord::Controlled && (record.flags & pendingFlags);
    auto found = m_rows.find(record.workingCopyPath);
    if (pending) {
        if (found != m_rows.end())
            return;
        auto *row = new PendingChangesItem(m_list, m_list->lastTopLevelItem(), record,
            m_tree ? m_tree->repositoryPath(record.workingCopyPath) : record.workingCopyPath);
        m_rows.insert(record.workingCopyPath, row);
        return;
    }
    if (found == m_rows.end())
        return;
    PendingChangesItem *row = found.value();
    // The map entry goes before the row is deleted, so the map never holds a dangling pointer.
    m_rows.erase(found);
    // Only a selected row changes what the actions apply to, and a status
    // sweep may drop thousands of them: the actions are counted again once,
    // when the sweep has returned to the event loop.
    const bool selected = row->isSelected();
    delete row;
    if (selected && !m_recountQueued) {
        m_recountQueued = true;
        // If three selected rows go in one sweep, the first queues this call and the other two
        // find the flag set, giving one recount. Passing the window as context drops the call if
        // the window is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_recountQueued = false;
            selectionChanged();
        });
    }
}

void PendingChangesWindow::clear()
{
    // Clearing the list deletes the rows, so the map lets go of its pointers first.
    m_rows.clear();
    m_list->clear();
    selectionChanged();
}

// Returns items in list order. A selected row whose path has no project item is skipped, so the
// result can be shorter than the selection.
QList<ProjectItem *> PendingChangesWindow::selectedProjectItems() const
{
    QList<ProjectItem *> items;
    if (!m_tree)
        return items;
    for (Q3ListViewItem *row = m_list->firstChild(); row; row = row->nextSibling()) {
        if (!row->isSelected())
            continue;
        // The cast relies on the list holding only PendingChangesItem rows, the kind updateItem
        // creates.
        if (ProjectItem *item = m_tree->itemForVcsPath(static_cast<PendingChangesItem *>(row)->record().workingCopyPath))
            items.append(item);
    }
    return items;
}

void PendingChangesWindow::selectionChanged()
{
    // The counts start at zero, so without a tree every action ends up disabled.
    std::array<int, 57> counts {};
    if (m_tree)
        SourceControl::countApplicable(*m_tree, selectedProjectItems(), counts);
    for (int code = 0; code < SourceControlActions::operationCodes; ++code)
        if (QAction *action = m_actions->operations[size_t(code)])
            action->setEnabled(counts[size_t(code)] > 0);
}

// The selection is read afresh here, so the operation gets the rows selected now, even if a queued
// recount has not run yet.
void PendingChangesWindow::runVCS(int code)
{
    if (m_tree)
        m_tree->runSourceControlOperation(code, selectedProjectItems());
}

void PendingChangesWindow::selectAll()
{
    m_list->selectAll(true);
}

void PendingChangesWindow::showLog()
{
    SourceControl::instance().showLog();
}

// The menu reuses the window's own actions, so their enabled state carries over and a choice
// reaches runVCS by the usual signal.
void PendingChangesWindow::listViewContextMenuRequested(Q3ListViewItem *, const QPoint &position, int)
{
    ZorvanPopupMenu menu(this);
    auto add = [&](int code) { menu.addAction(m_actions->operations[size_t(code)]); };
    add(SourceControlProvider::Commit);
    add(SourceControlProvider::Update);
    add(SourceControlProvider::Revert);
    menu.addSeparator();
    add(SourceControlProvider::Resolved);
    menu.addSeparator();
    add(SourceControlProvider::Lock);
    add(SourceControlProvider::Unlock);
    menu.addSeparator();
    add(SourceControlProvider::Add);
    add(SourceControlProvider::Remove);
    ZorvanPopupMenu::removeAccels(&menu);
    menu.exec(position);
}

void PendingChangesWindow::listViewDoubleClicked(Q3ListViewItem *item)
{
    // The cast also yields null for a null item, so one test covers both cases.
    auto *row = dynamic_cast<PendingChangesItem *>(item);
    if (!row || !m_tree)
        return;
    ProjectItem *projectItem = m_tree->itemForVcsPath(row->record().workingCopyPath);
    if (!projectItem)
        return;
    // Modified takes precedence: a file flagged Modified and UpdateAvailable passes a null
    // revision, while one flagged only UpdateAvailable passes HEAD.
    const QString revision = row->record().flags & SourceControlStatus::Modified ? QString()
                                                                                 : QStringLiteral("HEAD");
    compareWithRepository(m_tree, projectItem, revision);
}
