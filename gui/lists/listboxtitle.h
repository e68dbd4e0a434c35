// A bold, centred title row on a header band, for Q3ListBox lists
// (ListBoxTitle) and for QListWidget lists (ListBoxTitleQt4).
#pragma once

#include "gui/qt3/q3listbox.h"

#include <QListWidgetItem>

class ListBoxTitle : public Q3ListBoxText
{
public:
    explicit ListBoxTitle(const QString &text = QString());
    ListBoxTitle(Q3ListBox *listBox, const QString &text);

    int width(const Q3ListBox *listBox) const override;

protected:
    void paint(QPainter *painter) override;
};

// Neither selectable nor enabled, so that the keyboard passes over it.
class ListBoxTitleQt4 : public QListWidgetItem
{
public:
    ListBoxTitleQt4(QListWidget *listWidget, const QString &text);
};
