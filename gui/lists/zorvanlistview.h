// The list view that the IDE's tool windows, dialogs and property editors
// derive from. Items (ZorvanListViewItem) do all cell painting; the view adds
// column widths kept in an environment option, an empty-view message with an
// optional progress bar, hyperlink rows, check boxes, heading rows that fold
// on a click, display options read by the item painter and the shared
// alternating row colours.
#pragma once

#include "gui/lists/qtxlistview.h"
#include "gui/zorvanlineargradient.h"

#include <QColor>
#include <QFont>

#include <memory>

class EnvironmentPropertyValue;
class PropertyClass;
class ZorvanListViewItem;
class QTimer;

class ZorvanListView : public QTx::ListView
{
    Q_OBJECT
public:
    // Bits of the constructor's list flags.
    enum ListFlag { KeepColumnWidths = 0x1, BoxFrame = 0x2 };
    // Bits of the display options that the item painter reads.
    enum ListOption { RowGrid = 0x0400, ColumnGrid = 0x0800, AlternateRows = 0x1000 };

    explicit ZorvanListView(QWidget *parent = nullptr, const char *name = nullptr,
        Qt::WindowFlags flags = {}, int listFlags = 0);
    ~ZorvanListView() override;

    void setEmptyMessage(
        const QString &text, ZorvanLinearGradient::Fill fill = 0, double progress = -1);
    QString emptyMessage() const { return m_emptyMessage; }
    QFont cellFont(int column, bool bold, bool underline, bool fixed) const;
    void setListOptions(quint32 options);
    quint32 listOptions() const { return m_listOptions; }

    // With the triggers on, a cell whose rename is enabled starts its edit as
    // in Qt's item views: F2 on the current row, a click on the selected
    // row's cell, a double-click. F2 and a click outside such a cell edit the
    // row's first one.
    void setRenameTriggers(bool on) { m_renameTriggers = on; }
    bool renameTriggers() const { return m_renameTriggers; }

    // The key under which the column widths are kept; empty when they are not.
    QString settingsKey() const { return m_settingsKey; }
    ZorvanListViewItem *hoveredItem() const { return m_hoveredItem; }

    static ZorvanListViewItem *lastChild(Q3ListView *view);
    static QColor evenRowColor();
    static QColor oddRowColor();

    void setSorting(int column, bool ascending = true) override;
    void clear() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void checkboxClicked(Q3ListViewItem *item);
    void userHeaderSizeChange(int section, int oldSize, int newSize);

public slots:
    void expandAll();
    void collapseAll();
    void hyperlinkOnItem(Q3ListViewItem *item);
    void hyperlinkOnViewport();
    void updateAdornments(Q3ListViewItem *item);
    void headerSizeChange(int section, int oldSize, int newSize);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void contentsMousePressEvent(QMouseEvent *event) override;
    void contentsMouseReleaseEvent(QMouseEvent *event) override;
    void contentsMouseDoubleClickEvent(QMouseEvent *event) override;
    void contentsMouseMoveEvent(QMouseEvent *event) override;
    void viewportPaintEvent(QPaintEvent *event) override;
    void viewportResizeEvent(QResizeEvent *event) override;
    int columnWidthCap(int column) const override;

private:
    friend class ZorvanListViewItem;

    bool anyTopLevelItemVisible() const;
    // The column a rename of the row starts in: the one given when its
    // rename is enabled, else the row's first such column; -1 when none.
    static int renameColumn(const Q3ListViewItem *item, int preferred);
    void startDelayedRename();
    void restoreColumnWidths();
    void fitColumnsToRoom();
    void saveColumnWidths();

    int m_sortColumn = 0;
    bool m_sortAscending = true;
    quint32 m_listOptions = 1;
    bool m_insideResize = false;
    std::unique_ptr<PropertyClass> m_headerClass;
    std::unique_ptr<EnvironmentPropertyValue> m_headerOption;
    QString m_settingsKey;
    QString m_emptyMessage;
    ZorvanLinearGradient::Fill m_messageFill = 0;
    double m_messageProgress = -1;
    bool m_headerPressed = false;
    bool m_widthsRestored = false; // the stored widths are applied once, when the columns exist
    ZorvanListViewItem *m_hoveredItem = nullptr;
    int m_wordWrapItems = 0; // items that must be measured again when the width changes
    // The font's average character width, which the width cap reads for
    // every row laid out: looked up again only when the font is another.
    mutable QFont m_capFont;
    mutable int m_capCharWidth = -1;
    bool m_renameTriggers = false;
    // A press on the row that was already current and selected, armed to
    // start its edit when no double-click follows.
    Q3ListViewItem *m_renamePressItem = nullptr;
    int m_renamePressColumn = -1;
    QTimer *m_renameTimer = nullptr;
};
