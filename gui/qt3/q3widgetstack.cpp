/*
 * Gives stacked pages integer ids by keeping a map from id to widget beside the page list of
 * QStackedWidget. Adding and removing a page change both, raising goes through the map and then
 * setCurrentWidget, and childEvent drops the entry of a child that leaves, so that the map keeps
 * no pointer to it.
 */
#include "gui/qt3/q3widgetstack.h"

#include <QChildEvent>

Q3WidgetStack::Q3WidgetStack(QWidget *parent, const char *name)
    : QStackedWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

int Q3WidgetStack::addWidget(QWidget *widget, int id)
{
    if (!widget)
        return -1;
    // A page added again gives up its old id first, so that the map holds one entry for the widget
    // and id() has one answer.
    const int existing = this->id(widget);
    if (existing != -1)
        m_widgets.remove(existing);
    // Automatic ids run -2, -3, -4 and so on; -1 stays free to mean "no page".
    if (id == -1)
        id = m_nextAutomaticId--;
    m_widgets.insert(id, widget);
    QStackedWidget::addWidget(widget);
    return id;
}

void Q3WidgetStack::removeWidget(QWidget *widget)
{
    const int existing = id(widget);
    if (existing != -1)
        m_widgets.remove(existing);
    QStackedWidget::removeWidget(widget);
}

int Q3WidgetStack::id(QWidget *widget) const
{
    if (!widget)
        return -1;
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        if (it.value() == widget)
            return it.key();
    }
    return -1;
}

void Q3WidgetStack::raiseWidget(QWidget *widget)
{
    if (!widget)
        return;
    if (indexOf(widget) < 0) {
        // A child made on the stack joins it when first raised.
        if (widget->parentWidget() != this)
            return;
        addWidget(widget);
    }
    setCurrentWidget(widget);
}

void Q3WidgetStack::raiseWidget(int id)
{
    // An unknown id looks up as null, which the other overload ignores.
    raiseWidget(widget(id));
}

void Q3WidgetStack::childEvent(QChildEvent *event)
{
    if (event->removed()) {
        // The child may be half destroyed: compare pointers only.
        QObject *child = event->child();
        for (auto it = m_widgets.begin(); it != m_widgets.end(); ++it) {
            if (static_cast<QObject *>(it.value()) == child) {
                m_widgets.erase(it);
                break;
            }
        }
    }
    QStackedWidget::childEvent(event);
}

void Q3WidgetStack::showEvent(QShowEvent *event)
{
    // Children that have not joined the stack were shown with it; only a
    // raised page may be seen.
    const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (indexOf(child) < 0 && !child->isWindow())
            child->hide();
    }
    QStackedWidget::showEvent(event);
}
