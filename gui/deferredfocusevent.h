// An event that names a widget to be given the focus once the events
// already queued are processed (after a solution has loaded). The widget is
// held guarded: it may be gone by the time the event is delivered.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

class DeferredFocusEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::User;

    explicit DeferredFocusEvent(QWidget *widget)
        : QEvent(EventType), m_widget(widget)
    {
    }

    // Null when the widget was destroyed after the event was made.
    QWidget *widget() const { return m_widget.data(); }

private:
    QPointer<QWidget> m_widget;
};
