/*
 * Shows a history store as a list in a dock window and turns clicks, presses and menu choices on
 * its rows into calls on the store. Changes travel back through the store's changed() signal,
 * which starts a short timer that ends in a refill of the view. Between refills m_current
 * remembers, as a copy, the entry the window stands at; it is selected again after a refill and is
 * also the point from which recordWaypoint extends or cuts the trail. Handlers copy a row's record
 * before they pass it on, since the row may share the store's own entry.
 */
#include "editortools/historywindow.h"

#include "editortools/bookmarkeditdialog.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanwindow.h"

#include <QBoxLayout>
#include <QDropEvent>

HistoryWindow::HistoryWindow(HistoryManager *store, QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name)
    , m_store(store)
{
    m_view = new HistoryListView(store, this, "history-list");
    mainLayout()->addWidget(m_view);
    // Starting a running timer begins its delay again, so the refill comes UpdateDelay after the
    // last change of a burst.
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(UpdateDelay);
    connect(&m_updateTimer, &QTimer::timeout, this, &HistoryWindow::updateHistory);
    connect(store, &HistoryManager::changed, this, &HistoryWindow::historyChanged);
    connect(m_view->header(), &QHeaderView::sectionClicked, this, &HistoryWindow::headerClicked);
    connect(m_view, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::clicked), this,
        &HistoryWindow::itemClicked);
    connect(m_view, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::pressed), this,
        &HistoryWindow::itemPressed);
    connect(m_view, &Q3ListView::contextMenuRequested, this, &HistoryWindow::contextMenuRequested);
}

HistoryWindow::~HistoryWindow() = default;

// Null when there is no current item or it is not a link row; callers must check.
HyperlinkListViewItem *HistoryWindow::currentLinkRow() const
{
    return dynamic_cast<HyperlinkListViewItem *>(m_view->currentItem());
}

void HistoryWindow::flatView()
{
    m_view->setFlatView(m_flatKeys);
}

void HistoryWindow::groupView()
{
    m_view->setGroupView(m_groupKeys, m_groupColumns);
}

void HistoryWindow::historyChanged()
{
    // Bursts of changes cause one refill.
    m_updateTimer.start();
}

void HistoryWindow::updateHistory()
{
    // Handlers also call this directly, so a refill still waiting on the timer would only repeat
    // the work.
    m_updateTimer.stop();
    if (!isVisible()) {
        m_updatePending = true;
        return;
    }
    m_view->populate();
    // selectItem assigns m_current while it reads its argument, so it is given a separate copy. It
    // searches the rows as they stand and therefore has to follow populate.
    Bookmark current = m_current;
    selectItem(current);
    m_updatePending = false;
}

void HistoryWindow::showEvent(QShowEvent *event)
{
    ZorvanDockWindow::showEvent(event);
    // A window shown with an update pending is not left showing old rows.
    if (m_updatePending)
        QTimer::singleShot(0, this, &HistoryWindow::updateHistory);
}

// Keeps a trail in which only pinned waypoints last. An unpinned current one is dropped with
// everything after it and the new location takes its place; a pinned one stays, and the new
// location goes behind it.
void HistoryWindow::recordWaypoint(Bookmark &location)
{
    if (!m_store->isRecording())
        return;
    Bookmark cur = m_current;
    if (!cur.isPinned()) {
        if (!cur.location().isEmpty())
            m_store->removeFrom(cur);
        m_store->storeEntry(location);
        m_current = location;
        return;
    }
    // The entries are ordered by identifier, not by age, so finding the newest serial number takes
    // a pass over all of them.
    int highest = -1;
    for (const Bookmark &entry : m_store->entries())
        highest = std::max(highest, entry.serialNumber());
    if (location.location() == cur.location() && cur.serialNumber() != highest) {
        // Back at a snap point, moves in its file only move the snap point.
        cur.setLine(location.line());
        cur.setTitle(location.title());
        m_store->storeEntry(cur);
        return;
    }
    // Leaving a pinned waypoint for another address cuts off the old way forward. With serial
    // numbers 3, 4 and 5 and the current one at 3, entries 4 and 5 go unless 4 already has the new
    // location's address. From the newest waypoint there is no next one, and nothing is removed.
    const Bookmark next = m_store->bookmarkAfter(cur);
    if (!next.location().isEmpty() && next.location() != location.location())
        m_store->removeFrom(next);
    m_store->storeEntry(location);
    m_current = location;
}

