/*
 * Measures and paints one row of a tree-style list: titles, headings and normal rows with icons,
 * badges, check boxes, highlights and wrapped text. Setters record a row's state and then ask for
 * a new width, height or paint; setupHeight turns that state into a height, and paintCell settles
 * a pending height before it picks a painter by render style. Rows share data with their view:
 * m_view holds the hovered item and a count of word-wrapping rows, which the items themselves keep
 * correct. Height calculation and painting repeat the same inset and wrapping arithmetic, so a
 * change to one needs the same change in the other. Free functions at the end draw progress and
 * memory bars for cells.
 */
#include "gui/lists/zorvanlistviewitem.h"

#include "gui/images/imagecatalogue.h"
#include "gui/lists/fixedwidthfont.h"
#include "gui/lists/shapedtextcache.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"
#include "gui/widgethelpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Used for the rule under title rows as well as for the row and column grids.
const QColor gridColor(224, 224, 224);
constexpr int leftVCenterSingleLine = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int leftVCenter = Qt::AlignLeft | Qt::AlignVCenter;

// Scales whichever size the font was given in, because Qt reports -1 for the unit that was not
// used. Fractions are cut off, so 9 points become 8 (8.1) and 13 pixels become 11 (11.7). The
// lower bound of 1 matters for size 1, which would otherwise be cut to 0.
QFont badgeFont(const QFont &viewFont)
{
    QFont f = viewFont;
    if (viewFont.pointSize() > 0)
        f.setPointSize(std::max(int(viewFont.pointSize() * 0.9), 1));
    else if (viewFont.pixelSize() > 0)
        f.setPixelSize(std::max(int(viewFont.pixelSize() * 0.9), 1));
    return f;
}

// Runs of spaces count as one separator, so wrapped text loses repeated, leading and trailing
// spaces. Measuring and painting both split here and therefore see the same words.
QStringList wrapWords(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

ZorvanListViewItem::ZorvanListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after)
    : QTx::ListViewItem(parent, after)
{
    init();
}

ZorvanListViewItem::ZorvanListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
    const QString &l1, const QString &l2, const QString &l3, const QString &l4, const QString &l5,
    const QString &l6, const QString &l7, const QString &l8)
    : QTx::ListViewItem(parent, after, l1, l2, l3, l4, l5, l6, l7, l8)
{
    init();
}

ZorvanListViewItem::ZorvanListViewItem(Q3ListView *parent, Q3ListViewItem *after)
    : QTx::ListViewItem(parent, after)
{
    init();
}

ZorvanListViewItem::ZorvanListViewItem(Q3ListView *parent, Q3ListViewItem *after, const QString &l1,
    const QString &l2, const QString &l3, const QString &l4, const QString &l5, const QString &l6,
    const QString &l7, const QString &l8)
    : QTx::ListViewItem(parent, after, l1, l2, l3, l4, l5, l6, l7, l8)
{
    init();
}

// Runs in the constructor bodies, after the base constructor has attached the item, because
// listView() needs that link.
void ZorvanListViewItem::init()
{
    setOpensOnDoubleClick(true);
    // Stays null when the item sits in another kind of list view, which is why the rest of the
    // class tests m_view before using the features of ZorvanListView.
    m_view = qobject_cast<ZorvanListView *>(listView());
}

// Takes the item out of the view's bookkeeping: a hover pointer left behind would dangle, and the
// wrap count would stay one too high.
ZorvanListViewItem::~ZorvanListViewItem()
{
    if (m_view) {
        if (m_view->m_hoveredItem == this)
            m_view->m_hoveredItem = nullptr;
        if (m_wordWrap)
            --m_view->m_wordWrapItems;
    }
}

// Returns null for a null item, for an item without children, and also when the last child is of
// another class.
ZorvanListViewItem *ZorvanListViewItem::lastChildItem(Q3ListViewItem *item)
{
    return item ? dynamic_cast<ZorvanListViewItem *>(item->lastChild()) : nullptr;
}

// ---- own operations ----

void ZorvanListViewItem::setItemPixmap(const QPixmap &pixmap)
{
    // A null pixmap means no pixmap, so readers need only test the pointer.
    if (pixmap.isNull())
        m_itemPixmap.reset();
    else
        m_itemPixmap = std::make_unique<QPixmap>(pixmap);
    widthChanged();
    repaint();
}

// The item keeps ownership. The pointer is good until the next setItemPixmap call or the end of
// the item.
const QPixmap *ZorvanListViewItem::itemPixmap() const
{
    return m_itemPixmap.get();
}

// A colour set for the column wins even on a selected row. Otherwise column 0 and selected rows
// use the palette's Text role, and the other columns use Shadow.
QColor ZorvanListViewItem::textColor(int column) const
{
    const auto it = m_columnColors.constFind(column);
    if (it != m_columnColors.constEnd())
        return *it;
    const Q3ListView *view = listView();
    const QPalette palette = view ? view->palette() : QPalette();
    if (column == 0 || isSelected())
        return palette.color(QPalette::Text);
    return palette.color(QPalette::Shadow);
}

