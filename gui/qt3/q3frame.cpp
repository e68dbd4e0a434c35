/*
 * Paints the frame first and the contents over it with one shared QPainter, so state drawFrame
 * leaves set carries into drawContents.
 */
#include "gui/qt3/q3frame.h"

#include <QPainter>

Q3Frame::Q3Frame(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void Q3Frame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    drawContents(&painter);
}

void Q3Frame::drawFrame(QPainter *painter)
{
    QFrame::drawFrame(painter);
}

void Q3Frame::drawContents(QPainter *)
{
}
