/*
 * Browses drives, folders and files around one current path that feeds the folder tree, the file
 * list and the combo box of visited places. A tree selection, a double-clicked folder, a combo box
 * choice and Up go through forwardToFolder, which records history and then calls setFolder; Back
 * and Forward shift paths between the two history lists instead. The lists must change before
 * setFolder runs, because its refresh enables the Back and Forward buttons from them.
 */
#include "editortools/diskexplorerwindow.h"

#include "editortools/filesystemitem.h"
#include "foundation/path.h"
#include "foundation/textformatting.h"
#include "gui/filedisplayinfo.h"
#include "gui/filetypefilters.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listview.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QIcon>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

namespace {

// Stands for the list of drives, unlike "/", which is the root folder. It is compared as exact
// text.
const QString kComputer = QStringLiteral("//");

// The filter texts name extensions ("C Source Files|c;h"); the file list
// matches names against patterns.
QString patternsOf(const QString &extensions)
{
    // "c;h" becomes "*.c;*.h", while a part that already has a star is kept. Empty parts are
    // dropped.
    QStringList patterns;
    for (const QString &part : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << (part.contains(QLatin1Char('*')) ? part : QStringLiteral("*.") + part);
    return patterns.join(QLatin1Char(';'));
}

} // namespace

DiskExplorerWindow::DiskExplorerWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name ? name : "disk-explorer")
{
    setWindowTitle(tr("Disk Explorer"));
    // Entry i here is entry i of the filter menu. This one comes first to match the empty
    // m_nameFilters the window starts with.
    m_filters << QStringLiteral("All Files|*");
    for (const QString &filter : fileTypeFilters().filters())
        m_filters << filter.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
                + patternsOf(filter.section(QLatin1Char('|'), 1, 1));

    auto *tools = new QToolBar(this);
    m_backMenu = new QMenu(this);
    m_forwardMenu = new QMenu(this);
    m_filterMenu = new QMenu(this);
    const auto command = [this, tools](const QString &text, const QIcon &icon, const char *name,
                             bool toggle = false) {
        auto *action = new ZorvanAction(text, icon, text, QKeySequence(), this, name, toggle);
        action->addTo(tools);
        return action;
    };
    m_backAction = command(tr("Back"), QIcon(*previousPixmap()), "disk-explorer-back");
    m_backAction->setMenu(m_backMenu);
    connect(m_backAction, &Q3Action::activated, this, &DiskExplorerWindow::back);
    m_forwardAction = command(tr("Forward"), QIcon(*nextPixmap()), "disk-explorer-forward");
    m_forwardAction->setMenu(m_forwardMenu);
    connect(m_forwardAction, &Q3Action::activated, this, &DiskExplorerWindow::forward);
    m_upAction = command(tr("Up"), QIcon(*folderUpPixmap()), "disk-explorer-up");
    connect(m_upAction, &Q3Action::activated, this, &DiskExplorerWindow::up);
    m_refreshAction = command(tr("Refresh"), QIcon(), "disk-explorer-refresh");
    connect(m_refreshAction, &Q3Action::activated, this, &DiskExplorerWindow::refresh);
    m_foldersAction = command(tr("Folders"), QIcon(), "disk-explorer-folders", true);
    // Set before the connection below: m_tree is still null here, and showFolders would use it.
    m_foldersAction->setOn(true);
    connect(m_foldersAction, &Q3Action::toggled, this, &DiskExplorerWindow::showFolders);
    m_filterAction = command(tr("Filter"), QIcon(), "disk-explorer-filter");
    m_filterAction->setMenu(m_filterMenu);
    for (int i = 0; i < m_filters.size(); ++i) {
        QAction *entry = m_filterMenu->addAction(m_filters.at(i).section(QLatin1Char('|'), 0, 0));
        entry->setCheckable(true);
        entry->setChecked(i == 0);
        connect(entry, &QAction::triggered, this, [this, i] { filterSelected(i); });
    }
    connect(m_backMenu, &QMenu::aboutToShow, this, &DiskExplorerWindow::backMenuAboutToShow);
    connect(m_forwardMenu, &QMenu::aboutToShow, this, &DiskExplorerWindow::forwardMenuAboutToShow);

    m_combo = new QComboBox(this);
    connect(m_combo, &QComboBox::activated, this, &DiskExplorerWindow::volumeActivated);

    auto *split = new QSplitter(Qt::Horizontal, this);
    m_tree = new ZorvanListView(split, "disk-explorer-folders");
    m_tree->addColumn(tr("Folders"));
    m_tree->setRootIsDecorated(true);
    m_list = new Q3ListView(split);
    m_list->addColumn(tr("Name"));
    m_list->addColumn(tr("Size"));
    m_list->addColumn(tr("Date"));
    m_list->setSorting(0, true);
    m_list->setAllColumnsShowFocus(true);

    mainLayout()->addWidget(tools);
    mainLayout()->addWidget(m_combo);
    mainLayout()->addWidget(split, 1);

    // The drives are added here because a row without file information lists nothing when it is
    // opened.
    m_root = new FileSystemItem(m_tree, nullptr, 1);
    for (const QString &drive : driveRoots()) {
        const QFileInfo info(drive);
        new FileSystemItem(m_root, &info, 1);
    }
    m_root->setOpen(true);
    connect(m_tree, qOverload<Q3ListViewItem *>(&Q3ListView::selectionChanged), this,
        &DiskExplorerWindow::directorySelected);
    connect(m_list, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
        &DiskExplorerWindow::doubleClicked);
    // Comes last because it uses the combo box, the list, the tree's root and the actions.
    // Bypassing forwardToFolder leaves the history empty.
    setFolder(QDir::homePath());
}

