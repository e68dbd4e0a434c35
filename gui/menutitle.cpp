/*
 * Paints a menu's caption row as bold text on a rounded band and wraps that label in an action a
 * menu can hold. The badge's text and font are public fields that sizing and painting read on each
 * call, so whoever changes them must trigger the new layout and repaint. Both the action class and
 * addMenuTitle build on the same label.
 */
#include "gui/menutitle.h"

#include "gui/qt3/q3popupmenu.h"
#include "gui/zorvanlineargradient.h"

#include <QPainter>
#include <QPainterPath>

MenuTitle::MenuTitle(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    init();
}

MenuTitle::MenuTitle(QWidget *parent)
    : QLabel(parent)
{
    init();
}

void MenuTitle::init()
{
    setMargin(3);
    m_badgeFont = font();
    // Cut down to whole points: a 9-point label font gives a 7-point badge.
    m_badgeFont.setPointSize(int(m_badgeFont.pointSizeF() * 0.8));
}

QSize MenuTitle::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    // A negative width is Qt's invalid size and passes through unchanged. The extra 30 pixels
    // leave room for the text's start at x = 11 and for the bold face it is painted in.
    if (size.width() >= 0) {
        size.rwidth() += 30;
        if (!m_badgeText.isEmpty())
            size.rwidth() += 10 + QFontMetrics(m_badgeFont).horizontalAdvance(m_badgeText);
    }
    return size;
}

QSize MenuTitle::sizeHint() const
{
    return minimumSizeHint();
}

void MenuTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont boldFont = painter.font();
    boldFont.setWeight(QFont::Bold);
    painter.setFont(boldFont);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRect band = rect().adjusted(1, 2, 0, -1);
    QPainterPath path;
    path.addRoundedRect(QRectF(band), 5, 5, Qt::AbsoluteSize);
    painter.fillPath(path, palette().brush(QPalette::Mid));

    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(band.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());

    if (!m_badgeText.isEmpty()) {
        const ZorvanLinearGradient badge(50);
        badge.paintText(&painter, m_badgeText, m_badgeFont, band.adjusted(0, 0, -10, 0),
                        Qt::AlignRight | Qt::AlignVCenter, 5, 0, 7, -1.0, 0);
    }
}

MenuTitleAction::MenuTitleAction(const QString &text, QWidget *parent)
    : QTx::SingleWidgetAction(new MenuTitle(text, parent), parent)
{
    setSeparator(true);
}

void addMenuTitle(QWidget *menu, const QString &title)
{
    auto *popupMenu = qobject_cast<Q3PopupMenu *>(menu);
    if (title.isEmpty() || !popupMenu)
        return;
    auto *titleWidget = new MenuTitle(title, menu);
    QPalette pal = titleWidget->palette();
    // The fill shows around the band's rounded corners, hence the Base colour there.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    titleWidget->setPalette(pal);
    titleWidget->setAutoFillBackground(true);
    popupMenu->addAction(new QTx::SingleWidgetAction(titleWidget, popupMenu));
}
