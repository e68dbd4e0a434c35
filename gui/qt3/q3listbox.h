// A one-column list of items that paint themselves and decide their own
// height and width: the drop-down lists, choosers and small pickers of the
// program fill it with their own item classes. Built on QAbstractScrollArea;
// item positions are kept as a running sum of heights, so painting and
// hit-testing cost only the rows on screen, whatever the item count.
#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>

#include <memory>
#include <vector>

class Q3ListBox;

// One row. Made with a list box it appends itself; made without one it
// waits to be inserted. The list box owns its items; deleting an item takes
// it out of its box.
class Q3ListBoxItem
{
public:
    explicit Q3ListBoxItem(Q3ListBox *listBox = nullptr);
    Q3ListBoxItem(Q3ListBox *listBox, Q3ListBoxItem *after);
    virtual ~Q3ListBoxItem();
    Q3ListBoxItem(const Q3ListBoxItem &) = delete;
    Q3ListBoxItem &operator=(const Q3ListBoxItem &) = delete;

    virtual QString text() const { return m_text; }
    virtual const QPixmap *pixmap() const { return nullptr; }
    // The row's size in the given box; read again whenever the box lays
    // out (after inserting, removing, a font change or triggerUpdate).
    virtual int height(const Q3ListBox *listBox) const;
    virtual int width(const Q3ListBox *listBox) const;

    Q3ListBox *listBox() const { return m_listBox; }
    bool isSelected() const { return m_selected; }
    bool isCurrent() const;
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    Q3ListBoxItem *next() const;
    Q3ListBoxItem *prev() const;

    // Off (the default): the box fills a selected row with the highlight
    // colour before the item paints. On: the item paints its own.
    void setCustomHighlighting(bool on) { m_customHighlighting = on; }
    bool customHighlighting() const { return m_customHighlighting; }

protected:
    // Called with the painter's origin at the row's top left, its pen in the
    // row's text colour (the highlighted-text colour when selected) and its
    // font the box's font. The row is the box's visible width wide and
    // height() high.
    virtual void paint(QPainter *painter) = 0;
    virtual void setText(const QString &text) { m_text = text; }

private:
    friend class Q3ListBox;
    QString m_text;
    Q3ListBox *m_listBox = nullptr;
    int m_index = -1; // valid while the box's layout is
    bool m_selected = false;
    bool m_selectable = true;
    bool m_customHighlighting = false;
};

// A row of text.
class Q3ListBoxText : public Q3ListBoxItem
{
public:
    explicit Q3ListBoxText(const QString &text = QString());
    Q3ListBoxText(Q3ListBox *listBox, const QString &text = QString());
    Q3ListBoxText(Q3ListBox *listBox, const QString &text, Q3ListBoxItem *after);

    int height(const Q3ListBox *listBox) const override;
    int width(const Q3ListBox *listBox) const override;

protected:
    void paint(QPainter *painter) override;
};

// A row with a picture at its left and text after it.
class Q3ListBoxPixmap : public Q3ListBoxItem
{
public:
    explicit Q3ListBoxPixmap(const QPixmap &pixmap, const QString &text = QString());
    Q3ListBoxPixmap(Q3ListBox *listBox, const QPixmap &pixmap, const QString &text = QString());
    Q3ListBoxPixmap(
        Q3ListBox *listBox, const QPixmap &pixmap, const QString &text, Q3ListBoxItem *after);

    const QPixmap *pixmap() const override { return &m_pixmap; }
    int height(const Q3ListBox *listBox) const override;
    int width(const Q3ListBox *listBox) const override;

protected:
    void paint(QPainter *painter) override;

private:
    QPixmap m_pixmap;
};

