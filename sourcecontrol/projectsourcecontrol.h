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
#include <QSet>

#include <memory>
#include <vector>

class BuildLogItem;
class EnvironmentPropertyValue;
class ProjectItem;
class QTemporaryDir;
class SourceControlActions;
class SourceControlProvider;
class SourceControlStatusThread;

class ProjectSourceControl : public QObject, public ProjectWindowSourceControl
{
    Q_OBJECT
public:
    explicit ProjectSourceControl(ProjectWindow *window);
    ~ProjectSourceControl() override;

    // Asks the registered providers, in order, whether they manage the
    // directory; the first that does is logged in and the tree refreshed.
    void discoverSourceControl(const QByteArray &directory);
    void solutionReloaded(const QString &folder) override;
    void refreshItemSourceControl(ProjectItem *item);
    void updateSourceControlStatus(const QString &path, const SourceControlStatus &record);
    void setItemVcsState(ProjectItem *item, int requested);
    static void clearVcsDetails(ProjectItem *item);
    QString repositoryPath(const QString &path) const;
    QString repositoryUrl(const VcsRecord &record) const;
    ProjectItem *itemForVcsPath(const QString &path) const;
    void refreshSourceControlFile(const Path &file);
    ProjectWindow *window() const { return m_window; }

    // Whether the operation (bits ignored) applies to the item.
    bool isVcsCommandEnabled(int code, const ProjectItem *item) const;
    // The host's action set, not owned; null sets no actions.
    void setActions(SourceControlActions *actions) { m_actions = actions; }
    SourceControlActions *actions() const { return m_actions; }
    void updateSourceControlActions();
    void updateItemSourceControlActions(ProjectItem *item);
    // Runs an operation (code with its bits) over the items, with the
    // confirmation dialog unless the code or the option says immediate.
    void runSourceControlOperation(int code, const QList<ProjectItem *> &items);
    // Folders holding copies fetched for an external compare tool; they
    // stay until the solution closes.
    void keepTemporaryFolder(std::unique_ptr<QTemporaryDir> folder);
    int temporaryFolderCount() const { return int(m_temporaryFolders.size()); }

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
    // The solution closed (the project window calls it): disconnect, forget
    // the provider, repository, login, indexed rows and pending changes.
    void solutionClosed() override;
    // Each runs its dialog modally inside a guard.
    void vcsShowSourceControlExplorer();
    void vcsSwitchBranch();
    void configureSourceControl();
    void disconnectSourceControl();
    void refreshSourceControlStatus();
    // Compare the current item with its repository revision; merge it with
    // the configured merge tool.
    void vcsCompare();
    void vcsMerge();

private:
    void statusQueryFinished(const QByteArray &path);
    void registerPath(ProjectItem *item);
    // The working-copy path a purge gives the row when it turns it unknown;
    // false when the purge makes it not controllable.
    bool purgedPath(ProjectItem *item, QString &path) const;
    // The background status query for a file's path, and its group in the
    // log (a whole-tree refresh starts the query while it purges the rows
    // and opens the group once the purge's group is done).
    void startStatusQuery(const QString &path);
    void openStatusQueryGroup(const QString &path);
    // Sets a status thread of its own for a git provider when the host set
    // none.
    void provideStatusThread(SourceControlProvider *provider);

    ProjectWindow *m_window;
    QHash<QString, QList<ProjectItem *>> m_pathIndex;
    QDateTime m_purgeTime;
    bool m_purgePending = false;
    int m_controlledCount = 0;
    BuildLogItem *m_openQueryGroup = nullptr;
    // The group of the refresh that is pending: its end is reported there,
    // whatever group the log is filling by then.
    BuildLogItem *m_purgeGroup = nullptr;
    // While a file's probe is logged under the refresh's group: that group
    // and the probe's line there, so that the status it brings is logged
    // under it.
    BuildLogItem *m_probeGroup = nullptr;
    int m_probeLine = -1;
    QElapsedTimer m_queryStopwatch;
    SourceControlActions *m_actions = nullptr;
    std::vector<std::unique_ptr<QTemporaryDir>> m_temporaryFolders;
    std::unique_ptr<SourceControlStatusThread> m_ownStatusThread;
    SourceControlProvider *m_ownStatusProvider = nullptr;
    // The rows indexed since the last purge: a row's record gets its path only
    // as it is indexed, so a row here whose record holds the path it has now
    // is indexed under it (a refresh step asks this of every row).
    QSet<const ProjectItem *> m_indexed;
};

// Gathers the items (solution, file and project-with-path) and offers
// them in the confirmation dialog (unless immediate), then runs the provider
// on each checked one. False when nothing was offered, the dialog was
// cancelled, the user stopped the run or the batch's end failed.
bool performSourceControlOperation(ProjectSourceControl *tree, int code,
    const QList<ProjectItem *> &items, EnvironmentPropertyValue *immediate);
// Fetches the revision (the record's repository revision when empty) and
// shows the differences in the built-in dialog or the configured tool.
void compareWithRepository(ProjectSourceControl *tree, ProjectItem *item, const QString &revision);

// Whether path lies in directory (or is it); rest is the part below it, null
// for the directory itself. Both are normalised first; letter case counts,
// as it does in Linux file names.
bool isSubPath(const QString &directory, const QString &path, QString &rest);
