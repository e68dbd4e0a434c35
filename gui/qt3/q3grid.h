// Qt 3's grid frame: child widgets laid out in the order made, in rows of n.
#pragma once

#include "gui/qt3/q3frame.h"

class QGridLayout;

class Q3Grid : public Q3Frame
{
    Q_OBJECT
public:
    explicit Q3Grid(int columns, QWidget *parent = nullptr, const char *name = nullptr,
                    Qt::WindowFlags flags = {});

    int columns() const { return m_columns; }
    void setMargin(int margin);
    void setSpacing(int spacing);

protected:
    void childEvent(QChildEvent *event) override;

private:
    QGridLayout *m_layout;
    int m_columns;
    int m_count = 0;
};
