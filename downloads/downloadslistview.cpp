/*
 * Keeps the rows of the download list: it picks a target path for a new download, limits how many
 * run at once, and saves the ended ones as the history. addDownload() starts a row while m_running
 * is below MaxRunning and otherwise leaves it queued. When a row reports its end, finished() saves
 * the history and passes the freed place to a queued row. The history is a list of
 * "url,path,description" texts, which writeHistory() makes and restoreHistory() takes apart again.
 */
#include "downloads/downloadslistview.h"
#include "downloads/downloadslistview_p.h"

#include "downloads/downloadslistviewitem.h"
#include "downloads/internetoptions.h"
#include "foundation/fileoperations.h"
#include "gui/popupmenuchooser.h"
#include "gui/zorvanpopupmenu.h"
#include "platform/shellopener.h"
#include "settings/environmentpropertyvalue.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

#include <sys/stat.h>

namespace {

// Not owned; while it is null the context menu runs its own exec().
PopupMenuChooser *s_menuChooser = nullptr;

// A forged or hand-edited history must not fill the list.
constexpr int MaxHistoryRows = 1000;

bool isEscapedInName(QChar c)
{
    static const QString escaped = QStringLiteral("\"\\*+,/:;<=>?[]");
    return escaped.contains(c);
}

} // namespace

DownloadsListView::DownloadsListView(QWidget *parent, const char *name)
    : ZorvanListView(parent, name)
{
    addColumn(QStringLiteral("Download"));
    // Turns sorting off, so rows stay in the order of insertion; the history and the search for a
    // queued row both follow that order.
    setSorting(-1);
    connect(this, &Q3ListView::contextMenuRequested, this, &DownloadsListView::contextMenuRequested);
}

DownloadsListView::~DownloadsListView() = default;

// Returns a snapshot, so a caller may delete rows while walking it. The cast needs each top-level
// item of the view to be a DownloadsListViewItem.
QList<DownloadsListViewItem *> DownloadsListView::items() const
{
    QList<DownloadsListViewItem *> rows;
    for (Q3ListViewItem *row = firstChild(); row; row = row->nextSibling())
        rows.append(static_cast<DownloadsListViewItem *>(row));
    return rows;
}

QString DownloadsListView::targetFileName(const QUrl &url, int flags)
{
    if (flags & DownloadsListViewItem::NameFromUrl) {
        QString name;
        for (const QChar c : url.toString()) {
            if (isEscapedInName(c))
                name += QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                name += c;
        }
        return name;
    }
    QString name = url.fileName();
    // The name comes from outside: it must stay a name inside the directory.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QChar(0), QLatin1Char('_'));
    // An address that ends in a slash has an empty file name, and the two dot names would mean a
    // directory.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download");
    return name;
}

bool DownloadsListView::isTaken(const QString &path) const
{
    // Whatever has the name takes it, a link to nothing too: the finished
    // file is never placed through a link, nor over one without Overwrite.
    const auto named = [](const QString &name) {
        struct stat status;
        return ::lstat(QFile::encodeName(name).constData(), &status) == 0;
    };
    if (named(path) || named(path + QLatin1String(".part")))
        return true;
    // A queued row may have nothing on disk yet, so the targets of unfinished rows count as taken
    // too; otherwise two downloads could be given the same file.
    for (const DownloadsListViewItem *row : items())
        if (!row->info().finished && row->info().path.toString() == path)
            return true;
    return false;
}

QString DownloadsListView::freeTargetPath(const QString &directory, const QString &fileName, int flags) const
{
    const QString target = directory + QLatin1Char('/') + fileName;
    if ((flags & DownloadsListViewItem::Overwrite) || !isTaken(target))
        return target;
    // The number goes before the first dot, not the last, so that a double extension stays whole:
    // "a.tar.gz" becomes "a(1).tar.gz". A name without a dot gets it at the end.
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString rest = dot < 0 ? QString() : fileName.mid(dot);
    QString candidate = target;
    for (int n = 1; n <= MaxNameNumber; ++n) {
        candidate = directory + QLatin1Char('/') + base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')')
                + rest;
        if (!isTaken(candidate))
            break;
    }
    // With every number taken the last one is kept: its rename then fails
    // rather than replace another file.
    return candidate;
}

