// Qt 3's widget stack over QStackedWidget: pages with ids, raised by widget
// or id. As in Qt 3, a child made on the stack but not raised yet is hidden
// when the stack is shown, so that only the raised page is seen.
#pragma once

#include <QMap>
#include <QStackedWidget>

class Q3WidgetStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit Q3WidgetStack(QWidget *parent = nullptr, const char *name = nullptr);

    // id -1 picks a new negative one; returns the id.
    int addWidget(QWidget *widget, int id = -1);
    void removeWidget(QWidget *widget);
    QWidget *widget(int id) const { return m_widgets.value(id); }
    // -1 for a widget that is not a page.
    int id(QWidget *widget) const;
    QWidget *visibleWidget() const { return currentWidget(); }

public slots:
    void raiseWidget(QWidget *widget);
    void raiseWidget(int id);

protected:
    void childEvent(QChildEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QMap<int, QWidget *> m_widgets;
    int m_nextAutomaticId = -2;
};
