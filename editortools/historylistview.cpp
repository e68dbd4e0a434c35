/*
 * Turns a store's listing into rows and carries opening, dropping, pasting and rating back to the
 * store or the main window. setGroupView or setFlatView sets the view up, and populate() later
 * repeats the fill that fits the mode. Rows point straight at the store's entries, which
 * m_rowsShareEntries records, until the store announces that entries are going and the rows take
 * copies. Opening and rating therefore work on a copy of the row's entry, because either may lead
 * to a change in the store.
 */
#include "editortools/historylistview.h"

#include "editortools/historywindow.h"
#include "editortools/rsslistviewitem.h"
#include "gui/bookmarkdragobject.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3header.h"
#include "mainwindow/zorvanwindow.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>


namespace {

// One opener serves all views; being a static local, it is built on first use and is empty until
// setOpener fills it.
HistoryListView::Opener &opener()
{
    static HistoryListView::Opener instance;
    return instance;
}

bool sameKeys(const HistorySortKeys &a, const HistorySortKeys &b)
{
    return a.primary == b.primary && a.secondary == b.secondary && a.tertiary == b.tertiary;
}

const QPixmap *headingIcon(int key, const Bookmark &entry)
{
    switch (key) {
    case 2:
        return highPriorityPixmap();
    case 3:
        return favoritePixmap();
    case 5:
    case 19:
        return Bookmark::icon(entry, key);
    case 7:
    case 8:
    case 12:
        return windowPixmap();
    case 15:
        return executablePixmap();
    default:
        return folderPixmap();
    }
}

// The text a heading shows for an entry. The rows show the store's own
// entries, which the view only reads: the site, which a record caches when
// asked for it, is worked out here instead; no other column writes.
QString headingText(const Bookmark &entry, int key)
{
    if (key == 11)
        return entry.isSiteCached() ? entry.site() : Bookmark::siteOf(entry.location());
    return const_cast<Bookmark &>(entry).fieldText(key);
}

} // namespace

HistoryListView::HistoryListView(HistoryManager *store, QWidget *parent, const char *name)
    : ZorvanListView(parent, name)
    , m_store(store)
{
    // The store's listing is the order; the view never sorts by itself.
    setSorting(-1);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    connect(this, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::doubleClicked),
        this, [this](Q3ListViewItem *item, const QPoint &, int) { openRSSItem(item); });
    setTakesReturn(true);
    connect(this, &Q3ListView::returnPressed, this, &HistoryListView::openRSSItem);
    if (m_store) {
        m_releaseConnection = connect(m_store, &HistoryManager::releasingEntries, this,
                                      &HistoryListView::keepRowCopies);
        // The store's destructor announces the release of its entries before QObject emits
        // destroyed, so the rows already hold copies when the pointer becomes null. The fills and
        // openRSSItem test the pointer before using it.
        m_storeGoneConnection
            = connect(m_store, &QObject::destroyed, this, [this] { m_store = nullptr; });
    }
}

HistoryListView::~HistoryListView()
{
    disconnect(m_releaseConnection);
    disconnect(m_storeGoneConnection);
}

void HistoryListView::setOpener(Opener open)
{
    opener() = std::move(open);
}

QString HistoryListView::recordText(const Bookmark &record, int kind) const
{
    // fieldText may cache what it works out in the record, so it runs on a copy and the caller's
    // record stays as it was.
    Bookmark copy(record);
    return copy.fieldText(kind);
}

void HistoryListView::clearRows()
{
    clear();
    m_rowsShareEntries = false;
}

void HistoryListView::keepRowCopies()
{
    // Until the refill that the change brings, the rows go on showing what
    // they showed, from copies of their own.
    if (!m_rowsShareEntries)
        return;
    // The store signals once for each entry it erases. Clearing the flag first means that removing
    // 50 entries walks the rows once, and the other 49 signals return at once.
    m_rowsShareEntries = false;
    for (Q3ListViewItemIterator it(this); *it; ++it) {
        if (auto *link = dynamic_cast<HyperlinkListViewItem *>(*it))
            link->keepCopy();
        else if (auto *feed = dynamic_cast<RSSListViewItem *>(*it))
            feed->keepCopy();
    }
}

