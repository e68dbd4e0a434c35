#include "gui/qt3/q3hbox.h"

#include <QBoxLayout>
#include <QChildEvent>

Q3HBox::Q3HBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : Q3HBox(true, parent, name, flags)
{
}

Q3HBox::Q3HBox(bool horizontal, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : Q3Frame(parent, name, flags)
{
    m_layout = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
                              this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void Q3HBox::setMargin(int margin)
{
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

void Q3HBox::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

bool Q3HBox::event(QEvent *event)
{
    // A child widget arrives here while its own constructor runs: it is
    // placed now, so the order of construction is the order on screen.
    // Windows (popup menus, dialogs) made with the box as parent are not
    // laid out.
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(child);
            if (!widget->isWindow() && m_layout->indexOf(widget) < 0)
                m_layout->addWidget(widget);
        }
    }
    return Q3Frame::event(event);
}

Q3VBox::Q3VBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : Q3HBox(false, parent, name, flags)
{
}