// Makes the entry current even when no row shows it; the row search only adds the selection and
// scrolling. When a row is found, m_current takes that row's record, which may be newer than the
// copy passed in.
void HistoryWindow::selectItem(Bookmark &entry)
{
    m_current = entry;
    if (!entry.hasUuid())
        return;
    for (Q3ListViewItem *row = m_view->firstChild(); row; row = row->itemBelow()) {
        auto *link = dynamic_cast<HyperlinkListViewItem *>(row);
        if (!link || link->record().uuid() != entry.uuid())
            continue;
        m_view->setSelected(row, true);
        m_view->ensureItemVisible(row);
        m_current = link->record();
        return;
    }
}

// Works on the selected row, while opening, editing and removing go by the current one. Rows with
// an empty address, such as group rows, have nothing to rate.
void HistoryWindow::setRating(int rating)
{
    auto *row = dynamic_cast<HyperlinkListViewItem *>(m_view->selectedItem());
    if (!row || row->record().location().isEmpty())
        return;
    Bookmark entry = row->record();
    m_store->setRating(entry, rating);
    showStoredState(row);
}

void HistoryWindow::showStoredState(HyperlinkListViewItem *row)
{
    // A row on the store's entry draws the star strip and the pushpin from
    // it already; a row on a copy of its own must, until the next refill,
    // say what the store now holds.
    if (!row->sharesRecord()) {
        const auto stored = m_store->entries().constFind(row->record().uuid());
        if (stored == m_store->entries().constEnd())
            return;
        row->setRecord(*stored);
    }
    row->repaint();
}

void HistoryWindow::openBookmark()
{
    linkClicked(m_view->currentItem());
}

void HistoryWindow::editBookmark()
{
    HyperlinkListViewItem *row = currentLinkRow();
    if (!row)
        return;
    // The dialog reads the copy again when OK writes it back.
    Bookmark entry = row->record();
    // The dialog holds a pointer to the local copy, so the copy is declared first and outlives it.
    BookmarkEditDialog dialog(m_store, &entry, this);
    dialog.exec();
}

void HistoryWindow::removeBookmark()
{
    HyperlinkListViewItem *row = currentLinkRow();
    if (!row)
        return;
    // The row may be on the store's own entry, which the removal destroys; the copy stays readable
    // throughout the call.
    Bookmark entry = row->record();
    m_store->remove(entry);
    updateHistory();
}

bool HistoryWindow::confirm(const QString &heading, const QString &what)
{
    // The title is escaped so that characters such as an ampersand are not read as markup. Both
    // texts go in through one arg call, so a "%2" inside the first is not replaced by the second.
    const int answer = ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this, QString(), heading,
        QStringLiteral("Are you sure you wish to delete %1 from the %2 list?")
            .arg(what, windowTitle().toHtmlEscaped()),
        0x1001, 0x302, 0, m_confirmation);
    return answer == ZorvanDialog::Ok;
}

void HistoryWindow::removeAllBookmarks()
{
    if (m_store->count() == 0)
        return;
    if (!confirm(QStringLiteral("Delete all bookmarks"), QStringLiteral("all bookmarks")))
        return;
    m_store->clear();
    updateHistory();
}

void HistoryWindow::removeUnpinnedBookmarks()
{
    const HistorySortKeys byPin{10, 0, 0};
    if (m_store->history(byPin, HistoryListView::MaximumRows).isEmpty())
        return;
    if (!confirm(QStringLiteral("Delete unpinned bookmarks"),
            QStringLiteral("all unpinned bookmarks")))
        return;
    // history() hands out copies, so removing entries disturbs neither the list being walked nor
    // the entry in hand.
    for (Bookmark entry : m_store->history(byPin, HistoryListView::MaximumRows))
        if (!entry.isPinned())
            m_store->remove(entry);
}

void HistoryWindow::linkClicked(Q3ListViewItem *item)
{
    // The cast also turns a null item into a null row, so openBookmark can pass the current item
    // unchecked.
    auto *row = dynamic_cast<HyperlinkListViewItem *>(item);
    if (!row)
        return;
    Bookmark entry = row->record();
    HistoryListView::openEntry(entry, m_store->holdsOutsideLinks());
    selectItem(entry);
}

