/*
 * Builds a tool window lazily inside a placeholder widget. The first show event, or a direct call
 * to widget(), runs the stored maker; the window it returns is laid out to fill the placeholder
 * and announced through made(). From then on the size hints come from that window, and an event
 * filter carries its later title changes over.
 */
#include "mainwindow/deferredwindow.h"

#include <QEvent>
#include <QVBoxLayout>

DeferredWindow::DeferredWindow(const QString &title, Maker maker, QWidget *parent, const char *name)
    : QWidget(parent), m_maker(std::move(maker))
{
    setObjectName(QLatin1String(name));
    setWindowTitle(title);
}

QWidget *DeferredWindow::widget()
{
    if (m_widget || m_making || !m_maker)
        return m_widget;
    m_making = true;
    QWidget *window = m_maker();
    // Dropped even when the maker gave nothing, so it runs at most once.
    m_maker = nullptr;
    m_making = false;
    if (!window)
        return nullptr;
    m_widget = window;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(window);
    setFocusProxy(window);
    // The group's button and title follow the window's own caption.
    if (!window->windowTitle().isEmpty())
        setWindowTitle(window->windowTitle());
    if (!window->windowIcon().isNull())
        setWindowIcon(window->windowIcon());
    window->installEventFilter(this);
    // Shown with the stand-in (at once when it is shown already).
    window->show();
    updateGeometry();
    emit made(window);
    return window;
}

DeferredWindow *DeferredWindow::holding(const QWidget *widget)
{
    auto *standIn = widget ? qobject_cast<DeferredWindow *>(widget->parentWidget()) : nullptr;
    return standIn && standIn->m_widget == widget ? standIn : nullptr;
}

QSize DeferredWindow::sizeHint() const
{
    return m_widget ? m_widget->sizeHint() : QWidget::sizeHint();
}

QSize DeferredWindow::minimumSizeHint() const
{
    return m_widget ? m_widget->minimumSizeHint() : QWidget::minimumSizeHint();
}

bool DeferredWindow::event(QEvent *event)
{
    // Made as it first shows, so that it shows with the stand-in.
    if (event->type() == QEvent::Show && !m_widget)
        widget();
    return QWidget::event(event);
}

bool DeferredWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && event->type() == QEvent::WindowTitleChange)
        setWindowTitle(m_widget->windowTitle());
    return QWidget::eventFilter(watched, event);
}
