/*
 * Shows memory elements as rows of address, number cells and characters, and lets the user select
 * and edit them. Setters change state between begin() and end(), and the outermost end() has
 * apply() recompute the layout in one pass. A position counts elements in display order;
 * arrayIndex() and addressAt() turn it into an index or an address, so the rest of the code works
 * for each address order. Painting and hit testing share the column arithmetic of cellColumn() and
 * textColumn(), which has to agree with the text made by buildLine(). Edits and address moves
 * leave the view as signals.
 */
#include "debugviews/memorywindowview.h"

#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <bit>

namespace {

constexpr int MarginX = 3;
constexpr int MarginY = 1;

// Width 2 gives 0xFFFF. Eight bytes need their own case because shifting a 64-bit value by 64 is
// undefined.
quint64 widthMask(int width)
{
    return width >= 8 ? ~quint64(0) : (quint64(1) << (8 * width)) - 1;
}

// The cast to the type of the element's size brings the sign along: 0xFF is -1 at width 1 but 255
// at width 2.
qint64 signExtend(quint64 value, int width)
{
    switch (width) {
    case 1:
        return qint8(value);
    case 2:
        return qint16(value);
    case 4:
        return qint32(value);
    default:
        return qint64(value);
    }
}

// Returns -1 for a character that is no digit in this radix: 'f' is 15 in radix 16, and '9' is
// refused in radix 8.
int digitValue(QChar c, int radix)
{
    const int d = c.isDigit() ? c.digitValue() : (c.toUpper().unicode() >= 'A' && c.toUpper().unicode() <= 'F')
                                                     ? c.toUpper().unicode() - 'A' + 10
                                                     : -1;
    return d >= 0 && d < radix ? d : -1;
}

} // namespace

MemoryWindowView::MemoryWindowView(QWidget *parent)
    : QWidget(parent),
      m_vScrollBar(new QScrollBar(Qt::Vertical, this)),
      m_hScrollBar(new QScrollBar(Qt::Horizontal, this)),
      m_corner(new QWidget(this)),
      m_blinkTimer(new QTimer(this)),
      m_mouseTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("memory-view"));
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not clear the background, so paintEvent() must fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every horizontal position is a column number times the width of '0', which works only with a
    // fixed-pitch font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    const QFontMetrics metrics(font);
    // The metrics are used as divisors, hence the lower bound of 1.
    m_charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    m_charHeight = std::max(1, metrics.height());
    m_lineHeight = std::max(1, metrics.lineSpacing());
    m_ascent = metrics.ascent();
    m_vScrollBar->hide();
    m_hScrollBar->hide();
    m_corner->hide();
    connect(m_vScrollBar, &QScrollBar::valueChanged, this, &MemoryWindowView::vScrollBarValueChanged);
    connect(m_hScrollBar, &QScrollBar::valueChanged, this, &MemoryWindowView::hScrollBarValueChanged);
    connect(m_blinkTimer, &QTimer::timeout, this, &MemoryWindowView::blinkCursor);
    connect(m_mouseTimer, &QTimer::timeout, this, &MemoryWindowView::mouseTick);
    // While a button is held, this tick extends the selection and scrolls, even if the pointer
    // rests outside the view.
    m_mouseTimer->setInterval(50);
    m_cellWidth = cellWidthFor(m_radix, m_signed, m_width);
}

MemoryWindowView::~MemoryWindowView() = default;

// Gives the digits needed for the largest value. Octal rounds up at three bits a digit: one byte
// gives 7 / 3 + 1 = 3 and two bytes give 15 / 3 + 1 = 6. Decimal uses the length of the largest
// unsigned number, such as 5 for 65535, plus one column for a sign.
int MemoryWindowView::cellWidthFor(int radix, bool isSigned, int elementWidth)
{
    switch (radix) {
    case 16:
        return 2 * elementWidth;
    case 2:
        return 8 * elementWidth;
    case 8:
        return (8 * elementWidth - 1) / 3 + 1;
    case 10: {
        const int width = elementWidth == 1 ? 3 : elementWidth == 2 ? 5 : elementWidth == 4 ? 10 : 20;
        return width + (isSigned ? 1 : 0);
    }
    default:
        return 0;
    }
}

// The constants sum up the blanks of a line. With data and text there are two after the address,
// one between cells and two before the characters, which comes to 3 plus cellWidth + 2 for each
// column. Sixteen two-digit cells in groups of eight take addressWidth + 3 + 64 + 1.
int MemoryWindowView::lineLengthFor(int addressWidth, int columns, int cellWidth, int groupSize, int mode)
{
    const int gaps = groupSize != 0 ? (columns - 1) / groupSize : 0;
    switch (mode) {
    case DataAndText:
        return addressWidth + 3 + columns * (cellWidth + 2) + gaps;
    case DataOnly:
        return addressWidth + 1 + columns * (cellWidth + 1) + gaps;
    default:
        return addressWidth + columns + 2;
    }
}

// A group spans eight bytes, so two-byte elements go four to a group. 16 such columns are grouped,
// but 6 are not, because they would leave a partial group. Zero means no grouping, which is also
// the result for automatic columns without the power-of-two rule.
int MemoryWindowView::groupSizeFor(int columns, int elementWidth, bool fixedColumns, bool powerOfTwo)
{
    const int perGroup = 8 / std::max(1, elementWidth);
    if ((fixedColumns || powerOfTwo) && columns >= perGroup && columns % perGroup == 0)
        return perGroup;
    return 0;
}

