// A row of the memory-usage list: a name and an address range on the first
// line, a bar of coloured ranges under them, and the used amount with its
// percentage on the last line. Segment rows carry the chip picture and open
// into one row per section.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QColor>
#include <QString>

#include <vector>

class MeterListViewItem : public ZorvanListViewItem
{
public:
    struct Range
    {
        quint32 offset = 0;
        quint32 length = 0;
        QColor colour;
    };
    // Where a range lies on a bar's inside: x from the bar's inner left edge.
    struct Span
    {
        int x = 0;
        int width = 0;
    };

    MeterListViewItem(Q3ListView *view, Q3ListViewItem *after);
    MeterListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after);

    // The range [offset, offset + length) of a bar standing for `total`:
    // the part below limit green, the rest red.
    void addRange(quint32 offset, quint32 length, quint32 limit);

    QString name;
    QString rangeText;
    QString usageText;
    QString percentageText;
    quint32 total = 0;
    std::vector<Range> ranges;
    bool chip = false;

    void setupHeight() override;
    int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                   int alignment) override;

    // Geometry, in pixels, as the painter uses it.
    static int rowHeight(int fontHeight, bool withUsage);
    static int firstColumnWidth(int listColumnWidth, bool chip);
    // Inner width of the bar of a list whose first column is that wide.
    static int barInnerWidth(int listColumnWidth) { return listColumnWidth - 72; }
    static Span barSpan(quint32 offset, quint32 length, quint32 total, int innerWidth);
};