// Despite the name this is a background gradient for the cell, not an image; 0 stands for none and
// is also the answer for a column that was never set.
ZorvanLinearGradient::Fill ZorvanListViewItem::columnIcon(int column) const
{
    return m_columnFills.value(column, 0);
}

void ZorvanListViewItem::setColumnIcon(int column, ZorvanLinearGradient::Fill fill)
{
    bool changed = false;
    // Records whether anything was stored, so that a change to several columns ends in a single
    // repaint.
    auto set = [&](int c) {
        if (m_columnFills.value(c, 0) == fill && (fill != 0 || !m_columnFills.contains(c)))
            return;
        m_columnFills.insert(c, fill);
        changed = true;
    };
    // Column -1 addresses the columns that exist at this moment; without a list view there are
    // none and nothing changes.
    if (column == -1) {
        const int count = listView() ? listView()->columns() : 0;
        for (int c = 0; c < count; ++c)
            set(c);
    } else {
        set(column);
    }
    if (changed)
        repaint();
}

void ZorvanListViewItem::setBold(bool bold)
{
    if (bold == m_bold)
        return;
    m_bold = bold;
    widthChanged();
    repaint();
}

void ZorvanListViewItem::setUnderline(bool underline)
{
    if (underline == m_underline)
        return;
    m_underline = underline;
    widthChanged();
    // Font metrics can differ with the underline, so the height is worked out again here as well
    // as the width.
    setupHeight();
    repaint();
}

void ZorvanListViewItem::setFixedFont(bool fixed)
{
    if (fixed == m_fixedFont)
        return;
    m_fixedFont = fixed;
    widthChanged();
    setupHeight();
    repaint();
}

void ZorvanListViewItem::setHasCheckBox(bool has)
{
    if (has == m_hasCheckBox)
        return;
    m_hasCheckBox = has;
    widthChanged();
    repaint();
}

void ZorvanListViewItem::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    repaint();
}

void ZorvanListViewItem::setWordWrap(bool wrap)
{
    // This test also keeps the view's counter right: setting the same value twice must not count
    // the row twice.
    if (wrap == m_wordWrap)
        return;
    m_wordWrap = wrap;
    if (m_view)
        m_view->m_wordWrapItems += wrap ? 1 : -1;
    // Only marks the height as outdated. The new value is worked out by setup() or, at the latest,
    // by the next paintCell.
    invalidateHeight();
}

// AutomaticHeading is a request rather than a state: it is resolved once from the current depth,
// and the resulting style is stored. Depth 0 becomes a title, depth 1 a group heading, and
// anything deeper a normal row. An item moved to another depth later keeps the style it got here.
void ZorvanListViewItem::setRenderStyle(int style)
{
    if (style == m_renderStyle)
        return;
    if (style == AutomaticHeading) {
        const int d = depth();
        if (d == 0) {
            m_renderStyle = TitleRow;
            setSelectable(false);
        } else if (d == 1) {
            m_renderStyle = GroupHeading;
            setSelectable(false);
        } else {
            m_renderStyle = NormalRow;
        }
    } else {
        m_renderStyle = style;
        // Rows in the remaining styles act as headings, so they cannot be selected.
        if (style != NormalRow && style != HyperlinkRow)
            setSelectable(false);
    }
    widthChanged();
    setupHeight();
    repaint();
}

