/*
 * Shows the entries of a chosen place, narrows them by typed text and opens the chosen one in the
 * main window. Place and history buttons only move the store; the store's refreshVisuals signal
 * and each change of the text rebuild the rows. A rebuild also picks a row, and the selection
 * decides whether OK is enabled. Accepting a folder moves the store into it and keeps the dialog
 * open, while accepting an existing file closes the dialog first and then opens the file. The
 * typed text lives in an option shared by all dialogs of the process, so the next one starts with
 * it.
 */
#include "projectwindow/projectopendialog.h"

#include "foundation/directories.h"
#include "foundation/path.h"
#include "gui/filedisplayinfo.h"
#include "gui/placesources.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"
#include "gui/virtualstore.h"
#include "gui/wellknownlocation.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvanmenuseparator.h"
#include "mainwindow/zorvanwindow.h"
#include "projectwindow/projectopenitem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dialog's internal options, made once for the whole program.
struct OpenDialogOptions
{
    OpenDialogOptions()
        : matchClass(QStringLiteral("Environment/Project Open Dialog/File Name Match"), internal(),
                     internal(), internal(), internal(), QString(), PropertyClass::Text)
        , placeClass(QStringLiteral("Environment/Project Open Dialog/Place"), internal(),
                     internal(), internal(), internal(), QStringLiteral("7"), PropertyClass::Integer)
        , match(&matchClass, 1)
        , place(&placeClass, 1)
    {
    }
    static QString internal() { return QStringLiteral("(Internal)"); }
    // The classes must stay declared before the values: members are built in declaration order,
    // and each value is given its class's address.
    PropertyClass matchClass;
    PropertyClass placeClass;
    EnvironmentPropertyValue match;
    EnvironmentPropertyValue place;
};

OpenDialogOptions &projectopendialogOptions()
{
    static OpenDialogOptions theOptions;
    return theOptions;
}

ProjectOpenDialog::Runner &runner()
{
    // Empty until setRunner stores a function; a function-local static is built on first use, so
    // setting it early in start-up works too.
    static ProjectOpenDialog::Runner theRunner;
    return theRunner;
}

QIcon arrowIcon(const QPixmap *normal, const QPixmap *disabled)
{
    QIcon icon;
    // Either picture may be null and is then left out; without a disabled one, Qt derives that
    // look from the normal picture.
    if (normal)
        icon.addPixmap(*normal, QIcon::Normal);
    if (disabled)
        icon.addPixmap(*disabled, QIcon::Disabled);
    return icon;
}

} // namespace

void ProjectOpenDialog::setRunner(Runner runner_)
{
    runner() = std::move(runner_);
}

int ProjectOpenDialog::run(ProjectOpenDialog &dialog)
{
    // An empty runner tests false, and the dialog then runs its own modal loop. Otherwise the
    // runner's result is returned in place of exec's.
    return runner() ? runner()(dialog) : dialog.exec();
}

