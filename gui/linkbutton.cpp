#include "gui/linkbutton.h"

#include "gui/widgethelpers.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace {

const QColor LinkColor(0, 51, 128);

void setUpLinkLook(QToolButton *button, double fontScale)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    if (fontScale != 1.0) {
        QFont font = button->font();
        font.setPointSize(int(font.pointSizeF() * fontScale));
        button->setFont(font);
    }
}

int linkHeight(const QWidget *button)
{
    return std::max(button->fontMetrics().lineSpacing() + 2, 18);
}

// Fills the button and returns the painter set up for the link text.
void beginLinkPaint(QToolButton *button, QPainter &painter, bool noHoverUnderline)
{
    if (!button->testAttribute(Qt::WA_NoSystemBackground))
        painter.fillRect(button->rect(), button->palette().brush(QPalette::Base));
    QFont font = button->font();
    if (button->underMouse() && !noHoverUnderline)
        font.setUnderline(true);
    painter.setFont(font);
    painter.setPen(LinkColor);
}

// Until the editor tools' bookmark drag exists, the link travels as the URI
// of its location, which file managers and browsers take as well.
void dragLink(QWidget *source, const Bookmark &link)
{
    auto *data = new QMimeData;
    data->setUrls({ QUrl::fromUserInput(link.location()) });
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

// True when the move is far enough from the press to start a drag; only
// with the left button held, since a hovering pointer drags nothing.
bool startsDrag(const QMouseEvent *event, const QPoint &pressPoint)
{
    return (event->buttons() & Qt::LeftButton)
            && (event->position().toPoint() - pressPoint).manhattanLength()
            >= QApplication::startDragDistance();
}

} // namespace

LinkButton::LinkButton(QWidget *parent, const QString &text, const Bookmark &link,
                       double fontScale)
    : QToolButton(parent), m_text(text), m_link(link)
{
    m_pixmap = m_link.pixmap(1);
    init(fontScale);
    setToolTip(m_link.location());
}

void LinkButton::init(double fontScale)
{
    setUpLinkLook(this, fontScale);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void LinkButton::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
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
    return QSize(m_pixmap.width() + textWidth(fontMetrics(), m_text) + 15, linkHeight(this));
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
    beginLinkPaint(this, painter, m_noHoverUnderline);
    painter.drawPixmap(5, (height() - m_pixmap.height()) / 2, m_pixmap);
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    if (!m_trailingPixmap.isNull())
        painter.drawPixmap(trailingPixmapRect().topLeft(), m_trailingPixmap);
}

void LinkButton::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void LinkButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!startsDrag(event, m_pressPoint)) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    event->accept();
    startDrag();
}

void LinkButton::startDrag()
{
    dragLink(this, m_link);
}

void PlainLinkButton::init(double fontScale)
{
    setUpLinkLook(this, fontScale);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize PlainLinkButton::sizeHint() const
{
    return QSize(textWidth(fontMetrics(), m_text), linkHeight(this));
}

QSize PlainLinkButton::minimumSizeHint() const
{
    return sizeHint();
}

void PlainLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    beginLinkPaint(this, painter, m_noHoverUnderline);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     elideText(m_text, QFontMetrics(painter.font()), width()));
}

void PlainLinkButton::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void PlainLinkButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!startsDrag(event, m_pressPoint)) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    event->accept();
    startDrag();
}

void PlainLinkButton::startDrag()
{
    dragLink(this, m_link);
}
