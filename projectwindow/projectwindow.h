// The project tree window: the solution's items with their source-control
// state, and the refresh loop that brings the states up to date one item at
// a time. What refreshing an item means is installed by the source-control
// services above this level.
#pragma once

#include "projectwindow/vcsrecords.h"

#include <QList>
#include <QMap>
#include <QTimer>
#include <QWidget>

class ProjectItem;
class QAction;
class ZorvanListView;

// The source-control side of the refresh loop.
class ProjectWindowSourceControl
{
public:
    virtual ~ProjectWindowSourceControl() = default;
    virtual bool statusThreadIdle() const = 0;
    virtual void refreshItem(ProjectItem *item) = 0;
    // Both queues ran empty.
    virtual void queuesEmptied() = 0;
};

class ProjectWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectWindow(QWidget *parent = nullptr);
    ~ProjectWindow() override;

    ZorvanListView *tree() const { return m_tree; }
    QTimer *statusRefreshTimer() { return &m_statusRefreshTimer; }
    QTimer *filterTimer() { return &m_filterTimer; }
    QAction *sourceControlFilterAction() const { return m_sourceControlFilterAction; }
    void setSourceControl(ProjectWindowSourceControl *sourceControl)
    {
        m_sourceControl = sourceControl;
    }

    // ORs the flags into the item; the source-control flag queues it once.
    void setRefreshFlags(ProjectItem *item, int flags);
    // Clears the source-control flag: the item leaves the queues (entries
    // whose flag is clear are skipped, so this costs nothing per queue length).
    void unqueue(ProjectItem *item);
    void clearQueues();
    // Called by items as they are deleted.
    void forgetItem(ProjectItem *item);
    bool queuesEmpty() const { return m_refreshNextList.isEmpty() && m_deferredList.isEmpty(); }
    int queuedCount() const { return int(m_refreshNextList.size() + m_deferredList.size()); }
    // The current item unless it is of a kind source control never takes.
    ProjectItem *selectedItem() const;
    // Every project-tree item, depth first.
    QList<ProjectItem *> allItems() const;
    // Enters the item, its siblings and everything below them that stands
    // for a file (solution, file and project-with-path items) under its
    // working-copy path.
    void collectFileItems(ProjectItem *item, QMap<QString, ProjectItem *> &items) const;
    // The named project becomes active; an empty or unknown name activates
    // the first project item of the tree.
    void setActiveProjectByName(const QString &name);
    ProjectItem *activeProject() const { return m_activeProject; }
    // Stores a folder item's dynamic-folder settings and fills the folder
    // from the disk again.
    void setDynamicFolder(ProjectItem *item, const QString &path, const QString &filter,
                          bool recurse, const QString &exclude);

    // Source-control fields of the window.
    bool vcsActive = false;
    RepositoryInformation repository;
    SourceControlLogin login;
    bool loggedIn = false;

public slots:
    void refresh(bool full);
    void refreshNext();

signals:
    void refreshed();

private:
    ZorvanListView *m_tree;
    QTimer m_statusRefreshTimer;
    QTimer m_filterTimer;
    QAction *m_sourceControlFilterAction;
    QList<ProjectItem *> m_refreshNextList;
    QList<ProjectItem *> m_deferredList;
    ProjectWindowSourceControl *m_sourceControl = nullptr;
    ProjectItem *m_activeProject = nullptr;
};

// The one project window, or null in a program without one.
extern ProjectWindow *projectWindow;
