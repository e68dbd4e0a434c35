/*
 * Puts a slider between two buttons that keep no value of their own: each click triggers a single
 * step on the slider, which stays the one owner of value, range and step size.
 */
#include "gui/zorvanslider.h"

#include "gui/images/imagecatalogue.h"

#include <QBoxLayout>
#include <QSlider>
#include <QToolButton>

namespace {

void onBase(QWidget *widget)
{
    // The role only names the colour; without the auto fill the widget would not paint it.
    widget->setBackgroundRole(QPalette::Base);
    widget->setAutoFillBackground(true);
}

QToolButton *stepButton(QWidget *parent, const QPixmap *picture)
{
    auto *button = new QToolButton(parent);
    if (picture)
        button->setIcon(QIcon(*picture));
    // Holding the button down repeats clicked(), so the slider keeps stepping.
    button->setAutoRepeat(true);
    button->setAutoRaise(true);
    onBase(button);
    return button;
}

} // namespace

ZorvanSlider::ZorvanSlider(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : WidgetStrip(parent, name, flags)
{
    onBase(this);
    m_slider = new QSlider(this);
    onBase(m_slider);
    m_decrease = stepButton(this, minusPixmap());
    m_increase = stepButton(this, plusPixmap());
    connect(m_decrease, &QToolButton::clicked, this, &ZorvanSlider::decreaseClicked);
    connect(m_increase, &QToolButton::clicked, this, &ZorvanSlider::increaseClicked);
    currentRow()->addWidget(m_decrease);
    currentRow()->addSpacing(2);
    currentRow()->addWidget(m_slider);
    currentRow()->addSpacing(2);
    currentRow()->addWidget(m_increase);
}

void ZorvanSlider::increaseClicked()
{
    // The slider keeps the step within its range: from 98 with a step of 5 and a maximum of 100 it
    // goes to 100.
    m_slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void ZorvanSlider::decreaseClicked()
{
    m_slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
}
