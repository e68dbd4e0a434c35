/*
 * Turns the register rows of an XML outline into drawing records and paints them in a scrolling
 * view. layout() walks the rows through layoutRows() and addRegister(), which share one running y,
 * and then sets the contents size and with it the scroll ranges. paintEvent() only reads the
 * records, so a changed outline needs a new layout(). Both sides have to use the same cell font
 * and the same allowance of 10 pixels around a label, or labels would not fit the cells made for
 * them.
 */
#include "editortools/registermapview.h"

#include "editortools/xmloutlinelistviewitem.h"

#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int MapWidth = 960;
constexpr int LeftMargin = 20;

} // namespace

QList<QPair<int, int>> RegisterMapRecord::cells() const
{
    QList<QPair<int, int>> result;
    for (int bit = 0; bit < bits;) {
        // Counting a span as at least 1 keeps the loop moving. The last cell is cut at the top
        // bit: in an 8-bit register a span of 4 at bit 6 gives (6, 2).
        const int width = qMax(1, span[bit]);
        result.append({ bit, qMin(width, bits - bit) });
        bit += width;
    }
    return result;
}

RegisterMapView::RegisterMapView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    m_cellFont = font();
    // pointSize() is -1 for a font set in pixels, which the floor of 6 covers too; 9 points become
    // 8.
    m_cellFont.setPointSize(qMax(6, m_cellFont.pointSize() - 1));
    m_titleFont = font();
    m_titleFont.setBold(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void RegisterMapView::clear()
{
    m_records.clear();
    setContentsSize(QSize(1000, 0));
}

void RegisterMapView::setContentsSize(const QSize &size)
{
    m_contentsSize = size;
    updateScrollBars();
    // The records may change while the size stays equal, and then no scroll bar moves to cause a
    // repaint.
    viewport()->update();
}

void RegisterMapView::updateScrollBars()
{
    const QSize page = viewport()->size();
    // Contents 1000 wide in a viewport of 600 scroll from 0 to 400. When the viewport is the
    // larger one, qMax makes the end 0 and nothing scrolls.
    horizontalScrollBar()->setRange(0, qMax(0, m_contentsSize.width() - page.width()));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setRange(0, qMax(0, m_contentsSize.height() - page.height()));
    verticalScrollBar()->setPageStep(page.height());
}

void RegisterMapView::scrollToY(int y)
{
    // The scroll bar holds y within its range, so a register near the end may not reach the top.
    verticalScrollBar()->setValue(y);
}

int RegisterMapView::contentsY() const
{
    return verticalScrollBar()->value();
}

void RegisterMapView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void RegisterMapView::layout(Q3ListViewItem *firstRow)
{
    m_records.clear();
    const int titleSpacing = QFontMetrics(m_titleFont).lineSpacing();
    int y = -(2 * titleSpacing) - 10;
    layoutRows(firstRow, y, titleSpacing);
    // The width is the left margin of 20, the widest row of 960 and another 20 at the right.
    setContentsSize(QSize(1000, y + 40));
}

void RegisterMapView::layoutRows(Q3ListViewItem *first, int &y, int titleSpacing)
{
    for (Q3ListViewItem *row = first; row; row = row->nextSibling()) {
        auto *element = dynamic_cast<XMLOutlineListViewItem *>(row);
        if (!element || element->kind != XMLOutlineListViewItem::Element)
            continue;
        const QString &tag = element->nodeText;
        // Containers only pass on their children, and y, taken by reference, runs on across the
        // levels. Other elements are skipped together with their children.
        if (tag == QLatin1String("Root") || tag == QLatin1String("RegisterGroup")
            || tag == QLatin1String("MemorySegment") || tag == QLatin1String("Processor"))
            layoutRows(row->firstChild(), y, titleSpacing);
        else if (tag == QLatin1String("Register"))
            addRegister(row, y, titleSpacing);
    }
}

void RegisterMapView::addRegister(Q3ListViewItem *row, int &y, int titleSpacing)
{
    // layoutRows() has already checked the type with dynamic_cast.
    auto *reg = static_cast<XMLOutlineListViewItem *>(row);
    const QFontMetrics cellMetrics(m_cellFont);
    RegisterMapRecord record;
    y += 2 * titleSpacing + 20;
    // This is the top of the cells; name and access are painted above it. The outline row gets the
    // same value, a position that suits scrollToY().
    record.y = y;
    reg->previewY = y;
    // The size attribute counts bytes; a register is at most 32 bits wide.
    record.bits = reg->size <= 0 ? 32 : int(qMin<qint64>(qint64(reg->size) * 8, RegisterMapRecord::MaxBits));
    record.name = reg->regName;
    record.access = reg->access.isEmpty() ? QStringLiteral("Read/Write") : reg->access;
    record.span.fill(1);
    record.labelWidth.fill(1);

    for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling()) {
        auto *field = dynamic_cast<XMLOutlineListViewItem *>(child);
        if (!field || field->kind != XMLOutlineListViewItem::Element)
            continue;
        const int width = cellMetrics.horizontalAdvance(field->regName);
        // Only the bits the register has; a forged size costs nothing.
        const qint64 from = qMax<qint64>(field->start, 0);
        // The limit is the 32 entries of the arrays, not record.bits; cells() leaves out what lies
        // above the register's width. The sum is made in 64 bits against overflow. A later field
        // overwrites bits it shares with an earlier one.
        const qint64 to = qMin<qint64>(qint64(field->start) + field->size, RegisterMapRecord::MaxBits);
        for (qint64 bit = from; bit < to; ++bit) {
            record.labels[bit] = field->regName;
            record.span[bit] = int(qMin<qint64>(field->size, RegisterMapRecord::MaxBits));
            record.labelWidth[bit] = width;
        }
    }
    // Runs of unlabelled bits become one cell: from the top bit down, each
    // unlabelled bit below another takes a span one larger, and then the
    // whole run takes the run's span.
    for (int bit = record.bits - 1; bit >= 0;) {
        if (!record.labels[bit].isEmpty()) {
            --bit;
            continue;
        }
        // With names on bits 0, 4 and 5 of an 8-bit register, bits 7 to 6 get span 2 and bits 3 to
        // 1 get span 3, so cells() yields one cell for each run.
        int low = bit;
        while (low > 0 && record.labels[low - 1].isEmpty())
            --low;
        for (int b = low; b <= bit; ++b)
            record.span[b] = bit - low + 1;
        bit = low - 1;
    }

    auto tooNarrow = [&record](int cellWidth) {
        for (const QPair<int, int> &cell : record.cells()) {
            if (cell.second * cellWidth < record.labelWidth[cell.first] + 10)
                return true;
        }
        return false;
    };
    // 16 bits get 60 pixels each, 24 get 40 and 32 get 30, so these rows are all 960 wide. An
    // 8-bit register, the smallest, takes 30 per bit, or 60 for all its bits once a label does not
    // fit.
    if (record.bits > 8)
        record.cellWidth = MapWidth / record.bits;
    else
        record.cellWidth = tooNarrow(30) ? 60 : 30;
    record.rowHeight = 30;
    for (const QPair<int, int> &cell : record.cells()) {
        // paintEvent() turns such a label upright. One of 45 pixels in a cell of 30 needs a row of
        // 45 + 28 = 73, which leaves room above it for the bit number.
        if (cell.second * record.cellWidth < record.labelWidth[cell.first] + 10)
            record.rowHeight = qMax(record.rowHeight, record.labelWidth[cell.first] + 28);
    }
    // Leaves y on the last pixel row of the cells: a top of 100 and a height of 30 give 129.
    y += record.rowHeight - 1;
    m_records.append(record);
}

void RegisterMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // From here on the coordinates are those of the contents, as layout() assigned them.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QFontMetrics titleMetrics(m_titleFont);
    const QPalette colours = palette();
    for (const RegisterMapRecord &record : m_records) {
        // Name and access above the cells.
        painter.setFont(m_titleFont);
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(LeftMargin, record.y - 2 * titleMetrics.lineSpacing() - 4 + titleMetrics.ascent(), record.name);
        painter.setFont(m_cellFont);
        painter.setPen(colours.color(QPalette::Mid));
        painter.drawText(LeftMargin, record.y - titleMetrics.lineSpacing() - 4 + titleMetrics.ascent(), record.access);
        // Bit 0 at the right, as registers are drawn in data sheets.
        const int right = LeftMargin + record.bits * record.cellWidth;
        for (const QPair<int, int> &cell : record.cells()) {
            // 32 bits of 30 pixels put the right edge at 980; the cell (0, 8) then starts at 980 -
            // 240 = 740 and (24, 8) at 20, the left margin.
            const int x = right - (cell.first + cell.second) * record.cellWidth;
            const QRect box(x, record.y, cell.second * record.cellWidth, record.rowHeight);
            const QString &label = record.labels[cell.first];
            painter.fillRect(box, label.isEmpty() ? colours.color(QPalette::AlternateBase) : colours.color(QPalette::Base));
            painter.setPen(colours.color(QPalette::Dark));
            // drawRect() outlines one pixel more than the size it is given, hence the smaller box.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.setPen(colours.color(QPalette::Text));
            // The highest bit comes first: (0, 8) reads "7-0" and (5, 1) just "5".
            const QString bitsText = cell.second == 1 ? QString::number(cell.first)
                    : QStringLiteral("%1-%2").arg(cell.first + cell.second - 1).arg(cell.first);
            painter.drawText(box.adjusted(2, 1, -2, 0), Qt::AlignTop | Qt::AlignHCenter, bitsText);
            if (label.isEmpty())
                continue;
            if (box.width() >= record.labelWidth[cell.first] + 10) {
                painter.drawText(box.adjusted(2, 0, -2, -2), Qt::AlignBottom | Qt::AlignHCenter, label);
            } else {
                // A label wider than its cell runs upwards inside it (the row
                // was made tall enough for it).
                painter.save();
                // The turned text runs upwards from this point; half the ascent right of the
                // centre puts it about the middle of the cell.
                painter.translate(box.center().x() + QFontMetrics(m_cellFont).ascent() / 2, box.bottom() - 4);
                painter.rotate(-90);
                painter.drawText(0, 0, label);
                painter.restore();
            }
        }
    }
}
