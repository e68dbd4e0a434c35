// The tool window over one history store: its entries in a history list view
// (grouped or as news), with the commands to open, edit, remove, rate and pin
// them. As the waypoint window it also records the caret's waypoints and
// keeps the current one that Back and Forward step from.
#pragma once

#include "editortools/historylistview.h"
#include "mainwindow/zorvandockwindow.h"

#include <QTimer>

#include <memory>

class PropertyValue;
class QDropEvent;
class ZorvanPopupMenu;

class HistoryWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    HistoryWindow(HistoryManager *store, QWidget *parent = nullptr, const char *name = nullptr);
    ~HistoryWindow() override;

    HistoryListView *view() const { return m_view; }
    HistoryManager *store() const { return m_store; }
    bool updatePending() const { return m_updatePending; }

    // The host's choices of presentation.
    void setGroupColumns(const QList<int> &columns) { m_groupColumns = columns; }
    void setGroupingCycle(const QList<int> &cycle) { m_groupingCycle = cycle; }
    void setGroupSortKeys(const HistorySortKeys &keys) { m_groupKeys = keys; }
    void setFlatSortKeys(const HistorySortKeys &keys) { m_flatKeys = keys; }
    // Bound to the "show this next time" box of the delete confirmations.
    void setConfirmationOption(PropertyValue *option) { m_confirmation = option; }

    void recordWaypoint(Bookmark &location);
    void selectItem(Bookmark &entry);
    Bookmark selected() const { return m_current; }
    void setRating(int rating);
    // The context menu of a row (null: of the empty list); the caller runs it.
    std::unique_ptr<ZorvanPopupMenu> createContextMenu(Q3ListViewItem *item);

    // Delay between a store change and the refill it causes.
    static constexpr int UpdateDelay = 400;

public slots:
    void flatView();
    void groupView();
    void historyChanged();
    void updateHistory();
    void openBookmark();
    void editBookmark();
    void removeBookmark();
    void removeAllBookmarks();
    void removeUnpinnedBookmarks();
    void linkClicked(Q3ListViewItem *item);
    void headerClicked(int section);
    void itemClicked(Q3ListViewItem *item, const QPoint &point, int column);
    void itemPressed(Q3ListViewItem *item, const QPoint &point, int column);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int column);
    void dropped(QDropEvent *event);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool confirm(const QString &heading, const QString &what);
    HyperlinkListViewItem *currentLinkRow() const;
    void showStoredState(HyperlinkListViewItem *row);

    HistoryListView *m_view;
    HistoryManager *m_store;
    QTimer m_updateTimer;
    bool m_updatePending = false;
    QList<int> m_groupColumns;
    QList<int> m_groupingCycle;
    HistorySortKeys m_groupKeys;
    HistorySortKeys m_flatKeys;
    Bookmark m_current;
    PropertyValue *m_confirmation = nullptr;
};

// The build messages' window: a history window of its own kind, so that the
// host and the perspectives tell it apart.
class ErrorsWindow : public HistoryWindow
{
    Q_OBJECT
public:
    using HistoryWindow::HistoryWindow;
};
