/*
 * Draws a flat row of a picture with a text beside it in place of the tool button's own look. The
 * size hint and the paint code rest on the same margins, 26 pixels left of the text and 5 right of
 * it.
 */
#include "packages/packageupdatebutton.h"

#include "gui/images/imagecatalogue.h"
#include "gui/widgethelpers.h"

#include <QPainter>

PackageUpdateButton::PackageUpdateButton(const QPixmap &pixmap, QWidget *parent, const QString &text,
                                         const QString &name)
    : QToolButton(parent)
    , m_name(name)
    , m_text(text)
    , m_pixmap(pixmap)
{
    setAutoRaise(true);
    setBackgroundRole(QPalette::Base);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize PackageUpdateButton::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // 31 is the sum of paintEvent's two margins, 26 and 5. Change them together, or the text is
    // cut short at the minimum width.
    return QSize(metrics.horizontalAdvance(m_text) + 31, std::max(metrics.lineSpacing() + 2, 18));
}

void PackageUpdateButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor textColor = darkBackground ? palette().color(QPalette::Text) : QColor(0, 51, 128);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.drawPixmap(5, (height() - m_pixmap.height()) / 2, m_pixmap);
    QFont font = painter.font();
    if (m_underlineOnHover && underMouse()) {
        font.setUnderline(true);
        painter.setFont(font);
    }
    const QRect area = rect().adjusted(26, 0, -5, 0);
    painter.setPen(textColor);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, elideText(m_text, QFontMetrics(font), area.width()));
}
