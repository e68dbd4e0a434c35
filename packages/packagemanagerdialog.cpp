/*
 * Turns the actions marked in the package list into downloads, removals and installations, and
 * reports on each. Wizard page changes drive it: selecting a page calls pageSelected, which fills
 * the summary or runs the whole work on the Progress page. The work runs inside that call and
 * processes events as it goes, so download reports, progress signals and Cancel arrive in the
 * middle of its loops. The phases share the rows: m_steps says what is to be done, and a text in
 * m_errorText makes later phases skip the row. m_cancelled ends every loop at its next check.
 */
#include "packages/packagemanagerdialog.h"

#include "downloads/downloadclock.h"
#include "downloads/downloadswindow.h"
#include "foundation/debugprint.h"
#include "foundation/hexception.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanprogressbar.h"
#include "packages/packageinstaller.h"
#include "packages/packagemanagerlistview.h"
#include "packages/packagemanagerlistviewitem.h"
#include "packages/packagemanagerpackageswidget.h"
#include "packages/packagemanagerprogresswidget.h"
#include "packages/packagemanagersummarywidget.h"
#include "packages/packagesystem.h"
#include "settings/environmentpropertyvalue.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace {

using Item = PackageManagerListViewItem;

// Compared word for word with the error text of a finished download, so it has to stay equal to
// what the downloads report.
const QString Md5Failed = QStringLiteral("MD5 verification failed");

// The result is a set of bits, so one row can take part in several phases. Update and Reinstall
// carry RemoveStep although remove() passes them over: the bit makes analyse() look for changed
// files in the version being replaced. An action not listed gives 0, which keeps the row out of
// every phase.
int stepsOf(int action)
{
    switch (action) {
    case Item::Install: return Item::DownloadStep | Item::InstallStep;
    case Item::DownloadOnly: return Item::DownloadStep;
    case Item::Remove: return Item::RemoveStep;
    case Item::Reinstall:
    case Item::Update: return Item::DownloadStep | Item::RemoveStep | Item::InstallStep;
    default: return 0;
    }
}

// Title and the version the row shows, as text inside HTML.
QString titleAndVersion(const Item *item)
{
    const PackageInfo *package = item->package();
    return (package->title + QLatin1Char(' ') + package->currentVersion().toString()).toHtmlEscaped();
}

// An empty m_errorText is the only sign of success, so each phase that fails has to leave a text
// there. The text is escaped because it may hold file names or messages with HTML characters.
QString resultHtml(const Item *item)
{
    if (item->m_errorText.isEmpty())
        return QStringLiteral(" : <b>OK</b>");
    return QStringLiteral(" : <font color=\"#ff0000\"><b>ERROR</b> - ") + item->m_errorText.toHtmlEscaped()
            + QStringLiteral("</font>");
}

qint64 now()
{
    return DownloadClock::instance()->milliseconds();
}

} // namespace

PackageManagerDialog::PackageManagerDialog(QWidget *parent)
    : ZorvanWizard(parent, "Package Manager", true, "Package Manager Dialog", QSize(800, 600))
{
    setCaption(QStringLiteral("Package Manager"));
    m_packagesPage = new PackageManagerPackagesWidget(this);
    m_summaryPage = new PackageManagerSummaryWidget(this);
    m_progressPage = new PackageManagerProgressWidget(this);
    m_finishedPage = new PackageManagerSummaryWidget(this);
    // pageSelected tells the pages apart by these titles, so a title changed here must be changed
    // there too.
    addPage(m_packagesPage, QStringLiteral("Select Packages"));
    addPage(m_summaryPage, QStringLiteral("Summary"));
    addPage(m_progressPage, QStringLiteral("Progress"));
    addPage(m_finishedPage, QStringLiteral("Finished"));
    setNextEnabled(m_packagesPage, false);
    // Next shows from the start, disabled until a package is marked, so
    // that the way on is in sight while the user picks.
    setNextShownWhileDisabled(m_packagesPage, true);
    // The Progress page offers neither Next nor Back, because the work is running while it shows;
    // runPageWork moves on by itself. The Finished page can only be finished, since going back
    // would lead into work already done.
    setNextEnabled(m_progressPage, false);
    setBackEnabled(m_progressPage, false);
    setFinishEnabled(m_finishedPage, true);
    setNextEnabled(m_finishedPage, false);
    setBackEnabled(m_finishedPage, false);

    connect(listView(), &PackageManagerListView::actionsChanged, this, &PackageManagerDialog::actionsChanged);
    connect(this, &ZorvanWizard::selected, this, &PackageManagerDialog::pageSelected);
    if (packageSystem) {
        connect(packageSystem, &PackageSystem::packageListChanged, m_packagesPage,
                &PackageManagerPackagesWidget::refresh);
        connect(packageSystem, &PackageSystem::progress, this, &PackageManagerDialog::setPackageProgress);
    }
}

