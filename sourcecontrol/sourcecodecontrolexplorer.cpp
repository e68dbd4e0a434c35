/*
 * Fills a two-pane repository browser on demand. Opening a folder row for the first time asks the
 * provider for its subfolders through listFolders, and making a row current asks for its files
 * through directorySelected, which keeps them in the row for later visits. Both use the same
 * two-step exchange: beginListing reports a count, then nextListingEntry is called that many
 * times. The SourceControl mutex is held across the whole exchange and released before an error is
 * shown. Creating a folder throws away the parent's child rows and lists them again.
 */
#include "sourcecontrol/sourcecodecontrolexplorer.h"

#include "gui/fontscale.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanpopupmenu.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolprovider.h"

#include <QBoxLayout>
#include <QInputDialog>
#include <QMutexLocker>

// ---- items ----

SourceCodeControlExplorerDirectoryItem::SourceCodeControlExplorerDirectoryItem(
    ZorvanListView *view, SourceCodeControlExplorer *explorer, const QString &rootName)
    : ZorvanListViewItem(view, nullptr, rootName)
    , m_explorer(explorer)
    , m_path(rootName)
    , m_root(true)
{
    // The expansion mark is shown before it is known whether there are subfolders, because they
    // are listed only on opening; setOpen takes the mark away if none turn up.
    setExpandable(true);
}

// The path grows by one segment per level: under a root "repo", the row "src" gets "repo/src" and
// its child "gui" gets "repo/src/gui". This full path, not the row's text, is what the provider is
// asked about.
SourceCodeControlExplorerDirectoryItem::SourceCodeControlExplorerDirectoryItem(
    SourceCodeControlExplorerDirectoryItem *parent, Q3ListViewItem *after, const QString &name)
    : ZorvanListViewItem(parent, after, name)
    , m_explorer(parent->m_explorer)
    , m_path(parent->m_path + QLatin1Char('/') + name)
    , m_root(false)
{
    setExpandable(true);
}

SourceCodeControlExplorerDirectoryItem::~SourceCodeControlExplorerDirectoryItem() = default;

const QPixmap *SourceCodeControlExplorerDirectoryItem::pixmap(int column) const
{
    if (column != 0)
        return nullptr;
    if (m_root)
        return repositoryPixmap();
    return isOpen() ? openFolderPixmap() : folderPixmap();
}

// Having no children stands for "not listed yet", so a folder that already has child rows opens
// without a call to the provider. A failed listing also leaves no children and therefore ends like
// an empty folder.
void SourceCodeControlExplorerDirectoryItem::setOpen(bool open)
{
    if (open && childCount() == 0) {
        m_explorer->listFolders(this);
        if (childCount() == 0) {
            // Nothing below: no expansion mark, and it stays closed.
            setExpandable(false);
            return;
        }
    }
    ZorvanListViewItem::setOpen(open);
}

SourceCodeControlExplorerFileItem::SourceCodeControlExplorerFileItem(
    ZorvanListView *view, Q3ListViewItem *after, const QString &name)
    : ZorvanListViewItem(view, after, name)
{
}

const QPixmap *SourceCodeControlExplorerFileItem::pixmap(int column) const
{
    return column == 0 ? documentPixmap() : nullptr;
}

// ---- explorer ----

namespace {

// Both panes are built here so that they look alike. The column has to exist for the rows to show
// text, although its header is hidden.
ZorvanListView *makeList(QWidget *parent, const QString &column)
{
    auto *list = new ZorvanListView(parent);
    list->setAllColumnsShowFocus(true);
    list->addColumn(column);
    list->setResizeMode(Q3ListView::LastColumn);
    list->setMinimumSize(scaledToFont(QSize(200, 400), list));
    list->header()->hide();
    // Sorting is off, so rows stay where they are inserted. This is why the item constructors take
    // the row to insert after.
    list->setSorting(-1);
    return list;
}

} // namespace

SourceCodeControlExplorer::SourceCodeControlExplorer(
    QWidget *parent, const QString &heading, SourceControlProvider *provider, bool withCancel)
    : ZorvanDialog(parent)
    , m_provider(provider)
{
    setCaption(QStringLiteral("Repository Explorer"));
    if (!heading.isEmpty())
        createHeader(heading);
    auto *layout = new QHBoxLayout(mainFrame());
    layout->setContentsMargins(20, 20, 20, 20);
    m_folders = makeList(mainFrame(), QStringLiteral("Options"));
    m_files = makeList(mainFrame(), QStringLiteral("Filename"));
    layout->addWidget(m_folders, 100);
    layout->addWidget(m_files, 100);
    buttonFrame(true);
    if (withCancel)
        createButtons(0x2001, 0x4002);
    else
        createButtons(0x2001);
    connect(m_folders, &Q3ListView::currentChanged, this,
        &SourceCodeControlExplorer::directorySelected);
    connect(m_folders, &Q3ListView::contextMenuRequested, this,
        &SourceCodeControlExplorer::contextMenuRequested);
    // The provider, both lists and the connections must be in place by now, since opening the root
    // calls back into listFolders at once. Without a provider the root has an empty name and stays
    // without children.
    m_root = new SourceCodeControlExplorerDirectoryItem(m_folders, this,
        provider ? QString::fromLocal8Bit(provider->rootName()) : QString());
    m_root->setOpen(true);
    m_folders->setFocus();
    m_folders->setCurrentItem(m_root);
    // Fills the file pane for the root. If setting the current item has already run this slot,
    // filesListed keeps the provider from being asked a second time.
    directorySelected(m_root);
}

