/*
 * Paints one list row that shows how full each memory range is, with the ranges side by side in
 * the first column. The row keeps its own list of records from construction on and only reads it
 * while painting. setupHeight() and paintCell() rest on the same vertical layout, so a changed
 * offset in one needs the matching change in the other.
 */
#include "project/memorysummarylistviewitem.h"

#include "foundation/textformatting.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3listview.h"
#include "gui/widgethelpers.h"
#include "settings/environmentsettings.h"

#include <QPainter>

#include <algorithm>

// The division truncates and the result is not capped: 1 of 200 gives "0%", 150 of 100 gives
// "150%".
QString memoryPercentageUsedString(quint32 used, quint32 size)
{
    if (size == 0)
        return QString();
    return QStringLiteral("%1%").arg(quint64(used) * 100 / size);
}

MemorySummaryListViewItem::MemorySummaryListViewItem(
    Q3ListView *view, Q3ListViewItem *after, const QList<MemorySummaryRecord> &records)
    : ZorvanListViewItem(view, after)
    , m_records(records)
{
}

MemorySummaryListViewItem::~MemorySummaryListViewItem() = default;

QString MemorySummaryListViewItem::usageText(const MemorySummaryRecord &record)
{
    const int units = optionNumber(environmentOption(&EnvironmentSettings::sizeUnits), 0);
    return formatMegaSize(record.used, units, true) + QStringLiteral(" of ")
        + formatMegaSize(record.size, units, true) + QStringLiteral(" used");
}

// From the top: 3 pixels, a text line, 3, the 25-pixel bar, 3, the usage line, 3; that is two line
// heights plus 37.
void MemorySummaryListViewItem::setupHeight()
{
    if (listView())
        setHeight(2 * listView()->fontMetrics().height() + 37);
}

int MemorySummaryListViewItem::width(
    const QFontMetrics &metrics, const Q3ListView *view, int column) const
{
    if (column == 0)
        return 252;
    return ZorvanListViewItem::width(metrics, view, column);
}

void MemorySummaryListViewItem::paintCell(
    QPainter *painter, const QPalette &palette, int column, int cellWidth, int)
{
    painter->fillRect(0, 0, cellWidth, height(), palette.base());
    const int n = int(m_records.size());
    if (column == 0 && n > 0) {
        // For a 252-pixel cell and two ranges, w is (252 - 20 - 22) / 2 = 105. They start at 16
        // and 131, and the last ends at 236, which leaves 16 pixels on the right as on the left.
        const int w = (cellWidth - 10 * n - 22) / n;
        if (w > 0) {
            const QFontMetrics metrics = painter->fontMetrics();
            const int h = metrics.height();
            const int a = metrics.ascent();
            const int blanks = metrics.horizontalAdvance(QStringLiteral("  "));
            int x = 16;
            for (const MemorySummaryRecord &record : m_records) {
                painter->setPen(palette.color(QPalette::Text));
                painter->drawText(x, a + 3, elideText(record.name, metrics, w));
                painter->setPen(darkBackground ? palette.color(QPalette::Text)
                                               : palette.color(QPalette::Dark));
                const QString usage = usageText(record);
                const QString percentage = memoryPercentageUsedString(record.used, record.size);
                const int percentageWidth = metrics.horizontalAdvance(percentage);
                const int usageWidth = metrics.horizontalAdvance(usage);
                // x cancels out here. When usage, two blanks and percentage do not fit into w they
                // are elided as one text; drawn apart they would overlap.
                if (x + w - percentageWidth < usageWidth + blanks + x) {
                    painter->drawText(x, h + a + 34,
                        elideText(usage + QStringLiteral("  ") + percentage, metrics, w));
                } else {
                    painter->drawText(x, h + a + 34, usage);
                    painter->drawText(x + w - percentageWidth, h + a + 34, percentage);
                }
                QList<MemoryRange> ranges;
                ranges.reserve(record.segments.size());
                for (const MemorySummarySegment &segment : record.segments)
                    ranges.append({ qint64(segment.start), qint64(segment.length), segment.colour });
                // An overfull range is scaled by its used bytes instead of its size.
                drawMemoryBar(painter, x, h + 6, w, 25,
                    qint64(std::max(record.size, record.used)), ranges);
                x += w + 10;
            }
        }
    }
    // Drawn last, because the background fill would cover it.
    if (itemAbove()) {
        painter->setPen(palette.color(QPalette::Button));
        painter->drawLine(0, 0, cellWidth - 1, 0);
    }
}
