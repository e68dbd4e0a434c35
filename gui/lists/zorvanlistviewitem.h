// The row of a ZorvanListView and the base of nearly every list item of the
// IDE. One painter draws every kind of row: title rows, group headings,
// sub-headings, hyperlink rows and normal rows with check boxes, pixmaps,
// per-column fills and colours, badges, a highlighted match range and
// word-wrapped text. A sort rank orders rows ahead of the column sort.
#pragma once

#include "gui/lists/qtxlistviewitem.h"
#include "gui/zorvanlineargradient.h"

#include <QColor>
#include <QMap>
#include <QPixmap>

#include <memory>

class ZorvanListView;

class ZorvanListViewItem : public QTx::ListViewItem
{
public:
    enum RenderStyle {
        NormalRow = 0,
        TitleRow = 1,
        GroupHeading = 2,
        SubHeading = 3,
        AutomaticHeading = 4, // resolved by depth when set
        HyperlinkRow = 5
    };

    ZorvanListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after);
    ZorvanListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, const QString &label1,
        const QString &label2 = QString(), const QString &label3 = QString(),
        const QString &label4 = QString(), const QString &label5 = QString(),
        const QString &label6 = QString(), const QString &label7 = QString(),
        const QString &label8 = QString());
    ZorvanListViewItem(Q3ListView *parent, Q3ListViewItem *after);
    ZorvanListViewItem(Q3ListView *parent, Q3ListViewItem *after, const QString &label1,
        const QString &label2 = QString(), const QString &label3 = QString(),
        const QString &label4 = QString(), const QString &label5 = QString(),
        const QString &label6 = QString(), const QString &label7 = QString(),
        const QString &label8 = QString());
    ~ZorvanListViewItem() override;

    void invalidateHeight() override;
    int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const override;
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;
    void setup() override;
    void paintCell(
        QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    void paintFocus(QPainter *painter, const QPalette &palette, const QRect &rect) override;

    virtual void setItemPixmap(const QPixmap &pixmap);
    virtual const QPixmap *itemPixmap() const;
    virtual QColor textColor(int column) const;
    virtual ZorvanLinearGradient::Fill columnIcon(int column) const;
    virtual void setBold(bool bold);
    virtual void setUnderline(bool underline);
    virtual void setFixedFont(bool fixed);
    virtual void setRenderStyle(int style);
    virtual void setupHeight();
    // Text of badge 0..2 of a cell; none here.
    virtual QString badgeText(int column, int index) const;
    // Whether a link lies under a viewport point, and which; none here.
    virtual bool linkAt(const QPoint &viewportPoint, int &index) const;
    virtual void activateLink(int index);

    ZorvanListView *zorvanListView() const { return m_view; }
    int renderStyle() const { return m_renderStyle; }
    bool isBold() const { return m_bold; }
    bool isUnderline() const { return m_underline; }
    bool isFixedFont() const { return m_fixedFont; }
    bool hasCheckBox() const { return m_hasCheckBox; }
    void setHasCheckBox(bool has);
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);
    // The first column's width at which a wrapped text stays on one line,
    // by the rule its height and its painting wrap it with; 0 without a
    // view.
    int oneLineWidth() const;
    int sortRank() const { return m_sortRank; }
    void setSortRank(int rank);
    void setColumnIcon(int column, ZorvanLinearGradient::Fill fill);
    void clearHighlight();
    QColor rowBackground();
    bool isViewCurrent() const;
    void paintSelection(QPainter *painter, const QPalette &palette, const QRect &rect) const;
    // A row's plain background: the selection, else the hover look of the
    // row under the mouse, else the row colour.
    void paintRowBackground(QPainter *painter, const QPalette &palette, const QRect &rect);
    int checkBoxSize() const;

    // Set directly by derived items: the painter reads them.
    int m_textPenColumn = -1;
    int m_highlightStart = -1;
    int m_highlightLength = 0;
    QColor m_highlightColor;
    QMap<int, ZorvanLinearGradient::Fill> m_columnTextFills;
    QMap<int, QColor> m_columnColors;

    static ZorvanListViewItem *lastChildItem(Q3ListViewItem *item);

private:
    void init();
    void paintTitle(QPainter *painter, const QPalette &palette, int column, int w);
    void paintHeading(QPainter *painter, const QPalette &palette, int column, int w);
    void paintRowAllColumns(
        QPainter *painter, const QPalette &palette, int column, int w, int alignment);
    void paintRowFirstColumn(
        QPainter *painter, const QPalette &palette, int column, int w, int alignment);
    void paintCheckBox(
        QPainter *painter, const QPalette &palette, int left, int top, int right, int bottom) const;
    void paintBadge(QPainter *painter, const QString &text, const QRect &area) const;
    void resortParent();

    ZorvanListView *m_view = nullptr;
    int m_renderStyle = NormalRow;
    bool m_bold = false;
    bool m_underline = false;
    bool m_fixedFont = false;
    int m_sortRank = 0;
    bool m_checked = false;
    bool m_hasCheckBox = false;
    bool m_heightDirty = false;
    bool m_wordWrap = false;
    std::unique_ptr<QPixmap> m_itemPixmap;
    QMap<int, ZorvanLinearGradient::Fill> m_columnFills;
    QColor m_rowColor;
};

// Cell drawing routines for derived items.
void drawRoundedOutline(QPainter *painter, int x, int y, int w, int h);
void drawColouredBar(QPainter *painter, const QRect &rect, const QColor &color);
void drawProgressBar(QPainter *painter, int x, int y, int w, int h, qint64 total, qint64 done);
struct MemoryRange
{
    qint64 start;
    qint64 length;
    QColor color;
};
void drawMemoryBar(
    QPainter *painter, int x, int y, int w, int h, qint64 total, const QList<MemoryRange> &ranges);
