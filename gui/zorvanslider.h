// A slider between a minus and a plus button that step it (the code
// editor's text-size popup and the options pages).
#pragma once

#include "gui/widgetstrip.h"

class QSlider;
class QToolButton;

class ZorvanSlider : public WidgetStrip
{
    Q_OBJECT
public:
    explicit ZorvanSlider(QWidget *parent = nullptr, const char *name = nullptr,
                          Qt::WindowFlags flags = {});

    QSlider *slider() const { return m_slider; }
    QToolButton *increaseButton() const { return m_increase; }
    QToolButton *decreaseButton() const { return m_decrease; }

public slots:
    void increaseClicked();
    void decreaseClicked();

private:
    QToolButton *m_increase;
    QToolButton *m_decrease;
    QSlider *m_slider;
};
