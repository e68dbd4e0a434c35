// A widget action that carries one widget (a list, a title, a colour grid)
// into a menu or tool bar and reports when that widget closes, so that the
// menu can close with it.
#pragma once

#include <QWidgetAction>

class QMenu;

namespace QTx {

class SingleWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    // The action takes the widget's parent as its own.
    explicit SingleWidgetAction(QWidget *widget);
    SingleWidgetAction(QWidget *widget, QObject *parent);
    ~SingleWidgetAction() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void widgetClosed();
};

// Adds the widget to the menu through a SingleWidgetAction; returns the id.
int insertWidgetItem(QMenu *menu, QWidget *widget, int id);

} // namespace QTx
