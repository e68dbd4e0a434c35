/*
 * Keeps a slider and its Boolean option in step: the constructor reads the option once, and a
 * click writes the inverted value back. A null option gives an unlabelled slider that stays off.
 */
#include "gui/environmentpropertycheckslider.h"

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
    setState(m_option && m_option->toBool());
}

void EnvironmentPropertyCheckSlider::setState(bool on)
{
    if (state() != (on ? On : Off))
        CheckSlider::setState(on ? On : Off);
    // Set even when the state is unchanged, so a slider that starts off gets its tip too.
    setToolTip(text() + (on ? QStringLiteral(" Enabled") : QStringLiteral(" Disabled")));
}

void EnvironmentPropertyCheckSlider::toggle()
{
    // The new state is derived from the option, not from the slider.
    if (!m_option)
        return;
    const bool on = !m_option->toBool();
    setState(on);
    m_option->setValue(on);
}