SourceCodeControlExplorer::~SourceCodeControlExplorer() = default;

// Adds one child row per subfolder behind any existing children; it does not remove old ones, so a
// caller that lists again must empty the item first, as createFolder does.
void SourceCodeControlExplorer::listFolders(SourceCodeControlExplorerDirectoryItem *item)
{
    if (!m_provider || !item)
        return;
    QMutexLocker locker(&SourceControl::instance().mutex());
    int count = 0;
    // The second argument selects what is listed: 1 here for folders, 0 in directorySelected for
    // files.
    if (!m_provider->beginListing(item->path().toLocal8Bit(), 1, count)) {
        // Unlocked by hand so that the mutex is not held while the message is shown.
        locker.unlock();
        showSourceControlError(m_provider);
        return;
    }
    Q3ListViewItem *last = item->lastChild();
    // Each new row becomes the anchor for the next, which keeps the provider's order.
    for (int i = 0; i < count; ++i)
        last = new SourceCodeControlExplorerDirectoryItem(
            item, last, QString::fromLocal8Bit(m_provider->nextListingEntry()));
}

void SourceCodeControlExplorer::directorySelected(Q3ListViewItem *listItem)
{
    // The cast gives null when there is no current item; the file pane then keeps what it showed.
    auto *item = dynamic_cast<SourceCodeControlExplorerDirectoryItem *>(listItem);
    if (!item || !m_provider)
        return;
    if (!item->filesListed) {
        QMutexLocker locker(&SourceControl::instance().mutex());
        int count = 0;
        if (m_provider->beginListing(item->path().toLocal8Bit(), 0, count)) {
            for (int i = 0; i < count; ++i)
                item->files.append(QString::fromLocal8Bit(m_provider->nextListingEntry()));
        } else {
            locker.unlock();
            showSourceControlError(m_provider);
        }
        // Listed even after a failure, so the provider is not asked again.
        item->filesListed = true;
    }
    // The pane is always rebuilt from the row's cached names, whether they were fetched just now
    // or on an earlier visit.
    m_files->clear();
    Q3ListViewItem *last = nullptr;
    for (const QString &file : std::as_const(item->files))
        last = new SourceCodeControlExplorerFileItem(m_files, last, file);
}

// After the provider has made the directory, the children are rebuilt from a new listing instead
// of adding a single row, so the tree shows what the provider reports. If the creation fails, the
// existing rows are left alone.
void SourceCodeControlExplorer::createFolder(
    SourceCodeControlExplorerDirectoryItem *item, const QString &name)
{
    if (!m_provider || !item)
        return;
    {
        // The inner block ends the lock before listFolders runs, because that method locks the
        // same mutex itself.
        QMutexLocker locker(&SourceControl::instance().mutex());
        if (!m_provider->makeDirectory(item->path().toLocal8Bit(), name.toLocal8Bit())) {
            locker.unlock();
            showSourceControlError(m_provider);
            return;
        }
    }
    // Deleting a list item unlinks it from its parent, so firstChild moves on until none is left.
    // Rows further down go too, along with their cached file names.
    while (Q3ListViewItem *child = item->firstChild())
        delete child;
    listFolders(item);
    // Brings back the expansion mark that setOpen removed if the folder was empty before.
    item->setExpandable(item->childCount() > 0);
}

void SourceCodeControlExplorer::contextMenuRequested(
    Q3ListViewItem *listItem, const QPoint &position, int)
{
    auto *item = dynamic_cast<SourceCodeControlExplorerDirectoryItem *>(listItem);
    if (!item)
        return;
    ZorvanPopupMenu menu(this);
    menu.insertItem(QStringLiteral("New"), 0);
    menu.insertItem(QStringLiteral("Refresh"), 1);
    const int chosen = menu.exec(position);
    // The ids given to insertItem come back from exec, and any other result does nothing. For
    // "New", ok stays false when the name prompt is cancelled, so no folder is created.
    if (chosen == 0) {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("New"),
            QStringLiteral("Name:"), QLineEdit::Normal, QString(), &ok);
        if (ok)
            createFolder(item, name);
    } else if (chosen == 1) {
        QMutexLocker locker(&SourceControl::instance().mutex());
        if (!m_provider->refreshDirectory(item->path().toLocal8Bit())) {
            locker.unlock();
            showSourceControlError(m_provider);
        }
    }
}
