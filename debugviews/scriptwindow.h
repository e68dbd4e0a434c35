// The script tool window: script pages (the script console among them) in a
// widget stack, one shown at a time.
#pragma once

#include "mainwindow/zorvandockwindow.h"

class Q3WidgetStack;

class ScriptWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit ScriptWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~ScriptWindow() override;

    Q3WidgetStack *widgetStack() const { return m_stack; }
    // Adds a page under the id (-1: the next free one) and returns the id.
    int addPage(QWidget *page, int id = -1);

public slots:
    // Shows the page and gives it the keyboard focus.
    void raiseWidget(int id);

private:
    Q3WidgetStack *m_stack;
};
