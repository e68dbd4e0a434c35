#include "gui/qtxtooltip.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace QTx {

ToolTip::ToolTip(QWidget *parent)
    : QObject(parent)
{
    parent->installEventFilter(this);
}

QWidget *ToolTip::parentWidget() const
{
    return static_cast<QWidget *>(parent());
}

bool ToolTip::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // A request that arrives while one is being answered is swallowed;
        // any request is, so that the widget's own tip text never shows.
        if (m_currentEvent)
            return true;
        m_currentEvent = static_cast<QHelpEvent *>(event);
        maybeTip(m_currentEvent->pos());
        m_currentEvent = nullptr;
        return true;
    case QEvent::KeyPress:
        QToolTip::hideText();
        return false;
    default:
        return false;
    }
}

void ToolTip::tip(const QRect &rect, const QString &text)
{
    if (!m_currentEvent)
        return;
    QToolTip::showText(m_currentEvent->globalPos(), text, parentWidget(), rect);
}

} // namespace QTx
