// An on/off slider bound to a Boolean environment option: it shows the
// option's state and flips the option when clicked.
#pragma once

#include "gui/checkslider.h"

class EnvironmentPropertyValue;

class EnvironmentPropertyCheckSlider : public CheckSlider
{
    Q_OBJECT
public:
    // Labelled with the option's short text, auto-raised, showing the
    // option's state; the option is not owned.
    EnvironmentPropertyCheckSlider(EnvironmentPropertyValue *option, QWidget *parent);

    EnvironmentPropertyValue *option() const { return m_option; }
    // Stores the state and sets the tool tip to the text followed by
    // " Enabled" or " Disabled".
    void setState(bool on);

public slots:
    void toggle();

private:
    EnvironmentPropertyValue *m_option;
};
