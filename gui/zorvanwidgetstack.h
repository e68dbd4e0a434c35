// Shows one of its children at a time.
#pragma once

#include <QPointer>
#include <QWidget>

class ZorvanWidgetStack : public QWidget
{
    Q_OBJECT
public:
    explicit ZorvanWidgetStack(QWidget *parent = nullptr);

    // Hides the visible child and shows this one, sized to the stack. A
    // widget of another parent is ignored; null only hides the visible child.
    void raiseWidget(QWidget *widget);
    QWidget *visibleWidget() const { return m_visible; }

signals:
    void aboutToShow(QWidget *widget);

private:
    QPointer<QWidget> m_visible;
};
