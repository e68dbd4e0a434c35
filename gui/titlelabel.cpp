/*
 * Sizes and paints a label whose parts sit on one row. paintEvent carries a running x from left to
 * right, so each part starts where the one before it ended. sizeHint adds up the same parts on its
 * own, so a change to a part's spacing has to be made in both.
 */
#include "gui/titlelabel.h"

#include <QPainter>

TitleLabel::TitleLabel(const QString &text, QWidget *parent, double scale)
    : QLabel(parent)
{
    // The text goes to m_title and not to QLabel's own text, which stays empty.
    setTitle(text);
    if (scale != 1.0) {
        QFont scaled = font();
        // The cast drops the fraction: 9 points at a scale of 1.25 gives 11.25, so 11.
        scaled.setPointSize(int(scaled.pointSizeF() * scale));
        setFont(scaled);
    }
}

void TitleLabel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    update();
}

void TitleLabel::setLineColor(const QColor &color)
{
    m_lineColor = color;
    update();
}

QSize TitleLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = 6;
    // With no pixmap and no text this stays -1, which Qt layouts read as no preferred height.
    int height = -1;
    if (!m_pixmap.isNull()) {
        width += m_pixmap.width() + m_pixmapSpacing;
        height = std::max(height, m_pixmap.height());
    }
    if (!m_title.isEmpty()) {
        width += metrics.horizontalAdvance(m_title) + 2;
        height = std::max(height, metrics.height());
    }
    // Counted whether shown or not, so the size does not jump on toggling.
    if (!m_trailingText.isEmpty()) {
        width += metrics.horizontalAdvance(m_trailingText) + 2;
        height = std::max(height, metrics.height());
    }
    return { width, height };
}

void TitleLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int h = height();
    // QLabel's indent is -1 until set, hence the floor at 0.
    int x = std::max(indent(), 0);

    if (m_paintGradient)
        m_gradient.paintRoundedRect(&painter, QRectF(rect()), true, 0);

    if (m_pixmapPlace == BeforeTitle) {
        if (!m_pixmap.isNull()) {
            painter.drawPixmap(x, (h - m_pixmap.height()) / 2, m_pixmap);
            x += m_pixmap.width();
        }
        // Added even without a pixmap, so the spacing alone can indent the title.
        x += m_pixmapSpacing;
    }

    if (!m_title.isEmpty()) {
        painter.setPen(m_titleColor.isValid() ? m_titleColor
                                              : palette().color(QPalette::WindowText));
        painter.drawText(QRect(x, 0, width(), contentsRect().height()),
                         Qt::AlignVCenter | Qt::TextShowMnemonic, m_title);
        x += metrics.horizontalAdvance(m_title);
    }

    if (m_pixmapPlace == AtRightEnd) {
        const int pixmapX = width() - m_pixmap.width() - 5;
        painter.drawPixmap(pixmapX, (h - m_pixmap.height()) / 2, m_pixmap);
        x = pixmapX - 5;
    } else {
        x += metrics.horizontalAdvance(QLatin1Char(' '));
    }

    if (m_showTrailingText && !m_trailingText.isEmpty()) {
        const int textWidth = metrics.horizontalAdvance(m_trailingText);
        painter.setPen(QColor(64, 64, 64));
        painter.drawText(QRect(x, 0, textWidth + 2, h), Qt::AlignLeft | Qt::AlignVCenter,
                         m_trailingText);
        x += textWidth + 2 * metrics.horizontalAdvance(QLatin1Char(' '));
    }

    // Starts past the gap left after the last text and stops 5 pixels short of the right edge.
    if (m_pixmapPlace == BeforeTitle && m_lineColor.isValid()) {
        painter.setPen(m_lineColor);
        painter.drawLine(x, h / 2, width() - 5, h / 2);
    }
}