DiskExplorerWindow::~DiskExplorerWindow() = default;

QString DiskExplorerWindow::absolute(const QString &path)
{
    // "//" is tested before the path is cleaned, which would make it "/".
    if (path == kComputer)
        return kComputer;
    // Gives a folder one spelling to compare with m_current: "/usr/lib/../bin/" becomes
    // "/usr/bin".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString DiskExplorerWindow::currentPath() const
{
    return m_current;
}

void DiskExplorerWindow::refresh()
{
    refreshFiles();
}

void DiskExplorerWindow::directorySelected(Q3ListViewItem *item)
{
    if (auto *folder = dynamic_cast<FileSystemItem *>(item))
        forwardToFolder(folder->hasFileInfo() ? folder->fileInfo().absoluteFilePath() : kComputer);
}

void DiskExplorerWindow::doubleClicked(Q3ListViewItem *item)
{
    auto *entry = dynamic_cast<FileSystemItem *>(item);
    if (!entry)
        return;
    if (entry->fileInfo().isDir())
        forwardToFolder(entry->fileInfo().absoluteFilePath());
    else if (mainWindow)
        mainWindow->openFile(Path(entry->fileInfo().absoluteFilePath()), 0);
}

void DiskExplorerWindow::volumeActivated(int index)
{
    // Combo box entry i belongs to m_locationPaths[i], as setFolder adds to both together.
    if (index >= 0 && index < m_locationPaths.size())
        forwardToFolder(m_locationPaths.at(index));
}

void DiskExplorerWindow::up()
{
    if (m_current == kComputer)
        return;
    if (isDriveRoot(m_current)) {
        forwardToFolder(kComputer);
        return;
    }
    QDir folder(m_current);
    // When the parent does not exist, cdUp leaves the folder unchanged and forwardToFolder then
    // sees no move.
    folder.cdUp();
    forwardToFolder(folder.absolutePath());
}

void DiskExplorerWindow::showFolders(bool show)
{
    m_tree->setVisible(show);
}

void DiskExplorerWindow::filterSelected(int index)
{
    if (index < 0 || index >= m_filters.size())
        return;
    const QString patterns = m_filters.at(index).section(QLatin1Char('|'), 1, 1);
    if (patterns == QLatin1String("*"))
        m_nameFilters.clear();
    else
        m_nameFilters = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QList<QAction *> entries = m_filterMenu->actions();
    for (int i = 0; i < entries.size(); ++i) {
        entries.at(i)->setCheckable(true);
        // A click toggles a checkable entry, so choosing the checked one again would clear its
        // mark; this loop puts it back.
        entries.at(i)->setChecked(i == index);
    }
    refreshFiles();
}

void DiskExplorerWindow::forwardToFolder(const QString &path)
{
    const QString target = absolute(path);
    if (target == m_current)
        return;
    // The newest place goes first, so back takes from the front.
    if (!m_current.isEmpty())
        m_back.prepend(m_current);
    m_forward.clear();
    setFolder(target);
}

void DiskExplorerWindow::back()
{
    if (m_back.isEmpty())
        return;
    // The forward list grows at its end, so its last entry is the next step ahead.
    m_forward.append(m_current);
    setFolder(m_back.takeFirst());
}

void DiskExplorerWindow::forward()
{
    if (m_forward.isEmpty())
        return;
    m_back.prepend(m_current);
    setFolder(m_forward.takeLast());
}

// Goes back n + 1 steps, as n is a zero-based menu position. From D with m_back C, B, A, an n of 1
// leaves B current, A in m_back and D, C in m_forward. The folders passed on the way are not
// listed or added to the combo box.
void DiskExplorerWindow::backMultiple(int n)
{
    for (int i = 0; i <= n && !m_back.isEmpty(); ++i) {
        m_forward.append(m_current);
        m_current = m_back.takeFirst();
    }
    setFolder(m_current);
}

// The mirror of backMultiple: from B with m_forward D, C, an n of 1 ends at D and puts C, B at the
// front of m_back.
void DiskExplorerWindow::forwardMultiple(int n)
{
    for (int i = 0; i <= n && !m_forward.isEmpty(); ++i) {
        m_back.prepend(m_current);
        m_current = m_forward.takeLast();
    }
    setFolder(m_current);
}

void DiskExplorerWindow::backMenuAboutToShow()
{
    m_backMenu->clear();
    for (int i = 0; i < m_back.size(); ++i)
        addFolderMenuEntry(m_backMenu, m_back.at(i), i, false);
}

void DiskExplorerWindow::forwardMenuAboutToShow()
{
    m_forwardMenu->clear();
    // Read from the end so that entry 0 is the nearest step: D, C is shown as C, D.
    for (int i = 0; i < m_forward.size(); ++i)
        addFolderMenuEntry(m_forwardMenu, m_forward.at(m_forward.size() - 1 - i), i, true);
}

// The captured position is the n that forwardMultiple or backMultiple takes. It fits the history
// because the menu is rebuilt whenever it is about to show.
void DiskExplorerWindow::addFolderMenuEntry(QMenu *menu, const QString &path, int position, bool ahead)
{
    const FileDisplayInfo shown = getFileDisplayInfo(QFileInfo(path), 0);
    QAction *action = menu->addAction(QIcon(shown.icon),
        abbreviatePath(QDir::toNativeSeparators(shown.text), 0, 40));
    connect(action, &QAction::triggered, this, [this, position, ahead] {
        if (ahead)
            forwardMultiple(position);
        else
            backMultiple(position);
    });
}

void DiskExplorerWindow::setFolder(const QString &path)
{
    const QString target = absolute(path);
    const FileDisplayInfo shown = getFileDisplayInfo(QFileInfo(target), 0);
    m_current = target;
    // A place is looked up by its shown text, so a second visit reuses the entry made by the
    // first.
    int index = m_combo->findText(shown.text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        m_combo->addItem(QIcon(shown.icon), shown.text);
        m_locationPaths.append(target);
        index = m_combo->count() - 1;
    }
    // This does not come back through volumeActivated, since QComboBox sends activated for the
    // user's choices only.
    m_combo->setCurrentIndex(index);
    refreshFiles();
    syncFolderTree();
}

void DiskExplorerWindow::refreshFiles()
{
    m_list->clear();
    populateFolder(m_list, nullptr, m_current, 0, m_nameFilters);
    m_forwardAction->setEnabled(!m_forward.isEmpty());
    m_backAction->setEnabled(!m_back.isEmpty());
    m_upAction->setEnabled(m_current != kComputer);
}

// Opens the tree along the path and selects the deepest row found. For "/usr/lib" it opens "/",
// finds and opens "usr", then finds "lib", which is selected but not opened.
void DiskExplorerWindow::syncFolderTree()
{
    // Selecting in the tree would go to the folder again; the tree follows.
    const QSignalBlocker quiet(m_tree);
    if (m_current == kComputer) {
        m_tree->setSelected(m_root, true);
        m_tree->ensureItemVisible(m_root);
        return;
    }
    // "/" is the drive every absolute path starts from.
    Q3ListViewItem *reached = nullptr;
    for (Q3ListViewItem *drive = m_root->firstChild(); drive; drive = drive->nextSibling())
        if (static_cast<FileSystemItem *>(drive)->fileInfo().absoluteFilePath() == QLatin1String("/")) {
            reached = drive;
            break;
        }
    if (!reached)
        return;
    for (const QString &part : m_current.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Children are read when a row is first opened, so this must come before the search.
        reached->setOpen(true);
        Q3ListViewItem *child = reached->firstChild();
        while (child && child->text(0) != part)
            child = child->nextSibling();
        // Hidden folders, for one, are not in the tree, so the walk can end at an ancestor. With
        // signals on, selecting that row would move the window there.
        if (!child)
            break;
        reached = child;
    }
    m_tree->setSelected(reached, true);
    m_tree->ensureItemVisible(reached);
}