void HistoryListView::setGroupView(const HistorySortKeys &keys, const QList<int> &columns)
{
    m_viewMode = GroupView;
    m_sortKeys = keys;
    clearRows();
    header()->show();
    while (this->columns() > 0)
        removeColumn(0);
    m_columns.clear();
    for (const int column : columns) {
        // Column 2 goes without a label unless it comes first: columns 1, 2, 7 give a name, a
        // blank and a name, while 2, 1 gives two names.
        const bool unlabelled = column == 2 && !m_columns.isEmpty();
        addColumn(unlabelled ? QString() : historyColumnName(column));
        m_columns.append(column);
    }
    header()->setResizeEnabled(true, 0);
    setAllColumnsShowFocus(true);
    fillHistoryLinks();
}

void HistoryListView::setFlatView(const HistorySortKeys &keys)
{
    m_viewMode = FlatView;
    m_sortKeys = keys;
    clearRows();
    header()->hide();
    while (columns() > 0)
        removeColumn(0);
    m_columns.clear();
    addColumn(QStringLiteral("Title"));
    setAllColumnsShowFocus(true);
    fillHistoryRichText();
}

void HistoryListView::setSortKeys(const HistorySortKeys &keys)
{
    // Equal keys leave the rows alone, so a caller that wants a refill after a change in the store
    // calls populate() instead.
    if (sameKeys(keys, m_sortKeys))
        return;
    m_sortKeys = keys;
    if (columns() > 0)
        header()->setLabel(0, historyColumnName(keys.primary));
    populate();
}

// Every mode but FlatView fills link rows, including the initial value 2 that a view has before
// either set-up method ran.
void HistoryListView::populate()
{
    if (m_viewMode == FlatView)
        fillHistoryRichText();
    else
        fillHistoryLinks();
}

// Equal heading texts must be neighbours in the listing, which sorting by the primary key
// provides; a text that came back later would get a second heading.
void HistoryListView::fillHistoryLinks()
{
    clearRows();
    if (!m_store)
        return;
    // The pointers lead into the store's own map and hold only until it releases entries. With
    // primary and secondary keys both 0 the store lists everything and ignores the row limit.
    const QList<const Bookmark *> listed = m_store->listing(m_sortKeys, MaximumRows);
    m_rowsShareEntries = true;
    const int key = m_sortKeys.primary;
    QString group;
    ZorvanListViewItem *heading = nullptr;
    Q3ListViewItem *lastTop = nullptr;
    Q3ListViewItem *lastChild = nullptr;
    for (const Bookmark *entry : listed) {
        if (key != 0) {
            const QString text = headingText(*entry, key);
            // The group starts out empty, so leading entries with an empty text get no heading.
            // The texts "", "A", "A", "B" give one top-level row, then heading A with two rows and
            // heading B with one.
            if (text != group) {
                group = text;
                heading = new ZorvanListViewItem(this, lastTop, group);
                heading->setRenderStyle(ZorvanListViewItem::TitleRow);
                heading->setOpen(true);
                lastTop = heading;
                // The last child belongs to the previous heading and cannot be the sibling that
                // the new heading's first row follows.
                lastChild = nullptr;
            }
        }
        HyperlinkListViewItem *row;
        if (heading) {
            row = new HyperlinkListViewItem(heading, lastChild, entry);
            lastChild = row;
        } else {
            row = new HyperlinkListViewItem(this, lastTop, entry);
            lastTop = row;
        }
        row->setRenderStyle(ZorvanListViewItem::HyperlinkRow);
        row->setDragEnabled(!entry->location().isEmpty());
    }
}

