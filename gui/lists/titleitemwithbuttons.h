// A title row with small buttons standing right to left from its right end
// (the register groups' rows). Derived rows add the buttons; the row owns
// them.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QList>
#include <QMap>
#include <QPointer>

class ZorvanToolButton;

class TitleItemWithButtons : public ZorvanListViewItem
{
public:
    // Appended after the view's last top-level row, opened, not selectable.
    explicit TitleItemWithButtons(Q3ListView *view);
    ~TitleItemWithButtons() override;

    // Takes the button over; it becomes a child of the view's viewport.
    void addButton(QWidget *button);
    QList<QWidget *> buttons() const;
    // The button of that index, made on first use (22 by 22 pixels, hidden
    // until the row shows it): 0 add, 1 remove, 2 delete, 3 pinned,
    // 4 unpinned by their pictures.
    ZorvanToolButton *button(int index);

    void paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                   int alignment) override;

private:
    QList<QPointer<QWidget>> m_buttons;
    QMap<int, QPointer<ZorvanToolButton>> m_indexedButtons;
};
