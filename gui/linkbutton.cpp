/*
 * Lays out and paints tool buttons as links, and turns a press followed by a long enough move into
 * a drag of the link. The base class holds the font, colours and drag handling; the two button
 * classes add their own size hints and painting. In LinkButton the text rectangle, the shortened
 * text and the trailing picture's place are computed from the current size on each use, so a
 * resize needs no update of stored values.
 */
#include "gui/linkbutton.h"

#include "gui/bookmarkdragobject.h"
#include "gui/widgethelpers.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QColor LinkColor(0, 51, 128);

} // namespace

LinkButtonBase::LinkButtonBase(QWidget *parent, const QString &text, const Bookmark &link)
    : QToolButton(parent), m_text(text), m_link(link)
{
}

void LinkButtonBase::setUpLinkLook(double fontScale)
{
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    if (fontScale != 1.0) {
        QFont scaled = font();
        // The size is cut to whole points: 9 points at a scale of 1.2 give 10.
        scaled.setPointSize(int(scaled.pointSizeF() * fontScale));
        setFont(scaled);
    }
}

int LinkButtonBase::linkHeight() const
{
    return std::max(fontMetrics().lineSpacing() + 2, 18);
}

void LinkButtonBase::beginLinkPaint(QPainter &painter)
{
    // A widget marked as having no system background is left unfilled, so what lies behind it
    // stays.
    if (!testAttribute(Qt::WA_NoSystemBackground))
        painter.fillRect(rect(), palette().brush(QPalette::Base));
    QFont linkFont = font();
    if (underMouse() && !m_noHoverUnderline)
        linkFont.setUnderline(true);
    painter.setFont(linkFont);
    painter.setPen(LinkColor);
}

void LinkButtonBase::mousePressEvent(QMouseEvent *event)
{
    // Kept as the start of a possible drag; mouseMoveEvent measures the distance from here.
    m_pressPoint = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void LinkButtonBase::mouseMoveEvent(QMouseEvent *event)
{
    // Only with the left button held: a hovering pointer drags nothing.
    const bool drag = (event->buttons() & Qt::LeftButton)
            && (event->position().toPoint() - m_pressPoint).manhattanLength()
                    >= QApplication::startDragDistance();
    if (!drag) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    event->accept();
    startDrag();
}

void LinkButtonBase::startDrag()
{
    BookmarkDragObject::startDrag(this, m_link);
}

LinkButton::LinkButton(QWidget *parent, const QString &text, const Bookmark &link,
                       double fontScale)
    : LinkButtonBase(parent, text, link)
{
    m_pixmap = m_link.pixmap(1);
    init(fontScale);
    setToolTip(m_link.location());
}

void LinkButton::init(double fontScale)
{
    setUpLinkLook(fontScale);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void LinkButton::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    // The picture's width is part of sizeHint, so the layout has to ask again. The trailing
    // picture is not part of it and needs a repaint only.
    updateGeometry();
    update();
}

void LinkButton::setTrailingPixmap(const QPixmap &pixmap)
{
    m_trailingPixmap = pixmap;
    update();
}

QSize LinkButton::sizeHint() const
{
    // The 15 pixels are the margins used in painting: 5 before the picture, 5 between picture and
    // text, 5 after the text.
    return QSize(m_pixmap.width() + textWidth(fontMetrics(), m_text) + 15, linkHeight());
}

QSize LinkButton::minimumSizeHint() const
{
    return sizeHint();
}

QRect LinkButton::textRect() const
{
    QRect area = rect().adjusted(m_pixmap.width() + 10, 0, -5, 0);
    if (!m_trailingPixmap.isNull())
        area.setRight(area.right() - m_trailingPixmap.width() - 5);
    return area;
}

QString LinkButton::shownText() const
{
    return elideText(m_text, QFontMetrics(font()), textRect().width());
}

// In a button 100 wide with a 16 pixel picture and a 12 pixel trailing one, the text starts at 26
// and has 52 pixels. A text of 20 pixels puts the trailing picture at 66; one of 50 would put it
// at 96, so it stays at 83.
QRect LinkButton::trailingPixmapRect() const
{
    if (m_trailingPixmap.isNull())
        return QRect();
    // After the text, but never pushed out of the space kept for it.
    const int x = std::min(textRect().left() + textWidth(fontMetrics(), shownText()) + 20,
                           width() - m_trailingPixmap.width() - 5);
    return QRect(QPoint(x, (height() - m_trailingPixmap.height() + 1) / 2),
                 m_trailingPixmap.size());
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    beginLinkPaint(painter);
    painter.drawPixmap(5, (height() - m_pixmap.height()) / 2, m_pixmap);
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    if (!m_trailingPixmap.isNull())
        painter.drawPixmap(trailingPixmapRect().topLeft(), m_trailingPixmap);
}

QSize PlainLinkButton::sizeHint() const
{
    return QSize(textWidth(fontMetrics(), m_text), linkHeight());
}

QSize PlainLinkButton::minimumSizeHint() const
{
    return sizeHint();
}

void PlainLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    beginLinkPaint(painter);
    // Measured with the painter's font, which beginLinkPaint has just set.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     elideText(m_text, QFontMetrics(painter.font()), width()));
}

