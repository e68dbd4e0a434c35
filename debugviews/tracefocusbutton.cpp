/*
 * Holds one list row and, on a click, makes it current in whichever list it belongs to. The button
 * is enabled only while a row is set.
 */
#include "debugviews/tracefocusbutton.h"

#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"

#include <QApplication>

TraceFocusButton::TraceFocusButton(QWidget *parent, const char *name) : ZorvanToolButton(parent, name)
{
    connect(this, &QToolButton::clicked, this, &TraceFocusButton::focusItem);
    setEnabled(false);
}

void TraceFocusButton::setItem(Q3ListViewItem *item)
{
    m_item = item;
    setEnabled(item != nullptr);
}

void TraceFocusButton::focusItem()
{
    if (!m_item || !m_item->listView())
        return;
    Q3ListView *view = m_item->listView();
    view->setCurrentItem(m_item);
    view->ensureItemVisible(m_item);
    // Any open popup is closed before the list takes the focus.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    view->setFocus();
}
