#include "gui/gradientwidget.h"

#include <QPainter>

GradientWidget::GradientWidget(QWidget *parent)
    : QWidget(parent)
{ }

void GradientWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Radius 0 so that the border bits of the fill draw straight edge lines.
    m_gradient.paintRoundedRect(&painter, QRectF(rect()), true, 0);
}
