// The list of the undo and redo drop-downs: hovering an entry selects it and
// every entry above it (the steps undone together) and tells the undo widget
// around it; releasing the button chooses that many steps.
#pragma once

#include "gui/qt3/q3listbox.h"

class QUndoWidget;

class QMyListBox : public Q3ListBox
{
public:
    explicit QMyListBox(QUndoWidget *undoWidget);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QUndoWidget *m_undoWidget;
};