PackageManagerDialog::~PackageManagerDialog() = default;

PackageManagerListView *PackageManagerDialog::listView() const
{
    return m_packagesPage->listView();
}

// ---- preparation ----

void PackageManagerDialog::setMode(int action)
{
    listView()->setMode(action);
}

// The same number picks the menu entry and, cast to PackageStatus, the list's filter, so the
// menu's options must keep the values of that enumeration.
void PackageManagerDialog::setOptionMenu(int option)
{
    m_packagesPage->setOptionMenu(option);
    listView()->setStatusFilterState(true, PackageInfo::PackageStatus(option));
    listView()->applyFilter(true);
}

bool PackageManagerDialog::hasVisiblePackages() const
{
    const QList<Item *> items = listView()->packageItems();
    return std::any_of(items.begin(), items.end(), [](const Item *item) { return item->isVisible(); });
}

// Names without a row are skipped. The wizard jumps to the summary only when at least one name was
// found; otherwise it stays on its present page with nothing selected. The first row found becomes
// the selected one.
void PackageManagerDialog::selectPackages(const QStringList &names)
{
    Item *first = nullptr;
    for (const QString &name : names) {
        Item *item = listView()->findPackageItem(name);
        if (!item)
            continue;
        listView()->markForInstall({ item });
        if (!first)
            first = item;
    }
    if (!first)
        return;
    listView()->setSelected(first, true);
    listView()->ensureItemVisible(first);
    showPage(m_summaryPage);
}

void PackageManagerDialog::selectPackageNames(const QList<PackageInfo *> &packages)
{
    QStringList names;
    for (const PackageInfo *package : packages)
        names.append(package->name);
    selectPackages(names);
}

void PackageManagerDialog::updatePackage(const QString &name)
{
    Item *item = listView()->findPackageItem(name);
    if (!item)
        return;
    listView()->markForUpdate({ item });
    listView()->setSelected(item, true);
    listView()->ensureItemVisible(item);
    showPage(m_summaryPage);
}

void PackageManagerDialog::markAllForUpdate()
{
    listView()->markForUpdate(listView()->packageItems());
}

void PackageManagerDialog::preselectPackages(int action, const QStringList &names)
{
    listView()->setPreselection(action, names);
    // Queued, so the refresh runs only when control is back in the event loop, after the caller
    // has finished preparing the dialog. The page is the receiver, so the call is dropped if the
    // page is destroyed first.
    QMetaObject::invokeMethod(m_packagesPage, &PackageManagerPackagesWidget::refresh, Qt::QueuedConnection);
}

// ---- pages ----

void PackageManagerDialog::actionsChanged()
{
    const QList<Item *> items = listView()->packageItems();
    // Next depends on all rows, not just the one that changed: clearing one mark must not disable
    // it while another row still has an action.
    setNextEnabled(m_packagesPage, std::any_of(items.begin(), items.end(),
                                               [](const Item *item) { return item->action() != Item::NoAction; }));
}

