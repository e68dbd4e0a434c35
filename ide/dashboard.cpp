/*
 * Fills three disclosure panels from the window's history stores and the stored release details.
 * The constructor only builds the empty panels; each populate slot clears its own panel and
 * rebuilds it from the stores, so it can run again after any change. Rows carry their bookmark,
 * and the click slots recover it from the button that sent the signal, then emit
 * linkClicked(QString) for the owner to act on. A release set with setRelease shows once
 * populateSoftwareUpdates runs afterwards.
 */
#include "ide/dashboard.h"

#include "editortools/historymanager.h"
#include "editortools/historywindow.h"
#include "foundation/productidentity.h"
#include "foundation/punctuationprovider.h"
#include "foundation/textformatting.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/gradientwidget.h"
#include "gui/images/imagecatalogue.h"
#include "gui/linkbutton.h"
#include "gui/titlelabel.h"
#include "gui/zorvantoolbutton.h"
#include "ide/ideoptions.h"
#include "ide/idewindow.h"
#include "packages/installbutton.h"
#include "packages/packageupdatebutton.h"
#include "projectwindow/environmentpropertycheckslider.h"
#include "settings/environmentpropertyvalue.h"

#include <QBoxLayout>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>

namespace {

// Passed as the limit of every history query here, so a longer history is cut off rather than
// listed in full.
constexpr int MaximumEntries = 9999;
// A recent group opens when one of its entries was visited fewer than this many days ago: 13 days
// opens it, 14 does not.
constexpr int ExpandedWithinDays = 14;

// Queries the whole history and filters it afterwards, keeping the store's order. A null store
// gives an empty list, so callers can pass on a missing window's store unchecked.
QList<Bookmark> pinnedEntries(HistoryManager *store)
{
    QList<Bookmark> pinned;
    if (!store)
        return pinned;
    HistorySortKeys keys;
    keys.primary = 3;
    for (const Bookmark &entry : store->history(keys, MaximumEntries))
        if (entry.isPinned())
            pinned.append(entry);
    return pinned;
}

// Writes the count into the header's public text field, so the repaint has to be requested here as
// well.
void setCount(DisclosurePanel *panel, int count)
{
    TitleLabel *title = panel->header()->titleLabel();
    title->m_trailingText = QStringLiteral("(%1)").arg(count);
    title->update();
}

// Both tests must hold: a title naming examples or samples, and a project file suffix, each
// ignoring case. "Board Examples" at "demo.hvproject" passes, while the same title at
// "readme.html" does not.
bool isExampleProject(const Bookmark &entry)
{
    const QString title = entry.title().toLower();
    if (!title.contains(QLatin1String("examples")) && !title.contains(QLatin1String("samples")))
        return false;
    // suffix() is the text after the last dot, so "board.v2.tzp" is compared as "tzp".
    const QString extension = QFileInfo(entry.location()).suffix();
    return extension.compare(QLatin1String("hvProject"), Qt::CaseInsensitive) == 0
            || extension.compare(QLatin1String("tzp"), Qt::CaseInsensitive) == 0;
}

// A fill of 0 hides the stripe; any other value shows it with the new gradient.
void setPanelFill(DisclosurePanel *panel, ZorvanLinearGradient::Fill fill)
{
    panel->stripe()->m_gradient = ZorvanLinearGradient(fill);
    panel->stripe()->setVisible(fill != 0);
    panel->stripe()->update();
}

} // namespace

Dashboard::Dashboard(IdeWindow *window, QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name)
    , m_window(window)
    , m_favoritesTimer(new QTimer(this))
{
    setWindowTitle(tr("Dashboard"));
    auto *scroll = new QScrollArea(this);
    // Lets the page follow the width of the scroll area instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    m_projects = new DisclosurePanel(tr("Projects"), page, "ProjectsPanel", 1.2);
    m_favorites = new DisclosurePanel(tr("Favorites"), page, "FavoritesPanel", 1.2);
    m_updates = new DisclosurePanel(tr("Software Updates"), page, "SoftwareUpdatesPanel", 1.2);
    for (DisclosurePanel *panel : {m_projects, m_favorites, m_updates}) {
        column->addWidget(panel);
        panel->reveal();
    }
    // The stretch takes the spare height, so the panels stay together at the top.
    column->addStretch(100);
    scroll->setWidget(page);
    mainLayout()->addWidget(scroll);

    m_favoritesTimer->setSingleShot(true);
    m_favoritesTimer->setInterval(1000);
    connect(m_favoritesTimer, &QTimer::timeout, this, &Dashboard::populateFavorites);
}

Dashboard::~Dashboard() = default;

// Stores the values without touching the panel. An empty link is what makes
// populateSoftwareUpdates show the update check's state instead of a release.
void Dashboard::setRelease(const QString &downloadLink, const QString &version)
{
    m_releaseLink = downloadLink;
    m_releaseVersion = version;
}

