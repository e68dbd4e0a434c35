#include "sourcecontrol/projectsourcecontrol.h"

#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listviewitem.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/projectelement.h"
#include "projectwindow/projectitem.h"
#include "mainwindow/zorvanwindow.h"
#include "sourcecontrol/gitprovider.h"
#include "sourcecontrol/pendingchangeswindow.h"
#include "sourcecontrol/sourcecodecontrolexplorer.h"
#include "sourcecontrol/sourcecodecontrolsettingsdialog.h"
#include "sourcecontrol/sourcecodecontrolswitchbranchdialog.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolprovider.h"
#include "sourcecontrol/vcsguard.h"

#include <QAction>
#include <QFile>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace {

SourceControl &control()
{
    return SourceControl::instance();
}

SourceControlProvider *currentProvider()
{
    return control().registry.currentProvider();
}

QString normaliseFolderPath(QString text)
{
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    if (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The group, when the log still holds it as one of its top-level rows (a
// cleared log has deleted it); else null.
BuildLogItem *heldTopLevelGroup(BuildLog *log, BuildLogItem *group)
{
    if (!group)
        return nullptr;
    for (Q3ListViewItem *item = log->listView()->firstChild(); item; item = item->nextSibling())
        if (item == group)
            return group;
    return nullptr;
}

} // namespace

namespace {

// The part of path below dir (a folder already passed through
// normaliseFolderPath), read in place unless the path has doubled slashes,
// since this runs for every row of the tree on each refresh: empty when
// path is dir itself, null when path lies outside it.
QStringView subPathView(const QString &dir, const QString &path, QString &normalised)
{
    QStringView full(path);
    if (path.contains(QLatin1String("//"))) {
        normalised = normaliseFolderPath(path);
        full = normalised;
    } else {
        if (full.startsWith(QLatin1Char('/')))
            full = full.mid(1);
        if (full.endsWith(QLatin1Char('/')))
            full.chop(1);
    }
    if (full == dir)
        return QStringView(u"");
    if (full.size() > dir.size() && full.startsWith(dir) && full[dir.size()] == QLatin1Char('/'))
        return full.mid(dir.size() + 1);
    return QStringView();
}

// Whether path lies in dir; rest is what lies below it (null for dir
// itself).
bool isSubPathOfFolder(const QString &dir, const QString &path, QString &rest)
{
    QString normalised;
    const QStringView below = subPathView(dir, path, normalised);
    if (below.isNull())
        return false;
    rest = below.isEmpty() ? QString() : below.toString();
    return true;
}

// The repository root as isSubPathOfFolder wants it, made again only when
// the root changes.
const QString &normalisedRoot(const QByteArray &root)
{
    static QByteArray madeFrom;
    static QString normalised;
    if (root != madeFrom || (normalised.isNull() && !root.isNull())) {
        madeFrom = root;
        normalised = normaliseFolderPath(QString::fromLocal8Bit(root));
    }
    return normalised;
}

// A status text as a string. Most are empty, and the revisions are mostly
// the same from one file to the next: those share the previous string
// instead of converting (and keeping) a copy per file.
class StatusText
{
public:
    QString operator()(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return QString();
        if (bytes != m_bytes) {
            m_bytes = bytes;
            m_text = QString::fromLocal8Bit(bytes);
        }
        return m_text;
    }

private:
    QByteArray m_bytes;
    QString m_text;
};

// Whether the row already shows "unknown" under the working-copy path it
// has now, indexed there.
bool showsUnknownState(ProjectItem *item, bool vcsActive, const QByteArray &root,
                       const QSet<const ProjectItem *> &indexed)
{
    if (!vcsActive || item->vcs().state != VcsRecord::Unknown)
        return false;
    QString normalised;
    const QString path = item->getPath().toString();
    const QStringView rest = subPathView(normalisedRoot(root), path, normalised);
    return !rest.isNull() && rest == item->vcs().workingCopyPath && indexed.contains(item);
}

// The VCS lock for one refresh step that reads the status cache while the
// status thread is idle. A VcsGuard would wait for that thread and stop and
// start the refresh timer again around every row; here the timer is left
// as it is, and only made due when it is not.
class StepLock
{
public:
    explicit StepLock(QTimer *timer)
        : m_timer(timer)
    {
        SourceControl &control = SourceControl::instance();
        control.mutex().lock();
        ++control.guardDepth;
        control.lockHeld = true;
    }
    ~StepLock()
    {
        SourceControl &control = SourceControl::instance();
        if (!m_timer->isActive())
            m_timer->start(0);
        control.mutex().unlock();
        control.lockHeld = --control.guardDepth > 0;
    }
    StepLock(const StepLock &) = delete;
    StepLock &operator=(const StepLock &) = delete;

private:
    QTimer *m_timer;
};

} // namespace

bool isSubPath(const QString &directory, const QString &path, QString &rest)
{
    return isSubPathOfFolder(normaliseFolderPath(directory), path, rest);
}

ProjectSourceControl::ProjectSourceControl(ProjectWindow *window)
    : QObject(window)
    , m_window(window)
{
    window->setSourceControl(this);
    connect(&control(), &SourceControl::statusQueryFinished, this,
        &ProjectSourceControl::statusQueryFinished);
}

ProjectSourceControl::~ProjectSourceControl()
{
    if (m_window)
        m_window->setSourceControl(nullptr);
    if (control().statusThread == m_ownStatusThread.get())
        control().statusThread = nullptr;
}

void ProjectSourceControl::provideStatusThread(SourceControlProvider *provider)
{
    // The host's own thread is never replaced.
    SourceControl &shared = control();
    if (shared.statusThread && shared.statusThread != m_ownStatusThread.get())
        return;
    if (m_ownStatusThread && m_ownStatusProvider == provider) {
        shared.statusThread = m_ownStatusThread.get();
        return;
    }
    if (shared.statusThread == m_ownStatusThread.get())
        shared.statusThread = nullptr;
    m_ownStatusThread.reset();
    m_ownStatusProvider = nullptr;
    // Without a status thread a git working copy's statuses would never
    // arrive: git's query is what fills the provider's cache.
    if (auto *git = dynamic_cast<GitProvider *>(provider)) {
        m_ownStatusThread = std::make_unique<GitStatusThread>(git);
        m_ownStatusProvider = provider;
        shared.statusThread = m_ownStatusThread.get();
    }
}

bool ProjectSourceControl::statusThreadIdle() const
{
    return control().statusThreadIdle;
}

// ---- discovery and login ----

void ProjectSourceControl::solutionReloaded(const QString &folder)
{
    discoverSourceControl(QFile::encodeName(folder));
}

void ProjectSourceControl::discoverSourceControl(const QByteArray &directory)
{
    if (m_window->vcsActive)
        return;
    SourceControlRegistry &registry = control().registry;
    registry.setCurrent(-1);
    for (int i = 0; i < registry.registrations().size(); ++i) {
        SourceControlProvider *provider = registry.registrations()[i].provider;
        if (provider && provider->detect(directory, m_window->repository)) {
            registry.setCurrent(i);
            break;
        }
    }
    SourceControlProvider *provider = registry.currentProvider();
    if (!m_window->loggedIn) {
        m_window->loggedIn = provider && provider->restoreLogin(m_window->login);
        if (!m_window->loggedIn)
            m_window->login = SourceControlLogin();
    }
    // A failed login leaves source control off without a message.
    if (provider && provider->login(m_window->login, m_window->repository)) {
        m_window->vcsActive = true;
        provideStatusThread(provider);
        refreshSourceControlStatus();
    }
}

void ProjectSourceControl::configureSourceControl()
{
    SourceControlProvider *provider = currentProvider();
    if (!provider)
        return;
    const SourceControlRegistration *registration = control().registry.current();
    for (;;) {
        SourceCodeControlSettingsDialog dialog(
            m_window, registration ? registration->name : QString(), m_window->login);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const SourceControlLogin login = dialog.enteredLogin();
        QMutexLocker locker(&control().mutex());
        if (provider->login(login, m_window->repository)) {
            m_window->login = login;
            m_window->loggedIn = true;
            return;
        }
        locker.unlock();
        showSourceControlError(provider);
    }
}

void ProjectSourceControl::vcsShowSourceControlExplorer()
{
    VcsGuard guard;
    SourceCodeControlExplorer explorer(
        m_window, QStringLiteral("Repository Explorer"), currentProvider(), false);
    explorer.exec();
}

void ProjectSourceControl::vcsSwitchBranch()
{
    VcsGuard guard;
    SourceCodeControlSwitchBranchDialog dialog(mainWindow, currentProvider());
    dialog.exec();
}

void ProjectSourceControl::fileSaved(const Path &file)
{
    SourceControlProvider *provider = currentProvider();
    if (!provider || !m_window->vcsActive)
        return;
    QList<ProjectItem *> controlled;
    for (ProjectItem *item : m_window->allItems())
        if (item->vcs().state == VcsRecord::Controlled && item->getPath() == file)
            controlled.append(item);
    if (controlled.isEmpty())
        return;
    {
        VcsGuard guard;
        if (!provider->fileSaved(controlled.first()->vcs().workingCopyPath.toLocal8Bit())) {
            guard.release();
            showSourceControlError(provider);
        }
    }
    for (ProjectItem *item : std::as_const(controlled))
        m_window->setRefreshFlags(item, ProjectItem::SourceControlRefresh);
}

void ProjectSourceControl::solutionClosed()
{
    {
        VcsGuard guard;
        if (m_window->vcsActive) {
            if (SourceControlProvider *provider = currentProvider())
                provider->disconnect();
        }
        // Nothing of this solution's source control may serve the next one:
        // it is looked for again when that one opens.
        m_window->vcsActive = false;
        m_window->loggedIn = false;
        m_window->login = SourceControlLogin();
        m_window->repository = RepositoryInformation();
        control().registry.setCurrent(-1);
        // The thread serves one provider; the next solution may have another.
        if (control().statusThread == m_ownStatusThread.get())
            control().statusThread = nullptr;
        m_ownStatusThread.reset();
        m_ownStatusProvider = nullptr;
    }
    // The rows indexed here went with the tree.
    m_pathIndex.clear();
    m_indexed.clear();
    m_controlledCount = 0;
    m_purgePending = false;
    m_purgeGroup = nullptr;
    m_probeGroup = nullptr;
    m_probeLine = -1;
    m_openQueryGroup = nullptr;
    control().statusThreadIdle = true;
    m_temporaryFolders.clear();
    if (pendingChangesWindow)
        pendingChangesWindow->clear();
}

void ProjectSourceControl::keepTemporaryFolder(std::unique_ptr<QTemporaryDir> folder)
{
    m_temporaryFolders.push_back(std::move(folder));
}

void ProjectSourceControl::disconnectSourceControl()
{
    if (!m_window->vcsActive)
        return;
    {
        QMutexLocker locker(&control().mutex());
        if (SourceControlProvider *provider = currentProvider())
            provider->disconnect();
    }
    m_window->vcsActive = false;
    m_window->loggedIn = false;
    m_window->login = SourceControlLogin();
    refreshSourceControlStatus();
}

// ---- refreshing ----

void ProjectSourceControl::refreshSourceControlStatus()
{
    m_openQueryGroup = nullptr;
    control().statusThreadIdle = true;
    SourceControlProvider *provider = currentProvider();
    // The status query is started for the first row the purge turns
    // unknown, before anything else: clearing the log, indexing and purging
    // every row all happen while git runs. The rows wait for its end as
    // they did, and its group in the log still follows the purge's.
    const bool queryEarly = provider && m_window->vcsActive && !control().lockHeld
        && control().statusThread;
    QString queriedPath;
    bool queried = false;
    if (queryEarly) {
        VcsGuard guard;
        provider->purgeStatus();
        for (Q3ListViewItemIterator it(m_window->tree()); *it; ++it) {
            auto *item = dynamic_cast<ProjectItem *>(*it);
            if (item && purgedPath(item, queriedPath)) {
                queried = true;
                startStatusQuery(queriedPath);
                break;
            }
        }
    }
    BuildLog *log = control().log();
    log->clear();
    log->beginGroup(QStringLiteral("Purging current source control status"), 0x4000);
    m_purgeGroup = log->groupItem();
    m_purgeTime = BuildLog::now();
    m_purgePending = true;
    m_controlledCount = 0;
    m_window->clearQueues();
    m_pathIndex.clear();
    m_indexed.clear();
    const QList<ProjectItem *> items = m_window->allItems();
    m_pathIndex.reserve(items.size());
    m_indexed.reserve(items.size());
    QAction *filter = m_window->sourceControlFilterAction();
    if (!m_window->vcsActive)
        filter->setChecked(false);
    filter->setEnabled(m_window->vcsActive);
    if (provider && !queryEarly) {
        VcsGuard guard;
        provider->purgeStatus();
    }
    for (ProjectItem *item : items) {
        setItemVcsState(item, VcsRecord::Unknown);
        m_window->setRefreshFlags(item, ProjectItem::SourceControlRefresh);
    }
    log->endGroup(QString(), QString());
    if (queried)
        openStatusQueryGroup(queriedPath);
    m_window->refresh(false);
}

void ProjectSourceControl::registerPath(ProjectItem *item)
{
    QList<ProjectItem *> &items = m_pathIndex[item->vcs().workingCopyPath];
    if (!items.contains(item))
        items.append(item);
    m_indexed.insert(item);
}

bool ProjectSourceControl::purgedPath(ProjectItem *item, QString &path) const
{
    const int kind = item->kind();
    if (!m_window->vcsActive
        || !(kind == ProjectItem::SolutionKind || kind == ProjectItem::FileKind
             || (kind == ProjectItem::ProjectKind && item->hasPath())))
        return false;
    QString rest;
    if (!isSubPathOfFolder(normalisedRoot(m_window->repository.root), item->getPath().toString(),
            rest))
        return false;
    path = rest.isNull() ? QStringLiteral("") : rest;
    return true;
}

void ProjectSourceControl::setItemVcsState(ProjectItem *item, int requested)
{
    VcsRecord &record = item->editVcs();
    const int kind = item->kind();
    int state = VcsRecord::NotControllable;
    if (kind == ProjectItem::SolutionKind || kind == ProjectItem::FileKind
        || (kind == ProjectItem::ProjectKind && item->hasPath()))
        state = m_window->vcsActive ? requested : VcsRecord::NotControllable;
    record.state = state;

    if (requested == VcsRecord::Unknown && m_window->vcsActive
        && state != VcsRecord::NotControllable) {
        QString rest;
        if (!isSubPathOfFolder(normalisedRoot(m_window->repository.root),
                item->getPath().toString(), rest)) {
            record.state = VcsRecord::NotControllable;
            record.workingCopyPath = QString();
        } else {
            record.workingCopyPath = rest.isNull() ? QStringLiteral("") : rest;
            registerPath(item);
        }
    }

    // The record's picture is what the pending-changes window shows, and only
    // controlled records reach it; working it out takes the row's file type.
    if (record.state == VcsRecord::Controlled) {
        if (kind == ProjectItem::SolutionKind)
            record.pixmap = *solutionPixmap();
        else {
            // The row's picture is worked out from its file type: ask once.
            const QPixmap *picture = kind == ProjectItem::FileKind
                    || (kind == ProjectItem::ProjectKind && item->hasPath())
                ? item->pixmap(0)
                : nullptr;
            record.pixmap = picture ? *picture : *documentPixmap();
        }
    }

    int badge = 0;
    switch (record.state) {
    case VcsRecord::NotControllable:
        record.stateText = QStringLiteral("Not Controllable");
        clearVcsDetails(item);
        break;
    case VcsRecord::Unknown:
        record.stateText = QStringLiteral("Unknown at Present");
        clearVcsDetails(item);
        item->setPixmap(ProjectItem::sourceControlColumn, *vcsBusyPixmap());
        break;
    case VcsRecord::NotControlled:
        record.stateText = QStringLiteral("Not Controlled");
        clearVcsDetails(item);
        break;
    default: {
        const int flags = record.flags;
        record.stateText = flags & SourceControlStatus::Modified ? QStringLiteral("Modified")
            : flags & SourceControlStatus::UpdateAvailable       ? QStringLiteral("Update Available")
            : flags & SourceControlStatus::Added                 ? QStringLiteral("Added")
            : flags & SourceControlStatus::Removed               ? QStringLiteral("Removed")
                                                                 : QStringLiteral("Clean");
        badge = flags & SourceControlStatus::Conflict ? 1
            : flags & SourceControlStatus::Modified   ? 2
            : flags & SourceControlStatus::UpdateAvailable ? 13
                                                           : 0;
        const QPixmap *icon = flags & SourceControlStatus::UpdateAvailable ? vcsUpdateAvailablePixmap()
            : flags & SourceControlStatus::Modified                       ? vcsLocalChangePixmap()
                                                                          : vcsInRepositoryPixmap();
        item->setPixmap(ProjectItem::sourceControlColumn, *icon);
        break;
    }
    }
    item->setColumnIcon(ProjectItem::sourceControlColumn, badge);
    item->setText(ProjectItem::sourceControlColumn, record.stateText);
    item->repaint();
    if (pendingChangesWindow)
        pendingChangesWindow->updateItem(record);
}

void ProjectSourceControl::clearVcsDetails(ProjectItem *item)
{
    VcsRecord &record = item->editVcs();
    record.flags = 0;
    record.baseRevision = QString();
    record.repositoryRevision = QString();
    record.note = QString();
    record.detail = QString();
}

void ProjectSourceControl::refreshItemSourceControl(ProjectItem *item)
{
    m_window->unqueue(item);
    if (!(item->refreshFlags) && !m_window->statusRefreshTimer()->isActive())
        m_window->statusRefreshTimer()->start(0);
    // A whole-tree refresh has just put every row in this state; setting it
    // again (picture, texts, repaint, the pending-changes row) was a third of
    // the refresh's own time.
    if (!showsUnknownState(item, m_window->vcsActive, m_window->repository.root, m_indexed))
        setItemVcsState(item, VcsRecord::Unknown);
    SourceControlProvider *provider = currentProvider();
    if (item->vcs().state == VcsRecord::Unknown && m_window->vcsActive && provider) {
        const QString path = item->vcs().workingCopyPath;
        BuildLog *log = control().log();
        if (control().lockHeld) {
            log->addNote(QStringLiteral("VCS lock held when refreshing ") + path);
            m_window->setRefreshFlags(item, ProjectItem::SourceControlRefresh);
            return;
        }
        // With the status thread idle nothing needs waiting for: the light
        // lock does. Otherwise the guard waits for the thread's end.
        std::optional<StepLock> stepLock;
        std::optional<VcsGuard> guard;
        if (control().statusThreadIdle)
            stepLock.emplace(m_window->statusRefreshTimer());
        else
            guard.emplace();
        const QByteArray localPath = path.toLocal8Bit();
        // One look-up: the cache answers false, and leaves the record alone,
        // when it holds no results.
        SourceControlStatus status;
        if (provider->status(localPath, &status)) {
            const QString probing = QStringLiteral("Probing VCS successful for ") + path;
            if (BuildLogItem *refreshGroup = heldTopLevelGroup(log, m_purgeGroup)) {
                // During a refresh the probes go under that refresh's group,
                // which keeps them as lines until it is opened: one row of
                // the log for the whole sweep, rather than one or two for
                // each file.
                m_probeGroup = refreshGroup;
                m_probeLine = refreshGroup->beginKeptGroup(-1, probing, 0x4000);
                updateSourceControlStatus(path, status);
                refreshGroup->endKeptGroup(m_probeLine);
                m_probeGroup = nullptr;
                m_probeLine = -1;
            } else {
                log->beginGroup(probing, 0x4000);
                updateSourceControlStatus(path, status);
                log->endGroup(QString(), QString());
            }
        } else if (control().statusThreadIdle && control().statusThread) {
            // Starting the query takes the full guard.
            stepLock.reset();
            guard.emplace();
            openStatusQueryGroup(path);
            startStatusQuery(path);
        } else {
            log->addNote(QStringLiteral("VCS thread is busy when refreshing ") + path);
            m_window->setRefreshFlags(item, ProjectItem::SourceControlRefresh);
        }
    }
    if (m_window->sourceControlFilterAction()->isChecked())
        m_window->filterTimer()->start(100);
}

void ProjectSourceControl::startStatusQuery(const QString &path)
{
    control().statusThreadIdle = false;
    m_queryStopwatch.restart();
    control().statusThread->start(path.toLocal8Bit());
}

void ProjectSourceControl::openStatusQueryGroup(const QString &path)
{
    BuildLog *log = control().log();
    m_openQueryGroup = log->beginGroup(log->groupItem(),
        QStringLiteral("Launching background VCS status query in ")
            + repositoryPath(path.left(std::max<qsizetype>(path.lastIndexOf('/'), 0))),
        0x24000);
}

void ProjectSourceControl::statusQueryFinished(const QByteArray &path)
{
    // The queried path's results; the others are ready from the cache as
    // their refresh steps come.
    SourceControlProvider *provider = currentProvider();
    SourceControlStatus status;
    if (provider && provider->status(path, &status))
        updateSourceControlStatus(QString::fromLocal8Bit(path), status);
    if (m_openQueryGroup)
        control().log()->endGroup(m_openQueryGroup, QString(), QString());
    m_openQueryGroup = nullptr;
    control().statusThreadIdle = true;
    m_window->statusRefreshTimer()->start(0);
}

void ProjectSourceControl::updateSourceControlStatus(
    const QString &path, const SourceControlStatus &status)
{
    const QList<ProjectItem *> items = m_pathIndex.value(path);
    for (ProjectItem *item : items) {
        if (item->vcs().state == VcsRecord::NotControllable)
            continue;
        if (status.flags & SourceControlStatus::Controlled) {
            VcsRecord &record = item->editVcs();
            record.flags = status.flags;
            static StatusText detail, baseRevision, repositoryRevision, note;
            record.detail = detail(status.detail);
            record.baseRevision = baseRevision(status.baseRevision);
            record.repositoryRevision = repositoryRevision(status.repositoryRevision);
            record.note = note(status.note);
            ++m_controlledCount;
            setItemVcsState(item, VcsRecord::Controlled);
        } else {
            setItemVcsState(item, VcsRecord::NotControlled);
        }
        m_window->unqueue(item);
        if (!item->refreshFlags && !m_window->statusRefreshTimer()->isActive())
            m_window->statusRefreshTimer()->start(0);
        Q3ListViewItem *owner = item;
        while (auto *projectItem = dynamic_cast<ProjectItem *>(owner)) {
            if (projectItem->kind() == ProjectItem::ProjectKind || !owner->parent())
                break;
            if (!dynamic_cast<ProjectItem *>(owner->parent()))
                break;
            owner = owner->parent();
        }
        BuildLog *log = control().log();
        // Made in one go: joined a part at a time, the text grew (and was
        // copied) three times for each file.
        const QString where = repositoryPath(path);
        const QString ownerText = owner->text(0);
        static constexpr QStringView updatingFor = u"Updating status for ";
        static constexpr QStringView in = u" in ";
        QString updating;
        updating.reserve(updatingFor.size() + where.size() + in.size() + ownerText.size());
        updating.append(updatingFor).append(where).append(in).append(ownerText);
        if (m_probeGroup) {
            m_probeGroup->endKeptGroup(m_probeGroup->beginKeptGroup(m_probeLine, updating, 0));
        } else {
            log->beginGroup(updating, 0);
            log->endGroup(QString(), QString());
        }
    }
}

void ProjectSourceControl::queuesEmptied()
{
    if (!m_purgePending || !control().statusThreadIdle)
        return;
    m_purgePending = false;
    BuildLog *log = control().log();
    // The refresh's group, while the log still holds it (it is a top-level
    // item: the refresh cleared the log before making it); else the top level.
    BuildLogItem *asked = heldTopLevelGroup(log, m_purgeGroup);
    m_purgeGroup = nullptr;
    BuildLogItem *const filling = log->groupItem();
    log->setGroupItem(asked);
    log->addSuccess(QStringLiteral("Source control information is now up to date"), 0x1026000,
        m_purgeTime, m_controlledCount);
    log->setGroupItem(filling);
}

// ---- queries ----

QString ProjectSourceControl::repositoryPath(const QString &path) const
{
    const QByteArray inRepository = m_window->repository.pathInRepository;
    if (!inRepository.isEmpty())
        return QString::fromLocal8Bit(inRepository) + QLatin1Char('/') + path;
    return path;
}

QString ProjectSourceControl::repositoryUrl(const VcsRecord &record) const
{
    QString url = QString::fromLocal8Bit(m_window->repository.location);
    if (!m_window->repository.pathInRepository.isEmpty())
        url += QLatin1Char('/') + QString::fromLocal8Bit(m_window->repository.pathInRepository);
    return url + QLatin1Char('/') + record.workingCopyPath;
}

ProjectItem *ProjectSourceControl::itemForVcsPath(const QString &path) const
{
    const QList<ProjectItem *> items = m_pathIndex.value(path);
    return items.isEmpty() ? nullptr : items.first();
}

void ProjectSourceControl::refreshSourceControlFile(const Path &file)
{
    for (ProjectItem *item : m_window->allItems()) {
        if (item->vcs().state != VcsRecord::Controlled)
            continue;
        const bool same = item->element()
            ? item->element()->equalsFileName(file, QStringLiteral("Common"))
            : item->getPath() == file;
        if (same)
            m_window->setRefreshFlags(item, ProjectItem::SourceControlRefresh);
    }
}
