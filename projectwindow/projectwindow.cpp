#include "projectwindow/projectwindow.h"

#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listviewitem.h"
#include "project/projectsystem.h"
#include "projectwindow/projectitem.h"

#include <QAction>
#include <QBoxLayout>
#include <QElapsedTimer>

ProjectWindow *projectWindow = nullptr;

ProjectWindow::ProjectWindow(QWidget *parent)
    : QWidget(parent)
    , m_tree(new ZorvanListView(this, "project-window-tree"))
    , m_sourceControlFilterAction(new QAction(QStringLiteral("Source Control Filter"), this))
{
    if (!projectWindow)
        projectWindow = this;
    m_tree->addColumn(QStringLiteral("Name"), 240);
    m_tree->addColumn(QStringLiteral("Size"), 60);
    m_tree->addColumn(QStringLiteral("Date"), 80);
    m_tree->addColumn(QStringLiteral("Source Control"), 120);
    m_tree->setSorting(-1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_sourceControlFilterAction->setCheckable(true);
    m_statusRefreshTimer.setSingleShot(true);
    m_filterTimer.setSingleShot(true);
    connect(&m_statusRefreshTimer, &QTimer::timeout, this, &ProjectWindow::refreshNext);
}

ProjectWindow::~ProjectWindow()
{
    // Items go with the tree; none must reach a half-destroyed window.
    m_refreshNextList.clear();
    m_deferredList.clear();
    if (projectWindow == this)
        projectWindow = nullptr;
}

void ProjectWindow::setRefreshFlags(ProjectItem *item, int flags)
{
    if (!item)
        return;
    const bool queued = item->refreshFlags & ProjectItem::SourceControlRefresh;
    item->refreshFlags |= flags;
    if ((flags & ProjectItem::SourceControlRefresh) && !queued) {
        m_deferredList.append(item);
        ++item->queuedEntries;
        m_statusRefreshTimer.start(0);
    }
}

void ProjectWindow::unqueue(ProjectItem *item)
{
    item->refreshFlags &= ~ProjectItem::SourceControlRefresh;
}

void ProjectWindow::clearQueues()
{
    for (ProjectItem *item : std::as_const(m_refreshNextList)) {
        item->refreshFlags &= ~ProjectItem::SourceControlRefresh;
        item->queuedEntries = 0;
    }
    for (ProjectItem *item : std::as_const(m_deferredList)) {
        item->refreshFlags &= ~ProjectItem::SourceControlRefresh;
        item->queuedEntries = 0;
    }
    m_refreshNextList.clear();
    m_deferredList.clear();
}

void ProjectWindow::forgetItem(ProjectItem *item)
{
    if (m_activeProject == item)
        m_activeProject = nullptr;
    m_refreshNextList.removeAll(item);
    m_deferredList.removeAll(item);
    item->queuedEntries = 0;
}

ProjectItem *ProjectWindow::selectedItem() const
{
    return dynamic_cast<ProjectItem *>(m_tree->currentItem());
}

QList<ProjectItem *> ProjectWindow::allItems() const
{
    QList<ProjectItem *> items;
    for (Q3ListViewItemIterator it(m_tree); *it; ++it)
        if (auto *item = dynamic_cast<ProjectItem *>(*it))
            items.append(item);
    return items;
}

void ProjectWindow::collectFileItems(ProjectItem *item, QMap<QString, ProjectItem *> &items) const
{
    for (Q3ListViewItem *sibling = item; sibling; sibling = sibling->nextSibling()) {
        auto *projectItem = dynamic_cast<ProjectItem *>(sibling);
        if (!projectItem)
            continue;
        const int kind = projectItem->kind();
        if (kind == ProjectItem::SolutionItem || kind == ProjectItem::FileItem
            || (kind == ProjectItem::ProjectKind && projectItem->hasPath()))
            items.insert(projectItem->vcs.workingCopyPath, projectItem);
        if (auto *child = dynamic_cast<ProjectItem *>(sibling->firstChild()))
            collectFileItems(child, items);
    }
}

void ProjectWindow::setActiveProjectByName(const QString &name)
{
    ProjectItem *first = nullptr;
    for (ProjectItem *item : allItems()) {
        if (item->kind() != ProjectItem::ProjectKind)
            continue;
        if (!first)
            first = item;
        if (!name.isEmpty() && item->text(0) == name) {
            m_activeProject = item;
            return;
        }
    }
    m_activeProject = first;
}

void ProjectWindow::refresh(bool)
{
    emit refreshed();
}

void ProjectWindow::refreshNext()
{
    if (!m_sourceControl)
        return;
    QElapsedTimer slice;
    slice.start();
    // Slices of 500 ms keep the window responsive during a long refresh.
    while (!queuesEmpty()) {
        if (!m_sourceControl->statusThreadIdle())
            return; // the query's end starts the timer again
        if (slice.elapsed() >= 500) {
            m_statusRefreshTimer.start(0);
            return;
        }
        if (m_refreshNextList.isEmpty())
            m_refreshNextList.swap(m_deferredList);
        ProjectItem *item = m_refreshNextList.takeFirst();
        --item->queuedEntries;
        if (item->refreshFlags & ProjectItem::SourceControlRefresh)
            m_sourceControl->refreshItem(item);
    }
    if (m_sourceControl->statusThreadIdle())
        m_sourceControl->queuesEmptied();
}

void ProjectWindow::setDynamicFolder(ProjectItem *item, const QString &path,
                                     const QString &filter, bool recurse,
                                     const QString &exclude)
{
    // The tree does not show a folder's files yet, so storing the settings
    // in the model is all there is to do.
    if (item && projectSystem)
        projectSystem->setDynamicFolder(item->element(), path, filter, recurse, exclude);
}