void PackageManagerDialog::setPageTitle(QWidget *page, const QString &title)
{
    setTitle(page, title);
}

void PackageManagerDialog::pageSelected(const QString &title)
{
    if (title == QLatin1String("Select Packages")) {
        // The summary page may still carry the title "Modified Files" from an earlier pass. Since
        // the marks can change here, the title is put back and the next run has to look for
        // changed files again.
        setPageTitle(m_summaryPage, QStringLiteral("Summary"));
        m_analyseRemovals = true;
    } else if (title == QLatin1String("Summary")) {
        showSummary();
    } else if (title == QLatin1String("Modified Files")) {
        // The user has now seen the list of changed files. Clearing the flag lets the next entry
        // into Progress go straight to the work; otherwise analyse() would show the same list
        // again and the wizard would never get past it.
        m_analyseRemovals = false;
    } else if (title == QLatin1String("Progress")) {
        // Returns only when the work has ended, was cancelled or has turned back to show the
        // changed files.
        runPageWork();
    } else if (title == QLatin1String("Finished")) {
        m_finishedPage->headingLabel()->setText(QStringLiteral("<p>The installation has finished:</p>"));
        m_finishedPage->setHtml(actionsSummaryHtml(true));
        listView()->refresh(true);
    }
}

void PackageManagerDialog::showSummary()
{
    // The counts start from zero and the steps are set anew on each visit, so going back and
    // changing marks leaves nothing behind. One Install and one Update give 2 downloads, 1 removal
    // and 2 installations. The work phases size their progress bars by these counts and do not
    // count again.
    m_removeCount = m_downloadCount = m_installCount = 0;
    for (Item *item : listView()->packageItems()) {
        item->m_steps = stepsOf(item->action());
        m_downloadCount += (item->m_steps & Item::DownloadStep) ? 1 : 0;
        m_removeCount += (item->m_steps & Item::RemoveStep) ? 1 : 0;
        m_installCount += (item->m_steps & Item::InstallStep) ? 1 : 0;
    }
    const bool any = m_removeCount || m_downloadCount || m_installCount;
    setNextEnabled(m_summaryPage, any);
    if (any) {
        m_summaryPage->headingLabel()->setText(
                QStringLiteral("<p>The package manager will carry out the following actions:</p>"));
        m_summaryPage->setHtml(actionsSummaryHtml(false));
        m_summaryPage->trailingLabel()->setText(
                QStringLiteral("<p>Click the <b>Next</b> button to proceed, the <b>Back</b> button to change "
                               "selection or the <b>Cancel</b> button to terminate the installation.</p>"));
    } else {
        m_summaryPage->headingLabel()->setText(QStringLiteral("<p>No actions have been selected.</p>"));
        m_summaryPage->setHtml(QString());
        m_summaryPage->trailingLabel()->setText(
                QStringLiteral("<p>Click the <b>Back</b> button to change selection or the <b>Cancel</b> button to "
                               "terminate the installation.</p>"));
    }
}

QString PackageManagerDialog::actionsSummaryHtml(bool withResults) const
{
    // The enumerators index both headings and lists, and their order is the order of the sections
    // in the text. A new entry needs its heading at the same position.
    enum { DownloadAndInstall, DownloadOnly, InstallOnly, Update, Remove, Reinstall, ListCount };
    static const char *const headings[ListCount] = { "<p>Download and install:<ul>", "<p>Download:<ul>",
                                                     "<p>Install:<ul>",             "<p>Download and update:<ul>",
                                                     "<p>Remove:<ul>",              "<p>Reinstall:<ul>" };
    QString lists[ListCount];
    for (const Item *item : listView()->packageItems()) {
        int list;
        switch (item->action()) {
        case Item::Install: list = (item->m_steps & Item::DownloadStep) ? DownloadAndInstall : InstallOnly; break;
        case Item::DownloadOnly: list = DownloadOnly; break;
        case Item::Update: list = Update; break;
        case Item::Remove: list = Remove; break;
        case Item::Reinstall: list = Reinstall; break;
        // Leaves the switch and goes on with the next row, so list is never used without a value.
        default: continue;
        }
        lists[list] += QStringLiteral("<li>") + titleAndVersion(item) + (withResults ? resultHtml(item) : QString())
                + QStringLiteral("</li>");
    }
    QString html;
    for (int i = 0; i < ListCount; ++i) {
        if (!lists[i].isEmpty())
            html += QLatin1String(headings[i]) + lists[i] + QStringLiteral("</ul></p>");
    }
    return html;
}

