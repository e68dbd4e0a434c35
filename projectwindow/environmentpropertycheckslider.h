// An on/off slider bound to a Boolean environment option: clicking it flips
// the option, and its tool tip says whether the option is on.
#pragma once

#include "gui/checkslider.h"

class EnvironmentPropertyValue;

class EnvironmentPropertyCheckSlider : public CheckSlider
{
    Q_OBJECT
public:
    // Shows the option's short text, raised on hover, in the option's state.
    EnvironmentPropertyCheckSlider(EnvironmentPropertyValue *option, QWidget *parent = nullptr);

    EnvironmentPropertyValue *option() const { return m_option; }
    // On or off, with the tool tip "<text> Enabled" or "<text> Disabled".
    void setOn(bool on);

public slots:
    // Stores the opposite of what the option reads.
    void toggle();

private:
    EnvironmentPropertyValue *m_option; // not owned
};
