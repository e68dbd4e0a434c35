/*
 * Paints a grid of month calendars from m_firstMonth on and turns mouse presses into scrolling or
 * a day selection. The font gives the cell size, the cell the month size, and monthRect places
 * each month, so painting, hit testing and sizeHint share one geometry. A press on an arrow leads
 * to scroll, which moves one month and re-arms a one-shot timer; a release clears m_scrolling, and
 * the next timeout ends the chain. The weekday offsets and the backward step rely on m_firstMonth
 * being the first day of a month.
 */
#include "gui/dateselector.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

namespace {

constexpr int Margin = 4;
constexpr int TitleRows = 2; // the month's name and the weekday letters
// A 31-day month that starts on a Sunday fills slots 6 to 36, which reach into a sixth row.
constexpr int WeekRows = 6;

} // namespace

DateSelector::DateSelector(QWidget *parent, const char *name, const QDate &firstMonth)
    : Q3Frame(parent, name), m_firstMonth(addMonths(firstMonth, 0))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Each shot is armed by scroll itself, so no further step follows once scroll returns early.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DateSelector::scroll);
}

QDate DateSelector::addMonths(const QDate &date, int count)
{
    // Direct arithmetic on a month number: the same result as stepping
    // month by month, and a huge count cannot loop (beyond the calendar's
    // range the result is invalid).
    if (count <= 0)
        return QDate(date.year(), date.month(), 1);
    // January counts as 0 within the year: November 2023 plus 3 is 2023 * 12 + 10 + 3 = 24289,
    // which splits into year 2024 and remainder 1, February. The sum is 64-bit so that a huge
    // count cannot overflow int.
    const qint64 months = qint64(date.year()) * 12 + (date.month() - 1) + count;
    if (months < 0 || months / 12 > std::numeric_limits<int>::max())
        return {};
    return QDate(int(months / 12), int(months % 12) + 1, 1);
}

void DateSelector::setDisplayPeriod(DisplayPeriod period)
{
    m_period = period;
    // The period sets the number of rows and columns and so the size hint, which layouts must ask
    // for again.
    updateGeometry();
    update();
}

int DateSelector::monthCount() const
{
    switch (m_period) {
    case ThreeMonths: return 3;
    case SixMonths: return 6;
    case OneYear: return 12;
    default: return 1;
    }
}

void DateSelector::setFirstMonth(const QDate &date)
{
    // Reduced to the first day before comparing, so another day of the month already shown causes
    // no repaint.
    const QDate first = addMonths(date, 0);
    if (first != m_firstMonth) {
        m_firstMonth = first;
        update();
    }
}

void DateSelector::setSelectedDate(const QDate &date)
{
    m_selected = date;
    update();
}

void DateSelector::startScrolling(int direction)
{
    m_scrolling = true;
    m_direction = direction;
    scroll();
}

void DateSelector::stopScrolling()
{
    // A pending timeout is left to fire; scroll then finds the flag cleared and does not re-arm.
    m_scrolling = false;
}

void DateSelector::scroll()
{
    if (!m_scrolling) {
        m_timer.stop();
        return;
    }
    // The day before a first day lies in the previous month, and a count of 0 takes it to that
    // month's start: 1 March goes to the end of February, then to 1 February.
    const QDate moved = m_direction > 0 ? addMonths(m_firstMonth, 1)
                                        : addMonths(m_firstMonth.addDays(-1), 0);
    if (moved != m_firstMonth) {
        m_firstMonth = moved;
        update();
    }
    m_timer.start(100);
}

int DateSelector::columns() const
{
    switch (m_period) {
    case ThreeMonths:
    case SixMonths: return 3;
    case OneYear: return 4;
    default: return 1;
    }
}

QSize DateSelector::cellSize() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("00")) + 8, metrics.height() + 4);
}

QSize DateSelector::monthSize() const
{
    const QSize cell = cellSize();
    return QSize(7 * cell.width(), (TitleRows + WeekRows) * cell.height());
}

QSize DateSelector::sizeHint() const
{
    // Rounds up to whole rows: 12 months in 4 columns give (12 + 4 - 1) / 4 = 3.
    const int rows = (monthCount() + columns() - 1) / columns();
    const QSize month = monthSize();
    const int frame = 2 * frameWidth();
    return QSize(columns() * (month.width() + Margin) + Margin + frame,
                 rows * (month.height() + Margin) + Margin + frame);
}

