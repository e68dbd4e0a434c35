// The entries of one history store, either in groups (a header of columns,
// heading rows wherever the primary key's text changes, one link row per
// entry) or flat (a news row per entry with its description below). The
// order is always the store's listing for the view's sort keys.
#pragma once

#include "editortools/historymanager.h"
#include "editortools/locateinterface.h"
#include "gui/lists/hyperlinklistviewitem.h"
#include "gui/lists/zorvanlistview.h"

#include <QList>

class HistoryListView : public ZorvanListView, public HyperlinkColumns, public LocateInterface
{
    Q_OBJECT
    // The main window's locate commands find the interface through
    // qt_metacast("LocateInterface").
    Q_INTERFACES(LocateInterface)
public:
    enum ViewMode { FlatView = 0, GroupView = 1 };
    // Most entries a fill lists.
    static constexpr int MaximumRows = 9999;

    HistoryListView(HistoryManager *store, QWidget *parent = nullptr, const char *name = nullptr);
    ~HistoryListView() override;

    HistoryManager *store() const { return m_store; }
    int viewMode() const { return m_viewMode; }
    HistorySortKeys sortKeys() const { return m_sortKeys; }
    const QList<int> &columnList() const { return m_columns; }

    void setGroupView(const HistorySortKeys &keys, const QList<int> &columns);
    void setFlatView(const HistorySortKeys &keys);
    void setSortKeys(const HistorySortKeys &keys);
    void fillHistoryLinks();
    void fillHistoryRichText();
    void calculateItemHeights();

    // The entry a row shows; null for heading and description rows.
    static const Bookmark *rowEntry(Q3ListViewItem *row);

    // HyperlinkColumns
    QList<int> columnKinds() const override { return m_columns; }
    QPair<int, int> iconSizes() const override { return {16, 16}; }
    QString recordText(const Bookmark &record, int kind) const override;

    // Dropped or pasted data as a new entry in category "Inbox": a location
    // record, the first address of a URI list, or a text (its first line the
    // title, and the address unless it names a local file). False when the
    // data holds none of them or the store does not record.
    bool dropData(const QMimeData *data);
    static bool canTake(const QMimeData *data);

    // A location record for the selected link or news row; none for others.
    QMimeData *dragObject() override;

    // LocateInterface
    void locateNext() override;
    void locatePrevious() override;

    // Where opened entries go; the main window by default. Tests and hosts
    // without a main window install their own.
    using Opener = std::function<void(const Bookmark &entry, bool news)>;
    static void setOpener(Opener opener);
    // Hands the entry to the opener, or to the main window: a news item's
    // address as an untrusted link, any other entry to be located.
    static void openEntry(const Bookmark &entry, bool news);

public slots:
    void populate();
    void paste();
    void openRSSItem(Q3ListViewItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void viewportResizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private slots:
    // The store is about to remove or move entries that rows show.
    void keepRowCopies();

private:
    void clearRows();

    int m_viewMode = 2;
    QList<int> m_columns;
    HistorySortKeys m_sortKeys;
    HistoryManager *m_store;
    // Dropped in the destructor: a store the view owns is deleted after the
    // view's own part is gone, and tells its listeners as it goes.
    QMetaObject::Connection m_releaseConnection;
    QMetaObject::Connection m_storeGoneConnection;
    // Whether rows show the store's entries rather than copies.
    bool m_rowsShareEntries = false;
};
