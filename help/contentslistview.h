// The help contents tree. Besides the items it keeps two lookups that are
// built on first use and dropped whenever items come or go: its contents
// items sorted by address, and the first item of each cache identifier in
// tree order.
#pragma once

#include "gui/lists/zorvanlistview.h"

#include <QHash>
#include <QPoint>
#include <QString>

#include <vector>

class ContentsListViewItem;

class ContentsListView : public ZorvanListView
{
    Q_OBJECT
public:
    explicit ContentsListView(QWidget *parent = nullptr);
    ~ContentsListView() override;

    void clear() override;
    // Forgets both lookups; the next lookup builds them again.
    void invalidateIndexes();

    // The item whose resolved address equals the address, or null.
    ContentsListViewItem *findByUrl(const QString &address);
    // The first item in tree order that carries the cache identifier.
    ContentsListViewItem *itemForPageId(qint32 pageId);

public slots:
    void showContextMenu(Q3ListViewItem *item, const QPoint &point, int column);
    // Kept for the menu's layout; it has no effect.
    void addToBookmarks();
    void openWithExternalBrowser();

private:
    std::vector<ContentsListViewItem *> m_urlIndex;
    QHash<qint32, ContentsListViewItem *> m_pageIndex;
    bool m_pageIndexBuilt = false;
};

// The item of the list whose resolved address equals the address, or null.
ContentsListViewItem *findListItemByUrl(ContentsListView *list, const QString &address);
// Among the item, its following siblings and their descendants (parents
// before children), the first that carries the identifier; null when none.
ContentsListViewItem *findContentsItem(ContentsListView *list, Q3ListViewItem *item, qint32 pageId);