// Sets the row height from style, font, pixmap and wrapping, with the cheap cases first. It
// refines the height that the base class's setup() computed, and for plain rows it leaves that
// height alone.
void ZorvanListViewItem::setupHeight()
{
    if (!m_view)
        return;
    // The view's metrics are looked up only for the styles that need them:
    // a large search's result rows take their height from one lookup below.
    if (m_renderStyle == TitleRow) {
        // With a font 16 pixels high this gives 40; paintTitle puts the text at the bottom of that
        // space.
        setHeight(int(2.5 * m_view->fontMetrics().height()));
        return;
    }
    if (m_renderStyle == GroupHeading || m_renderStyle == SubHeading) {
        setHeight(m_view->fontMetrics().height() + 2);
        return;
    }
    if (!m_bold && !m_underline && !m_fixedFont && !m_wordWrap && m_renderStyle == NormalRow)
        return; // the height the base computed stays
    if (m_fixedFont && !m_wordWrap) {
        // The fixed-width font is the process's own and never changes: its
        // heights are looked up once, not again for every row of a large
        // search's results.
        static int fixedHeights[2][2] = {{-1, -1}, {-1, -1}};
        int &height = fixedHeights[m_bold][m_underline];
        // The value -1 marks a combination of bold and underline that has not been measured yet.
        if (height < 0) {
            QFont font = fixedWidthFont();
            font.setWeight(m_bold ? QFont::Bold : QFont::Normal);
            font.setUnderline(m_underline);
            height = QFontMetrics(font).height();
        }
        const QPixmap *pm = pixmap(0);
        // The cached part is the font height alone. Pixmap and margin can differ from row to row
        // and are added on each call.
        setHeight(std::max(pm ? pm->height() : 0, height) + 2 * m_view->itemMargin());
        return;
    }
    // Most rows draw in the view's own font: its metrics are at hand, where
    // a font of the row's own would be looked up again for every row.
    const QFont &viewFont = m_view->font();
    // A view font of another weight, such as DemiBold, fails this test whether or not the row is
    // bold; the row then gets a copy set to exactly Bold or Normal.
    const bool viewsFont = !m_fixedFont
        && viewFont.weight() == (m_bold ? QFont::Bold : QFont::Normal)
        && viewFont.underline() == m_underline;
    QFont font = m_fixedFont ? fixedWidthFont() : viewFont;
    if (!viewsFont) {
        font.setWeight(m_bold ? QFont::Bold : QFont::Normal);
        font.setUnderline(m_underline);
    }
    const QPixmap *pm = pixmap(0);
    const QFontMetrics metrics = viewsFont ? m_view->fontMetrics() : QFontMetrics(font);
    // The first line is as tall as the larger of pixmap and text; each further wrapped line adds
    // one text height.
    int d = std::max(pm ? pm->height() : 0, metrics.height());
    const int m = m_view->itemMargin();
    if (m_wordWrap) {
        // The inset before the text: 2 pixels, a pixmap slot at least 16 wide and 5 pixels, hence
        // 23 for small pixmaps and width plus 7 for larger ones. These numbers mirror
        // paintRowAllColumns.
        const int e = pm ? (pm->width() <= 16 ? 23 : pm->width() + 7) : m + 4;
        const int available = m_view->columnWidth(0) - e - 10;
        int lineWidth = 0;
        for (const QString &word : wrapWords(text(0))) {
            const int u = metrics.horizontalAdvance(word + QLatin1Char(' '));
            // Example with no pixmap and a margin of 1: e is 5, and a column of 100 leaves 85
            // available. Two words of 40 reach 40 + 40 + 5 = 85, so the second one wraps.
            // Requiring lineWidth > 0 keeps an overlong first word from adding an empty line.
            if (lineWidth > 0 && lineWidth + u + e >= available) {
                d += metrics.height();
                lineWidth = u;
            } else {
                lineWidth += u;
            }
        }
    }
    d += 2 * m;
    setHeight(d);
}

// An empty string means no badge; the painters test for it before they draw. The arguments are the
// column and the badge's index within it.
QString ZorvanListViewItem::badgeText(int, int) const
{
    return QString();
}

// Reports no link at any point and leaves the output argument untouched.
bool ZorvanListViewItem::linkAt(const QPoint &, int &) const
{
    return false;
}

void ZorvanListViewItem::activateLink(int) { }

// Rows are ordered by rank before their column texts are compared, so a new rank calls for sorting
// the siblings again.
void ZorvanListViewItem::setSortRank(int rank)
{
    if (rank == m_sortRank)
        return;
    m_sortRank = rank;
    resortParent();
}

void ZorvanListViewItem::resortParent()
{
    Q3ListView *view = listView();
    // A negative sort column means the view is not sorted, and the existing order is left as it
    // is.
    if (!view || view->sortColumn() < 0)
        return;
    // Only the siblings under the same parent need a new order; a top-level item has no parent
    // item, so the view itself sorts.
    if (Q3ListViewItem *p = parent())
        p->sortChildItems(view->sortColumn(), view->sortAscending());
    else
        view->sort();
}

void ZorvanListViewItem::clearHighlight()
{
    // Start -1, length 0 and red together are the cleared state; a row already in it is not
    // repainted.
    if (m_highlightStart == -1 && m_highlightLength == 0 && m_highlightColor == QColor(Qt::red))
        return;
    m_highlightStart = -1;
    m_highlightLength = 0;
    m_highlightColor = QColor(Qt::red);
    repaint();
}

QColor ZorvanListViewItem::rowBackground()
{
    if (m_view && (m_view->listOptions() & ZorvanListView::AlternateRows)) {
        // The parity of the shown row: the same colours as counting down
        // from the top, and right even when the row above was never painted.
        const int row = m_view->visibleRowIndex(this);
        // Rows 1, 3, 5 and so on get the odd colour. Row 0 and a negative index fall to the even
        // one.
        m_rowColor = (row > 0 && row % 2 == 1) ? ZorvanListView::oddRowColor()
                                               : ZorvanListView::evenRowColor();
        return m_rowColor;
    }
    const Q3ListView *view = listView();
    return view ? view->palette().color(QPalette::Base) : QColor(Qt::white);
}

// True for the row held as the view's hovered item. This is not the view's current item, which the
// title and heading painters ask for through currentItem().
bool ZorvanListViewItem::isViewCurrent() const
{
    return m_view && m_view->m_hoveredItem == this;
}

void ZorvanListViewItem::paintSelection(
    QPainter *painter, const QPalette &, const QRect &rect) const
{
    const Q3ListView *view = listView();
    // The gradient number depends on whether the view has keyboard focus, so a selected row
    // changes its look when the focus moves away.
    const ZorvanLinearGradient fill((view && view->hasFocus()) ? 40 : 41);
    fill.paintRoundedRect(painter, rect, true, 0);
}

int ZorvanListViewItem::checkBoxSize() const
{
    const Q3ListView *view = listView();
    const int metric
        = view ? view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) : 16;
    // Capped at the row height so that the box does not outgrow a low row; 16 stands in when there
    // is no view to ask for its style.
    return std::min(height(), metric);
}

