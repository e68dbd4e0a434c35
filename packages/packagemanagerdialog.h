// The package manager: a wizard in which the user marks packages for
// actions, checks the plan, watches the downloads, removals and
// installations, and reads the results. An update or reinstall installs
// over the old version in one step, so a failed one keeps the old version;
// a failure of one package never stops the others.
#pragma once

#include "downloads/downloadinfo.h"
#include "gui/zorvanwizard.h"

#include <QSet>
#include <QStringList>

class PackageInfo;
class PackageManagerListView;
class PackageManagerListViewItem;
class PackageManagerPackagesWidget;
class PackageManagerProgressWidget;
class PackageManagerSummaryWidget;

class PackageManagerDialog : public ZorvanWizard
{
    Q_OBJECT
public:
    explicit PackageManagerDialog(QWidget *parent = nullptr);
    ~PackageManagerDialog() override;

    PackageManagerPackagesWidget *packagesPage() const { return m_packagesPage; }
    PackageManagerSummaryWidget *summaryPage() const { return m_summaryPage; }
    PackageManagerProgressWidget *progressPage() const { return m_progressPage; }
    PackageManagerSummaryWidget *finishedPage() const { return m_finishedPage; }
    PackageManagerListView *listView() const;

    // Preparation before exec().
    void setMode(int action);
    void setOptionMenu(int option);
    bool hasVisiblePackages() const;
    void selectPackages(const QStringList &names);
    void selectPackageNames(const QList<PackageInfo *> &packages);
    void updatePackage(const QString &name);
    void markAllForUpdate();
    void preselectPackages(int action, const QStringList &names);

    // The actions of the marked packages, in list order, as lists under
    // their headings; with results each entry tells how it went.
    QString actionsSummaryHtml(bool withResults) const;
    // "%1.%2 %3B/sec": bytes per second in K or M units with one decimal.
    static QString rateText(qint64 bytes, qint64 milliseconds);

public slots:
    void setDownloadProgress(const DownloadInfo &download);
    void setPackageProgress(int total, int done);
    void pageSelected(const QString &title);
    void reject() override;
    void actionsChanged();

private:
    void setPageTitle(QWidget *page, const QString &title);
    void showSummary();
    void runPageWork();
    bool analyse();
    void download();
    void remove();
    void install();
    void showFinished();
    void processEvents();
    QList<PackageManagerListViewItem *> itemsWithStep(int step) const;

    PackageManagerPackagesWidget *m_packagesPage;
    PackageManagerSummaryWidget *m_summaryPage;
    PackageManagerProgressWidget *m_progressPage;
    PackageManagerSummaryWidget *m_finishedPage;
    bool m_cancelled = false;
    int m_removeCount = 0;
    int m_downloadCount = 0;
    int m_installCount = 0;
    bool m_analyseRemovals = true;
    int m_downloadsFinished = 0;
    int m_progressBase = 0;
    qint64 m_downloadStart = -1;
    qint64 m_lastRateDisplay = 0;
    bool m_working = false;
    QSet<const PackageManagerListViewItem *> m_endedDownloads;
};