class Q3ListBox : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum SelectionMode { Single, Multi, Extended, NoSelection };

    explicit Q3ListBox(
        QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~Q3ListBox() override;

    int count() const { return int(m_items.size()); }
    // Takes the item over. An index outside 0..count appends.
    void insertItem(const Q3ListBoxItem *item, int index = -1);
    // After the given item; at the front when it is null.
    void insertItem(const Q3ListBoxItem *item, const Q3ListBoxItem *after);
    void insertItem(const QString &text, int index = -1);
    void insertItem(const QPixmap &pixmap, const QString &text, int index = -1);
    void insertStringList(const QStringList &texts, int index = -1);
    void removeItem(int index);
    // Gives the item up without deleting it; the caller owns it then.
    void takeItem(const Q3ListBoxItem *item);
    void clear();

    Q3ListBoxItem *item(int index) const;
    int index(const Q3ListBoxItem *item) const;
    Q3ListBoxItem *firstItem() const { return item(0); }
    QString text(int index) const;
    const QPixmap *pixmap(int index) const;

    // -1 and null when no item is current.
    int currentItem() const { return index(m_current); }
    QString currentText() const;
    void setCurrentItem(int index);
    void setCurrentItem(Q3ListBoxItem *item);

    SelectionMode selectionMode() const { return m_selectionMode; }
    void setSelectionMode(SelectionMode mode);
    bool isSelected(int index) const;
    bool isSelected(const Q3ListBoxItem *item) const;
    void setSelected(int index, bool select);
    void setSelected(Q3ListBoxItem *item, bool select);
    // The selected item in single-selection mode, null otherwise.
    Q3ListBoxItem *selectedItem() const;
    void selectAll(bool select);
    void clearSelection();

    // Return and Enter on the current item send returnPressed and selected
    // and then go on to the parent, so that a dialog's default button
    // answers them; a box whose Return chooses for itself (a drop-down, a
    // chooser) keeps the key.
    void setTakesReturn(bool takes) { m_takesReturn = takes; }
    bool takesReturn() const { return m_takesReturn; }

    // With variable height off every row is as high as the highest item.
    bool variableHeight() const { return m_variableHeight; }
    void setVariableHeight(bool variable);

    // The first row at least partly shown; -1 when empty.
    int topItem() const;
    void setTopItem(int index);
    void setBottomItem(int index);
    // Rows at least partly inside the viewport, counted from the top row.
    int numItemsVisible() const;
    bool itemVisible(int index) const;
    bool itemVisible(const Q3ListBoxItem *item) const;
    void ensureCurrentVisible();

    // In viewport coordinates; null and an empty rectangle when none.
    Q3ListBoxItem *itemAt(const QPoint &viewportPos) const;
    QRect itemRect(const Q3ListBoxItem *item) const;
    int itemHeight(int index = 0) const;
    int maxItemWidth() const;
    int visibleWidth() const;
    int visibleHeight() const;

    // Lays the rows out again after items changed their size or text.
    void triggerUpdate(bool doLayout);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The current item changed (by the user or by setCurrentItem).
    void highlighted(int index);
    void highlighted(Q3ListBoxItem *item);
    void highlighted(const QString &text);
    void currentChanged(Q3ListBoxItem *item);
    // An item was double-clicked or Return was pressed on it.
    void selected(int index);
    void selected(Q3ListBoxItem *item);
    void selected(const QString &text);
    void selectionChanged();
    // Single-selection mode: the newly selected item.
    void selectionChanged(Q3ListBoxItem *item);
    void pressed(Q3ListBoxItem *item);
    // A mouse button went up over the item (null: over no item) after a
    // press in the box.
    void clicked(Q3ListBoxItem *item);
    void clicked(Q3ListBoxItem *item, const QPoint &viewportPos);
    void doubleClicked(Q3ListBoxItem *item);
    void returnPressed(Q3ListBoxItem *item);
    // The mouse moved onto an item, or off the items onto the empty viewport.
    void onItem(Q3ListBoxItem *item);
    void onViewport();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class Q3ListBoxItem;
    void attach(Q3ListBoxItem *item, int index);
    void detach(Q3ListBoxItem *item);
    // Rows from the given one on are measured again when next needed.
    void invalidateLayout(int fromRow);
    void layout() const;
    void scheduleScrollBarUpdate();
    void updateScrollBars();
    int rowAtContentsY(int y) const;
    int rowTop(int row) const;
    int rowHeight(int row) const;
    int contentsHeight() const;
    int contentsY() const;
    void updateItem(const Q3ListBoxItem *item);
    void moveCurrentByKey(int row, Qt::KeyboardModifiers modifiers);
    void selectRange(int from, int to, bool clearOthers);
    bool setSelectedQuietly(Q3ListBoxItem *item, bool select);
    void emitSelected(Q3ListBoxItem *item);

    std::vector<std::unique_ptr<Q3ListBoxItem>> m_items;
    // Row tops in contents coordinates for the rows measured so far, plus
    // the bottom of the last of them. Appending measures only the new rows
    // when they are next needed; a change in the middle re-measures from
    // there. Without variable height rows are m_uniformHeight apart instead.
    mutable std::vector<int> m_tops { 0 };
    mutable int m_laidOut = 0; // rows measured
    mutable int m_uniformHeight = 0;
    mutable int m_maxWidth = -1; // -1 until measured
    mutable int m_widthsMeasured = 0;
    bool m_scrollBarsPending = false;
    Q3ListBoxItem *m_current = nullptr;
    Q3ListBoxItem *m_anchor = nullptr;
    Q3ListBoxItem *m_pressedItem = nullptr;
    Q3ListBoxItem *m_itemUnderMouse = nullptr;
    bool m_pressed = false;
    bool m_mouseOnViewport = false;
    SelectionMode m_selectionMode = Single;
    bool m_variableHeight = true;
    bool m_takesReturn = false;
    bool m_clearing = false;
    quint64 m_removals = 0; // counts items leaving the box
};