// ---- overrides ----

void ZorvanListViewItem::invalidateHeight()
{
    // Set before the base class is told, so that any paint which follows finds the mark and calls
    // setupHeight first.
    m_heightDirty = true;
    QTx::ListViewItem::invalidateHeight();
}

void ZorvanListViewItem::setup()
{
    // The base must go first: setupHeight returns without setting anything for plain rows and
    // relies on the height computed here. In the other order the base would overwrite the special
    // heights.
    QTx::ListViewItem::setup();
    setupHeight();
    m_heightDirty = false;
}

// Gives the smallest width of column 0 at which the text does not wrap. With an inset of 5 and
// words adding up to 100 the result is 100 + 10 + 11 = 121. At that width the wrap test compares
// 105 with 121 - 5 - 10 = 106 and the line fits, while at 120 it compares 105 with 105 and wraps.
int ZorvanListViewItem::oneLineWidth() const
{
    if (!m_view)
        return 0;
    // Where the text starts, as painted (setupHeight leaves the margin out).
    const QPixmap *pm = pixmap(0);
    const int inset = (pm ? (pm->width() <= 16 ? 23 : pm->width() + 7) : 4) + m_view->itemMargin();
    const QFontMetrics metrics(m_view->cellFont(0, m_bold, m_underline, m_fixedFont));
    int line = 0;
    // Summed word by word with a trailing space, exactly as the wrap loops do. Measuring the whole
    // string could give a different sum through kerning or repeated spaces.
    for (const QString &word : wrapWords(text(0)))
        line += metrics.horizontalAdvance(word + QLatin1Char(' '));
    // A word wraps once the line with it and the inset reach the column's
    // width less the inset and 10.
    return line + 2 * inset + 11;
}

int ZorvanListViewItem::width(const QFontMetrics &metrics, const Q3ListView *view, int column) const
{
    int w = QTx::ListViewItem::width(metrics, view, column);
    w += pixmap(column) ? 18 : 15;
    if (column == 0 && m_itemPixmap)
        w += m_itemPixmap->width() + 3;
    if (m_hasCheckBox && view)
        w += view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + 3;
    // The metrics passed in are not those of this row's own font. The difference between both
    // measurements is added: a text of 80 that takes 90 in bold widens the cell by 10, plus 10 of
    // extra room.
    if (column > 0 && m_view && (m_bold || m_underline || m_fixedFont)) {
        const QFontMetrics cell(m_view->cellFont(column, m_bold, m_underline, m_fixedFont));
        w += cell.horizontalAdvance(text(column)) - metrics.horizontalAdvance(text(column)) + 10;
    }
    return w;
}

int ZorvanListViewItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    const auto *item = dynamic_cast<const ZorvanListViewItem *>(other);
    // Ranks decide before any text, and the ascending flag is not consulted for them. An item of
    // rank 2 compared with one of rank 1 yields 1 and so counts as the greater. Equal ranks, and
    // items of another class, go to the base comparison.
    if (item && item->m_sortRank != m_sortRank)
        return item->m_sortRank < m_sortRank ? 1 : -1;
    return QTx::ListViewItem::compare(other, column, ascending);
}

// Draws no focus rectangle; the keyboard focus shows instead in the choice of selection colours,
// which depend on hasFocus().
void ZorvanListViewItem::paintFocus(QPainter *, const QPalette &, const QRect &) { }

void ZorvanListViewItem::paintCell(
    QPainter *painter, const QPalette &palette, int column, int w, int alignment)
{
    // Must come before the dispatch, because each painter reads height() to lay out its cell.
    if (m_heightDirty) {
        setupHeight();
        m_heightDirty = false;
    }
    switch (m_renderStyle) {
    case TitleRow:
        paintTitle(painter, palette, column, w);
        break;
    case GroupHeading:
    case SubHeading:
        paintHeading(painter, palette, column, w);
        break;
    default:
        // Views that show focus across all columns get full-width selection and hover backgrounds.
        // The others mark only the text in the first column.
        if (!listView() || listView()->allColumnsShowFocus())
            paintRowAllColumns(painter, palette, column, w, alignment);
        else
            paintRowFirstColumn(painter, palette, column, w, alignment);
        break;
    }
}

// The gradient follows the row's focus, selection and hover state, so the badge goes with the
// background it lies on. The text is drawn in a slightly smaller copy of the view's font.
void ZorvanListViewItem::paintBadge(QPainter *painter, const QString &text, const QRect &area) const
{
    const Q3ListView *view = listView();
    const bool focus = view && view->hasFocus();
    const ZorvanLinearGradient gradient = selectionGradient(focus, isSelected(), isViewCurrent());
    gradient.paintText(painter, text, badgeFont(view ? view->font() : painter->font()), area,
        leftVCenter, 5, 0, 7, -1, 0);
}

