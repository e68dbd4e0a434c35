// A button of the trace window that brings one row into view and gives the
// list the keyboard focus. Rows are not objects: whoever clears the list
// sets the button's row to null first.
#pragma once

#include "gui/zorvantoolbutton.h"

class Q3ListViewItem;

class TraceFocusButton : public ZorvanToolButton
{
    Q_OBJECT
public:
    explicit TraceFocusButton(QWidget *parent = nullptr, const char *name = nullptr);

    void setItem(Q3ListViewItem *item);
    Q3ListViewItem *item() const { return m_item; }

public slots:
    void focusItem();

private:
    Q3ListViewItem *m_item = nullptr;
};
