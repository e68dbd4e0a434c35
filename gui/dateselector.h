// A calendar of one or more months; the arrows move it month by month and
// keep moving it while held; clicking a day selects it.
#pragma once

#include "gui/qt3/q3frame.h"

#include <QDate>
#include <QTimer>

class DateSelector : public Q3Frame
{
    Q_OBJECT
    Q_PROPERTY(DisplayPeriod displayPeriod READ displayPeriod WRITE setDisplayPeriod)
public:
    enum DisplayPeriod { OneMonth = 0, ThreeMonths = 1, SixMonths = 2, OneYear = 3 };
    Q_ENUM(DisplayPeriod)

    explicit DateSelector(QWidget *parent = nullptr, const char *name = nullptr,
                          const QDate &firstMonth = QDate::currentDate());

    // The first day of the month `count` months after the date's month; the
    // date's own month for a count of zero or less.
    static QDate addMonths(const QDate &date, int count);

    DisplayPeriod displayPeriod() const { return m_period; }
    void setDisplayPeriod(DisplayPeriod period);
    int monthCount() const;
    QDate firstMonth() const { return m_firstMonth; }
    void setFirstMonth(const QDate &date);
    QDate selectedDate() const { return m_selected; }
    void setSelectedDate(const QDate &date);

    // Starts or stops moving (direction > 0 forward, else backward); the
    // first step is taken at once, then one every 100 ms until stopped.
    void startScrolling(int direction);
    void stopScrolling();
    bool isScrolling() const { return m_scrolling; }
    const QTimer &scrollTimer() const { return m_timer; }

    // Geometry of the painted calendar, in widget coordinates.
    QRect monthRect(int index) const;
    QRect backArrowRect() const;
    QRect forwardArrowRect() const;
    // Null outside every day cell.
    QDate dateAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void dateSelected();

public slots:
    void scroll();

protected:
    void drawContents(QPainter *painter) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int columns() const;
    QSize cellSize() const;
    QSize monthSize() const;

    QDate m_firstMonth;
    QDate m_selected;
    QTimer m_timer;
    bool m_scrolling = false;
    int m_direction = 0;
    DisplayPeriod m_period = OneMonth;
};
