/*
 * Lays out the page and keeps the options menu, the list's filter state and the HTML panel in
 * step. A menu choice goes through optionMenuSelected to the list; a change of selection comes
 * back through selectionChanged, which builds one package's table or the totals and hands the HTML
 * to showPanel. m_lastShown remembers the described row so that it is not drawn twice. Showing the
 * page may also start a delayed question about fetching the catalogue, which s_lastCheckQuestion
 * holds to one a day once a catalogue file exists.
 */
#include "packages/packagemanagerpackageswidget.h"

#include "foundation/productidentity.h"
#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/searchbox.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvantoolbutton.h"
#include "mainwindow/actionkinds.h"
#include "mainwindow/guibuilder.h"
#include "packages/packagemanagerlistview.h"
#include "packages/packagemanagerlistviewitem.h"
#include "packages/packagesystem.h"
#include "settings/environmentpropertyvalue.h"
#include "web/webviews.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QTimer>

namespace {

// Not saved anywhere here, so a new process starts with null and showEvent falls back on the date
// of the catalogue file.
QDateTime s_lastCheckQuestion;

// Leaves the table open: callers append panelRow results and must add the closing table tag
// themselves.
const QString PanelHeading = QStringLiteral(
        "<table width=\"100%\"><thead><tr><td colspan=\"2\"><h3>Package Information</h3></td></tr></thead>");

// Inserts both texts as they are. Callers escape plain text first, while the package description
// goes in as HTML.
QString panelRow(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td><p><b>") + label + QStringLiteral("</b></p></td><td>") + value
            + QStringLiteral("</td></tr>\n");
}

QString titlesAndVersions(const PackageInfo::Set &packages)
{
    QStringList parts;
    // Each entry is escaped before the join, so that the line breaks between entries remain
    // markup.
    for (const PackageInfo *package : packages)
        parts.append((package->title + QLatin1Char(' ') + package->currentVersion().toString()).toHtmlEscaped());
    return parts.join(QStringLiteral("<br/>"));
}

} // namespace

PackageManagerPackagesWidget::PackageManagerPackagesWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);

    m_toolbar = new WidgetStrip(this, "package-manager-toolbar");
    m_searchBox = new SearchBox(m_toolbar, "package-manager-filter", SearchBox::ClearButton);
    m_searchBox->setFixedWidth(scaledToFont(220, m_searchBox));
    m_searchBox->lineEdit()->setPlaceholderText(QStringLiteral("Search Packages"));
    m_toolbar->currentRow()->addWidget(m_searchBox);
    // The stretch takes the spare width, which keeps the search box at one end and the buttons at
    // the other.
    m_toolbar->currentRow()->addStretch(100);
    m_refreshButton = new ZorvanToolButton(m_toolbar, "package-manager-refresh");
    m_refreshButton->setIcon(*refreshIcon());
    m_refreshButton->setAutoRaise(true);
    m_refreshButton->setToolTip(QStringLiteral("Refresh Package List"));
    m_toolbar->currentRow()->addWidget(m_refreshButton);

    m_optionsMenu = new ZorvanPopupMenu(this);
    // A null text stands for a separator. The id is stored as the action's data, through which
    // optionAction and the triggered handler find their way back to the option.
    const struct
    {
        const char *text;
        int id;
    } entries[] = { { "Display All", AllOption },          { "Display Not Installed", NotInstalledOption },
                    { "Display Installed", InstalledOption }, { "Display Updates", UpdatesOption },
                    { nullptr, -1 },
                    { "Include Legacy Packages", LegacyOption },
                    { "Include Evaluation and Full Packages", EvaluationOption } };
    for (const auto &entry : entries) {
        if (!entry.text) {
            m_optionsMenu->addSeparator();
            continue;
        }
        QAction *action = m_optionsMenu->addAction(QLatin1String(entry.text));
        action->setCheckable(true);
        action->setData(entry.id);
        action->setChecked(entry.id == AllOption);
    }
    // One connection serves the whole menu; the id in the action's data tells the entries apart.
    connect(m_optionsMenu, &QMenu::triggered, this,
            [this](QAction *action) { optionMenuSelected(action->data().toInt()); });
    m_optionsAction = new DropdownAction(QStringLiteral("Display Options"), *optionsIcon(),
                                         QStringLiteral("Display Options"), QKeySequence(), this, m_optionsMenu,
                                         "package-manager-display-options");
    m_optionsAction->addTo(m_toolbar);
    GUIBuilder::registerObject(m_optionsAction);
    layout->addWidget(m_toolbar);

    m_list = new PackageManagerListView(this);
    m_list->setEmptyMessage(QStringLiteral("No matches"), 0x0F21);
    m_searchBox->keyTarget = m_list;
    layout->addWidget(m_list, 100);

    // Catalogue texts may carry scripts: the panel runs none.
    m_panel = WebViews::instance().createHtmlPanel(this);
    m_panel->setStyleSheetText(
            QStringLiteral("h3, h4 { margin: 0px 2px 0px 2px; } table { margin: 0px 0px 1em 0px; }"));
    layout->addWidget(m_panel->widget(), 40);

    // The signal is overloaded, and the empty qOverload picks the form without arguments.
    connect(m_list, qOverload<>(&Q3ListView::selectionChanged), this, &PackageManagerPackagesWidget::selectionChanged);
    connect(m_refreshButton, &QToolButton::clicked, m_list, &PackageManagerListView::refreshPackageList);
    connect(m_searchBox->lineEdit(), &QLineEdit::textChanged, m_list, &PackageManagerListView::filterStringChanged);
    // Rows may be replaced when the package list changes, and a new row could get the address of
    // an old one. Forgetting the pointer keeps selectionChanged from taking the new row for the
    // one already shown. The pointer is only compared, never followed.
    if (packageSystem)
        connect(packageSystem, &PackageSystem::packageListAboutToChange, this, [this] { m_lastShown = nullptr; });

    // Comes after the connections, so that signals sent during this first fill already reach the
    // page.
    m_list->refresh(true);
    // Shown after the refresh, so that the warning replaces whatever a selection change may have
    // put in the panel.
    if (!packageSystem || packageSystem->packages.isEmpty())
        showPanel(noPackagesWarning());
    if (Q3ListViewItem *first = m_list->firstChild())
        m_list->ensureItemVisible(first);
}

