/*
 * Tracks the child on view through a guarded pointer, so a deleted child reads as null and is
 * skipped both when hiding and when asking for a size hint.
 */
#include "gui/zorvanwidgetstack.h"

ZorvanWidgetStack::ZorvanWidgetStack(QWidget *parent)
    : QWidget(parent)
{
}

void ZorvanWidgetStack::raiseWidget(QWidget *widget)
{
    if (widget && widget->parentWidget() != this)
        return;
    if (widget == m_visible)
        return;
    if (m_visible && m_visible->parentWidget() == this)
        m_visible->hide();
    m_visible = widget;
    if (!widget)
        return;
    emit aboutToShow(widget);
    widget->show();
    widget->raise();
    widget->resize(size());
    // Makes a parent layout ask sizeHint() again, since the answer now comes from the new child.
    updateGeometry();
}

QSize ZorvanWidgetStack::sizeHint() const
{
    if (m_visible && m_visible->parentWidget() == this) {
        const QSize hint = m_visible->sizeHint();
        if (hint.isValid())
            return hint;
    }
    return QWidget::sizeHint();
}
