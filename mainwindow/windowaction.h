// The action through which a menu entry or a tool bar button shows, focuses,
// hides or toggles one particular window.
#pragma once

#include "gui/qt3/q3action.h"

#include <QPointer>
#include <QWidget>

class WindowAction : public Q3Action
{
    Q_OBJECT
public:
    WindowAction(QWidget *window, QObject *parent, const char *name = nullptr, bool toggle = false);

    QWidget *window() const { return m_window; }

public slots:
    void show();
    void focus();
    void hide();
    void toggle();
    void toggle(bool on);

private:
    QPointer<QWidget> m_window;
};
