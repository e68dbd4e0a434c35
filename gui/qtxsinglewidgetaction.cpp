/*
 * Wraps a widget as a menu or tool bar action and watches it through an event filter, so that its
 * close event becomes the widgetClosed signal.
 */
#include "gui/qtxsinglewidgetaction.h"

#include <QEvent>
#include <QMenu>

namespace QTx {

SingleWidgetAction::SingleWidgetAction(QWidget *widget)
    : SingleWidgetAction(widget, widget ? widget->parent() : nullptr)
{
}

SingleWidgetAction::SingleWidgetAction(QWidget *widget, QObject *parent)
    : QWidgetAction(parent)
{
    setDefaultWidget(widget);
    if (widget)
        widget->installEventFilter(this);
}

SingleWidgetAction::~SingleWidgetAction() = default;

bool SingleWidgetAction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == defaultWidget() && event->type() == QEvent::Close)
        emit widgetClosed();
    // The widget still gets its close event.
    return QWidgetAction::eventFilter(watched, event);
}

int insertWidgetItem(QMenu *menu, QWidget *widget, int id)
{
    // The menu is the action's parent and deletes it; the id is handed back unchanged and is not
    // stored.
    auto *action = new SingleWidgetAction(widget, menu);
    menu->addAction(action);
    return id;
}

} // namespace QTx
