/*
 * Paints a one-pixel line over the palette's base colour.
 */
#include "gui/zorvanmenuseparator.h"

#include <QPainter>

ZorvanMenuSeparator::ZorvanMenuSeparator(int orientation, QWidget *parent)
    : QWidget(parent), m_orientation(orientation)
{
}

QSize ZorvanMenuSeparator::sizeHint() const
{
    // The 3 pixels across leave one on each side of the line; the 0 asks for no length of its own.
    return m_orientation == 1 ? QSize(0, 3) : QSize(3, 0);
}

void ZorvanMenuSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    if (m_orientation == 1) {
        const int middle = (rect().bottom() - rect().top() + 1) / 2;
        painter.drawLine(0, middle, width(), middle);
    } else {
        painter.drawLine(1, 1, 1, height() - 1);
    }
}
