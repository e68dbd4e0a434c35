/*
 * Rows for drives, folders and files that serve both a tree filled on demand and a flat file list,
 * told apart by the expand mode. populateFolder turns a folder's entries into rows, and setOpen
 * calls it when a tree folder without children is opened, handing its own mode on to them. New
 * rows go after the last one of their level, so they are added in the order they were read, while
 * compare supplies the order for sorting.
 */
#include "editortools/filesystemitem.h"

#include "foundation/textformatting.h"
#include "gui/filedisplayinfo.h"
#include "gui/qt3/q3listview.h"

#include <QDir>

namespace {

int kiloUnits = 0;

// Each added item goes after the last one of its level.
Q3ListViewItem *lastOf(Q3ListView *view)
{
    Q3ListViewItem *item = view->firstChild();
    while (item && item->nextSibling())
        item = item->nextSibling();
    return item;
}

// Narrowing a 64-bit difference to int could lose it: 4294967296 would turn into 0 and read as
// equal.
int filesystemitemSign(qint64 difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

} // namespace

FileSystemItem::FileSystemItem(Q3ListView *view, const QFileInfo *info, int expandMode)
    : ZorvanListViewItem(view, lastOf(view))
    , m_expandMode(expandMode)
{
    init(info);
}

FileSystemItem::FileSystemItem(Q3ListViewItem *parent, const QFileInfo *info, int expandMode)
    : ZorvanListViewItem(parent, parent->lastChild())
    , m_expandMode(expandMode)
{
    init(info);
}

void FileSystemItem::init(const QFileInfo *info)
{
    if (info)
        m_info = *info;
    else
        m_info = QFileInfo(QStringLiteral("//"));
    // The "//" path is only a placeholder; this flag is what tells the computer's row from real
    // entries.
    m_noFileInfo = !info;
    const FileDisplayInfo shown = getFileDisplayInfo(
        m_info, FileDisplayName | FileDisplayTypeIcon | FileDisplaySystemIcon);
    m_displayName = shown.text;
    // A drive's file name is empty; its display name says which it is.
    if (m_displayName.isEmpty())
        m_displayName = m_info.absoluteFilePath();
    m_icon = shown.icon;
}

void FileSystemItem::setKiloUnits(int units)
{
    kiloUnits = units;
}

QString FileSystemItem::text(int column) const
{
    switch (column) {
    case 0:
        return m_displayName;
    case 1:
        if (m_noFileInfo || m_info.isDir())
            return QString();
        // Sizes above 4294967295 bytes are shown as that value; without the limit, 4294967296
        // bytes would wrap to 0.
        return formatKiloSize(quint32(std::min<qint64>(m_info.size(), 0xFFFFFFFF)), kiloUnits,
                   QStringLiteral("B"), false)
            + QLatin1Char(' ');
    case 2:
        return m_noFileInfo ? QString()
                            : QLatin1Char(' ') + formatDateTime(m_info.lastModified());
    default:
        return QString();
    }
}

const QPixmap *FileSystemItem::pixmap(int column) const
{
    return column == 0 && !m_icon.isNull() ? &m_icon : nullptr;
}

void FileSystemItem::setup()
{
    setExpandable(m_expandMode != 0 && (m_noFileInfo || m_info.isDir()) && !m_empty);
    ZorvanListViewItem::setup();
}

void FileSystemItem::setOpen(bool open)
{
    if (m_expandMode == 0)
        return;
    if (m_noFileInfo) {
        ZorvanListViewItem::setOpen(open);
        return;
    }
    if (!m_info.isDir())
        return;
    // A folder with children was listed before, so opening it again does not read the disk. An
    // unreadable folder is treated like an empty one.
    if (open && childCount() == 0) {
        if (m_info.isReadable())
            populateFolder(listView(), this, m_info.absoluteFilePath(), m_expandMode);
        if (childCount() > 0) {
            ZorvanListViewItem::setOpen(true);
        } else {
            // Nothing to show under it: the expand mark goes.
            m_empty = true;
            setExpandable(false);
            ZorvanListViewItem::setOpen(false);
        }
        return;
    }
    ZorvanListViewItem::setOpen(open);
}

int FileSystemItem::compare(Q3ListViewItem *other, int column, bool) const
{
    const auto *item = dynamic_cast<const FileSystemItem *>(other);
    if (!item)
        return 0;
    const bool folder = m_info.isDir();
    const bool otherFolder = item->m_info.isDir();
    // Folders lead whichever way the list is sorted by the column's values;
    // the direction is not looked at.
    if (folder != otherFolder)
        return folder ? -1 : 1;
    const auto byName = [&] {
        return filesystemitemSign(QString::compare(m_displayName.toLower(), item->m_displayName.toLower()));
    };
    switch (column) {
    case 0:
        return byName();
    case 1:
        // Folders show no size, so two of them go by name.
        return folder ? byName() : filesystemitemSign(m_info.size() - item->m_info.size());
    case 2:
        // msecsTo counts from the other item's time to this one's, so the later date compares as
        // greater.
        return filesystemitemSign(item->m_info.lastModified().msecsTo(m_info.lastModified()));
    default:
        return 0;
    }
}

void populateFolder(Q3ListView *view, Q3ListViewItem *parent, const QString &path, int expandMode,
    const QStringList &nameFilters)
{
    // "//" is the computer; cleaning would make it "/".
    if (path == QLatin1String("//")) {
        for (const QString &root : driveRoots()) {
            const QFileInfo drive(root);
            new FileSystemItem(view, &drive, expandMode);
        }
        return;
    }
    // The earlier state is put back at the end, so a caller that had updates off keeps them off.
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    const QDir folder(path);
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // Stays -1 for a plain file in tree mode, which is then skipped. In list mode each entry
        // gets 0, and a folder in tree mode passes on expandMode.
        int mode = -1;
        if (entry.isSymLink() && expandMode == 0)
            mode = 0;
        else if (entry.isDir())
            mode = expandMode;
        else if (expandMode == 0)
            mode = 0;
        if (mode < 0)
            continue;
        // Folders pass whatever the name filters are, so they can still be entered from a filtered
        // list.
        if (mode == 0 && !entry.isDir() && !nameFilters.isEmpty()
            && !QDir::match(nameFilters, entry.fileName()))
            continue;
        if (parent)
            new FileSystemItem(parent, &entry, mode);
        else
            new FileSystemItem(view, &entry, mode);
    }
    view->setUpdatesEnabled(updates);
}
