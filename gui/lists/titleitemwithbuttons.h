// A title row with small buttons standing right to left from its right end
// (the register groups' rows). Derived rows add the buttons; the row owns
// them.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QList>
#include <QPointer>

class TitleItemWithButtons : public ZorvanListViewItem
{
public:
    // Appended after the view's last top-level row, opened, not selectable.
    explicit TitleItemWithButtons(Q3ListView *view);
    ~TitleItemWithButtons() override;

    // Takes the button over; it becomes a child of the view's viewport.
    void addButton(QWidget *button);
    QList<QWidget *> buttons() const;

    void paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                   int alignment) override;

private:
    QList<QPointer<QWidget>> m_buttons;
};
