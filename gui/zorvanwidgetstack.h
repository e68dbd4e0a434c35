// Shows one of its children at a time, and asks for the size that child
// asks for (so that a dock opens at its window's size hint).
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

    // The visible child's size hint; the plain widget's without one.
    QSize sizeHint() const override;

signals:
    void aboutToShow(QWidget *widget);

private:
    QPointer<QWidget> m_visible;
};