ProjectOpenDialog::ProjectOpenDialog(QWidget *parent, int placeKind)
    : ZorvanDialog(parent, "ProjectOpenDialog", true, "Project Open Dialog", QSize(500, 300))
    , m_store(std::make_unique<VirtualStore>())
{
    setWindowTitle(QStringLiteral("Project Open Dialog"));
    auto *header = new QHBoxLayout(headerFrame());
    header->setContentsMargins(8, 8, 8, 8);
    m_back = new QToolButton(headerFrame());
    m_back->setObjectName(QStringLiteral("project-open-back-no-background"));
    m_forward = new QToolButton(headerFrame());
    m_forward->setObjectName(QStringLiteral("project-open-forward-no-background"));
    m_back->setIcon(arrowIcon(backPixmap(), backDisabledPixmap()));
    m_forward->setIcon(arrowIcon(forwardPixmap(), forwardDisabledPixmap()));
    for (QToolButton *button : { m_back, m_forward }) {
        button->setAutoRaise(true);
        button->setEnabled(false);
        header->addWidget(button);
    }
    header->addSpacing(6);
    header->addStretch(100);

    auto *body = new QVBoxLayout(mainFrame());
    body->setContentsMargins(12, 12, 12, 12);
    auto *splitter = new QSplitter(mainFrame());
    splitter->setOpaqueResize(true);
    splitter->setHandleWidth(10);
    splitter->setChildrenCollapsible(false);
    body->addWidget(splitter, 100);
    m_places = new ZorvanFrame(splitter);
    m_places->setFrameStyle(QFrame::Box);
    m_places->setLineWidth(1);
    m_places->setAutoFillBackground(true);
    QPalette white = m_places->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_places->setPalette(white);
    auto *placesLayout = new QVBoxLayout(m_places);
    placesLayout->setContentsMargins(2, 2, 2, 2);
    auto *right = new QFrame(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("Matched files:"), right));
    rightLayout->addSpacing(2);
    m_list = new ZorvanListView(right, "Project Open List View", {}, 3);
    m_list->setAllColumnsShowFocus(true);
    m_list->addColumn(QStringLiteral("File"));
    m_list->addColumn(QStringLiteral("Size"));
    m_list->addColumn(QStringLiteral("Modified"));
    m_list->setColumnAlignment(1, Qt::AlignRight);
    m_list->setSorting(0, true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightLayout->addWidget(m_list, 100);
    rightLayout->addSpacing(6);
    m_search = new SearchBox(right, "OpenFromSolutionLineEdit:flat", SearchBox::ClearButton);
    m_search->keyTarget = m_list;
    rightLayout->addWidget(m_search);
    // The splitter treats these as weights, not pixels: 10 to 60 gives the places about a seventh
    // of the width, as far as minimum sizes allow.
    splitter->setSizes({ 10, 60 });
    createButtons(Ok | DefaultButton, Cancel | EscapeButton);

    addPlace(QStringLiteral("Recent Projects"), recentProjectsPixmap(),
             [this] { m_store->forwardToRecentProjects(); });
    const WellKnownLocation myProjects(WellKnownLocation::Projects);
    if (myProjects.hasDirectory() && myProjects.directory().exists())
        addPlace(QStringLiteral("My Projects"), folderPixmap(), [this] { forwardToMyProjects(); });
    addSeparator();
    addPlace(QStringLiteral("Recent Files"), recentFilesPixmap(),
             [this] { m_store->forwardToRecentFiles(); });
    // Tested once, while the dialog is built: the two buttons do not come or go if a solution is
    // loaded or closed while it is open.
    if (projectSystemLoaded()) {
        addPlace(QStringLiteral("Files in Project"), executablePixmap(),
                 [this] { forwardToFilesInProject(); });
        addPlace(QStringLiteral("Files in Solution"), solutionPixmap(),
                 [this] { forwardToFilesInSolution(); });
    }
    addSeparator();
    const auto exists = [](const QString &folder) {
        // The empty test is needed because QDir takes an empty path as the current directory,
        // which would pass as existing.
        return !folder.isEmpty() && QDir(folder).exists();
    };
    if (exists(userProfileDirectory()))
        addPlace(QStringLiteral("Home Folder"), homePixmap(), [this] { m_store->forwardToHome(); });
    if (exists(desktopDirectory()))
        addPlace(QStringLiteral("Desktop"), folderPixmap(), [this] { m_store->forwardToDesktop(); });
    addPlace(QStringLiteral("Computer"), computerPixmap(), [this] { m_store->forwardToComputer(); });
    addSeparator();
    addPlace(QStringLiteral("Packages"), folderPixmap(), [this] { m_store->forwardToPackages(); });
    addPlace(QStringLiteral("Samples"), folderPixmap(), [this] { m_store->forwardToSamples(); });
    if (exists(documentsDirectory()))
        addPlace(QStringLiteral("Documents"), folderPixmap(),
                 [this] { m_store->forwardToDocuments(); });
    addPlace(QStringLiteral("Zorvan"), folderPixmap(), [this] { m_store->forwardToZorvan(); });
    // Added after the last place, so spare height gathers below the buttons instead of spreading
    // them apart.
    placesLayout->addStretch(100);

    // The remembered text is set before textChanged is connected, so restoring it does not rebuild
    // the list while the store has no starting place yet.
    m_search->lineEdit()->setText(projectopendialogOptions().match.toString());
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &ProjectOpenDialog::headerClicked);
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, &ProjectOpenDialog::textChanged);
    // Return in the search box or the list is the dialog's: it presses OK,
    // which opens the chosen file or browses into the chosen folder.
    connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            &ProjectOpenDialog::openFile);
    connect(m_list, qOverload<>(&Q3ListView::selectionChanged), this,
            &ProjectOpenDialog::selectionChanged);
    connect(m_store.get(), &VirtualStore::refreshVisuals, this, &ProjectOpenDialog::refreshVisuals);
    connect(m_back, &QToolButton::clicked, this, &ProjectOpenDialog::back);
    connect(m_forward, &QToolButton::clicked, this, &ProjectOpenDialog::forward);
    m_store->setPlace(WellKnownLocation(placeKind));
    // Called directly so that the first rows, the chosen row and the state of OK do not depend on
    // a signal having been sent.
    refreshVisuals();
    m_search->lineEdit()->setFocus(Qt::OtherFocusReason);
}

