// A multi-column list and tree whose items paint their own cells, as list
// views written for Qt 3 expect: items own their children, each item has its
// own height (from setup()), paintCell paints a whole cell, sorting asks the
// items' compare, and mouse handlers see contents coordinates.
//
// Built for long lists: the view keeps a flattened index of the visible rows
// with their y offsets, rebuilt lazily from the first row a change touches;
// painting and hit tests cost only the rows on screen, appending an item
// costs O(1), and sorting happens when the rows are next needed.
#pragma once

#include "gui/qt3/q3listviewitem.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

class Q3Header;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QLineEdit;

class ShapedTextCache;

class Q3ListView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum SelectionMode { Single, Multi, Extended, NoSelection };
    enum ResizeMode { NoColumn, AllColumns, LastColumn };
    enum WidthMode { Manual, Maximum };
    enum RenameAction { Reject, Accept };

    explicit Q3ListView(
        QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~Q3ListView() override;

    // Columns
    virtual int addColumn(const QString &label, int width = -1);
    virtual void removeColumn(int column);
    virtual void setColumnText(int column, const QString &label);
    QString columnText(int column) const;
    virtual void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    // Maximum widens a column to its widest item as items are laid out.
    virtual void setColumnWidthMode(int column, WidthMode mode);
    WidthMode columnWidthMode(int column) const;
    // What a Maximum column's cells need: the width it was added with, or
    // its widest cell measured so far when wider (a cell not measured
    // because the column stood at its cap counts as wider than any room).
    int columnContentWidth(int column) const;
    virtual void setColumnAlignment(int column, int alignment);
    int columnAlignment(int column) const;
    int columns() const;
    Q3Header *header() const { return m_header; }
    virtual void setResizeMode(ResizeMode mode);
    ResizeMode resizeMode() const { return m_resizeMode; }

    // Items
    Q3ListViewItem *firstChild() const;
    Q3ListViewItem *lastItem() const; // the last visible row
    Q3ListViewItem *lastTopLevelItem() const; // O(1): for appending in order
    int childCount() const;
    virtual void insertItem(Q3ListViewItem *item);
    virtual void takeItem(Q3ListViewItem *item);
    virtual void clear();

    // Appearance
    virtual void setTreeStepSize(int size);
    int treeStepSize() const { return m_treeStepSize; }
    virtual void setItemMargin(int margin);
    int itemMargin() const { return m_itemMargin; }
    // The rows' texts as shaped for measuring and painting, kept while their
    // text and font stay (bounded; dropped when the view's font changes).
    ShapedTextCache &shapedText() const;
    virtual void setRootIsDecorated(bool decorated);
    bool rootIsDecorated() const { return m_rootIsDecorated; }
    virtual void setAllColumnsShowFocus(bool all);
    bool allColumnsShowFocus() const { return m_allColumnsShowFocus; }
    virtual void setShowSortIndicator(bool show);
    bool showSortIndicator() const { return m_showSortIndicator; }
    void setHScrollBarMode(Qt::ScrollBarPolicy policy) { setHorizontalScrollBarPolicy(policy); }
    void setVScrollBarMode(Qt::ScrollBarPolicy policy) { setVerticalScrollBarPolicy(policy); }

    // Sorting: column -1 turns it off and keeps the present order.
    virtual void setSorting(int column, bool ascending = true);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_ascending; }
    virtual void sort();

    // Open and close
    virtual void setOpen(Q3ListViewItem *item, bool open);
    bool isOpen(const Q3ListViewItem *item) const { return item && item->isOpen(); }

    // Selection and the current item
    virtual void setSelectionMode(SelectionMode mode);
    SelectionMode selectionMode() const { return m_selectionMode; }
    virtual void setSelected(Q3ListViewItem *item, bool selected);
    bool isSelected(const Q3ListViewItem *item) const { return item && item->isSelected(); }
    Q3ListViewItem *selectedItem() const; // Single mode only
    virtual void clearSelection();
    virtual void selectAll(bool select);
    virtual void setCurrentItem(Q3ListViewItem *item);
    Q3ListViewItem *currentItem() const { return m_currentItem; }

    // In-place rename
    void setDefaultRenameAction(RenameAction action) { m_renameAction = action; }
    RenameAction defaultRenameAction() const { return m_renameAction; }
    bool isRenaming() const { return m_renameItem != nullptr; }

    // Return and Enter send returnPressed and then, as Qt's item views do,
    // go on to the parent, so that a dialog's default button answers them.
    // A list whose Return does something of its own (opens the current
    // row) keeps the key instead.
    void setTakesReturn(bool takes) { m_takesReturn = takes; }
    bool takesReturn() const { return m_takesReturn; }

    // Geometry: contents coordinates span all rows (y) and all sections (x).
    Q3ListViewItem *itemAt(const QPoint &viewportPos) const;
    QRect itemRect(
        const Q3ListViewItem *item) const; // viewport coordinates; invalid when off screen
    int itemPos(const Q3ListViewItem *item) const; // contents y; -1 when not shown
    // Index of the item among the shown rows (0 = top); -1 when not shown.
    int visibleRowIndex(const Q3ListViewItem *item) const;
    int visibleRowCount() const;
    // Distance of the item's first cell from the first section's left edge:
    // the tree indentation (depth, plus one step with a decorated root).
    int itemIndent(const Q3ListViewItem *item) const { return indentOf(item); }
    void ensureItemVisible(const Q3ListViewItem *item);
    void repaintItem(const Q3ListViewItem *item) const;
    void triggerUpdate();

    // The data of a drag of the selected rows, made when the user drags a
    // drag-enabled row; null (the default) starts no drag. The drag owns it.
    virtual QMimeData *dragObject();
    // Runs the drag of dragObject(), copying.
    virtual void startDrag();

    int contentsX() const;
    int contentsY() const;
    int contentsWidth() const;
    int contentsHeight() const;
    int visibleWidth() const;
    int visibleHeight() const;
    void setContentsPos(int x, int y);
    void ensureVisible(int x, int y, int xMargin = 50, int yMargin = 50);
    QPoint contentsToViewport(const QPoint &p) const;
    QPoint viewportToContents(const QPoint &p) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void selectionChanged();
    void selectionChanged(Q3ListViewItem *item);
    void currentChanged(Q3ListViewItem *item);
    void clicked(Q3ListViewItem *item);
    void clicked(Q3ListViewItem *item, const QPoint &pos, int column);
    void pressed(Q3ListViewItem *item);
    void pressed(Q3ListViewItem *item, const QPoint &pos, int column);
    void doubleClicked(Q3ListViewItem *item);
    void doubleClicked(Q3ListViewItem *item, const QPoint &pos, int column);
    void returnPressed(Q3ListViewItem *item);
    void spacePressed(Q3ListViewItem *item);
    void rightButtonClicked(Q3ListViewItem *item, const QPoint &globalPos, int column);
    void rightButtonPressed(Q3ListViewItem *item, const QPoint &globalPos, int column);
    void mouseButtonPressed(int button, Q3ListViewItem *item, const QPoint &globalPos, int column);
    void mouseButtonClicked(int button, Q3ListViewItem *item, const QPoint &globalPos, int column);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &globalPos, int column);
    void onItem(Q3ListViewItem *item);
    void onViewport();
    void expanded(Q3ListViewItem *item);
    void collapsed(Q3ListViewItem *item);
    void itemRenamed(Q3ListViewItem *item, int column, const QString &text);
    void itemRenamed(Q3ListViewItem *item, int column);
    // Data was dropped on the viewport where no row took it.
    void dropped(QDropEvent *event);

