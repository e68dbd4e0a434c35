/*
 * Keeps the page settings as plain fields and redraws the whole sketch from them at each paint.
 * The setters only store a value and request an update, so several changes in a row can share one
 * repaint.
 */
#include "gui/pagepreviewwidget.h"

#include <QPainter>

PagePreviewWidget::PagePreviewWidget(QWidget *parent) : QWidget(parent) { }

void PagePreviewWidget::setLeftMargin(int n)
{
    m_leftMargin = n;
    update();
}

void PagePreviewWidget::setRightMargin(int n)
{
    m_rightMargin = n;
    update();
}

void PagePreviewWidget::setTopMargin(int n)
{
    m_topMargin = n;
    update();
}

void PagePreviewWidget::setBottomMargin(int n)
{
    m_bottomMargin = n;
    update();
}

void PagePreviewWidget::setOrientation(QPageLayout::Orientation o)
{
    m_orientation = o;
    update();
}

void PagePreviewWidget::setPageSize(QPageSize::PageSizeId ps)
{
    m_pageSize = ps;
    update();
}

void PagePreviewWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QSizeF paper = QPageSize(m_pageSize).size(QPageSize::Millimeter);
    // A size id without fixed dimensions yields an empty size; A4 stands in, which also keeps the
    // scale below from dividing by zero.
    if (paper.isEmpty())
        paper = QSizeF(210, 297);
    if (m_orientation == QPageLayout::Landscape)
        paper.transpose();
    // The 8-pixel border leaves room for the shadow, offset by 3.
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    const QSizeF fitted = paper.scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF sheet(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Dark));
    painter.fillRect(sheet, Qt::white);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawRect(sheet);

    // Pixels per millimetre, the same in both directions because the aspect ratio is kept. At 160
    // by 200 pixels the area is 144 by 184, A4 is limited by height to about 130 by 184, and a 20
    // mm margin takes about 12 pixels.
    const double scale = sheet.width() / paper.width();
    const QRectF printed = sheet.adjusted(m_leftMargin * scale, m_topMargin * scale,
                                          -m_rightMargin * scale, -m_bottomMargin * scale);
    // Margins that meet or overlap, such as 110 + 110 on a width of 210, leave the bare sheet.
    if (printed.width() <= 0 || printed.height() <= 0)
        return;
    painter.setPen(QPen(Qt::gray, 0, Qt::DashLine));
    painter.drawRect(printed);
    painter.setPen(QPen(Qt::lightGray, 2));
    for (double y = printed.top() + 4; y < printed.bottom() - 2; y += 5)
        painter.drawLine(QPointF(printed.left() + 3, y), QPointF(printed.right() - 3, y));
}