ProjectOpenDialog::~ProjectOpenDialog()
{
    // Rows go before the store whose entries they were made from.
    m_list->clear();
}

bool ProjectOpenDialog::projectSystemLoaded()
{
    return PlaceSources::instance()->solutionLoaded();
}

// The label serves as caption, tooltip and object name, and placeButton finds the button by that
// name, so labels must differ from each other. The places frame must already have its layout.
void ProjectOpenDialog::addPlace(const QString &label, const QPixmap *pixmap,
                                 std::function<void()> onClick)
{
    auto *button = new QToolButton(m_places);
    button->setText(label);
    button->setToolTip(label);
    if (pixmap)
        button->setIcon(QIcon(*pixmap));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setObjectName(label);
    m_places->layout()->addWidget(button);
    // The action is copied into the connection, since the parameter is gone by the time of a
    // click. The history buttons are updated after it because a jump can change both directions.
    connect(button, &QToolButton::clicked, this, [this, onClick] {
        onClick();
        updateHistoryButtons();
    });
    m_placeLabels.append(label);
}

void ProjectOpenDialog::addSeparator()
{
    m_places->layout()->addWidget(new ZorvanMenuSeparator(Qt::Horizontal, m_places));
}

QStringList ProjectOpenDialog::placeLabels() const
{
    return m_placeLabels;
}

QToolButton *ProjectOpenDialog::placeButton(const QString &label) const
{
    // Null when no place has the label, as for places left out because their folder does not exist
    // or no solution is loaded.
    return m_places->findChild<QToolButton *>(label);
}

bool ProjectOpenDialog::okEnabled() const
{
    // OK is found by its code, not by a fixed slot, so the button order may change. Without an OK
    // button the answer is false.
    for (int slot = 0; slot < buttonCount(); ++slot)
        if (buttonCode(slot) == Ok)
            return button(slot)->isEnabled();
    return false;
}

void ProjectOpenDialog::setOkEnabled(bool enabled)
{
    for (int slot = 0; slot < buttonCount(); ++slot)
        if (buttonCode(slot) == Ok)
            button(slot)->setEnabled(enabled);
}

void ProjectOpenDialog::updateHistoryButtons()
{
    m_back->setEnabled(!m_store->backEmpty());
    m_forward->setEnabled(!m_store->forwardEmpty());
}

void ProjectOpenDialog::back()
{
    // Only the arrows are updated here; the rows follow through the store's refreshVisuals signal.
    m_store->back();
    updateHistoryButtons();
}

void ProjectOpenDialog::forward()
{
    m_store->forward();
    updateHistoryButtons();
}

void ProjectOpenDialog::headerClicked(int) { }

void ProjectOpenDialog::selectionChanged()
{
    // The cast gives null both for no selection and for a row of another type, so OK is enabled
    // just when openFile has an item to work on.
    setOkEnabled(dynamic_cast<ProjectOpenItem *>(m_list->selectedItem()) != nullptr);
}

void ProjectOpenDialog::forwardToFilesInSolution()
{
    m_store->forwardToPlace(WellKnownLocation(WellKnownLocation::SolutionFiles));
    updateHistoryButtons();
}

void ProjectOpenDialog::forwardToFilesInProject()
{
    m_store->forwardToPlace(WellKnownLocation(WellKnownLocation::ProjectFiles));
    updateHistoryButtons();
}

void ProjectOpenDialog::forwardToMyProjects()
{
    const WellKnownLocation projects(WellKnownLocation::Projects);
    // Asked again at click time; without a directory the store stays where it is.
    if (projects.hasDirectory())
        m_store->forwardToPlace(WellKnownLocation(projects.directory()));
    updateHistoryButtons();
}

void ProjectOpenDialog::textChanged(const QString &)
{
    refreshVisuals();
}

