// The source-control state of the project tree: finds the provider for a
// loaded solution and logs in, keeps every item's record, refreshes the
// records one item at a time (from the provider's ready status or through
// the background query) and applies status results.
#pragma once

#include "foundation/path.h"
#include "projectwindow/projectwindow.h"
#include "projectwindow/vcsrecords.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

class BuildLogItem;
class ProjectItem;

class ProjectSourceControl : public QObject, public ProjectWindowSourceControl
{
    Q_OBJECT
public:
    explicit ProjectSourceControl(ProjectWindow *window);
    ~ProjectSourceControl() override;

    // Asks the registered providers, in order, whether they manage the
    // directory; the first that does is logged in and the tree refreshed.
    void discoverSourceControl(const QByteArray &directory);
    void refreshItemSourceControl(ProjectItem *item);
    void updateSourceControlStatus(const QString &path, const SourceControlStatus &record);
    void setItemVcsState(ProjectItem *item, int requested);
    static void clearVcsDetails(ProjectItem *item);
    QString repositoryPath(const QString &path) const;
    QString repositoryUrl(const VcsRecord &record) const;
    ProjectItem *itemForVcsPath(const QString &path) const;
    void refreshSourceControlFile(const Path &file);

    int controlledCount() const { return m_controlledCount; }
    bool purgePending() const { return m_purgePending; }
    BuildLogItem *openQueryGroup() const { return m_openQueryGroup; }

    bool statusThreadIdle() const override;
    void refreshItem(ProjectItem *item) override { refreshItemSourceControl(item); }
    void queuesEmptied() override;

public slots:
    // A saved file: the provider hears of it when the file is controlled,
    // and the file's items are refreshed.
    void fileSaved(const Path &file);
    // The solution closed: disconnect, forget the running query's group.
    void solutionClosed();
    // Each runs its dialog modally inside a guard.
    void vcsShowSourceControlExplorer();
    void vcsSwitchBranch();
    void configureSourceControl();
    void disconnectSourceControl();
    void refreshSourceControlStatus();

private:
    void statusQueryFinished(const QByteArray &path);
    void registerPath(ProjectItem *item);

    ProjectWindow *m_window;
    QHash<QString, QList<ProjectItem *>> m_pathIndex;
    QDateTime m_purgeTime;
    bool m_purgePending = false;
    int m_controlledCount = 0;
    BuildLogItem *m_openQueryGroup = nullptr;
    QElapsedTimer m_queryStopwatch;
};

// Whether path lies in directory (or is it); rest is the part below it, null
// for the directory itself. Both are normalised first; letter case counts,
// as it does in Linux file names.
bool isSubPath(const QString &directory, const QString &path, QString &rest);