// Gives the rows in list order, as pointers to the live items. They stay valid during the work
// because runPageWork holds the list's Busy guard.
QList<Item *> PackageManagerDialog::itemsWithStep(int step) const
{
    QList<Item *> result;
    for (Item *item : listView()->packageItems()) {
        if (item->m_steps & step)
            result.append(item);
    }
    return result;
}

// Lets the window repaint and the Cancel button work between two packages. reject() can run inside
// this call, so callers test m_cancelled right after it.
void PackageManagerDialog::processEvents()
{
    QCoreApplication::processEvents();
}

void PackageManagerDialog::runPageWork()
{
    // The items and their records must stay while the work refers to them:
    // a catalogue refresh asked meanwhile waits for the end.
    PackageManagerListView::Busy busy(listView());
    // From here on setDownloadProgress accepts reports; outside the work it ignores them.
    m_working = true;
    // A true from analyse() does not have to mean Cancel: the wizard may be back on the summary
    // page to show the changed files. In both cases nothing has been downloaded or removed yet,
    // and the Finished page must not appear.
    const bool stopped = analyse() || m_cancelled;
    if (!stopped) {
        download();
        if (!m_cancelled)
            remove();
        if (!m_cancelled)
            install();
    }
    // Cleared before the Finished page is shown, so a late download report can no longer touch the
    // rows or the bar.
    m_working = false;
    if (!stopped && !m_cancelled)
        showPage(m_finishedPage);
}

// Collects the changed files of all packages with RemoveStep into one report. Returns true when
// the run must stop here, either because the user cancelled or because the report is now on show;
// false lets the work go on.
bool PackageManagerDialog::analyse()
{
    if (!m_analyseRemovals || m_removeCount == 0)
        return false;
    ZorvanProgressBar *bar = m_progressPage->progressBar();
    bar->reset();
    bar->setTotalSteps(m_removeCount);
    QString report;
    int done = 0;
    for (Item *item : itemsWithStep(Item::RemoveStep)) {
        if (!item->m_errorText.isEmpty())
            continue;
        const PackageInfo *package = item->package();
        m_progressPage->stepLabel()->setText(QStringLiteral("Analysing ") + package->title.toHtmlEscaped());
        const QStringList files = package->modifiedFiles();
        bar->setProgress(++done);
        if (!files.isEmpty()) {
            report += QStringLiteral("<p><b>") + package->title.toHtmlEscaped() + QStringLiteral("</b></p><ul>");
            for (const QString &file : files)
                report += QStringLiteral("<li>") + file.toHtmlEscaped() + QStringLiteral("</li>");
            report += QStringLiteral("</ul>");
        }
        processEvents();
        if (m_cancelled)
            return true;
    }
    if (report.isEmpty())
        return false;
    // The summary page is reused for the report. Its title has to be set before showPage, because
    // pageSelected recognises the report by that title and then clears m_analyseRemovals. Next
    // leads to Progress again, and this time the work goes through.
    setPageTitle(m_summaryPage, QStringLiteral("Modified Files"));
    m_summaryPage->headingLabel()->setText(QStringLiteral("The following modified files will be kept:"));
    m_summaryPage->setHtml(report);
    showPage(m_summaryPage);
    return true;
}