protected:
    // Mouse handlers in contents coordinates; the base versions select, open,
    // track the hovered item and emit the signals above.
    virtual void contentsMousePressEvent(QMouseEvent *event);
    virtual void contentsMouseReleaseEvent(QMouseEvent *event);
    virtual void contentsMouseDoubleClickEvent(QMouseEvent *event);
    virtual void contentsMouseMoveEvent(QMouseEvent *event);
    virtual void contentsContextMenuEvent(QContextMenuEvent *event);
    // Paints the rows that intersect the event's region, then the empty area.
    virtual void viewportPaintEvent(QPaintEvent *event);
    // Drops on the viewport (accepted only while acceptDrops() is on): a row
    // whose acceptDrop takes the data gets it, else the view emits dropped.
    virtual void contentsDragMoveEvent(QDragMoveEvent *event);
    virtual void contentsDropEvent(QDropEvent *event);
    virtual void viewportResizeEvent(QResizeEvent *event);
    // Paints the tree decoration of one row into its indentation (painter at
    // the row's top left, in the first column's coordinates).
    virtual void paintBranches(
        QPainter *painter, const Q3ListViewItem *item, int indent, int height);
    // The widest a Maximum column grows to fit its items; no limit here.
    virtual int columnWidthCap(int column) const;

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class Q3ListViewItem;

    struct Row
    {
        Q3ListViewItem *item;
        int y;
        // A child of item not made yet (its index among the pending ones);
        // -1: the row is item's own.
        int pending = -1;
    };

    // Called by items.
    void itemInserted(Q3ListViewItem *item);
    // forget: the item leaves the view, so pointers to it or below it go.
    void itemRemoving(Q3ListViewItem *item, bool forget);
    void childOrderChanged(Q3ListViewItem *parent);
    void itemChangedFrom(const Q3ListViewItem *item, bool includingItem);
    void itemWidthChanged(const Q3ListViewItem *item, int column);
    bool rowValid(const Q3ListViewItem *item) const;
    // Whether the item's first `count` pending rows are laid out and valid.
    bool pendingRowValid(const Q3ListViewItem *item, int count) const;
    // The item of a laid-out row, made first when it is a pending child.
    Q3ListViewItem *itemOfRow(int row) const;
    int rowHeight(const Row &row) const;
    // Where the layout stands: an item's own row, or a pending child of it.
    struct LayoutStep
    {
        Q3ListViewItem *item = nullptr;
        int pending = -1;
    };
    static Q3ListViewItem *layoutFirstChild(const Q3ListViewItem *item, bool sorting);
    // The step after an item's whole subtree: its next sibling, or the
    // pending children of the nearest parent that has them, or the next
    // sibling of a parent.
    static LayoutStep stepAfterSubtree(Q3ListViewItem *item);
    static LayoutStep nextLayoutStep(const LayoutStep &step, bool sorting);
    bool sortPending(const Q3ListViewItem *parent) const;
    void markSorted(Q3ListViewItem *parent) const;
    void startRename(Q3ListViewItem *item, int column);
    void finishRename(bool accept);

    void invalidateFrom(int row);
    void ensureLayout() const;
    void updateGeometries();
    int rowAt(int contentsY) const;
    int indentOf(const Q3ListViewItem *item) const;
    int columnAt(int contentsX) const;
    // Widens columns for the item; true when one was widened.
    bool widenForItem(Q3ListViewItem *item) const;
    // Widens columns for an item's pending children by the bound it gives.
    void widenForPending(const Q3ListViewItem *owner) const;
    void selectRange(Q3ListViewItem *from, Q3ListViewItem *to);
    void moveCurrent(Q3ListViewItem *item, Qt::KeyboardModifiers modifiers);
    void headerClicked(int section);
    void updateHover(const QPoint &viewportPos);
    std::unique_ptr<QMouseEvent> toContents(QMouseEvent *event) const;

    std::unique_ptr<Q3ListViewItem> m_root;
    Q3Header *m_header;
    mutable std::unique_ptr<ShapedTextCache> m_shapedText; // made when first asked for

    // The rows' array, indexed by row. The pending children of an item laid
    // out one after another are one entry (the run's first row, its top and
    // the rows' one height): a group of a hundred thousand results not made
    // yet costs an entry, not a row each. The entries are one block of the
    // C library's heap grown by realloc, so a block large enough to be
    // mapped on its own moves by remapping its pages.
    class RowArray
    {
    public:
        RowArray() = default;
        RowArray(const RowArray &) = delete;
        RowArray &operator=(const RowArray &) = delete;
        ~RowArray();

        size_t size() const { return m_rows; }
        bool empty() const { return m_rows == 0; }
        Row operator[](size_t row) const
        {
            const Entry &entry = m_data[entryOf(row)];
            const int offset = int(row - size_t(entry.firstRow));
            return { entry.item, entry.y + offset * entry.height,
                entry.pending < 0 ? -1 : entry.pending + offset };
        }
        Row front() const { return (*this)[0]; }
        Row back() const { return (*this)[m_rows - 1]; }
        // Appends an item's own row.
        void push_back(const Row &row);
        // Appends `count` rows of an item's pending children from `first`
        // on, the first at y, each `height` high; they join the last run
        // when they go on from it.
        void pushPending(Q3ListViewItem *item, int y, int first, int count, int height);
        // Drops the rows from `count` on; never grows.
        void truncate(size_t count);
        // The last row whose top is at y or above it; -1 when none is.
        int rowAt(int y) const;
        // Empties the array and gives its block back.
        void release();

    private:
        struct Entry
        {
            Q3ListViewItem *item;
            int y; // the first row's
            int pending; // the first row's pending child, -1 for an own row
            int firstRow;
            int height; // a pending row's
        };
        size_t entryOf(size_t row) const
        {
            // Every entry one row (no run), or the last run: no search.
            if (m_size == m_rows)
                return row;
            if (row >= size_t(m_data[m_size - 1].firstRow))
                return m_size - 1;
            return searchEntry(row);
        }
        size_t searchEntry(size_t row) const;
        Entry &append();

        Entry *m_data = nullptr;
        size_t m_size = 0; // entries
        size_t m_capacity = 0;
        size_t m_rows = 0;
    };

    // The flattened visible rows: entries before m_validRows are right.
    mutable RowArray m_rows;
    mutable int m_validRows = 0;
    mutable int m_totalHeight = 0;
    mutable bool m_layoutComplete = false;

    std::vector<WidthMode> m_widthModes;
    mutable std::vector<int> m_contentWidths;
    std::vector<int> m_alignments;
    ResizeMode m_resizeMode = NoColumn;

    int m_treeStepSize = 20;
    int m_itemMargin = 1;
    bool m_rootIsDecorated = false;
    bool m_allColumnsShowFocus = false;
    bool m_showSortIndicator = false;

    int m_sortColumn = 0;
    bool m_ascending = true;
    int m_sortGeneration = 1;

    SelectionMode m_selectionMode = Single;
    Q3ListViewItem *m_currentItem = nullptr;
    Q3ListViewItem *m_selectedItem = nullptr; // Single mode
    Q3ListViewItem *m_anchorItem = nullptr; // Extended mode ranges
    Q3ListViewItem *m_pressedItem = nullptr;
    // Where a press on a drag-enabled row was, in contents coordinates;
    // null when no drag may start.
    QPoint m_dragStart;
    bool m_dragArmed = false;
    Q3ListViewItem *m_hoverItem = nullptr;
    bool m_hoverOnViewport = true;
    bool m_clearing = false;

    bool m_takesReturn = false;
    RenameAction m_renameAction = Reject;
    Q3ListViewItem *m_renameItem = nullptr;
    int m_renameColumn = -1;
    QPointer<QLineEdit> m_renameBox;
};
