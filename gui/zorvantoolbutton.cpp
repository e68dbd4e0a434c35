/*
 * A tool button that draws itself either through the style or, with the custom look, as text on
 * one of its gradients. A left press with Shift or Ctrl bypasses QToolButton: press and release
 * are paired through m_modifiedPress and come out as shiftClicked(). A right press checks a
 * checkable button, and other presses go to the base class. Inside a WidgetStrip the icon size
 * follows the shared ToolPixmapSize.
 */
#include "gui/zorvantoolbutton.h"

#include "gui/qt3/q3popupmenu.h"
#include "gui/toolpixmapsize.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanpopupmenu.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

bool shiftOrCtrl(const QMouseEvent *event)
{
    return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

} // namespace

ZorvanToolButton::ZorvanToolButton(QWidget *parent, const char *name)
    : QToolButton(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    followPixmapSizeInStrip(parent);
}

// One gradient serves as the second, hover and checked fill until setFills tells them apart.
ZorvanToolButton::ZorvanToolButton(QWidget *parent, const char *name,
                                   const ZorvanLinearGradient &normal,
                                   const ZorvanLinearGradient &other)
    : QToolButton(parent),
      m_normalFill(normal),
      m_hoverFill(other),
      m_secondFill(other),
      m_checkedFill(other)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    followPixmapSizeInStrip(parent);
}

void ZorvanToolButton::followPixmapSizeInStrip(QWidget *parent)
{
    // Only the parent given here counts: a button moved into a strip later
    // keeps the size it has.
    ToolPixmapSize *size = ToolPixmapSize::current();
    if (!size || !qobject_cast<WidgetStrip *>(parent))
        return;
    // Takes over the present size first, because the signal reports only later changes.
    setUsesBigPixmap(size->big());
    connect(size, &ToolPixmapSize::changed, this,
            &ZorvanToolButton::setUsesBigPixmap);
}

bool ZorvanToolButton::storeFill(ZorvanLinearGradient &stored, const ZorvanLinearGradient &fill)
{
    // Tells setFills whether the gradient really differs, so that setting the same fills again
    // asks for no repaint.
    if (!(stored != fill))
        return false;
    stored = fill;
    return true;
}

void ZorvanToolButton::setFills(const ZorvanLinearGradient &normal,
                                const ZorvanLinearGradient &second,
                                const ZorvanLinearGradient &hover,
                                const ZorvanLinearGradient &checked, const QString &text)
{
    bool changed = storeFill(m_normalFill, normal);
    // Joined with |= and not ||, which would stop at the first change and leave the remaining
    // fills unstored.
    changed |= storeFill(m_secondFill, second);
    changed |= storeFill(m_hoverFill, hover);
    changed |= storeFill(m_checkedFill, checked);
    if (changed)
        update();
    setText(text);
    // Drops the tool tip set before, so a caller that wants one has to set it after this call.
    setToolTip(QString());
}

void ZorvanToolButton::setFills(const ZorvanLinearGradient &normal,
                                const ZorvanLinearGradient &other, const QString &text)
{
    setFills(normal, other, other, other, text);
}

void ZorvanToolButton::openPopup()
{
    // The cast gives null for no menu or a menu of another class, whose shortcuts are then left
    // alone. The menu's own items lose their keys for good, not just for this showing.
    if (auto *popup = qobject_cast<ZorvanPopupMenu *>(menu()))
        ZorvanPopupMenu::removeAccels(popup);
    // Returns only once the menu has closed.
    showMenu();
}

void ZorvanToolButton::setUsesBigPixmap(bool big)
{
    setIconSize(big ? QSize(32, 32) : QSize(16, 16));
}

void ZorvanToolButton::contextMenuEvent(QContextMenuEvent *event)
{
    // Without a menu of its own the button leaves the event to the base class.
    if (!m_contextMenu) {
        QToolButton::contextMenuEvent(event);
        return;
    }
    event->accept();
    m_contextMenu->popup(event->globalPos());
}

void ZorvanToolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && isCheckable()) {
        // A right click marks the button; it never takes the mark away.
        setChecked(true);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && shiftOrCtrl(event)) {
        // The button does not go down: the click is reported on release
        // as shiftClicked() instead of clicked().
        m_modifiedPress = hitButton(event->position().toPoint());
        event->accept();
        return;
    }
    // Forgets a modified press whose release never came, so that it cannot pair with a later
    // release.
    m_modifiedPress = false;
    QToolButton::mousePressEvent(event);
}

void ZorvanToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && shiftOrCtrl(event)) {
        // Both ends must lie on the button: pressing on it and letting go outside reports nothing.
        // If the modifier is let go before the mouse button, the plain path below runs and reports
        // no click either, since the button never went down.
        const bool click = m_modifiedPress && hitButton(event->position().toPoint());
        m_modifiedPress = false;
        event->accept();
        // The mark is cleared and the event accepted by now, so a slot that opens a dialog meets a
        // button with no press pending.
        if (click)
            emit shiftClicked();
        return;
    }
    m_modifiedPress = false;
    QToolButton::mouseReleaseEvent(event);
}

void ZorvanToolButton::paintEvent(QPaintEvent *event)
{
    if (!usesCustomLook()) {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Keeps the style from drawing its menu arrow on a button that has a menu.
        option.features &= ~QStyleOptionToolButton::HasMenu;
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Checked wins over hover, so a marked button looks the same with the mouse over it.
    const ZorvanLinearGradient &fill
            = isChecked() ? m_checkedFill : (underMouse() ? m_hoverFill : m_normalFill);
    fill.paintText(&painter, text(), font(), rect(), Qt::AlignCenter, 6, 2, 8, -1.0, 0);
}

QSize ZorvanToolButton::sizeHint() const
{
    if (!usesCustomLook())
        return QToolButton::sizeHint();
    // Layouts ask again after every change around the button; measuring the
    // text shapes it each time, so the answer is kept until the text or the
    // font changes (as QToolButton keeps its own).
    if (!m_customHint.isValid() || m_customHintText != text() || m_customHintFont != font()) {
        const QRect bounds = fontMetrics().boundingRect(text());
        // Adds fixed room around the text: bounds of 60 by 14 give a hint of 79 by 25.
        m_customHint = QSize(bounds.width() + 19, bounds.height() + 11);
        // Text and font are kept together with the size they gave; if either were left out, the
        // test above would measure again on each call or miss a change.
        m_customHintText = text();
        m_customHintFont = font();
    }
    return m_customHint;
}
