// A plain widget that shows one gradient over its whole rectangle; the
// disclosure panels use it as a coloured strip.
#pragma once

#include "gui/zorvanlineargradient.h"

#include <QWidget>

class GradientWidget : public QWidget
{
public:
    explicit GradientWidget(QWidget *parent);

    // Set directly by the owner; repaint after changing it.
    ZorvanLinearGradient m_gradient;

protected:
    void paintEvent(QPaintEvent *event) override;
};
