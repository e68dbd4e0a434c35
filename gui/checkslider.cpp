/*
 * Sizes and paints the switch with the same margins: 14 pixels before the text and 16 after the
 * picture. The base class's paintEvent is not called, so no button frame is drawn.
 */
#include "gui/checkslider.h"

#include "gui/images/imagecatalogue.h"

#include <QPainter>

CheckSlider::CheckSlider(const QString &text, QWidget *parent)
    : QToolButton(parent)
{
    setText(text);
    setAutoRaise(true);
}

QSize CheckSlider::sizeHint() const
{
    const QPixmap *on = checkSliderOnPixmap();
    const int pictureWidth = on ? on->width() : 0;
    // The 30 is the two margins, 14 + 16. With text 100 wide and a picture of 40 the hint is 210:
    // the text ends at 114 and the picture starts at 154.
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * pictureWidth + 30,
                 fontMetrics().height() + 8);
}

void CheckSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap *picture = m_state == On ? checkSliderOnPixmap()
            : m_state == Partial           ? checkSliderPartialPixmap()
                                           : checkSliderOffPixmap();
    if (picture)
        painter.drawPixmap(width() - picture->width() - 16, (height() - picture->height()) / 2,
                           *picture);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(14, 0, width() - 14, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}
