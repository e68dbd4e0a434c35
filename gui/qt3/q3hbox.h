// Boxes that lay their child widgets out in a row (Q3HBox) or a column
// (Q3VBox) in the order they were made, as Qt 3 code expects: no layout
// object is named by the code that fills them.
#pragma once

#include "gui/qt3/q3frame.h"

class QBoxLayout;

class Q3HBox : public Q3Frame
{
    Q_OBJECT
public:
    explicit Q3HBox(QWidget *parent = nullptr, const char *name = nullptr,
                    Qt::WindowFlags flags = {});

    // Space around the children, inside the frame.
    void setMargin(int margin);
    void setSpacing(int spacing);
    QBoxLayout *boxLayout() const { return m_layout; }

protected:
    Q3HBox(bool horizontal, QWidget *parent, const char *name, Qt::WindowFlags flags);
    bool event(QEvent *event) override;

private:
    QBoxLayout *m_layout = nullptr;
};

class Q3VBox : public Q3HBox
{
    Q_OBJECT
public:
    explicit Q3VBox(QWidget *parent = nullptr, const char *name = nullptr,
                    Qt::WindowFlags flags = {});
};