void HistoryWindow::headerClicked(int section)
{
    int key = 0;
    if (section != 0) {
        if (section >= m_view->columnList().size())
            return;
        key = m_view->columnList().at(section);
    } else {
        if (m_groupingCycle.isEmpty())
            return;
        const qsizetype i = m_groupingCycle.indexOf(m_view->sortKeys().primary);
        // Each click on the first section moves to the next grouping key and wraps at the end.
        // With a cycle of 4, 7, 9, a primary key of 7 gives 9, while 9 or a key outside the cycle
        // gives 4.
        key = i >= 0 && i < m_groupingCycle.size() - 1 ? m_groupingCycle.at(i + 1)
                                                        : m_groupingCycle.first();
    }
    m_view->setSortKeys({key, 1, 0});
    m_updateTimer.stop();
    Bookmark current = m_current;
    selectItem(current);
}

void HistoryWindow::itemClicked(Q3ListViewItem *item, const QPoint &, int column)
{
    auto *row = dynamic_cast<HyperlinkListViewItem *>(item);
    // Only the first column opens an entry or folds a group; the rating and pin columns already
    // act on the press, in itemPressed.
    if (!row || column != 0)
        return;
    if (row->record().location().isEmpty()) {
        if (row->childCount() > 0)
            row->setOpen(!row->isOpen());
        return;
    }
    linkClicked(row);
}

void HistoryWindow::itemPressed(Q3ListViewItem *item, const QPoint &point, int column)
{
    auto *row = dynamic_cast<HyperlinkListViewItem *>(item);
    const QList<int> &columns = m_view->columnList();
    if (!row || column < 0 || column >= columns.size() || row->record().location().isEmpty())
        return;
    Bookmark entry = row->record();
    if (columns.at(column) == 3) {
        // Made current before the change, so that the refill below selects this row again.
        m_current = entry;
        const int x = mapFromGlobal(point).x() - m_view->header()->sectionPos(1);
        // Each star is 16 pixels wide, counted from the left edge of section 1: a press 40 pixels
        // in gives 40 / 16 = 2, the first 16 pixels give 0, and anything from 80 on gives 5.
        m_store->setRating(entry, std::clamp(x / 16, 0, 5));
        showStoredState(row);
        updateHistory();
    } else if (columns.at(column) == 10) {
        m_current = entry;
        m_store->setPinned(entry, !m_store->isPinned(entry));
        showStoredState(row);
        updateHistory();
    }
}

// A null item, from a click beside the rows, gives a menu with only the two commands for the whole
// list.
std::unique_ptr<ZorvanPopupMenu> HistoryWindow::createContextMenu(Q3ListViewItem *item)
{
    auto menu = std::make_unique<ZorvanPopupMenu>(this);
    if (auto *row = dynamic_cast<HyperlinkListViewItem *>(item)) {
        if (!row->record().location().isEmpty()) {
            menu->insertItem(QStringLiteral("&Open"), this, &HistoryWindow::openBookmark);
            menu->insertItem(QStringLiteral("&Edit..."), this, &HistoryWindow::editBookmark);
            if (mainWindow) {
                // The tools are aimed at the entry before their menu is shown.
                mainWindow->setContextLocation(row->record());
                menu->insertItem(QStringLiteral("Open Wit&h"), mainWindow->toolsContextMenu());
            }
            menu->insertItem(QStringLiteral("&Remove"), this, &HistoryWindow::removeBookmark);
        } else {
            menu->insertItem(QStringLiteral("&Open Group"), this, &HistoryWindow::openBookmark);
            menu->insertItem(QStringLiteral("&Remove Group"), this, &HistoryWindow::removeBookmark);
        }
    }
    menu->insertSeparator();
    menu->insertItem(QStringLiteral("Remove &All"), this, &HistoryWindow::removeAllBookmarks);
    menu->insertItem(
        QStringLiteral("Remove &Unpinned"), this, &HistoryWindow::removeUnpinnedBookmarks);
    ZorvanPopupMenu::removeAccels(menu.get());
    return menu;
}

void HistoryWindow::contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int)
{
    // The menu's commands read the view's current item, not the item clicked, so the two must
    // agree before the menu opens.
    if (item)
        m_view->setCurrentItem(item);
    // exec returns only once the menu has closed, and the temporary pointer keeps the menu alive
    // until then.
    createContextMenu(item)->exec(point);
}

void HistoryWindow::dropped(QDropEvent *event)
{
    // Accepted only when the view took the data, so the drag source does not see a refused drop as
    // done.
    if (m_view->dropData(event->mimeData()))
        event->acceptProposedAction();
}
