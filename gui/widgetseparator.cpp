/*
 * Draws a light grey line across its own rectangle, while the size hints ask for the thickness
 * across the line and 0 along it, leaving the length to the layout.
 */
#include "gui/widgetseparator.h"

#include <QPainter>

WidgetSeparator::WidgetSeparator(int orientation, int thickness, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_thickness(thickness)
{
}

QSize WidgetSeparator::sizeHint() const
{
    return m_orientation == Horizontal ? QSize(0, m_thickness) : QSize(m_thickness, 0);
}

QSize WidgetSeparator::minimumSizeHint() const
{
    return sizeHint();
}

void WidgetSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(QColor(204, 204, 204));
    const int w = width();
    const int h = height();
    // The horizontal line is centred, at y 2 for a height of 5.
    if (m_orientation == Horizontal)
        painter.drawLine(0, h / 2, w, h / 2);
    else
        painter.drawLine(1, 1, 1, h - 1);
}