int MemoryWindowView::automaticColumnsFor(int visibleColumns, int addressWidth, int cellWidth, int mode,
                                          int elementWidth, bool powerOfTwo)
{
    int room = 0;
    switch (mode) {
    case DataAndText:
        room = visibleColumns - addressWidth - 3;
        break;
    case DataOnly:
        room = visibleColumns - addressWidth - 1;
        break;
    default:
        room = visibleColumns - addressWidth - 2;
        break;
    }
    const int per = mode == DataAndText ? cellWidth + 2 : mode == DataOnly ? cellWidth + 1 : 1;
    // A view narrower than its address column still shows one element a line.
    int columns = std::clamp(room / per, 1, MaxColumns);
    if (powerOfTwo) {
        columns = int(std::bit_floor(unsigned(columns)));
        const int group = groupSizeFor(columns, elementWidth, false, true);
        // The room was divided without counting the gaps between groups, so the rounded count may
        // be too wide. If data and text with two-digit byte cells have exactly 64 columns of room,
        // 64 / 4 gives 16, the group gap makes the line one too long, and the count drops to 8.
        if (columns > 1 && lineLengthFor(addressWidth, columns, cellWidth, group, mode) > visibleColumns)
            columns /= 2;
    }
    return columns;
}

// Batches nest, and only the outermost one resets the pending flags. A setter called from another
// setter thus adds to the same batch.
void MemoryWindowView::begin()
{
    if (m_batchDepth++ == 0)
        m_pending = 0;
}

// Each begin() needs its end(); with one missing the depth does not return to zero and later
// changes are not applied.
void MemoryWindowView::end()
{
    if (--m_batchDepth == 0)
        apply(m_pending | Repaint);
}

// The steps depend on each other in this order: the visible size decides the columns, the columns
// decide the grouping and the number of elements wanted, and those decide the anchor and the
// scroll limits.
void MemoryWindowView::apply(int changes)
{
    m_pending = 0;
    if (changes & Relayout)
        relayout();
    if ((changes & AutoColumns) && m_autoColumns)
        m_columns = automaticColumnsFor(m_visibleColumns, AddressWidth, m_cellWidth, m_mode, m_width,
                                        m_powerOfTwo);
    if (changes & (Grouping | AutoColumns))
        m_group = groupSizeFor(m_columns, m_width, !m_autoColumns, m_powerOfTwo);
    // A hidden view skips this step, and showEvent() marks AutoSize again to make up for it.
    if ((changes & AutoSize) && m_autoSize && !m_elements.empty() && isVisible()) {
        const int wanted = m_visibleRows * m_columns;
        if (wanted != m_shown) {
            // If fewer elements are loaded than the window has room for, the count stays and a
            // signal asks for more; otherwise surplus elements are just not shown.
            if (wanted > availableCount())
                emit delayedRefreshRequired();
            else
                m_shown = wanted;
        }
    }
    // The anchor follows the counts, which most changes touch.
    switch (m_order) {
    // The anchor is the array index of display position 0. With 100 elements loaded and 64 shown,
    // order 1 starts at index 99, order 2 at 63, order 3 at 36 and order 0 at 0.
    case 1:
        m_anchor = availableCount() - 1;
        break;
    case 2:
        m_anchor = m_shown - 1;
        break;
    case 3:
        m_anchor = availableCount() - m_shown;
        break;
    default:
        m_anchor = 0;
        break;
    }
    // An empty list would give -1 in orders 1 and 2.
    m_anchor = std::max(0, m_anchor);
    if (changes & (ScrollRanges | AutoSize | AutoColumns | Relayout)) {
        m_firstRow = std::clamp(m_firstRow, 0, std::max(0, totalRows() - m_visibleRows));
        m_firstColumn = std::clamp(m_firstColumn, 0, std::max(0, lineLength() - m_visibleColumns + 1));
        placeScrollBars();
    }
    QWidget::update();
}

void MemoryWindowView::relayout()
{
    const QRect area = contentsRect();
    const int barWidth = m_vScrollBar->sizeHint().width();
    const int barHeight = m_hScrollBar->sizeHint().height();
    // Room for the vertical bar is set aside even while it is hidden, so its appearance does not
    // change the column count.
    m_visibleColumns = std::max(0, (area.width() - barWidth - 2 * MarginX) / m_charWidth);
    // Automatic columns do without the horizontal bar, and its height goes to the rows.
    const int height = m_autoColumns ? area.height() - MarginY : area.height() - barHeight - MarginY;
    m_visibleRows = std::max(0, height / m_lineHeight);
}

void MemoryWindowView::placeScrollBars()
{
    // Setting a range or a value emits valueChanged, which would lead back into the scroll slots
    // in the middle of a layout pass.
    const QSignalBlocker vQuiet(m_vScrollBar);
    const QSignalBlocker hQuiet(m_hScrollBar);
    // The range has to be set before the value, because a scroll bar cuts its value to the current
    // range.
    m_hScrollBar->setRange(0, std::max(0, lineLength() - m_visibleColumns));
    m_hScrollBar->setPageStep(std::max(1, m_visibleColumns));
    m_hScrollBar->setValue(m_firstColumn);
    m_vScrollBar->setRange(0, m_autoSize ? 0 : std::max(0, totalRows() - m_visibleRows));
    m_vScrollBar->setPageStep(std::max(1, m_visibleRows));
    m_vScrollBar->setValue(m_firstRow);
    if (m_shown == 0) {
        m_vScrollBar->hide();
        m_hScrollBar->hide();
        m_corner->hide();
        return;
    }
    const QRect area = contentsRect();
    const int barWidth = m_vScrollBar->sizeHint().width();
    const int barHeight = m_autoColumns ? 0 : m_hScrollBar->sizeHint().height();
    // QRect::right() is the last pixel inside the area, so 1 is added: an area 200 wide from 0
    // with a bar of 16 puts the bar at 199 + 1 - 16 = 184.
    m_vScrollBar->setGeometry(area.right() + 1 - barWidth, area.top(), barWidth, area.height() - barHeight);
    m_vScrollBar->show();
    if (m_autoColumns) {
        m_hScrollBar->hide();
        m_corner->hide();
        return;
    }
    m_hScrollBar->setGeometry(area.left(), area.bottom() + 1 - barHeight, area.width() - barWidth, barHeight);
    m_corner->setGeometry(area.right() + 1 - barWidth, area.bottom() + 1 - barHeight, barWidth, barHeight);
    m_hScrollBar->show();
    m_corner->show();
}

