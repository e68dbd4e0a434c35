// The drop-down of the undo and redo buttons: the steps that can be undone
// (or redone), most recent first, and a label that says how many steps the
// hovered entry stands for.
#pragma once

#include "gui/qt3/q3hbox.h"

class QLabel;
class QMyListBox;

class QUndoWidget : public Q3VBox
{
    Q_OBJECT
public:
    // The verb names the command, as in "Redo 3 Actions".
    QUndoWidget(QWidget *parent, const QString &verb);

    QString verb() const { return m_verb; }
    // The owner fills it and connects its selected(int) to undoing that
    // many steps + 1.
    QMyListBox *list() const { return m_list; }
    QLabel *label() const { return m_label; }

    // Sets the label for that many steps.
    void setStepCount(int steps);

private:
    QString m_verb;
    QMyListBox *m_list;
    QLabel *m_label;
};