void PackageManagerDialog::download()
{
    if (m_downloadCount == 0)
        return;
    m_progressPage->stepLabel()->setText(QStringLiteral("Downloading Packages"));
    m_downloadsFinished = 0;
    m_endedDownloads.clear();
    m_downloadStart = now();
    m_lastRateDisplay = 0;
    m_progressPage->rateLabel()->clear();
    ZorvanProgressBar *bar = m_progressPage->progressBar();
    bar->reset();
    // Each download counts for 100 units, so the bar's position is simply the sum of the rows'
    // percentages: three downloads at 100, 50 and 0 stand at 150 of 300.
    bar->setTotalSteps(m_downloadCount * 100);
    const bool refuseWithoutChecksum = packageSystem && packageSystem->verifyDownloadsOption()->toBool();
    const QString folder = packageSystem ? packageSystem->packagesDirectory + QStringLiteral("/downloads") : QString();
    for (Item *item : itemsWithStep(Item::DownloadStep)) {
        const PackageInfo *package = item->package();
        // Clears what an earlier run left, so that old bytes and percentages do not enter the new
        // sums.
        item->m_download = nullptr;
        item->m_downloadPercent = 0;
        QString failure;
        if (package->md5.isEmpty() && refuseWithoutChecksum) {
            failure = QStringLiteral("No checksum for package");
        } else if (DownloadsWindow *window = DownloadsWindow::instance(); window && packageSystem) {
            // The row travels along as user data and comes back in each report, which is how
            // setDownloadProgress finds it. The checksum goes along too; a mismatch comes back as
            // the download's error text.
            item->m_download = window->download(QUrl(packageSystem->packagesUrl() + QLatin1Char('/') + package->fileName),
                                                folder, item, 5, this, SLOT(setDownloadProgress(DownloadInfo)),
                                                nullptr, nullptr, nullptr, nullptr, QString(), package->md5);
            if (!item->m_download)
                failure = QStringLiteral("Cannot download package (the download could not be started)");
        } else {
            failure = QStringLiteral("Cannot download package (there is no downloads window)");
        }
        // A download that never starts ends here, so that nothing waits for it.
        if (!failure.isEmpty()) {
            // Counted as ended with its full 100 units, so the bar can still reach its end. Being
            // in m_endedDownloads, the row cannot be counted a second time by a later report. The
            // error text keeps install() away from it.
            m_endedDownloads.insert(item);
            item->m_errorText = failure;
            item->m_downloadPercent = 100;
            ++m_downloadsFinished;
        }
    }
    // The counter and the cancel flag are changed only by handlers that run inside processEvents,
    // so each pass tests them afresh. WaitForMoreEvents lets the thread sleep until something
    // arrives instead of spinning.
    while (m_downloadsFinished < m_downloadCount && !m_cancelled)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void PackageManagerDialog::setDownloadProgress(const DownloadInfo &download)
{
    // Reports of downloads started by an earlier run, or arriving after the
    // work ended, refer to rows that may be gone.
    if (!m_working)
        return;
    const QList<Item *> downloading = itemsWithStep(Item::DownloadStep);
    // The pointer may be stale, so it is only compared with the current rows and not followed
    // before it is found among them. A report for another row still redraws the overall progress
    // below.
    auto *item = static_cast<Item *>(download.userData);
    if (!downloading.contains(item))
        item = nullptr;
    // A second final report for the same row would raise m_downloadsFinished twice and end the
    // wait while another download is still running.
    if (item && !m_endedDownloads.contains(item)) {
        if (download.finished) {
            m_endedDownloads.insert(item);
            item->m_downloadPercent = 100;
            const QString path = download.path.toString();
            if (download.errorText == Md5Failed) {
                if (DebugPrint::enabled(4))
                    debugPrintf(nullptr, 1, "Incorrect MD5 sum for %s (expected %s)", qPrintable(path),
                                qPrintable(item->package()->md5));
                item->m_errorText = Md5Failed;
            } else if (!download.errorText.isEmpty()) {
                item->m_errorText = QStringLiteral("Cannot download package (") + download.errorText + QLatin1Char(')');
            } else if (!item->package()->md5.isEmpty() && DebugPrint::enabled(4)) {
                debugPrintf(nullptr, 1, "Verified correct MD5 sum for %s (%s)", qPrintable(path),
                            qPrintable(item->package()->md5));
            }
            ++m_downloadsFinished;
        } else if (download.bytesDone >= 0 && download.bytesTotal > 0) {
            // 3 MB of 4 MB give 75. The limit of 100 holds even when more bytes arrive than were
            // announced.
            item->m_downloadPercent = int(std::min<qint64>(100, download.bytesDone * 100 / download.bytesTotal));
        } else {
            // Without a known total the row stays at 0 and jumps to 100 when the download
            // finishes.
            item->m_downloadPercent = 0;
        }
    }
    int percent = 0;
    qint64 bytes = 0;
    for (const Item *each : downloading) {
        percent += each->m_downloadPercent;
        // Rows whose download never started have no m_download and add nothing to the rate,
        // although they count as 100 percent in the bar.
        if (each->m_download && each->m_download->bytesDone > 0)
            bytes += each->m_download->bytesDone;
    }
    m_progressPage->progressBar()->setProgress(percent);
    // Once all downloads have ended the rate is cleared for good, and returning here keeps the
    // code below from writing it again.
    if (m_downloadsFinished >= m_downloadCount) {
        m_progressPage->rateLabel()->clear();
        return;
    }
    const qint64 elapsed = now() - m_downloadStart;
    // m_lastRateDisplay holds time since the start of the downloads, not clock time. Reports at
    // 900, 1100, 1800 and 2200 ms update the text at 1100 and 2200 only, which keeps it readable.
    if (elapsed - m_lastRateDisplay > 1000) {
        m_progressPage->rateLabel()->setText(rateText(bytes, elapsed));
        m_lastRateDisplay = elapsed;
    }
}

// Gives the average over the whole time passed, with the decimal cut off, not rounded. 1572864
// bytes in 1000 ms give "1.5 MB/sec", and 512 bytes in the same time "0.5 KB/sec".
QString PackageManagerDialog::rateText(qint64 bytes, qint64 milliseconds)
{
    // Whole units are grouped in thousands the same way on every machine.
    // Worked out in 128 bits, so no count of bytes overflows; a count or a
    // time below zero (a clock set back) is no rate.
    const __int128 exact = bytes > 0 && milliseconds > 0 ? __int128(bytes) * 1000 / milliseconds : 0;
    const qint64 rate = qint64(std::min<__int128>(exact, std::numeric_limits<qint64>::max()));
    // Exactly 1048576 bytes per second still counts in K and reads "1,024.0 KB/sec"; M begins one
    // byte above.
    const bool mega = rate >= 1048577;
    const qint64 divisor = mega ? 1048576 : 1024;
    // The remainder times ten, divided by the divisor, is at most 9, so the decimal is always a
    // single digit.
    return QStringLiteral("%1.%2 %3%4")
                   .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(rate / divisor))
                   .arg((rate % divisor) * 10 / divisor)
                   .arg(QLatin1String(mega ? "M" : "K"), QStringLiteral("B"))
            + QStringLiteral("/sec");
}

