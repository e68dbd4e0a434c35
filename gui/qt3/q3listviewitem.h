// One row of a Q3ListView. An item owns its children (deleting an item
// deletes its subtree and takes it out of its parent), knows its own height
// (computed by setup()), and paints each of its cells in paintCell.
// Q3ListViewItemIterator walks a view's items depth first.
#pragma once

#include <QPalette>
#include <QPixmap>
#include <QString>

#include <memory>
#include <vector>

class QFontMetrics;
class QPainter;
class Q3ListView;
class QDropEvent;
class QMimeData;

class Q3ListViewItem
{
public:
    // Without an item to follow, a new item becomes its parent's first child;
    // with one, it is placed right after it.
    explicit Q3ListViewItem(Q3ListView *parent);
    explicit Q3ListViewItem(Q3ListViewItem *parent);
    Q3ListViewItem(Q3ListView *parent, Q3ListViewItem *after);
    Q3ListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after);
    Q3ListViewItem(Q3ListView *parent, const QString &label1, const QString &label2 = QString(),
        const QString &label3 = QString(), const QString &label4 = QString(),
        const QString &label5 = QString(), const QString &label6 = QString(),
        const QString &label7 = QString(), const QString &label8 = QString());
    Q3ListViewItem(Q3ListViewItem *parent, const QString &label1, const QString &label2 = QString(),
        const QString &label3 = QString(), const QString &label4 = QString(),
        const QString &label5 = QString(), const QString &label6 = QString(),
        const QString &label7 = QString(), const QString &label8 = QString());
    Q3ListViewItem(Q3ListView *parent, Q3ListViewItem *after, const QString &label1,
        const QString &label2 = QString(), const QString &label3 = QString(),
        const QString &label4 = QString(), const QString &label5 = QString(),
        const QString &label6 = QString(), const QString &label7 = QString(),
        const QString &label8 = QString());
    Q3ListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, const QString &label1,
        const QString &label2 = QString(), const QString &label3 = QString(),
        const QString &label4 = QString(), const QString &label5 = QString(),
        const QString &label6 = QString(), const QString &label7 = QString(),
        const QString &label8 = QString());
    virtual ~Q3ListViewItem();

    Q3ListViewItem(const Q3ListViewItem &) = delete;
    Q3ListViewItem &operator=(const Q3ListViewItem &) = delete;

    // Distinguishes item classes without a cast; 0 for this class.
    virtual int rtti() const;

    virtual QString text(int column) const;
    virtual void setText(int column, const QString &text);
    virtual const QPixmap *pixmap(int column) const;
    virtual void setPixmap(int column, const QPixmap &pixmap);

    // Sorting: key is the text; compare orders two items by their keys.
    virtual QString key(int column, bool ascending) const;
    virtual int compare(Q3ListViewItem *other, int column, bool ascending) const;
    virtual void sortChildItems(int column, bool ascending);

    // Height: setup() sets it from the view's font and the pixmaps; it runs
    // before the item is first laid out and again after invalidateHeight().
    virtual void setup();
    virtual void invalidateHeight();
    int height() const { return m_height; }
    void setHeight(int height);
    virtual void widthChanged(int column = -1) const;
    virtual int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const;
    // A width the item is sure not to exceed, cheaper to find than width()
    // itself, or -1 when there is none: a column that is already as wide
    // need not measure the item (measuring shapes its text).
    virtual int widthBound(const Q3ListView *view, int column) const;

    // Paints one cell: the painter's origin is the cell's top left (for the
    // first column, right of the tree indentation), width is the cell's.
    virtual void paintCell(
        QPainter *painter, const QPalette &palette, int column, int width, int alignment);
    virtual void paintFocus(QPainter *painter, const QPalette &palette, const QRect &rect);

    virtual void setOpen(bool open);
    bool isOpen() const { return m_open; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    virtual void setSelectable(bool selectable);
    bool isSelectable() const { return m_selectable; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setExpandable(bool expandable);
    bool isExpandable() const { return m_expandable; }
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    // Whether pressing and moving on the row starts a drag from its view.
    virtual void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }
    bool dragEnabled() const { return m_dragEnabled; }
    // Whether data dragged over the view may land on the row; acceptDrop
    // decides per drag (by default: when drops are enabled), dropped takes it.
    virtual void setDropEnabled(bool enabled) { m_dropEnabled = enabled; }
    bool dropEnabled() const { return m_dropEnabled; }
    virtual bool acceptDrop(const QMimeData *data) const;
    virtual void dropped(QDropEvent *event);

    virtual void setRenameEnabled(int column, bool enabled);
    bool renameEnabled(int column) const;
    virtual void startRename(int column);

    // Tree
    int depth() const;
    // Counts the children still to be made (see addPendingChildren).
    int childCount() const { return m_childCount + m_pendingChildren; }
    // Both make the children still to be made first.
    Q3ListViewItem *firstChild() const;
    Q3ListViewItem *nextSibling() const { return m_next; }
    Q3ListViewItem *lastChild() const; // O(1) after any pending sort
    Q3ListViewItem *parent() const;
    // The shown rows above and below, in the view's order.
    Q3ListViewItem *itemAbove() const;
    Q3ListViewItem *itemBelow() const;
    Q3ListView *listView() const { return m_view; }
    int itemPos() const;

    virtual void insertItem(Q3ListViewItem *item);
    virtual void takeItem(Q3ListViewItem *item);
    // Moves the item right after another child of the same parent.
    void moveItem(Q3ListViewItem *after);

    void repaint() const;

    // Children whose items are made only when they are needed: the view lays
    // their rows out from a count and a height, and the items are made when
    // a row comes into sight, is hit, is stepped onto, or a caller walks the
    // children (firstChild, lastChild, an iterator). A list of a hundred
    // thousand search results then makes items for the few screens the user
    // looks at.
    int pendingChildCount() const { return m_pendingChildren; }
    // Makes the pending children now, after the children made before.
    void makePendingChildren() const;

protected:
    virtual void okRename(int column);
    virtual void cancelRename(int column);
    // Adds count children of rowHeight each after the present ones, made by
    // createPendingChildren when needed; rowHeight must be the height the
    // made items' setup() gives them, or the rows below move when they are
    // made.
    void addPendingChildren(int count, int rowHeight);
    // Makes `count` children after the present ones (in the order they were
    // added). While it runs the item has no pending children.
    virtual void createPendingChildren(int count);
    // A width in the column that none of the pending children exceeds (their
    // indent not counted), or -1 when there is none: the column widens to it
    // as their rows are laid out, as it would for the items.
    virtual int pendingChildrenWidthBound(int column) const;

private:
    friend class Q3ListView;
    friend class Q3ListViewItemIterator;

    struct Root
    {
    };
    Q3ListViewItem(Q3ListView *view, Root);
    void init(Q3ListViewItem *parent, Q3ListViewItem *after);
    void setTexts(const QString &l1, const QString &l2, const QString &l3, const QString &l4,
        const QString &l5, const QString &l6, const QString &l7, const QString &l8);
    void linkAfter(Q3ListViewItem *child, Q3ListViewItem *after);
    void unlink(Q3ListViewItem *child);
    void setLevel(int level);
    void sortNow(int column, bool ascending);
    void enforceSortOrder() const;
    void deleteChildren();

    Q3ListView *m_view = nullptr;
    Q3ListViewItem *m_parent = nullptr;
    Q3ListViewItem *m_firstChild = nullptr;
    Q3ListViewItem *m_lastChild = nullptr;
    Q3ListViewItem *m_prev = nullptr;
    Q3ListViewItem *m_next = nullptr;
    int m_childCount = 0;
    int m_pendingChildren = 0;
    int m_pendingHeight = 0;
    mutable int m_pendingRow = -1; // the view's row of the first pending child, when valid
    // How many items lie above this one, the view's hidden root included:
    // kept as items are linked, so that depth() costs the same at any depth.
    int m_level = 0;

    std::vector<QString> m_texts;
    std::vector<QPixmap> m_pixmaps;
    unsigned m_renameColumns = 0;

    int m_height = 0;
    mutable int m_row = -1; // index in the view's rows, when valid
    mutable int m_childSortGeneration = 0; // matches the view's when children are sorted
    bool m_configured = false;
    bool m_open = false;
    bool m_selected = false;
    bool m_selectable = true;
    bool m_enabled = true;
    bool m_expandable = false;
    bool m_visible = true;
    bool m_dragEnabled = false;
    bool m_dropEnabled = false;
    bool m_isRoot = false;
};

class Q3ListViewItemIterator
{
public:
    enum IteratorFlag {
        Visible = 0x1,
        Invisible = 0x2,
        Selected = 0x4,
        Unselected = 0x8,
        Selectable = 0x10,
        NotSelectable = 0x20
    };

    Q3ListViewItemIterator() = default;
    explicit Q3ListViewItemIterator(Q3ListView *view, int flags = 0);
    // Starts at the item and continues through the rest of its view.
    explicit Q3ListViewItemIterator(Q3ListViewItem *item, int flags = 0);

    Q3ListViewItem *current() const { return m_current; }
    Q3ListViewItem *operator*() const { return m_current; }
    Q3ListViewItemIterator &operator++();

private:
    bool matches(const Q3ListViewItem *item) const;
    static Q3ListViewItem *next(Q3ListViewItem *item);

    Q3ListViewItem *m_current = nullptr;
    int m_flags = 0;
};
