#include "gui/messageboxtitlelabel.h"

#include <QPainter>

MessageBoxTitleLabel::MessageBoxTitleLabel(const QString &text, QWidget *parent, bool bold)
    : ZorvanLabel(text, parent)
{
    setIndent(20);
    QFont enlarged = font();
    enlarged.setPointSize(int(enlarged.pointSizeF() * 1.5));
    enlarged.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(enlarged);
    setMinimumHeight(int(QFontInfo(enlarged).pixelSize() * 2.5));
}

void MessageBoxTitleLabel::setTitlePixmap(const QPixmap &pixmap)
{
    m_titlePixmap = pixmap;
    setIndent(pixmap.isNull() ? 20 : pixmap.width() + 20);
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
        QPainter painter(this);
        paintGradient(&painter);
        if (!m_titlePixmap.isNull())
            painter.drawPixmap(10, (height() - m_titlePixmap.height()) / 2, m_titlePixmap);
    }
    // The indent keeps the text clear of the icon.
    QLabel::paintEvent(event);
}
