// The frame behind dialog frames, strips and panels: a one-pixel line in a
// chosen colour instead of the style's bevels, and an optional size grip.
#pragma once

#include "gui/qt3/q3frame.h"

class QSizeGrip;

class ZorvanFrame : public Q3Frame
{
    Q_OBJECT
public:
    explicit ZorvanFrame(QWidget *parent = nullptr, const char *name = nullptr,
                         Qt::WindowFlags flags = {});

    // Puts a size grip into the bottom right corner; it follows resizes.
    void addSizeGrip();
    QSizeGrip *sizeGrip() const { return m_sizeGrip; }

    QColor m_lineColor; // invalid: the palette's mid colour

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawFrame(QPainter *painter) override;

private:
    void placeSizeGrip();

    QSizeGrip *m_sizeGrip = nullptr;
};