PackageManagerPackagesWidget::~PackageManagerPackagesWidget() = default;

// Chooses between two explanations: with fetching on refresh switched on, the download must have
// brought nothing, so the text speaks of proxies and manual installation; otherwise, and also
// without a package system, it points to the option and the refresh button.
QString PackageManagerPackagesWidget::noPackagesWarning() const
{
    QString html = QStringLiteral("<table width=\"100%\"><thead><tr><td><h3>Warning</h3></td></tr></thead><tr><td>");
    if (packageSystem && packageSystem->fetchOnRefreshOption()->toBool()) {
        html += QStringLiteral("<p>") + QString::fromUtf8(productName()).toHtmlEscaped()
                + QStringLiteral(" has been unable to download a list of available packages.</p>"
                                 "<p>If you use a proxy server for HTTP communication, please make sure that the "
                                 "<b>Environment > Internet Options > HTTP Proxy Host</b> and <b>Environment > "
                                 "Internet Options > HTTP Proxy Port</b> environment settings are correctly "
                                 "configured.<p>If this computer has no Internet access then you can still install "
                                 "the packages by downloading them from <b>")
                + packageSystem->packagesUrl().toHtmlEscaped()
                + QStringLiteral("/index.htm</b> on a machine that does have Internet access, copying them over to "
                                 "this machine and manually installing them using <b>Tools > Packages > Manually "
                                 "Install Packages...</b>.</p>");
    } else {
        html += QStringLiteral(
                "<p>No packages are visible because the <b>Internet Options > Automatically Check For Packages</b> "
                "environment option is set to <b>No</b></p><p>Click the refresh button to download the latest list "
                "of packages or set the <b>Internet Option > Automatically Check For Packages</b> environment "
                "option to <b>Yes</b> in order to automatically update the package list.</p>");
    }
    return html + QStringLiteral("</td></tr>");
}