void ProjectOpenDialog::refreshVisuals()
{
    const QString typed = m_search->lineEdit()->text().trimmed();
    // Stored before it is lowered and split, so the next dialog shows the text as typed, apart
    // from outer spaces.
    projectopendialogOptions().match.setValue(typed);
    QString filter = typed.simplified().toLower();
    const qsizetype separator = filter.indexOf(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (separator >= 0)
        filter = filter.mid(separator + 1);
    // The first dot splits the text: "Main.CP" has become "main.cp" and gives the name "main" and
    // the extension "cp". ".cpp" gives an empty name, which leaves only the extension to narrow
    // the rows.
    const qsizetype dot = filter.indexOf(QLatin1Char('.'));
    m_namePart = dot < 0 ? filter : filter.left(dot);
    m_extensionPart = dot < 0 ? QString() : filter.mid(dot + 1).section(QLatin1Char('.'), 0, 0);

    m_list->clear();
    // The sort settings are read before sorting is switched off with -1, which would otherwise
    // lose them. Rows are then added unsorted and sorted once at the end, not placed one by one.
    const int column = m_list->sortColumn();
    const bool ascending = m_list->sortAscending();
    m_list->setSorting(-1);
    for (const Match &entry : m_store->entries()) {
        const QString name = entry.text.toLower();
        // The name may occur anywhere: "main" is found at 0 in "main.cpp" and at 2 in
        // "domain.cpp". An empty name gives 0, so it rejects nothing.
        const qsizetype at = m_namePart.isEmpty() ? 0 : name.indexOf(m_namePart);
        if (at < 0)
            continue;
        // A typed extension narrows to the entries whose extension begins with it.
        if (!m_extensionPart.isEmpty()) {
            const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
            if (lastDot < 0 || !name.mid(lastDot + 1).startsWith(m_extensionPart))
                continue;
        }
        // An entry without a value is taken by its text instead, so the row still has a path.
        auto *item = new ProjectOpenItem(m_list, QFileInfo(entry.value.isEmpty() ? entry.text
                                                                                 : entry.value));
        // A title is set only where the entry's text is not simply the file name of its value.
        if (!entry.text.isEmpty() && QFileInfo(entry.value).fileName() != entry.text)
            item->setTitle(entry.text);
        if (!m_namePart.isEmpty()) {
            // The position was found in the entry's text, so "main" in "domain.cpp" marks four
            // characters from position 2.
            item->m_highlightStart = int(at);
            item->m_highlightLength = int(m_namePart.size());
            item->m_highlightColor = Qt::red;
        }
    }
    if (column >= 0)
        m_list->setSorting(column, ascending);
    // The rows must be in display order before the walk below, since it keeps the last match it
    // meets.
    m_list->sort();

    Q3ListViewItem *chosen = nullptr;
    if (!m_namePart.isEmpty()) {
        // Of the rows that begin with the name, the last one in display order.
        for (Q3ListViewItem *row = m_list->firstChild(); row; row = row->nextSibling())
            if (row->text(0).toLower().startsWith(m_namePart))
                chosen = row;
    }
    // With no name typed, or none at the start of a row, the first row is taken, so Return has
    // something to act on. An empty list leaves this null.
    if (!chosen)
        chosen = m_list->firstChild();
    if (chosen) {
        m_list->setCurrentItem(chosen);
        m_list->setSelected(chosen, true);
        m_list->ensureItemVisible(chosen);
    }
    // Called directly so that OK is also disabled when the filter leaves no rows and nothing could
    // be selected.
    selectionChanged();
}

void ProjectOpenDialog::accept()
{
    // The base accept is not called here: openFile decides whether the choice closes the dialog,
    // and a folder must not.
    openFile();
}

void ProjectOpenDialog::openFile()
{
    auto *item = dynamic_cast<ProjectOpenItem *>(m_list->selectedItem());
    if (!item)
        return;
    // A new QFileInfo is made from the path so that the tests below ask the disk now, not details
    // the row's copy may have cached when it was listed.
    const QFileInfo info(item->fileInfo().absoluteFilePath());
    if (info.isDir()) {
        m_store->forwardToPlace(WellKnownLocation(QDir(info.absoluteFilePath())));
        updateHistoryButtons();
        return;
    }
    // A file that has gone since it was listed leaves the dialog open with its rows unchanged.
    if (!info.exists())
        return;
    // The base class is named on purpose: a plain accept() would come back to openFile and recurse
    // without end.
    ZorvanDialog::accept();
    if (mainWindow)
        mainWindow->openFile(Path(info.absoluteFilePath()), 0);
}