// Appends a styled panel to the parent's content, so the order of calls is the order on screen. It
// is returned without being revealed: the caller decides whether it opens.
DisclosurePanel *Dashboard::addSubPanel(DisclosurePanel *panel, const QString &title)
{
    auto *sub = new DisclosurePanel(title, panel->contentFrame(), nullptr, 1.1);
    sub->setFrameStyle(QFrame::Box | QFrame::Plain);
    sub->setLineWidth(1);
    DisclosureWidget *header = sub->header();
    header->titleLabel()->m_titleColor = QColor(90, 103, 121);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, QColor(226, 226, 226));
    header->setPalette(palette);
    header->setAutoFillBackground(true);
    panel->contentLayout()->addWidget(sub);
    return sub;
}

// Rebuilds the panel from top to bottom: open and create links, pinned projects, recent projects
// grouped by date, example projects, then the manage and clear commands. Without a window or a
// store the lists are treated as empty.
void Dashboard::populateProjects()
{
    m_projects->clear();
    QVBoxLayout *content = m_projects->contentLayout();
    content->setSpacing(2);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(15);
    buttons->addWidget(new PlainLinkButton(m_projects->contentFrame(),
                                           tr("Open an existing project"), this,
                                           &Dashboard::openSolution));
    buttons->addWidget(new PlainLinkButton(m_projects->contentFrame(), tr("Create a new project"),
                                           m_window, &IdeWindow::newProject));
    buttons->addStretch(100);
    content->addLayout(buttons);
    content->addSpacing(5);

    HistoryManager *solutions = m_window ? m_window->solutionHistory() : nullptr;

    DisclosurePanel *pinned = addSubPanel(m_projects, tr("Pinned Projects"));
    const QList<Bookmark> pinnedProjects = pinnedEntries(solutions);
    for (const Bookmark &entry : pinnedProjects) {
        auto *button = new LinkButton(pinned->contentFrame(), entry.title(), entry);
        // linkClicked is both a signal with a string and a slot without arguments; the empty
        // overload picks the slot, which reads the link from the button.
        connect(button, &QToolButton::clicked, this, qOverload<>(&Dashboard::linkClicked));
        pinned->contentLayout()->addWidget(button);
    }
    // The pinned panel is made before its entries are known to exist, so with no pins it has to be
    // hidden again.
    if (pinnedProjects.isEmpty()) {
        pinned->hide();
    } else {
        pinned->reveal();
        content->addSpacing(10);
    }

    HistorySortKeys byVisit;
    byVisit.primary = 7;
    const QList<Bookmark> recent
            = solutions ? solutions->history(byVisit, MaximumEntries) : QList<Bookmark>();
    const QDate today = QDate::currentDate();
    // With no history a single row under "Today" stands in for the list, and clicking it opens a
    // solution instead of following a link.
    if (recent.isEmpty()) {
        DisclosurePanel *sub = addSubPanel(m_projects, tr("Today"));
        const QString text = tr("No history ") + PunctuationProvider::instance().emDash()
                + tr(" Click to open project");
        const QPixmap *picture = recentProjectPixmap();
        auto *button = new PackageUpdateButton(picture ? *picture : QPixmap(),
                                               sub->contentFrame(), text, QString());
        connect(button, &QToolButton::clicked, this, &Dashboard::openSolution);
        sub->contentLayout()->addWidget(button);
        sub->reveal();
    } else {
        DisclosurePanel *sub = nullptr;
        QString group;
        int count = 0;
        // A new sub-panel starts when the group text differs from that of the entry before, so
        // entries of one group must be adjacent in the list; otherwise the same heading would
        // appear twice.
        for (const Bookmark &entry : recent) {
            const QDate visited = entry.lastVisited().date();
            const QString entryGroup = relativeDateGroup(visited, today);
            if (!sub || entryGroup != group) {
                // A group's size is known only when the next group begins. For two entries of one
                // group and one of another, "(2)" is written here and "(1)" after the loop.
                if (sub)
                    setCount(sub, count);
                sub = addSubPanel(m_projects, entryGroup);
                group = entryGroup;
                count = 0;
            }
            auto *button = new LinkButton(sub->contentFrame(), entry.title(), entry);
            connect(button, &QToolButton::clicked, this, &Dashboard::projectClicked);
            sub->contentLayout()->addWidget(button);
            ++count;
            // One recent entry is enough to open the whole group. An invalid date does not open
            // it.
            if (visited.isValid() && visited.daysTo(today) < ExpandedWithinDays)
                sub->reveal();
        }
        // The last group has no successor to write its count. The list is not empty in this
        // branch, so there is a sub-panel.
        setCount(sub, count);
    }

    HistoryManager *packageFiles = m_window ? m_window->packageFileHistory() : nullptr;
    if (packageFiles) {
        HistorySortKeys keys;
        keys.primary = 9;
        keys.secondary = 1;
        DisclosurePanel *examples = nullptr;
        int count = 0;
        for (const Bookmark &entry : packageFiles->history(keys, MaximumEntries)) {
            if (!isExampleProject(entry))
                continue;
            // Made at the first match, so a history without example projects gets no heading.
            if (!examples)
                examples = addSubPanel(m_projects, tr("Example Projects"));
            auto *button = new LinkButton(examples->contentFrame(), entry.title(), entry);
            connect(button, &QToolButton::clicked, this, &Dashboard::projectClicked);
            examples->contentLayout()->addWidget(button);
            ++count;
        }
        if (examples)
            setCount(examples, count);
    }

    auto *manage = new QHBoxLayout;
    manage->addWidget(new PlainLinkButton(m_projects->contentFrame(), tr("Manage projects"), this,
                                          &Dashboard::manageProjects));
    manage->addStretch(100);
    content->addLayout(manage, 100);

    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch(100);
    auto *clear = new ZorvanToolButton(m_projects->contentFrame(), "tool-no-background",
                                       ZorvanLinearGradient(33), ZorvanLinearGradient(14));
    clear->setText(tr("Clear List"));
    clear->setToolTip(QString());
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, &Dashboard::clearProjects);
    clearRow->addWidget(clear);
    content->addLayout(clearRow);
}