QRect DateSelector::monthRect(int index) const
{
    const QSize month = monthSize();
    const int column = index % columns();
    const int row = index / columns();
    return QRect(frameWidth() + Margin + column * (month.width() + Margin),
                 frameWidth() + Margin + row * (month.height() + Margin), month.width(),
                 month.height());
}

QRect DateSelector::backArrowRect() const
{
    const QRect first = monthRect(0);
    return QRect(first.left(), first.top(), cellSize().width(), cellSize().height());
}

QRect DateSelector::forwardArrowRect() const
{
    // The last month of the top row, which is the only month when one is shown.
    const QRect last = monthRect(std::min(columns(), monthCount()) - 1);
    // The + 1 is needed because QRect::right() is the last pixel inside the rectangle, not the one
    // after it.
    return QRect(last.right() - cellSize().width() + 1, last.top(), cellSize().width(),
                 cellSize().height());
}

QDate DateSelector::dateAt(const QPoint &point) const
{
    const QSize cell = cellSize();
    for (int i = 0; i < monthCount(); ++i) {
        const QRect rect = monthRect(i);
        if (!rect.contains(point))
            continue;
        // The title and weekday rows come out as -2 and -1 and are rejected below.
        const int row = (point.y() - rect.top()) / cell.height() - TitleRows;
        const int column = (point.x() - rect.left()) / cell.width();
        if (row < 0 || column > 6)
            return {};
        const QDate first = addMonths(m_firstMonth, i);
        // Weeks start on Monday. In a month starting on a Wednesday (dayOfWeek 3), row 0, column 2
        // gives 0 + 2 - 2 + 1 = 1; columns 0 and 1 give -1 and 0, which are blank cells.
        const int day = row * 7 + column - (first.dayOfWeek() - 1) + 1;
        if (day < 1 || day > first.daysInMonth())
            return {};
        return QDate(first.year(), first.month(), day);
    }
    return {};
}

void DateSelector::drawContents(QPainter *painter)
{
    const QSize cell = cellSize();
    const QLocale names = QLocale::c();
    for (int i = 0; i < monthCount(); ++i) {
        const QRect rect = monthRect(i);
        const QDate first = addMonths(m_firstMonth, i);
        QFont bold = font();
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(palette().color(QPalette::WindowText));
        painter->drawText(QRect(rect.left(), rect.top(), rect.width(), cell.height()),
                          Qt::AlignCenter,
                          names.monthName(first.month()) + QLatin1Char(' ')
                                  + QString::number(first.year()));
        painter->setFont(font());
        for (int weekday = 1; weekday <= 7; ++weekday)
            painter->drawText(QRect(rect.left() + (weekday - 1) * cell.width(),
                                    rect.top() + cell.height(), cell.width(), cell.height()),
                              // The C locale's narrow names are digits.
                              Qt::AlignCenter, names.dayName(weekday, QLocale::ShortFormat).left(2));
        const int offset = first.dayOfWeek() - 1;
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            // The inverse of the sum in dateAt; change both together, or clicks will pick a
            // different day from the one drawn.
            const int slot = offset + day - 1;
            const QRect dayRect(rect.left() + (slot % 7) * cell.width(),
                                rect.top() + (TitleRows + slot / 7) * cell.height(), cell.width(),
                                cell.height());
            const QDate date(first.year(), first.month(), day);
            if (date == m_selected) {
                painter->fillRect(dayRect, palette().color(QPalette::Highlight));
                painter->setPen(palette().color(QPalette::HighlightedText));
            } else {
                painter->setPen(palette().color(QPalette::WindowText));
            }
            painter->drawText(dayRect, Qt::AlignCenter, QString::number(day));
        }
    }
    // The last day drawn may have been the selected one, which leaves the highlight pen set.
    painter->setPen(palette().color(QPalette::WindowText));
    painter->drawText(backArrowRect(), Qt::AlignCenter, QStringLiteral("<"));
    painter->drawText(forwardArrowRect(), Qt::AlignCenter, QStringLiteral(">"));
}

void DateSelector::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        Q3Frame::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (backArrowRect().contains(point)) {
        startScrolling(-1);
    } else if (forwardArrowRect().contains(point)) {
        startScrolling(1);
    } else if (const QDate date = dateAt(point); date.isValid()) {
        // Stored before the signal, so a slot that reads selectedDate() gets the new day.
        setSelectedDate(date);
        emit dateSelected();
    }
}

void DateSelector::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that took the press, so scrolling ends even when the
    // pointer has left the arrow.
    stopScrolling();
    Q3Frame::mouseReleaseEvent(event);
}
