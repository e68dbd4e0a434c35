// The program's list box, used as the drop-down list of combo-like editors
// and choosers, with the page-scrolling routines their key handlers share.
#pragma once

#include "gui/qt3/q3listbox.h"

#include <QPair>
#include <QString>

class ZorvanListBox : public Q3ListBox
{
    Q_OBJECT
public:
    explicit ZorvanListBox(QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = {});

    // When set, the box asks for no size of its own and, when shown, takes at
    // least its parent's width and the width of its widest item.
    bool fitToContents() const { return m_fitToContents; }
    void setFitToContents(bool fit) { m_fitToContents = fit; }

    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_fitToContents = false;
};

// The list that drops down below a field: a frameless child window of the
// owner with a one-pixel box frame, sized by the owner (not by its items),
// that never takes the focus; hidden until the owner shows it.
ZorvanListBox *createDropDownList(QWidget *owner, const char *name);

// Move the current and the top item one page (the rows shown) down or up,
// staying inside the list.
void listBoxPageDown(Q3ListBox *listBox);
void listBoxPageUp(Q3ListBox *listBox);

// Order of match entries (pairs of texts) by their first text in lower case.
bool lessByLowerCase(const QPair<QString, QString> &a, const QPair<QString, QString> &b);