void ZorvanListViewItem::paintTitle(QPainter *painter, const QPalette &palette, int column, int w)
{
    Q3ListView *view = listView();
    const int h = height();
    painter->save();
    const QRect cell(0, 0, w, h);
    if (view && view->currentItem() == this && view->hasFocus())
        paintSelection(painter, palette, cell);
    else
        painter->fillRect(cell, palette.color(QPalette::Base));

    int x = 13;
    if (column > 0 && view) {
        // One title runs across all columns: place it as the first cell does.
        const Q3Header *header = view->header();
        // Converts the first cell's text position into this column's coordinates, usually a
        // negative value. With column 1 starting at 200, column 0 at 0 and an indent of 20, x is
        // 13 - 180 = -167; that is 33 in the view, the same place as 20 + 13 in the first cell.
        x = 13 - (header->sectionPos(column) - header->sectionPos(0) - view->itemIndent(this));
    }
    if (isExpandable() || childCount()) {
        const QPixmap *branch = isOpen() ? expandedBranchPixmap() : collapsedBranchPixmap();
        const int fontHeight
            = view ? view->fontMetrics().height() : painter->fontMetrics().height();
        if (branch)
            painter->drawPixmap(x - 3, h - 2 - (fontHeight + 14) / 2, *branch);
        x += 11;
    }
    if (const QPixmap *pm = pixmap(0)) {
        // Centres the pixmap on the text line, which ends at h - 4. With h = 40 and both pixmap
        // and font 16 high, the top is 40 - 4 - 16 = 20.
        painter->drawPixmap(x, h - 4 - (pm->height() + painter->fontMetrics().height()) / 2, *pm);
        x += pm->width() + 9;
    }
    QFont bold = painter->font();
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    // The text rectangle and the rule use the view's width, not the cell's, since a title may run
    // past its own column.
    const int viewWidth = view ? view->width() : w;
    painter->drawText(QRect(x, 0, viewWidth, h - 4),
        Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text(0));
    if (column == 0) {
        const QString badge = badgeText(0, 0);
        if (!badge.isEmpty()) {
            const int t = painter->fontMetrics().horizontalAdvance(text(0));
            const int half = (h - 1) / 2;
            // Places the badge in the lower half of the row beside the bottom-aligned text: h = 40
            // gives half = 19 and the pixel rows 19 to 37. A QRect made from two points includes
            // both corners.
            paintBadge(painter, badge, QRect(QPoint(x + t + 8, half), QPoint(w - 5, 2 * half - 1)));
        }
    }
    painter->setPen(gridColor);
    painter->drawLine(0, h - 1, viewWidth, h - 1);
    painter->restore();
}

void ZorvanListViewItem::paintHeading(QPainter *painter, const QPalette &palette, int column, int w)
{
    const Q3ListView *view = listView();
    const int h = height();
    const bool current = view && view->currentItem() == this;
    painter->save();
    QFont bold = painter->font();
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    const QRect cell(0, 0, w, h);
    // The current row takes the shaded look with warm colours in either heading style; a
    // subheading that is not current stays flat.
    if (m_renderStyle == GroupHeading || current) {
        ZorvanLinearGradient background;
        background.setColorAt(0, current ? QColor(249, 247, 159) : QColor(249, 252, 253));
        background.setColorAt(1, current ? QColor(241, 193, 95) : QColor(211, 219, 233));
        background.paintRoundedRect(painter, cell, true, 0);
        painter->setPen(current ? QColor(242, 149, 54) : QColor(158, 182, 206));
        painter->drawLine(0, h - 1, w - 1, h - 1);
        painter->setPen(Qt::white);
        painter->drawLine(0, 0, w - 1, 0);
    } else {
        painter->fillRect(cell, QColor(235, 242, 247));
        painter->setPen(QColor(207, 216, 235));
        painter->drawLine(0, h - 1, w - 1, h - 1);
        painter->setPen(palette.color(QPalette::Base));
        painter->drawLine(0, 1, w - 1, 1);
    }
    int x = 13;
    if (column == 0 && (isExpandable() || childCount()))
        x = 18;
    // The text is drawn twice for an embossed look: first a light copy one pixel lower, then the
    // dark one over it. Swapping the two would put the light copy on top.
    painter->setPen(QColor(229, 229, 229));
    painter->drawText(QRect(x, 1, w - x, h), leftVCenterSingleLine, text(column));
    painter->setPen(current ? QColor(30, 30, 30) : QColor(39, 65, 62));
    painter->drawText(QRect(x, 0, w - x, h), leftVCenterSingleLine, text(column));
    painter->restore();
}