// Unlike the pinned projects, this sub-panel stays visible and open even when nothing is pinned.
void Dashboard::populateFavorites()
{
    m_favorites->clear();
    m_favorites->contentLayout()->setSpacing(2);
    DisclosurePanel *sub = addSubPanel(m_favorites, tr("Pinned Links"));
    for (const Bookmark &entry :
         pinnedEntries(m_window ? m_window->favouritesHistory() : nullptr)) {
        auto *button = new LinkButton(sub->contentFrame(), entry.title(), entry);
        connect(button, &QToolButton::clicked, this, qOverload<>(&Dashboard::linkClicked));
        sub->contentLayout()->addWidget(button);
    }
    sub->reveal();
}

void Dashboard::populateSoftwareUpdates()
{
    m_updates->clear();
    QVBoxLayout *content = m_updates->contentLayout();
    EnvironmentPropertyValue *check = IdeOptions::checkForUpdates();
    // A known release takes precedence over the check's state, so it is shown even when the update
    // check is switched off.
    if (!m_releaseLink.isEmpty()) {
        const QString title = QString::fromUtf8(productTitle());
        const QPixmap *picture = softwareUpdatePixmap();
        auto *button = new PackageUpdateButton(
                picture ? *picture : QPixmap(), m_updates->contentFrame(),
                tr("New ") + title + tr(" version ") + m_releaseVersion + tr(" available"),
                QString());
        button->setToolTip(tr("Click to download ") + title + tr(" version ") + m_releaseVersion);
        // The click slot reads the download link from here, as this button type is not a
        // LinkButton.
        button->bookmark = Bookmark(m_releaseLink);
        connect(button, &QToolButton::clicked, this, &Dashboard::tamsolinUpdateClicked);
        content->addWidget(button);
        m_releaseButton = button;
        setPanelFill(m_updates, 43);
    } else {
        // A missing setting counts as switched off.
        const bool on = check && check->toBool();
        content->addWidget(new QLabel(on ? tr("No updates available") : tr("Update check disabled"),
                                      m_updates->contentFrame()));
        setPanelFill(m_updates, on ? 42 : 45);
    }
    auto *row = new QHBoxLayout;
    row->addStretch(100);
    row->addWidget(new EnvironmentPropertyCheckSlider(check, m_updates->contentFrame()));
    content->addLayout(row);
}

// Meant to run from a button's signal. Called any other way, sender() gives no LinkButton and
// nothing is emitted.
void Dashboard::linkClicked()
{
    if (auto *button = qobject_cast<LinkButton *>(sender()))
        emit linkClicked(button->link().location());
}

// The direct call works because sender() still names the clicked button while this slot is
// running.
void Dashboard::projectClicked()
{
    linkClicked();
}

void Dashboard::updateClicked()
{
    if (auto *button = qobject_cast<InstallButton *>(sender()); button && m_window)
        m_window->updatePackages(QStringList {button->packageName()});
}

void Dashboard::tamsolinUpdateClicked()
{
    if (auto *button = qobject_cast<PackageUpdateButton *>(sender()))
        emit linkClicked(button->bookmark.location());
}

// Starting a running timer begins its second again, so a burst of changes leads to one refill, a
// second after the last of them.
void Dashboard::favoritesChanged()
{
    m_favoritesTimer->start();
}

void Dashboard::manageFeeds()
{
    if (m_window)
        m_window->focusWindow(m_window->newsWindow());
}

void Dashboard::openSolution()
{
    if (m_window)
        m_window->fileOpenSolutionClicked();
}

void Dashboard::manageProjects()
{
    if (m_window)
        m_window->focusWindow(m_window->recentProjectsWindow());
}

// Empties the store itself; the rows are rebuilt when populateProjects next runs.
void Dashboard::clearProjects()
{
    if (m_window && m_window->solutionHistory())
        m_window->solutionHistory()->clear();
}
