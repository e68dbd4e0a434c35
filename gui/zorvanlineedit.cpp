/*
 * Paints a hint and a status badge over what QLineEdit has already drawn, and sorts mouse events
 * between badge and text. paintEvent() decides from text and focus what shows, and records the
 * badge's rectangle; the mouse handlers test against that rectangle, so the badge can be hit only
 * where it was last painted. A flag carried from focus-in through press to release swallows the
 * click that brought the focus.
 */
#include "gui/zorvanlineedit.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr ZorvanLinearGradient::Fill StandardBadgeFill = 33;
constexpr ZorvanLinearGradient::Fill ProgressFill = 35;

int preset(const ZorvanLinearGradient &fill)
{
    // Border bits are masked off, so fills that differ just in their edges count as the same.
    return fill.m_kind & 0xFF;
}

} // namespace

ZorvanLineEdit::ZorvanLineEdit(QWidget *parent, const char *name)
    : QLineEdit(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setDragEnabled(false);
}

void ZorvanLineEdit::setHintWhileFocused(bool show)
{
    if (show == m_hintWhileFocused)
        return;
    m_hintWhileFocused = show;
    repaint();
}

void ZorvanLineEdit::setStatusWhileFocused(bool show)
{
    if (show == m_statusWhileFocused)
        return;
    m_statusWhileFocused = show;
    repaint();
}

void ZorvanLineEdit::setHintText(const QString &text)
{
    if (text == m_hintText)
        return;
    m_hintText = text;
    repaint();
}

void ZorvanLineEdit::setStatus(const QString &text, const ZorvanLinearGradient &fill,
                               const ZorvanLinearGradient &hoverFill)
{
    if (text == m_statusText && preset(fill) == preset(m_statusFill)
        && preset(hoverFill) == preset(m_statusHoverFill))
        return;
    m_statusText = text;
    m_statusFill = fill;
    m_statusHoverFill = hoverFill;
    // The badge is painted with 5 pixels of margin on each side, so typed text has to stay clear
    // of its width plus 10.
    const int margin = text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + 10;
    setTextMargins(0, 0, margin, 0);
    repaint();
}

void ZorvanLineEdit::setStatusText(const QString &text)
{
    if (text != m_statusText || preset(m_statusFill) != 0)
        setStatus(text, StandardBadgeFill, StandardBadgeFill);
}

void ZorvanLineEdit::paintEvent(QPaintEvent *event)
{
    const bool focused = hasFocus();
    const bool drawHint = text().isEmpty() && !m_hintText.isEmpty()
            && (m_hintWhileFocused || !focused);
    const bool drawStatus = !m_statusText.isEmpty() && !(focused && !m_statusWhileFocused);
    // The base class paints the field itself, so the hint and badge must come after it or be
    // covered.
    QLineEdit::paintEvent(event);
    if (!drawStatus)
        // The rectangle is the badge's hit area: a hidden badge takes no clicks.
        m_statusRect = QRect();
    if (!drawHint && !drawStatus)
        return;

    QPainter painter(this);
    const QRect r = contentsRect();
    if (drawHint) {
        QFont italic = font();
        italic.setItalic(true);
        const int fontHeight = QFontMetrics(italic).height();
        // Centres the line: bottom() - top() is one less than the height, so a field 21 high with
        // a font 16 high gives (20 - 16 + 2) / 2 = 3 pixels above.
        const QRect textRect(r.left() + 3, r.top() + (r.bottom() - r.top() - fontHeight + 2) / 2,
                             r.width() - 6, fontHeight);
        QColor hintColor = palette().color(QPalette::Text);
        hintColor.setAlpha(128);
        painter.setFont(italic);
        painter.setPen(hintColor);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_hintText);
        if (m_progress != 0.0) {
            const ZorvanLinearGradient fill(ProgressFill);
            // With a text width of 200 and a progress of 0.25 the fill is 50 wide over the edit's
            // full height. The hint is then drawn again, clipped to that part, so the covered
            // letters take the fill's own text colour.
            const QRect done(0, 0, int(textRect.width() * m_progress), height());
            fill.paintRoundedRect(&painter, QRectF(done), true, 0);
            painter.save();
            painter.setClipRect(done);
            painter.setPen(fill.m_textColor.isValid() ? fill.m_textColor
                                                      : palette().color(QPalette::Text));
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_hintText);
            painter.restore();
        }
    }
    if (drawStatus) {
        const ZorvanLinearGradient &fill = m_statusHovered ? m_statusHoverFill : m_statusFill;
        m_statusRect = fill.paintText(&painter, m_statusText, font(), r,
                                      Qt::AlignRight | Qt::AlignVCenter, 5, 0, 7, -1.0, 0);
    }
}

void ZorvanLineEdit::mousePressEvent(QMouseEvent *event)
{
    // The badge is tested before the focus flag, so it answers even to the click that brings the
    // focus.
    if (!m_statusRect.isNull() && m_statusRect.contains(event->position().toPoint())
        && badgeClickable()) {
        event->accept();
        emit badgeClicked();
        return;
    }
    if (m_focusClick) {
        // The click that gave the focus keeps the selection focus-in made.
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void ZorvanLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // A swallowed press gets no release in the base class either, and the flag is cleared so the
    // next click works as usual.
    if (!m_focusClick)
        QLineEdit::mouseReleaseEvent(event);
    m_focusClick = false;
}

void ZorvanLineEdit::setStatusHovered(bool hovered)
{
    if (hovered == m_statusHovered)
        return;
    m_statusHovered = hovered;
    update(m_statusRect);
}

void ZorvanLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    QLineEdit::mouseMoveEvent(event);
    if (m_statusRect.isNull())
        return;
    const bool overBadge
            = m_statusRect.contains(event->position().toPoint()) && badgeClickable();
    setCursor(overBadge ? Qt::ArrowCursor : Qt::IBeamCursor);
    setStatusHovered(overBadge);
}

void ZorvanLineEdit::leaveEvent(QEvent *event)
{
    if (!m_statusRect.isNull())
        setStatusHovered(false);
    QLineEdit::leaveEvent(event);
}

// Qt moves the focus before it delivers the press, so the flag set here is ready when
// mousePressEvent() runs.
void ZorvanLineEdit::focusInEvent(QFocusEvent *event)
{
    // Only a click swallows its own press: a field reached by Tab must
    // take the next click as usual.
    const bool byMouse = event->reason() == Qt::MouseFocusReason;
    if (byMouse)
        selectAll();
    QLineEdit::focusInEvent(event);
    if (byMouse)
        m_focusClick = true;
}

void ZorvanLineEdit::focusOutEvent(QFocusEvent *event)
{
    // The hint or badge may appear or vanish with the focus, so the edit is painted anew.
    repaint();
    QLineEdit::focusOutEvent(event);
}