DownloadsListViewItem *DownloadsListView::addDownload(const QUrl &url, const QString &directory, void *userData,
                                                      int flags)
{
    const QString name = targetFileName(url, flags);
    // A directory that cannot be made fails the download when its ".part"
    // file cannot be opened.
    createDirectory(directory);
    // Chosen before the row exists, as isTaken() would otherwise find the new row's own path.
    const QString target = freeTargetPath(directory, name, flags);
    const bool queued = m_running >= MaxRunning;
    auto *item = new DownloadsListViewItem(this, url, Path(target), userData, flags, queued);
    // Connected, and below counted in m_running, before the start, so that an end reported from
    // within startOrFail() still reaches finished() and gives back a place that was counted.
    connect(item, &DownloadsListViewItem::finished, this, &DownloadsListView::finished);
    if (!queued) {
        ++m_running;
        item->startOrFail();
    }
    return item;
}

void DownloadsListView::writeHistory()
{
    const int maximum = InternetOptions::instance().historySize()->toInt();
    QStringList entries;
    for (const DownloadsListViewItem *row : items()) {
        if ((row->flags() & DownloadsListViewItem::Hidden) || !row->info().finished)
            continue;
        const DownloadInfo &info = row->info();
        entries.append(info.url.toString() + QLatin1Char(',') + info.path.toString() + QLatin1Char(',')
                       + info.description);
        // A maximum of zero or less sets no limit; otherwise the rows nearest the top are kept.
        if (maximum > 0 && entries.size() == maximum)
            break;
    }
    InternetOptions::instance().history()->setValue(entries);
}

void DownloadsListView::restoreHistory()
{
    const QStringList entries = InternetOptions::instance().history()->toStringList();
    int rows = 0;
    for (const QString &entry : entries) {
        const qsizetype first = entry.indexOf(QLatin1Char(','));
        const qsizetype last = entry.lastIndexOf(QLatin1Char(','));
        // An entry needs two different commas, one after the URL and one before the description;
        // others are skipped and do not count towards MaxHistoryRows.
        if (first < 0 || last <= first)
            continue;
        // Paths and descriptions may hold commas: the path is the longest
        // text after the URL that names an existing file, else the text up
        // to the last comma.
        qsizetype end = last;
        // Tries the commas from right to left. For "u,/d/a,b.txt,x, y" it tests "/d/a,b.txt,x",
        // then "/d/a,b.txt"; if the latter exists, the description is "x, y". The search ends at
        // the comma after the URL.
        for (qsizetype comma = entry.size(); (comma = entry.lastIndexOf(QLatin1Char(','), comma - 1)) > first;) {
            if (QFileInfo::exists(entry.mid(first + 1, comma - first - 1))) {
                end = comma;
                break;
            }
        }
        new DownloadsListViewItem(this, QUrl(entry.left(first)), Path(entry.mid(first + 1, end - first - 1)),
                                  entry.mid(end + 1));
        if (++rows == MaxHistoryRows)
            break;
    }
}

void DownloadsListView::finished(const DownloadInfo &)
{
    // Saved before the next row starts, as the loop may return early.
    writeHistory();
    for (DownloadsListViewItem *row : items()) {
        if (row->isQueued()) {
            // The queued row takes the place of the one that ended.
            row->setQueued(false);
            row->startOrFail();
            return;
        }
    }
    // Reached only when no row waits: a handover leaves m_running as it is, since one row ended
    // and another began.
    if (m_running > 0)
        --m_running;
}

void setDownloadsListMenuChooser(PopupMenuChooser *chooser)
{
    s_menuChooser = chooser;
}

void DownloadsListView::contextMenuRequested(Q3ListViewItem *, const QPoint &position, int)
{
    auto menu = std::make_unique<ZorvanPopupMenu>(this);
    const int view = menu->insertItem(QStringLiteral("&View Containing Directory"));
    const int clear = menu->insertItem(QStringLiteral("&Clear History"));
    // An answer that is neither id, as when the menu is dismissed, does nothing.
    const int chosen = s_menuChooser ? s_menuChooser->choose(menu.get(), position) : menu->exec(position);
    if (chosen == view)
        viewContainingDirectory();
    else if (chosen == clear)
        clearHistory();
}

void DownloadsListView::clearHistory()
{
    std::vector<std::unique_ptr<DownloadsListViewItem>> gone;
    // Active and queued rows stay, and enter the history once they end.
    for (DownloadsListViewItem *row : items())
        if (!row->isActive() && !row->isQueued())
            gone.emplace_back(row);
    gone.clear();
    InternetOptions::instance().history()->setValue(QString());
}

void DownloadsListView::viewContainingDirectory()
{
    // The selected row goes before the current one; with neither there is nothing to open.
    const auto *row = static_cast<DownloadsListViewItem *>(selectedItem() ? selectedItem() : currentItem());
    if (!row)
        return;
    // Opens the directory part of the path, so the file itself need not exist.
    ShellOpener::instance()->openUrl(QUrl::fromLocalFile(QFileInfo(row->info().path.toString()).absolutePath()));
}
