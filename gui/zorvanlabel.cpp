/*
 * Paints a gradient beneath the text of a QLabel and turns context-menu requests and double clicks
 * into signals. setGradient() stores the gradient and recolours the palette, and paintEvent() then
 * lays the gradient down before QLabel draws the text over it.
 */
#include "gui/zorvanlabel.h"

#include <QContextMenuEvent>
#include <QPainter>

ZorvanLabel::ZorvanLabel(const QString &text, QWidget *parent, const char *name,
                         Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setText(text);
}

void ZorvanLabel::setGradient(const ZorvanLinearGradient &gradient)
{
    m_gradient = gradient;
    QPalette pal = palette();
    const QBrush textBrush(gradient.m_textColor.isValid() ? gradient.m_textColor
                                                          : QColor(Qt::black));
    // All three groups are set so that the text keeps its colour in an inactive window or a
    // disabled label.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        pal.setBrush(group, QPalette::Text, textBrush);
        pal.setBrush(group, QPalette::WindowText, textBrush);
    }
    setPalette(pal);
    // The gradient covers the label; no background is filled beneath it.
    setAutoFillBackground(false);
    update();
}

void ZorvanLabel::paintGradient(QPainter *painter) const
{
    if (m_gradient.m_kind == 0)
        return;
    m_gradient.paintRoundedRect(painter, QRectF(contentsRect()), false, 0);
}

void ZorvanLabel::paintEvent(QPaintEvent *event)
{
    if (m_gradient.m_kind != 0) {
        // The painter must end with this block, because QLabel::paintEvent() opens its own on the
        // same widget.
        QPainter painter(this);
        paintGradient(&painter);
    }
    QLabel::paintEvent(event);
}

void ZorvanLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting keeps the request from going on to the parent widget.
    event->accept();
    emit contextMenuRequested(event->globalPos());
}

void ZorvanLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    emit doubleClicked();
}