// Rounds up to include a short last row: 33 elements in 16 columns make (33 + 15) / 16 = 3 rows.
int MemoryWindowView::totalRows() const
{
    return m_shown == 0 || m_columns == 0 ? 0 : (m_shown + m_columns - 1) / m_columns;
}

int MemoryWindowView::lineLength() const
{
    return lineLengthFor(AddressWidth, m_columns, m_cellWidth, m_group, m_mode);
}

void MemoryWindowView::setElementWidth(int elementWidth)
{
    // A width other than 2, 4 or 8 is taken as 1, so the mask and cell arithmetic meet just these
    // four sizes.
    elementWidth = elementWidth == 2 || elementWidth == 4 || elementWidth == 8 ? elementWidth : 1;
    if (elementWidth == m_width)
        return;
    begin();
    m_width = elementWidth;
    m_cellWidth = cellWidthFor(m_radix, m_signed, m_width);
    // Stands in for an unreadable value and has the length of a cell, so the following columns
    // stay aligned.
    m_filler = QString(m_cellWidth, QLatin1Char('-'));
    m_cursorDigit = 0;
    m_editBuffer.clear();
    mark(AutoColumns | Grouping | AutoSize | ScrollRanges);
    end();
}

// The new width is set inside this batch, so the layout is computed once, after the elements are
// in place. A number still being typed is dropped, since the cursor's position may now stand for
// another address.
void MemoryWindowView::setElements(quint32 start, int elementWidth, std::vector<MemoryElement> elements)
{
    begin();
    m_start = start;
    setElementWidth(elementWidth);
    m_elements = std::move(elements);
    // Starts with everything loaded; apply() cuts the count down if automatic size is on.
    m_shown = availableCount();
    m_messageShown = false;
    m_editBuffer.clear();
    m_cursorIndex = std::clamp(m_cursorIndex, 0, std::max(0, m_shown - 1));
    mark(Relayout | AutoColumns | Grouping | AutoSize | ScrollRanges | Anchor);
    end();
}

void MemoryWindowView::clearElements()
{
    begin();
    m_elements.clear();
    m_shown = 0;
    m_cursorIndex = 0;
    m_cursorDigit = 0;
    m_editBuffer.clear();
    mark(ScrollRanges);
    end();
}

// Zero asks for automatic columns, and a fixed count is capped at MaxColumns. The flag has to
// change before relayout(), which uses it to decide whether the horizontal bar takes up height.
void MemoryWindowView::setColumns(int columns)
{
    begin();
    const bool automatic = columns == 0;
    const bool flagChanged = automatic != m_autoColumns;
    m_autoColumns = automatic;
    if (!automatic)
        m_columns = std::min(columns, MaxColumns);
    else
        relayout();
    if (flagChanged)
        relayout();
    mark(Relayout | AutoColumns | ScrollRanges | AutoSize | Grouping);
    end();
}

void MemoryWindowView::setRadix(int radix, bool isSigned)
{
    begin();
    if (radix != m_radix || isSigned != m_signed)
        m_cursorDigit = 0;
    m_radix = radix;
    // The sign applies to decimal only; in the other radixes a cell shows the plain bit pattern.
    m_signed = isSigned && radix == 10;
    const int cell = cellWidthFor(m_radix, m_signed, m_width);
    if (cell != m_cellWidth) {
        m_cellWidth = cell;
        m_cursorDigit = 0;
        m_filler = QString(cell, QLatin1Char('-'));
    }
    m_editBuffer.clear();
    mark(ScrollRanges | AutoSize | AutoColumns | Grouping);
    end();
}

void MemoryWindowView::setMode(int mode)
{
    begin();
    m_mode = std::clamp(mode, 0, 2);
    // A mode with one area moves the cursor into that area, while the combined mode leaves it
    // where it is.
    const int area = m_mode == DataOnly ? DataArea : m_mode == TextOnly ? TextArea : m_area;
    if (area != m_area) {
        m_area = area;
        m_cursorDigit = 0;
        m_editBuffer.clear();
        m_blinkTimer->stop();
        m_cursorPhase = false;
        if (hasFocus() && !m_dragging) {
            m_cursorPhase = true;
            restartBlink();
        }
    }
    mark(ScrollRanges | AutoSize | AutoColumns);
    end();
}

void MemoryWindowView::setAddressOrder(int order)
{
    begin();
    m_order = std::clamp(order, 0, 3);
    mark(Anchor);
    end();
}

// Switching it off leaves the number of shown elements as it is until new elements arrive.
void MemoryWindowView::setAutomaticSize(bool on)
{
    begin();
    m_autoSize = on;
    mark(AutoSize | ScrollRanges);
    end();
}

