/*
 * Keeps small widgets for a title row and lays them out while the row is painted. Widgets enter
 * through addButton(), directly or from button(), as children of the view's viewport; paintCell()
 * places and shows them once the last column is drawn. The row holds them through weak pointers,
 * since the viewport may delete its children before the row goes.
 */
#include "gui/lists/titleitemwithbuttons.h"

#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvantoolbutton.h"
#include "gui/qt3/q3header.h"

#include <QHeaderView>

#include <algorithm>

TitleItemWithButtons::TitleItemWithButtons(Q3ListView *view)
    : ZorvanListViewItem(view, ZorvanListView::lastChild(view))
{
    setRenderStyle(TitleRow);
    setSelectable(false);
    widthChanged();
    invalidateHeight();
    repaint();
    setOpen(true);
}

TitleItemWithButtons::~TitleItemWithButtons()
{
    // A button already deleted along with the viewport reads as null here, and deleting null does
    // nothing.
    for (const QPointer<QWidget> &button : m_buttons)
        delete button.data();
}

void TitleItemWithButtons::addButton(QWidget *button)
{
    button->setParent(listView()->viewport());
    m_buttons.append(button);
}

QList<QWidget *> TitleItemWithButtons::buttons() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &button : m_buttons) {
        if (button)
            result.append(button);
    }
    return result;
}

ZorvanToolButton *TitleItemWithButtons::button(int index)
{
    // An index whose button has since been deleted reads as null too, so a new one is made.
    if (ZorvanToolButton *known = m_indexedButtons.value(index))
        return known;
    auto *made = new ZorvanToolButton(listView()->viewport());
    made->setFixedSize(22, 22);
    made->hide();
    const QPixmap *pictures[] = { plusPixmap(), minusPixmap(), removePixmap(), pinnedPixmap(),
                                  unpinnedPixmap() };
    // An index outside 0 to 4 gets a button without a picture.
    if (index >= 0 && index < int(std::size(pictures)) && pictures[index])
        made->setIcon(QIcon(*pictures[index]));
    addButton(made);
    m_indexedButtons.insert(index, made);
    return made;
}

void TitleItemWithButtons::paintCell(QPainter *painter, const QPalette &palette, int column,
                                     int width, int alignment)
{
    ZorvanListViewItem::paintCell(painter, palette, column, width, alignment);
    Q3ListView *view = listView();
    if (column != view->columns() - 1 || m_buttons.isEmpty())
        return;
    QRect row = view->itemRect(this);
    if (row.isEmpty()) {
        view->ensureItemVisible(this);
        row = view->itemRect(this);
    }
    const QList<QWidget *> shown = buttons();
    int tallest = 0;
    for (QWidget *button : shown)
        tallest = std::max(tallest, button->height());
    // With columns of 200 and 100 and contentsX() at 40, x starts at 300 - 3 - 40 = 257; a
    // 22-pixel button goes to 232 and the next to 207. The first button added stands rightmost.
    int columnsRight = width;
    for (int other = 0; other < view->columns(); ++other) {
        if (other != column)
            columnsRight += view->header()->sectionSize(other);
    }
    // Viewport coordinates: the columns scroll with the contents.
    int x = columnsRight - 3 - view->contentsX();
    const int y = row.bottom() - tallest - 2;
    for (QWidget *button : shown) {
        x -= button->width() + 3;
        button->move(x, y);
        button->show();
    }
}