void PackageManagerDialog::remove()
{
    // An update or reinstall replaces the old version while installing: a
    // failed installation then keeps it.
    QList<Item *> removals;
    // RemoveStep alone is not enough here, as Update and Reinstall carry it too; the action
    // decides.
    for (Item *item : itemsWithStep(Item::RemoveStep)) {
        if (item->action() == Item::Remove)
            removals.append(item);
    }
    if (removals.isEmpty())
        return;
    // Marks where the current package starts on the bar. setPackageProgress adds the package's own
    // share to it, so it has to move on only after the package is done.
    m_progressBase = 0;
    ZorvanProgressBar *bar = m_progressPage->progressBar();
    bar->reset();
    bar->setTotalSteps(int(removals.size()) * 100);
    for (Item *item : std::as_const(removals)) {
        if (!item->m_errorText.isEmpty())
            continue;
        m_progressPage->stepLabel()->setText(QStringLiteral("Removing ") + item->package()->title.toHtmlEscaped());
        // Caught for each package, so one that cannot be removed gets its error text and the loop
        // goes on to the next.
        try {
            // The summary named the changed files that stay.
            removeInstalledPackage(packageSystem, item->package()->name, true);
        } catch (const HException &error) {
            item->m_errorText = QStringLiteral("Removal failed: ") + error.text();
        }
        m_progressBase += 100;
        bar->setProgress(m_progressBase);
        processEvents();
        if (m_cancelled)
            return;
    }
}