void MemoryWindowView::setPowerOfTwoColumns(bool on)
{
    begin();
    m_powerOfTwo = on;
    mark(AutoColumns | Grouping | ScrollRanges | AutoSize);
    end();
}

void MemoryWindowView::setMessage(const QString &text, bool shown)
{
    m_message = text;
    m_messageShown = shown;
    QWidget::update();
}

// Both ends are inclusive addresses and may come in either order; the code that reads them sorts
// them first.
void MemoryWindowView::setSelection(quint32 from, quint32 to)
{
    m_selectionFrom = from;
    m_selectionTo = to;
    m_selectionActive = true;
    m_selectionShown = true;
    QWidget::update();
}

void MemoryWindowView::selectAll()
{
    // The upper end is the last byte and not the last element's address: four 4-byte elements from
    // 0x100 give 0x100 to 0x10F, and the last element at 0x10C lies inside.
    setSelection(m_start, m_start + quint32(m_shown) * quint32(m_width) - 1);
}

// In a descending order with anchor 63, position 5 is index 58. The result is not checked, so a
// caller that indexes m_elements must pass a position below m_shown.
int MemoryWindowView::arrayIndex(int position) const
{
    return isDescending() ? m_anchor - position : m_anchor + position;
}

quint32 MemoryWindowView::addressAt(int position) const
{
    return m_start + quint32(arrayIndex(position)) * quint32(m_width);
}

QString MemoryWindowView::cellText(int position, bool justify) const
{
    const MemoryElement &entry = m_elements[size_t(arrayIndex(position))];
    if (!entry.isReadable())
        return m_filler;
    // While a decimal number is being typed, the cell under the cursor shows the typed text in
    // place of the stored value.
    if (m_radix == 10 && m_area == DataArea && !m_editBuffer.isEmpty() && position == m_cursorIndex)
        return m_editBuffer.rightJustified(m_cellWidth, QLatin1Char(' '));
    const quint64 value = entry.value & widthMask(m_width);
    // QString::number() takes bases from 2 up, hence the lower bound.
    QString text = m_signed ? QString::number(signExtend(value, m_width), 10)
                            : QString::number(value, std::max(2, m_radix)).toUpper();
    // Padding fills the whole cell: a two-byte 0x1F becomes "001F" in hex and 31 gets three
    // leading blanks in decimal.
    if (justify)
        text = text.rightJustified(m_cellWidth, m_radix != 10 ? QLatin1Char('0') : QLatin1Char(' '));
    return text;
}

// Measuring a glyph is slow, so each result is kept in a table made on first use: 0 is not yet
// measured, 1 fits and 2 does not fit.
bool MemoryWindowView::glyphFits(char16_t code) const
{
    if (m_glyphFits.empty())
        m_glyphFits.assign(0x10000, 0);
    quint8 &known = m_glyphFits[code];
    if (known == 0) {
        const QRect box = QFontMetrics(font()).boundingRect(QChar(code));
        known = box.width() < m_charWidth && box.height() <= m_charHeight ? 1 : 2;
    }
    return known == 1;
}

QChar MemoryWindowView::textCharacter(int position) const
{
    const MemoryElement &entry = m_elements[size_t(arrayIndex(position))];
    if (!entry.isReadable())
        return QLatin1Char('-');
    // A value above 32 bits is treated as 0, which is not printable and ends up as a dot. Below
    // that the low 16 bits are the character code, so 0x00410042 shows as 'B'.
    const quint64 value = entry.value > 0xffffffffull ? 0 : entry.value;
    const QChar c(char16_t(value & 0xffff));
    if (c.isPrint() && (m_width == 1 || glyphFits(c.unicode())))
        return c;
    return QLatin1Char('.');
}

int MemoryWindowView::groupGaps(int count) const
{
    return m_group != 0 && count > 0 ? (count - 1) / m_group : 0;
}

// With two-digit cells in groups of eight, cell 8 starts at AddressWidth + 2 + 24 + 1: eight cells
// with their blanks and one gap between groups.
int MemoryWindowView::cellColumn(int inLine) const
{
    return AddressWidth + 2 + inLine * (m_cellWidth + 1) + (m_group != 0 ? inLine / m_group : 0);
}

int MemoryWindowView::textColumn(int inLine) const
{
    if (m_mode == TextOnly)
        return AddressWidth + 2 + inLine;
    // Uses the full column count and not that of the row, so the characters line up on a short
    // last row. The -1 takes back the blank counted after the last cell.
    return AddressWidth + 2 + m_columns * (m_cellWidth + 1) - 1 + groupGaps(m_columns) + 2 + inLine;
}

QString MemoryWindowView::lineText(int row) const
{
    return buildLine(row, false);
}

QString MemoryWindowView::buildLine(int row, bool alignText) const
{
    const int first = row * m_columns;
    const int count = std::min(m_columns, m_shown - first);
    QString line;
    // A row past the end gives an empty line, and the test comes before addressAt() and the cells
    // are used.
    if (count <= 0)
        return line;
    line.reserve(lineLength());
    const quint32 lineAddress = addressAt(first);
    line += QString::number(lineAddress, 16).toUpper().rightJustified(AddressWidth, QLatin1Char('0'));
    line += QLatin1String("  ");
    if (m_mode != TextOnly) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                line += QLatin1Char(' ');
                if (m_group != 0 && i % m_group == 0)
                    line += QLatin1Char(' ');
            }
            line += cellText(first + i, true);
        }
        if (m_mode == DataAndText) {
            // On screen a short last line keeps its text under the others'.
            if (alignText)
                line = line.leftJustified(textColumn(0) - 2, QLatin1Char(' '));
            line += QLatin1String("  ");
        }
    }
    if (m_mode != DataOnly)
        for (int i = 0; i < count; ++i)
            line += textCharacter(first + i);
    return line;
}

