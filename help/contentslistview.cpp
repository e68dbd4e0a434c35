/*
 * Finds items in the contents tree by address or identifier and runs the tree's context menu. Both
 * lookups are filled by walkContents(), which sets what tree order means here. They hold plain
 * item pointers, so after items are added or deleted invalidateIndexes() must run before the next
 * lookup. findContentsItem() walks the items directly and does not depend on the lookups.
 */
#include "help/contentslistview.h"
#include "help/contentslistview_p.h"

#include "gui/popupmenuchooser.h"
#include "gui/zorvanpopupmenu.h"
#include "help/contentslistviewitem.h"
#include "mainwindow/zorvanwindow.h"

#include <QUrl>

#include <algorithm>

namespace {

// Not owned. While it is null, the menu is run with exec().
PopupMenuChooser *s_contentsMenuChooser = nullptr;

// Every contents item among `first`, its following siblings and their
// descendants, parents before children; items of other kinds are skipped
// with their descendants. It follows the items' own links, so a walk over
// the whole tree allocates nothing.
template<typename Visit>
void walkContents(Q3ListViewItem *first, Visit &&visit)
{
    // Climbing back to this parent ends the walk, so nothing outside the starting sibling chain is
    // reached. The visitor must not delete its item, whose links are read afterwards.
    Q3ListViewItem *const top = first ? first->parent() : nullptr;
    Q3ListViewItem *item = first;
    while (item) {
        auto *contents = dynamic_cast<ContentsListViewItem *>(item);
        if (contents)
            visit(contents);
        Q3ListViewItem *next = contents ? item->firstChild() : nullptr;
        // With no child to enter, takes the next sibling or climbs until an ancestor has one. If A
        // holds B and C and is followed by D, the order is A, B, C, D: after C the walk climbs to
        // A and finds D.
        while (!next && item) {
            next = item->nextSibling();
            if (!next) {
                item = item->parent();
                if (item == top)
                    item = nullptr;
            }
        }
        item = next;
    }
}

} // namespace

ContentsListView::ContentsListView(QWidget *parent)
    : ZorvanListView(parent, "ContentsListView")
{
    connect(this, &Q3ListView::contextMenuRequested, this, &ContentsListView::showContextMenu);
}

ContentsListView::~ContentsListView() = default;

void ContentsListView::clear()
{
    // Dropped before the items are deleted, and again afterwards in case a lookup made in between
    // filled the indexes.
    invalidateIndexes();
    ZorvanListView::clear();
    invalidateIndexes();
}

void ContentsListView::invalidateIndexes()
{
    m_urlIndex.clear();
    m_pageIndex.clear();
    m_pageIndexBuilt = false;
}

ContentsListViewItem *ContentsListView::findByUrl(const QString &address)
{
    if (m_urlIndex.empty()) {
        walkContents(firstChild(), [this](ContentsListViewItem *item) { m_urlIndex.push_back(item); });
        // A stable sort keeps items with equal addresses in tree order, so the binary search below
        // finds the first of them.
        std::stable_sort(m_urlIndex.begin(), m_urlIndex.end(),
                         [](const ContentsListViewItem *a, const ContentsListViewItem *b) {
                             return a->url() < b->url();
                         });
    }
    const auto it = std::lower_bound(m_urlIndex.begin(), m_urlIndex.end(), address,
                                     [](const ContentsListViewItem *item, const QString &wanted) {
                                         return item->url() < wanted;
                                     });
    return it != m_urlIndex.end() && (*it)->url() == address ? *it : nullptr;
}

ContentsListViewItem *ContentsListView::itemForPageId(qint32 pageId)
{
    // A flag is needed because a tree without identifiers gives an index that is complete yet
    // empty.
    if (!m_pageIndexBuilt) {
        walkContents(firstChild(), [this](ContentsListViewItem *item) {
            if (item->hasPageId() && !m_pageIndex.contains(item->pageId()))
                m_pageIndex.insert(item->pageId(), item);
        });
        m_pageIndexBuilt = true;
    }
    // Gives null for an identifier that is not in the index.
    return m_pageIndex.value(pageId);
}

void setContentsMenuChooser(PopupMenuChooser *chooser)
{
    s_contentsMenuChooser = chooser;
}

void ContentsListView::showContextMenu(Q3ListViewItem *item, const QPoint &point, int)
{
    // openWithExternalBrowser() acts on the selected item, so the clicked one has to be selected
    // first.
    if (item)
        setSelected(item, true);
    ZorvanPopupMenu menu(this);
    auto *contents = dynamic_cast<ContentsListViewItem *>(item);
    if (contents && !contents->url().isEmpty()) {
        const QString protocol = QUrl(contents->url()).scheme();
        if (protocol == QLatin1String("http") || protocol == QLatin1String("file"))
            menu.insertItem(QStringLiteral("&Open With External Browser"), this,
                            &ContentsListView::openWithExternalBrowser);
    }
    // A click on empty space, or on an item that got no entry above, opens nothing.
    if (menu.actions().isEmpty())
        return;
    if (!s_contentsMenuChooser) {
        menu.exec(point);
        return;
    }
    // The action is triggered here while the local menu still exists; an id without an action does
    // nothing.
    if (QAction *chosen = menu.findActionForId(s_contentsMenuChooser->choose(&menu, point)))
        chosen->trigger();
}

void ContentsListView::addToBookmarks() { }

void ContentsListView::openWithExternalBrowser()
{
    auto *item = dynamic_cast<ContentsListViewItem *>(selectedItem());
    if (item && mainWindow)
        mainWindow->externalBrowserShowURL(item->url());
}

ContentsListViewItem *findListItemByUrl(ContentsListView *list, const QString &address)
{
    return list ? list->findByUrl(address) : nullptr;
}

ContentsListViewItem *findContentsItem(ContentsListView *, Q3ListViewItem *item, qint32 pageId)
{
    ContentsListViewItem *found = nullptr;
    // The walk has no early exit; a found item stops the visits' work.
    walkContents(item, [&found, pageId](ContentsListViewItem *candidate) {
        if (!found && candidate->hasPageId() && candidate->pageId() == pageId)
            found = candidate;
    });
    return found;
}