void PackageManagerDialog::install()
{
    if (m_installCount == 0 || !packageSystem)
        return;
    m_progressBase = 0;
    ZorvanProgressBar *bar = m_progressPage->progressBar();
    bar->reset();
    bar->setTotalSteps(m_installCount * 100);
    for (Item *item : itemsWithStep(Item::InstallStep)) {
        // A row whose download failed is skipped. For an update this means the old version stays
        // installed.
        if (!item->m_errorText.isEmpty())
            continue;
        const PackageInfo *package = item->package();
        m_progressPage->stepLabel()->setText(QStringLiteral("Installing ") + package->title.toHtmlEscaped());
        // Must name the same folder and file that download() used, since nothing else hands the
        // path over.
        const QString path = packageSystem->packagesDirectory + QStringLiteral("/downloads/") + package->fileName;
        // A copy, because installPackage writes the name from the package's description into it,
        // and the list's own record should not change.
        QString name = package->name;
        const bool replace = item->action() == Item::Update || item->action() == Item::Reinstall;
        try {
            // False means the user stopped this one installation. It is noted as failed and the
            // loop goes on; only m_cancelled ends the whole run.
            if (!installPackage(packageSystem, path, name, true, replace, nullptr))
                item->m_errorText = QStringLiteral("Installation failed");
        } catch (const HException &error) {
            // One damaged package must not end the others' installation.
            item->m_errorText = QStringLiteral("Installation failed: ") + error.text();
        }
        m_progressBase += 100;
        bar->setProgress(m_progressBase);
        processEvents();
        if (m_cancelled)
            return;
    }
}

// Fits one package's progress into its 100 units of the bar: with m_progressBase at 200, 30 of 120
// steps give 225. The division is done in double, so done times 100 cannot overflow an int. A
// total of zero or less is ignored, which also avoids dividing by zero.
void PackageManagerDialog::setPackageProgress(int total, int done)
{
    if (total <= 0)
        return;
    m_progressPage->progressBar()->setProgress(m_progressBase + int(double(done) * 100.0 / double(total)));
}

// Only the Progress page asks first, as nothing is running on the others. The work is still on the
// call stack below this call, so it cannot be ended from here: the flag is set and the loops leave
// at their next check, after the package in hand. Nothing clears the flag again, so a cancelled
// dialog does no further work.
void PackageManagerDialog::reject()
{
    if (currentPage() == m_progressPage) {
        const int answer = ZorvanMessageBox::popup(
                ZorvanMessageBox::Warning, this, QStringLiteral("Package Manager"),
                QStringLiteral("Cancel Installation?"),
                QStringLiteral("This operation will stop the installation.\n\nDo you want to stop the installation?"),
                0x503, 0x204);
        // Any answer other than 3 leaves the dialog open and the work going on.
        if (answer != 3)
            return;
    }
    m_cancelled = true;
    ZorvanWizard::reject();
}