// Takes rows through lineText(), so on a short last row the characters follow the data directly
// and are not lined up with the rows above.
void MemoryWindowView::copyLines(bool visibleOnly)
{
    QString text;
    const int first = visibleOnly ? m_firstRow : 0;
    const int last = visibleOnly ? std::min(totalRows(), m_firstRow + m_visibleRows) : totalRows();
    for (int row = first; row < last; ++row)
        text += lineText(row) + QLatin1Char('\n');
    QApplication::clipboard()->setText(text);
}

void MemoryWindowView::copySelection()
{
    if (m_shown == 0)
        return;
    const quint32 low = std::min(m_selectionFrom, m_selectionTo);
    const quint32 high = std::max(m_selectionFrom, m_selectionTo);
    QStringList cells;
    QString characters;
    // Walks in display order, so in a descending order the copied elements come out as they appear
    // on screen.
    for (int position = 0; position < m_shown; ++position) {
        const quint32 address = addressAt(position);
        if (address < low || address > high)
            continue;
        const MemoryElement &entry = m_elements[size_t(arrayIndex(position))];
        if (m_area == DataArea) {
            // Decimal numbers are copied without padding, the other radixes with their leading
            // zeros.
            cells.append(cellText(position, m_radix != 10));
        } else if (!entry.isReadable()) {
            characters += QLatin1Char('-');
        } else if (entry.value == 0 || entry.value > 0xffffffffull) {
            // Zero becomes a dot here, but other control characters are copied as they are, unlike
            // on screen.
            characters += QLatin1Char('.');
        } else {
            characters += QChar(char16_t(entry.value & 0xffff));
        }
    }
    QApplication::clipboard()->setText(m_area == DataArea ? cells.join(QLatin1Char(' ')) : characters);
}

MemoryWindowView::Hit MemoryWindowView::hitTest(int column, int row) const
{
    Hit hit;
    if (column < AddressWidth + 2 || m_columns == 0)
        return hit;
    int inLine = -1;
    if (m_mode != TextOnly) {
        const int dataEnd = textColumn(0) - 2;
        if (column < dataEnd) {
            // Searching from the right finds the cell that starts at or before the column. With
            // two-digit cells, the blank after a cell still belongs to it, but counts as off the
            // character and reports the last digit.
            for (int i = m_columns - 1; i >= 0; --i) {
                const int start = cellColumn(i);
                if (column >= start) {
                    inLine = i;
                    hit.digit = column - start;
                    hit.onCharacter = hit.digit < m_cellWidth;
                    if (!hit.onCharacter)
                        hit.digit = m_cellWidth - 1;
                    hit.area = DataArea;
                    break;
                }
            }
        } else if (m_mode == DataAndText && column >= textColumn(0)) {
            inLine = column - textColumn(0);
            hit.area = TextArea;
            hit.onCharacter = true;
        }
    } else {
        inLine = column - textColumn(0);
        hit.area = TextArea;
        hit.onCharacter = true;
    }
    if (inLine < 0 || inLine >= m_columns)
        return Hit();
    hit.position = row * m_columns + inLine;
    // A position can lie in the grid and still have no element, as after the end of a short last
    // row or above the first row.
    hit.shown = hit.position >= 0 && hit.position < m_shown;
    return hit;
}

// Positive bytes mean down the screen. In a descending order lower rows hold lower addresses, so
// the sign is turned round.
void MemoryWindowView::emitMove(qint64 bytes)
{
    emit adjustStartAddress(int(isDescending() ? -bytes : bytes));
}

void MemoryWindowView::moveStartAddressDownLine()
{
    emitMove(lineBytes());
}

void MemoryWindowView::moveStartAddressUpLine()
{
    emitMove(-qint64(lineBytes()));
}

void MemoryWindowView::moveStartAddressDownLines(int lines)
{
    emitMove(qint64(lines) * lineBytes());
}

void MemoryWindowView::moveStartAddressUpLines(int lines)
{
    emitMove(-qint64(lines) * lineBytes());
}

void MemoryWindowView::moveStartAddressDownPage()
{
    emitMove(qint64(m_visibleRows) * lineBytes());
}

void MemoryWindowView::moveStartAddressUpPage()
{
    emitMove(-qint64(m_visibleRows) * lineBytes());
}

void MemoryWindowView::pageDown(bool adjust)
{
    // Rows already loaded are scrolled first, and the start address moves only from the last page.
    // With 40 rows, 15 visible and row 20 on top, the new top is 25 and not 35, which keeps the
    // page full.
    if (m_firstRow + m_visibleRows < totalRows()) {
        begin();
        m_firstRow = std::clamp(m_firstRow + m_visibleRows, 0, std::max(0, totalRows() - m_visibleRows));
        mark(ScrollRanges);
        end();
    } else if (adjust) {
        moveStartAddressDownPage();
    }
}

void MemoryWindowView::pageDown()
{
    pageDown(true);
}

void MemoryWindowView::pageUp(bool adjust)
{
    if (m_firstRow != 0) {
        begin();
        m_firstRow = std::max(0, m_firstRow - m_visibleRows);
        mark(ScrollRanges);
        end();
    } else if (adjust) {
        moveStartAddressUpPage();
    }
}

void MemoryWindowView::pageUp()
{
    pageUp(true);
}

