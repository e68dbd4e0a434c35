/*
 * Starts hidden with a hand cursor, and calls activate when the left button is released while the
 * pointer is still inside the label.
 */
#include "downloads/zorvanupdateicon.h"

#include <QMouseEvent>

ZorvanUpdateIcon::ZorvanUpdateIcon(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    hide();
}

ZorvanUpdateIcon::~ZorvanUpdateIcon() = default;

void ZorvanUpdateIcon::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QLabel::mouseReleaseEvent(event);
}
