/*
 * Mirrors a Boolean option in a slider and writes the flipped value back on a click. Showing a
 * state and storing it are separate: setOn changes just the slider and its tool tip, while toggle
 * also stores. A null option gives an empty caption, the off state and clicks that do nothing.
 */
#include "projectwindow/environmentpropertycheckslider.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

EnvironmentPropertyCheckSlider::EnvironmentPropertyCheckSlider(EnvironmentPropertyValue *option,
                                                               QWidget *parent)
    : CheckSlider(option && option->propertyClass() ? option->propertyClass()->shortText()
                                                    : QString(),
                  parent)
    , m_option(option)
{
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, &EnvironmentPropertyCheckSlider::toggle);
    setOn(m_option && m_option->toBool());
}

void EnvironmentPropertyCheckSlider::setOn(bool on)
{
    if (state() != (on ? On : Off))
        setState(on ? On : Off);
    setToolTip(text() + (on ? tr(" Enabled") : tr(" Disabled")));
}

void EnvironmentPropertyCheckSlider::toggle()
{
    if (!m_option)
        return;
    // The new state is derived from the option, not from the slider, so a value changed elsewhere
    // is still flipped correctly.
    const bool on = !m_option->toBool();
    setOn(on);
    // A class that is not Boolean is warned about on the diagnostic channel
    // by the value itself.
    m_option->setValue(on);
}