// Cursor moves and drags call this directly as well, so the bar is brought up to date here, with
// its signal blocked to prevent a second call.
void MemoryWindowView::vScrollBarValueChanged(int value)
{
    const int row = std::clamp(value, 0, std::max(0, totalRows() - m_visibleRows));
    if (row == m_firstRow)
        return;
    m_firstRow = row;
    const QSignalBlocker quiet(m_vScrollBar);
    m_vScrollBar->setValue(row);
    QWidget::update();
}

void MemoryWindowView::hScrollBarValueChanged(int value)
{
    const int column = std::clamp(value, 0, std::max(0, lineLength() - m_visibleColumns + 1));
    if (column == m_firstColumn)
        return;
    m_firstColumn = column;
    const QSignalBlocker quiet(m_hScrollBar);
    m_hScrollBar->setValue(column);
    QWidget::update();
}

void MemoryWindowView::restartBlink()
{
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers a full on and off cycle, so each phase gets half: 1000 ms gives a tick
    // every 500. With no flash time the timer is not started here.
    if (flash > 0)
        m_blinkTimer->start(flash / 2);
    QWidget::update();
}

void MemoryWindowView::blinkCursor()
{
    if (!hasFocus() || m_dragging)
        return;
    m_cursorPhase = !m_cursorPhase;
    const int row = m_columns ? m_cursorIndex / m_columns : 0;
    // Just the cursor's row is repainted; the extra row allows for one cut off at the bottom edge.
    if (m_cursorIndex < m_shown && row >= m_firstRow && row < m_firstRow + m_visibleRows + 1)
        QWidget::update(QRect(0, MarginY + (row - m_firstRow) * m_lineHeight, width(), m_lineHeight));
}

void MemoryWindowView::mouseTick()
{
    if (m_columns == 0 || m_shown == 0)
        return;
    // floor() is needed because a pointer left of the margin gives a small negative number, which
    // plain truncation would turn into column 0.
    const int column = m_firstColumn + int(std::floor(double(m_mouseX - MarginX) / m_charWidth));
    int row = m_firstRow + int(std::floor(double(m_mouseY - MarginY) / m_lineHeight));
    // Above the first loaded row there is nothing left to scroll, so each tick asks for a start
    // address one line further up. The branch below does the same past the last row.
    if (row < m_firstRow && m_firstRow == 0 && row < 0) {
        moveStartAddressUpLine();
        row = 0;
    } else if (row >= totalRows()) {
        moveStartAddressDownLine();
        row = totalRows() - 1;
    }
    row = std::max(0, row);
    if (column < 0 || column >= lineLength())
        return;
    int firstColumn = m_firstColumn;
    if (column < firstColumn)
        firstColumn = column;
    else if (column >= firstColumn + m_visibleColumns)
        firstColumn = column - m_visibleColumns + 1;
    int firstRow = m_firstRow;
    if (row < firstRow)
        firstRow = row;
    else if (row >= firstRow + m_visibleRows)
        firstRow = row - m_visibleRows + 1;
    hScrollBarValueChanged(firstColumn);
    vScrollBarValueChanged(firstRow);
    const Hit hit = hitTest(column, row);
    // A drag stays in the area it began in, so crossing from the data to the text does not extend
    // it.
    if (hit.shown && hit.onCharacter && hit.area == m_area) {
        moveCursor(hit.position, hit.area == DataArea ? hit.digit : 0);
        // Only this end follows the pointer; the press set the other. A click released before the
        // first tick does not get here, which is why it shows no selection.
        m_selectionTo = addressAt(hit.position);
        m_selectionShown = true;
        QWidget::update();
    }
}

void MemoryWindowView::moveCursor(int position, int digit)
{
    // The typed number belongs to the old element and is written through m_cursorIndex, so it must
    // be committed before the index changes.
    if (position != m_cursorIndex)
        commitEditBuffer();
    m_cursorIndex = std::clamp(position, 0, std::max(0, m_shown - 1));
    m_cursorDigit = std::clamp(digit, 0, std::max(0, m_cellWidth - 1));
    m_cursorPhase = true;
    // Keep the cursor's row on screen.
    const int row = m_columns ? m_cursorIndex / m_columns : 0;
    if (row < m_firstRow)
        vScrollBarValueChanged(row);
    else if (m_visibleRows > 0 && row >= m_firstRow + m_visibleRows)
        vScrollBarValueChanged(row - m_visibleRows + 1);
    if (hasFocus())
        restartBlink();
    QWidget::update();
}

void MemoryWindowView::changeElement(int position, quint64 value)
{
    if (position < 0 || position >= m_shown)
        return;
    MemoryElement &entry = m_elements[size_t(arrayIndex(position))];
    // The value is cut to the element's size, so 0x1FF written to a byte becomes 0xFF. The signal
    // goes out first, then the view's own copy is updated.
    uint64_t written = value & widthMask(m_width);
    emit entryChanged(addressAt(position), written);
    entry.value = written;
    entry.flags |= MemoryElement::Readable;
    QWidget::update();
}

