/*
 * Keeps parallel arrays of texts, icons and bold flags and paints them from left to right in one
 * row. The setters ignore a bad index and ask for a new layout or repaint; sizeHint adds up the
 * same icon and text widths that paintEvent steps over.
 */
#include "gui/texticonlabel.h"

#include <QPainter>

TextIconLabel::TextIconLabel(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ZorvanLabel(QString(), parent, name, flags)
    , m_boldFont(font())
{
    // A bold copy of the font, used for both measuring and painting, so that bold segments get the
    // room they take.
    m_boldFont.setWeight(QFont::Bold);
}

QString TextIconLabel::segmentText(int index) const
{
    return validIndex(index) ? m_texts[index] : QString();
}

void TextIconLabel::setSegmentPixmap(int index, const QPixmap &pixmap)
{
    if (!validIndex(index))
        return;
    m_pixmaps[index] = pixmap;
    updateGeometry();
    update();
}

void TextIconLabel::setSegmentText(int index, const QString &text)
{
    // Setting the same text again costs neither a layout nor a repaint, which suits status lines
    // that are refreshed often.
    if (!validIndex(index) || m_texts[index] == text)
        return;
    m_texts[index] = text;
    // A label of fixed width keeps its geometry.
    if (minimumWidth() != maximumWidth())
        updateGeometry();
    update();
}

void TextIconLabel::setSegmentBold(int index, bool bold)
{
    if (!validIndex(index) || m_bold[index] == bold)
        return;
    m_bold[index] = bold;
    updateGeometry();
    update();
}

QSize TextIconLabel::sizeHint() const
{
    const QFontMetrics plain(font());
    const QFontMetrics bold(m_boldFont);
    int width = m_leftMargin + 4;
    // With no text and no icon the height stays -1, and with the default margin and padding the
    // hint is 6 by -1, which QSize counts as invalid.
    int height = -1;
    bool first = true;
    for (int i = 0; i < SegmentCount; ++i) {
        if (!m_pixmaps[i].isNull()) {
            if (!first)
                width += m_pixmapSpacing;
            width += m_pixmaps[i].width();
            height = std::max(height, m_pixmaps[i].height());
            first = false;
        }
        if (!m_texts[i].isEmpty()) {
            // Each text is followed by 2 pixels, as in paintEvent: with the default margin a
            // single text 30 pixels wide gives 2 + 4 + 30 + 2 = 38.
            width += (m_bold[i] ? bold : plain).horizontalAdvance(m_texts[i]) + 2;
            height = std::max(height, plain.height());
            first = false;
        }
    }
    return { width, height + 2 * m_verticalPadding };
}

QSize TextIconLabel::minimumSizeHint() const
{
    return sizeHint();
}

void TextIconLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintGradient(&painter);
    painter.setPen(palette().color(QPalette::WindowText));
    const int h = height();
    int x = m_leftMargin;
    for (int i = 0; i < SegmentCount; ++i) {
        const QPixmap &pixmap = m_pixmaps[i];
        if (m_pixmapPlace == BeforeText) {
            if (!pixmap.isNull()) {
                painter.drawPixmap(x, (h - pixmap.height()) / 2, pixmap);
                x += pixmap.width();
            }
            x += m_pixmapSpacing;
        }
        if (!m_texts[i].isEmpty()) {
            const QFont &segmentFont = m_bold[i] ? m_boldFont : font();
            painter.setFont(segmentFont);
            painter.drawText(QRect(x, 0, width(), h), Qt::AlignVCenter, m_texts[i]);
            x += QFontMetrics(segmentFont).horizontalAdvance(m_texts[i]) + 2;
        }
        // An icon at the right end leaves x alone, so the texts close up as if it were not there.
        if (m_pixmapPlace == AtRightEnd && !pixmap.isNull())
            painter.drawPixmap(width() - pixmap.width() - 5, (h - pixmap.height()) / 2, pixmap);
    }
}
