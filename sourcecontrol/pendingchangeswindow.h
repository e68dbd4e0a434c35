// The tool window of pending changes: every tree item whose record shows a
// local change, a conflict or a newer repository revision, one row per
// working-copy path. Operations run on the selected rows; a double-click
// compares a row's file with the repository.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"
#include "projectwindow/vcsrecords.h"

#include <QHash>
#include <QWidget>

class ProjectItem;
class ProjectSourceControl;
class Q3ListViewItem;
class SourceControlActions;
class ZorvanListView;

class PendingChangesItem : public ZorvanListViewItem
{
public:
    PendingChangesItem(ZorvanListView *view, Q3ListViewItem *after, const VcsRecord &record,
        const QString &repositoryPath);

    const VcsRecord &record() const { return m_record; }
    QString text(int column) const override;
    const QPixmap *pixmap(int column) const override;
    const QPixmap *stateIcon() const;

private:
    VcsRecord m_record; // as it was when the row was made
    QString m_repositoryPath;
};

class PendingChangesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PendingChangesWindow(ProjectSourceControl *tree, QWidget *parent = nullptr);
    ~PendingChangesWindow() override;

    // A changed record: a pending one gains a row when its path has none;
    // one no longer pending loses its row.
    void updateItem(const VcsRecord &record);
    QList<ProjectItem *> selectedProjectItems() const;
    // The solution closed.
    void clear();

    ZorvanListView *list() const { return m_list; }
    SourceControlActions *actions() const { return m_actions; }
    PendingChangesItem *rowFor(const QString &workingCopyPath) const { return m_rows.value(workingCopyPath); }

public slots:
    void listViewDoubleClicked(Q3ListViewItem *item);
    void listViewContextMenuRequested(Q3ListViewItem *item, const QPoint &position, int column);
    void showLog();
    void runVCS(int code);
    void selectAll();
    void selectionChanged();

private:
    ProjectSourceControl *m_tree;
    ZorvanListView *m_list;
    SourceControlActions *m_actions;
    QHash<QString, PendingChangesItem *> m_rows;
    bool m_recountQueued = false;
};

// The one window, null until the host makes it.
extern PendingChangesWindow *pendingChangesWindow;
