// A thin line between widgets, drawn on the base colour: horizontal for
// orientation 1, vertical otherwise.
#pragma once

#include <QWidget>

class WidgetSeparator : public QWidget
{
public:
    enum Orientation { Horizontal = 1, Vertical = 2 };

    WidgetSeparator(int orientation, int thickness, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_orientation;
    int m_thickness;
};
