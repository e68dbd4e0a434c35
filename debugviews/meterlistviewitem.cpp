/*
 * Paints list rows that show how much of an address range is used, as texts around a bar of
 * coloured ranges. addRange fills the ranges, and paintCell turns each into pixels through
 * barSpan, in the order they were added, so a later one covers an earlier one where they overlap.
 * The static geometry functions and paintCell share the same margins: a change to a number in one
 * has to be matched in the others.
 */
#include "debugviews/meterlistviewitem.h"

#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3listview.h"
#include "gui/widgethelpers.h"
#include "gui/zorvanlineargradient.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

MeterListViewItem::MeterListViewItem(Q3ListView *view, Q3ListViewItem *after)
    : ZorvanListViewItem(view, after)
{
}

MeterListViewItem::MeterListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after)
    : ZorvanListViewItem(parent, after)
{
}

// With offset 90, length 20 and limit 100 this adds green 90 to 100 and red 100 to 110. The
// subtraction cannot wrap, because it runs only when offset is below limit.
void MeterListViewItem::addRange(quint32 offset, quint32 length, quint32 limit)
{
    if (offset < limit) {
        const quint32 inside = std::min(length, limit - offset);
        ranges.push_back({ offset, inside, QColor(Qt::green) });
        offset += inside;
        length -= inside;
    }
    // What lies beyond the segment's end overflows it.
    if (length > 0)
        ranges.push_back({ offset, length, QColor(Qt::red) });
}

int MeterListViewItem::rowHeight(int fontHeight, bool withUsage)
{
    // The bar's outline ends at fh + 24 and the last text line at 2 * fh + 26, so both heights
    // leave two pixels below: a font height of 16 gives 60 or 42.
    return withUsage ? 2 * fontHeight + 28 : fontHeight + 26;
}

int MeterListViewItem::firstColumnWidth(int listColumnWidth, bool chip)
{
    // The 48 is the difference between the left edges 50 and 2 in paintCell; with it the width
    // ends where the bar's outline does.
    return listColumnWidth - 20 - (chip ? 0 : 48);
}

MeterListViewItem::Span MeterListViewItem::barSpan(quint32 offset, quint32 length, quint32 total,
                                                   int innerWidth)
{
    if (total == 0 || innerWidth <= 0)
        return {};
    Span span;
    span.x = int(std::floor(double(offset) / double(total) * innerWidth));
    // Rounding up keeps a tiny range visible: 1 of 65536 on 128 pixels still gets one pixel.
    span.width = int(std::ceil(double(length) / double(total) * innerWidth));
    if (span.x + span.width > innerWidth)
        --span.width;
    // A range past the total (bytes beyond a segment's end) is cut at the
    // bar's end instead of being drawn over the texts beside it.
    span.x = std::min(span.x, innerWidth);
    // For offset 90, length 20, total 100 and 200 pixels, x is 180 and the width goes from 40 to
    // 39 to 20. A range starting at the total gets width 0, and paintCell skips it.
    span.width = std::max(0, std::min(span.width, innerWidth - span.x));
    return span;
}

void MeterListViewItem::setupHeight()
{
    // The height depends on usageText, so that has to be set before this runs.
    if (Q3ListView *view = listView())
        setHeight(rowHeight(view->fontMetrics().height(), !usageText.isEmpty()));
}

int MeterListViewItem::width(const QFontMetrics &metrics, const Q3ListView *view, int column) const
{
    if (column == 0 && view)
        return firstColumnWidth(view->columnWidth(0), chip);
    return ZorvanListViewItem::width(metrics, view, column);
}

void MeterListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int w,
                                  int alignment)
{
    Q3ListView *view = listView();
    if (column != 0 || !view) {
        ZorvanListViewItem::paintCell(painter, palette, column, w, alignment);
        return;
    }
    const int h = height();
    const QFontMetrics metrics = painter->fontMetrics();
    const int fh = metrics.height();
    const int x0 = chip ? 50 : 2;
    const int cw = view->columnWidth(0);
    if (isSelected()) {
        if (darkBackground) {
            painter->fillRect(0, 0, w, h, palette.color(QPalette::Highlight));
        } else {
            painter->save();
            painter->setClipRect(0, 0, w, h);
            ZorvanLinearGradient(27).paintRoundedRect(painter, QRectF(0, 0, w, h), true, 1);
            painter->restore();
        }
    } else {
        painter->fillRect(0, 0, w, h, palette.base());
    }
    if (chip) {
        if (const QPixmap *picture = chipPixmap())
            painter->drawPixmap(8, (h - picture->height()) / 2, *picture);
        if (firstChild()) {
            const QPixmap *branch = isOpen() ? expandedBranchPixmap() : collapsedBranchPixmap();
            if (branch)
                painter->drawPixmap(40, h - 14, *branch);
        }
    }
    const QColor dim = darkBackground ? palette.color(QPalette::Text) : palette.color(QPalette::Dark);
    const int blanks = metrics.horizontalAdvance(QStringLiteral("  "));

    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(x0, 2, w - x0 - 20, fh), Qt::AlignLeft | Qt::AlignTop,
                      elideText(name, metrics, w - x0));
    painter->setPen(dim);
    // The range text sits at the right edge, but a long name pushes it along so that two blanks
    // stay between them.
    const int rangeX = std::max(x0 + metrics.horizontalAdvance(name) + blanks,
                                w - metrics.horizontalAdvance(rangeText) - 20);
    painter->drawText(QRect(QPoint(rangeX, 2), QPoint(w - 21, fh + 1)), Qt::AlignLeft | Qt::AlignTop,
                      elideText(rangeText, metrics, w - rangeX - 20));

    drawRoundedOutline(painter, x0, fh + 4, cw - 70, 20);
    // The bar is sized from the list's column, not from w, so rows with and without a chip get
    // bars of equal length.
    const int inner = barInnerWidth(cw);
    drawColouredBar(painter, QRect(x0 + 1, fh + 5, inner, 18), Qt::gray);
    for (const Range &range : ranges) {
        const Span span = barSpan(range.offset, range.length, total, inner);
        if (span.width > 0)
            drawColouredBar(painter, QRect(x0 + 1 + span.x, fh + 5, span.width, 18), range.colour);
    }

    const QRect lastLine(QPoint(x0, fh + 26), QPoint(w - 21, 2 * fh + 25));
    // Either way this width comes to w - x0 - 20.
    painter->drawText(lastLine, Qt::AlignTop, elideText(usageText, metrics, w + (chip ? 0 : 48) - 70));
    const int percentageX = std::max(x0 + metrics.horizontalAdvance(usageText) + blanks,
                                     w - metrics.horizontalAdvance(percentageText) - 20);
    painter->drawText(QRect(QPoint(percentageX, fh + 26), QPoint(w - 21, 2 * fh + 25)),
                      Qt::AlignLeft | Qt::AlignTop,
                      elideText(percentageText, metrics, w - percentageX - 20));
}