QAction *PackageManagerPackagesWidget::optionAction(int id) const
{
    for (QAction *action : m_optionsMenu->actions()) {
        // A separator has no data, which converts to 0, the id of NotInstalledOption; without this
        // test it could be returned for that option.
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

void PackageManagerPackagesWidget::showPanel(const QString &html)
{
    // The copy lets panelHtml give back the text without asking the web panel for it.
    m_panelHtml = html;
    m_panel->widget()->setEnabled(true);
    m_panel->setBodyHtml(html);
}

void PackageManagerPackagesWidget::refresh()
{
    // Cleared before the rows are rebuilt, so that the next selection is drawn even if it lands on
    // the same address.
    m_lastShown = nullptr;
    m_list->refresh(true);
}

// Moves the check mark only and leaves the filter alone. The old choice is read from the list, so
// this must run before the list's filter state changes. With Display Installed active the list
// reports status 1; a call with UpdatesOption then unchecks entry 1 and checks entry 2.
void PackageManagerPackagesWidget::setOptionMenu(int id)
{
    const int checkedNow = m_list->statusFilterEnabled() ? int(m_list->statusFilter()) : int(AllOption);
    // Unchecking comes first, so choosing the entry that is already active leaves it checked.
    if (QAction *old = optionAction(checkedNow))
        old->setChecked(false);
    if (QAction *chosen = optionAction(id))
        chosen->setChecked(true);
}

void PackageManagerPackagesWidget::optionMenuSelected(int id)
{
    // The two Include options are independent switches and leave the status choice above them
    // untouched.
    if (id == LegacyOption) {
        const bool show = !m_list->showLegacyPackages();
        // Qt has already toggled a checkable action when triggered arrives. Setting the mark from
        // the list's own state gives the same result for a click and for a direct call of this
        // slot.
        optionAction(id)->setChecked(show);
        m_list->setShowLegacyPackages(show);
        return;
    }
    if (id == EvaluationOption) {
        const bool show = !m_list->showEvaluationAndFullPackages();
        optionAction(id)->setChecked(show);
        m_list->setShowEvaluationAndFullPackages(show);
        return;
    }
    // Keeps unknown ids away from the cast to PackageStatus below; only 0, 1 and 2 reach it.
    if (id != AllOption && id != NotInstalledOption && id != InstalledOption && id != UpdatesOption)
        return;
    setOptionMenu(id);
    // Display All switches the filter off but passes the stored status back unchanged, since 10 is
    // an option id and not a status.
    if (id == AllOption)
        m_list->setStatusFilterState(false, m_list->statusFilter());
    else
        m_list->setStatusFilterState(true, PackageInfo::PackageStatus(id));
    m_list->applyFilter(true);
}

// Describes the package when exactly one row is selected; with none or several it shows totals
// instead, adding figures for the selection from two rows up.
void PackageManagerPackagesWidget::selectionChanged()
{
    const QList<PackageManagerListViewItem *> selected = m_list->selectedPackageItems();
    if (selected.size() == 1) {
        PackageManagerListViewItem *item = selected.first();
        // The signal can come again for the same row; returning here spares the panel a needless
        // reload.
        if (item == m_lastShown)
            return;
        const PackageInfo *package = item->package();
        // The description is the catalogue's HTML and stays unescaped, unlike the versions, author
        // and titles below.
        QString html = PanelHeading + panelRow(QStringLiteral("Description"), package->description);
        if (package->isInstalled())
            html += panelRow(QStringLiteral("Installed Version"), package->installedVersion.toString().toHtmlEscaped());
        if (package->isOffered())
            html += panelRow(QStringLiteral("Latest Version"), package->availableVersion.toString().toHtmlEscaped());
        html += panelRow(QStringLiteral("Author"), package->author.toHtmlEscaped());
        PackageInfo::Set dependencies;
        package->collectDependencies(dependencies);
        if (!dependencies.empty()) {
            QStringList titles;
            for (const PackageInfo *dependency : dependencies)
                titles.append(dependency->title.toHtmlEscaped());
            html += panelRow(QStringLiteral("Required Additional Packages"), titles.join(QStringLiteral("<br/>")));
        }
        if (!package->replacedBy.empty())
            html += panelRow(QStringLiteral("Replaced By"), titlesAndVersions(package->replacedBy));
        if (!package->replaces.empty())
            html += panelRow(QStringLiteral("Replaces"), titlesAndVersions(package->replaces));
        // The table must be closed first, because the targets section and the release notes are
        // HTML blocks of their own that follow it.
        html += QStringLiteral("</table>") + pairedValue(package->documentationSections, QStringLiteral("Supported Targets"))
                + package->releaseNotesHtml;
        showPanel(html);
        m_lastShown = item;
        return;
    }
    // The panel no longer describes a row, so selecting the former one again must build its table
    // anew.
    m_lastShown = nullptr;
    int installed = 0;
    int outdated = 0;
    int total = 0;
    // Without a package system the three totals stay 0 and are still shown.
    if (packageSystem) {
        // Runs over the package system's records rather than the rows, so the list's filters do
        // not affect the totals.
        for (const PackageInfo *package : packageSystem->packages.byTitle()) {
            ++total;
            installed += package->isInstalled() ? 1 : 0;
            outdated += package->isOutdated() ? 1 : 0;
        }
    }
    QString html = PanelHeading + panelRow(QStringLiteral("Total Packages"), QString::number(total))
            + panelRow(QStringLiteral("Total Packages Installed"), QString::number(installed))
            + panelRow(QStringLiteral("Total Packages With Updates Available"), QString::number(outdated));
    if (selected.size() >= 2) {
        int selectedInstalled = 0;
        int selectedOutdated = 0;
        for (const PackageManagerListViewItem *item : selected) {
            selectedInstalled += item->package()->isInstalled() ? 1 : 0;
            selectedOutdated += item->package()->isOutdated() ? 1 : 0;
        }
        html += panelRow(QStringLiteral("Total Selected Packages"), QString::number(selected.size()))
                + panelRow(QStringLiteral("Total Selected Packages Installed"), QString::number(selectedInstalled))
                + panelRow(QStringLiteral("Total Selected Packages With Updates Available"),
                           QString::number(selectedOutdated));
    }
    showPanel(html + QStringLiteral("</table>"));
}

QDateTime PackageManagerPackagesWidget::lastCheckQuestion()
{
    return s_lastCheckQuestion;
}

void PackageManagerPackagesWidget::setLastCheckQuestion(const QDateTime &time)
{
    s_lastCheckQuestion = time;
}

void PackageManagerPackagesWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show moves the focus to the search box; coming back to the page later leaves
    // it where it is.
    if (m_firstShow) {
        m_firstShow = false;
        m_searchBox->lineEdit()->setFocus();
    }
    // No question is needed when a refresh fetches the catalogue anyway, and none is wanted when
    // asking is switched off.
    if (!packageSystem || packageSystem->fetchOnRefreshOption()->toBool() || !packageSystem->askToCheckOption()->toBool())
        return;
    const QFileInfo catalogue(packageSystem->packagesDirectory + QStringLiteral("/downloads/available_packages.xml"));
    // Stays true when there is no catalogue file, whatever the time of the last question.
    bool ask = true;
    if (catalogue.exists()) {
        // The first check in a process takes the file's own time as the last question, so a
        // catalogue written today raises none.
        if (s_lastCheckQuestion.isNull())
            s_lastCheckQuestion = catalogue.lastModified();
        // Compares calendar days, not hours: a file written at 23:50 yesterday leads to a question
        // at 00:10 today.
        ask = s_lastCheckQuestion.date() < QDate::currentDate();
    }
    if (!ask)
        return;
    // The delay lets showEvent return and the page appear before the dialog opens. With this as
    // context, the call is dropped if the page is destroyed meanwhile.
    QTimer::singleShot(100, this, &PackageManagerPackagesWidget::displayCheckForPackagesDialog);
    // Stamped when the question is scheduled, not when it is answered, so hiding and showing the
    // page again the same day does not repeat it while a catalogue file exists.
    s_lastCheckQuestion = QDateTime::currentDateTime();
}

void PackageManagerPackagesWidget::displayCheckForPackagesDialog()
{
    const int answer = ZorvanMessageBox::popup(
            ZorvanMessageBox::Warning, this, QString(), QStringLiteral("Check For Packages"),
            QStringLiteral("Do you want to download the latest list of packages now?"), 0x103, 0x1204, 0,
            packageSystem ? packageSystem->askToCheckOption() : nullptr);
    // Queued, so that the refresh starts from the event loop after this slot has returned.
    if (answer == 3)
        QMetaObject::invokeMethod(m_list, &PackageManagerListView::refreshPackageList, Qt::QueuedConnection);
}
