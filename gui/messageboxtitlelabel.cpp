/*
 * Draws a heading in an enlarged font over the gradient of its base class, with an optional icon
 * at the left. Icon and text share one line through the label's indent: setting the icon widens
 * the indent, and QLabel then paints the text beyond it.
 */
#include "gui/messageboxtitlelabel.h"

#include "gui/images/picturestore.h"

#include <QPaintEngine>
#include <QPainter>

MessageBoxTitleLabel::MessageBoxTitleLabel(const QString &text, QWidget *parent, bool bold)
    : ZorvanLabel(text, parent)
{
    setIndent(20);
    QFont enlarged = font();
    enlarged.setPointSize(int(enlarged.pointSizeF() * 1.5));
    enlarged.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(enlarged);
    // QFontInfo gives the pixel size of a font set in points; 20 pixels make a minimum height of
    // 50.
    setMinimumHeight(int(QFontInfo(enlarged).pixelSize() * 2.5));
}

void MessageBoxTitleLabel::setTitlePixmap(const QPixmap &pixmap)
{
    m_titlePixmap = pixmap;
    // A 32-pixel icon gives an indent of 52; drawn from x = 10, it ends at 42.
    setIndent(pixmap.isNull() ? 20 : int(pixmap.deviceIndependentSize().width()) + 20);
    update();
}

QSize MessageBoxTitleLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    if (size.width() >= 0)
        size.rwidth() += indent();
    return size;
}

QSize MessageBoxTitleLabel::sizeHint() const
{
    return minimumSizeHint();
}

void MessageBoxTitleLabel::paintEvent(QPaintEvent *event)
{
    {
        // This painter must end with the block, because QLabel::paintEvent opens its own on the
        // same widget.
        QPainter painter(this);
        paintGradient(&painter);
        if (!m_titlePixmap.isNull()) {
            // On a screen at a scale above 1 a catalogue picture comes from
            // its twice-as-large drawing, where it has one.
            const QSize size = m_titlePixmap.deviceIndependentSize().toSize();
            const QPixmap *sharp = painter.paintEngine()->paintDevice()->devicePixelRatioF() > 1.0
                    ? PictureStore::largeVariant(m_titlePixmap)
                    : nullptr;
            painter.drawPixmap(QRect(QPoint(10, (height() - size.height()) / 2), size),
                               sharp ? *sharp : m_titlePixmap);
        }
    }
    // The indent keeps the text clear of the icon.
    QLabel::paintEvent(event);
}