void MemoryWindowView::commitEditBuffer()
{
    if (m_editBuffer.isEmpty())
        return;
    const QString text = m_editBuffer;
    // Cleared before the value is tested, so a rejected number is not tried again by the next
    // cursor move.
    m_editBuffer.clear();
    // A number the element cannot hold is told and writes nothing: cut to
    // the element's bytes it would be some other number.
    const int bits = std::min(8 * m_width, 64);
    bool ok = false;
    bool fits = false;
    quint64 value = 0;
    if (m_signed) {
        const qint64 number = text.toLongLong(&ok, 10);
        // One signed byte accepts -128 to 127. At 64 bits toLongLong() has already tested the
        // range, and the shifts are skipped.
        fits = ok && (bits >= 64 || (number >= -(qint64(1) << (bits - 1)) && number < (qint64(1) << (bits - 1))));
        value = quint64(number);
    } else {
        value = text.toULongLong(&ok, 10);
        // 300 in a byte leaves 256 outside the mask and is refused.
        fits = ok && (value & ~widthMask(m_width)) == 0;
    }
    if (fits) {
        changeElement(m_cursorIndex, value);
    } else {
        // Tells a number that is too large, even for the 64-bit conversion, from text such as a
        // lone "-".
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
        const QString message = decimal.match(text).hasMatch()
            ? tr("'%1' does not fit in %2 bits").arg(text).arg(bits)
            : tr("'%1' is not a number").arg(text);
        QWidget::update();
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this, QString(), QString(), message.toHtmlEscaped(),
                                ZorvanDialog::Ok);
        return;
    }
    QWidget::update();
}

void MemoryWindowView::typeDigit(int digit)
{
    const MemoryElement &entry = m_elements[size_t(arrayIndex(m_cursorIndex))];
    // The weight is the radix to the power of the digits right of the cursor. In the two-byte
    // value 0x1234 with the cursor on digit 1 it is 256, so typing F takes away 0x200, adds 0xF00
    // and gives 0x1F34.
    quint64 weight = 1;
    for (int i = m_cellWidth - 1; i > m_cursorDigit; --i)
        weight *= quint64(m_radix);
    const quint64 value = entry.value & widthMask(m_width);
    const quint64 old = (value / weight) % quint64(m_radix);
    // A leading octal digit can exceed the element: 7 in front of a zero byte is 448, which
    // changeElement() cuts to 192, shown as 300.
    changeElement(m_cursorIndex, value - old * weight + quint64(digit) * weight);
    if (m_cursorDigit + 1 < m_cellWidth)
        moveCursor(m_cursorIndex, m_cursorDigit + 1);
    else if (m_cursorIndex + 1 < m_shown)
        moveCursor(m_cursorIndex + 1, 0);
}

void MemoryWindowView::keyPressEvent(QKeyEvent *event)
{
    if (m_shown == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int digitStep = m_area == DataArea ? 1 : 0;
    switch (event->key()) {
    case Qt::Key_Left:
        // Decimal cells are edited as text, so there the arrow keys step over whole elements and
        // not over digits.
        if (digitStep && m_cursorDigit > 0 && m_radix != 10)
            moveCursor(m_cursorIndex, m_cursorDigit - 1);
        else if (m_cursorIndex > 0)
            moveCursor(m_cursorIndex - 1, digitStep && m_radix != 10 ? m_cellWidth - 1 : 0);
        return;
    case Qt::Key_Right:
        if (digitStep && m_cursorDigit + 1 < m_cellWidth && m_radix != 10)
            moveCursor(m_cursorIndex, m_cursorDigit + 1);
        else if (m_cursorIndex + 1 < m_shown)
            moveCursor(m_cursorIndex + 1, 0);
        return;
    case Qt::Key_Up:
        if (control)
            moveStartAddressUpLine();
        else if (m_cursorIndex >= m_columns)
            moveCursor(m_cursorIndex - m_columns, m_cursorDigit);
        else
            moveStartAddressUpLine();
        return;
    case Qt::Key_Down:
        if (control)
            moveStartAddressDownLine();
        else if (m_cursorIndex + m_columns < m_shown)
            moveCursor(m_cursorIndex + m_columns, m_cursorDigit);
        else
            moveStartAddressDownLine();
        return;
    case Qt::Key_PageUp:
        pageUp();
        return;
    case Qt::Key_PageDown:
        pageDown();
        return;
    case Qt::Key_Home:
        moveCursor(control ? 0 : m_cursorIndex - m_cursorIndex % std::max(1, m_columns), 0);
        return;
    case Qt::Key_End:
        // With 16 columns and the cursor at 37, End goes to 37 - 5 + 15 = 47, or to the last
        // element if the row is shorter.
        moveCursor(control ? m_shown - 1
                           : std::min(m_shown - 1, m_cursorIndex - m_cursorIndex % std::max(1, m_columns)
                                                       + m_columns - 1),
                   0);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_mode == DataAndText) {
            // Needed here because moveCursor() commits only when the position changes, and this
            // call keeps it.
            commitEditBuffer();
            m_area = m_area == DataArea ? TextArea : DataArea;
            moveCursor(m_cursorIndex, 0);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitEditBuffer();
        return;
    case Qt::Key_Escape:
        m_editBuffer.clear();
        QWidget::update();
        return;
    case Qt::Key_Backspace:
        if (!m_editBuffer.isEmpty()) {
            m_editBuffer.chop(1);
            QWidget::update();
        }
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy)) {
        if (m_selectionActive && m_selectionShown)
            copySelection();
        else
            copyLines();
        return;
    }
    const QString typed = event->text();
    if (typed.size() != 1 || control) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QChar c = typed.at(0);
    // An unreadable element has no known value to edit, so typing on it is ignored.
    if (!m_elements[size_t(arrayIndex(m_cursorIndex))].isReadable())
        return;
    if (m_area == TextArea) {
        if (c.isPrint()) {
            // The character's code becomes the element's value, cut to its size: U+20AC typed on a
            // byte stores 0xAC.
            changeElement(m_cursorIndex, c.unicode());
            if (m_cursorIndex + 1 < m_shown)
                moveCursor(m_cursorIndex + 1, 0);
        }
        return;
    }
    if (m_radix == 10) {
        // Decimal cells are typed as text and written on Enter or when the
        // cursor leaves the element.
        const bool sign = m_signed && c == QLatin1Char('-') && m_editBuffer.isEmpty();
        // The length limit keeps the text within its cell; whether the number fits the element is
        // decided on commit.
        if ((c.isDigit() || sign) && m_editBuffer.size() < m_cellWidth) {
            m_editBuffer += c;
            QWidget::update();
        }
        return;
    }
    const int digit = digitValue(c, m_radix);
    if (digit >= 0)
        typeDigit(digit);
}