// Headings, news rows and descriptions are all top-level here, so one pointer to the last row made
// is enough to keep them in order.
void HistoryListView::fillHistoryRichText()
{
    clearRows();
    if (!m_store)
        return;
    const QList<const Bookmark *> listed = m_store->listing(m_sortKeys, MaximumRows);
    m_rowsShareEntries = true;
    const int key = m_sortKeys.primary;
    QString group;
    Q3ListViewItem *last = nullptr;
    for (const Bookmark *entry : listed) {
        if (key != 0) {
            const QString text = headingText(*entry, key);
            if (text != group) {
                group = text;
                auto *heading = new ZorvanListViewItem(this, last, group, QString(), QString(),
                    QString(), QString(), QString(), QString(), QString());
                const QPixmap *icon = headingIcon(key, *entry);
                heading->setPixmap(0, icon ? *icon : QPixmap());
                heading->setRenderStyle(ZorvanListViewItem::TitleRow);
                last = heading;
            }
        }
        last = new RSSListViewItem(this, last, entry);
        last->setDragEnabled(true);
        // The simplified text serves only this test; the row gets the content unchanged. An RSS
        // item without a description is stored by the feed loader as "<p></p>", which would
        // otherwise yield a row with nothing but a footer.
        const QString content = entry->content().simplified();
        if (!content.isEmpty() && content != QLatin1String("<p></p>")) {
            // The footer dates an undated item now; the date goes with the
            // description row's copy, not into the store.
            Bookmark dated(*entry);
            const QString html = dated.content() + feedItemFooter(dated);
            last = new RichTextItem(this, last, dated, html);
        }
    }
    calculateItemHeights();
}

// Heights depend on the viewport's width, so this runs after each flat fill and again on each
// resize. Heading rows match neither cast and keep their height.
void HistoryListView::calculateItemHeights()
{
    if (m_viewMode != FlatView)
        return;
    const int w = viewport()->width();
    for (Q3ListViewItem *row = firstChild(); row; row = row->itemBelow()) {
        if (auto *feed = dynamic_cast<RSSListViewItem *>(row))
            feed->layOut(w);
        else if (auto *description = dynamic_cast<RichTextItem *>(row))
            description->layOut(w);
    }
    if (columns() > 0)
        setColumnWidth(0, w);
}

void HistoryListView::viewportResizeEvent(QResizeEvent *event)
{
    ZorvanListView::viewportResizeEvent(event);
    calculateItemHeights();
}

// The pointer lasts only as long as the row and the entry behind it, so callers copy the entry
// before doing anything that may change the store. A null row gives null.
const Bookmark *HistoryListView::rowEntry(Q3ListViewItem *row)
{
    if (auto *link = dynamic_cast<HyperlinkListViewItem *>(row))
        return &link->record();
    if (auto *feed = dynamic_cast<RSSListViewItem *>(row))
        return &feed->entry();
    return nullptr;
}

bool HistoryListView::canTake(const QMimeData *data)
{
    return data
        && (data->hasFormat(BookmarkDragObject::bookmarkType()) || data->hasUrls()
            || data->hasText());
}

bool HistoryListView::dropData(const QMimeData *data)
{
    if (!canTake(data))
        return false;
    Bookmark record;
    if (data->hasFormat(BookmarkDragObject::bookmarkType())) {
        if (!BookmarkDragObject::decode(data, record))
            return false;
    } else if (data->hasUrls()) {
        // The first address of the list; comment lines ("#") are none, and
        // a list without an address stores nothing.
        QString address;
        for (const QByteArray &line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
            // Lines of a URI list end in CR LF; splitting at the LF leaves the CR, which trimming
            // removes before it can get into the address.
            const QByteArray trimmed = line.trimmed();
            if (!trimmed.isEmpty() && !trimmed.startsWith('#')) {
                address = QUrl::fromEncoded(trimmed).toString();
                break;
            }
        }
        if (address.isEmpty())
            return false;
        record = Bookmark(address, -1, -1, address);
    } else {
        const QString text = data->text();
        // The text "Notes" followed by a second line gives title and location "Notes" and both
        // lines as content. A first line that is a file URL leaves the location empty.
        const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
        record.setTitle(firstLine);
        record.setContent(text);
        if (!QUrl(firstLine).isLocalFile())
            record.setLocation(firstLine);
    }
    if (m_store && m_store->isRecording()) {
        // Storing comes first because it gives the record its identifier, by which setCategory
        // then finds the stored entry.
        m_store->storeEntry(record);
        m_store->setCategory(record, QStringLiteral("Inbox"));
    }
    // The constructor does not connect to the store's changed signal, so the new entry shows only
    // after this refill.
    populate();
    return true;
}