void ZorvanListViewItem::paintCheckBox(
    QPainter *painter, const QPalette &palette, int left, int top, int right, int bottom) const
{
    const Q3ListView *view = listView();
    const bool enabled = isEnabled() && (!view || view->isEnabled());
    const QColor color = enabled
        ? palette.color(QPalette::Text)
        : (view ? view->palette() : palette).color(QPalette::Disabled, QPalette::Text);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), 3, 3);
    if (m_checked) {
        // Scales the short stroke of the tick with the box. For a box from (7, 4) to (19, 16), e
        // is 13 / 3 + 1 = 5, and the tick runs from (10, 11) down to (12, 14) and up to (16, 7).
        const int e = (bottom - top + 1) / 3 + 1;
        QPainterPath tick;
        tick.moveTo(left + 3, bottom - e);
        tick.lineTo(left + e, bottom - 2);
        tick.lineTo(right - 3, top + 3);
        painter->setPen(QPen(color, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawPath(tick);
    }
    painter->restore();
}

void ZorvanListViewItem::paintRowBackground(QPainter *painter, const QPalette &palette, const QRect &rect)
{
    // Selection takes precedence over hover, and hover over the alternating row colours.
    if (isSelected()) {
        paintSelection(painter, palette, rect);
    } else if (isViewCurrent()) {
        ZorvanLinearGradient hover(27);
        hover.m_leftBorder = QColor();
        hover.m_rightBorder = QColor();
        hover.paintRoundedRect(painter, rect, true, 0);
    } else {
        painter->fillRect(rect, rowBackground());
    }
}

// Paints one cell from back to front, moving x to the right past check box and pixmaps until it
// marks the start of the text. Background, text fill and badge must precede the text so that they
// do not cover it.
void ZorvanListViewItem::paintRowAllColumns(
    QPainter *painter, const QPalette &palette, int column, int w, int alignment)
{
    const int h = height();
    const int m = listView() ? listView()->itemMargin() : 0;
    const QRect cell(0, 0, w, h);

    // 1. Background
    const ZorvanLinearGradient::Fill fill = (column == 0 && isSelected()) ? 0 : columnIcon(column);
    if (fill != 0)
        ZorvanLinearGradient(fill).paintRoundedRect(painter, cell, true, 0);
    else
        paintRowBackground(painter, palette, cell);

    // 2.-4. Check box and pixmaps
    int x = m;
    if (column == 0 && m_hasCheckBox) {
        const int b = checkBoxSize();
        paintCheckBox(
            painter, palette, 2 * m + 5, (h - b) / 2 + 2, 2 * m + b + 1, (h - b) / 2 + b - 2);
        // For a margin of 1 and a box size of 16 the contents go on from x = 26.
        x = m + 9 + b;
    }
    const QPixmap *columnPixmap = pixmap(column);
    const QPixmap *own = column == 0 ? itemPixmap() : nullptr;
    if (!columnPixmap && !own) {
        x += 4;
    } else {
        x += column > 0 ? 8 : 2;
        if (own) {
            painter->drawPixmap(x, (h - own->height()) / 2, *own);
            x += own->width() + 2;
        }
        if (columnPixmap) {
            // Narrow pixmaps are right-aligned in a slot 16 wide, so texts line up below each
            // other: one 10 wide is drawn 6 pixels further in, and its text starts where that of a
            // 16-wide one does.
            const int slot = std::max(16, columnPixmap->width());
            painter->drawPixmap(
                x + slot - columnPixmap->width(), (h - columnPixmap->height()) / 2, *columnPixmap);
            x += slot + 5;
        }
    }

    // 5.-6. Font, pen and text fill
    painter->setPen(textColor(column));
    if (m_view)
        painter->setFont(m_view->cellFont(column, m_bold, m_underline, m_fixedFont));
    const QFontMetrics metrics = painter->fontMetrics();
    const QString t = text(column);
    ShapedTextCache *shaped = listView() ? &listView()->shapedText() : nullptr;
    // The shared cache measures text in the font the painter holds, so the font has to be set
    // before this.
    const int textWidth
        = shaped ? shaped->advance(painter->font(), t) : metrics.horizontalAdvance(t);
    const ZorvanLinearGradient::Fill textFill = m_columnTextFills.value(column, 0);
    if (textFill != 0) {
        const ZorvanLinearGradient g(textFill);
        g.paintRoundedRect(
            painter, QRect(QPoint(x - 2, 1), QPoint(x + textWidth + 2, h - 2)), true, 0);
        // A text fill may bring its own text colour, which then replaces the column's colour for
        // the text drawn below.
        if (g.m_textColor.isValid())
            painter->setPen(g.m_textColor);
    }

    // 7. The first badge that has a text
    for (int i = 0; i < 3; ++i) {
        const QString badge = badgeText(column, i);
        if (!badge.isEmpty()) {
            paintBadge(painter, badge, QRect(QPoint(x + textWidth + 8, 0), QPoint(w - 1, h - 1)));
            break;
        }
    }

    // 8. Text
    const int a = alignment | Qt::AlignVCenter;
    const int textAlignment = column == 0 ? leftVCenter : a;
    // Right alignment is tested first, so such cells are drawn in one piece without highlight or
    // wrapping.
    if (alignment & Qt::AlignRight) {
        painter->drawText(QRect(QPoint(x, 0), QPoint(x + w - 5, h - 1)), textAlignment, t);
    } else if (column == 0 && m_highlightStart >= 0 && m_highlightLength > 0) {
        // Splits the text into before, match and after: "foobar" with start 3 and length 2 gives
        // "foo", "ba" and "r". A range beyond the end of the text just yields empty parts, which
        // are skipped.
        const QString parts[3]
            = { t.left(m_highlightStart), t.mid(m_highlightStart, m_highlightLength),
                  t.mid(m_highlightStart + m_highlightLength) };
        const QPen normal = painter->pen();
        int px = x;
        for (int i = 0; i < 3; ++i) {
            if (parts[i].isEmpty())
                continue;
            painter->setPen(i == 1 ? QPen(m_highlightColor) : normal);
            painter->drawText(
                QRect(QPoint(px, 0), QPoint(px + w - 1, h - 1)), leftVCenter, parts[i]);
            px += metrics.horizontalAdvance(parts[i]);
        }
        painter->setPen(normal);
    } else if (column == 0 && m_wordWrap) {
        const int columnWidth = listView() ? listView()->columnWidth(0) : w;
        const int availableWidth = columnWidth - x - 10;
        // Drawing at a point places the baseline there, so the first line starts one ascent below
        // the top edge.
        int y = metrics.ascent();
        int lineWidth = 0;
        for (const QString &word : wrapWords(t)) {
            const int u = metrics.horizontalAdvance(word + QLatin1Char(' '));
            // Must stay the same test as in setupHeight, with x in the place of e; otherwise more
            // lines could be painted than the row has height for.
            if (lineWidth > 0 && lineWidth + u + x >= availableWidth) {
                y += metrics.height();
                painter->drawText(QPoint(x, y), word);
                lineWidth = u;
            } else {
                painter->drawText(QPoint(x + lineWidth, y), word);
                lineWidth += u;
            }
        }
    } else if (shaped) {
        shaped->draw(painter, QRect(QPoint(x, 0), QPoint(x + w - 1, h - 1)), textAlignment, t);
    } else {
        painter->drawText(QRect(QPoint(x, 0), QPoint(x + w - 1, h - 1)), textAlignment, t);
    }

    // 9. Grid
    if (m_view) {
        painter->setPen(gridColor);
        // Starting at -99 extends the line to the left of the cell, towards the space taken by a
        // child's indent.
        if (m_view->listOptions() & ZorvanListView::RowGrid)
            painter->drawLine(-99, h - 1, w - 1, h - 1);
        if ((m_view->listOptions() & ZorvanListView::ColumnGrid) && column > 0)
            painter->drawLine(0, 0, 0, h - 1);
    }
}

void ZorvanListViewItem::paintRowFirstColumn(
    QPainter *painter, const QPalette &palette, int column, int w, int alignment)
{
    const int h = height();
    const int m = listView() ? listView()->itemMargin() : 0;
    if (m_view)
        painter->setFont(m_view->cellFont(column, m_bold, m_underline, m_fixedFont));
    painter->fillRect(0, 0, w, h, palette.color(QPalette::Base));
    // From here on x + available stays equal to w: the check box and the pixmap move x by the same
    // amount that they take from the space left. For w = 100 and a box of 16, x goes from 4 to 24
    // and available from 96 to 76.
    int available = w - 4;
    int x = 4;

    if (column == 0 && m_hasCheckBox) {
        const int b = checkBoxSize();
        const Q3ListView *view = listView();
        const bool enabled = isEnabled() && (!view || view->isEnabled());
        const QColor color = enabled
            ? palette.color(QPalette::Text)
            : (view ? view->palette() : palette).color(QPalette::Disabled, QPalette::Text);
        painter->setPen(QPen(color, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(
            QRect(QPoint(m + 4, (h - b) / 2 + 2), QPoint(m + b, (h - b) / 2 + b - 2)));
        if (m_checked) {
            const int x0 = m + 5;
            const int y0 = (h - b) / 2 + 5;
            painter->save();
            painter->translate(2, 2);
            // The tick is built from vertical strokes 3 pixels tall: three columns step down, then
            // four step up again.
            for (int i = 0; i < 3; ++i)
                painter->drawLine(x0 + i, y0 + i, x0 + i, y0 + i + 2);
            for (int j = 0; j < 4; ++j)
                painter->drawLine(x0 + 3 + j, y0 + 1 - j, x0 + 3 + j, y0 + 3 - j);
            painter->restore();
        }
        x = b + 8;
        available -= b + 4;
    }
    if (const QPixmap *pm = pixmap(column)) {
        painter->drawPixmap(x - 2, (h - pm->height()) / 2, *pm);
        x += pm->width() + 5;
        available -= pm->width() + 5;
    }
    // The text is shaped once for the fit, the selection mark and the
    // drawing, and kept for the next paints while text and font stay.
    ShapedTextCache *shaped = listView() ? &listView()->shapedText() : nullptr;
    QString t = text(column);
    // Rows in the fixed-width font keep their full text. Others are elided when too wide, and with
    // a cache at hand a text that fits skips the eliding; no space left means no text.
    if (!m_fixedFont) {
        if (available <= 0)
            t.clear();
        else if (!shaped || shaped->advance(painter->font(), t) > available)
            t = elideText(t, painter->fontMetrics(), available);
    }
    const int textAlignment = column == 0 ? leftVCenter : (alignment | Qt::AlignVCenter);
    const QColor viewText
        = listView() ? listView()->palette().color(QPalette::Text) : palette.color(QPalette::Text);
    if (column == 0 && isSelected()) {
        const QRect textArea(QPoint(x, 0), QPoint(x + w - 1, h - 1));
        const QRect bounds = shaped
            ? shaped->boundingRect(painter, textArea, textAlignment, t)
            : painter->fontMetrics().boundingRect(textArea, textAlignment, t);
        // The mark covers only the text, with 2 pixels to spare on each side, rather than the
        // whole cell.
        const QRect mark(bounds.left() - 2, bounds.top(), bounds.width() + 4, h);
        if (listView() && listView()->hasFocus()) {
            painter->setPen(QColor(255, 189, 105));
            painter->setBrush(QColor(255, 231, 162));
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette.brush(QPalette::Midlight));
        }
        painter->drawRect(mark);
        painter->setBrush(Qt::NoBrush);
        // The text itself in the view's text colour: the marker's pen (or no
        // pen at all without focus) would hide it.
        painter->setPen(viewText);
    } else if (m_textPenColumn == -1 || m_textPenColumn == column) {
        painter->setPen(viewText);
    }
    if (shaped)
        shaped->draw(painter, QRect(QPoint(x, 0), QPoint(x + w - 1, h - 1)), textAlignment, t);
    else
        painter->drawText(QRect(QPoint(x, 0), QPoint(x + w - 1, h - 1)), textAlignment, t);
    if (m_view && (m_view->listOptions() & ZorvanListView::ColumnGrid) && column > 0) {
        painter->setPen(gridColor);
        painter->drawLine(0, 0, 0, h - 1);
    }
}

// ---- cell drawing routines ----

void drawRoundedOutline(QPainter *painter, int x, int y, int w, int h)
{
    painter->save();
    painter->setPen(QColor(163, 163, 163));
    painter->drawLine(x + 1, y, x + w - 2, y);
    painter->drawLine(x + 1, y + h - 1, x + w - 2, y + h - 1);
    painter->drawLine(x, y + 1, x, y + h - 2);
    painter->drawLine(x + w - 1, y + 1, x + w - 1, y + h - 2);
    painter->restore();
}

void drawColouredBar(QPainter *painter, const QRect &rect, const QColor &color)
{
    // Callers may pass an empty span, for example the unfilled rest of a full progress bar; it is
    // skipped here.
    if (rect.right() < rect.left())
        return;
    // Zero means that no ready-made gradient matches. An invalid colour is treated like gray.
    ZorvanLinearGradient::Fill fill = 0;
    if (color == QColor(Qt::red))
        fill = 55;
    else if (color == QColor(Qt::green))
        fill = 54;
    else if (color == QColor(Qt::blue))
        fill = 56;
    else if (color == QColor(Qt::gray) || !color.isValid())
        fill = 57;
    if (fill != 0) {
        ZorvanLinearGradient(fill).paintRoundedRect(painter, rect, true, 0);
        return;
    }
    // Any other colour (a memory segment's own) as the same light-to-dark
    // shading the named fills have.
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, color.lighter(140));
    shade.setColorAt(0.5, color);
    shade.setColorAt(1, color.darker(115));
    painter->fillRect(rect, shade);
}

void drawProgressBar(QPainter *painter, int x, int y, int w, int h, qint64 total, qint64 done)
{
    drawRoundedOutline(painter, x, y, w, h);
    const int bottom = y + h - 2;
    if (total <= 0 || done <= 0) {
        drawColouredBar(painter, QRect(QPoint(x + 1, y + 1), QPoint(x + w - 2, bottom)), Qt::gray);
        return;
    }
    // Rounding up shows at least one pixel as soon as anything is done. With w = 102, one of three
    // gives 33.3 and so 34 pixels: blue covers x + 1 to x + 34 and gray the rest up to x + 100.
    // When done equals total the gray part is empty.
    const int d = std::min(int(std::ceil(double(done) / double(total) * (w - 2))), w - 2);
    drawColouredBar(painter, QRect(QPoint(x + d + 1, y + 1), QPoint(x + w - 2, bottom)), Qt::gray);
    drawColouredBar(painter, QRect(QPoint(x + 1, y + 1), QPoint(x + d, bottom)), Qt::blue);
}

void drawMemoryBar(
    QPainter *painter, int x, int y, int w, int h, qint64 total, const QList<MemoryRange> &ranges)
{
    drawRoundedOutline(painter, x, y, w, h);
    // The whole bar is laid down in gray first, so parts not covered by a range stay gray; where
    // ranges overlap, the later one in the list is on top.
    drawColouredBar(painter, QRect(QPoint(x + 1, y + 1), QPoint(x + w - 2, y + h - 2)), Qt::gray);
    if (total <= 0)
        return; // nothing to scale the ranges by
    const int inner = w - 2;
    for (const MemoryRange &range : ranges) {
        // A range need not lie inside the total (a section larger than its
        // region, a stale segment list): it is clipped to the bar, and the
        // arithmetic stays in floating point until then, so a huge length
        // cannot overflow.
        const double g = std::floor(double(range.start) / double(total) * inner);
        const double k = std::ceil(double(range.length) / double(total) * inner);
        const int left = int(std::clamp(g, 0.0, double(inner)));
        const int right = int(std::clamp(g + k, 0.0, double(inner)));
        drawColouredBar(painter, QRect(QPoint(x + left + 1, y + 1), QPoint(x + right, y + h - 2)),
            range.color);
    }
}