void MemoryWindowView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_mouseX = int(event->position().x());
    m_mouseY = int(event->position().y());
    const int column = m_firstColumn + int(std::floor(double(m_mouseX - MarginX) / m_charWidth));
    const int row = m_firstRow + int(std::floor(double(m_mouseY - MarginY) / m_lineHeight));
    const Hit hit = hitTest(column, row);
    if (hit.shown && hit.onCharacter) {
        if (hit.area != m_area) {
            // Commits while the cursor still stands on the edited element, since a click on the
            // same element's character would not commit in moveCursor().
            commitEditBuffer();
            m_area = hit.area;
        }
        moveCursor(hit.position, hit.area == DataArea ? hit.digit : 0);
        // Both ends start at the pressed element, and the selection stays hidden until a drag tick
        // shows it.
        m_selectionFrom = m_selectionTo = addressAt(hit.position);
        m_selectionActive = true;
        m_selectionShown = false;
    }
    m_dragging = true;
    m_mouseTimer->start();
}

// Just records the pointer; mouseTick() does the work, so the scrolling speed does not depend on
// how often the mouse moves.
void MemoryWindowView::mouseMoveEvent(QMouseEvent *event)
{
    m_mouseX = int(event->position().x());
    m_mouseY = int(event->position().y());
}

void MemoryWindowView::mouseReleaseEvent(QMouseEvent *)
{
    m_mouseTimer->stop();
    m_dragging = false;
    // blinkCursor() ignores its ticks during a drag, so blinking is started afresh here.
    if (hasFocus())
        restartBlink();
}

void MemoryWindowView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_cursorPhase = true;
    restartBlink();
}

// Hides the cursor but keeps a number being typed, which can be finished when the focus returns.
void MemoryWindowView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_blinkTimer->stop();
    m_cursorPhase = false;
    QWidget::update();
}

void MemoryWindowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    begin();
    mark(Relayout | AutoColumns | Grouping | AutoSize | ScrollRanges);
    end();
}

void MemoryWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Automatic size is skipped while the view is hidden, so the whole layout is computed again
    // once it can be seen.
    begin();
    mark(Relayout | AutoColumns | Grouping | AutoSize | ScrollRanges);
    end();
}

void MemoryWindowView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPalette &colors = palette();
    painter.fillRect(event->rect(), colors.base());
    painter.setFont(font());
    painter.setPen(colors.text().color());
    if (m_messageShown) {
        painter.drawText(rect().adjusted(MarginX, MarginY, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_message);
        return;
    }
    if (m_shown == 0 || m_columns == 0)
        return;
    const int x0 = MarginX - m_firstColumn * m_charWidth;
    // Limits the work to the exposed rows, so a cursor blink, which exposes one row, builds and
    // draws one line.
    const int firstPainted = std::max(m_firstRow, m_firstRow + (event->rect().top() - MarginY) / m_lineHeight);
    const int lastRow = std::min(totalRows(), m_firstRow + m_visibleRows + 1);
    const int lastPainted =
        std::min(lastRow, m_firstRow + (event->rect().bottom() - MarginY) / m_lineHeight + 1);
    const quint32 low = std::min(m_selectionFrom, m_selectionTo);
    const quint32 high = std::max(m_selectionFrom, m_selectionTo);
    const QColor highlight = colors.highlight().color();
    for (int row = firstPainted; row < lastPainted; ++row) {
        const int y = MarginY + (row - m_firstRow) * m_lineHeight;
        const int first = row * m_columns;
        const int count = std::min(m_columns, m_shown - first);
        if (m_selectionActive && m_selectionShown) {
            for (int i = 0; i < count; ++i) {
                const quint32 address = addressAt(first + i);
                if (address < low || address > high)
                    continue;
                if (m_mode != TextOnly)
                    painter.fillRect(x0 + cellColumn(i) * m_charWidth, y, m_cellWidth * m_charWidth,
                                     m_lineHeight, highlight);
                if (m_mode != DataOnly)
                    painter.fillRect(x0 + textColumn(i) * m_charWidth, y, m_charWidth, m_lineHeight, highlight);
            }
        }
        if (m_cursorPhase && hasFocus() && m_cursorIndex >= first && m_cursorIndex < first + count) {
            const int inLine = m_cursorIndex - first;
            const int column = m_area == DataArea ? cellColumn(inLine) + m_cursorDigit : textColumn(inLine);
            // The cursor is a bar two pixels high under the current digit or character, drawn only
            // in the visible phase.
            painter.fillRect(x0 + column * m_charWidth, y + m_lineHeight - 2, m_charWidth, 2, colors.text());
        }
        // Drawn after the highlight so the text stays on top. drawText() takes the baseline, hence
        // the ascent added to the row's top.
        painter.drawText(x0, y + m_ascent, buildLine(row, true));
    }
}
