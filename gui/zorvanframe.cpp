/*
 * Draws the frame as one flat line, either around the whole widget or, for a plain HLine, across
 * its middle. The size grip is a child widget outside any layout, so resizeEvent() has to move it
 * back into the corner.
 */
#include "gui/zorvanframe.h"

#include <QPainter>
#include <QSizeGrip>

ZorvanFrame::ZorvanFrame(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : Q3Frame(parent, name, flags)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void ZorvanFrame::addSizeGrip()
{
    if (m_sizeGrip)
        return;
    m_sizeGrip = new QSizeGrip(this);
    m_sizeGrip->resize(m_sizeGrip->sizeHint());
    placeSizeGrip();
    m_sizeGrip->raise();
    m_sizeGrip->show();
}

// Needs an existing grip; both callers make sure of that first.
void ZorvanFrame::placeSizeGrip()
{
    m_sizeGrip->move(width() - m_sizeGrip->width(), height() - m_sizeGrip->height());
}

void ZorvanFrame::resizeEvent(QResizeEvent *event)
{
    if (m_sizeGrip)
        placeSizeGrip();
    Q3Frame::resizeEvent(event);
}

void ZorvanFrame::drawFrame(QPainter *painter)
{
    if (frameStyle() == 0)
        return;
    const QColor color = m_lineColor.isValid() ? m_lineColor : palette().color(QPalette::Mid);
    if (frameStyle() == (QFrame::HLine | QFrame::Plain)) {
        const QPen oldPen = painter->pen();
        const QRect frame = frameRect();
        const int y = frame.height() / 2;
        painter->setPen(color);
        painter->drawLine(frame.left(), y, frame.right() + 1, y);
        painter->setPen(oldPen);
        return;
    }
    painter->setPen(color);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so a width of
    // 100 passes 99 and covers columns 0 to 99.
    painter->drawRect(0, 0, width() - 1, height() - 1);
}
