// A thin line between groups of widgets in a menu-like panel.
#pragma once

#include <QWidget>

class ZorvanMenuSeparator : public QWidget
{
public:
    // Orientation 1 draws a horizontal line, any other value a vertical one.
    explicit ZorvanMenuSeparator(int orientation, QWidget *parent = nullptr);

    int orientation() const { return m_orientation; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_orientation;
};
