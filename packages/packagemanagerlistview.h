// The package list of the package manager: one row per package record,
// grouped under company rows or flat, narrowed by a filter text with a few
// keywords, a status filter and the legacy option. Clicks and the context
// menu mark packages for actions; markings follow dependencies, uninstall
// links and evaluation editions and ask before they widen or narrow a
// selection.
#pragma once

#include "downloads/downloadinfo.h"
#include "gui/lists/zorvanlistview.h"
#include "packages/packageinfo.h"
#include "packages/packagesystem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class PackageManagerCompanyLogoListViewItem;
class PackageManagerListViewItem;

class PackageManagerListView : public ZorvanListView
{
    Q_OBJECT
public:
    explicit PackageManagerListView(QWidget *parent = nullptr);
    ~PackageManagerListView() override;

    using ZorvanListView::selectAll;

    // The click mode: an action code that clicks toggle, 0 to cycle.
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    bool groupByCompany() const { return m_groupByCompany; }
    QString filterString() const { return m_filterString; }
    // Sets the status filter without filtering again.
    void setStatusFilterState(bool enabled, PackageInfo::PackageStatus status);
    // A marking applied after every rebuild: action code and package names.
    void setPreselection(int action, const QStringList &names);

    void applyFilter(bool selectFirst);
    // The package items that are selected and shown, in list order.
    QList<PackageManagerListViewItem *> selectedPackageItems() const;
    // Every package item, in list order.
    QList<PackageManagerListViewItem *> packageItems() const;
    PackageManagerListViewItem *findPackageItem(const QString &name) const;

    void markForInstall(const QList<PackageManagerListViewItem *> &items);
    void markForDownloadOnly(PackageManagerListViewItem *item);
    void markForRemoval(const QList<PackageManagerListViewItem *> &items);
    void markForReinstall(const QList<PackageManagerListViewItem *> &items);
    void markForUpdate(const QList<PackageManagerListViewItem *> &items);
    void cancelActions(const QList<PackageManagerListViewItem *> &items);
    void cycleAction(PackageManagerListViewItem *item);

    // While a Busy lives the items must stay: a rebuild asked meanwhile runs
    // when the last one ends, and the package system keeps its records.
    class Busy
    {
    public:
        explicit Busy(PackageManagerListView *view);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        PackageManagerListView *m_view;
        std::unique_ptr<PackageSystem::RefreshHold> m_hold;
    };
    bool isBusy() const { return m_busy > 0; }

signals:
    void actionsChanged();

public slots:
    void filterStringChanged(const QString &text);
    void setStatusFilter(PackageInfo::PackageStatus status);
    void clearStatusFilter();
    bool statusFilterEnabled() const { return m_statusFilterEnabled; }
    PackageInfo::PackageStatus statusFilter() const { return m_statusFilter; }
    void setShowLegacyPackages(bool show);
    bool showLegacyPackages() const { return m_showLegacyPackages; }
    // Stored and filters again; no rule reads it.
    void setShowEvaluationAndFullPackages(bool show);
    bool showEvaluationAndFullPackages() const { return m_showEvaluationAndFullPackages; }
    void refresh(bool selectFirst);
    void refresh() { refresh(true); }
    void packageListRefreshDownloadError(const DownloadInfo &download);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &position, int column);
    void mouseButtonClicked(int button, Q3ListViewItem *item, const QPoint &position, int column);
    void doubleClicked(Q3ListViewItem *item, const QPoint &position, int column);
    void installSelected();
    void removeSelected();
    void reinstallSelected();
    void updateSelected();
    void cancelSelected();
    void selectAll();
    void collapseGroup();
    void expandGroup();
    void collapseAllGroups();
    void expandAllGroups();
    void refreshPackageList();
    void headerClicked(int column);

private:
    void dropItems();
    void setItemAction(PackageInfo *package, int action);
    PackageManagerListViewItem *itemOf(const PackageInfo *package) const;
    // Asks the question about the kept packages: Yes gives them yesAction,
    // any other answer gives the item otherAction.
    void settle(PackageManagerListViewItem *item, const QList<PackageInfo *> &kept, const QString &message,
                int yesAction, int otherAction);
    bool visibleByFilter(PackageManagerListViewItem *item, const QStringList &words,
                         const QList<QByteArray> &foldedWords) const;
    void endBusy();

    friend class Busy;

    QString m_filterString;
    bool m_statusFilterEnabled = false;
    bool m_showLegacyPackages = false;
    bool m_showEvaluationAndFullPackages = false;
    PackageInfo::PackageStatus m_statusFilter = PackageInfo::NotInstalled;
    int m_mode = 0;
    bool m_groupByCompany = true;
    int m_preselectAction = 0;
    QStringList m_preselectNames;

    std::vector<PackageManagerListViewItem *> m_items; // creation order
    std::vector<PackageManagerCompanyLogoListViewItem *> m_groups;
    QHash<QString, PackageManagerListViewItem *> m_itemByName;
    int m_busy = 0;
    bool m_rebuildPending = false;
    bool m_rebuildSelectFirst = false;
};
