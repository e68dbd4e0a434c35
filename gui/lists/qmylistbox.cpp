/*
 * Turns hovering and releasing over a list into a number of steps. Moves update the selection and
 * the count shown by the undo widget; a left release emits the row's index and then closes the
 * menu two parents up, if there is one.
 */
#include "gui/lists/qmylistbox.h"

#include "gui/qt3/q3popupmenu.h"
#include "gui/qundowidget.h"

#include <QMouseEvent>

#include <algorithm>

QMyListBox::QMyListBox(QUndoWidget *undoWidget)
    : Q3ListBox(undoWidget), m_undoWidget(undoWidget)
{
}

void QMyListBox::mouseMoveEvent(QMouseEvent *event)
{
    Q3ListBox::mouseMoveEvent(event);
    const Q3ListBoxItem *hovered = itemAt(event->position().toPoint());
    if (!hovered)
        return;
    int entry = index(hovered);
    // Rows below the pointer are deselected too, so moving back up shrinks the selection.
    for (int i = 0; i < count(); ++i)
        setSelected(i, i <= entry);
    // The count shown stops at the last row on screen.
    const int lastVisible = topItem() + numItemsVisible() - 1;
    entry = std::min(entry, lastVisible);
    m_undoWidget->setStepCount(entry + 1);
}

void QMyListBox::mouseReleaseEvent(QMouseEvent *event)
{
    Q3ListBox::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const Q3ListBoxItem *released = itemAt(event->position().toPoint());
    if (!released)
        return;
    emit selected(index(released));
    // Checked after the signal, since a receiver may already have hidden the list.
    if (!isVisible() || !parentWidget())
        return;
    if (auto *menu = qobject_cast<Q3PopupMenu *>(parentWidget()->parentWidget()))
        menu->close();
}
