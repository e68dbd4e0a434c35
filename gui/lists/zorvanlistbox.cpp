/*
 * Gives the list box a width fitted to its items and dismissal by an outside press, and supplies
 * the drop-down and paging helpers. The fit flag ties two methods together: minimumSizeHint()
 * gives up the base class's minimum, and showEvent() sets one from the parent and the items.
 */
#include "gui/lists/zorvanlistbox.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

ZorvanListBox::ZorvanListBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : Q3ListBox(parent, name, flags)
{
}

QSize ZorvanListBox::minimumSizeHint() const
{
    return m_fitToContents ? QSize(1, 1) : Q3ListBox::minimumSizeHint();
}

void ZorvanListBox::showEvent(QShowEvent *event)
{
    if (m_fitToContents) {
        const int parentWidth = parentWidget() ? parentWidget()->width() : 0;
        const QScrollBar *bar = verticalScrollBar();
        // With a parent of 150, a widest item of 180 and a visible 16-pixel bar, the minimum
        // becomes max(150, 180 + 16 + 21) = 217.
        const int itemsWidth = maxItemWidth() + (bar->isVisible() ? bar->width() + 21 : 20);
        setMinimumWidth(std::max(parentWidth, itemsWidth));
    }
    Q3ListBox::showEvent(event);
}

void ZorvanListBox::mousePressEvent(QMouseEvent *event)
{
    // A parentless box is a drop-down popup: a press outside it dismisses it.
    if (!parentWidget() && !viewport()->rect().contains(event->position().toPoint())) {
        hide();
        return;
    }
    Q3ListBox::mousePressEvent(event);
}

void listBoxPageDown(Q3ListBox *listBox)
{
    const int page = listBox->numItemsVisible();
    const int last = listBox->count() - 1;
    // Worked out before setCurrentItem(), which may scroll the list. With 25 items, 10 shown, top
    // 12 and current 18, the top becomes 22 and the current item min(28, 24) = 24.
    const int top = std::min(listBox->topItem() + page, last);
    listBox->setCurrentItem(std::min(listBox->currentItem() + page, last));
    listBox->setTopItem(top);
}

void listBoxPageUp(Q3ListBox *listBox)
{
    const int page = listBox->numItemsVisible();
    const int top = std::max(listBox->topItem() - page, 0);
    listBox->setCurrentItem(std::max(listBox->currentItem() - page, 0));
    listBox->setTopItem(top);
}

// Texts that differ only in case, such as "Ab" and "aB", count as equal, so an unstable sort may
// leave them in either order.
bool lessByLowerCase(const QPair<QString, QString> &a, const QPair<QString, QString> &b)
{
    return a.first.toLower() < b.first.toLower();
}

ZorvanListBox *createDropDownList(QWidget *owner, const char *name)
{
    auto *list = new ZorvanListBox(owner, name,
                                   Qt::Tool | Qt::FramelessWindowHint
                                           | Qt::X11BypassWindowManagerHint);
    list->setFitToContents(false);
    list->setFrameStyle(QFrame::Box | QFrame::Plain);
    list->setLineWidth(1);
    list->setFocusPolicy(Qt::NoFocus);
    list->setTakesReturn(true);
    list->hide();
    return list;
}