void HistoryListView::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (canTake(data))
        dropData(data);
}

bool HistoryListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag-enter event derives from the drag-move event, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (canTake(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (dropData(drop->mimeData()))
            drop->acceptProposedAction();
        return true;
    }
    default:
        return ZorvanListView::viewportEvent(event);
    }
}

QMimeData *HistoryListView::dragObject()
{
    const Bookmark *entry = rowEntry(selectedItem());
    return entry ? new BookmarkDragObject(*entry) : nullptr;
}

void HistoryListView::openRSSItem(Q3ListViewItem *item)
{
    const Bookmark *entry = rowEntry(item);
    if (!entry || !m_store)
        return;
    const Bookmark copy(*entry);
    // Link rows count as news too when the store has loaded a feed, so that switching to the group
    // view does not make a feed's addresses trusted. This is settled before opening, while the row
    // still exists.
    const bool news = dynamic_cast<RSSListViewItem *>(item) != nullptr || m_store->holdsOutsideLinks();
    // Opening an entry from its own list is not a new visit.
    const bool recording = m_store->isRecording();
    // The store ignores visits while recording is off. The former value is put back afterwards, so
    // a store that was not recording stays that way.
    m_store->setRecording(false);
    openEntry(copy, news);
    m_store->setRecording(recording);
}

void HistoryListView::openEntry(const Bookmark &entry, bool news)
{
    if (opener())
        opener()(entry, news);
    else if (!mainWindow)
        return;
    else if (news)
        // A news item's address comes from a downloaded feed: a command link
        // in it must be confirmed before it runs.
        mainWindow->linkClicked(entry.location(), LinkOrigin::Untrusted);
    else
        mainWindow->locateBookmark(entry);
}

void HistoryListView::locateNext()
{
    Q3ListViewItem *selected = selectedItem();
    if (selected) {
        openRSSItem(selected);
        // Nothing lies below the last row, so stepping on from there wraps round to the first.
        Q3ListViewItem *below = selected->itemBelow();
        Q3ListViewItem *next = below ? below : firstChild();
        if (next) {
            setSelected(next, true);
            ensureItemVisible(next);
        }
    } else if (Q3ListViewItem *first = firstChild()) {
        setSelected(first, true);
        ensureItemVisible(first);
    }
    openRSSItem(selectedItem());
}

void HistoryListView::locatePrevious()
{
}

void HistoryListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_5) {
        // Digits 0 to 5 end here even with no entry selected; the list's own key handling does not
        // see them.
        event->accept();
        for (QWidget *up = parentWidget(); up; up = up->parentWidget())
            if (auto *window = qobject_cast<HistoryWindow *>(up)) {
                window->setRating(key - Qt::Key_0);
                return;
            }
        // Outside a history window the digit rates the selected entry in
        // the store.
        if (const Bookmark *entry = m_store ? rowEntry(selectedItem()) : nullptr) {
            // The copy keeps the entry's identifier, which is how setRating finds the stored one.
            // The refill follows because a new rating can move the entry to another place or
            // group.
            Bookmark copy(*entry);
            m_store->setRating(copy, key - Qt::Key_0);
            populate();
        }
        return;
    }
    ZorvanListView::keyPressEvent(event);
}
